// The battle VM after start-up's binding holds every table, function, class
// and constant the battle scripts may name: data/vm_names.txt lists them,
// and the test names each one the VM lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "battle_script/battle_script.h"
#include "core/main_script_vm.h"
#include "script_eval.h"

using namespace squirrel;
using namespace core;

namespace {

// The path's value from the root table: "BMvEff.StdCall" is the member
// StdCall of the root entry BMvEff; a class's methods are its members.
bool IsBound(HSQUIRRELVM v, const std::string& path) {
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  size_t begin = 0;
  bool found = true;
  while (found && begin <= path.size()) {
    const size_t end = std::min(path.find('.', begin), path.size());
    const std::string name = path.substr(begin, end - begin);
    const SQObjectType holder = sq_gettype(v, -1);
    found = !name.empty() && (holder == OT_TABLE || holder == OT_CLASS);
    if (found) {
      sq_pushstring(v, name.c_str(), static_cast<SQInteger>(name.size()));
      found = SQ_SUCCEEDED(sq_rawget(v, -2)) && sq_gettype(v, -1) != OT_NULL;
    }
    begin = end + 1;
  }
  sq_settop(v, top);
  return found;
}

std::vector<std::string> ListedNames() {
  std::ifstream in(GAME_SOURCE_DIR "/tests/battle_script/data/vm_names.txt");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    const size_t cut = line.find('#');
    if (cut != std::string::npos) line.resize(cut);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

TEST(BattleVmNamesTest, EveryListedNameIsBound) {
  BattleScript_Release();
  BattleScript_CreateVM();
  battle_script::BindBattleTables(BattleVm());
  battle_script::RegisterVConst(BattleVm());
  const std::vector<std::string> names = ListedNames();
  ASSERT_GT(names.size(), 1000u) << "the list file was not read";
  std::string missing;
  int32_t count = 0;
  for (const std::string& name : names) {
    if (IsBound(BattleVm(), name)) continue;
    missing += "\n  " + name;
    ++count;
  }
  EXPECT_EQ(count, 0) << "not in the battle VM:" << missing;
  // A name that is not there is told apart from one that is.
  EXPECT_FALSE(IsBound(BattleVm(), "BMvEff.NoSuchFunction"));
  EXPECT_FALSE(IsBound(BattleVm(), "BMvEff.StdCall.x"));
  BattleScript_Release();
}

}  // namespace

// The battle VM after start-up's binding holds every table, function, class
// and constant the battle scripts may name: data/vm_names.txt lists them,
// and the test names each one the VM lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "battle_script/battle_script.h"
#include "core/main_script_vm.h"
#include "core/random.h"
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

namespace {

// The battle VM reaches nothing outside the battle: no clock, date, files,
// environment or shell; its scripts draw random numbers from the battle's
// master generator, whose state the battle state image carries.
TEST(BattleVmNamesTest, TheVmHasNoClockNoFilesAndDrawsTheMasterGenerator) {
  BattleScript_Release();
  BattleScript_CreateVM();
  for (const char* name : {"clock", "time", "date", "getenv", "system", "remove", "rename", "file", "dofile",
                           "loadfile", "writeclosuretofile"}) {
    EXPECT_FALSE(IsBound(BattleVm(), name)) << name;
  }
  for (const char* name : {"blob", "sqrt", "regexp", "format", "rand", "srand", "RAND_MAX", "SQ_LoadString"}) {
    EXPECT_TRUE(IsBound(BattleVm(), name)) << name;
  }
  RandGen_Seed(GetMasterRandGen(), 77);
  RandGenState expected = *GetMasterRandGen();
  const int32_t first = RandGen_Step(&expected);
  const int32_t second = RandGen_Step(&expected);
  EXPECT_EQ(EvalBattleScript("rand()"), first);
  EXPECT_EQ(EvalBattleScript("rand()"), second);
  EXPECT_EQ(GetMasterRandGen()->stepCount, expected.stepCount) << "the master moved by the script's draws";
  // srand seeds the master: the same seed gives the same draws again.
  ASSERT_TRUE(RunBattleScript("srand(77);"));
  EXPECT_EQ(EvalBattleScript("rand()"), first);
  // A data loader's VM keeps the whole library.
  CSquirrel loader(1024);
  EXPECT_TRUE(IsBound(loader.GetVM(), "file"));
  EXPECT_TRUE(IsBound(loader.GetVM(), "clock"));
  BattleScript_Release();
}

// Loading the battle scripts again rebinds every table into the one already
// there: what joined a table after the first binding (the CPU's functions in
// BCom, its UpdateSt class) stays.
TEST(BattleVmNamesTest, ASecondLoadKeepsWhatJoinedTheTables) {
  BattleScript_Release();
  BattleScript_CreateVM();
  battle_script::BattleScript_LoadAll();
  ASSERT_TRUE(RunBattleScript("BCom.Move_Jump <- function() { return 5; } class _CpuUpdateSt { x = 3 } ::UpdateSt = _CpuUpdateSt;"));
  battle_script::BattleScript_LoadAll();
  EXPECT_EQ(EvalBattleScript("BCom.Move_Jump()"), 5);
  EXPECT_EQ(EvalBattleScript("UpdateSt().x"), 3);
  EXPECT_TRUE(IsBound(BattleVm(), "BMvEff.StdCall")) << "the tables are bound again";
  EXPECT_TRUE(IsBound(BattleVm(), "BMvTbl.MvStatus"));
  EXPECT_EQ(EvalBattleScript("BMvEff.Liberate_OK()"), 0) << "a rebound function still runs";
  BattleScript_Release();
}

}  // namespace

#include "battle_script/battle_script.h"

#include <algorithm>
#include <utility>

#include "battle_script/families.h"
#include "core/main_script_vm.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

bool LoadBudgeted(CSquirrel* vm, const char* path, const char* name) {
  ScriptBudgetScope budget(vm->GetVM());
  return vm->LoadScriptFile(path, name);
}

}  // namespace

// ---- Loading ----------------------------------------------------------------

void BindBattleTables(HSQUIRRELVM vm) {
  if (!vm) return;
  Sqrat::RootTable root(vm);
  Sqrat::ConstTable consts(vm);
  std::vector<std::pair<const char*, Sqrat::Table>> tables;
  for (const BindingFamily* family : BattleFamilies()) {
    if (family->table) {
      auto found = std::find_if(tables.begin(), tables.end(),
                                [family](const auto& t) { return std::string_view(t.first) == family->table; });
      if (found == tables.end()) {
        tables.emplace_back(family->table, Sqrat::Table(vm));
        found = tables.end() - 1;
        root.Bind(family->table, found->second);
      }
      Sqrat::Table& table = found->second;
      for (const ScriptFunction& fn : family->functions) BindSqFunction(table, fn.name, fn.handler, fn.dispatcher);
      if (family->bind_classes) family->bind_classes(table);
    }
    for (const ScriptConstant& c : family->constants) consts.Const(c.name, static_cast<SQInteger>(c.value));
    if (family->constant_alias) root.Bind(family->constant_alias, consts);
  }
}

void RegisterVConst(HSQUIRRELVM vm) {
  if (!vm) return;
  Sqrat::ConstTable consts(vm);
  for (const ScriptConstant& c : kVConstNames) consts.Const(c.name, static_cast<SQInteger>(c.value));
  Sqrat::RootTable(vm).Bind("vConst", consts);
}

void BattleScript_LoadAll() {
  CSquirrel* vm = BattleScript_GetVM();
  if (!vm || !vm->GetVM()) return;
  vm->UnloadScript("BattleInit");
  vm->UnloadScript("BattleScript");
  vm->CollectGarbage();
  BindBattleTables(vm->GetVM());
  if (!LoadBudgeted(vm, "./script/Battle_Init.txt", "BattleInit")) return;
  if (!LoadBudgeted(vm, "./script/Battle_Std.txt", "BattleScript")) return;
  LoadBudgeted(vm, "./data/_combase.txt", "_com_base_");
}

void BattleScript_RegisterVConst() {
  if (CSquirrel* vm = BattleScript_GetVM()) RegisterVConst(vm->GetVM());
}

// ---- Status stack --------------------------------------------------------------

CHARA_DATA* CurrentChara() { return g_BtlStatusStack.Top().chara; }

}  // namespace battle_script

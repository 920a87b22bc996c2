#include "battle_script/battle_script.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "battle_script/families.h"
#include "core/main_script_vm.h"
#include "battle/battle_state.h"
#include "battle/records/battle_random.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

bool LoadBudgeted(CSquirrel* vm, const char* path, const char* name) {
  battle::RunningScriptBudget budget(vm->GetVM());
  return vm->LoadScriptFile(path, name);
}

// The root table a family binds into: made when first named and shared by
// every later family of that name. A second binding (a reload of the battle
// scripts) keeps what is there: the CPU's functions joined BCom, and its
// UpdateSt class took the root's empty UpdateSt, after the first binding,
// and a new table would lose them. Null when the family binds no table.
Sqrat::Table* FamilyTable(Sqrat::RootTable& root, const BindingFamily* family,
                          std::vector<std::pair<const char*, Sqrat::Table>>* tables) {
  if (!family->table) return nullptr;
  auto found = std::find_if(tables->begin(), tables->end(),
                            [family](const auto& t) { return std::string_view(t.first) == family->table; });
  if (found != tables->end()) return &found->second;
  const Sqrat::Object existing = root.GetSlot(family->table);
  if (existing.GetType() == OT_TABLE) {
    tables->emplace_back(family->table, Sqrat::Table(existing));
  } else if (existing.GetType() != OT_NULL && family->functions.empty() && !family->bind_classes) {
    return nullptr;
  } else {
    tables->emplace_back(family->table, Sqrat::Table(root.GetVM()));
    root.Bind(family->table, tables->back().second);
  }
  return &tables->back().second;
}

// The scripts' rand (0 .. RAND_MAX) and srand draw from the battle being
// run, as every other draw of its scripts does: a second battle's scripts
// draw from its own generator.
SQInteger BattleRand(HSQUIRRELVM v) {
  sq_pushinteger(v, static_cast<SQInteger>(MasterRandStep()));
  return 1;
}

SQInteger BattleSrand(HSQUIRRELVM v) {
  SQInteger seed = 0;
  sq_getinteger(v, 2, &seed);
  MasterRandSeed(static_cast<int32_t>(seed));
  return 0;
}

void BindRootNative(HSQUIRRELVM v, const char* name, SQFUNCTION fn, SQInteger params, const char* mask) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_newclosure(v, fn, 0);
  sq_setparamscheck(v, params, mask);
  sq_setnativeclosurename(v, -1, name);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}

}  // namespace

// ---- Loading ----------------------------------------------------------------

void BindBattleTables(HSQUIRRELVM vm) {
  if (!vm) return;
  BindRootNative(vm, "rand", &BattleRand, 1, nullptr);
  BindRootNative(vm, "srand", &BattleSrand, 2, ".n");
  Sqrat::RootTable root(vm);
  Sqrat::ConstTable consts(vm);
  std::vector<std::pair<const char*, Sqrat::Table>> tables;
  for (const BindingFamily* family : BattleFamilies()) {
    if (Sqrat::Table* table = FamilyTable(root, family, &tables)) {
      for (const ScriptFunction& fn : family->functions) BindSqFunction(*table, fn.name, fn.handler, fn.dispatcher);
      if (family->bind_classes) family->bind_classes(*table);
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

void RegisterBattleConstants(HSQUIRRELVM vm) {
  if (!vm) return;
  Sqrat::ConstTable consts(vm);
  for (const BindingFamily* family : BattleFamilies()) {
    for (const ScriptConstant& c : family->constants) consts.Const(c.name, static_cast<SQInteger>(c.value));
  }
  for (const ScriptConstant& c : kVConstNames) consts.Const(c.name, static_cast<SQInteger>(c.value));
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

CHARA_DATA* CurrentChara() { return BtlState().BtlStatusStack.Top().chara; }

}  // namespace battle_script

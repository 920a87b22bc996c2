#include "battle_script/battle_script.h"

#include <algorithm>
#include <utility>

#include "battle_script/families.h"
#include "core/main_script_vm.h"

namespace battle_script {

namespace {

// The VMs whose budget a scope has set: the outermost scope per VM owns it.
std::vector<HSQUIRRELVM> g_budgeted_vms;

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

// ---- Budget -------------------------------------------------------------------

ScriptBudgetScope::ScriptBudgetScope(HSQUIRRELVM vm, uint64_t budget) : vm_(nullptr) {
  if (!vm || std::find(g_budgeted_vms.begin(), g_budgeted_vms.end(), vm) != g_budgeted_vms.end()) return;
  vm_ = vm;
  g_budgeted_vms.push_back(vm);
  sq_setinstructionlimit(vm, budget);
}

ScriptBudgetScope::~ScriptBudgetScope() {
  if (!vm_) return;
  sq_setinstructionlimit(vm_, 0);
  g_budgeted_vms.erase(std::find(g_budgeted_vms.begin(), g_budgeted_vms.end(), vm_));
}

// ---- Script objects -------------------------------------------------------------

bool CBtlMoveList::Bind(CSquirrel* vm, const std::string& name) {
  Release();
  if (!vm || !vm->GetVM()) return false;
  Sqrat::Object table = Sqrat::RootTable(vm->GetVM()).GetSlot(name.c_str());
  if (table.GetType() != OT_TABLE) return false;
  vm_ = vm;
  name_ = name;
  table_ = table;
  return true;
}

void CBtlMoveList::Release() {
  table_.Release();
  vm_ = nullptr;
  name_.clear();
}

bool CBtlMoveList::CallMovePhase(CHARA_DATA* object, const char* move, const char* phase) {
  if (table_.IsNull()) return false;
  if (!move || !*move) return true;
  const Sqrat::Object move_table = table_.GetSlot(move);
  if (move_table.GetType() != OT_TABLE) return false;
  return Call(object, move_table, phase, 0, false, [](HSQUIRRELVM) {}, nullptr);
}

bool CBtlMoveList::CallInt(CHARA_DATA* object, const char* name, int32_t* result) {
  Sqrat::Object value;
  const bool found = Call(object, table_, name, 0, true, [](HSQUIRRELVM) {}, &value);
  if (result) {
    *result = 0;
    if (value.GetType() == OT_BOOL) {
      HSQUIRRELVM v = value.GetVM();
      SQBool b = SQFalse;
      sq_pushobject(v, value.GetObject());
      sq_getbool(v, -1, &b);
      sq_pop(v, 1);
      *result = b ? 1 : 0;
    } else {
      *result = GetObjectInt(value);
    }
  }
  return found;
}

bool CBtlMoveList::CallString(CHARA_DATA* object, const char* name, std::string* result) {
  Sqrat::Object value;
  const bool found = Call(object, table_, name, 0, true, [](HSQUIRRELVM) {}, &value);
  if (result) {
    result->clear();
    if (value.GetType() == OT_STRING) {
      HSQUIRRELVM v = value.GetVM();
      sq_pushobject(v, value.GetObject());
      const SQChar* s = nullptr;
      if (SQ_SUCCEEDED(sq_getstring(v, -1, &s)) && s) result->assign(s, static_cast<size_t>(sq_getsize(v, -1)));
      sq_pop(v, 1);
    }
  }
  return found;
}

bool CBtlMoveList::HasFunction(const char* name) const {
  if (table_.IsNull() || !name) return false;
  const SQObjectType t = table_.GetSlot(name).GetType();
  return t == OT_CLOSURE || t == OT_NATIVECLOSURE;
}

}  // namespace battle_script

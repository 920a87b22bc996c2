// Reading an AI file's "global_com_tmp" table into a skill set.
#include <cstring>

#include "battle/battle_state.h"
#include "battle/objects/script_call.h"
#include "core/script_host.h"
#include "cpu/btl_com.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace cpu {

namespace {

constexpr const char* kTempTable = "global_com_tmp";
constexpr const char* kDeleteFunction = "ComBase_GlobalComTmp_Delete";
constexpr const char* kBufferScriptName = "tutorial_com";

// Booleans and strings do not count as numbers, so a slot holding true gives the default just as a
// missing one does.
bool IsNumber(const Sqrat::Object& o) { return o.GetType() == OT_INTEGER || o.GetType() == OT_FLOAT; }

// An integer slot; a missing, null or non-numeric slot gives def.
int32_t IntSlot(const Sqrat::Object& table, const char* name, int32_t def) {
  const Sqrat::Object o = GetSlotObject(table, name);
  return IsNumber(o) ? GetObjectInt(o) : def;
}

std::string TagSlot(const Sqrat::Object& table) {
  // The cut is by bytes, and the reader's tag searches compare against the cut text, so a tag must
  // fit in 15 bytes to be found by its full name.
  std::string tag = GetObjectString(GetSlotObject(table, "tag"));
  if (tag.size() > kComTagMax) tag.resize(kComTagMax);
  return tag;
}

// A function slot with the root table as its environment; anything that is
// not a function leaves the handle empty.
void FunctionSlot(const Sqrat::Object& table, const char* name, SqFunction* out) {
  const Sqrat::Object o = GetSlotObject(table, name);
  // An empty handle has a meaning later: the lottery passes over a skill without a check function,
  // and a missing update function is skipped.
  if (o.GetType() != OT_CLOSURE && o.GetType() != OT_NATIVECLOSURE) return;
  SqFunction fn;
  fn.vm = table.GetVM();
  fn.closure = o;
  fn.env = Sqrat::RootTable(table.GetVM());
  SqFunction_Assign(out, fn);
}

}  // namespace

// The handles name the VM the file ran in, so a skill has to be destroyed while that VM is still
// open.
CBtlComDat_Skill::~CBtlComDat_Skill() {
  moves.clear();
  SqFunction_Release(&updatefunc);
  SqFunction_Release(&checkfunc);
}

void ReadComMove(const Sqrat::Object& table, CBtlComDat_Move* out) {
  *out = CBtlComDat_Move{};
  // What is not a table becomes a move that presses nothing, enters no command and, with a wait of
  // 0, lasts one frame.
  if (table.GetType() != OT_TABLE) return;
  out->tag = TagSlot(table);
  out->stick = IntSlot(table, "stick", 0);
  out->button = IntSlot(table, "button", 0);
  out->sp_skill = IntSlot(table, "sp_skill", -1);
  out->flags = IntSlot(table, "flags", 0);
  // A wait is a number or a pair: 12 waits a fixed 12, while [10, 5] gives base 10 and spread 5,
  // from which BeginMove draws 10 to 14. An element that is not a number leaves its half at 0.
  const Sqrat::Object wait = GetSlotObject(table, "wait");
  if (IsNumber(wait)) {
    out->waitBase = GetObjectInt(wait);
  } else if (wait.GetType() == OT_ARRAY) {
    SQ_ObjectArray a(wait);
    Sqrat::Object e;
    if (a.GetAt(&e, 0) && IsNumber(e)) out->waitBase = GetObjectInt(e);
    if (a.GetAt(&e, 1) && IsNumber(e)) out->waitSpread = GetObjectInt(e);
  }
}

// Nothing is cleared first and moves are appended, so out must be a newly made skill.
void ReadComSkill(const Sqrat::Object& table, CBtlComDat_Skill* out) {
  if (table.GetType() != OT_TABLE) return;
  out->tag = TagSlot(table);
  out->stick = IntSlot(table, "stick", 0);
  out->lotwait = IntSlot(table, "lotwait", 0);
  out->lotfailedavg = IntSlot(table, "lotfailedavg", 0);
  out->flags = IntSlot(table, "flags", 0);
  FunctionSlot(table, "checkfunc", &out->checkfunc);
  FunctionSlot(table, "updatefunc", &out->updatefunc);
  SQ_ObjectArray list(GetSlotObject(table, "move_list"));
  if (list.GetType() != OT_ARRAY) return;
  const int32_t n = list.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object e;
    auto move = std::make_unique<CBtlComDat_Move>();
    // A bad entry still adds a default move, so that move indexes keep matching positions in the
    // script's list.
    if (list.GetAt(&e, i)) ReadComMove(e, move.get());
    out->moves.push_back(std::move(move));
  }
}

// The result is an object even on failure, so callers need no null test; an empty set then leaves
// the reader inactive.
std::unique_ptr<CBtlComDat_SkillSet> ReadComSkillSet(HSQUIRRELVM vm) {
  auto set = std::make_unique<CBtlComDat_SkillSet>();
  if (!vm) return set;
  const Sqrat::Object root = Sqrat::RootTable(vm);
  const Sqrat::Object tmp = GetSlotObject(root, kTempTable);
  if (tmp.GetType() != OT_TABLE) return set;
  set->guardavg = IntSlot(tmp, "guardavg", 0);
  SQ_ObjectArray list(GetSlotObject(tmp, "skill_list"));
  if (list.GetType() != OT_ARRAY) return set;
  const int32_t n = list.GetLength();
  set->skills.resize(static_cast<size_t>(n > 0 ? n : 0));
  for (int32_t i = 0; i < n; ++i) {
    auto skill = std::make_unique<CBtlComDat_Skill>();
    Sqrat::Object e;
    if (list.GetAt(&e, i)) ReadComSkill(e, skill.get());
    // The skill keeps its list position even when its entry is no table; without a check function
    // the lottery cannot pick it.
    set->skills[static_cast<size_t>(i)] = std::move(skill);
  }
  return set;
}

bool CBtlComFile::Load(CSquirrel* vm, const char* scriptName, bool ran) {
  if (!ran || vm == nullptr || vm->GetVM() == nullptr) {
    Release();
    if (vm != nullptr && vm->GetVM() != nullptr) vm->DeleteRootEntry(kTempTable);
    return false;
  }
  // The skills are read before anything is deleted, since the table is their source and both
  // delete steps below remove it.
  skillSet = ReadComSkillSet(vm->GetVM());
  vm_ = vm;
  scriptName_ = scriptName != nullptr ? scriptName : "";
  SqFunction del;
  // A base file without the delete function is no error; the native removal below does the work
  // alone.
  if (SqFunction_FromSlot(&del, Sqrat::RootTable(vm->GetVM()), kDeleteFunction)) {
    battle::RunningScriptBudget budget(vm->GetVM());
    SqFunction_Call(&del);
  }
  SqFunction_Release(&del);
  // Whether or not the base file's delete ran, the next file must not find
  // this one's table.
  vm->DeleteRootEntry(kTempTable);
  vm->UnloadScript(scriptName_.c_str());
  return true;
}

// The old file goes first, even when the VM turns out to be null, so a failed load leaves no
// skills of the previous file behind.
bool CBtlComFile::LoadFromFile(CSquirrel* vm, const char* path, const char* scriptName) {
  Release();
  if (vm == nullptr || vm->GetVM() == nullptr) return false;
  vm->DeleteRootEntry(kTempTable);
  bool ran = false;
  {
    // The inner block ends this budget before Load runs the delete function under a budget of its
    // own.
    battle::RunningScriptBudget budget(vm->GetVM());
    ran = vm->LoadScriptFile(path, scriptName);
  }
  return Load(vm, scriptName, ran);
}

bool CBtlComFile::LoadFromBuffer(CSquirrel* vm, const char* data, int32_t length) {
  Release();
  if (vm == nullptr || vm->GetVM() == nullptr || data == nullptr || length < 0) return false;
  vm->DeleteRootEntry(kTempTable);
  bool ran = false;
  {
    battle::RunningScriptBudget budget(vm->GetVM());
    ran = vm->LoadScriptBuffer(data, length, kBufferScriptName);
  }
  return Load(vm, kBufferScriptName, ran);
}

// A second call does nothing, as the first clears the VM and the name. Readers hold plain pointers
// into the skill set, so none may take a step on it after this.
void CBtlComFile::Release() {
  if (vm_ != nullptr && !scriptName_.empty()) vm_->UnloadScript(scriptName_.c_str());
  vm_ = nullptr;
  scriptName_.clear();
  skillSet.reset();
}

}  // namespace cpu

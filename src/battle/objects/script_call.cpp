#include "battle/objects/script_call.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "battle/objects/chara_data.h"
#include "core/mode_words.h"
#include "core/script_handle.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace squirrel;
using namespace core;

namespace {

// The phases CallPhase keeps, in the order of KeptMove::phases.
const char* const kPhaseNames[] = {"Init", "FrameUpdate", "Update", "HitInterrupt", "LastUpdate", "Finalize"};
static_assert(CBtlMoveList::kFrameUpdatePhase == 1 && CBtlMoveList::kUpdatePhase == 2 &&
              CBtlMoveList::kHitInterruptPhase == 3);

}  // namespace

// ---- Budget -------------------------------------------------------------------

ScriptBudgetScope::ScriptBudgetScope(BtlObjectsState& objects, HSQUIRRELVM vm, uint64_t budget)
    : vms_(&objects.budgeted_vms), vm_(nullptr) {
  if (!vm) return;
  std::vector<HSQUIRRELVM>& vms = *vms_;
  // Nearly every scope is the outermost: the list is empty.
  if (!vms.empty() && std::find(vms.begin(), vms.end(), vm) != vms.end()) return;
  vm_ = vm;
  vms.push_back(vm);
  sq_setinstructionlimit(vm, budget);
}

ScriptBudgetScope::~ScriptBudgetScope() {
  if (!vm_) return;
  sq_setinstructionlimit(vm_, 0);
  std::vector<HSQUIRRELVM>& vms = *vms_;
  // Scopes nest, so the own entry is nearly always the last.
  if (!vms.empty() && vms.back() == vm_) {
    vms.pop_back();
  } else {
    vms.erase(std::find(vms.begin(), vms.end(), vm_));
  }
}

// ---- Script objects -------------------------------------------------------------

CBtlStatusStack& ScriptCall_GlobalStatusStack(BtlObjectsState& objects) { return Btl_GlobalStatusStack(objects); }

bool CBtlMoveList::Bind(CSquirrel* vm, const std::string& name) {
  Release();
  if (!vm || !vm->GetVM()) return false;
  Sqrat::Object table = Sqrat::RootTable(vm->GetVM()).GetSlot(name.c_str());
  if (table.GetType() != OT_TABLE) return false;
  script_.vm = vm;
  script_.name = name;
  script_.loaded = true;
  table_ = table;
  return true;
}

CBtlMoveList::~CBtlMoveList() {
  ForgetKeptMoves();
  script_.Unload();
  table_.Release();
  move_key_ = NameKey();
  for (NameKey& k : phase_keys_) k = NameKey();
}

void CBtlMoveList::Release() {
  ForgetKeptMoves();
  table_.Release();
  move_key_ = NameKey();
  for (NameKey& k : phase_keys_) k = NameKey();
  next_phase_key_ = 0;
  script_.vm = nullptr;
  script_.name.clear();
  script_.loaded = false;
  failed_phases_.clear();
  phase_errors_ = 0;
}

void CBtlMoveList::PushName(HSQUIRRELVM v, NameKey& slot, const char* text) {
  if (!slot.key.IsNull() && slot.text == text) {
    sq_pushobject(v, slot.key.GetObject());
    return;
  }
  sq_pushstring(v, text, -1);
  slot.text = text;
  slot.key = Sqrat::Object::FromStack(v, -1);
}

void CBtlMoveList::PushPhaseName(HSQUIRRELVM v, const char* phase) {
  for (NameKey& k : phase_keys_) {
    if (!k.key.IsNull() && k.text == phase) {
      sq_pushobject(v, k.key.GetObject());
      return;
    }
  }
  PushName(v, phase_keys_[next_phase_key_], phase);
  next_phase_key_ = (next_phase_key_ + 1) % kPhaseKeys;
}

int CBtlMoveList::PhaseIndex(const char* phase) {
  // The callers name phases by literals, which the linker mostly merges.
  for (size_t i = 0; i < kPhaseCount; ++i) {
    if (phase == kPhaseNames[i]) return static_cast<int>(i);
  }
  for (size_t i = 0; i < kPhaseCount; ++i) {
    if (std::strcmp(phase, kPhaseNames[i]) == 0) return static_cast<int>(i);
  }
  return -1;
}

void CBtlMoveList::ForgetKeptMoves() {
  for (KeptMove& k : kept_) {
    if (k.in_use) k = KeptMove();
  }
  next_kept_ = 0;
  last_kept_ = 0;
  table_watched_ = false;
}

CBtlMoveList::KeptMove* CBtlMoveList::KeepMove(HSQUIRRELVM v, const char* move, size_t length) {
  const uint64_t stamp = sq_getwatchstamp(v);
  if (stamp != kept_stamp_) {
    ForgetKeptMoves();
    kept_stamp_ = stamp;
  }
  if (!table_watched_) {
    sq_pushobject(v, table_.GetObject());
    table_watched_ = sq_watchtable(v, -1) != SQFalse;
    sq_pop(v, 1);
    if (!table_watched_) return nullptr;
  }
  // The objects of a frame mostly run the move the one before ran.
  auto same = [move, length](const KeptMove& k) {
    return k.in_use && k.name.size() == length && SameName(k.name.data(), move, length);
  };
  if (same(kept_[last_kept_])) return &kept_[last_kept_];
  for (size_t i = 0; i < kKeptMoves; ++i) {
    if (same(kept_[i])) {
      last_kept_ = i;
      return &kept_[i];
    }
  }
  last_kept_ = next_kept_;
  KeptMove& k = kept_[next_kept_];
  next_kept_ = (next_kept_ + 1) % kKeptMoves;
  k = KeptMove();
  // Neither table has a delegate, so the lookup runs no script and its
  // answer, found or missing, holds until a watched table changes.
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, table_.GetObject());
  PushName(v, move_key_, move);
  if (SQ_SUCCEEDED(sq_get(v, -2)) && sq_gettype(v, -1) == OT_TABLE) {
    if (sq_watchtable(v, -1) == SQFalse) {
      sq_settop(v, top);
      return nullptr;
    }
    k.found = true;
    k.table = Sqrat::Object::FromStack(v, -1);
  }
  sq_settop(v, top);
  k.name.assign(move, length);
  k.in_use = true;
  return &k;
}

bool CBtlMoveList::KnownWithoutPhaseSearch(const std::string& move, int phase) {
  // What KeepMove and CallPhaseOf would find without a lookup: the kept
  // moves still valid (only a bound list watches its table), this move
  // among them and the phase resolved.
  if (!table_watched_ || sq_getwatchstamp(script_.vm->GetVM()) != kept_stamp_) return false;
  const size_t length = move.size();
  if (length == 0) return false;
  const auto same = [&move, length](const KeptMove& k) {
    return k.in_use && k.name.size() == length && SameName(k.name.data(), move.data(), length);
  };
  if (!same(kept_[last_kept_])) {
    size_t i = 0;
    while (i < kKeptMoves && !same(kept_[i])) ++i;
    if (i == kKeptMoves) return false;
    last_kept_ = i;
  }
  const KeptMove& kept = kept_[last_kept_];
  if (!kept.found) return true;
  return (kept.resolved & (1u << phase)) != 0 && kept.phases[phase].IsNull();
}

bool CBtlMoveList::CallPhase(const char* move, const char* phase) {
  return CallPhaseOf(move, move != nullptr ? std::strlen(move) : 0, phase, PhaseIndex(phase));
}

bool CBtlMoveList::CallPhase(const std::string& move, const char* phase) {
  return CallPhaseOf(move.c_str(), move.size(), phase, PhaseIndex(phase));
}

bool CBtlMoveList::CallPhaseOf(const char* move, size_t length, const char* phase, int index) {
  if (table_.IsNull()) return false;
  if (!move || !*move) return true;
  if (!script_.vm) return false;
  HSQUIRRELVM v = script_.vm->GetVM();
  KeptMove* kept = nullptr;
  if (index >= 0) {
    // The objects of a frame mostly run the move the one before ran: the
    // first thing KeepMove would try is tried here, in line.
    KeptMove& last = kept_[last_kept_];
    const bool same = table_watched_ && last.in_use && last.name.size() == length &&
                      sq_getwatchstamp(v) == kept_stamp_ && SameName(last.name.data(), move, length);
    kept = same ? &last : KeepMove(v, move, length);
  }
  if (kept != nullptr) {
    if (!kept->found) return false;
    const uint8_t bit = static_cast<uint8_t>(1u << index);
    if ((kept->resolved & bit) == 0) {
      const SQInteger top = sq_gettop(v);
      sq_pushobject(v, kept->table.GetObject());
      PushPhaseName(v, phase);
      if (SQ_SUCCEEDED(sq_get(v, -2)) && (sq_gettype(v, -1) == OT_CLOSURE || sq_gettype(v, -1) == OT_NATIVECLOSURE)) {
        kept->phases[index] = Sqrat::Object::FromStack(v, -1);
      }
      sq_settop(v, top);
      kept->resolved = static_cast<uint8_t>(kept->resolved | bit);
    }
    if (kept->phases[index].IsNull()) return false;
    // The move table is the function's environment. The call holds both on
    // the VM's stack: a script that replaces its move lets the kept handles
    // go at the next lookup, which may come from inside this call.
    return CallPhaseClosure(v, kept->phases[index].GetObject(), kept->table.GetObject(), move, phase);
  }
  // A move that cannot be kept: the move table and the function stay on
  // the VM's stack for the call rather than in handles.
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, table_.GetObject());
  PushName(v, move_key_, move);
  if (SQ_FAILED(sq_get(v, -2)) || sq_gettype(v, -1) != OT_TABLE) {
    sq_settop(v, top);
    return false;
  }
  PushPhaseName(v, phase);
  if (SQ_FAILED(sq_get(v, -2)) || (sq_gettype(v, -1) != OT_CLOSURE && sq_gettype(v, -1) != OT_NATIVECLOSURE)) {
    sq_settop(v, top);
    return false;
  }
  HSQOBJECT fn;
  HSQOBJECT env;
  sq_getstackobj(v, -1, &fn);
  sq_getstackobj(v, -2, &env);
  CallPhaseClosure(v, fn, env, move, phase);
  sq_settop(v, top);
  return true;
}

// Calls the function under its environment, the stack back as it was, and
// reports a failure once per move and phase.
bool CBtlMoveList::CallPhaseClosure(HSQUIRRELVM v, HSQOBJECT fn, HSQOBJECT env, const char* move, const char* phase) {
  // The key of the phase's error report, made only when some phase has
  // failed.
  auto key = [move, phase] { return std::string(move) + '.' + phase; };
  const bool reported = !failed_phases_.empty() && failed_phases_.count(key()) != 0;
  bool failed = false;
  {
    CBtlStatusStack_Auto global(&ScriptCall_GlobalStatusStack(*objects_), Top());
    ScriptBudgetScope budget(*objects_, v);
    failed = SQ_FAILED(sq_callwith(v, fn, env, reported ? SQFalse : SQTrue));
  }
  if (failed) {
    ++phase_errors_;
    if (!reported) {
      failed_phases_.insert(key());
      if (SQPRINTFUNCTION print = sq_getprintfunc(script_.vm->GetVM())) {
        print(script_.vm->GetVM(), "battle script error in %s %s.%s: the object stays in its move\n",
              script_.name.c_str(), move, phase);
      }
    }
  }
  return true;
}

bool CBtlMoveList::CallMovePhase(CHARA_DATA* object, const char* move, const char* phase) {
  CBtlStatusStack_Auto own(this, BtlStatusEntry{object, 0});
  return CallPhase(move, phase);
}

bool CBtlMoveList::CallInt(CHARA_DATA* object, const char* name, int32_t* result) {
  return CallIntWithArgs(object, name, 0, 0, result);
}

bool CBtlMoveList::CallIntWith(CHARA_DATA* object, const char* name, int32_t arg, int32_t* result) {
  return CallIntWithArgs(object, name, 1, arg, result);
}

bool CBtlMoveList::CallIntWithArgs(CHARA_DATA* object, const char* name, int32_t nargs, int32_t arg,
                                   int32_t* result) {
  CBtlStatusStack_Auto own(this, BtlStatusEntry{object, 0});
  Sqrat::Object value;
  const bool found = Call(
      table_, name, nargs, true,
      [nargs, arg](HSQUIRRELVM v) {
        if (nargs > 0) sq_pushinteger(v, arg);
      },
      &value);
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
  CBtlStatusStack_Auto own(this, BtlStatusEntry{object, 0});
  Sqrat::Object value;
  const bool found = Call(table_, name, 0, true, [](HSQUIRRELVM) {}, &value);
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

bool CBtlMoveList::HasMember(const char* name) const {
  Sqrat::Object member;
  return GetMember(name, &member);
}

bool CBtlMoveList::GetMember(const char* name, Sqrat::Object* out) const {
  if (table_.IsNull() || !name || !*name) return false;
  Sqrat::Object member = table_.GetSlot(name);
  if (member.GetType() == OT_NULL) return false;
  if (out) *out = member;
  return true;
}

// ---- Records -------------------------------------------------------------------

}  // namespace battle

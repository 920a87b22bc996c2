// Public header of src/battle/objects (namespace battle).
// The one way the battle calls into a character's script: the battle status
// stack that tells a native function which character it acts for, the
// instruction budget of an engine call, and the character's script object
// (`CBtlMoveList`) through which move phases and character-level functions
// are called. The battle script library binds the tables the scripts call
// back into; this header is what the simulation itself needs.
//
// A script that fails never stops the battle: the call ends, both stacks are
// back to their depth, the VM's error handler reports the error with file,
// line and function, and the engine goes on. A move phase that fails is also
// reported once, naming the character, the move and the phase, and runs
// quietly after that (a broken Update would otherwise fill the console every
// frame). Game thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "battle/records/battle_status_stack.h"
#include "battle/objects/script_records.h"
#include "core/script_host.h"
#include "squirrel/bind/sqrat.h"

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;

// ---- The budget of one engine call ---------------------------------------------

// Loop iterations and calls one engine call into a script may make before it
// ends with a script error. A move phase uses a few hundred; this is far
// above that and still ends a runaway loop within a frame or so.
inline constexpr uint64_t kScriptCallBudget = 1000000;

// Limits every script run inside its scope (nested scopes share the outer
// one's budget) and lifts the limit at the end, so other users of the VM are
// not left with a spent budget.
class ScriptBudgetScope {
 public:
  // `objects` keeps the VMs whose budget a scope has set.
  ScriptBudgetScope(BtlObjectsState& objects, squirrel::HSQUIRRELVM vm, uint64_t budget = kScriptCallBudget);
  ~ScriptBudgetScope();
  ScriptBudgetScope(const ScriptBudgetScope&) = delete;
  ScriptBudgetScope& operator=(const ScriptBudgetScope&) = delete;

 private:
  std::vector<squirrel::HSQUIRRELVM>* vms_;
  squirrel::HSQUIRRELVM vm_;
};

// ---- A character's script object -------------------------------------------------

// The script status stack of the battle whose part `objects` is, which a
// call pushes the list's own top onto while it runs.
CBtlStatusStack& ScriptCall_GlobalStatusStack(BtlObjectsState& objects);

// Its own status stack (the objects it is running for), the name its script
// was loaded under, the VM and the script's root table (`<NAME>_MoveTable`).
// A fighter's `script` points at it; effect objects call through their
// owning fighter's object. The script lives in the VM as long as the list:
// destroying a bound list unloads the script of its name and deletes that
// root entry, so the VM must outlive it, and a new script of the same name
// is loaded only after the old list is gone.
class CBtlMoveList : public CBtlStatusStack {
 public:
  // A list of the battle whose part `objects` is: a call pushes the list's
  // own top onto that battle's script status stack while it runs (a
  // script's query of the character it acts for reads it) and counts
  // against that battle's script budget.
  explicit CBtlMoveList(BtlObjectsState& objects) : objects_(&objects) {}
  ~CBtlMoveList() override;
  CBtlMoveList(const CBtlMoveList&) = delete;
  CBtlMoveList& operator=(const CBtlMoveList&) = delete;

  // Takes the root entry `name` as the script's table; false (and unbound)
  // when the entry is missing or not a table.
  bool Bind(core::CSquirrel* vm, const std::string& name);
  void Release();
  bool HasTable() const { return !table_.IsNull(); }
  const std::string& GetName() const { return script_.name; }

  // Calls the function `phase` of the member table `move` ("Init",
  // "FrameUpdate", "Update", "HitInterrupt", "LastUpdate", "Finalize") for
  // the object on top of this list's own stack, which goes on the global
  // stack for the call. True when the function existed (whether or not it
  // failed); an empty move name counts as found without a call; no table,
  // no move table or no function, false.
  bool CallPhase(const char* move, const char* phase);
  // The same for a move name the caller holds as text of a known length.
  bool CallPhase(const std::string& move, const char* phase);
  // Whether the kept lookups already tell that CallPhase(move, phase) would
  // call nothing (no move table, or no such function in it) and would look
  // nothing up to say so. False whenever it is not sure, the caller then
  // calls as usual. A full effect pool asks for a phase most of its moves
  // lack ("FrameUpdate") 2,000 times a frame; this spares the call's set-up.
  // `phase` is the phase's place in the kept order (kFrameUpdatePhase ...).
  // The last kept move is tried in line (the objects of a frame mostly
  // share it); any other answer is found out of line.
  bool KnownWithoutPhase(const std::string& move, int phase) {
    const KeptMove& last = kept_[last_kept_];
    if (!IsLastKept(last, move)) return KnownWithoutPhaseSearch(move, phase);
    if (squirrel::sq_getwatchstamp(script_.vm->GetVM()) != kept_stamp_) return false;
    return !last.found || ((last.resolved & (1u << phase)) != 0 && last.phases[phase].IsNull());
  }
  static constexpr int kFrameUpdatePhase = 1;
  static constexpr int kUpdatePhase = 2;
  static constexpr int kHitInterruptPhase = 3;
  // CallPhase(move, "Update"): every object of a frame makes this call, so
  // the phase is named by its place rather than looked up by its text, and
  // a call the last kept move already resolved goes straight to its
  // function; any other goes the general way.
  bool CallUpdatePhase(const std::string& move) {
    const KeptMove& last = kept_[last_kept_];
    if (IsLastKept(last, move) && last.found && (last.resolved & (1u << kUpdatePhase)) != 0 &&
        !last.phases[kUpdatePhase].IsNull() && !table_.IsNull()) {
      squirrel::HSQUIRRELVM v = script_.vm->GetVM();
      if (squirrel::sq_getwatchstamp(v) == kept_stamp_) {
        return CallPhaseClosure(v, last.phases[kUpdatePhase].GetObject(), last.table.GetObject(), move.c_str(),
                                "Update");
      }
    }
    return CallPhaseOf(move.c_str(), move.size(), "Update", kUpdatePhase);
  }
  // The same for `object`, pushed on this list's stack for the call.
  bool CallMovePhase(CHARA_DATA* object, const char* move, const char* phase);
  // Calls the member function `name` of the script's table with no argument.
  // False when it is missing; on a script error the result is 0 or "".
  bool CallInt(CHARA_DATA* object, const char* name, int32_t* result);
  // The same with one integer argument.
  bool CallIntWith(CHARA_DATA* object, const char* name, int32_t arg, int32_t* result);
  bool CallString(CHARA_DATA* object, const char* name, std::string* result);
  // Whether the script's table has a function, or any member, of that name.
  bool HasFunction(const char* name) const;
  bool HasMember(const char* name) const;
  // The member into `out`; false when there is no table, the name is empty or
  // the member is missing.
  bool GetMember(const char* name, Sqrat::Object* out) const;
  // Calls `name` with one record that the script changes in place (the
  // instance wraps the engine's record for the length of the call).
  template <class Record>
  bool CallWithRecord(CHARA_DATA* object, const char* name, Record* record);

  // How many move phases have failed since the list was bound (each distinct
  // move and phase is reported once).
  int32_t PhaseErrorCount() const { return phase_errors_; }

 private:
  // Pushes the function, its environment and the arguments and calls it with
  // the own stack's top on the global stack. False when the function is
  // missing. `failed` (when given) tells whether the script raised an error;
  // `raise` false keeps the VM's error handler quiet.
  template <class PushArgs>
  bool Call(const Sqrat::Object& env, const char* name, squirrel::SQInteger nargs, bool want_result, PushArgs push_args,
            Sqrat::Object* result, bool raise = true, bool* failed = nullptr);

  bool CallIntWithArgs(CHARA_DATA* object, const char* name, int32_t nargs, int32_t arg, int32_t* result);

  // The VM's own string of a name CallPhase looks up, kept from an earlier
  // call: every object looks up its move and phase every frame, and most
  // objects of a frame share both, so the text need not be interned again.
  struct NameKey {
    std::string text;
    Sqrat::Object key;
  };
  void PushName(squirrel::HSQUIRRELVM v, NameKey& slot, const char* text);
  void PushPhaseName(squirrel::HSQUIRRELVM v, const char* phase);

  // What the last moves' lookups found: each move's table and its phases'
  // functions (null where the move has none). Every object looks both up
  // every frame, and a full effect pool shares a handful of moves, so the
  // lookups are kept while the VM's watch stamp says the script's table,
  // the move tables and the tables' default delegate are unchanged; a
  // script that replaces a move or a phase moves the stamp and the next
  // call looks up afresh. Tables with a delegate are never kept (what a
  // delegate answers may change unseen).
  static constexpr size_t kPhaseCount = 6;
  static constexpr size_t kKeptMoves = 8;
  struct KeptMove {
    std::string name;
    bool in_use = false;
    bool found = false;  // the move's table exists (and has no delegate)
    Sqrat::Object table;
    uint8_t resolved = 0;  // a bit per phase looked up
    Sqrat::Object phases[kPhaseCount];
  };
  static int PhaseIndex(const char* phase);
  // Whether two names of `length` bytes are the same: move names are short,
  // and every object compares its own with the kept ones twice a frame, so
  // they are compared a word at a time in line rather than through memcmp.
  // The last word goes first (it may overlap the one before): the moves of
  // one character mostly differ in their ends.
  static bool SameName(const char* a, const char* b, size_t length) {
    uint64_t x;
    uint64_t y;
    if (length < 8) {
      for (size_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) return false;
      }
      return true;
    }
    std::memcpy(&x, a + length - 8, 8);
    std::memcpy(&y, b + length - 8, 8);
    if (x != y) return false;
    for (size_t i = 0; i + 8 < length; i += 8) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    return true;
  }
  // Whether `last` is the kept move named `move` (a name that calls
  // nothing, empty or starting with a NUL, is never kept) while the kept
  // moves are watched; their stamp is the caller's to test.
  bool IsLastKept(const KeptMove& last, const std::string& move) const {
    const size_t length = move.size();
    return table_watched_ && last.in_use && length != 0 && move[0] != '\0' && last.name.size() == length &&
           SameName(last.name.data(), move.data(), length);
  }
  bool KnownWithoutPhaseSearch(const std::string& move, int phase);
  // The kept move `move`, looked up if need be; null when the lookup cannot
  // be kept (the caller looks up the general way).
  KeptMove* KeepMove(squirrel::HSQUIRRELVM v, const char* move, size_t length);
  void ForgetKeptMoves();
  // `index` is PhaseIndex(phase).
  bool CallPhaseOf(const char* move, size_t length, const char* phase, int index);
  bool CallPhaseClosure(squirrel::HSQUIRRELVM v, squirrel::HSQOBJECT fn, squirrel::HSQOBJECT env, const char* move,
                        const char* phase);

  BtlObjectsState* objects_;
  core::CSqScriptRef script_;
  Sqrat::Object table_;
  NameKey move_key_;
  static constexpr size_t kPhaseKeys = 4;
  NameKey phase_keys_[kPhaseKeys];
  size_t next_phase_key_ = 0;
  KeptMove kept_[kKeptMoves];
  size_t next_kept_ = 0;
  size_t last_kept_ = 0;
  uint64_t kept_stamp_ = 0;
  bool table_watched_ = false;
  std::set<std::string> failed_phases_;
  int32_t phase_errors_ = 0;
};

// ---- Template definitions ------------------------------------------------------

template <class PushArgs>
bool CBtlMoveList::Call(const Sqrat::Object& env, const char* name, squirrel::SQInteger nargs, bool want_result,
                        PushArgs push_args, Sqrat::Object* result, bool raise, bool* failed) {
  if (failed) *failed = false;
  if (!script_.vm || env.IsNull()) return false;
  Sqrat::Object fn = env.GetSlot(name);
  if (fn.GetType() != squirrel::OT_CLOSURE && fn.GetType() != squirrel::OT_NATIVECLOSURE) return false;
  squirrel::HSQUIRRELVM v = script_.vm->GetVM();
  CBtlStatusStack_Auto global(&ScriptCall_GlobalStatusStack(*objects_), Top());
  ScriptBudgetScope budget(*objects_, v);
  const squirrel::SQInteger top = squirrel::sq_gettop(v);
  squirrel::sq_pushobject(v, fn.GetObject());
  squirrel::sq_pushobject(v, env.GetObject());
  push_args(v);
  const bool ok = SQ_SUCCEEDED(squirrel::sq_call(v, nargs + 1, want_result ? SQTrue : SQFalse, raise ? SQTrue : SQFalse));
  if (ok && want_result && result) *result = Sqrat::Object::FromStack(v, -1);
  if (failed) *failed = !ok;
  squirrel::sq_settop(v, top);
  return true;
}

template <class Record>
bool CBtlMoveList::CallWithRecord(CHARA_DATA* object, const char* name, Record* record) {
  CBtlStatusStack_Auto own(this, BtlStatusEntry{object, 0});
  Sqrat::Object instance;
  if (script_.vm && record) {
    squirrel::HSQUIRRELVM v = script_.vm->GetVM();
    if (Sqrat::PushInstance<Record>(v, record, false)) {
      instance = Sqrat::Object::FromStack(v, -1);
      squirrel::sq_pop(v, 1);
    }
  }
  const bool found =
      Call(table_, name, 1, false, [&instance](squirrel::HSQUIRRELVM v) { Sqrat::Var<Sqrat::Object>::Push(v, instance); },
           nullptr);
  // A script may keep the instance past the call; from here on it must not
  // reach the engine's record, so it is left holding nothing.
  if (!instance.IsNull()) {
    squirrel::HSQUIRRELVM v = instance.GetVM();
    squirrel::sq_pushobject(v, instance.GetObject());
    squirrel::sq_setinstanceup(v, -1, nullptr);
    squirrel::sq_pop(v, 1);
  }
  return found;
}

}  // namespace battle

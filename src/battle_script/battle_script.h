// The battle scripts: the tables, classes and constants the engine binds into
// the battle VM, the battle status stack that tells a native function which
// character it acts for, and the one way the engine calls into a character's
// script.
//
// Start-up creates the battle VM (core/main_script_vm.h), then calls
// BattleScript_LoadAll and BattleScript_RegisterVConst once. Everything here
// runs on the game thread.
//
// Determinism: native functions read and change only engine records; scripts
// keep what changes between frames in engine variables, never in the VM,
// because the VM is not part of the battle state image.
//
// A script that fails never stops the battle. A wrong argument type or count
// is a script error naming the function, raised before the handler runs, so
// nothing in the engine changes. A script that loops for ever runs out of its
// instruction budget and ends with a script error. Errors are reported through
// the VM's print handler with file, line and function; the engine goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_status_stack.h"
#include "core/script_host.h"
#include "squirrel/bind/sqrat.h"

struct CHARA_DATA;

namespace battle_script {

// ---- Loading -------------------------------------------------------------

// Binds every battle table, class and constant into the battle VM in their
// fixed order, then loads "./script/Battle_Init.txt" (filed as "BattleInit"),
// "./script/Battle_Std.txt" ("BattleScript") and "./data/_combase.txt"
// ("_com_base_"), each only when the one before loaded. Does nothing before
// the VM exists. A second call rebinds the tables and reloads the scripts.
void BattleScript_LoadAll();
// Puts the `vConst` names into the VM's constant table and binds that table
// as the root entry `vConst`. Start-up calls it right after LoadAll, so the
// two battle scripts read these names as `vConst._Name`, while character
// scripts, compiled later, may write them bare.
void BattleScript_RegisterVConst();
// The same two steps for any VM (tests and tools build their own).
void BindBattleTables(HSQUIRRELVM vm);
void RegisterVConst(HSQUIRRELVM vm);

// ---- The battle status stack ----------------------------------------------

// The stack itself is a battle record (battle/battle_status_stack.h): the
// battle state image saves it.
using ::BtlStatusEntry;
using ::CBtlStatusStack;
using ::CBtlStatusStack_Auto;
using ::g_BtlStatusStack;
// The top entry's character; null when the stack is empty (native handlers
// then return their neutral value and change nothing).
CHARA_DATA* CurrentChara();

// ---- Calls from the engine into a character's script -------------------------

// Loop iterations and calls one engine call into a script may make before it
// ends with a script error. A move phase uses a few hundred; this is far
// above that and still ends a runaway loop within a frame or so.
inline constexpr uint64_t kScriptCallBudget = 1000000;

// Limits every script run inside its scope (nested scopes share the outer
// one's budget) and lifts the limit at the end, so other users of the VM are
// not left with a spent budget.
class ScriptBudgetScope {
 public:
  explicit ScriptBudgetScope(HSQUIRRELVM vm, uint64_t budget = kScriptCallBudget);
  ~ScriptBudgetScope();
  ScriptBudgetScope(const ScriptBudgetScope&) = delete;
  ScriptBudgetScope& operator=(const ScriptBudgetScope&) = delete;

 private:
  HSQUIRRELVM vm_;
};

// A character's script object: its own status stack, the name its script was
// loaded under, the VM and the script's root table (`<NAME>_MoveTable`).
// Effect objects call through their owning fighter's object.
class CBtlMoveList : public CBtlStatusStack {
 public:
  CBtlMoveList() = default;
  ~CBtlMoveList() override = default;
  CBtlMoveList(const CBtlMoveList&) = delete;
  CBtlMoveList& operator=(const CBtlMoveList&) = delete;

  // Takes the root entry `name` as the script's table; false (and unbound)
  // when the entry is missing or not a table.
  bool Bind(CSquirrel* vm, const std::string& name);
  void Release();
  bool HasTable() const { return !table_.IsNull(); }
  const std::string& GetName() const { return name_; }

  // Calls the function `phase` of the member table `move` ("Init",
  // "FrameUpdate", "Update", "HitInterrupt", "LastUpdate", "Finalize") for
  // object. True when the function existed (whether or not it failed); an
  // empty move name counts as found without a call; no table, false.
  bool CallMovePhase(CHARA_DATA* object, const char* move, const char* phase);
  // Calls the member function `name` of the script's table with no argument.
  // False when it is missing; on a script error the result is 0 or "".
  bool CallInt(CHARA_DATA* object, const char* name, int32_t* result);
  bool CallString(CHARA_DATA* object, const char* name, std::string* result);
  bool HasFunction(const char* name) const;
  // Calls `name` with one record that the script changes in place (the
  // instance wraps the engine's record for the length of the call).
  template <class Record>
  bool CallWithRecord(CHARA_DATA* object, const char* name, Record* record);

 private:
  // Pushes the function, its environment and the arguments and calls it with
  // `object` on both stacks. False when the function is missing.
  template <class PushArgs>
  bool Call(CHARA_DATA* object, const Sqrat::Object& env, const char* name, SQInteger nargs, bool want_result,
            PushArgs push_args, Sqrat::Object* result);

  std::string name_;
  CSquirrel* vm_ = nullptr;
  Sqrat::Object table_;
};

// ---- Records the scripts see as classes -----------------------------------------

namespace BtlMvFunc {

struct CCharaVector {
  int32_t x = 0, y = 0, addx = 0, addy = 0;
};
struct CCharaPosition {
  int32_t x = 0, y = 0;
};
struct CCharaRect {
  int32_t sx = 0, sy = 0, ex = 0, ey = 0;
};
struct CCharaPoint4 {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

struct MvStatus {
  int16_t CharaNo = 0, CallCount = 0, FrameCallCount = 0;
  int32_t MvCount = 0, MvCountFrame = 0;
  int16_t isUpdate = 0, isFrameUpdate = 0, DataPattern = 0, DataFrame = 0, isLanding = 0, DataDelayVal = 0,
          DataDelay = 0, flags = 0, FrameID = 0, Param0 = 0, Param1 = 0, Param2 = 0, Param3 = 0;

  int32_t GetCharaNo() const { return CharaNo; }
  int32_t GetCallCount() const { return CallCount; }
  int32_t GetMvCount() const { return MvCount; }
  int32_t GetMvCountFrame() const { return MvCountFrame; }
  int32_t IsUpdate() const { return isUpdate; }
  int32_t IsFrameUpdate() const { return isFrameUpdate; }
  int32_t GetDataPattern() const { return DataPattern; }
  int32_t GetDataFrame() const { return DataFrame; }
  int32_t GetFrameID() const { return FrameID; }
  int32_t IsLanding() const { return isLanding; }
  int32_t GetDataDelayVal() const { return DataDelayVal; }
  int32_t GetDataDelay() const { return DataDelay; }
  int32_t GetFlags() const { return flags; }
  int32_t GetParam0() const { return Param0; }
  int32_t GetParam1() const { return Param1; }
  int32_t GetParam2() const { return Param2; }
  int32_t GetParam3() const { return Param3; }
};

struct MvHitStatus {
  int16_t Type = 0, PosState = 0, isDown = 0, Count = 0, isFirstUpdate = 0, isCatchFlag = 0, isMoveable = 0;
  int32_t IsDown() const { return isDown; }
};

struct MvHitImpactInfo {
  int16_t type = 0, d_state = 0;
  int32_t atk_guard = 0;
  int16_t atk_throw = 0, def_guard = 0, grv_break = 0, armor_break = 0, counterhit = 0, counterhittmp = 0,
          vectortype = 0;
  int32_t flags = 0;
};

struct MvHitEffectInfo {
  int32_t vectortype = 0;
};

struct MvInterruptInfo {
  int32_t type = 0, Param0 = 0, Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0;
};

struct MvRoundStatus {
  int16_t isKo = 0, isMyKo = 0, isWinRound = 0, isLoseRound = 0, isExtraRound = 0, isFirstLoseRound = 0, Time = 0,
          TimeUpdate = 0, Round = 0, WinType = 0, CharaMoveMode = 0;
};

struct MvNetworkInfo {
  int16_t NetworkVsMode = -1, NetworkVsControlType = -1;
};

struct MvStageStatus {
  int16_t story = 0, startSide = 0;
  int32_t chara0 = 0, chara1 = 0;

  int32_t GetStartSide() const { return startSide; }
  int32_t GetPcChara() const { return startSide != 0 ? chara1 : chara0; }
  int32_t GetCpuChara() const { return startSide != 0 ? chara0 : chara1; }
  // These two read the current game mode, not the instance.
  int32_t IsStoryBattle() const;
  int32_t IsTrainingBattle() const;
};

}  // namespace BtlMvFunc

// The recovery (tech) status a fighter keeps.
struct CPcRecoverStatus {
  int32_t Type = 0, Stick = 0;
};

// Hit status from a character's hit-state word and hit-stop counter.
void FillMvHitStatus(BtlMvFunc::MvHitStatus* out, const CHARA_DATA* chara);
BtlMvFunc::MvHitStatus MakeMvHitStatus(uint32_t hit_state, int16_t hit_stop);
// Remaining round time in seconds from the battle timer: -1 for a battle
// without a time limit (timer kind 4), 0 at 0, else frames / 60 + 1 capped at 999.
int16_t RoundTimeSeconds(int32_t timer_kind, int32_t frames);

// The stored MvStatus (40 bytes) and MvHitStatus (14 bytes) blocks of a
// fighter's part of the battle state image, big-endian. Each returns its size.
inline constexpr int32_t kMvStatusStateSize = 40;
inline constexpr int32_t kMvHitStatusStateSize = 14;
int32_t MvStatus_WriteState(const BtlMvFunc::MvStatus& record, uint8_t* out);
int32_t MvStatus_ReadState(BtlMvFunc::MvStatus* record, const uint8_t* in);
int32_t MvHitStatus_WriteState(const BtlMvFunc::MvHitStatus& record, uint8_t* out);
int32_t MvHitStatus_ReadState(BtlMvFunc::MvHitStatus* record, const uint8_t* in);

// ---- Debug text the scripts ask for --------------------------------------------

// What `debugfont.draw` queued this frame; the battle view draws and clears it.
struct DebugFontText {
  int32_t x = 0, y = 0;
  std::string text;
  uint32_t color = 0xFFFFFFFFu;
  int32_t priority = 1256;
};
std::vector<DebugFontText> TakeDebugFontTexts();
// The colour and priority `debugfont` draws with; they last until changed.
uint32_t DebugFontColor();
int32_t DebugFontPriority();

}  // namespace battle_script

// ---- Template definitions ------------------------------------------------------

namespace battle_script {

template <class PushArgs>
bool CBtlMoveList::Call(CHARA_DATA* object, const Sqrat::Object& env, const char* name, SQInteger nargs,
                        bool want_result, PushArgs push_args, Sqrat::Object* result) {
  CBtlStatusStack_Auto own(this, BtlStatusEntry{object, 0});
  if (!vm_ || env.IsNull()) return false;
  Sqrat::Object fn = env.GetSlot(name);
  if (fn.GetType() != OT_CLOSURE && fn.GetType() != OT_NATIVECLOSURE) return false;
  HSQUIRRELVM v = vm_->GetVM();
  CBtlStatusStack_Auto global(&g_BtlStatusStack, Top());
  ScriptBudgetScope budget(v);
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, fn.GetObject());
  sq_pushobject(v, env.GetObject());
  push_args(v);
  if (SQ_SUCCEEDED(sq_call(v, nargs + 1, want_result ? SQTrue : SQFalse, SQTrue)) && want_result && result)
    *result = Sqrat::Object::FromStack(v, -1);
  sq_settop(v, top);
  return true;
}

template <class Record>
bool CBtlMoveList::CallWithRecord(CHARA_DATA* object, const char* name, Record* record) {
  Sqrat::Object instance;
  if (vm_ && record) {
    HSQUIRRELVM v = vm_->GetVM();
    if (Sqrat::PushInstance<Record>(v, record, false)) {
      instance = Sqrat::Object::FromStack(v, -1);
      sq_pop(v, 1);
    }
  }
  const bool found = Call(object, table_, name, 1, false,
                          [&instance](HSQUIRRELVM v) { Sqrat::Var<Sqrat::Object>::Push(v, instance); }, nullptr);
  // A script may keep the instance past the call; from here on it must not
  // reach the engine's record, so it is left holding nothing.
  if (!instance.IsNull()) {
    HSQUIRRELVM v = instance.GetVM();
    sq_pushobject(v, instance.GetObject());
    sq_setinstanceup(v, -1, nullptr);
    sq_pop(v, 1);
  }
  return found;
}

}  // namespace battle_script

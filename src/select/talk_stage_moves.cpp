// A fighter's moves on a talk stage: its own scripts over battle tables
// that answer for one body.
#include "select/talk_stage_moves.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "battle/objects/effect_object.h"
#include "battle/battle_state.h"
#include "battle/objects/script_call.h"
#include "battle_script/battle_script.h"
#include "core/script_host.h"
#include "squirrel/squirrel.h"

namespace selection {

namespace {

using namespace squirrel;

// The body the running call acts for: the VM's foreign pointer, set only
// around a call into it.
TalkMoveBody* BodyOf(HSQUIRRELVM v) { return static_cast<TalkMoveBody*>(sq_getforeignptr(v)); }

// The battle's tables as a talk stage has them. A member the stage has no
// use for is a function that does nothing (its delegate's _get), so a
// move written for a battle runs here without its hits, effects and
// sounds. Everything a move changes lives in __TalkMv.
constexpr char kPrelude[] = R"SQ(
::__TalkMv <- { move = "", next = "", count = 0, x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0,
  flags = 0, landed = 0, table = null, commands = null, fighter = "" };
::__TalkNothing <- function(...) { return null; }
::__TalkAnything <- {};
::BMvTbl <- {
  function SetPattern(p) { return ::__TalkSetPattern(p); }
  function CheckPattern(p) { return ::__TalkIsPattern(p); }
  function GetMvName() { return ::__TalkMv.move; }
  function ChangeMv_GetMvName() { return ::__TalkMv.move; }
  function SetNextMoveTable(name) { ::__TalkMv.next = name; }
  function GetMvStatus() { return { MvCount = ::__TalkMv.count }; }
  function GetStickHold() { return 5; }
  function GetButtonHold() { return 0; }
  function SetVector(t) {
    local m = ::__TalkMv;
    if ("x" in t) m.vx = t.x;
    if ("y" in t) m.vy = t.y;
    if ("addx" in t) m.ax = t.addx;
    if ("addy" in t) m.ay = t.addy;
  }
  function ClearTriVector(t) {
    local m = ::__TalkMv;
    if ("x" in t) { m.vx = 0; m.ax = 0; }
    if ("y" in t) { m.vy = 0; m.ay = 0; }
  }
  function GetVector(t) { local m = ::__TalkMv; return { x = m.vx, y = m.vy, addx = m.ax, addy = m.ay }; }
  function GetPosition(t) { return { x = ::__TalkMv.x, y = ::__TalkMv.y }; }
};
::BMvEff <- {
  function SetObjectFlags(t) { if ("flags" in t) ::__TalkMv.flags = ::__TalkMv.flags | t.flags; }
  function CreateObject(t) { return ::__TalkAnything; }
};
foreach (name in ["BCMDTbl", "BCom", "BMvCore", "BMvDeb", "BMvIf", "BSound", "BtlMvStd", "BtlTrainingMenu",
                  "UpdateSt", "debugfont", "debugfontL", "debuglog", "sqfunc", "tDDC", "BMvConst", "vConst"])
  getroottable()[name] <- {};
foreach (t in [::BMvTbl, ::BMvEff, ::__TalkAnything, ::BCMDTbl, ::BCom, ::BMvCore, ::BMvDeb, ::BMvIf, ::BSound,
               ::BtlMvStd, ::BtlTrainingMenu, ::UpdateSt, ::debugfont, ::debugfontL, ::debuglog, ::sqfunc, ::tDDC])
  ::__TalkAnswerNothing(t, { function _get(k) { return ::__TalkNothing; } });
::__TalkAnswerNothing(::BMvConst, { function _get(k) { return 0; } });
::__TalkAnswerNothing(::vConst, { function _get(k) { return 0; } });

// A move's phase; one that fails is told once and the move stops there.
::__TalkPhase <- function(name, phase) {
  local m = ::__TalkMv;
  local mv = m.table[name];
  if (!(phase in mv)) return;
  try {
    mv[phase]();
  } catch (e) {
    ::__TalkFailed(name, phase, e);
    m.move = "";
    m.next = "";
  }
}

::__TalkReserve <- function(name) {
  local m = ::__TalkMv;
  if (m.table == null || !(name in m.table) || typeof m.table[name] != "table") return false;
  m.next = name;
  return true;
}

::__TalkCommandMove <- function(number) {
  local c = ::__TalkMv.commands;
  if (c == null) return null;
  foreach (record in c) {
    if (typeof record == "table" && ("num" in record) && record.num == number && ("UpdateTable" in record) &&
        ("name" in record.UpdateTable))
      return record.UpdateTable.name;
  }
  return null;
}

::__TalkStep <- function() {
  local m = ::__TalkMv;
  m.landed = 0;
  if (m.next != "") {
    local name = m.next;
    m.next = "";
    // "..." ends a battle object; a fighter on the stage stays as it is.
    if (name == "..." || m.table == null || !(name in m.table)) {
      m.move = "";
    } else {
      m.move = name;
      m.count = 0;
      m.flags = 0;
      ::__TalkPhase(name, "Init");
    }
  } else if (m.move != "") {
    ++m.count;
    ::__TalkPhase(m.move, "Update");
  }
  m.x += m.vx;
  m.y += m.vy;
  m.vx += m.ax;
  m.vy += m.ay;
  // The ground stops a fall, unless the move flew free of it.
  if ((m.flags & ::__TalkNoGround) == 0 && m.y >= 0 && m.vy > 0 && (m.y > 0 || m.y - m.vy + m.ay < 0)) {
    m.y = 0;
    m.vx = 0;
    m.vy = 0;
    m.ax = 0;
    m.ay = 0;
    m.landed = 1;
  }
}
)SQ";

// Gives a table a delegate whose _get answers for members the table lacks. The prelude calls it
// while it is being loaded, for each battle table a talk stage stands in for.
SQInteger AnswerNothing(HSQUIRRELVM v) {
  // (this, table, delegate)
  sq_push(v, 3);
  // sq_setdelegate takes the delegate from the top of the stack, which is why argument 3 is pushed
  // again first.
  if (SQ_FAILED(sq_setdelegate(v, 2))) return sq_throwerror(v, "cannot set a delegate");
  return 0;
}

// Scripts may give a pattern by name or by number. A name is looked up in the fighter's own
// pattern list and a number is taken as it is; -1 comes back for a value that is not numeric and
// when no body is set, as while the scripts are being loaded.
int32_t PatternOf(HSQUIRRELVM v, SQInteger index) {
  TalkMoveBody* body = BodyOf(v);
  if (body == nullptr) return -1;
  if (sq_gettype(v, index) == OT_STRING) {
    const SQChar* name = nullptr;
    sq_getstring(v, index, &name);
    return body->FindPattern(name != nullptr ? name : "");
  }
  SQInteger n = -1;
  if (SQ_FAILED(sq_getinteger(v, index, &n))) return -1;
  return static_cast<int32_t>(n);
}

// The script gets true only if the pattern really started. A negative number or a pattern the
// fighter lacks gives false and keeps the present animation.
SQInteger SetPatternFn(HSQUIRRELVM v) {
  const int32_t pattern = PatternOf(v, 2);
  TalkMoveBody* body = BodyOf(v);
  sq_pushbool(v, body != nullptr && pattern >= 0 && body->StartPattern(pattern) ? SQTrue : SQFalse);
  return 1;
}

SQInteger IsPatternFn(HSQUIRRELVM v) {
  const int32_t pattern = PatternOf(v, 2);
  TalkMoveBody* body = BodyOf(v);
  sq_pushbool(v, body != nullptr && pattern >= 0 && body->CurrentPattern() == pattern ? SQTrue : SQFalse);
  return 1;
}

// A script can throw a value of any type, so one that is not a string is shown as "?" and not
// converted.
std::string StringAt(HSQUIRRELVM v, SQInteger index) {
  if (sq_gettype(v, index) != OT_STRING) return "?";
  const SQChar* s = nullptr;
  sq_getstring(v, index, &s);
  return s != nullptr ? s : "";
}

// Called from the catch in __TalkPhase, which then clears the running and the reserved move; a
// broken move is therefore reported once and not every frame.
SQInteger FailedFn(HSQUIRRELVM v) {
  // (this, move, phase, error)
  std::string error = StringAt(v, 4);
  sq_pushroottable(v);
  sq_pushstring(v, "__TalkMv", -1);
  std::string fighter = "?";
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    sq_pushstring(v, "fighter", -1);
    if (SQ_SUCCEEDED(sq_get(v, -2))) fighter = StringAt(v, -1);
  }
  std::fprintf(stderr, "talk: fighter %s, move %s, %s: %s; it stands as it is\n", fighter.c_str(),
               StringAt(v, 2).c_str(), StringAt(v, 3).c_str(), error.c_str());
  // The values pushed above need no pops: Squirrel discards a native function's stack frame when
  // it returns.
  return 0;
}

void SetNative(HSQUIRRELVM v, const char* name, SQFUNCTION fn) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_newclosure(v, fn, 0);
  sq_setnativeclosurename(v, -1, name);
  // sq_newslot takes the name and the closure off the stack, leaving only the root table for the
  // pop below.
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}

void SetRootInteger(HSQUIRRELVM v, const char* name, SQInteger value) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_pushinteger(v, value);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}

// Pushes root.__TalkMv[key]; false (nothing pushed) when it is not there.
bool PushMvMember(HSQUIRRELVM v, const char* key) {
  sq_pushroottable(v);
  sq_pushstring(v, "__TalkMv", -1);
  if (SQ_FAILED(sq_get(v, -2))) {
    sq_pop(v, 1);
    return false;
  }
  sq_pushstring(v, key, -1);
  if (SQ_FAILED(sq_get(v, -2))) {
    // A failed sq_get has already taken its key, so what remains to pop is the root table and
    // __TalkMv.
    sq_pop(v, 2);
    return false;
  }
  // The stack holds the root table, __TalkMv and the value. Each remove takes out the entry just
  // below the top, first __TalkMv and then the root table, so the value alone is left.
  sq_remove(v, -2);
  sq_remove(v, -2);
  return true;
}

// __TalkMv[key] = root[entry] (null when the root has none).
void SetMvMemberFromRoot(HSQUIRRELVM v, const char* key, const std::string& entry) {
  sq_pushroottable(v);
  sq_pushstring(v, "__TalkMv", -1);
  if (SQ_FAILED(sq_get(v, -2))) {
    sq_pop(v, 1);
    return;
  }
  sq_pushstring(v, key, -1);
  sq_pushroottable(v);
  sq_pushstring(v, entry.c_str(), -1);
  // The null takes the place the missing entry would have had, keeping the stack the same on both
  // ways, and it is the value the prelude's functions test for before they use a table.
  if (SQ_FAILED(sq_get(v, -2))) sq_pushnull(v);
  sq_remove(v, -2);
  // sq_set changes a slot that exists but does not create one, so the key has to be a member the
  // prelude declares in __TalkMv.
  sq_set(v, -3);
  sq_pop(v, 2);
}

void SetMvString(HSQUIRRELVM v, const char* key, const std::string& value) {
  sq_pushroottable(v);
  sq_pushstring(v, "__TalkMv", -1);
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    sq_pushstring(v, key, -1);
    sq_pushstring(v, value.c_str(), -1);
    sq_set(v, -3);
    sq_pop(v, 1);
  }
  sq_pop(v, 1);
}

// Gives 0 when the member is missing or not numeric. Scripts may leave a fraction in a position,
// which is cut off here. Restoring the old top drops whatever was pushed on the way.
int32_t MvInteger(HSQUIRRELVM v, const char* key) {
  const SQInteger top = sq_gettop(v);
  SQInteger n = 0;
  if (PushMvMember(v, key)) sq_getinteger(v, -1, &n);
  sq_settop(v, top);
  return static_cast<int32_t>(n);
}

// Calls root[fn](args...) with the arguments already pushed by `push`;
// leaves the result on the stack when `result`.
template <typename Push>
bool CallRoot(HSQUIRRELVM v, const char* fn, SQInteger params, bool result, Push push) {
  sq_pushroottable(v);
  sq_pushstring(v, fn, -1);
  if (SQ_FAILED(sq_get(v, -2))) {
    sq_pop(v, 1);
    return false;
  }
  // The root table is pushed a second time to serve as the function's `this`. Squirrel counts it
  // as a parameter, hence params + 1 below: one argument makes a call with two.
  sq_pushroottable(v);
  push();
  const bool ok = SQ_SUCCEEDED(sq_call(v, params + 1, result ? SQTrue : SQFalse, SQTrue));
  if (result && ok) {
    sq_remove(v, -2);  // the closure
    sq_remove(v, -2);  // the root table
  } else {
    // The call has removed its parameters whether it succeeded or not, so only the closure and the
    // first root table are left.
    sq_pop(v, 2);
  }
  return ok;
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can hold, so each character goes
  // through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TalkStageMoves::TalkStageMoves() = default;
TalkStageMoves::~TalkStageMoves() = default;

void TalkStageMoves::SetFighter(const std::string& name, const std::string& move_path,
                                const std::string& command_path) {
  // Has to come before the assignments, since it clears the name. It also resets tried_, so the
  // new fighter's scripts get a load of their own.
  Release();
  name_ = name;
  move_path_ = move_path;
  command_path_ = command_path;
  from_texts_ = false;
}

// The same as SetFighter with the scripts given as text. An empty command text means there is no
// list: moves by name still work, and nothing is reported.
void TalkStageMoves::SetFighterTexts(const std::string& name, const std::string& move_text,
                                     const std::string& command_text) {
  Release();
  name_ = name;
  move_text_ = move_text;
  command_text_ = command_text;
  from_texts_ = true;
}

// Dropping the VM also drops __TalkMv, and with it the move, speed and offset. The stored paths
// and texts stay, but with an empty name EnsureLoaded refuses to use them.
void TalkStageMoves::Release() {
  vm_.reset();
  name_.clear();
  tried_ = false;
  load_error_.clear();
}

// Loads the scripts at the first request and remembers the outcome. After a failure, later calls
// return the same message without reading the files again, until Release or a new fighter clears
// it.
bool TalkStageMoves::EnsureLoaded(std::string* why) {
  if (!tried_) {
    tried_ = true;
    if (name_.empty()) {
      load_error_ = "no fighter stands there";
    } else {
      // A data loader's VM: the battle's would draw a script's random
      // numbers from the battle's generator, which a talk over a held
      // battle must leave as it is.
      vm_ = std::make_unique<core::CSquirrel>(1024, core::ScriptLibraries::kAll);
      HSQUIRRELVM v = vm_->GetVM();
      // The scripts are expected to define their tables under the fighter's name in capitals:
      // "abc" gives ABC_MoveTable and ABC_CommandTable.
      const std::string moves = Upper(name_) + "_MoveTable";
      const std::string commands = Upper(name_) + "_CommandTable";
      if (v != nullptr) {
        // The native functions go in before the prelude, which already calls __TalkAnswerNothing
        // while it loads.
        SetNative(v, "__TalkAnswerNothing", &AnswerNothing);
        SetNative(v, "__TalkSetPattern", &SetPatternFn);
        SetNative(v, "__TalkIsPattern", &IsPatternFn);
        SetNative(v, "__TalkFailed", &FailedFn);
        SetRootInteger(v, "__TalkNoGround", battle::_ObjFlags_NoGround);
        // The battle's constants, as a character script reads them there.
        battle_script::RegisterBattleConstants(v);
      }
      // The length leaves out the literal's closing zero byte, which is not part of the script.
      const bool prelude = v != nullptr && vm_->LoadScriptBuffer(kPrelude, sizeof kPrelude - 1, "talk stage moves");
      const std::string where_moves = from_texts_ ? name_ + "'s move table" : move_path_;
      const std::string where_commands = from_texts_ ? name_ + "'s command list" : command_path_;
      // The move script comes after the prelude, so that the battle tables it may touch while
      // loading are there. If the prelude failed it is not tried at all.
      const bool moves_ok =
          prelude && (from_texts_ ? vm_->LoadScriptBuffer(move_text_.data(), static_cast<int32_t>(move_text_.size()),
                                                          moves.c_str())
                                  : vm_->LoadScriptFile(move_path_.c_str(), moves.c_str()));
      if (!prelude) {
        load_error_ = "the talk stage's script tables do not start";
      } else if (!moves_ok) {
        load_error_ = where_moves + " does not load";
      } else {
        // A command list that does not load leaves the moves by name.
        bool commands_ok = true;
        if (!from_texts_) {
          commands_ok = vm_->LoadScriptFile(command_path_.c_str(), commands.c_str());
        } else if (!command_text_.empty()) {
          commands_ok = vm_->LoadScriptBuffer(command_text_.data(), static_cast<int32_t>(command_text_.size()),
                                              commands.c_str());
        }
        if (!commands_ok)
          std::fprintf(stderr, "talk: %s does not load; the fighter's moves by number are not there\n",
                       where_commands.c_str());
        SetMvMemberFromRoot(v, "table", moves);
        SetMvMemberFromRoot(v, "commands", commands);
        SetMvString(v, "fighter", name_);
        const SQInteger top = sq_gettop(v);
        // A script can load without error and still not define the expected table. That counts as
        // a failed load, since no move could ever be found in it.
        if (!PushMvMember(v, "table") || sq_gettype(v, -1) != OT_TABLE) load_error_ = where_moves + " holds no " + moves;
        sq_settop(v, top);
      }
      // A failed load keeps no VM. Step, Move and the offsets test for that, so the fighter simply
      // stands where it was put.
      if (!load_error_.empty()) vm_.reset();
    }
  }
  if (!load_error_.empty()) {
    if (why != nullptr) *why = load_error_;
    return false;
  }
  return true;
}

// Puts the move's name in __TalkMv.next, from which the next Step starts it. A second reservation
// before that step replaces the first. An unknown name returns false and leaves the running move
// and any earlier reservation alone.
bool TalkStageMoves::Reserve(const std::string& move, std::string* why) {
  if (!EnsureLoaded(why)) return false;
  HSQUIRRELVM v = vm_->GetVM();
  battle::RunningScriptBudget budget(v);
  const SQInteger top = sq_gettop(v);
  SQBool taken = SQFalse;
  // `taken` is still false if the call itself fails, so a script error is answered like a move
  // that does not exist.
  if (CallRoot(v, "__TalkReserve", 1, true, [&] { sq_pushstring(v, move.c_str(), -1); })) sq_getbool(v, -1, &taken);
  sq_settop(v, top);
  if (taken == SQFalse && why != nullptr) *why = name_ + " has no move " + move;
  return taken != SQFalse;
}

// Takes the move name from the first command record with this number that has one in its
// UpdateTable, then hands it to Reserve, which can still refuse it if the move table has no such
// move.
bool TalkStageMoves::ReserveById(int32_t number, std::string* why) {
  if (!EnsureLoaded(why)) return false;
  HSQUIRRELVM v = vm_->GetVM();
  std::string move;
  {
    // The block ends this budget before Reserve opens its own on the same VM.
    battle::RunningScriptBudget budget(v);
    const SQInteger top = sq_gettop(v);
    if (CallRoot(v, "__TalkCommandMove", 1, true, [&] { sq_pushinteger(v, number); }) &&
        sq_gettype(v, -1) == OT_STRING) {
      const SQChar* s = nullptr;
      sq_getstring(v, -1, &s);
      if (s != nullptr) move = s;
    }
    sq_settop(v, top);
  }
  if (move.empty()) {
    if (why != nullptr) *why = name_ + "'s command list has no record " + std::to_string(number);
    return false;
  }
  return Reserve(move, why);
}

// One frame of the fighter's moves: a reserved move runs Init, otherwise the running one runs
// Update, and then the speed is added to the position and the acceleration to the speed. Without a
// VM, as before the first move is asked for, nothing happens.
void TalkStageMoves::Step(TalkMoveBody* body) {
  if (vm_ == nullptr || body == nullptr) return;
  HSQUIRRELVM v = vm_->GetVM();
  // The native functions find their body through this pointer. It is cleared straight after the
  // call because the body belongs to the caller and may be gone before the VM is used again.
  sq_setforeignptr(v, body);
  {
    battle::RunningScriptBudget budget(v);
    const SQInteger top = sq_gettop(v);
    CallRoot(v, "__TalkStep", 0, false, [] {});
    sq_settop(v, top);
  }
  sq_setforeignptr(v, nullptr);
  // The script sets landed anew each step. A jump with vy -256 and ay 128 puts y at -256, -384,
  // -384, -256 and 0. On the fifth step y is 0, vy is 384 and the y before it, 0 - 384 + 128, was
  // below 0, so the fall ends and Land is called.
  if (MvInteger(v, "landed") != 0) body->Land();
}

// The name of the move that is running, not of one reserved for the next step. It is empty before
// the first move starts and after one has failed or ended with "...".
std::string TalkStageMoves::Move() const {
  if (vm_ == nullptr) return std::string();
  HSQUIRRELVM v = vm_->GetVM();
  const SQInteger top = sq_gettop(v);
  std::string move;
  if (PushMvMember(v, "move") && sq_gettype(v, -1) == OT_STRING) {
    const SQChar* s = nullptr;
    sq_getstring(v, -1, &s);
    if (s != nullptr) move = s;
  }
  sq_settop(v, top);
  return move;
}

// Scripts count 128 units to one unit of drawing, and the division drops the rest towards zero:
// 300 gives 2 and -300 gives -2. Starting a move does not reset x or y, so it sets out from where
// the last one left the fighter.
int32_t TalkStageMoves::OffsetX() const { return vm_ != nullptr ? MvInteger(vm_->GetVM(), "x") / 128 : 0; }
int32_t TalkStageMoves::OffsetY() const { return vm_ != nullptr ? MvInteger(vm_->GetVM(), "y") / 128 : 0; }

}  // namespace selection

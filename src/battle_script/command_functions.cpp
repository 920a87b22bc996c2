// The command table's functions (BCMDTbl) that a command record's Check
// calls while the battle tries the fighter's command list, and the
// constants of BCMDConst. The character is the fighter whose list is tried.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/input/command_check.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace squirrel;
using namespace core;
using namespace battle;

namespace BtlCmdFunc {

// Kinds 1, 2, 4 and 8 pick four consecutive snapshot words, and 6 picks a fifth. The kind is
// matched as a whole number, not as a mask, so 6 is not 2 plus 4, and an unlisted kind such as 3
// reads the kSnapMoveable word.
int32_t CBtlCmdInfo::GetCancel(int32_t kind) const {
  switch (kind) {
    case 1: return Word(1, kSnapCancel1);
    case 2: return Word(1, kSnapCancel1 + 1);
    case 4: return Word(1, kSnapCancel1 + 2);
    case 8: return Word(1, kSnapCancel1 + 3);
    case 6: return Word(1, kSnapCancel1 + 4);
    default: return Word(1, kSnapMoveable);
  }
}

}  // namespace BtlCmdFunc

namespace battle_script {

namespace {

using BtlCmdFunc::CBtlCmdInfo;

// PlayerOf and FighterOf downcast to PLAYER_DATA on the strength of this test, so both halves must
// hold before the cast. Null is accepted and gives false.
bool IsFighterBody(const CHARA_DATA* c) { return c != nullptr && c->object_no == 0 && c->GetObjectKind() == 1; }

// Its player: a fighter is its own; an effect object has none.
PLAYER_DATA* PlayerOf(CHARA_DATA* c) { return IsFighterBody(c) ? static_cast<PLAYER_DATA*>(c) : nullptr; }

// Its fighter: its player, else its owner's.
PLAYER_DATA* FighterOf(CHARA_DATA* c) {
  if (c == nullptr) return nullptr;
  if (IsFighterBody(c)) return static_cast<PLAYER_DATA*>(c);
  if (c->player != nullptr) return c->player;
  // The owner is followed one step only: an owner that is not itself a fighter body gives null,
  // even if it has a player of its own.
  return PlayerOf(c->owner);
}

int32_t GetHPRatio() {
  CHARA_DATA* c = CurrentChara();
  if (PlayerOf(c) == nullptr) return 0;
  if (c->GetStatus() == nullptr) return 100;
  // Integer division drops the remainder, so a helper result of 999 gives 99 and a result below 10
  // gives 0 although the fighter may still have life.
  return Chara_GetLifeRatio(c, c->hp) / 10;
}

int32_t GetComboGauge() {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const CBtlSpGauge& g = c->sp_gauge;
  // While the gauge drains, the maximum stands in for the stored value, so a script's cost test
  // passes or fails as if the gauge were full.
  return g.state == CBtlSpGauge::kStateDrain ? g.maximum : g.value;
}

int32_t GetComboGaugeEx() {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  // The pending amount comes off whatever GetComboGauge reports, which is the maximum during a
  // drain. With 300 in the gauge and 500 pending the result is 0, never negative.
  const int32_t value = GetComboGauge() - c->sp_gauge.pending;
  return value < 0 ? 0 : value;
}

int32_t GetSpUseBufferTmp() {
  const CHARA_DATA* c = CurrentChara();
  // This reads the gauge's pending amount. SetSpUseBufferTmp writes step_word in the command table
  // instead, so the two do not share a field.
  return c ? c->sp_gauge.pending : 0;
}

int32_t CheckFireballLimit(int32_t i) {
  const CHARA_DATA* c = CurrentChara();
  // sizeof counts bytes, which equals the number of entries only while an entry is one byte wide.
  if (!c || i < 0 || i >= static_cast<int32_t>(sizeof c->fireball_limit)) return 0;
  // The byte is read as signed, so 0xFF comes back to the script as -1.
  return static_cast<int8_t>(c->fireball_limit[i]);
}

int32_t CheckUserParam(int32_t i) {
  const CHARA_DATA* c = CurrentChara();
  if (!c || i < 0 || i >= static_cast<int32_t>(std::size(c->user_params))) return 0;
  return c->user_params[i];
}

// Guarding is the guard byte; the guard frame counter runs with the state
// code through the guard (its first 12 frames may be cancelled).
int32_t CheckState(int32_t mask) {
  // A match returns 2, not 1, so scripts should test for nonzero. Bit 1 accepts the whole guard
  // and is tested first, which makes mask 3 behave like mask 1.
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  constexpr int32_t kGuardCancelFrames = 12;
  const bool guarding = c->guard_state != 0;
  if ((mask & 1) != 0 && guarding) return 2;
  // The comparison is strict: with mask 2, a guard counter of 11 still returns 2, while 12 returns
  // 0.
  if ((mask & 2) != 0 && guarding && c->work_short_4 < kGuardCancelFrames) return 2;
  return 0;
}

// This and GetCancelFlagData read through the same helper and differ only in its last argument.
int32_t CheckCancelFlag(int32_t kind) { return Chara_GetCancelFlagByte(CurrentChara(), kind, true); }
int32_t GetCancelFlagData(int32_t kind) { return Chara_GetCancelFlagByte(CurrentChara(), kind, false); }

// The air bytes: 17 the air jumps used, 18 the dash state, 19 air jumps
// allowed; the dash counter counts the frames in the air.
constexpr int kAirJumpCount = 17;
constexpr int kDashByte = 18;
constexpr int kAirJumpOn = 19;

// Returns the dash byte, or 255 when an air limit applies. The limits need a current frame and an
// air position, and a zero argument switches its limit off.
int32_t CheckDash(int32_t a, int32_t b) {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  // With a = 100, a pos_y of -120 gives 255 and -80 does not. With b = 5, a dash counter of 4
  // gives 255 and 5 does not. Either limit alone is enough.
  if (c->frame != nullptr && c->IsPosStateAir() &&
      ((a != 0 && c->pos_y <= -a) || (b != 0 && static_cast<int32_t>(c->dash_state) < b)))
    return 255;
  return c->work_byte_19[kDashByte];
}

int32_t CheckAirJump(int32_t n) {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  // Both the permission byte and the count must agree: with n = 1, no jumps used gives 1 and one
  // used gives 0. The limit is cut to a byte before the comparison, so 256 acts as 0.
  return c->work_byte_19[kAirJumpOn] != 0 && c->work_byte_19[kAirJumpCount] < static_cast<uint8_t>(n) ? 1 : 0;
}

int32_t ResetAirJump() {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  // Only the permission is restored. The count of used jumps is left alone, so CheckAirJump can
  // still return 0 after this call.
  c->work_byte_19[kAirJumpOn] = 1;
  return 1;
}

int32_t SetAirJump(int32_t flag) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  c->work_byte_19[kAirJumpOn] = flag != 0 ? 1 : 0;
  return 1;
}

int32_t CheckComboLimit(int32_t id) {
  const PLAYER_DATA* p = PlayerOf(CurrentChara());
  if (p == nullptr) return 0;
  // The current level is compared before the range check, so a matching id returns 255 whether or
  // not its bit is set, and even if it lies outside the bit table.
  if (id == p->combo_limit_level) return 255;
  if (id < 0 || id >= 32 * 32) return 0;
  // Ids are packed 32 to a word: id 70 is bit 6 of word 2. The range check above keeps the word
  // index within 0 to 31 and the shift within 0 to 31.
  return (p->cmd_state.combo_limit_bits[id / 32] >> (id % 32)) & 1u ? 1 : 0;
}

int32_t GetComboLimitLevel() {
  const PLAYER_DATA* p = PlayerOf(CurrentChara());
  return p ? p->combo_limit_level : 0;
}

int32_t GetSpCommandFlag(int32_t i) {
  // FighterOf is used here rather than PlayerOf, so an effect object reads the flags of the
  // fighter it belongs to.
  const PLAYER_DATA* p = FighterOf(CurrentChara());
  if (p == nullptr || i < 0 || i > 1) return 0;
  return p->cmd_state.sp_command_flags[i];
}

// The words are copied into a new object, so a script that keeps the result holds a snapshot that
// later changes to the train record do not reach. With no player or an index other than 0 or 1,
// the script still gets an object, in its default state.
CBtlCmdInfo CmdInfoOf(int32_t i) {
  CBtlCmdInfo info;
  const PLAYER_DATA* p = PlayerOf(CurrentChara());
  if (p == nullptr || i < 0 || i > 1) return info;
  const TrainRecord& t = i == 0 ? p->train_a : p->train_b;
  std::copy(std::begin(t.words), std::end(t.words), info.words);
  return info;
}
CBtlCmdInfo GetCmdInfo() { return CmdInfoOf(0); }
CBtlCmdInfo GetCmdInfoEx(int32_t i) { return CmdInfoOf(i); }

// GetCmdInfo and GetCmdInfoEx return CBtlCmdInfo objects, so this class has to be bound for
// scripts to call methods on their results.
void BindCommandClasses(Sqrat::Table& table) {
  RecordClass<CBtlCmdInfo>(table, "CmdInfo")
      .Func("GetNum", &CBtlCmdInfo::GetNum)
      .Func("GetLastButton", &CBtlCmdInfo::GetLastButton)
      .Func("GetCancel", &CBtlCmdInfo::GetCancel)
      .Func("GetCancelFlag", &CBtlCmdInfo::GetCancelFlag)
      .Func("GetFrame", &CBtlCmdInfo::GetFrame);
}

// A string, or any string of an array, equal to the text.
bool AnyTextEquals(const Sqrat::Object& value, const std::string& text) {
  if (value.GetType() == OT_STRING) return GetObjectString(value) == text;
  if (value.GetType() != OT_ARRAY) return false;
  SQ_ObjectArray list(value);
  const int32_t n = list.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object e;
    // Elements that are not strings are passed over and do not end the search.
    if (list.GetAt(&e, i) && e.GetType() == OT_STRING && GetObjectString(e) == text) return true;
  }
  return false;
}

// One value of CheckPattern: a name against the pattern's name, a number
// against its index.
bool PatternMatches(const CHARA_DATA* c, const Sqrat::Object& e, const std::string& name) {
  if (e.GetType() == OT_STRING) return GetObjectString(e) == name;
  if (e.GetType() == OT_INTEGER) return GetObjectInt(e) == c->anim.pattern;
  return false;
}

int32_t GetHP() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->hp : 0;
}

int32_t IsMoveAble() {
  const CHARA_DATA* c = CurrentChara();
  return c && c->IsMoveAble() ? 1 : 0;
}

// The answer comes from the top entry of the battle's status stack, not from the character, so it
// depends on which entry was pushed last.
int32_t IsAddCommand() { return BtlState().BtlStatusStack.Top().value; }

int32_t CommandCheckPattern(Sqrat::Object value) {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const Mrv6DataList* data = c->anim.patterns;
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  // An empty pattern slot also returns 0, so even a matching number fails when the pattern itself
  // is not there.
  if (data == nullptr || c->anim.pattern < 0 || static_cast<size_t>(c->anim.pattern) >= data->patterns.size() ||
      data->patterns[static_cast<size_t>(c->anim.pattern)] == nullptr)
    return 0;
  const std::string name = data->patterns[static_cast<size_t>(c->anim.pattern)]->name;
  if (value.GetType() != OT_ARRAY) return PatternMatches(c, value, name) ? 1 : 0;
  SQ_ObjectArray list(value);
  const int32_t n = list.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object e;
    if (list.GetAt(&e, i) && PatternMatches(c, e, name)) return 1;
  }
  return 0;
}

int32_t CommandGetFrameID() {
  const CHARA_DATA* c = CurrentChara();
  const Mrv6Frame* f = c ? c->CurrentFrame() : nullptr;
  // The id is narrowed to a signed 16-bit value, so 0xFFFF reads as -1. A result of 0 means either
  // id 0 or no current frame.
  return f ? static_cast<int16_t>(f->image.afid) : 0;
}

int32_t CheckCancel(int32_t mask) {
  CHARA_DATA* c = CurrentChara();
  return c ? c->CheckCancel(mask) : 0;
}

int32_t CheckSeedCost(int32_t) { return 0; }

int32_t CheckMoveName(Sqrat::Object value) {
  const CHARA_DATA* c = CurrentChara();
  return c && AnyTextEquals(value, c->move.name) ? 1 : 0;
}

// The fighter's list hands the value to the move request of the record it
// takes this frame.
int32_t SetSpUseBufferTmp(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  CHARA_DATA* c = CurrentChara();
  PLAYER_DATA* f = nullptr;
  // Unlike FighterOf, this stops at the object's own player and does not go on to its owner.
  if (c != nullptr) f = c->object_no == 0 && c->GetObjectKind() == 1 ? static_cast<PLAYER_DATA*>(c) : c->player;
  const Sqrat::Object value = GetSlotObject(args, "value");
  // A missing or null "value" leaves the earlier step_word in place. The function still returns 1,
  // which only tells the script that it passed a table.
  if (f != nullptr && f->cmd_table != nullptr && !value.IsNull()) f->cmd_table->step_word = GetObjectInt(value);
  return 1;
}

// What the command search of the running battle left for its scripts.
const BtlInputState& CommandSearchWords() { return BtlState(); }
int32_t IsDirectCommand() { return Cmd_GetForcedFlag(CommandSearchWords()) != 0 ? 1 : 0; }
int32_t GetSuccessButton() { return CommandSearchWords().CmdSubCommand.value; }
int32_t GetSuccessButtonPos() { return CommandSearchWords().CmdSubCommand.index; }

// The strings are the names scripts call and may differ from the C++ names: "CheckPattern" runs
// CommandCheckPattern and "GetFrameID" runs CommandGetFrameID. Changing a string breaks the
// scripts that use it.
const ScriptFunction kCommandTableFunctions[] = {
    Fn("GetHP", &GetHP),
    Fn("GetHPRatio", &GetHPRatio),
    Fn("GetComboGauge", &GetComboGauge),
    Fn("GetComboGaugeEx", &GetComboGaugeEx),
    Fn("CheckFireballLimit", &CheckFireballLimit),
    Fn("CheckState", &CheckState),
    Fn("CheckCancelFlag", &CheckCancelFlag),
    Fn("GetCancelFlagData", &GetCancelFlagData),
    Fn("CheckDash", &CheckDash),
    Fn("CheckAirJump", &CheckAirJump),
    Fn("ResetAirJump", &ResetAirJump),
    Fn("SetAirJump", &SetAirJump),
    Fn("CheckComboLimit", &CheckComboLimit),
    Fn("GetComboLimitLevel", &GetComboLimitLevel),
    Fn("CheckUserParam", &CheckUserParam),
    Fn("GetSpUseBufferTmp", &GetSpUseBufferTmp),
    Fn("GetSpCommandFlag", &GetSpCommandFlag),
    Fn("GetCmdInfo", &GetCmdInfo),
    Fn("GetCmdInfoEx", &GetCmdInfoEx),
    Fn("CheckPosState", &CheckPosState),
    Fn("IsMoveAble", &IsMoveAble),
    Fn("IsAddCommand", &IsAddCommand),
    Fn("CheckPattern", &CommandCheckPattern),
    Fn("GetFrameID", &CommandGetFrameID),
    Fn("CheckCancel", &CheckCancel),
    Fn("CheckSeedCost", &CheckSeedCost),
    Fn("CheckMoveName", &CheckMoveName),
    Fn("SetSpUseBufferTmp", &SetSpUseBufferTmp),
    Fn("IsDirectCommand", &IsDirectCommand),
    Fn("GetSuccessButton", &GetSuccessButton),
    Fn("GetSuccessButtonPos", &GetSuccessButtonPos),
};

// Some values are combined bits: _PosState_Ground is 1 + 4 and _PosState_Always is 1 + 2 + 4. The
// _State_ values are masks for CheckState, whereas the _SpCommandFlag_ values are indexes for
// GetSpCommandFlag and must not be combined.
const ScriptConstant kConstants[] = {
    {"_PosState_Stand", 1},     {"_PosState_Air", 2},         {"_PosState_Crouch", 4},
    {"_PosState_Ground", 5},    {"_PosState_Always", 7},      {"_SkillType_None", 0},
    {"_SkillType_Normal", 1},   {"_SkillType_Special", 2},    {"_SkillType_ExSpecial", 6},
    {"_SkillType_Ex", 4},       {"_SkillType_ChainShift", 8}, {"_State_Guard", 1},
    {"_State_GuardCancel", 2},  {"_SpCommandFlag_2AB", 0},    {"_SpCommandFlag_BC", 1},
};

}  // namespace

// The extern is needed because a namespace-scope const is otherwise local to its source file, and
// code elsewhere could not link to the family.
extern const BindingFamily kCommandTableFamily{
    .table = "BCMDTbl", .functions = kCommandTableFunctions, .bind_classes = &BindCommandClasses};
extern const BindingFamily kCommandConstFamily{.constants = kConstants, .constant_alias = "BCMDConst"};

}  // namespace battle_script

// The effect table's SP gauge, Liberate and GRV calls: move scripts change
// the SP gauge and cap its gains for a while, start, drain and end Liberate,
// spend, break and ask about the side's GRV gauge and its judge (the
// fervor), and keep the guard-SP bytes, the side's skill counters and its
// score; five calls read the training menu's choices. The records' own rules live
// in battle/sp_gauge.h and battle/grv_gauge.h; these calls pick the record
// and read the script's arguments.
//
// "Own" calls work on the current character's own SP gauge, "side" calls on
// the gauge of the side's active fighter. A GRV call's opponent argument
// (or `target` key), when nonzero, picks the other side's gauge. A call
// given something else than the table it reads changes nothing and answers
// 0, as it does without a current character (SetSpGauge answers -1 for
// both); a script that passes a number where its table belongs goes on.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "battle/objects/chara_data.h"
#include "battle/hits/chara_opponents.h"
#include "battle/records/battle_info.h"
#include "battle/hits/combo_state.h"
#include "battle/objects/chara_ops.h"
#include "battle/grv_gauge.h"
#include "battle/records/hit_disp.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/score_calc.h"
#include "battle/records/side_block.h"
#include "battle/records/sp_gauge.h"
#include "battle/hits/training_counters.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "core/system_text.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// The line the hit display shows when Liberate starts.
constexpr uint32_t kLiberateInfoText = 194;

CBtlSpGauge* OwnGauge() {
  CHARA_DATA* c = CurrentChara();
  return c != nullptr ? &c->sp_gauge : nullptr;
}

CBtlSpGauge* SideGauge() {
  PLAYER_DATA* p = Chara_GetPlayerData(CurrentChara());
  return p != nullptr ? &p->sp_gauge : nullptr;
}

// ---- SP gauge ----

// Changes the side's gauge: mode 0 by `value` (gains cut to `limitval`
// percent while the limit timer runs, `correct` applying the gauge's gain
// rate), -1 (`_SpGauge_UseAll`) empties it, -2 (`_SpGauge_UseBuffer`) spends
// the pending amount, other modes change nothing. Returns the gauge value.
int32_t SetSpGauge(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  PLAYER_DATA* p = Chara_GetPlayerData(c);
  if (p == nullptr || args.GetType() != OT_TABLE) return -1;
  // While the battle holds the gauges still (the no-damage flag), no script
  // changes them.
  if (BtlResult_Get().gauge_freeze != 0) return -1;
  CBtlSpGauge& g = p->sp_gauge;
  // What waits to be spent is lost once the round is being decided, from the
  // first step a finish holds on.
  if (BtlResult_KnockOutRuns()) g.pending = 0;
  const int32_t mode = GetSlotInt(args, "mode", 0);
  int32_t amount = 0;
  int32_t direction = mode;
  bool use_rate = true;
  if (mode == 0) {
    int64_t value = GetSlotInt(args, "value", kSlotAbsent);
    if (value == kSlotAbsent) return g.value;
    const int32_t limit = GetSlotInt(args, "limitval", 100);
    use_rate = GetSlotInt(args, "correct", 1) != 0;
    if (limit != 100 && value > 0 && g.countdown_1 != 0) value = limit * value / 100;
    amount = static_cast<int32_t>(std::min<int64_t>(value < 0 ? -value : value, INT32_MAX));
    direction = value < 0 ? 1 : 0;
  } else if (mode == CBtlSpGauge::kAmountMax || mode == CBtlSpGauge::kAmountPending) {
    // "Use all" empties the gauge, as its name promises (the whole maximum
    // taken, not one point).
    amount = mode;
    direction = 1;
  } else {
    amount = 0;
  }
  CHARA_DATA* holder = p->parent != nullptr ? p->parent : p;
  const int32_t change = holder->sp_gauge.AddValue(amount, direction, use_rate);
  // The training display lists the gauge changes of the side it shows.
  BattleState& state = BtlState();
  if (holder->side == state.BtlTrainingSettings.display_side) Training_LogValue(state, BtlTrainingEvent::kGauge, change);
  return g.value;
}

int32_t SpGauge_SetLimit(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  if (CBtlSpGauge* g = SideGauge()) g->countdown_1 = GetSlotInt(args, "time", 0);
  return SideGauge() != nullptr ? 1 : 0;
}

int32_t SpGauge_SetZeroTime(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  if (CBtlSpGauge* g = SideGauge()) g->countdown_2 = GetSlotInt(args, "time", 0);
  return SideGauge() != nullptr ? 1 : 0;
}

// A limit already set is only ever lowered.
int32_t SpGauge_SetLimitCombo(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  PLAYER_DATA* p = Chara_GetPlayerData(CurrentChara());
  if (p == nullptr) return 0;
  Chara_SetSpLimitCombo(p, GetSlotInt(args, "val", 0), GetSlotInt(args, "time", 0));
  return 1;
}

int32_t SpGauge_SetLimitBound(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  PLAYER_DATA* p = Chara_GetPlayerData(CurrentChara());
  if (p == nullptr) return 0;
  Chara_SetSpLimitBound(p, GetSlotInt(args, "val", 0), GetSlotInt(args, "time", 0));
  return 1;
}

// Awakening is not part of this game's gauge; the calls stay for the
// scripts that still make them.
int32_t SpGauge_SetAwakens(int32_t) { return 0; }
int32_t SpGauge_GetAwakens() { return 0; }

// Where the side's combo time stands in the rules' combo-time correction
// steps.
int32_t SpGauge_GetPlusCorrect_ComboTimePos() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->side > 1) return 0;
  const ComboRecord& r = Btl_GetComboRecord(c->side);
  return BattleInfo_GetComboTimePos(r.running != 0 ? r.combo_frames : 0);
}

int32_t Liberate_OK() {
  const CBtlSpGauge* g = OwnGauge();
  if (g == nullptr || g->LiberateRunning() || g->maximum == 0 || g->value == 0) return 0;
  // Half a gauge or more, compared in floats as the gauge always was.
  const bool enough = static_cast<float>(g->value) >= static_cast<float>(g->maximum) * 0.5f;
  return g->value == g->maximum || enough ? 1 : 0;
}

// The display's flash follows from the gauge (the head-up display sees
// Liberate start); the hit display gets its line here.
void Liberate_Set() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  c->sp_gauge.StartLiberate();
  if (c->side < 2) BtlState().BtlHitDisp[c->side].SetInfoText(GetSystemText(kLiberateInfoText), 0);
}

void Liberate_SetMinusValue(int32_t percent) {
  if (CBtlSpGauge* g = SideGauge()) g->SetLiberateMinusValue(percent);
}

int32_t Liberate_Get() {
  const CBtlSpGauge* g = OwnGauge();
  return g != nullptr ? g->LiberateKind() : 0;
}

int32_t Liberate_Calc(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  CBtlSpGauge* g = SideGauge();
  if (g == nullptr) return 0;
  g->ConsumeLiberateTime(GetSlotInt(args, "value", 0), GetSlotInt(args, "mode", 0));
  return 1;
}

void Liberate_End() {
  if (CBtlSpGauge* g = SideGauge()) g->EndLiberate();
}

void Liberate_SetType(int32_t type) {
  if (CBtlSpGauge* g = OwnGauge()) g->convert_mode = type;
}

int32_t Liberate_GetType() {
  const CBtlSpGauge* g = OwnGauge();
  return g != nullptr && g->LiberateRunning() ? g->convert_mode : 0;
}

int32_t Liberate_GetTimeValue() { return 0; }

const ScriptFunction kLiberateFunctions[] = {
    Fn("SetSpGauge", &SetSpGauge),
    Fn("SpGauge_SetLimit", &SpGauge_SetLimit),
    Fn("SpGauge_SetZeroTime", &SpGauge_SetZeroTime),
    Fn("SpGauge_SetLimitCombo", &SpGauge_SetLimitCombo),
    Fn("SpGauge_SetLimitBound", &SpGauge_SetLimitBound),
    Fn("SpGauge_SetAwakens", &SpGauge_SetAwakens),
    Fn("SpGauge_GetAwakens", &SpGauge_GetAwakens),
    Fn("SpGauge_GetPlusCorrect_ComboTimePos", &SpGauge_GetPlusCorrect_ComboTimePos),
    Fn("Liberate_OK", &Liberate_OK),
    Fn("Liberate_Set", &Liberate_Set),
    Fn("Liberate_SetMinusValue", &Liberate_SetMinusValue),
    Fn("Liberate_Get", &Liberate_Get),
    Fn("Liberate_Calc", &Liberate_Calc),
    Fn("Liberate_End", &Liberate_End),
    Fn("Liberate_SetType", &Liberate_SetType),
    Fn("Liberate_GetType", &Liberate_GetType),
    Fn("Liberate_GetTimeValue", &Liberate_GetTimeValue),
};

const ScriptConstant kLiberateConstants[] = {
    {"_SpGauge_UseAll", CBtlSpGauge::kAmountMax},
    {"_SpGauge_UseBuffer", CBtlSpGauge::kAmountPending},
    {"_SpGaugeMode_Normal", 0},
    {"_SpGaugeMode_Liberate", 1},
    {"_SpGaugeMode_OverLiberate", 2},
    {"_LiberateType_Normal", 0},
    {"_LiberateType_Max", 1},
    {"_LiberateType_Combo", 2},
};

// ---- GRV ----

// The current character's side's gauge, or the other side's; null without a
// current character.
CBtlGrvGauge* GrvGauge(int32_t opponent) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->side > 1) return nullptr;
  return &BtlState().GrvGaugeState.gauge[opponent != 0 ? 1 - c->side : c->side];
}

int32_t GRV_UseStock(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  CBtlGrvGauge* g = GrvGauge(0);
  if (g == nullptr) return 0;
  g->UseStock(GetSlotInt(args, "val", 0));
  return 1;
}

int32_t GRV_CheckStock(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  const CBtlGrvGauge* g = GrvGauge(0);
  if (g == nullptr) return 0;
  const int32_t val = GetSlotInt(args, "val", 0);
  if (val == -1) return g->cells;
  if (val == -2) return g->GetStock();
  return g->HasStock(val) ? 1 : 0;
}

int32_t GRV_GetJudgeResultFn() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? GRV_GetJudgeResult(c->side) : 0;
}

int32_t GRV_GetJudgeWinCount() {
  const CBtlGrvGauge* g = GrvGauge(0);
  return g != nullptr ? g->judge_wins : 0;
}

int32_t GRV_IsBreakImpact(int32_t opponent) {
  const CBtlGrvGauge* g = GrvGauge(opponent);
  return g != nullptr && g->break_state != 0 && g->break_impact != 0 ? 1 : 0;
}

void GRV_SetBreak(int32_t opponent, int32_t first_time, int32_t second_time) {
  if (CBtlGrvGauge* g = GrvGauge(opponent)) g->SetBreak(first_time, second_time);
}

int32_t GRV_GetBreakFn(int32_t opponent) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->side > 1) return 0;
  return GRV_GetBreak(opponent != 0 ? 1 - c->side : c->side);
}

// Only a first break's time is corrected.
void GRV_CorrectBreakTime(int32_t opponent, int32_t percent) {
  CBtlGrvGauge* g = GrvGauge(opponent);
  if (g == nullptr || g->break_state != 1 || g->break_time == 0) return;
  const int64_t left = int64_t{g->break_timer} - int64_t{percent} * g->break_time / 100;
  g->break_timer = static_cast<int32_t>(std::clamp<int64_t>(left, 0, g->break_time));
}

int32_t GRV_ClearBreak(int32_t opponent) {
  CBtlGrvGauge* g = GrvGauge(opponent);
  if (g == nullptr || g->break_state == 0 || g->break_state == 10) return 0;
  g->ClearBreak();
  return 1;
}

int32_t GRV_SetConvertBreak(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  CHARA_DATA* c = CurrentChara();
  CBtlGrvGauge* g = GrvGauge(GetSlotInt(args, "target", 0));
  if (c == nullptr || g == nullptr) return 0;
  CHARA_DATA* owner = c->owner != nullptr ? c->owner : c;
  ++owner->grv_convert_count;
  g->SetConvertBreak(GetSlotInt(args, "time", 0));
  return 0;
}

int32_t GRV_GetConvertCount() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  return (c->owner != nullptr ? c->owner : c)->grv_convert_count;
}

// The fervor (a won judge) ends.
int32_t GRV_ClearFervor(int32_t opponent) {
  if (CBtlGrvGauge* g = GrvGauge(opponent)) g->judge_result = 0;
  return 0;
}

int32_t GRV_GetTimeFn(int32_t kind) {
  if (CurrentChara() == nullptr) return 0;
  return GRV_GetTime(kind == 1);
}

void GRV_SetSpFlag(int32_t value) {
  if (CBtlGrvGauge* g = GrvGauge(0)) g->even_window = value;
}

int32_t GRV_AddValue(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  const CHARA_DATA* c = CurrentChara();
  CBtlGrvGauge* g = GrvGauge(0);
  if (c == nullptr || g == nullptr) return 0;
  if (GetSlotInt(args, "boundplus", 0) == 0 && Btl_IsSideNotCaptured(BtlState(), c->side) == 0) return 0;
  g->AddValue(GetSlotInt(args, "val", 0), GetSlotInt(args, "pressure", 0) != 0);
  return 1;
}

// The judge clock's rate percent; 0 stands for 100.
int32_t GRV_TS_SetPlusValue(Sqrat::Object args) {
  if (CurrentChara() == nullptr) return 0;
  if (args.GetType() == OT_TABLE) {
    const int32_t val = GetSlotInt(args, "val", 0);
    if (val >= 0) BtlState().GrvGaugeState.clock_rate = val;
  }
  return BtlState().GrvGaugeState.clock_rate == 0 ? 100 : BtlState().GrvGaugeState.clock_rate;
}

int32_t GRV_TS_AddValue(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  if (CurrentChara() == nullptr) return 0;
  GrvJudge_AddTime(GetSlotInt(args, "val", 0));
  return 1;
}

// ---- guard SP, skill counters, score, position buffer ----

int32_t GuardSP_Set(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  c->guard_sp = static_cast<uint8_t>(GetSlotInt(args, "val", 0));
  return 1;
}

int32_t GuardSP_Get() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? c->guard_sp : 0;
}

int32_t GuardSP_Success() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? c->guard_sp_success : 0;
}

int32_t ClearGuardSP_Success() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const int32_t old = c->guard_sp_success;
  c->guard_sp_success = 0;
  return old;
}

// Only a fighter's body has a place in the position buffer.
void SetPositionBufferFlag(int32_t value) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->object_type != 0) return;
  PLAYER_DATA* p = c->GetObjectKind() == 1 ? static_cast<PLAYER_DATA*>(c) : c->player;
  if (p != nullptr) p->pos_buffer_flag = value;
}

// The skill counter slots each kind raises (-1: none).
constexpr int32_t kSkillCountSlots[][2] = {
    {0, -1},   // _SkillCount_Assult
    {5, 15},   // _SkillCount_ChainShift
    {6, 16},   // _SkillCount_Unleash
    {7, -1},   // _SkillCount_Sp
    {8, -1},   // _SkillCount_SpEx
    {9, -1},   // _SkillCount_SpIFW
    {10, -1},  // _SkillCount_SpIFWX
    {12, -1},  // _SkillCount_Throw
    {11, -1},  // _SkillCount_ThrowRecover
};
constexpr int32_t kSkillCountKinds = static_cast<int32_t>(std::size(kSkillCountSlots));

int32_t AddSkillCount(int32_t kind) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (c->side > 1 || kind < 0 || kind >= kSkillCountKinds) return 1;
  for (const int32_t slot : kSkillCountSlots[kind]) {
    if (slot >= 0) ++BtlState().BtlSideVars[c->side].skill_counts[slot];
  }
  return 1;
}

void Score_Add(int32_t points) {
  const CHARA_DATA* c = CurrentChara();
  if (c != nullptr) ScoreCalc_AddScore(c->side, points);
}

// ---- training queries ----

// The training display's side, and a character's side against it.
bool OnTrainingSide(const CHARA_DATA* c) { return c->side == BtlState().BtlTrainingSettings.display_side; }

int32_t TM_GetCharaGauge(int32_t i) {
  if (!Btl_IsTrainingMode() || i < 0 || i + 6 >= BtlTrainingSettings::kNumbered) return 0;
  return BtlState().BtlTrainingSettings.numbered[i + 6];
}

int32_t TM_IsEnemyAllShield() {
  if (!Btl_IsTrainingMode()) return 0;
  return BtlState().BtlTrainingSettings.enemy_shield == 1 && BtlState().BtlTrainingSettings.numbered[4] != 0 ? 1 : 0;
}

int32_t TM_IsNormalFervorGRVMode() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || !Btl_IsTrainingMode()) return 0;
  switch (BtlState().BtlTrainingSettings.fervor_mode) {
    case 3: return OnTrainingSide(c) ? 101 : 1;
    case 4: return OnTrainingSide(c) ? 2 : 102;
    case 5: return 110;
    default: return 0;
  }
}

int32_t TM_IsSolvaneFervorGRVMode() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || !Btl_IsTrainingMode()) return 0;
  switch (BtlState().BtlTrainingSettings.fervor_mode) {
    case 6: return OnTrainingSide(c) ? 101 : 1;
    case 7: return OnTrainingSide(c) ? 2 : 102;
    default: return 0;
  }
}

int32_t TM_IsQuickRecoverFervorMode() {
  return Btl_IsTrainingMode() && BtlState().BtlTrainingSettings.quick_recover == 1 ? 1 : 0;
}

const ScriptFunction kGrvFunctions[] = {
    Fn("GRV_UseStock", &GRV_UseStock),
    Fn("GRV_CheckStock", &GRV_CheckStock),
    Fn("GRV_GetJudgeResult", &GRV_GetJudgeResultFn),
    Fn("GRV_GetJudgeWinCount", &GRV_GetJudgeWinCount),
    Fn("GRV_IsBreakImpact", &GRV_IsBreakImpact),
    Fn("GRV_SetBreak", &GRV_SetBreak),
    Fn("GRV_GetBreak", &GRV_GetBreakFn),
    Fn("GRV_CorrectBreakTime", &GRV_CorrectBreakTime),
    Fn("GRV_ClearBreak", &GRV_ClearBreak),
    Fn("GRV_SetConvertBreak", &GRV_SetConvertBreak),
    Fn("GRV_GetConvertCount", &GRV_GetConvertCount),
    Fn("GRV_ClearFervor", &GRV_ClearFervor),
    Fn("GRV_GetTime", &GRV_GetTimeFn),
    Fn("GRV_SetSpFlag", &GRV_SetSpFlag),
    Fn("GRV_AddValue", &GRV_AddValue),
    Fn("GRV_TS_SetPlusValue", &GRV_TS_SetPlusValue),
    Fn("GRV_TS_AddValue", &GRV_TS_AddValue),
    Fn("GuardSP_Set", &GuardSP_Set),
    Fn("GuardSP_Get", &GuardSP_Get),
    Fn("GuardSP_Success", &GuardSP_Success),
    Fn("ClearGuardSP_Success", &ClearGuardSP_Success),
    Fn("SetPositionBufferFlag", &SetPositionBufferFlag),
    Fn("AddSkillCount", &AddSkillCount),
    Fn("Score_Add", &Score_Add),
    Fn("TM_GetCharaGauge", &TM_GetCharaGauge),
    Fn("TM_IsEnemyAllShield", &TM_IsEnemyAllShield),
    Fn("TM_IsNormalFervorGRVMode", &TM_IsNormalFervorGRVMode),
    Fn("TM_IsSolvaneFervorGRVMode", &TM_IsSolvaneFervorGRVMode),
    Fn("TM_IsQuickRecoverFervorMode", &TM_IsQuickRecoverFervorMode),
};

const ScriptConstant kGrvConstants[] = {
    {"_SkillCount_Assult", 0},      {"_SkillCount_ChainShift", 1}, {"_SkillCount_Unleash", 2},
    {"_SkillCount_Sp", 3},          {"_SkillCount_SpEx", 4},       {"_SkillCount_SpIFW", 5},
    {"_SkillCount_SpIFWX", 6},      {"_SkillCount_Throw", 7},      {"_SkillCount_ThrowRecover", 8},
};

}  // namespace

extern const BindingFamily kLiberateFamily{
    .table = "BMvEff", .functions = kLiberateFunctions, .constants = kLiberateConstants};
extern const BindingFamily kGrvFamily{.table = "BMvEff", .functions = kGrvFunctions, .constants = kGrvConstants};

}  // namespace battle_script

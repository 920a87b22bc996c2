// The effect table's Liberate and GRV calls: move scripts start, drain and
// end Liberate on a fighter's SP gauge, and spend, break and ask about the
// side's GRV gauge and its judge (the fervor). The records' own rules live
// in battle/sp_gauge.h and battle/grv_gauge.h; these calls pick the record
// and read the script's arguments.
//
// "Own" calls work on the current character's own SP gauge, "side" calls on
// the gauge of the side's active fighter. A GRV call's opponent argument
// (or `target` key), when nonzero, picks the other side's gauge. A call
// given something else than the table it reads is a script error that
// changes nothing, as everywhere in the battle VM.
#include <algorithm>
#include <cstdint>

#include "battle/chara_data.h"
#include "battle/chara_opponents.h"
#include "battle/chara_ops.h"
#include "battle/grv_gauge.h"
#include "battle/hit_disp.h"
#include "battle/sp_gauge.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "core/system_text.h"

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
  if (c->side < 2) g_BtlHitDisp[c->side].SetInfoText(GetSystemText(kLiberateInfoText), 0);
}

void Liberate_SetMinusValue(int32_t percent) {
  if (CBtlSpGauge* g = SideGauge()) g->SetLiberateMinusValue(percent);
}

int32_t Liberate_Get() {
  const CBtlSpGauge* g = OwnGauge();
  return g != nullptr ? g->LiberateKind() : 0;
}

int32_t Liberate_Calc(ScriptTable args) {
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
  return &g_GrvGaugeState.gauge[opponent != 0 ? 1 - c->side : c->side];
}

int32_t GRV_UseStock(ScriptTable args) {
  CBtlGrvGauge* g = GrvGauge(0);
  if (g == nullptr) return 0;
  g->UseStock(GetSlotInt(args, "val", 0));
  return 1;
}

int32_t GRV_CheckStock(ScriptTable args) {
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

int32_t GRV_SetConvertBreak(ScriptTable args) {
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

int32_t GRV_AddValue(ScriptTable args) {
  const CHARA_DATA* c = CurrentChara();
  CBtlGrvGauge* g = GrvGauge(0);
  if (c == nullptr || g == nullptr) return 0;
  if (GetSlotInt(args, "boundplus", 0) == 0 && Btl_IsSideNotCaptured(c->side) == 0) return 0;
  g->AddValue(GetSlotInt(args, "val", 0), GetSlotInt(args, "pressure", 0) != 0);
  return 1;
}

// The judge clock's rate percent; 0 stands for 100.
int32_t GRV_TS_SetPlusValue(Sqrat::Object args) {
  if (CurrentChara() == nullptr) return 0;
  if (args.GetType() == OT_TABLE) {
    const int32_t val = GetSlotInt(args, "val", 0);
    if (val >= 0) g_GrvGaugeState.clock_rate = val;
  }
  return g_GrvGaugeState.clock_rate == 0 ? 100 : g_GrvGaugeState.clock_rate;
}

int32_t GRV_TS_AddValue(ScriptTable args) {
  if (CurrentChara() == nullptr) return 0;
  GrvJudge_AddTime(GetSlotInt(args, "val", 0));
  return 1;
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
};

}  // namespace

extern const BindingFamily kLiberateFamily{
    .table = "BMvEff", .functions = kLiberateFunctions, .constants = kLiberateConstants};
extern const BindingFamily kGrvFamily{.table = "BMvEff", .functions = kGrvFunctions};

}  // namespace battle_script

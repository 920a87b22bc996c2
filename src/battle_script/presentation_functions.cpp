// The effect table's presentation requests: supers dim the screen through
// the fade slots, show their cut-in, announce a counter hit, scale the shown
// combo rate, move or hide the head-up display and change the music; and a
// few small calls the scripts expect beside them (start-correction timing,
// the fighters' key checks, the sound type).
//
// The head-up display and the music sit above the battle: their requests go
// through the presenter the shell handed in (battle_proc.h), and without one
// they answer as if no display existed.
#include <vector>

#include "battle/battle_proc.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/combo_disp.h"
#include "battle/cutin_blackout.h"
#include "battle/hit_spark.h"
#include "battle/round_outcome.h"
#include "battle/cockpit_feed.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

constexpr int32_t kPresentNoRate = 100;
// The state word of the second proration and its companion (the start
// value): -1 waits for the next first hit, -2 took it, -3 took it and is
// kept from the timing calls.
constexpr size_t kPresentCorrectState = 1;
constexpr size_t kPresentCorrectValue = 0;
constexpr int16_t kPresentCorrectWaiting = -1;
constexpr int16_t kPresentCorrectTaken = -2;
constexpr int16_t kPresentCorrectKept = -3;

bool IsTable(const Sqrat::Object& o) { return o.GetType() == OT_TABLE; }

// A fade's or cut-in's times: [in, hold, out] replaces each of 6, 60 and 6
// it has an element for, a lone integer n gives 0, n, 0, anything else keeps
// the defaults.
std::vector<int32_t> PresentTimes(const Sqrat::Object& args) {
  std::vector<int32_t> t{6, 60, 6};
  const Sqrat::Object time = GetSlotObject(args, "time");
  if (time.GetType() == OT_INTEGER) return {0, GetObjectInt(time), 0};
  if (time.GetType() != OT_ARRAY) return t;
  SQ_ObjectArray list(time);
  for (int32_t i = 0; i < list.GetLength() && i < 3; ++i) {
    Sqrat::Object e;
    if (list.GetAt(&e, i) && (e.GetType() == OT_INTEGER || e.GetType() == OT_FLOAT))
      t[static_cast<size_t>(i)] = GetObjectInt(e);
  }
  return t;
}

int32_t FadeProc_Set(Sqrat::Object args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (!IsTable(args)) return 1;
  BtlCutInRequest r;
  r.side = c->side;
  r.times = PresentTimes(args);
  r.colour = static_cast<uint32_t>(GetSlotInt(args, "color", 0));
  BtlCutIn_SetFade(GetSlotInt(args, "type", 0), r);
  return 1;
}

int32_t FadeProc_Erase(Sqrat::Object args) {
  if (CurrentChara() == nullptr) return 0;
  if (IsTable(args)) BtlCutIn_EraseFade(GetSlotInt(args, "type", 0));
  return 1;
}

void FadeProc_SetRenderFlag(int32_t on) { BtlCutIn_SetRenderFlag(on != 0 ? 1 : 0); }

// A non-table still adds a cut-in, with the default times and no move.
int32_t CutInProc_Set(Sqrat::Object args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  BtlCutInRequest r;
  r.side = c->side;
  r.times = {6, 60, 6};
  r.move.clear();
  if (IsTable(args)) {
    r.times = PresentTimes(args);
    r.move = GetSlotString(args, "cutin_mv", "Mv_CutinGrp");
    r.erase_type = GetSlotInt(args, "erasetype", 1);
    r.kind = GetSlotInt(args, "bgtype", 0);
  }
  BtlCutIn_Set(r);
  return 1;
}

int32_t CutInProc_Erase() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  BtlCutIn_EraseSide(c->side);
  return 1;
}

// The cut-in background on (mode 1) or off.
int32_t CutInProc_SetResourceView(Sqrat::Object args) {
  if (!IsTable(args)) return 0;
  BtlCutIn_SetBackgroundVisible(GetSlotInt(args, "mode", 1) == 1 ? 1 : 0);
  return 1;
}

void SetCounterAnnounce() {
  CHARA_DATA* c = CurrentChara();
  if (c != nullptr) Chara_AnnounceCounterHit(c->owner != nullptr ? c->owner : c);
}

ComboRecord* SideCombo() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->side < 2 ? &BtlState().BtlComboDisp[c->side].record : nullptr;
}

int32_t ShownRate(const ComboRecord& r) { return r.running != 0 ? r.combo_rate : kPresentNoRate; }

// type 1 scales the rate by val percent, 2 takes val off it, any other type
// caps it at val; val 0 changes nothing. A non-table reads as an empty one.
int32_t ComboView_Set(Sqrat::Object args) {
  ComboRecord* r = SideCombo();
  if (r == nullptr) return kPresentNoRate;
  const bool table = IsTable(args);
  const int32_t val = table ? GetSlotInt(args, "val", 100) : 100;
  const int32_t type = table ? GetSlotInt(args, "type", 1) : 1;
  r->ApplyComboView(val, type, 0, true);
  return ShownRate(*r);
}

int32_t ComboView_Get() {
  const ComboRecord* r = SideCombo();
  return r != nullptr ? ShownRate(*r) : kPresentNoRate;
}

void ComboView_Clear() {
  const CHARA_DATA* c = CurrentChara();
  if (c != nullptr && c->side < 2) BtlState().BtlComboDisp[c->side].Clear();
}

void ChangeStartCorrectTiming() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  int16_t& state = c->start_correct[kPresentCorrectState];
  if (state == kPresentCorrectTaken || state == kPresentCorrectKept) return;
  state = kPresentCorrectWaiting;
  c->start_correct[kPresentCorrectValue] = 0;
}

void ChangeStartCorrectTimingPlus() {
  CHARA_DATA* c = CurrentChara();
  if (c != nullptr && c->start_correct[kPresentCorrectState] == kPresentCorrectTaken)
    c->start_correct[kPresentCorrectState] = kPresentCorrectKept;
}

// The battle keeps the view and answers, display or none.
int32_t Cockpit_SetView(Sqrat::Object args) {
  if (!IsTable(args)) return 0;
  return BtlCockpit_RequestView(GetSlotInt(args, "mode", 1));
}

int32_t Cockpit_SetPrioU(int32_t on) {
  if (BtlHud* presenter = BtlProc_GetHud()) presenter->SetCockpitOnTop(on != 0);
  return 0;
}

void BGM_Set(Sqrat::Object args) {
  const int32_t number = IsTable(args) ? GetSlotInt(args, "num", -1) : -1;
  BtlSounds* presenter = BtlProc_GetSounds();
  if (number > 0 && presenter != nullptr) presenter->PlayBgm(number);
}

// Scripts may ask how often the entrance ran; ours never count entrances.
int32_t GetEntranceCallCount() { return 0; }
int32_t IsReplayEntrance() { return 0; }

void SetAllKeyCheck(int32_t on) { Btl_SetAllKeyCheck(on != 0 ? 1 : 0, 0); }

int32_t GetSeType() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return -1;
  const PLAYER_DATA* p = c->player != nullptr ? c->player : c->parent != nullptr ? c->parent->player : nullptr;
  return p != nullptr ? p->se_type : -1;
}

const ScriptFunction kPresentationFunctions[] = {
    Fn("FadeProc_Set", &FadeProc_Set),
    Fn("FadeProc_Erase", &FadeProc_Erase),
    Fn("FadeProc_SetRenderFlag", &FadeProc_SetRenderFlag),
    Fn("CutInProc_Set", &CutInProc_Set),
    Fn("CutInProc_Erase", &CutInProc_Erase),
    Fn("CutInProc_SetResourceView", &CutInProc_SetResourceView),
    Fn("SetCounterAnnounce", &SetCounterAnnounce),
    Fn("ComboView_Set", &ComboView_Set),
    Fn("ComboView_Get", &ComboView_Get),
    Fn("ComboView_Clear", &ComboView_Clear),
    Fn("ChangeStartCorrectTiming", &ChangeStartCorrectTiming),
    Fn("ChangeStartCorrectTimingPlus", &ChangeStartCorrectTimingPlus),
    Fn("Cockpit_SetView", &Cockpit_SetView),
    Fn("Cockpit_SetPrioU", &Cockpit_SetPrioU),
    Fn("BGM_Set", &BGM_Set),
    Fn("GetEntranceCallCount", &GetEntranceCallCount),
    Fn("IsReplayEntrance", &IsReplayEntrance),
    Fn("SetAllKeyCheck", &SetAllKeyCheck),
    Fn("GetSeType", &GetSeType),
};

}  // namespace

extern const BindingFamily kPresentationFamily{.table = "BMvEff", .functions = kPresentationFunctions};

}  // namespace battle_script

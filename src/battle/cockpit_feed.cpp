/*
 * Turns the current battle state into the plain numbers the display draws, and keeps the
 * script-requested view. BtlProc_FeedCockpit drives the work: it steps the training side timer,
 * fills the timer record, adjusts the gauges, then fills both side records. It is more than a
 * reader, since the round timer and the special gauges can change on the way. The side records are
 * rebuilt from defaults on each call, while the timer record is updated in place so that its blink
 * state carries over between frames. The view functions share only the stored view value and do
 * not touch the feed.
 */
#include "battle/cockpit_feed.h"

#include <algorithm>

#include "battle/objects/battle_camera.h"
#include "battle/battle_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/presentation_queries.h"
#include "battle/records/round_timer.h"
#include "battle/score_calc.h"
#include "battle/side_timer.h"
#include "battle/training_gauge.h"
#include "battle/battle_words.h"
#include "core/mode_words.h"
#include "battle/battle_proc.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kFeedTimerNoLimit = 4;
constexpr int32_t kFeedMaxSeconds = 999;
constexpr int32_t kFeedCounterMax = 9999;
constexpr int32_t kFeedGaugeStock = 10000;

// A maximum of zero or less gives 0 instead of a division by zero; 2500 of 10000 gives 0.25.
float Ratio(int32_t value, int32_t max) {
  if (max <= 0) return 0.0f;
  return std::clamp(static_cast<float>(value) / static_cast<float>(max), 0.0f, 1.0f);
}

// The record is reset before the fighter is checked, so a side without an active fighter reports
// present 0 and score -1, not last frame's values.
void FeedSide(int32_t side, BtlCockpitSideFeed* out) {
  *out = BtlCockpitSideFeed{};
  const PLAYER_DATA* f = BtlState().BtlActiveFighter[side];
  if (f == nullptr || f->exist == 0) return;
  const CBtlPcInfo& info = BtlState().BtlPcInfo[side];
  const int32_t mode = BtlSetting().GetGameMode();
  out->present = 1;
  out->cpu = f->control_kind == 1 ? 1 : 0;
  out->mode_flag = mode != 0 ? 1 : 0;
  out->game_mode = mode;
  // The score key: the run's score (the stages before this one and this
  // stage's points) times 100.
  out->score = info.GetScoreSortKey();
  if (mode == 1 || mode == 2) {
    // Versus: the win records as the match found them, capped for the four
    // digits of the plate.
    out->counters[0] = std::min(info.at_match_start.vs_streak, kFeedCounterMax);
    out->counters[1] = std::min(info.at_match_start.vs_won, kFeedCounterMax);
    out->counters[2] = std::min(info.at_match_start.vs_played, kFeedCounterMax);
  } else if (mode == 3 || (mode == 0 && BtlSetting().GetSinglePlayKind() == 1)) {
    // The flag set from the mode above is taken back here, but game_mode still carries the real
    // mode number.
    out->mode_flag = 0;
    out->score = -1;
  } else if (mode == 4 || mode == 5) {
    out->score = -1;
  }
  const int32_t life_max = Chara_GetLifeMax(f);
  out->low_life = f->low_life;
  out->life = Ratio(f->hp, life_max);
  out->life_source = Ratio(f->hp_source, life_max);
  out->knocked_out = f->ko_state[0] != 0 ? 1 : 0;
  // A fighter with an owner shows the owner's gauge, not its own.
  const CBtlSpGauge& gauge = f->owner != nullptr ? f->owner->sp_gauge : f->sp_gauge;
  out->gauge_value = gauge.value;
  out->gauge_max = gauge.maximum;
  // Whole stocks only: a value of 25000 gives 2.
  out->gauge_stock = out->gauge_value / kFeedGaugeStock;
  BtlRect view;
  CBtlCamera_Element::GetClampedRect(&BtlState().BtlCamera, BtlState().BtlCamera.view, &view);
  out->marker = Cockpit_PositionMarker(f->pos_x, view.left, view.right, f->muki != 0);
}

}  // namespace

void CockpitTimer_Feed(BtlCockpitTimerFeed* t, const CockpitTimerInput& in) {
  t->counter = in.counter_flag != 0 ? 10 : in.counter_word;
  int32_t shown = -1;
  if (in.timer_kind != kFeedTimerNoLimit) shown = RoundTimer_ShownSeconds(in.frames_left);
  t->mode_word = 0;
  if (in.game_mode == 4 || in.game_mode == 5) {
    t->counter = -1;
    // Rounds up, so a started second still counts: 61 frames show 2, 60 show 1. With no frames
    // left here, the round timer's value stays.
    if (in.mode_frames_left > 0) shown = (in.mode_frames_left + 59) / 60;
  } else if (in.game_mode != 0) {
    t->mode_word = 1;
  }
  t->second_counter = in.second_counter;
  // The cap leaves -1 alone, so "no limit" reaches the display unchanged.
  t->seconds = static_cast<float>(std::min(shown, kFeedMaxSeconds));
  if (shown >= 0) {
    if (shown < kCockpitTimerWarning) {
      // The phase restarts only when the warning begins; resetting it on each call would hold the
      // blink at its start.
      if (t->warning == 0) t->blink_phase = 0;
      t->warning = 1;
      t->blink_time = kCockpitTimerBlink;
    } else {
      t->warning = 0;
      t->blink_phase = 0;
    }
  }
}

// Kind 11 gives word 8; -1 and -2 give word 0 with the flag set, and other negative kinds give 0
// for both.
void Cockpit_RoundCounterOf(int32_t round_call_kind, int32_t* word, int32_t* flag) {
  // A match point for both and an extra round are both the final round.
  *flag = round_call_kind == -1 || round_call_kind == -2 ? 1 : 0;
  // Training calls no round and never ends one: its one round is the first.
  *word = round_call_kind >= 0 ? std::min(round_call_kind, kCockpitLastRoundNumber) : 0;
}

// With edges 100 and 900, x = 300 gives 200 / 8 = 25, or 600 / 8 = 75 when facing left. The width
// check also keeps the divisor at 1 or more, and the clamp covers a fighter outside the view.
int32_t Cockpit_PositionMarker(int32_t x, int32_t left, int32_t right, bool facing_left) {
  const int32_t width = right - left;
  if (width < 100) return 0;
  const int64_t p = facing_left ? static_cast<int64_t>(right) - x : static_cast<int64_t>(x) - left;
  return static_cast<int32_t>(std::clamp<int64_t>(p / (width / 100), 0, 100));
}

void TrainingSideTimer_Step() {
  if (!BtlSetting().IsTrainingAC() || Btl_GetHoldKind() != 0) return;
  SideTimer& side_timer = BtlState().BtlPcInfo[1 - BtlSetting().GetMainSide()].timer;
  if (side_timer.active != 1) return;
  // The battle's own step: no speed-up from held buttons here (the pads are
  // not part of the battle's state).
  SideTimerFrame frame;
  frame.scene = BtlScene().host_scene;
  SideTimer_Update(&side_timer, frame);
  // Copied after the step, so whoever reads the round timer next gets this frame's time.
  RoundTimer_Get().framesLeft = side_timer.framesLeft;
}

void BtlProc_FeedCockpit() {
  TrainingSideTimer_Step();
  CockpitTimerInput timer;
  timer.game_mode = BtlSetting().GetGameMode();
  const RoundTimer& round_timer = RoundTimer_Get();
  timer.timer_kind = round_timer.setting;
  timer.frames_left = round_timer.framesLeft;
  Cockpit_RoundCounterOf(BtlState().ann_records.round.kind, &timer.counter_word, &timer.counter_flag);
  CockpitTimer_Feed(&BtlState().feed.timer, timer);
  // Training keeps life and gauges where its settings put them (nothing in
  // other modes or while the battle is held).
  TrainingGauge_Upkeep();
  if (Btl_GetHoldKind() == 0) Btl_SurvivalGaugeBonus();
  // Runs after the gauge changes above, so both sides show this frame's values.
  for (int32_t side = 0; side < 2; ++side) FeedSide(side, &BtlState().feed.sides[side]);
}

void Btl_SurvivalGaugeBonus() {
  if (!BtlSetting().IsSurvival() || Btl_IsRoundOpen() == 0) return;
  const int32_t player_side = BtlSetting().GetMainSide();
  if (BtlState().BtlPcInfo[player_side].survival_wins < kSurvivalBonusWins) return;
  for (int32_t slot = 0; slot < kCockpitPlateCount; ++slot) {
    PLAYER_DATA& p = BtlState().PlayerData[slot];
    if (slot == player_side || p.exist == 0) continue;
    // A maximum of 20000 adds 78 per frame; one of 2000 would add 7 and is raised to 10.
    Chara_AddSpGauge(&p, std::max(p.sp_gauge.maximum / 256, kSurvivalBonusLeast), false, 0);
  }
}

const BtlCockpitFeed& BtlCockpit_GetFeed() { return BtlState().feed; }

// Request numbers differ from the stored view values: mode 0 stores 1 and mode 1 stores 0. The
// return line translates back, so a script sees its own numbering.
int32_t BtlCockpit_RequestView(int32_t mode) {
  int32_t& view = BtlState().cockpit_view;
  switch (mode) {
    case 0:
      view = kCockpitViewHidden;
      break;
    case 1:
      view = kCockpitViewShown;
      break;
    case 2:
      view = kCockpitViewBalloonsOnly;
      break;
    default:
      break;
  }
  if (mode >= 0 && mode <= 2) {
    // The view is already stored by now, so the answer is the same when there is no display.
    if (BtlHud* hud = BtlProc_GetHud()) hud->ShowCockpitView(view);
  }
  return view == kCockpitViewHidden ? 0 : view == kCockpitViewBalloonsOnly ? 2 : 1;
}

int32_t BtlCockpit_View() { return BtlState().cockpit_view; }

void BtlCockpit_ResetView() { BtlState().cockpit_view = kCockpitViewShown; }

}  // namespace battle

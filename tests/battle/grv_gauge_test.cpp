/*
 * Exercises a gauge that two sides share: how it fills, breaks, is judged by a clock and survives
 * a save. The cases act on the global battle state, so the fixture puts in a blank BattleInfo and
 * resets the gauges first. A case sets fields directly, calls a gauge method or steps whole
 * frames, then reads the fields back. Ten thousand partial units make one cell, and both sides
 * draw on one row of twelve.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/records/battle_info.h"
#include "battle/grv_gauge.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

class GrvGauge : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_info_ = BtlState().BattleInfo;
    // The blank info goes in before the reset, which takes the judge clock's time from it, as the
    // clock case relies on.
    BtlState().BattleInfo = BattleInfo();
    Cockpit_ResetRoundValuesAndMode();
    for (CBtlGrvGauge& g : BtlState().GrvGaugeState.gauge) g.ClearParams();
  }
  void TearDown() override {
    BtlState().BattleInfo = saved_info_;
    Cockpit_ResetRoundValuesAndMode();
  }
  static CBtlGrvGauge& Side(int32_t side) { return BtlState().GrvGaugeState.gauge[side]; }
  static void Set(int32_t side, int32_t cells, int32_t partial) {
    Side(side).cells = cells;
    Side(side).partial = partial;
  }
  // Returns the frame of the first judge, counted from 1, or -1 if none came. The step call stands
  // left of the && so that frames after that judge are still played.
  static int32_t Step(int32_t frames) {
    const GrvSideInput in[2];
    int32_t judged_at = -1;
    for (int32_t f = 1; f <= frames; ++f) {
      if (GrvGauge_StepFrame(false, true, in) == 2 && judged_at < 0) judged_at = f;
    }
    return judged_at;
  }
  BattleInfo saved_info_;
};

struct CellCase {
  int32_t cells0, partial0, cells1, partial1, add;
  int32_t want_cells, want_partial;
};

// Read cells and partial as one total: 2 cells and 500 are 20500, less 1000 leaves 19500, so 1
// cell and 9500. In the last row side 1 takes 7 places, which with side 0's 5 fill all twelve.
TEST_F(GrvGauge, AddingFillsCellsWithinTheSharedRow) {
  const CellCase cases[] = {
      {11, 0, 1, 0, 15000, 11, 0},   // the row is full: nothing more for side 0
      {3, 9000, 0, 0, 3000, 4, 2000}, // a partial rolls over into a cell
      {11, 9000, 0, 0, 3000, 12, 0},  // the twelfth cell drops the rest
      {11, 0, 0, 0, 50000, 12, 0},
      {2, 500, 0, 0, -1000, 1, 9500}, // taking away borrows a cell
      {0, 500, 0, 0, -1000, 0, 0},    // never below empty
      {5, 0, 6, 5000, 15000, 5, 0},   // the other side's partial counts as a cell
  };
  for (const CellCase& c : cases) {
    Set(0, c.cells0, c.partial0);
    Set(1, c.cells1, c.partial1);
    Side(0).AddValue(c.add, false);
    EXPECT_EQ(Side(0).cells, c.want_cells) << c.cells0 << "+" << c.add;
    EXPECT_EQ(Side(0).partial, c.want_partial) << c.cells0 << "+" << c.add;
  }
}

// At position 0 the gain is scaled to 50 percent, 1000 to 500; at 100 it is 150 percent, adding
// 1500 for a total of 2000.
TEST_F(GrvGauge, PressureScalesByPositionAndALockRefuses) {
  Side(0).params[CBtlGrvGauge::kPressureMin] = 50;
  Side(0).params[CBtlGrvGauge::kPressureMax] = 150;
  Side(0).position = 0;
  Side(0).AddValue(1000, true);
  EXPECT_EQ(Side(0).partial, 500);
  Side(0).position = 100;
  Side(0).AddValue(1000, true);
  EXPECT_EQ(Side(0).partial, 2000);
  EXPECT_EQ(Side(0).judge_gains, 2000);
  Side(0).lock = 1;
  Side(0).AddValue(5000, false);
  EXPECT_EQ(Side(0).partial, 2000);
}

// Passing -1 takes the default times. Nine cells and a started tenth are recorded as 10, while the
// cap leaves 6. A won judge turns into a lost one, and breaking again during a break raises the
// state to 2.
TEST_F(GrvGauge, BreaksCapAndEmptyTheCells) {
  CBtlGrvGauge& g = Side(0);
  Set(0, 9, 4000);
  g.judge_result = 1;
  g.SetBreak(-1, -1);
  EXPECT_EQ(g.break_state, 1);
  EXPECT_EQ(g.break_time, 300);  // "BreakTime"
  EXPECT_EQ(g.break_timer, 300);
  EXPECT_EQ(g.cells_at_break, 10);
  EXPECT_EQ(g.cells, 6);  // capped
  EXPECT_EQ(g.partial, 0);
  EXPECT_EQ(g.judge_result, 2);
  for (int32_t b = 0; b < 12; ++b) EXPECT_EQ(BtlState().GrvGaugeState.broken[b], b < 6 ? 1 : 0) << b;
  g.params[CBtlGrvGauge::kOverBreakTime] = 450;
  g.SetBreak(-1, -1);
  EXPECT_EQ(g.break_state, 2);
  EXPECT_EQ(g.break_time, 450);
  EXPECT_EQ(g.cells, 0);
  g.SetBreak(10, 10);  // nothing in a second break
  EXPECT_EQ(g.break_time, 450);
  EXPECT_EQ(GRV_GetBreak(0), 255);
}

TEST_F(GrvGauge, ABreakEndsWhenItsTimerRunsOut) {
  CBtlGrvGauge& g = Side(1);
  g.SetBreak(3, 3);
  Step(2);
  EXPECT_EQ(g.break_state, 1);
  Step(1);
  EXPECT_EQ(g.break_state, 0);
  EXPECT_EQ(BtlState().GrvGaugeState.broken[6], 0);  // not in a break: its flags clear
}

TEST_F(GrvGauge, PassiveGainFillsAndTheDisplayEases) {
  CBtlGrvGauge& g = Side(0);
  for (int32_t i = 0; i < 12; ++i) g.params[CBtlGrvGauge::kAutoFramePlus + i] = 5000;
  Step(1);
  EXPECT_EQ(g.partial, 5000);
  EXPECT_EQ(g.shown_cells * 10000 + g.shown_partial, 2000);  // at least 2000 a frame
  Step(1);
  EXPECT_EQ(g.cells, 1);
  EXPECT_EQ(g.shown_cells * 10000 + g.shown_partial, 4000);
  // With the gain off, the shown total has 6000 left to reach the full cell, three frames at 2000
  // each.
  for (int32_t i = 0; i < 12; ++i) g.params[CBtlGrvGauge::kAutoFramePlus + i] = 0;
  Step(10);
  EXPECT_EQ(g.shown_cells, 1);
  EXPECT_EQ(g.shown_partial, 0);
  EXPECT_GE(BtlState().GrvGaugeState.flash_start[0][0], 2);  // the first cell flashed once shown full
  EXPECT_EQ(BtlState().GrvGaugeState.flash_start[0][11], -1);
}

// Results are 1 for a win, 2 for a loss and 3 for even. The totals are 30000 and 30800, and a
// trigger makes the very next step judge.
TEST_F(GrvGauge, EvenWindowJudgesNearTotalsEven) {
  Set(0, 3, 0);
  Set(1, 3, 800);
  Side(0).even_window = 5;
  GrvJudge_Trigger();
  ASSERT_EQ(Step(1), 1);
  EXPECT_EQ(Side(0).judge_result, 3);
  EXPECT_EQ(Side(1).judge_result, 3);
  EXPECT_EQ(Side(0).judge_wins, 1);
  EXPECT_EQ(BtlState().GrvGaugeState.announce_kind, 3);
  // Without the window the larger total wins.
  Side(0).even_window = 0;
  GrvJudge_Trigger();
  ASSERT_EQ(Step(1), 1);
  EXPECT_EQ(Side(0).judge_result, 2);
  EXPECT_EQ(Side(1).judge_result, 1);
  EXPECT_EQ(GRV_GetJudgeResult(1), 255);
  EXPECT_EQ(BtlState().GrvGaugeState.announce_kind, 2);
}

TEST_F(GrvGauge, ALockedSideCountsNothingAndLoses) {
  Set(0, 8, 0);
  Set(1, 1, 0);
  // The lock counts judges, not frames, and outweighs a lead of 8 cells to 1.
  Side(0).lock = 2;
  GrvJudge_Trigger();
  Step(1);
  EXPECT_EQ(Side(0).judge_share, 0);
  EXPECT_EQ(Side(0).judge_result, 2);
  EXPECT_EQ(Side(1).judge_result, 1);
  EXPECT_EQ(Side(0).lock, 1);  // one judge less
}

TEST_F(GrvGauge, ClockPeriodsFollowTheRules) {
  BtlState().BattleInfo.grv_judge_default_time = 600;
  Cockpit_ResetRoundValues();
  EXPECT_EQ(Step(1300), 1200);  // the first judge on the 1200th step
  EXPECT_EQ(BtlState().GrvGaugeState.judge_period, 60000);
  EXPECT_EQ(BtlState().GrvGaugeState.judge_cycle, 1);
  BtlState().GrvGaugeState.judge_mode = -1;
  const int32_t timer = BtlState().GrvGaugeState.judge_timer;
  Step(10);
  EXPECT_EQ(BtlState().GrvGaugeState.judge_timer, timer);  // no judge at all
  BtlState().GrvGaugeState.judge_mode = 3;
  Step(1);
  EXPECT_EQ(BtlState().GrvGaugeState.judge_timer, timer + 300);
  // With true the value is a percentage of the period, so 50 of 60000 gives 30000; with false it
  // is a raw time, held to one below the period.
  GrvJudge_SetTimer(50, true);
  EXPECT_EQ(GRV_GetTime(false), 30000);
  EXPECT_EQ(GRV_GetTime(true), 30000);
  GrvJudge_SetTimer(1 << 30, false);
  EXPECT_EQ(GRV_GetTime(false), 59999);
}

TEST_F(GrvGauge, StateBlockRoundTrips) {
  Set(0, 4, 1234);
  Side(1).SetBreak(100, 100);
  Side(0).even_window = 7;
  Step(5);
  std::vector<uint8_t> first(kGrvGaugeStateSize), second(kGrvGaugeStateSize);
  ASSERT_EQ(GrvGauge_SaveState(first.data()), kGrvGaugeStateSize);
  const GrvGaugeState before = BtlState().GrvGaugeState;
  Cockpit_ResetRoundValues();
  ASSERT_EQ(GrvGauge_LoadState(first.data()), kGrvGaugeStateSize);
  EXPECT_EQ(BtlState().GrvGaugeState.gauge[0].partial, before.gauge[0].partial);
  EXPECT_EQ(BtlState().GrvGaugeState.gauge[1].break_timer, before.gauge[1].break_timer);
  EXPECT_EQ(BtlState().GrvGaugeState.judge_timer, before.judge_timer);
  ASSERT_EQ(GrvGauge_SaveState(second.data()), kGrvGaugeStateSize);
  // Comparing both images byte for byte also covers saved fields that the checks above don't name.
  EXPECT_EQ(first, second);
}

}  // namespace

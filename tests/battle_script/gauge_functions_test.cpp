// The effect table's Liberate, GRV and hit-display calls: which gauge or
// side each call takes, the script's arguments, and what a call without a
// character answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_result.h"
#include "battle/objects/chara_data.h"
#include "battle/grv_gauge.h"
#include "battle/records/hit_disp.h"
#include "battle/battle_setup.h"
#include "battle/records/side_block.h"
#include "battle/hits/training_counters.h"
#include "core/battle_setting.h"
#include "battle_script/battle_script.h"
#include "battle_script/script_bindings.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "core/system_text.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

using namespace battle_script;

// Calls the effect table's functions from script and compares their answers with the gauge,
// display and counter records they change. SetUp makes a new battle VM, puts two plain fighters
// into the active slots and resets the shared gauge state. As evaluates an expression with a
// chosen character on the status stack, while Eval and Run push nobody, which is how the calls
// without a character are tested. The effect object belongs to side 1 but has a gauge of its own,
// so a test can tell a call that uses the current character's gauge from one that goes to the
// side's fighter. TearDown puts the shared slots back.
class GaugeFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Releasing first gives the test a VM of its own, with no script globals left from an earlier
    // one.
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(Vm());
    BtlState().BtlStatusStack.Clear();
    // This resets both sides' records, so the loop below has to write their side numbers again
    // afterwards.
    BtlState().GrvGaugeState = GrvGaugeState{};
    for (int32_t side = 0; side < 2; ++side) {
      fighter[side].side = static_cast<uint8_t>(side);
      fighter[side].sp_gauge.Init();
      // The active slots are raw pointers in state that outlives the test. The old values are kept
      // so that TearDown can put them back before these fighters are destroyed.
      saved_active[side] = BtlState().BtlActiveFighter[side];
      BtlState().BtlActiveFighter[side] = &fighter[side];
      BtlState().GrvGaugeState.gauge[side].side = side;
      BtlState().BtlHitDisp[side].Build(side);
    }
    // The effect shares side 1 with fighter[1] and names it as owner, but its own gauge stays at
    // the initial values. A change that turns up in fighter[1] therefore came through the side or
    // the owner.
    effect.side = 1;
    effect.owner = &fighter[1];
    effect.sp_gauge.Init();
  }
  void TearDown() override {
    for (int32_t side = 0; side < 2; ++side) BtlState().BtlActiveFighter[side] = saved_active[side];
    BtlState().BtlStatusStack.Clear();
    BtlState().GrvGaugeState = GrvGaugeState{};
    // Drops a text table that a test has set, so that the next test starts without its lines.
    SetSystemTextTable(nullptr, 0);
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleVm(); }
  static int32_t Eval(const std::string& expr) { return EvalBattleScript(expr); }
  static bool Run(const std::string& text) { return RunBattleScript(text); }
  // Runs the expression with `c` as the current character.
  static int32_t As(CHARA_DATA* c, const std::string& expr) {
    // The entry stays on the status stack until this function returns, so it covers the whole
    // evaluation and is gone before the next call. An Eval that follows an As has no current
    // character again.
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {c, 0});
    return Eval(expr);
  }
  CBtlGrvGauge& Grv(int32_t side) { return BtlState().GrvGaugeState.gauge[side]; }

  PLAYER_DATA fighter[2];
  PLAYER_DATA* saved_active[2] = {};
  PLAYER_DATA effect;  // an object of side 1 with its own gauge
};

// Liberate is allowed from half the maximum upward, and not while it already runs: 4999 of 10000
// is refused, 5000 is enough, and 7000 is refused because the state is set. The 0 of 0 row matters
// because a bare "at least half" comparison would accept it.
TEST_F(GaugeFunctionsTest, LiberateOkNeedsHalfAGauge) {
  struct Case {
    int32_t value, maximum, running, ok;
  };
  const Case cases[] = {{4999, 10000, 0, 0}, {5000, 10000, 0, 1}, {10000, 10000, 0, 1},
                        {0, 10000, 0, 0},    {7000, 10000, 1, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    CBtlSpGauge& g = fighter[0].sp_gauge;
    // Init comes first in each pass, so nothing but the three fields set below differs between the
    // cases.
    g.Init();
    g.maximum = c.maximum;
    g.value = c.value;
    g.state = c.running;
    EXPECT_EQ(As(&fighter[0], "BMvEff.Liberate_OK()"), c.ok) << c.value << " of " << c.maximum;
  }
}

// Starting Liberate moves the whole value into converted and leaves value at 0. A start from a
// full gauge reads back as mode 2, which the script knows as _SpGaugeMode_OverLiberate. The start
// also writes system text 194 into the hit display of the character's own side.
TEST_F(GaugeFunctionsTest, LiberateStartsOnTheOwnGaugeAndAddsTheLine) {
  const char* texts[195] = {};
  // The loop variable is a reference, so the array elements themselves are filled and no null
  // pointer stays in the table.
  for (const char*& t : texts) t = "";
  texts[194] = "LIBERATE";
  SetSystemTextTable(texts, 195);
  fighter[1].sp_gauge.value = 10000;
  // Run pushes no character, so this only has to get through without a script error.
  ASSERT_TRUE(Run("BMvEff.Liberate_SetType(_LiberateType_Combo);"));  // no character: nothing
  As(&fighter[1], "BMvEff.Liberate_Set()");
  EXPECT_EQ(As(&fighter[1], "BMvEff.Liberate_Get()"), 2) << "from a full gauge";
  EXPECT_EQ(fighter[1].sp_gauge.converted, 10000);
  EXPECT_EQ(fighter[1].sp_gauge.value, 0);
  EXPECT_EQ(BtlState().BtlHitDisp[1].text_list.slots[0].text, "LIBERATE");
  EXPECT_EQ(BtlState().BtlHitDisp[0].text_list.slots[0].state, kLineEmpty);
  EXPECT_EQ(As(&fighter[1], "BMvEff.Liberate_Get() == _SpGaugeMode_OverLiberate ? 1 : 0"), 1);
  EXPECT_EQ(As(&fighter[0], "BMvEff.Liberate_Get()"), 0) << "the other fighter's gauge";
  // The type is the own gauge's and reads back only while Liberate runs.
  As(&fighter[1], "BMvEff.Liberate_SetType(_LiberateType_Combo)");
  EXPECT_EQ(As(&fighter[1], "BMvEff.Liberate_GetType()"), 2);
  // Side 0 has not started Liberate, so its type reads 0 even though 2 was just set.
  As(&fighter[0], "BMvEff.Liberate_SetType(2)");
  EXPECT_EQ(As(&fighter[0], "BMvEff.Liberate_GetType()"), 0);
  // A table with fewer texts gives no line.
  SetSystemTextTable(texts, 194);
  // 6000 is over half but not full, and all of it is converted. The table now has 194 texts, so
  // index 194 lies just past its end and side 0's first display slot stays empty.
  fighter[0].sp_gauge.value = 6000;
  As(&fighter[0], "BMvEff.Liberate_Set()");
  EXPECT_EQ(fighter[0].sp_gauge.converted, 6000);
  EXPECT_EQ(BtlState().BtlHitDisp[0].text_list.slots[0].state, kLineEmpty);
}

// Liberate_Calc, Liberate_SetMinusValue and Liberate_End act on the fighter of the current
// character's side. Liberate_Get reads the gauge of the current character itself, so the same
// effect object sees 0 while its fighter is in Liberate.
TEST_F(GaugeFunctionsTest, SideCallsWorkOnTheSidesFighter) {
  fighter[1].sp_gauge.value = 10000;
  As(&fighter[1], "BMvEff.Liberate_Set()");
  // An object of side 1 changes its fighter's Liberate, not its own gauge.
  EXPECT_EQ(As(&effect, "BMvEff.Liberate_Calc({ value = 10, mode = 1 })"), 1);
  // With mode 1 the value is a percentage to take away: 10 percent of 10000 is 1000, which leaves
  // 9000 of the converted 10000.
  EXPECT_EQ(fighter[1].sp_gauge.converted, 9000) << "a tenth of the maximum";
  As(&effect, "BMvEff.Liberate_SetMinusValue(40)");
  EXPECT_EQ(fighter[1].sp_gauge.drain_percent, 40);
  EXPECT_EQ(As(&effect, "BMvEff.Liberate_Calc(3)"), 0) << "not a table: 0, nothing changed";
  EXPECT_EQ(fighter[1].sp_gauge.converted, 9000);
  EXPECT_EQ(As(&effect, "BMvEff.Liberate_Get()"), 0) << "the object's own gauge";
  // The effect ends its fighter's Liberate, which the next two lines confirm by asking as the
  // fighter.
  As(&effect, "BMvEff.Liberate_End()");
  EXPECT_EQ(As(&fighter[1], "BMvEff.Liberate_Get()"), 0);
  EXPECT_EQ(As(&fighter[1], "BMvEff.Liberate_GetTimeValue()"), 0);
  EXPECT_EQ(Eval("BMvEff.Liberate_Calc({ value = 10 })"), 0) << "no character";
}

// GRV_CheckStock answers a count for a negative val and a yes or no for a positive one. With 2
// cells and a partial of 500, -1 gives the 2 whole cells and -2 gives 3, as the started cell
// counts too. Asking for 2 succeeds and asking for 3 does not.
TEST_F(GaugeFunctionsTest, GrvStockAndJudgeCalls) {
  Grv(0).cells = 2;
  Grv(0).partial = 500;
  Grv(0).judge_result = 1;
  Grv(0).judge_wins = 4;
  Grv(1).judge_result = 2;
  struct Case {
    const char* call;
    int32_t result;
  };
  // The rows run in order on the same state. The judge result is asked again after
  // GRV_ClearFervor(1) to show that clearing the opponent's leaves the own one alone; a stored 1
  // reads as 255.
  const Case cases[] = {
      {"BMvEff.GRV_CheckStock({ val = -1 })", 2},
      {"BMvEff.GRV_CheckStock({ val = -2 })", 3},
      {"BMvEff.GRV_CheckStock({ val = 2 })", 1},
      {"BMvEff.GRV_CheckStock({ val = 3 })", 0},
      {"BMvEff.GRV_GetJudgeResult()", 255},
      {"BMvEff.GRV_GetJudgeWinCount()", 4},
      {"BMvEff.GRV_ClearFervor(1)", 0},
      {"BMvEff.GRV_GetJudgeResult()", 255},
  };
  for (const Case& c : cases) EXPECT_EQ(As(&fighter[0], c.call), c.result) << c.call;
  EXPECT_EQ(Grv(1).judge_result, 0) << "the opponent's fervor cleared";
  As(&fighter[0], "BMvEff.GRV_ClearFervor(0)");
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_GetJudgeResult()"), 0);
  As(&fighter[1], "BMvEff.GRV_UseStock({ val = 5 })");
  EXPECT_EQ(As(&fighter[1], "BMvEff.GRV_CheckStock({ val = -2 })"), 0) << "side 1 had none";
  // Asking for more than is held still answers 1 and empties the stock: 5 asked of 2 cells and a
  // partial of 500 leaves 0 and 0.
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_UseStock({ val = 5 })"), 1);
  EXPECT_EQ(Grv(0).cells, 0);
  EXPECT_EQ(Grv(0).partial, 0);
  EXPECT_EQ(Eval("BMvEff.GRV_GetJudgeResult()"), 0) << "no character";
  As(&fighter[1], "BMvEff.GRV_SetSpFlag(30)");
  EXPECT_EQ(Grv(1).even_window, 30);
}

// The first argument of these calls picks the gauge as seen from the current character: 1 is the
// opponent's and 0 its own. Fighter 0 therefore reads and corrects the break set up on side 1.
TEST_F(GaugeFunctionsTest, GrvBreakCalls) {
  Grv(1).break_state = 1;
  Grv(1).break_time = 120;
  Grv(1).break_timer = 60;
  Grv(1).break_impact = 1;
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_IsBreakImpact(1)"), 1);
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_IsBreakImpact(0)"), 0);
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_GetBreak(1)"), 1);
  // The second argument is a percentage of break_time, and a positive one lowers the timer. 50
  // percent of 120 is 60, so the timer goes from 60 to 0, and -50 brings it back to 60.
  As(&fighter[0], "BMvEff.GRV_CorrectBreakTime(1, 50)");
  EXPECT_EQ(Grv(1).break_timer, 0);
  As(&fighter[0], "BMvEff.GRV_CorrectBreakTime(1, -50)");
  EXPECT_EQ(Grv(1).break_timer, 60);
  // -500 would add 600 to the 60 already there; the timer stops at the break time of 120.
  As(&fighter[0], "BMvEff.GRV_CorrectBreakTime(1, -500)");
  EXPECT_EQ(Grv(1).break_timer, 120) << "kept within the break time";
  // A converted break: only the count grows, and it cannot be cleared.
  Grv(0).break_state = 10;
  // Seen from side 1, target 1 is side 0, whose state 10 marks a break already converted. The call
  // answers 0 and does not store the 90, but it still raises the convert count of the effect's
  // owner.
  EXPECT_EQ(As(&effect, "BMvEff.GRV_SetConvertBreak({ target = 1, time = 90 })"), 0);
  EXPECT_EQ(fighter[1].grv_convert_count, 1) << "counted on the owner";
  EXPECT_EQ(Grv(0).break_time, 0);
  EXPECT_EQ(As(&effect, "BMvEff.GRV_GetConvertCount()"), 1);
  // The converted break on side 0 refuses to be cleared and reads as 100, while the plain break on
  // side 1 is cleared below together with its impact flag.
  EXPECT_EQ(As(&fighter[1], "BMvEff.GRV_ClearBreak(1)"), 0);
  EXPECT_EQ(As(&fighter[1], "BMvEff.GRV_GetBreak(1)"), 100);
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_ClearBreak(1)"), 1);
  EXPECT_EQ(Grv(1).break_state, 0);
  EXPECT_EQ(Grv(1).break_impact, 0);
}

TEST_F(GaugeFunctionsTest, GrvValueAndClockCalls) {
  // A cell takes 10000, so 15000 fills one and leaves 5000 in the partial.
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_AddValue({ val = 15000, boundplus = 1 })"), 1);
  EXPECT_EQ(Grv(0).cells, 1);
  EXPECT_EQ(Grv(0).partial, 5000);
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_TS_SetPlusValue({ val = 0 })"), 100) << "0 stands for 100";
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_TS_SetPlusValue({ val = 150 })"), 150);
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_TS_SetPlusValue({ val = -1 })"), 150) << "kept";
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_TS_SetPlusValue(7)"), 150) << "only read";
  BtlState().GrvGaugeState.judge_period = 60000;
  BtlState().GrvGaugeState.judge_timer = 100;
  // A val of 5000 moves the timer by 30000, half of the 60000 period, which brings it from 100 to
  // 30100. GRV_GetTime then answers the time left, 29900, for 1 and the time passed, 30100, for 0.
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_TS_AddValue({ val = 5000 })"), 1);
  EXPECT_EQ(BtlState().GrvGaugeState.judge_timer, 100 + 30000);
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_GetTime(1)"), 60000 - 30100);
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_GetTime(0)"), 30100);
}

// SetSpGauge answers the value the gauge has after the call, so each row checks the answer and the
// field against the same number. limitval is the percentage of a gain that still counts while
// countdown_1 runs: 1000 at 50 percent adds 500 to 3000, and with the countdown at 0 the full 1000
// is added.
TEST_F(GaugeFunctionsTest, SetSpGaugeChangesTheSidesGauge) {
  CBtlSpGauge& g = fighter[1].sp_gauge;
  struct Case {
    const char* args;
    int32_t start, limit_timer, liberate, result;
  };
  const Case cases[] = {
      {"{ value = -500 }", 3000, 0, 0, 2500},
      {"{ value = 500 }", 3000, 0, 1, 3000},  // no gains while Liberate runs
      {"{ value = 1000, limitval = 50 }", 3000, 5, 0, 3500},
      {"{ value = 1000, limitval = 50 }", 3000, 0, 0, 4000},
      {"{ value = -1000, limitval = 50 }", 3000, 5, 0, 2000},  // only gains are cut
      {"{}", 3000, 0, 0, 3000},                                // no value: no change
      {"{ value = 20000 }", 3000, 0, 0, 10000},                // clamped to the maximum
      {"{ mode = _SpGauge_UseAll }", 6000, 0, 0, 0},           // "use all" empties it
      {"{ mode = 7 }", 6000, 0, 0, 6000},
  };
  for (const Case& c : cases) {
    g.Init();
    g.value = c.start;
    g.countdown_1 = c.limit_timer;
    g.state = c.liberate != 0 ? CBtlSpGauge::kStateDrain : CBtlSpGauge::kStateNormal;
    // An effect object of side 1 changes its side's fighter's gauge.
    EXPECT_EQ(As(&effect, std::string("BMvEff.SetSpGauge(") + c.args + ")"), c.result) << c.args;
    EXPECT_EQ(g.value, c.result) << c.args;
  }
  // A refusal answers -1, which cannot be mistaken for the 0 of an emptied gauge.
  EXPECT_EQ(Eval("BMvEff.SetSpGauge({ value = 5 })"), -1) << "no current character";
  EXPECT_EQ(As(&effect, "BMvEff.SetSpGauge(5)"), -1) << "not a table";
}

// The no-damage flag keeps every script off the gauge; a round being
// decided (its finish state, or a finish still being confirmed) loses the
// amount waiting to be spent.
TEST_F(GaugeFunctionsTest, SetSpGaugeWhileTheRoundIsDecided) {
  // r refers to the shared result record, so a copy is kept and written back after the loop.
  BtlResultRecord& r = BtlResult_Get();
  const BtlResultRecord saved = r;
  CBtlSpGauge& g = fighter[1].sp_gauge;
  struct Case {
    int32_t freeze, finish, confirm;
    const char* args;
    int32_t result, value, pending;
  };
  // Spending the buffer takes the pending 700 from 3000 and leaves 2300. With a finish state or a
  // running confirm counter the gauge stays at 3000 and the pending amount is dropped. A plain
  // gain of 500 still goes through in that phase and loses the pending amount as well. The frozen
  // rows differ: they answer -1 and keep the 700.
  const Case cases[] = {
      {255, 0, 0, "{ value = 500 }", -1, 3000, 700},  // held by the battle
      {1, 0, 0, "{ value = -500 }", -1, 3000, 700},   // set by a script
      {0, 0, 0, "{ mode = _SpGauge_UseBuffer }", 2300, 2300, 0},
      {0, 0, 3, "{ mode = _SpGauge_UseBuffer }", 3000, 3000, 0},
      {0, 208, 0, "{ mode = _SpGauge_UseBuffer }", 3000, 3000, 0},
      {0, 0, 3, "{ value = 500 }", 3500, 3500, 0},
  };
  for (const Case& c : cases) {
    g.Init();
    g.value = 3000;
    g.pending = 700;
    r.gauge_freeze = c.freeze;
    r.finish_state = c.finish;
    r.confirm_counter = c.confirm;
    EXPECT_EQ(As(&effect, std::string("BMvEff.SetSpGauge(") + c.args + ")"), c.result) << c.args << " " << c.freeze;
    EXPECT_EQ(g.value, c.value) << c.args << " " << c.freeze;
    EXPECT_EQ(g.pending, c.pending) << c.args << " " << c.freeze;
  }
  r = saved;
}

// In training, the display lists the gauge changes of the side it shows.
TEST_F(GaugeFunctionsTest, SetSpGaugeLogsTheShownSidesChange) {
  // The setting, the training settings and the log are shared state, so they are copied here and
  // put back at the end.
  const CBtlSetting setting = g_BtlSetting;
  const BtlTrainingSettings training = BtlState().BtlTrainingSettings;
  const BtlTrainingLog log = BtlState().BtlTrainingLog;
  // Mode 3 is training.
  g_BtlSetting.SetMode(3, kSinglePlayNone);
  BtlState().BtlTrainingLog = BtlTrainingLog{};
  struct Case {
    int32_t display_side;
    const char* args;
    int32_t logged;  // the change in the newest event; 0: nothing logged
  };
  const Case cases[] = {
      {1, "{ value = -400 }", -400}, {1, "{ value = 900 }", 900}, {0, "{ value = -400 }", 0}, {1, "{}", 0}};
  for (const Case& c : cases) {
    // The log is emptied for each case. Otherwise the rows that expect no event would find the one
    // logged by an earlier row.
    BtlState().BtlTrainingLog = BtlTrainingLog{};
    BtlState().BtlTrainingSettings.display_side = c.display_side;
    fighter[1].sp_gauge.Init();
    fighter[1].sp_gauge.value = 3000;
    As(&effect, std::string("BMvEff.SetSpGauge(") + c.args + ")");
    const BtlTrainingEvent* e = BtlState().BtlTrainingLog.Recent(0);
    if (c.logged == 0) {
      EXPECT_EQ(e, nullptr) << c.args << " shown side " << c.display_side;
      continue;
    }
    ASSERT_NE(e, nullptr) << c.args;
    EXPECT_EQ(e->kind, BtlTrainingEvent::kGauge);
    // The change is in the sixth word with its sign, so a loss of 400 is logged as -400; the five
    // words before it stay 0.
    EXPECT_EQ(e->words[5], c.logged);
    for (int32_t w = 0; w < 5; ++w) EXPECT_EQ(e->words[w], 0) << w;
  }
  g_BtlSetting = setting;
  BtlState().BtlTrainingSettings = training;
  BtlState().BtlTrainingLog = log;
}

// The effect passes limits and timers to its side's fighter. A combo limit of 0 means none is set,
// so 300 is taken then, whereas an existing 200 is kept against 300. The negative time and the
// negative bound value read back as 0.
TEST_F(GaugeFunctionsTest, GaugeLimitsAndTimersGoToTheSideGauge) {
  CBtlSpGauge& g = fighter[1].sp_gauge;
  EXPECT_EQ(As(&effect, "BMvEff.SpGauge_SetLimit({ time = 40 })"), 1);
  EXPECT_EQ(As(&effect, "BMvEff.SpGauge_SetZeroTime({ time = 9 })"), 1);
  EXPECT_EQ(g.countdown_1, 40);
  EXPECT_EQ(g.countdown_2, 9);
  // A combo limit already set is only lowered.
  g.combo_limit = 200;
  As(&effect, "BMvEff.SpGauge_SetLimitCombo({ val = 300, time = -4 })");
  EXPECT_EQ(g.combo_limit, 200);
  EXPECT_EQ(g.combo_limit_time, 0);
  g.combo_limit = 0;
  As(&effect, "BMvEff.SpGauge_SetLimitCombo({ val = 300, time = 12 })");
  EXPECT_EQ(g.combo_limit, 300);
  EXPECT_EQ(g.combo_limit_time, 12);
  As(&effect, "BMvEff.SpGauge_SetLimitBound({ val = -5, time = 3 })");
  EXPECT_EQ(g.bound_limit, 0);
  EXPECT_EQ(g.bound_limit_time, 3);
  EXPECT_EQ(As(&effect, "BMvEff.SpGauge_SetAwakens(3) + BMvEff.SpGauge_GetAwakens()"), 0);
  EXPECT_EQ(As(&effect, "BMvEff.SpGauge_GetPlusCorrect_ComboTimePos()"), 0) << "no combo runs";
}

TEST_F(GaugeFunctionsTest, GuardSpBytesAndSkillCounters) {
  PLAYER_DATA& f = fighter[0];
  // Only the low byte is kept: 258 is 256 + 2, so 2 is stored.
  EXPECT_EQ(As(&f, "BMvEff.GuardSP_Set({ val = 258 })"), 1);
  EXPECT_EQ(f.guard_sp, 2) << "a byte";
  EXPECT_EQ(As(&f, "BMvEff.GuardSP_Get()"), 2);
  f.guard_sp_success = 255;
  EXPECT_EQ(As(&f, "BMvEff.GuardSP_Success()"), 255);
  // Clearing answers the count from before the clear, 255, and then leaves 0.
  EXPECT_EQ(As(&f, "BMvEff.ClearGuardSP_Success()"), 255);
  EXPECT_EQ(f.guard_sp_success, 0);
  BtlSideVars_Reset();
  EXPECT_EQ(As(&effect, "BMvEff.AddSkillCount(_SkillCount_ChainShift)"), 1);
  EXPECT_EQ(As(&effect, "BMvEff.AddSkillCount(_SkillCount_Throw)"), 1);
  // Taken after the two known kinds, so the loop can show that kinds 9 and -1 added nothing. The
  // two known calls raise three slots between them, 5, 12 and 15, so one of them counts in two
  // places.
  const BtlSideVars before = BtlState().BtlSideVars[1];
  EXPECT_EQ(As(&effect, "BMvEff.AddSkillCount(9)"), 1) << "an unknown kind counts nothing";
  EXPECT_EQ(As(&effect, "BMvEff.AddSkillCount(-1)"), 1);
  for (int32_t slot = 0; slot < BtlSideVars::kSkillCounters; ++slot) {
    EXPECT_EQ(BtlState().BtlSideVars[1].skill_counts[slot], slot == 5 || slot == 15 || slot == 12 ? 1 : 0) << slot;
    EXPECT_EQ(BtlState().BtlSideVars[1].skill_counts[slot], before.skill_counts[slot]) << slot;
    EXPECT_EQ(BtlState().BtlSideVars[0].skill_counts[slot], 0) << slot;
  }
  BtlSideVars_Reset();
  // The position buffer belongs to fighters' bodies.
  f.pos_buffer_flag = 1;
  // The same call is made as a fighter and then as an object of type 1. Only the first reaches a
  // position buffer flag; the object leaves its owner's at 1.
  As(&f, "BMvEff.SetPositionBufferFlag(0)");
  EXPECT_EQ(f.pos_buffer_flag, 0);
  effect.object_type = 1;
  As(&effect, "BMvEff.SetPositionBufferFlag(0)");
  EXPECT_EQ(fighter[1].pos_buffer_flag, 1);
  // The score is kept within its range.
  const int64_t score = BtlState().BtlPcInfo[0].bonus_score;
  As(&f, "BMvEff.Score_Add(1200)");
  EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, score + 1200);
  As(&f, "BMvEff.Score_Add(-2000000000)");
  EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, 0);
}

// The settings are filled in before the mode is chosen, so the zeros outside training come from
// the mode and not from empty settings.
TEST_F(GaugeFunctionsTest, TrainingQueriesAnswerOnlyInTraining) {
  const CBtlSetting setting = g_BtlSetting;
  const BtlTrainingSettings training = BtlState().BtlTrainingSettings;
  BtlTrainingSettings& t = BtlState().BtlTrainingSettings;
  t.numbered[7] = 4000;
  t.numbered[4] = 1;
  t.enemy_shield = 1;
  t.quick_recover = 1;
  t.display_side = 0;
  const char* const queries[] = {"BMvEff.TM_GetCharaGauge(1)", "BMvEff.TM_IsEnemyAllShield()",
                                 "BMvEff.TM_IsNormalFervorGRVMode()", "BMvEff.TM_IsSolvaneFervorGRVMode()",
                                 "BMvEff.TM_IsQuickRecoverFervorMode()"};
  t.fervor_mode = 3;
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  for (const char* q : queries) EXPECT_EQ(As(&fighter[0], q), 0) << q << " outside training";
  g_BtlSetting.SetMode(3, kSinglePlayNone);
  EXPECT_EQ(Eval("BMvEff.TM_GetCharaGauge(1)"), 4000) << "needs no character";
  EXPECT_EQ(Eval("BMvEff.TM_GetCharaGauge(99)"), 0);
  EXPECT_EQ(Eval("BMvEff.TM_IsEnemyAllShield()"), 1);
  EXPECT_EQ(Eval("BMvEff.TM_IsQuickRecoverFervorMode()"), 1);
  // Modes 3 to 5 answer through the normal query and 6 and 7 through the Solvane one. With side 0
  // shown, 100 is added for the shown side in modes 3 and 6 and for the other side in modes 4 and
  // 7, so mode 3 gives 101 for side 0 and 1 for side 1.
  const struct {
    int32_t mode, side, normal, solvane;
  } modes[] = {{3, 0, 101, 0}, {3, 1, 1, 0}, {4, 0, 2, 0}, {4, 1, 102, 0}, {5, 1, 110, 0},
               {6, 0, 0, 101}, {6, 1, 0, 1},  {7, 0, 0, 2},   {7, 1, 0, 102}, {2, 0, 0, 0}};
  for (const auto& m : modes) {
    t.fervor_mode = m.mode;
    EXPECT_EQ(As(&fighter[m.side], "BMvEff.TM_IsNormalFervorGRVMode()"), m.normal) << m.mode << "/" << m.side;
    EXPECT_EQ(As(&fighter[m.side], "BMvEff.TM_IsSolvaneFervorGRVMode()"), m.solvane) << m.mode << "/" << m.side;
  }
  g_BtlSetting = setting;
  BtlState().BtlTrainingSettings = training;
}

// The announcements and lines go to the display of the current character's side, and the other
// side's stays inactive. The last script runs without a character, so the line written before it
// must still be in the first slot.
TEST_F(GaugeFunctionsTest, HitDisplayCallsTakeTheOwnersSide) {
  As(&effect, "BMvEff.SetPunishAnnounce()");  // an object of side 1 owned by side 1's fighter
  EXPECT_EQ(BtlState().BtlHitDisp[1].announce.kind, kHitAnnouncePunish);
  EXPECT_EQ(BtlState().BtlHitDisp[1].announce.restart, -1);
  EXPECT_EQ(BtlState().BtlHitDisp[0].announce.active, 0);
  As(&fighter[0], "BMvEff.SetGrvBreakAnnounce()");
  EXPECT_EQ(BtlState().BtlHitDisp[0].announce.kind, kHitAnnounceGrvBreak);
  As(&fighter[0], "BMvEff.AttackInfoString_Set({ word = \"REVERSAL\" })");
  EXPECT_EQ(BtlState().BtlHitDisp[0].text_list.slots[0].text, "REVERSAL");
  EXPECT_EQ(BtlState().BtlHitDisp[0].text_list.slots[0].colour, 0);
  ASSERT_TRUE(Run("BMvEff.SetPunishAnnounce(); BMvEff.AttackInfoString_Set({ word = \"X\" });"));
  EXPECT_EQ(BtlState().BtlHitDisp[0].text_list.slots[0].text, "REVERSAL") << "no character: nothing";
}

}  // namespace

// Every call that reads a table answers 0 to anything else and changes
// nothing (SetSpGauge answers -1, as without a character); the script goes
// on with the next line.
TEST_F(GaugeFunctionsTest, ANonTableArgumentAnswersZeroAndChangesNothing) {
  fighter[0].sp_gauge.value = 6000;
  // Starting Liberate gives the gauge a converted amount, so a call that wrongly took effect would
  // have something to change.
  fighter[0].sp_gauge.StartLiberate();
  Grv(0).cells = 3;
  Grv(0).partial = 500;
  // Collects the fields these calls could change into one vector, so a single comparison after
  // each call covers them.
  const auto state = [this] {
    const CBtlSpGauge& g = fighter[0].sp_gauge;
    const CBtlGrvGauge& v = Grv(0);
    return std::vector<int32_t>{g.value,         g.countdown_1,   g.countdown_2,   g.converted, v.cells,
                                v.partial,       v.break_state,   v.break_timer,   BtlState().GrvGaugeState.judge_timer,
                                fighter[0].guard_sp, fighter[0].grv_convert_count};
  };
  const std::vector<int32_t> before = state();
  struct Case {
    const char* call;
    int32_t result;
  };
  const Case cases[] = {
      {"BMvEff.SetSpGauge(5)", -1},          {"BMvEff.SpGauge_SetLimit(40)", 0},
      {"BMvEff.SpGauge_SetZeroTime(9)", 0},  {"BMvEff.SpGauge_SetLimitCombo(300)", 0},
      {"BMvEff.SpGauge_SetLimitBound(300)", 0}, {"BMvEff.Liberate_Calc(3)", 0},
      {"BMvEff.GRV_UseStock(2)", 0},         {"BMvEff.GRV_CheckStock(-1)", 0},
      {"BMvEff.GRV_SetConvertBreak(1)", 0},  {"BMvEff.GRV_AddValue(5000)", 0},
      {"BMvEff.GRV_TS_AddValue(100)", 0},    {"BMvEff.GuardSP_Set(7)", 0},
      {"BMvEff.GRV_TS_SetPlusValue(50)", 100},  // a non-table only answers the rate
  };
  for (const Case& c : cases) {
    // Adding 0 forces the answer to be a number. A call that returned null would raise a script
    // error in the addition instead of passing for 0.
    EXPECT_EQ(As(&fighter[0], std::string(c.call) + " + 0"), c.result) << c.call;
    EXPECT_EQ(state(), before) << c.call;
  }
  // The refused GRV_UseStock adds 0 and GRV_CheckStock then counts all 3 cells, so the sum is 3
  // only if nothing was spent and the expression ran to its end.
  EXPECT_EQ(As(&fighter[0], "BMvEff.GRV_UseStock(2) + BMvEff.GRV_CheckStock({ val = -1 })"), 3)
      << "the line runs on past the non-table call";
}

// The cockpit feed: the timer's shown seconds and warning, the position
// marker and the side values the head-up display reads.
#include "battle/cockpit_feed.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/training_gauge.h"
#include "battle/battle_words.h"
#include "battle/grv_gauge.h"
#include "battle/records/round_timer.h"
#include "battle/side_timer.h"
#include "battle/hits/training_counters.h"
#include "chardata/mrv6_file.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace core;
using namespace battle;

namespace {

TEST(CockpitFeedTest, TimerSecondsAndWarning) {
  struct Case {
    int32_t frames;
    float seconds;
    int32_t warning;
  };
  BtlCockpitTimerFeed t;
  CockpitTimerInput in;
  in.timer_kind = 0;
  for (const Case& c : std::vector<Case>{{60000, 999, 0}, {600, 11, 0}, {599, 10, 1}, {119, 2, 1}, {60, 2, 1},
                                         {59, 1, 1}, {0, 0, 1}, {660, 12, 0}}) {
    in.frames_left = c.frames;
    CockpitTimer_Feed(&t, in);
    EXPECT_EQ(t.seconds, c.seconds) << c.frames;
    EXPECT_EQ(t.warning, c.warning) << c.frames;
  }
  in.timer_kind = 4;
  CockpitTimer_Feed(&t, in);
  EXPECT_EQ(t.seconds, -1.0f) << "no time limit";
  // The tutorial modes count their own limit, rounded up, and no round.
  in.game_mode = 4;
  in.mode_frames_left = 61;
  CockpitTimer_Feed(&t, in);
  EXPECT_EQ(t.seconds, 2.0f);
  EXPECT_EQ(t.counter, -1);
  in.game_mode = 1;
  in.counter_flag = 1;
  CockpitTimer_Feed(&t, in);
  EXPECT_EQ(t.mode_word, 1);
  EXPECT_EQ(t.counter, 10);
}

// The counter under the timer follows the round call: round 2 and 3 were
// labelled as the first round while the centre call named them.
TEST(CockpitFeedTest, RoundCounterSaysWhatTheRoundCallSays) {
  struct Case {
    int32_t kind;
    int32_t shown;
  };
  BtlCockpitTimerFeed t;
  const int32_t saved = BtlState().ann_records.round.kind;
  g_BtlSetting.SetMode(1, 0);
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 1}, {2, 2}, {8, 8}, {12, 8}, {-1, 10}, {-2, 10}, {-3, 0}}) {
    BtlState().ann_records.round.kind = c.kind;
    BtlProc_FeedCockpit();
    EXPECT_EQ(BtlCockpit_GetFeed().timer.counter, c.shown) << "round call kind " << c.kind;
  }
  BtlState().ann_records.round.kind = saved;
}

TEST(CockpitFeedTest, PositionMarker) {
  EXPECT_EQ(Cockpit_PositionMarker(0, -1000, 1000, false), 50);
  EXPECT_EQ(Cockpit_PositionMarker(-1000, -1000, 1000, false), 0);
  EXPECT_EQ(Cockpit_PositionMarker(-1000, -1000, 1000, true), 100);
  EXPECT_EQ(Cockpit_PositionMarker(5000, -1000, 1000, false), 100) << "clamped";
  EXPECT_EQ(Cockpit_PositionMarker(0, 0, 99, false), 0) << "a view narrower than 100 units";
}

// The score key keeps the run's score within 0..999,999,999 and orders it
// in hundreds.
TEST(CockpitFeedTest, ScoreSortKeyClampsTheRunsScore) {
  struct Case {
    int64_t total, bonus, key;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1200, 34, 123400}, Case{-50, 20, 0}, Case{999999990, 20, 99999999900},
                        Case{5000000000, 0, 99999999900}}) {
    CBtlPcInfo info;
    info.total_score = c.total;
    info.bonus_score = c.bonus;
    EXPECT_EQ(info.GetScoreSortKey(), c.key) << c.total << " + " << c.bonus;
  }
}

TEST(CockpitFeedTest, SidesShowLifeGaugeAndScore) {
  PLAYER_DATA& f = BtlState().PlayerData[0];
  PLAYER_DATA* const saved = BtlState().BtlActiveFighter[0];
  f.exist = 1;
  f.hp = 5000;
  f.hp_source = 7500;
  f.sp_gauge.value = 25000;
  f.sp_gauge.maximum = 30000;
  BtlState().BtlActiveFighter[0] = &f;
  BtlState().BtlPcInfo[0].bonus_score = 1234;
  g_BtlSetting.SetMode(0, 0);
  BtlProc_FeedCockpit();
  const BtlCockpitSideFeed& s = BtlCockpit_GetFeed().sides[0];
  EXPECT_EQ(s.present, 1);
  EXPECT_FLOAT_EQ(s.life, 0.5f) << "no status record: a life of 10000";
  EXPECT_FLOAT_EQ(s.life_source, 0.75f);
  EXPECT_EQ(s.gauge_stock, 2);
  EXPECT_EQ(s.score, 123400);
  // The run's earlier stages count too, within the score's range.
  BtlState().BtlPcInfo[0].total_score = 999999000;
  BtlProc_FeedCockpit();
  EXPECT_EQ(BtlCockpit_GetFeed().sides[0].score, int64_t{999999999} * 100);
  BtlState().BtlPcInfo[0].total_score = 0;
  g_BtlSetting.SetMode(0, 1);
  BtlProc_FeedCockpit();
  EXPECT_EQ(BtlCockpit_GetFeed().sides[0].score, -1) << "training shows no score";
  g_BtlSetting.SetMode(0, 0);
  BtlState().BtlActiveFighter[0] = saved;
  f.exist = 0;
  f.sp_gauge.Reset();
  BtlState().BtlPcInfo[0].bonus_score = 0;
}

}  // namespace

namespace {

// Training's upkeep on two fighters without status records (life maximum
// 10,000) and gauges of 32,000.
class TrainingGaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_BtlSetting.SetMode(3, 0);
    BtlState().BtlTrainingGauge = BtlTrainingGaugeSettings{};
    g_BtlSetting.lead[0] = 0;  // the step's counted flag: not counted
    // The round open, as a battle's start leaves it: a whole battle earlier
    // in this process may have ended in a finish that is still marked.
    BtlResult_Reset();
    BtlState().BtlStateWords.round_call_state = kMoveModeEnable;
    for (int32_t s = 0; s < 2; ++s) {
      PLAYER_DATA& p = BtlState().PlayerData[s];
      p.exist = 1;
      p.side = s;
      p.object_no = 0;
      // Borrowed: an earlier whole battle in this process may have loaded
      // its fighters' records, which go back in TearDown.
      saved_status_[s] = p.status;
      p.status = nullptr;
      p.owner = nullptr;
      p.hp = p.hp_source = 10000;
      p.sp_gauge.Reset();
      p.sp_gauge.maximum = 32000;
      ClearCharaStatusRecord(&p.guard_rec);
      BtlState().BtlActiveFighter[s] = &p;
      // Both stand free to act.
      free_state_.asmv = 1;
      free_frame_.state = &free_state_;
      p.frame = &free_frame_;
    }
  }
  void TearDown() override {
    g_BtlSetting.SetMode(0, 0);
    BtlState().BtlTrainingGauge = BtlTrainingGaugeSettings{};
    for (int32_t s = 0; s < 2; ++s) {
      BtlState().PlayerData[s].exist = 0;
      BtlState().PlayerData[s].frame = nullptr;
      BtlState().PlayerData[s].status = saved_status_[s];
      BtlState().BtlActiveFighter[s] = nullptr;
    }
  }
  Mrv6StateBlock free_state_;
  Mrv6Frame free_frame_;
  CHARA_STATUS* saved_status_[2] = {};
};

TEST_F(TrainingGaugeTest, LifeSettingHoldsAnUnhitSideAndAHitSideOnlyLoses) {
  PLAYER_DATA& a = BtlState().PlayerData[0];
  PLAYER_DATA& b = BtlState().PlayerData[1];
  BtlState().BtlTrainingGauge.life[0] = 3;   // the player side: 70 %
  BtlState().BtlTrainingGauge.life[1] = 10;  // the other side: 0 % (the settings allow it)
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.hp, 7000);
  EXPECT_EQ(a.hp_source, 7000);
  EXPECT_EQ(b.hp, 0);
  // A hit side keeps what the hits left it, and is raised no higher.
  BtlState().BtlTrainingGauge.life[1] = 0;
  b.hp = 4000;
  b.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 1;
  BtlState().BtlTrainingGauge.reset_request = 1;  // a reset latch that is not armed holds it
  TrainingGauge_Upkeep();
  EXPECT_EQ(b.hp, 4000);
  // Free again, it comes back to its setting.
  ClearCharaStatusRecord(&b.guard_rec);
  BtlState().BtlTrainingGauge.reset_request = 0;
  TrainingGauge_Upkeep();
  EXPECT_EQ(b.hp, 10000);
  // Outside training nothing is kept.
  g_BtlSetting.SetMode(1, 0);
  a.hp = 123;
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.hp, 123);
}

TEST_F(TrainingGaugeTest, RecoverySettingsRefillOrDrainByAThirtySecond) {
  PLAYER_DATA& a = BtlState().PlayerData[0];
  PLAYER_DATA& b = BtlState().PlayerData[1];
  a.sp_gauge.value = b.sp_gauge.value = 10000;
  BtlState().BtlTrainingGauge.gauge_recovery = 1;
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.sp_gauge.value, 11000);
  // Nor while the fighter's own side cannot act.
  a.frame = nullptr;
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.sp_gauge.value, 11000);
  EXPECT_EQ(b.sp_gauge.value, 12000);
  a.frame = &free_frame_;
  // Refilling waits while anyone is hit.
  b.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 1;
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.sp_gauge.value, 11000);
  BtlState().BtlTrainingGauge.gauge_recovery = 3;  // refills regardless, twice as fast
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.sp_gauge.value, 13000);
  ClearCharaStatusRecord(&b.guard_rec);
  BtlState().BtlTrainingGauge.gauge_recovery = 2;
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.sp_gauge.value, 12000);
  EXPECT_EQ(b.sp_gauge.value, 13000);
  // A counted step pins each gauge at its side's twentieths, and full with
  // the refilling settings.
  g_BtlSetting.lead[0] = 1;
  BtlState().BtlTrainingGauge.gauge_recovery = 0;
  BtlState().BtlTrainingGauge.gauge[0] = 5;
  BtlState().BtlTrainingGauge.gauge[1] = 30;
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.sp_gauge.value, 8000);
  EXPECT_EQ(b.sp_gauge.value, 32000);
  BtlState().BtlTrainingGauge.gauge_recovery = 1;
  TrainingGauge_Upkeep();
  EXPECT_EQ(a.sp_gauge.value, 32000);
  g_BtlSetting.lead[0] = 0;
}

// The training menu's GRV modes, with the player on side 0: which side is
// emptied and left out of the judge, when the judge is brought on, the even
// mode, fervor, and the counted frames' clock and start cells.
TEST_F(TrainingGaugeTest, GrvModesEmptyASideAndBringTheJudgeOn) {
  const GrvGaugeState saved = BtlState().GrvGaugeState;
  GrvGaugeState& s = BtlState().GrvGaugeState;
  auto fresh = [&](int32_t mode) {
    for (CBtlGrvGauge& g : s.gauge) g.Reset();
    s.judge_timer = 0;
    s.judge_period = 60000;
    s.gauge[0].AddValue(30000, false);
    s.gauge[1].AddValue(40000, false);
    BtlState().BtlTrainingSettings.fervor_mode = mode;
  };
  fresh(1);
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.gauge[0].cells, 3);
  EXPECT_EQ(s.gauge[1].cells, 0) << "mode 1 empties the other side";
  EXPECT_EQ(s.gauge[1].exclusion, 1);
  EXPECT_EQ(s.judge_timer, 0) << "and brings no judge on";
  fresh(2);
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.gauge[0].cells, 0);
  EXPECT_EQ(s.gauge[0].exclusion, 1);
  EXPECT_EQ(s.gauge[1].exclusion, 0) << "the marks are cleared each frame";
  // Mode 4 judges for the other side, in counted frames or with the cycle
  // option; not for a broken side.
  fresh(4);
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.judge_timer, 0) << "not counted, no cycle option";
  BtlState().BtlTrainingGauge.grv_cycle = 1;
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.judge_timer, 59999);
  s.judge_timer = 0;
  s.gauge[1].break_state = 1;
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.judge_timer, 0) << "a broken side gets no judge";
  // Mode 5 keeps both sides and makes the judge even.
  fresh(5);
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.force_even, 1);
  EXPECT_EQ(s.gauge[0].cells + s.gauge[1].cells, 7);
  EXPECT_EQ(s.judge_timer, 59999);
  // Mode 6 also turns fervor on: at once with the cycle option, and in a
  // counted frame at its end.
  fresh(6);
  BtlState().PlayerData[0].fervor_mode = BtlState().PlayerData[1].fervor_mode = 0;
  TrainingGauge_Upkeep();
  EXPECT_EQ(BtlState().PlayerData[0].fervor_mode, 1);
  EXPECT_EQ(BtlState().PlayerData[1].fervor_mode, 1);
  BtlState().BtlTrainingGauge.grv_cycle = 0;
  g_BtlSetting.lead[0] = 1;  // counted from here on
  fresh(0);
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.force_even, 0);
  EXPECT_EQ(BtlState().PlayerData[0].fervor_mode, 0) << "a counted frame without the drill turns fervor off";
  // The clock setting places the judge clock in tenths of its period, and
  // the start cells refill both sides (none for the emptied side).
  BtlState().BtlTrainingGauge.grv_clock_tenths = 5;
  BtlState().BtlTrainingGauge.grv_start[0] = 2;
  BtlState().BtlTrainingGauge.grv_start[1] = 4;
  fresh(0);
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.judge_timer, 30000);
  EXPECT_EQ(s.gauge[0].cells, 2);
  EXPECT_EQ(s.gauge[1].cells, 4);
  fresh(3);
  TrainingGauge_Upkeep();
  EXPECT_EQ(s.judge_timer, 30000) << "a clock below ten tenths wins over the judge";
  EXPECT_EQ(s.gauge[0].cells, 2);
  EXPECT_EQ(s.gauge[1].cells, 0) << "mode 3 keeps the other side empty";
  g_BtlSetting.lead[0] = 0;
  BtlState().BtlTrainingSettings.fervor_mode = 0;
  BtlState().GrvGaugeState = saved;
}

}  // namespace

namespace {

// Survival: the opponents' gauges gain a 256th of their maximum a frame from
// the player's 40th win on, while the round is open and the battle runs.
TEST_F(TrainingGaugeTest, SurvivalOpponentsGainFromTheFortiethWin) {
  PLAYER_DATA& player = BtlState().PlayerData[0];
  PLAYER_DATA& opponent = BtlState().PlayerData[1];
  g_BtlSetting.SetMode(0, kSinglePlaySurvival);
  g_BtlSetting.main_side = 0;
  const int32_t saved_wins = BtlState().BtlPcInfo[0].survival_wins;
  BtlState().BtlPcInfo[0].survival_wins = 39;
  BtlProc_FeedCockpit();
  EXPECT_EQ(opponent.sp_gauge.value, 0) << "39 wins: no bonus yet";
  BtlState().BtlPcInfo[0].survival_wins = 40;
  BtlProc_FeedCockpit();
  EXPECT_EQ(opponent.sp_gauge.value, 125) << "32000 / 256";
  EXPECT_EQ(player.sp_gauge.value, 0) << "the player's own gauge gains nothing";
  opponent.sp_gauge.maximum = 1000;  // a small gauge still gains 10
  BtlProc_FeedCockpit();
  EXPECT_EQ(opponent.sp_gauge.value, 135);
  // Not while the round call holds the round, nor while paused, nor in
  // another single-play kind.
  BtlState().BtlStateWords.round_call_state = 1;
  BtlProc_FeedCockpit();
  BtlState().BtlStateWords.round_call_state = 0;
  BtlState().BtlHoldWords.pause_state = 1;
  BtlProc_FeedCockpit();
  BtlState().BtlHoldWords.pause_state = 0;
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
  BtlProc_FeedCockpit();
  EXPECT_EQ(opponent.sp_gauge.value, 135);
  BtlState().BtlPcInfo[0].survival_wins = saved_wins;
}

}  // namespace

namespace {

// Arcade-style training: the other side's running side timer counts down
// with the battle and the round timer shows it; nothing in other modes, for
// a stopped timer or while the battle is held.
TEST(CockpitFeedTest, TrainingSideTimerStepsTheOtherSideAndFeedsTheRoundTimer) {
  struct Case {
    int32_t mode, kind, main_side, active, pause;
    bool steps;
  };
  const Case cases[] = {
      {0, kSinglePlayTrainingAC, 0, 1, 0, true},  {0, kSinglePlayTrainingAC, 1, 1, 0, true},
      {0, kSinglePlayTrainingAC, 0, 0, 0, false}, {0, kSinglePlayTrainingAC, 0, 1, 1, false},
      {0, kSinglePlayNormal, 0, 1, 0, false},     {3, kSinglePlayNormal, 0, 1, 0, false},
  };
  const RoundTimer kept_round = RoundTimer_Get();
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(c.mode, c.kind);
    g_BtlSetting.main_side = c.main_side;
    BtlState().BtlHoldWords.pause_state = c.pause;
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) SideTimer_Start(&info.timer, 100);
    SideTimer& other = BtlState().BtlPcInfo[1 - c.main_side].timer;
    other.active = c.active;
    RoundTimer_Get().framesLeft = 1234;
    TrainingSideTimer_Step();
    TrainingSideTimer_Step();
    EXPECT_EQ(other.framesLeft, c.steps ? 6000 - 2 : 6000) << "mode " << c.mode << " side " << c.main_side;
    EXPECT_EQ(BtlState().BtlPcInfo[c.main_side].timer.framesLeft, 6000) << "the player's own side is the scene's";
    EXPECT_EQ(RoundTimer_Get().framesLeft, c.steps ? 6000 - 2 : 1234);
  }
  BtlState().BtlHoldWords.pause_state = 0;
  g_BtlSetting.SetMode(0, 0);
  g_BtlSetting.main_side = 0;
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.timer = SideTimer{};
  RoundTimer_Get() = kept_round;
}

}  // namespace

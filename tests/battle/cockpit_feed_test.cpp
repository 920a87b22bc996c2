// The cockpit feed: the timer's shown seconds and warning, the position
// marker and the side values the head-up display reads.
#include "battle/cockpit_feed.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_setup.h"
#include "battle/chara_data.h"
#include "core/mode_words.h"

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

TEST(CockpitFeedTest, PositionMarker) {
  EXPECT_EQ(Cockpit_PositionMarker(0, -1000, 1000, false), 50);
  EXPECT_EQ(Cockpit_PositionMarker(-1000, -1000, 1000, false), 0);
  EXPECT_EQ(Cockpit_PositionMarker(-1000, -1000, 1000, true), 100);
  EXPECT_EQ(Cockpit_PositionMarker(5000, -1000, 1000, false), 100) << "clamped";
  EXPECT_EQ(Cockpit_PositionMarker(0, 0, 99, false), 0) << "a view narrower than 100 units";
}

TEST(CockpitFeedTest, SidesShowLifeGaugeAndScore) {
  PLAYER_DATA& f = g_PlayerData[0];
  PLAYER_DATA* const saved = g_BtlActiveFighter[0];
  f.exist = 1;
  f.hp = 5000;
  f.hp_source = 7500;
  f.sp_gauge.value = 25000;
  f.sp_gauge.maximum = 30000;
  g_BtlActiveFighter[0] = &f;
  g_BtlPcInfo[0].bonus_score = 1234;
  g_BtlSetting.SetMode(0, 0);
  BtlProc_FeedCockpit();
  const BtlCockpitSideFeed& s = BtlCockpit_GetFeed().sides[0];
  EXPECT_EQ(s.present, 1);
  EXPECT_FLOAT_EQ(s.life, 0.5f) << "no status record: a life of 10000";
  EXPECT_FLOAT_EQ(s.life_source, 0.75f);
  EXPECT_EQ(s.gauge_stock, 2);
  EXPECT_EQ(s.score, 123400);
  EXPECT_EQ(BtlCockpit_GetFeed().plates[0].show, 1);
  g_BtlSetting.SetMode(0, 1);
  BtlProc_FeedCockpit();
  EXPECT_EQ(BtlCockpit_GetFeed().sides[0].score, -1) << "training shows no score";
  g_BtlSetting.SetMode(0, 0);
  g_BtlActiveFighter[0] = saved;
  f.exist = 0;
  f.sp_gauge.Reset();
  g_BtlPcInfo[0].bonus_score = 0;
}

}  // namespace

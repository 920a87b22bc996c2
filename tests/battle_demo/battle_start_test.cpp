// The battle start parameters by mode, the CPU level by route and survival
// wins, and the round timer's count, seconds and state block.
#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/cockpit_feed.h"
#include "battle/battle_start.h"
#include "battle/records/battle_version.h"
#include "battle/game_mode_query.h"
#include "battle/battle_words.h"
#include "battle/records/round_timer.h"
#include "core/mode_words.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

// The fields are filled by position: the context that differs between rows comes first, then the
// four values expected back. Rows outside game mode 0 give a kind of -1, and the name is printed
// when a check fails.
struct StartParamCase {
  const char* name;
  int32_t game_mode, kind;
  bool demo, online;
  int32_t online_kind;
  int32_t cpu, damage, rounds, time;
};

// Each place a value can come from holds its own round count, so the result shows which one was
// read: 4 means the settings, 5 the versus settings, 3 the room. Training mixes them: levels 3 and
// 1 from the settings, 5 rounds from versus, and a time of 1, which is neither the settings' 0 nor
// the versus 3.
TEST(StartParam, TuplesByMode) {
  // Settings: CPU 3, damage 1, 4 rounds, time 0; versus 5 rounds, time 3.
  const StartParamCase cases[] = {
      {"normal battle takes the settings", 0, 0, false, false, 0, 3, 1, 4, 0},
      {"TrainingAC", 0, 1, false, false, 0, 2, 2, 0, 2},
      {"score attack", 0, 2, false, false, 0, 2, 2, 2, 2},
      {"time attack", 0, 3, false, false, 0, 2, 2, 2, 2},
      {"survival", 0, 4, false, false, 0, 2, 2, 1, 2},
      {"other single-play kind keeps the defaults", 0, 5, false, false, 0, 3, 1, 4, 0},
      {"versus", 1, -1, false, false, 0, 3, 1, 5, 3},
      {"versus CPU", 2, -1, false, false, 0, 3, 1, 5, 3},
      {"online quick match", 1, -1, false, true, 1, 2, 2, 2, 2},
      {"online player match: the room's", 1, -1, false, true, 2, 2, 2, 3, 1},
      {"training", 3, -1, false, false, 0, 3, 1, 5, 1},
      {"tutorial", 4, -1, false, false, 0, 2, 2, 1, 2},
      {"skill training", 5, -1, false, false, 0, 2, 2, 1, 2},
      {"demo whatever the mode", 2, -1, true, false, 0, 4, 2, 2, 2},
      {"demo in single play", 0, 1, true, false, 0, 4, 2, 2, 2},
  };
  for (const StartParamCase& c : cases) {
    // A new context for each row keeps one row's fields from reaching the next, and leaves the
    // arcade flags and the stored CPU level at their defaults.
    StartParamContext x;
    x.game_mode = c.game_mode;
    x.single_play_kind = c.kind;
    x.demo = c.demo;
    x.online = c.online;
    x.online_kind = c.online_kind;
    x.room_rounds = 3;
    x.room_time = 1;
    x.cpu_level = 3;
    x.damage_level = 1;
    x.rounds = 4;
    x.round_time = 0;
    x.vs_rounds = 5;
    x.vs_round_time = 3;
    const BtlStartParam p = StartParam_Make(x);
    EXPECT_EQ(p.cpu_level, c.cpu) << c.name;
    EXPECT_EQ(p.damage_level, c.damage) << c.name;
    EXPECT_EQ(p.rounds_to_win, c.rounds) << c.name;
    EXPECT_EQ(p.round_time, c.time) << c.name;
    // The fifth value does not depend on the mode: it is -1 in every row.
    EXPECT_EQ(p.fifth, -1) << c.name;
  }
  // The arcade flags take the stored CPU level and keep the rest.
  StartParamContext arcade;
  // The stored level is 0 here, a valid lowest level, so it must be taken as it is and not treated
  // as "nothing stored".
  arcade.arcade_flags = true;
  arcade.stored_cpu_level = 0;
  EXPECT_EQ(StartParam_Make(arcade).cpu_level, 0);
  EXPECT_EQ(StartParam_Make(arcade).rounds_to_win, 2);
}

// The level depends on progress only in the route and in survival. Route positions count from 0:
// positions 0 and 1 fight one level below the start level, but not below 0, and from position 2 on
// the start level holds. In survival the level climbs with the wins: course 0 with a start level
// of 3 gives 0 at 9 wins, 2 at 25 and 3 at 45.
TEST(StartParam, CpuLevelByRouteSurvivalAndTraining) {
  struct Case {
    const char* name;
    int32_t game_mode, kind, route, wins, course, start, expected;
  } cases[] = {
      {"first stage one lower", 0, 0, 0, 0, 0, 3, 2},
      {"second stage one lower", 0, 0, 1, 0, 0, 3, 2},
      {"never below 0", 0, 0, 0, 0, 0, 0, 0},
      {"third stage as set", 0, 0, 2, 0, 0, 3, 3},
      {"late stage as set", 0, 0, 12, 0, 0, 3, 3},
      {"survival course 0, 9 wins", 0, 4, 0, 9, 0, 3, 0},
      {"survival course 0, 25 wins", 0, 4, 0, 25, 0, 3, 2},
      {"survival course 0, 45 wins: the start level", 0, 4, 0, 45, 0, 3, 3},
      {"survival course 1, 5 wins", 0, 4, 0, 5, 1, 4, 1},
      {"survival course 2, 19 wins", 0, 4, 0, 19, 2, 4, 3},
      {"score attack keeps the level", 0, 2, 0, 0, 0, 3, 3},
      {"versus keeps the level", 1, -1, 0, 0, 0, 3, 3},
      {"training's own level", 3, -1, 0, 0, 0, 0, 4},
      {"TrainingAC's own level", 0, 1, 0, 0, 0, 0, 4},
      {"limited to 4", 2, -1, 0, 0, 0, 7, 4},
  };
  for (const Case& c : cases) {
    CpuLevelContext x;
    x.game_mode = c.game_mode;
    x.single_play_kind = c.kind;
    x.route_position = c.route;
    x.survival_wins = c.wins;
    x.survival_course = c.course;
    x.start_cpu_level = c.start;
    // Set for every row, though only the two training rows should read it. They start at level 0,
    // so an expected 4 cannot come from their start level.
    x.training_cpu_level = 4;
    EXPECT_EQ(StartParam_CpuLevel(x), c.expected) << c.name;
  }
}

// The block is five 32-bit words in the order of the struct's fields, so word n begins at byte 4 *
// n.
TEST(StartParam, BlockIsTwentyBytesAndRoundTrips) {
  StartParam_Get() = BtlStartParam{1, 2, 3, 4, -1};
  uint8_t block[kStartParamImageSize] = {};
  ASSERT_EQ(StartParam_SaveState(block), 20);
  // Rounds to win is the third word, bytes 8 to 11. Finding its 3 in byte 11 fixes the byte order:
  // the lowest byte comes last. Byte 16 opens the fifth word, where -1 is 0xFF in every byte.
  EXPECT_EQ(block[11], 3);
  EXPECT_EQ(block[16], 0xFF);
  // Clears the live values first, so the checks below can pass only on what the load brings back.
  StartParam_Reset();
  ASSERT_EQ(StartParam_LoadState(block), 20);
  EXPECT_EQ(StartParam_Get().rounds_to_win, 3);
  EXPECT_EQ(StartParam_Get().round_time, 4);
  StartParam_Reset();
}

// Recording stores the parameters just made; playback replaces the freshly made ones with those
// stored. The settings and session words are global, so the test copies them first and puts them
// back at the end.
TEST(StartParam, AReplayStartsWithTheRecordedMatchsValues) {
  const CBtlSetting saved = g_BtlSetting;
  const BtlSessionWords saved_session = BtlState().BtlSessionWords;
  g_BtlSetting.SetMode(4, -1);  // a lesson: 2, 2, 1, 2
  BtlState().BtlSessionWords.replay_mode = kReplayModeRecord;
  BtlSetup_MakeStartParam();
  EXPECT_EQ(StartParam_Get().rounds_to_win, 1);
  EXPECT_EQ(BtlState().BtlSessionWords.replay_start_param[2], 1) << "stored while recording";
  // Changes two stored values by hand, so that they differ from what the lesson gave (CPU level 2,
  // time 2) and from what training would give. The playback checks then prove the stored words
  // were used.
  BtlState().BtlSessionWords.replay_start_param[0] = 0;
  BtlState().BtlSessionWords.replay_start_param[3] = 4;
  g_BtlSetting.SetMode(3, -1);  // training would give time 1
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  BtlSetup_MakeStartParam();
  EXPECT_EQ(StartParam_Get().cpu_level, 0);
  EXPECT_EQ(StartParam_Get().rounds_to_win, 1);
  EXPECT_EQ(StartParam_Get().round_time, 4) << "taken while playing back";
  // Storing works only while recording and taking only while playing back; otherwise the call
  // returns 0. Without this a playback could overwrite the very values it reads.
  EXPECT_EQ(StartParam_StoreForReplay(), 0);
  BtlState().BtlSessionWords.replay_mode = 0;
  EXPECT_EQ(StartParam_TakeFromReplay(), 0);
  EXPECT_EQ(StartParam_StoreForReplay(), 0);
  g_BtlSetting = saved;
  BtlState().BtlSessionWords = saved_session;
}

TEST(BattleVersion, FileTextAndRanges) {
  struct Case {
    const char* text;
    int32_t major, minor, patch;
  };
  // The last digit is the patch, the one before it the minor, and what is left the major: "105"
  // with a line end is 1, 0, 5 and "9999" is 99, 9, 9. "10203" would need a major of 102, above
  // the limit of 99, so the whole version becomes zero, as it does for text that does not start
  // with a digit.
  for (const Case& c : {Case{"123", 1, 2, 3}, Case{"10203", 0, 0, 0}, Case{"9999", 99, 9, 9}, Case{"", 0, 0, 0},
                        Case{"-5", 0, 0, 0}, Case{"105\r\n", 1, 0, 5}, Case{"x1", 0, 0, 0}}) {
    const BtlVersion v = BtlVersion_Parse(c.text);
    EXPECT_EQ(v.major, c.major) << c.text;
    EXPECT_EQ(v.minor, c.minor) << c.text;
    EXPECT_EQ(v.patch, c.patch) << c.text;
  }
  BtlVersion_Set(12, 3, 4);
  int32_t tens = -1, ones = -1, minor = -1, patch = -1;
  // The major is handed out as two digits, 12 as 1 and 2, and the return value is the number of
  // digits.
  EXPECT_EQ(BtlVersion_GetDigits(&tens, &ones, &minor, &patch), 4);
  EXPECT_EQ(tens, 1);
  EXPECT_EQ(ones, 2);
  EXPECT_EQ(minor, 3);
  EXPECT_FALSE(BtlVersion_IsZero());
  // A major of 100 is out of range. The version set before, 12.3.4, does not survive the refused
  // call: it is replaced by zero.
  BtlVersion_Set(100, 0, 0);
  EXPECT_TRUE(BtlVersion_IsZero());
  BtlVersion_Set(1, 10, 0);
  EXPECT_EQ(BtlVersion_Get().major, 0) << "a minor of 10 is no version";
  int32_t a = 0, b = 0, d = 0;
  // Splitting undoes the packing major * 100 + minor * 10 + patch, so putting the parts together
  // again must give 456.
  BtlVersion_Split(456, &a, &b, &d);
  EXPECT_EQ(a * 100 + b * 10 + d, 456);
  EXPECT_TRUE(BtlVersion_IsValidDigits(9, 9));
  EXPECT_FALSE(BtlVersion_IsValidDigits(9, 10));
  BtlVersion_Clear();
}

TEST(RoundTimerTest, EightySecondsCountDownToTimeUp) {
  RoundTimer_Init();
  RoundTimer_SetSetting(1);
  RoundTimer_Reset();
  // The count starts one frame short of the full time: 80 * 60 - 1 = 4799.
  EXPECT_EQ(RoundTimer_Get().framesLeft, 4799);
  // Seconds are rounded up, so 4799 frames still read as 80. For the same reason 59 frames read as
  // 1 below, and 0 appears only when no frame is left.
  EXPECT_EQ(RoundTimer_GetSeconds(true), 80);
  // Time counted only on running steps.
  RoundTimer_Tick(0);
  EXPECT_EQ(RoundTimer_Get().framesLeft, 4799);
  while (RoundTimer_Get().framesLeft > 59) RoundTimer_Tick(1);
  EXPECT_EQ(RoundTimer_GetSeconds(true), 1);
  EXPECT_FALSE(RoundTimer_IsExpired());
  while (RoundTimer_Get().framesLeft > 0) RoundTimer_Tick(1);
  EXPECT_TRUE(RoundTimer_IsExpired());
  EXPECT_EQ(RoundTimer_GetSeconds(true), 0);
  // Elapsed counts the running steps alone: 4740 down to frame 59, then 59 more. The Tick(0) above
  // added nothing.
  EXPECT_EQ(RoundTimer_Get().elapsed, 4799);
  // The other settings' first frames.
  const int32_t frames[4] = {2699, 4799, 5939, 7199};
  // Each first frame is seconds * 60 - 1, for 45, 80, 99 and 120 seconds.
  for (int32_t s = 0; s < 4; ++s) {
    RoundTimer_SetSetting(s);
    RoundTimer_Reset();
    EXPECT_EQ(RoundTimer_Get().framesLeft, frames[s]) << s;
  }
}

TEST(RoundTimerTest, NoLimitNeverExpiresAndSettingsAreClamped) {
  RoundTimer_Init();
  // Setting 4 is no limit. It holds framesLeft at -1, and both seconds queries answer -1 instead
  // of a time.
  RoundTimer_SetSetting(4);
  RoundTimer_Reset();
  EXPECT_EQ(RoundTimer_GetSeconds(true), -1);
  EXPECT_EQ(RoundTimer_GetSecondsExact(), -1.0f);
  // 20000 steps is well past the longest limit of 7199 frames, so a timer that still counted would
  // show it here.
  for (int i = 0; i < 20000; ++i) RoundTimer_Tick(1);
  EXPECT_FALSE(RoundTimer_IsExpired());
  EXPECT_EQ(RoundTimer_Get().framesLeft, -1);
  // Settings are clamped to -1 through 4: 9 becomes no limit, and -7 becomes -1, which means no
  // setting.
  RoundTimer_SetSetting(9);
  EXPECT_EQ(RoundTimer_Get().setting, 4);
  RoundTimer_SetSetting(-7);
  EXPECT_EQ(RoundTimer_Get().setting, -1);
  // Without a setting the time counts on every step but expires only on a
  // running one.
  RoundTimer_Get().framesLeft = 1;
  RoundTimer_Tick(0);
  EXPECT_EQ(RoundTimer_Get().framesLeft, 0);
  EXPECT_FALSE(RoundTimer_IsExpired());
  RoundTimer_Init();
}

TEST(RoundTimerTest, BlockIsTwentyTwoBytesAndRoundTrips) {
  RoundTimer_Init();
  RoundTimer_SetSetting(2);
  RoundTimer_Reset();
  // Moves the timer off its first frame, from 5939 to 5839 with 100 elapsed, so a load that merely
  // reset it would be noticed.
  for (int i = 0; i < 100; ++i) RoundTimer_Tick(1);
  RoundTimer_Get().timerHold = 1;
  RoundTimer_Get().startSeconds = 300;
  std::vector<uint8_t> block(kRoundTimerImageSize);
  ASSERT_EQ(RoundTimer_SaveState(block.data()), 22);
  const RoundTimer saved = RoundTimer_Get();
  RoundTimer_Init();
  // Set to 0 by hand, so that the 1 checked after the load can only come from the block.
  RoundTimer_Get().timerHold = 0;
  ASSERT_EQ(RoundTimer_LoadState(block.data()), 22);
  const RoundTimer& t = RoundTimer_Get();
  EXPECT_EQ(t.framesLeft, saved.framesLeft);
  EXPECT_EQ(t.elapsed, 100);
  EXPECT_EQ(t.setting, 2);
  EXPECT_EQ(t.timerHold, 1);
  EXPECT_EQ(t.startSeconds, 300);
  // A damaged setting cannot index the seconds table.
  block[7] = 77;
  RoundTimer_LoadState(block.data());
  EXPECT_EQ(RoundTimer_Get().setting, 4);
  RoundTimer_Init();
  RoundTimer_Get().timerHold = 0;
  RoundTimer_Get().startSeconds = 0;
}

}  // namespace

namespace {

// The online match kind and the replay mode, as the session words tell them.
TEST(StartParam, OnlineAndReplayQueries) {
  // The rank query needs the session to be online, while the rank kind query looks at the kind
  // words alone. The row "rank kind offline" separates them: kind 1 with sub kind 1 gives false
  // for the first and true for the second.
  struct Case {
    const char* name;
    uint8_t online, spectator;
    int32_t kind, sub_kind, replay;
    bool quick, player, casual, rank, rank_kind, spectating, recording, playing;
  } cases[] = {
      {"offline", 0, 0, 0, 0, 0, false, false, false, false, false, false, false, false},
      {"rank match", 1, 0, 1, 1, 0, true, false, false, true, true, false, false, false},
      {"casual match", 1, 0, 1, 2, 0, true, false, true, false, false, false, false, false},
      {"room player match, watched", 1, 1, 2, 0, 0, false, true, false, false, false, true, false, false},
      {"rank kind offline", 0, 0, 1, 1, 1, false, false, false, false, true, false, true, false},
      {"replay played back", 0, 0, 0, 0, 2, false, false, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    BtlSessionWords& s = BtlState().BtlSessionWords;
    // The queries read both the session words and the match words, so both are cleared before each
    // row.
    s = BtlSessionWords{};
    BtlState().BtlMatchWords = BtlMatchWords{};
    s.online = c.online;
    BtlState().BtlMatchWords.spectator = c.spectator;
    s.network_kind = c.kind;
    BtlState().BtlMatchWords.network_sub_kind = c.sub_kind;
    s.replay_mode = c.replay;
    EXPECT_EQ(Net_IsOnline(), c.online != 0) << c.name;
    EXPECT_EQ(Net_IsQuickMatch(), c.quick) << c.name;
    EXPECT_EQ(Net_IsPlayerMatch(), c.player) << c.name;
    EXPECT_EQ(Net_IsCasualMatch(), c.casual) << c.name;
    EXPECT_EQ(Net_IsRankMatch(), c.rank) << c.name;
    EXPECT_EQ(Net_IsRankMatchKind(), c.rank_kind) << c.name;
    EXPECT_EQ(Net_IsSpectatorView(), c.spectating) << c.name;
    EXPECT_EQ(Replay_IsRecording(), c.recording) << c.name;
    EXPECT_EQ(Replay_IsPlayingBack(), c.playing) << c.name;
  }
  // A spectator sees both sides; a player only its own.
  BtlSessionWords& s = BtlState().BtlSessionWords;
  s = BtlSessionWords{};
  EXPECT_FALSE(Net_ShowsSide(0)) << "offline";
  s.online = 1;
  BtlState().BtlMatchWords = BtlMatchWords{};
  EXPECT_TRUE(Net_ShowsSide(0));
  EXPECT_FALSE(Net_ShowsSide(1));
  BtlState().BtlMatchWords.spectator = 1;
  EXPECT_TRUE(Net_ShowsSide(1));
  // A challenger waiting: a room's player match online, the local versus
  // flag offline.
  s = BtlSessionWords{};
  BtlState().BtlMatchWords = BtlMatchWords{};
  BtlState().BtlMatchWords.versus_wait = 1;
  EXPECT_FALSE(Net_IsVersusWaitReady());
  BtlState().BtlMatchWords.local_versus = 1;
  EXPECT_TRUE(Net_IsVersusWaitReady());
  // Going online makes the local versus flag stop counting, though it is still set. The wait is
  // ready again only once the network kind is 2, a room's player match.
  s.online = 1;
  EXPECT_FALSE(Net_IsVersusWaitReady());
  s.network_kind = 2;
  EXPECT_TRUE(Net_IsVersusWaitReady());
  // Both names are needed, and only while a replay plays back.
  s = BtlSessionWords{};
  BtlState().BtlSideNames.name[0] = "one";
  BtlState().BtlSideNames.name[1] = "two";
  EXPECT_FALSE(Replay_HasBothNames());
  s.replay_mode = kReplayModePlayback;
  EXPECT_TRUE(Replay_HasBothNames());
  BtlState().BtlSideNames.name[1].clear();
  EXPECT_FALSE(Replay_HasBothNames());
  s = BtlSessionWords{};
  BtlState().BtlMatchWords = BtlMatchWords{};
  BtlState().BtlSideNames = BtlSideNames{};
}

// Slot 0 holds the setting and slot 1 the current user, both as indexes from 0. A setting of 1
// means "follow the current user", so it never names entry 1 directly. A setting past the table
// falls back to the current user, and if that is no entry either the id is -1.
TEST(StartParam, ActiveUserFollowsTheSlotSetting) {
  BtlPlayerTable table;
  table.entries = {{"first", 10}, {"second", 20}, {"third", 30}};
  struct Case {
    const char* name;
    uint8_t setting, current;
    int32_t id;
  } cases[] = {
      {"setting 1 follows the current user", 1, 2, 30},
      {"another setting picks that entry", 0, 2, 10},
      {"entry 2 directly", 2, 0, 30},
      {"past the table: the current user", 9, 1, 20},
      {"neither is an entry", 9, 7, -1},
  };
  for (const Case& c : cases) {
    table.slot[0] = c.setting;
    table.slot[1] = c.current;
    EXPECT_EQ(BtlInfo_GetActiveUserId(table), c.id) << c.name;
    EXPECT_EQ(BattleInfo_UserChanged(table, c.id), false) << c.name;
    EXPECT_EQ(BattleInfo_UserChanged(table, 99), true) << c.name;
  }
  // Slot 0 still holds 9 from the last row, past the table, so the name follows slot 1: entry 1
  // first, then 5, which is no entry and gives an empty name.
  table.slot[1] = 1;
  EXPECT_EQ(BtlInfo_CopyUserName(table), "second");
  table.slot[1] = 5;
  EXPECT_EQ(BtlInfo_CopyUserName(table), "");
}

}  // namespace

// An arcade battle's side record carries the route its player is on: the
// battle's set-up takes each stage's boss word and opponent from the loaded
// route, the route position is the current stage, and the battle's boss
// query reads that stage. Outside game mode 0 the route has no current
// stage; without a loaded route there is none.
TEST(ArcadeRoute, AnArcadeBattleTakesThePlayersRoute) {
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
  g_BtlSetting.SetMainSide(0);
  DemoBattle b;
  ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  CBtlPcInfo& info = BtlState().BtlPcInfo[0];
  // The player's run: three stages, the last a boss, the second now.
  info.stage_route.loaded = 1;
  info.stage_route.count = 3;
  const int32_t opponents[3] = {4, 7, 9};
  for (int32_t i = 0; i < 3; ++i) {
    info.stage_route.entries[i].Init();
    info.stage_route.entries[i].enemy = opponents[i];
    info.stage_route.entries[i].boss = i == 2 ? 1 : 0;
  }
  info.route_index = 1;
  struct Case {
    int32_t mode, kind, index, current, boss;
  } cases[] = {
      {0, kSinglePlayNormal, 1, 1, 0},
      {0, kSinglePlayNormal, 2, 2, 1},
      {0, kSinglePlaySurvival, 2, 0, 0},   // a survival run fights its first stage
      {0, kSinglePlayTrainingAC, 2, -1, 0},
      {1, kSinglePlayNone, 2, -1, 0},      // versus: no route stage
  };
  for (const Case& c : cases) {
    // Packs the row into one number for the failure message: mode 0, kind 0, index 2 prints as 2.
    SCOPED_TRACE(c.mode * 100 + c.kind * 10 + c.index);
    g_BtlSetting.SetMode(c.mode, c.kind);
    info.route_index = c.index;
    // The next battle of the run: the battle sets itself up afresh.
    SceneEntryCode = 1;
    b.Step(battle::FrameInput{});
    // The stages are taken in every mode of the table; only the current stage depends on the mode.
    ASSERT_EQ(info.route.active, 1);
    ASSERT_EQ(info.route.stages.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(info.route.stages[static_cast<size_t>(i)].chara, opponents[i]);
      EXPECT_EQ(info.route.stages[static_cast<size_t>(i)].boss, i == 2 ? 1 : 0);
    }
    EXPECT_EQ(info.route.current, c.current);
    // The boss query follows the current stage, not route_index. In the last three rows the index
    // points at the boss stage, yet the answer is 0 because the current stage is 0 or -1.
    EXPECT_EQ(BtlPcInfo_GetRouteBoss(0), c.boss);
  }
  // No route loaded: none taken.
  info.stage_route.loaded = 0;
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
  SceneEntryCode = 1;
  b.Step(battle::FrameInput{});
  // The count is still 3 here, so the loaded word alone decides, and the stages taken by the
  // battle before must be gone.
  EXPECT_EQ(info.route.active, 0);
  EXPECT_TRUE(info.route.stages.empty());
  EXPECT_EQ(info.route.current, -1);
  info.stage_route.count = 0;
  info.route_index = 0;
}

// The view the scripts asked of the head-up display is the battle's: a
// battle starts with the display shown and so does each next round, as the
// display's own view does, whatever a script asked before.
TEST(BattleStart, EveryRoundStartsWithTheScriptsCockpitViewShown) {
  // Hidden before the battle exists, so the first check fails if the start does not set the view
  // itself.
  BtlState().cockpit_view = kCockpitViewHidden;
  DemoBattle b;
  ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  EXPECT_EQ(BtlCockpit_View(), kCockpitViewShown) << "the battle's start";
  EXPECT_EQ(BtlCockpit_RequestView(0), 0);
  b.Step(battle::FrameInput{});
  EXPECT_EQ(BtlCockpit_View(), kCockpitViewHidden) << "a frame keeps it";
  // Has to be set before the step: with the entry code of 1, it makes that step begin the next
  // round.
  BtlRound_SetRoundEndAction(kNextReentry);
  SceneEntryCode = 1;
  b.Step(battle::FrameInput{});
  EXPECT_EQ(BtlCockpit_View(), kCockpitViewShown) << "the next round";
}

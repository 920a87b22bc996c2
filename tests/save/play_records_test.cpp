// Play records: counter caps, the base/extension block rule, unlocks by
// clears, achievement awards, the deferred queue and the activity history.
#include "save/play_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "online/online_hooks.h"
#include "online/online_state.h"
#include "save/achievement_queue.h"
#include "battle/replay_recorder.h"
#include "save/sys_save_data.h"
#include "scene/not_built.h"
#include "scene/scene_control.h"
#include "storefront/steam_achievements.h"
#include "storefront/storefront.h"
#include "achievement_list_backend.h"
#include "battle/battle_state.h"
#include "battle/view.h"

using namespace online;
using namespace save;
using namespace core;
using namespace scene;
using namespace battle;

namespace {

// The battle the records read: the process's, which these tests set up.
BattleView Fought() { return BattleView(BtlState()); }

// A storefront that writes down, in order, every achievement the game sets
// (as its number), also one it set before; it keeps nothing else.
class AwardListBackend final : public AchievementListBackend {
 public:
  // The callback keeps the pointer it is given, so the vector must outlive this backend. A name
  // that does not start with a number would be listed as 0, which is what atoi returns for it.
  explicit AwardListBackend(std::vector<int32_t>* awards)
      : AchievementListBackend([awards](const std::string& name) { awards->push_back(std::atoi(name.c_str())); }) {}
};

// The records, the online words, the battle state and the achievement service are all
// process-wide. The fixture clears them before and after each test and puts its own achievement
// service in place of the process's, so that awards end up in a list the test can compare. The
// default battle is character 3 on side 0 against character 5 on side 1.
class PlayRecordsTest : public ::testing::Test {
 protected:
  // Some tests call this again for each of their cases, so it must work on a fixture that is
  // already set up as well as on a new one.
  void SetUp() override {
    sysdata::Reset();
    ResetNetOnlineState();
    ResetSceneGlobals();
    ResetBattleActivities();
    AchievementQueue_Reset();
    ClearGainedAchievements();
    UsageFlags_Clear();
    g_BtlSetting = CBtlSetting{};
    awards.clear();
    PlayRecordModes() = PlayRecordModeWords{};
    BtlState().BtlPcInfo[0] = CBtlPcInfo{};
    BtlState().BtlPcInfo[1] = CBtlPcInfo{};
    BtlState().BtlPcInfo[0].chara_no = 3;
    BtlState().BtlPcInfo[1].chara_no = 5;
    BtlCharaTable().entries.clear();
    BtlResult_Reset();
    ResetOnlineHooks();
    BtlState().BtlSessionWords = BtlSessionWords{};
    CReplayRecorder::Reset();
    ReleaseStore();  // a case that sets up again replaces its own store
    // The client takes ownership of the backend, while the backend only points at the awards
    // member.
    store_ = std::make_unique<storefront::Client>(std::make_unique<AwardListBackend>(&awards));
    ASSERT_TRUE(store_->Init(storefront::Config{}));
    achievements_ = std::make_unique<vrk::SteamAchievements>(*store_);
    // The unlocks wait for the statistics, as the game's do.
    ASSERT_TRUE(achievements_->RequestStats());
    // The answer to the request is delivered by the callbacks, so they are run once here.
    // Otherwise the first award of a test would still be waiting.
    store_->RunCallbacks();
    // The service that was installed before is kept, so that ReleaseStore can put it back.
    saved_achievements_ = vrk::ReplaceSteamAchievements(achievements_.get());
  }
  void TearDown() override {
    ReleaseStore();
    CReplayRecorder::Reset();
    PlayRecordModes() = PlayRecordModeWords{};
    BtlState().BtlPcInfo[0] = CBtlPcInfo{};
    BtlState().BtlPcInfo[1] = CBtlPcInfo{};
    BtlCharaTable().entries.clear();
    BtlResult_Reset();
    ResetOnlineHooks();
    BtlState().BtlSessionWords = BtlSessionWords{};
    g_BtlSetting = CBtlSetting{};
    ResetSceneGlobals();
    ResetNetOnlineState();
    sysdata::Reset();
  }
  // These two words choose the kind of battle. The tests use flags 0 with kind 0 for arcade, 2 for
  // score attack, 3 for time attack and 4 for survival, and flags 1 with kind 0 for versus.
  static void Mode(int32_t flags, int32_t kind) {
    g_BtlSetting.game_mode = flags;
    g_BtlSetting.single_play_kind = kind;
  }

  // Declared before the store, so it is destroyed after it and the backend's pointer stays valid
  // for the whole life of the store.
  std::vector<int32_t> awards;

 private:
  // The order matters. The process first gets its old service back, so nothing points at ours any
  // more; then the service goes, and last the client it was built on. On the first SetUp there is
  // nothing to release, and restoring the null saved pointer would drop the process's own service.
  void ReleaseStore() {
    if (achievements_ == nullptr) return;
    vrk::ReplaceSteamAchievements(saved_achievements_);
    achievements_.reset();
    store_.reset();
  }
  std::unique_ptr<storefront::Client> store_;
  std::unique_ptr<vrk::SteamAchievements> achievements_;
  vrk::SteamAchievements* saved_achievements_ = nullptr;
};

// Characters 0 to 27 live in the base block and 28 to 39 in the extension, at their number minus
// 28, so 39 is ext[11]. Numbers outside 0 to 39 give a null pointer that callers must check.
TEST_F(PlayRecordsTest, CharacterBlocksSplitAtTwentyEight) {
  sysdata::SysSaveData& d = sysdata::Get();
  EXPECT_EQ(sysdata::Chara(0), &d.base[0]);
  EXPECT_EQ(sysdata::Chara(27), &d.base[27]);
  EXPECT_EQ(sysdata::Chara(28), &d.ext[0]);
  EXPECT_EQ(sysdata::Chara(39), &d.ext[11]);
  EXPECT_EQ(sysdata::Chara(40), nullptr);
  EXPECT_EQ(sysdata::Chara(-1), nullptr);
  EXPECT_EQ(sysdata::DefeatFlag(27, 27), &d.defeat_base[27][27]);
  // The defeat table splits differently from the blocks above. One character of 28 or more, on
  // either side of the pair, moves the entry to the extension table, and there both indices stay
  // as they are, without subtracting 28.
  EXPECT_EQ(sysdata::DefeatFlag(28, 3), &d.defeat_ext[28][3]);
  EXPECT_EQ(sysdata::DefeatFlag(3, 28), &d.defeat_ext[3][28]);
  EXPECT_EQ(sysdata::DefeatFlag(3, 40), nullptr);
  // The flag table follows the block rule again: row 28 is flag_ext[0]. Each row has 128 entries,
  // so 127 is the last valid column.
  EXPECT_EQ(sysdata::FlagTableEntry(27, 127), &d.flag_base[27][127]);
  EXPECT_EQ(sysdata::FlagTableEntry(28, 0), &d.flag_ext[0][0]);
  EXPECT_EQ(sysdata::FlagTableEntry(40, 0), nullptr);
  EXPECT_EQ(sysdata::FlagTableEntry(0, 128), nullptr);
  // Use counts land in the block of the character.
  Mode(1, 0);
  // The character counted is the one passed in, not the one in the battle's player info, which is
  // still 3 for side 0.
  CountCharaUse(Fought(), 0, 27, 1);
  CountCharaUse(Fought(), 0, 28, 1);
  CountCharaUse(Fought(), 0, 40, 1);  // outside the tables: nothing
  EXPECT_EQ(d.base[27].use_count, 1u);
  EXPECT_EQ(d.ext[0].use_count, 1u);
}

TEST_F(PlayRecordsTest, CountersStopAtTheirCaps) {
  sysdata::SysSaveData& d = sysdata::Get();
  Mode(1, 0);
  // The first call reaches the cap of 99999999 and the second must leave it there.
  d.base[3].use_count = 99999998;
  CountCharaUse(Fought(), 0, 3, 1);
  CountCharaUse(Fought(), 0, 3, 1);
  EXPECT_EQ(d.base[3].use_count, 99999999u);
  Mode(0, 0);
  d.base[3].arcade_clear_count = 99999999;
  // The clear record is one byte. The first clear takes it from 254 to 255, and the second would
  // wrap it to 0 without a cap, which would make the character look never cleared.
  d.base[3].clear_record[0] = 254;
  RecordArcadeClearAndUnlocks(Fought(), d);
  RecordArcadeClearAndUnlocks(Fought(), d);
  EXPECT_EQ(d.base[3].arcade_clear_count, 99999999u);
  EXPECT_EQ(d.base[3].clear_record[0], 255);
  EXPECT_EQ(d.base[3].rank_mark, 99);
  // Finish counters and the win counter are bytes that stop at 255.
  d.finish_counter_a = 254;
  d.finish_counter_b = 255;
  // finish_counter_a has one step left and finish_counter_b none, so three rounds are enough to
  // show a wrap past 255.
  for (int i = 0; i < 3; ++i) {
    CountFinishKind(Fought(), 0, 5, 1);
    CountFinishKind(Fought(), 0, 1, 1);
  }
  EXPECT_EQ(d.finish_counter_a, 255);
  EXPECT_EQ(d.finish_counter_b, 255);
  d.win_counter = 255;
  {
    BtlResultRecord& r = BtlResult_Get();
    r.winner = 0;
    r.result_flag = 1;
    r.in_use[0] = 1;
  }
  RecordArcadeWin(Fought());
  EXPECT_EQ(d.win_counter, 255);
}

TEST_F(PlayRecordsTest, ScoreAttackTotalStopsAtTwoBillionAndAwardsFiveThenFour) {
  Mode(0, 2);
  sysdata::Get().total_score = 1999999990;
  BtlState().BtlPcInfo[0].total_score = 1;  // a key of 100
  // 1999999990 + 100 passes two billion, so the total is cut to 2000000000. Achievement 5 needs
  // the high total and is set before 4; the second check, with a total of only 100, earns 4 alone.
  CheckResultAchievements(Fought());
  EXPECT_EQ(sysdata::Get().total_score, 2000000000u);
  EXPECT_EQ(awards, (std::vector<int32_t>{5, 4}));
  awards.clear();
  sysdata::Get().total_score = 0;
  CheckResultAchievements(Fought());
  EXPECT_EQ(sysdata::Get().total_score, 100u);
  EXPECT_EQ(awards, (std::vector<int32_t>{4}));
  // A huge sort key cannot wrap the 32-bit total.
  BtlState().BtlPcInfo[0].total_score = 999999999;
  CheckResultAchievements(Fought());
  EXPECT_EQ(sysdata::Get().total_score, 2000000000u);
}

TEST_F(PlayRecordsTest, SurvivalCountStopsAt9999AndAwardsByThreshold) {
  Mode(0, 4);
  struct Case {
    int32_t before, wins, after;
    std::vector<int32_t> want;
  };
  // Each result adds its wins plus one: 0 + 8 + 1 = 9 earns nothing, while 0 + 9 + 1 = 10 earns 8.
  // A total of 20 adds 9 and 40 adds 10. Every threshold reached is awarded again, not just the
  // one newly crossed, so going from 10 to 20 gives 8 and 9. In the first case 10011 is cut to
  // 9999.
  const Case cases[] = {{9990, 20, 9999, {8, 9, 10}}, {0, 8, 9, {}}, {0, 9, 10, {8}}, {10, 9, 20, {8, 9}},
                        {30, 9, 40, {8, 9, 10}}};
  for (const Case& c : cases) {
    awards.clear();
    sysdata::Get().survival_wins = c.before;
    BtlState().BtlPcInfo[0].survival_wins = c.wins;
    CheckResultAchievements(Fought());
    EXPECT_EQ(sysdata::Get().survival_wins, c.after) << c.before;
    EXPECT_EQ(awards, c.want) << c.before;
  }
}

TEST_F(PlayRecordsTest, TimeAttackCountsStagesOfTenMinutesAtMost) {
  Mode(0, 3);
  CBtlPcInfo& info = BtlState().BtlPcInfo[0];
  info.time_attack_cleared = 1;
  struct Case {
    std::vector<int32_t> times;
    std::vector<int32_t> want;
  };
  // Times are in frames at 60 a second, so ten minutes are 10 * 60 * 60 = 36000. Achievement 7
  // needs three stages within that limit, and zero or negative times are not stages. Achievement 6
  // comes with any cleared run, whatever its times.
  const Case cases[] = {
      {{36000, 100, 0, 200}, {7, 6}},        // exactly 10:00 counts, the empty slot does not
      {{36001, 100, 200}, {6}},              // 10:00.01 is over
      {{36000, 36000, 0, 0, -5}, {6}},       // two are not enough
      {{400000, 400000, 400000}, {6}},       // past the display range
  };
  for (const Case& c : cases) {
    awards.clear();
    // The fixture is not set up again between these cases, so the times of a longer list would
    // otherwise remain behind a shorter one.
    std::fill(std::begin(info.stage_times), std::end(info.stage_times), 0);
    std::copy(c.times.begin(), c.times.end(), info.stage_times);
    CheckResultAchievements(Fought());
    EXPECT_EQ(awards, c.want);
  }
  awards.clear();
  info.time_attack_cleared = 0;
  CheckResultAchievements(Fought());
  EXPECT_TRUE(awards.empty());
}

TEST_F(PlayRecordsTest, ReplayPlaybackAndDemoBattlesChangeNothing) {
  for (int variant = 0; variant < 2; ++variant) {
    SetUp();
    if (variant == 0) BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
    if (variant == 1) g_BtlSetting.demo_battle = 1;
    BtlState().BtlPcInfo[0].total_score = 1;  // a key of 100
    {
      // This is a complete win by side 0, the kind that would raise the win counter, the defeat
      // flag and the best progress in a normal arcade battle. The zeros below therefore come from
      // the playback or demo state and not from an empty result.
      BtlResultRecord& r = BtlResult_Get();
      r.winner = 0;
      r.result_flag = 1;
      r.in_use[0] = 1;
      r.stage_count = 1;
    }
    // Both classes of use and both kinds of finish are tried in each mode, so a count let through
    // by only one of them would still show.
    for (int32_t kind : {0, 2, 3, 4}) {
      Mode(0, kind);
      CountCharaUse(Fought(), 0, 3, 0);
      CountCharaUse(Fought(), 0, 3, 1);
      if (variant == 0) CheckResultAchievements(Fought());  // a demo battle has no result screen
      CountFinishKind(Fought(), 0, 3, 1);
      CountFinishKind(Fought(), 0, 1, 0);
      RecordArcadeWin(Fought());
    }
    const sysdata::SysSaveData& d = sysdata::Get();
    EXPECT_EQ(d.base[3].use_count, 0u) << variant;
    EXPECT_EQ(d.total_score, 0u) << variant;
    EXPECT_EQ(d.finish_counter_a, 0) << variant;
    EXPECT_EQ(d.finish_counter_b, 0) << variant;
    EXPECT_EQ(d.win_counter, 0) << variant;
    EXPECT_EQ(d.defeat_base[3][5], 0) << variant;
    EXPECT_EQ(d.base[3].best_progress, 0) << variant;
    EXPECT_TRUE(awards.empty()) << variant;
  }
}

TEST_F(PlayRecordsTest, SuppressedAchievementsAreNeverAwarded) {
  sysdata::Get().achievement_suppressed = 1;
  Mode(0, 4);
  BtlState().BtlPcInfo[0].survival_wins = 50;
  CheckResultAchievements(Fought());
  // 0 + 50 + 1 = 51: suppression stops the awards, not the records behind them.
  EXPECT_EQ(sysdata::Get().survival_wins, 51);  // the count still grows
  EXPECT_EQ(Achievement_If18(true), 0);
  EXPECT_EQ(Achievement_Thresholds(8, 10, 6), 0);
  EXPECT_TRUE(awards.empty());
  sysdata::Get().achievement_suppressed = 0;
  // The return values differ in meaning. Achievement_If18 and Achievement_OwnSide26 return the
  // number of the achievement, while Achievement_Thresholds and Achievement_Flags return how many
  // they awarded, with 0 for none in each.
  EXPECT_EQ(Achievement_If18(true), 18);
  EXPECT_EQ(Achievement_If18(false), 0);
  EXPECT_EQ(Achievement_Thresholds(8, 10, 6), 3);
  // Each value is one below the value that earned its award on the line before, so none of the
  // three is reached.
  EXPECT_EQ(Achievement_Thresholds(7, 9, 5), 0);
  AchievementFlagRecord flags;
  // Flag i stands for achievement 14 + i, so flags 0 and 2 award 14 and 16.
  flags.flags[0] = 1;
  flags.flags[2] = 1;
  EXPECT_EQ(Achievement_Flags(flags), 2);
  EXPECT_EQ(Achievement_OwnSide26(0), 0);  // offline
  NetOnlineFlag = 1;
  NetLocalSide = 1;
  // Being online is not enough: the side passed in must also be this machine's own, which is 1
  // here.
  EXPECT_EQ(Achievement_OwnSide26(0), 0);
  EXPECT_EQ(Achievement_OwnSide26(1), 26);
  EXPECT_EQ(awards, (std::vector<int32_t>{18, 11, 12, 13, 14, 16, 26}));
}

TEST_F(PlayRecordsTest, AwardsDuringARecordedBattleWaitSixtyFrames) {
  // Scene 1 is the battle scene. Changes are held back only there, and only while a recording or a
  // network session runs, as the end of this test shows.
  g_SceneControl.scene_no = 1;
  CReplayRecorder::StartRecording();
  UnlockAchievement(17);
  IncrementBattleActivity(7);
  SetBattleActivity(8, 40);
  AddStatCounter(9, 5);
  // This direct set takes effect at once, although the addition of 5 to the same activity is
  // already queued. The addition works on the value found when it is applied, so the result is 1 +
  // 5 = 6.
  BattleActivity_Set(9, 1);
  // The game already treats the achievement as gained while the storefront has not been told yet.
  EXPECT_TRUE(IsAchievementGained(17));
  EXPECT_TRUE(awards.empty());
  EXPECT_EQ(BattleActivity_Get(7), 0);
  for (int frame = 1; frame < 60; ++frame) AchievementQueue_Step();
  EXPECT_TRUE(awards.empty());
  EXPECT_EQ(BattleActivity_Get(7), 0);
  EXPECT_EQ(BattleActivity_Get(8), 0);
  AchievementQueue_Step();
  EXPECT_EQ(awards, (std::vector<int32_t>{17}));
  EXPECT_EQ(BattleActivity_Get(7), 1);
  EXPECT_EQ(BattleActivity_Get(8), 40);
  EXPECT_EQ(BattleActivity_Get(9), 6);
  // Applied entries are kept 30 more frames (a rollback over the applying
  // frame must find them applied), then free again and reused.
  for (int frame = 0; frame < 30; ++frame) AchievementQueue_Step();
  // The list does not shrink when entries become free. The next change takes over a free entry, so
  // the size must stay the same.
  const size_t entries = AchievementQueue().size();
  IncrementBattleActivity(7);
  EXPECT_EQ(AchievementQueue().size(), entries);
  // Outside the battle scene, or unrecorded, changes are immediate.
  g_SceneControl.scene_no = 24;
  IncrementBattleActivity(10);
  EXPECT_EQ(BattleActivity_Get(10), 1);
  g_SceneControl.scene_no = 1;
  CReplayRecorder::Reset();
  IncrementBattleActivity(10);
  EXPECT_EQ(BattleActivity_Get(10), 2);
  // A running network session holds changes back even with the recorder off, so the count stays at
  // 2.
  NetSessionRunning = 1;
  IncrementBattleActivity(10);
  EXPECT_EQ(BattleActivity_Get(10), 2);
}

TEST_F(PlayRecordsTest, ActivityIndicesOutsideTheTableAreIgnored) {
  // The table has 256 activities, so -1 and 256 are the first indices outside it on either side.
  // The history has 100 rows, 0 to 99.
  for (int32_t n : {-1, 256, 100000}) {
    BattleActivity_Set(n, 5);
    BattleActivity_Increment(n);
    BattleActivity_Add(n, 3);
    EXPECT_EQ(BattleActivity_Get(n), 0);
    EXPECT_EQ(BattleActivityHistory_Get(0, n), 0);
  }
  EXPECT_EQ(BattleActivityHistory_Get(100, 0), 0);
  EXPECT_EQ(BattleActivityHistory_Get(-1, 0), 0);
}

TEST_F(PlayRecordsTest, HistoryShiftsRowsAndKeepsRollingStatistics) {
  NetOnlineFlag = 1;
  NetOnlineMode = 1;
  NetOnlineSubMode = 1;
  // 102 matches are two more than the history holds, so matches 1 and 2 must drop out. Activity 0
  // carries the match number, which shows which match a row came from.
  for (int32_t match = 1; match <= 102; ++match) {
    BattleActivity_Set(0, match);
    BattleActivity_Set(25, match * 2);
    BattleActivity_Set(26, 300 - match);
    ShiftBattleActivityHistory();
    EXPECT_EQ(BattleActivity_Get(0), 0);
  }
  EXPECT_EQ(BattleActivityHistory_Get(0, 0), 102);
  EXPECT_EQ(BattleActivityHistory_Get(1, 0), 101);
  EXPECT_EQ(BattleActivityHistory_Get(99, 0), 3);
  // The rolling record holds matches 3..102, newest first.
  const CountTable& stat = BattleActivityStats(0);
  EXPECT_EQ(stat.values[0], 102);
  EXPECT_EQ(stat.values[99], 3);
  EXPECT_EQ(stat.sum, static_cast<uint32_t>((3 + 102) * 100 / 2));
  // The maxima cover only the matches still held. Activity 25 peaks at 2 * 102 = 204 in the newest
  // match; activity 26 peaks at 300 - 3 = 297 in the oldest, since the 299 and 298 of matches 1
  // and 2 are gone. Activity 0 keeps no maximum and reads 0.
  EXPECT_EQ(BattleActivityStatMax(25), 204);
  EXPECT_EQ(BattleActivityStatMax(26), 297);
  EXPECT_EQ(BattleActivityStatMax(0), 0);
  // Outside a ranked match nothing moves, but the plain form always shifts.
  NetOnlineSubMode = 2;
  BattleActivity_Set(0, 7);
  ShiftBattleActivityHistory();
  EXPECT_EQ(BattleActivity_Get(0), 7);
  ShiftBattleActivityHistoryAlways();
  EXPECT_EQ(BattleActivityHistory_Get(0, 0), 7);
}

TEST_F(PlayRecordsTest, ADamagedSumIsRebuiltBeforeTheShift) {
  CountTable t;
  t.values[99] = 50;
  t.values[0] = 20;
  t.sum = 10;  // below the oldest value
  CountTable copy = t;
  SumCountTable(&copy);
  EXPECT_EQ(copy.sum, 70u);
  EXPECT_EQ(GetCountTableMax(t), 50);
  // Through the history: damage record 4's sum, then shift.
  NetOnlineFlag = 1;
  NetOnlineMode = 1;
  NetOnlineSubMode = 1;
  for (int i = 0; i < 100; ++i) {
    BattleActivity_Set(4, 9);
    ShiftBattleActivityHistory();
  }
  EXPECT_EQ(BattleActivityStats(4).sum, 900u);
  // A shift takes the oldest value off the sum and adds the new one. With a sum of 3 the oldest
  // value, 9, cannot come off, so the sum is first rebuilt to 900, and then 900 - 9 + 1 gives 892.
  const_cast<CountTable&>(BattleActivityStats(4)).sum = 3;
  BattleActivity_Set(4, 1);
  ShiftBattleActivityHistory();
  EXPECT_EQ(BattleActivityStats(4).sum, 892u);
}

TEST_F(PlayRecordsTest, BattleStartActivitiesStampTheLocalDateAndCharacters) {
  NetOnlineFlag = 1;
  NetOnlineMode = 1;
  NetOnlineSubMode = 1;
  NetLocalSide = 1;
  BtlState().BtlPcInfo[0].chara_no = 4;
  BtlState().BtlPcInfo[1].chara_no = 9;
  setenv("TZ", "UTC", 1);
  tzset();
  const int64_t kServerTime = 1700000000;  // 2023-11-14 22:13 UTC
  // A value left over from an earlier battle. The start must clear the activities before it stamps
  // them, or old counts would run into the new match.
  BattleActivity_Set(200, 5);
  SetBattleStartActivitiesAt(Fought(), kServerTime);
  EXPECT_EQ(BattleActivity_Get(200), 0);
  // Year, month, day, hour and minute come first, then this machine's own character and the
  // opponent's. The local side is 1, so 9 comes before 4.
  const int32_t want[7] = {2023, 11, 14, 22, 13, 9, 4};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(BattleActivity_Get(i), want[i]) << i;
  NetOnlineSubMode = 0;
  // Outside a ranked match neither the stamp nor the clearing happens, so this value must survive.
  BattleActivity_Set(200, 5);
  SetBattleStartActivitiesAt(Fought(), kServerTime);
  EXPECT_EQ(BattleActivity_Get(200), 5);
}

TEST_F(PlayRecordsTest, ClearsUnlockCharactersWhoseRequirementsAreMet) {
  Mode(0, 0);
  BtlState().BtlPcInfo[0].chara_no = 2;
  std::vector<CBtlCharaTable::Entry> table(6);
  for (CBtlCharaTable::Entry& e : table) e.in_use = 1;
  table[0].required[0] = -1;  // never by clears
  table[0].unlock_slot = 0;
  table[1].required[0] = 2;  // the character just cleared
  table[1].unlock_slot = 1;
  table[2].required[0] = 2;
  table[2].required[1] = 30;  // an extension character not cleared yet
  table[2].unlock_slot = 2;
  table[3].required[0] = 2;
  // The gap at required[1] does not end the list: 31 is still checked, and the entry unlocks
  // because character 31 has a clear.
  table[3].required[2] = 31;
  table[3].unlock_slot = 3;
  table[4].in_use = 0;  // the walk stops here
  table[5].required[0] = 2;
  table[5].unlock_slot = 0;
  // The records go into the system data handed in.
  std::unique_ptr<sysdata::SysSaveData> data = sysdata::NewRecord();
  // The clear sits in slot 1 of the record, not in slot 0 where this battle's clear goes, so a
  // clear in either slot meets a requirement.
  sysdata::Chara(*data, 31)->clear_record[1] = 1;
  BtlCharaTable().entries = table;
  RecordArcadeClearAndUnlocks(Fought(), *data);
  // Each unlock sets two bytes, the slot and the slot plus 4: slot 1 sets 1 and 5, slot 3 sets 3
  // and 7. Entry 1 needs only the clear of this same battle, so the clear must be recorded before
  // the table is walked. Byte 0 stays 0 because entry 5 lies behind the unused entry.
  const uint8_t want[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  EXPECT_EQ(0, std::memcmp(data->unlock_flags, want, 8));
  // With a story route the clear record does not count, so nothing new.
  data = sysdata::NewRecord();
  PlayRecordModes().story_route = 2;
  RecordArcadeClearAndUnlocks(Fought(), *data);
  EXPECT_EQ(sysdata::Chara(*data, 2)->clear_record[0], 0);
  EXPECT_EQ(sysdata::Chara(*data, 2)->arcade_clear_count, 1u);
  EXPECT_EQ(data->unlock_flags[1], 0);
}

TEST_F(PlayRecordsTest, ArcadeClearAchievementsCountClearedCharactersInListOrder) {
  Mode(0, 0);
  PlayRecordModes().selectable_characters = {0, 1, 2, 3, 4, 5, 6, 7};
  BtlCharaTable().entries.resize(8);
  for (size_t i = 0; i < 8; ++i) BtlCharaTable().entries[i].in_use = i == 1 ? 0 : 1;
  // Character 0 is selectable but has no clear, and character 1 has a clear but is not in use, so
  // neither counts. With 7 taken away below, five remain and achievement 3 is no longer reached.
  for (int32_t c : {1, 2, 3, 4, 5, 6, 7}) sysdata::Chara(c)->clear_record[0] = 1;
  ArcadeClearAchievements();  // 1 is not in use: 2, 3 .. 7 are the six
  EXPECT_EQ(awards, (std::vector<int32_t>{1, 2, 3}));
  awards.clear();
  sysdata::Chara(7)->clear_record[0] = 0;
  ArcadeClearAchievements();
  EXPECT_EQ(awards, (std::vector<int32_t>{1, 2}));
  awards.clear();
  Mode(0, 2);
  ArcadeClearAchievements();
  EXPECT_TRUE(awards.empty());
}

TEST_F(PlayRecordsTest, ArcadeWinSetsTheDefeatFlagAndBestProgress) {
  Mode(0, 0);
  BtlResultRecord& r = BtlResult_Get();
  r.winner = 0;
  r.in_use[0] = 1;
  r.chara[0] = 30;
  r.chara[1] = 4;
  r.stage_count = 2;
  r.stage_value[0] = 6;
  // The characters come from the result record, 30 against 4, not from the player info. Best
  // progress becomes 7, one more than the stage value of 6. The win counter stays at 0 because
  // result_flag is not set yet.
  RecordArcadeWin(Fought());
  EXPECT_EQ(*sysdata::DefeatFlag(30, 4), 1);
  EXPECT_EQ(sysdata::Chara(30)->best_progress, 7);
  EXPECT_EQ(sysdata::Get().win_counter, 0);
  // Online, a win of the peer's side is not ours to record.
  sysdata::Reset();
  NetOnlineFlag = 1;
  NetLocalSide = 1;
  NetRemoteSide = 0;
  r.result_flag = 1;
  RecordArcadeWin(Fought());
  EXPECT_EQ(sysdata::Get().win_counter, 0);
  // Only the remote side changes here. The local side stays 1 and is not the winner, so it is the
  // remote side that decides whether a win is the peer's.
  NetRemoteSide = 1;
  RecordArcadeWin(Fought());
  EXPECT_EQ(sysdata::Get().win_counter, 1);
  // No winner, a winner out of range, or a side not in use: nothing.
  sysdata::Reset();
  // -1 and 2 are not sides at all, while 1 is a valid side whose in_use is 0.
  for (int32_t w : {-1, 2, 1}) {
    r.winner = w;
    RecordArcadeWin(Fought());
  }
  EXPECT_EQ(sysdata::Get().win_counter, 0);
}

TEST_F(PlayRecordsTest, CharacterUseCountsOnlyItsOwnClass) {
  struct Case {
    int32_t flags, kind;
    bool online, watching, remote, exit_flag;
    int32_t cls;
    uint32_t want;
  };
  // Class 1 is for versus and online battles, class 0 for the single-player modes. An online
  // battle counts as class 1 even with game flags 0. Watching, a character on the peer's side and
  // the menu exit flag each stop the count.
  const Case cases[] = {
      {1, 0, false, false, false, false, 1, 1}, {1, 0, false, false, false, false, 0, 0},
      {0, 0, false, false, false, false, 0, 1}, {0, 0, false, false, false, true, 0, 0},
      {0, 0, true, false, false, false, 1, 1},  {0, 0, true, true, false, false, 1, 0},
      {0, 0, true, false, true, false, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Mode(c.flags, c.kind);
    NetOnlineFlag = c.online ? 1 : 0;
    NetLocalSide = c.watching ? -1 : 0;
    NetRemoteSide = c.remote ? 0 : 1;
    PlayRecordModes().net_menu_exit = c.exit_flag;
    CountCharaUse(Fought(), 0, 6, c.cls);
    EXPECT_EQ(sysdata::Chara(6)->use_count, c.want) << c.flags << " " << c.cls << " " << c.online;
  }
}

TEST_F(PlayRecordsTest, FinishKindsSplitIntoTheTwoCounters) {
  Mode(0, 0);
  // Each of the twelve kinds is counted exactly once, in one counter or the other: 4 + 8 = 12.
  for (int32_t kind = 0; kind < 12; ++kind) CountFinishKind(Fought(), 0, kind, 1);
  EXPECT_EQ(sysdata::Get().finish_counter_a, 4);
  EXPECT_EQ(sysdata::Get().finish_counter_b, 8);
  // Training and the other modes count nothing.
  sysdata::Reset();
  Mode(0, 1);
  CountFinishKind(Fought(), 0, 3, 1);
  CountFinishKind(Fought(), 0, 3, 0);
  Mode(3, 0);
  CountFinishKind(Fought(), 0, 3, 1);
  CountFinishKind(Fought(), 0, 3, 0);
  EXPECT_EQ(sysdata::Get().finish_counter_a, 0);
  // Online ranked and room matches award their achievements.
  NetOnlineFlag = 1;
  NetOnlineMode = 1;
  NetOnlineSubMode = 1;
  Mode(1, 0);
  // The kind of finish selects the counter and the online mode selects the achievement: kind 9
  // goes to counter a and earns 24 in a ranked match, kind 2 goes to counter b and earns 25 in a
  // room.
  CountFinishKind(Fought(), 0, 9, 1);
  NetOnlineMode = 2;
  CountFinishKind(Fought(), 0, 2, 1);
  EXPECT_EQ(awards, (std::vector<int32_t>{24, 25}));
  EXPECT_EQ(sysdata::Get().finish_counter_a, 1);
  EXPECT_EQ(sysdata::Get().finish_counter_b, 1);
}

// A finish in each online battle this machine plays, by the side that
// finished: only this machine's own side counts and earns its battle's
// achievement (24 in a ranked match, 25 in a room's battle); the peer's
// side and everything a watcher sees count nothing; offline versus counts
// both sides and awards neither.
TEST_F(PlayRecordsTest, AnOnlineFinishCountsForThisMachinesSideOnly) {
  struct Case {
    const char* battle;
    int32_t mode, sub_mode, side;  // mode 0: offline versus
    int32_t finisher;
    std::vector<int32_t> awards;
    uint8_t counted;
  };
  const Case cases[] = {
      {"ranked, own side", 1, kNetMatchRanked, 0, 0, {24}, 1},
      {"ranked, the peer's side", 1, kNetMatchRanked, 0, 1, {}, 0},
      {"casual, own side", 1, kNetMatchCasual, 1, 1, {}, 1},
      {"casual, the peer's side", 1, kNetMatchCasual, 1, 0, {}, 0},
      {"room, own side", 2, 0, 1, 1, {25}, 1},
      {"room, the peer's side", 2, 0, 1, 0, {}, 0},
      {"room, watching side 1", 2, 0, -1, 1, {}, 0},
      {"room, watching side 0", 2, 0, -1, 0, {}, 0},
      {"offline versus, side 0", 0, 0, 0, 0, {}, 1},
      {"offline versus, side 1", 0, 0, 0, 1, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.battle);
    SetUp();
    Mode(1, 0);
    // Offline cases skip this call and keep the offline state that SetUp leaves. A side of -1
    // makes this machine a watcher.
    if (c.mode != 0) NetOnline_BeginBattle(c.mode, c.sub_mode, c.side);
    CountFinishKind(Fought(), c.finisher, 9, 1);
    EXPECT_EQ(awards, c.awards);
    EXPECT_EQ(sysdata::Get().finish_counter_a, c.counted);
  }
}

TEST_F(PlayRecordsTest, UsageFlagsSetBitsAndTheSavedTable) {
  UsageFlags_Set(false, 5, 3);
  // A row has 64 bits and the saved table 128 columns, so each limit is checked separately. A
  // shift by 100 on a 64-bit word would be undefined in C++.
  UsageFlags_Set(false, 100, 30);  // past the row's 64 bits: only the saved table
  UsageFlags_Set(false, 128, 1);   // past both
  UsageFlags_Set(true, 6, 3);      // suppressed
  UsageFlags_Set(false, -1, 3);
  UsageFlags_Set(false, 1, 900);
  EXPECT_EQ(UsageFlags_Row(3), uint64_t{1} << 5);
  EXPECT_EQ(*sysdata::FlagTableEntry(3, 5), 1);
  EXPECT_EQ(*sysdata::FlagTableEntry(30, 100), 1);
  // Row 30 belongs to the extension block, at 30 - 28 = 2.
  EXPECT_EQ(sysdata::Get().flag_ext[2][100], 1);
  EXPECT_EQ(*sysdata::FlagTableEntry(3, 6), 0);
  UsageFlags_Clear();
  EXPECT_EQ(UsageFlags_Row(3), 0u);
  uint64_t rows[2] = {0, 0};
  // Bit 63 is the last of a row and needs a 64-bit shift. Row 2 in the next call lies past the two
  // rows given and must write nothing.
  UsageFlags_SetBit(rows, 2, 1, 63);
  UsageFlags_SetBit(rows, 2, 2, 0);
  EXPECT_EQ(rows[1], uint64_t{1} << 63);
  EXPECT_EQ(rows[0], 0u);
}

TEST_F(PlayRecordsTest, SplitFramesMatchesTheClock) {
  struct Case {
    int32_t frames, m, s, h;
  };
  // The rest of a second is cut, not rounded: 3659 frames are 60 seconds and 59 frames, and 59 *
  // 100 / 60 gives 98. Exactly 360000 frames still show as 100:00.00, and longer times stay at
  // 99:59.99.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{36000, 10, 0, 0}, Case{36001, 10, 0, 1}, Case{3659, 1, 0, 98},
                        Case{360000, 100, 0, 0}, Case{360001, 99, 59, 99}}) {
    // Starting from -1 makes an output that was never written fail the check, even where 0 is
    // expected.
    int32_t m = -1, s = -1, h = -1;
    Time_SplitFrames(c.frames, &m, &s, &h);
    EXPECT_EQ(m, c.m) << c.frames;
    EXPECT_EQ(s, c.s) << c.frames;
    EXPECT_EQ(h, c.h) << c.frames;
  }
}

}  // namespace

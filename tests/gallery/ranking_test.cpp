// The rankings: the font's number forms, the usage and matchup lists, and
// the scene's page turns, restart and leaving, driven through the keyboard
// and stepped from menu input values.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "battle/side_timer.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "battle/data/chara_table.h"
#include "ranking/rank_lists.h"
#include "ranking/ranking_stats.h"
#include "save/sys_save_data.h"
#include "ranking/ranking_scene.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"
#include "support/scene_context_fixture.h"

using namespace ranking;

namespace {

// The shell builds one rankings scene for the run; these tests share one
// likewise.
CScene_Ranking& RankingScene() {
  static CScene_Ranking scene(test_support::UnbrokenSession());
  return scene;
}

TEST(RankingTexts, NumbersTakeTheirForms) {
  const struct {
    std::string got, want;
  } cases[] = {
      {RankText_Rating(-1), "--"},          {RankText_Rating(100), "10"},
      {RankText_Rating(99), "9.9"},         {RankText_Rating(55), "5.5"},
      {RankText_Rating(60), "6"},           {RankText_Rating(0), "0"},
      {RankText_SignedTenths(55), "(+5.5)"}, {RankText_SignedTenths(-15), "(-1.5)"},
      {RankText_SignedTenths(-5), "(-0.5)"}, {RankText_SignedTenths(0), "(+0.0)"},
      {RankText_Time(0), "--'--\"--"},      {RankText_Time(battle::Time_PackFrames(0)), "99'59\"99"},
      {RankText_Time(1u << 16 | 2u << 8 | 3u), "01'02\"03"},
      {RankText_Count(1234), "    1234"},   {RankText_Percent(0), "  0.00"},
      {RankText_Percent(10000), "100.00"},  {RankText_Percent(1234), " 12.34"},
      {RankText_Tenths(455), " 45.5"},      {RankText_Score(12345), "00000000012345"},
      {RankText_Score(99999999999999u), "99999999999999"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

UsageStats Usage(std::initializer_list<std::pair<int32_t, int32_t>> listed) {
  UsageStats s;
  for (int32_t c = 0; c < kStatCharas; ++c) s[static_cast<size_t>(c)].chara = c;
  for (const auto& [chara, count] : listed) {
    s[static_cast<size_t>(chara)].place = 0;
    s[static_cast<size_t>(chara)].count = count;
  }
  return s;
}

TEST(RankingLists, UsageSharesSortByCountAndTiesKeepCharacterOrder) {
  CListCharaUsage l;
  UsageStats s = Usage({{5, 2}, {1, 6}, {3, 2}});
  EXPECT_EQ(l.Build(&s), 3);
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.entries[0].chara, 1);
  EXPECT_EQ(l.entries[1].chara, 3);
  EXPECT_EQ(l.entries[2].chara, 5);
  EXPECT_EQ(l.entries[0].share, 6000);
  EXPECT_EQ(l.entries[1].share, 2000);
  EXPECT_EQ(l.total, 10);
  EXPECT_EQ(l.place[5], 2);
  EXPECT_EQ(l.place[0], -1);
  // Listed but never counted: every share 0, no division.
  s = Usage({{2, 0}, {4, 0}});
  EXPECT_EQ(l.Build(&s), 2);
  EXPECT_EQ(l.entries[0].share, 0);
  EXPECT_EQ(l.entries[0].chara, 2);
}

TEST(RankingLists, TheDiagramSumsEachRowAgainstTheListedOthers) {
  DiagramStats s;
  for (int32_t c = 0; c < kStatCharas; ++c) {
    s[static_cast<size_t>(c)].chara = c;
    s[static_cast<size_t>(c)].values.fill(50);
  }
  for (int32_t c : {0, 2, 7}) s[static_cast<size_t>(c)].place = 0;
  s[2].values[0] = 70;
  s[0].values[2] = 30;
  s[7].values[3] = 100;  // against one not listed: not counted
  CListDiagramRank l;
  EXPECT_EQ(l.Build(&s), 3);
  EXPECT_EQ(l.entries[0].chara, 2);
  EXPECT_EQ(l.entries[0].sum, 120);
  EXPECT_EQ(l.entries[1].chara, 7) << "100 sorts above 80; ties keep character order";
  EXPECT_EQ(l.entries[1].sum, 100);
  EXPECT_EQ(l.entries[2].sum, 80);
  EXPECT_EQ(l.entries[0].opponent[2], -1) << "no record against itself";
  EXPECT_EQ(l.entries[0].opponent[0], 0);
  EXPECT_EQ(l.place[7], 1);
}

// Slots 3 and 5 stand for characters the table does not have.
RankExclusions ThreeAndFiveOut() {
  RankExclusions out{};
  out[3] = out[5] = true;
  return out;
}

TEST(RankingStats, UsageRanksByShareTiesShareARankAndTheExcludedGoLast) {
  CharaUsageRecord usage;
  RankingStats_Reset(&usage, nullptr);
  const int32_t counts[] = {0, 2, 6, 9, 2, 4};
  for (int32_t i = 0; i < 6; ++i) usage.entries[static_cast<size_t>(i)].count = counts[i];
  RankingStats_BuildCharaTable(&usage, ThreeAndFiveOut());
  EXPECT_EQ(usage.total, 10) << "the excluded counts add nothing";
  EXPECT_EQ(usage.entries[2].share, 6000);
  EXPECT_EQ(usage.entries[1].share, 2000);
  EXPECT_EQ(usage.entries[3].share, 0) << "an excluded slot gets no share";
  EXPECT_EQ(usage.entries[2].rank, 0);
  EXPECT_EQ(usage.entries[1].rank, 1);
  EXPECT_EQ(usage.entries[4].rank, 1) << "equal shares share a rank";
  EXPECT_EQ(usage.entries[5].rank, kRankExcluded);
  // Unplayed slots 6..31 and slot 0 share the rank after the two.
  EXPECT_EQ(usage.entries[0].rank, 3);
  EXPECT_EQ((std::vector<int32_t>(usage.order.begin(), usage.order.begin() + 6)),
            (std::vector<int32_t>{2, 1, 4, 0, 6, 7}))
      << "ties keep their order";
  EXPECT_EQ(usage.order[30], 3);
  EXPECT_EQ(usage.order[31], 5);
  // The total is not cleared: a second build counts the uses again.
  RankingStats_BuildCharaTable(&usage, ThreeAndFiveOut());
  EXPECT_EQ(usage.total, 20);
  EXPECT_EQ(usage.entries[2].share, 3000);
}

TEST(RankingStats, TheDiagramsPairsAddUpToAHundredAndRowsRankByTheirTotals) {
  MatchupDiagramRecord diagram;
  RankingStats_Reset(nullptr, &diagram);
  for (const MatchupRow& row : diagram.rows) ASSERT_EQ(row.total, 50);
  diagram.rows[0].values[1] = 70;  // above the diagonal: it holds
  diagram.rows[1].values[0] = 10;  // below: made 100 - 70
  diagram.rows[1].values[3] = 90;  // against an excluded one: even
  diagram.rows[3].values[4] = 80;  // an excluded row: all even
  RankingStats_BuildMatchupDiagram(&diagram, ThreeAndFiveOut());
  EXPECT_EQ(diagram.rows[1].values[0], 30);
  EXPECT_EQ(diagram.rows[1].values[3], 50);
  EXPECT_EQ(diagram.rows[4].values[3], 50);
  EXPECT_EQ(diagram.rows[3].rank, kRankExcluded);
  EXPECT_EQ(diagram.rows[3].total, 50);
  // 30 rows count: each total is over the 29 others.
  EXPECT_EQ(diagram.rows[0].total, 70 + 28 * 50);
  EXPECT_EQ(diagram.rows[1].total, 30 + 28 * 50);
  EXPECT_EQ(diagram.rows[2].total, 29 * 50);
  EXPECT_EQ(diagram.rows[0].rank, 0);
  EXPECT_EQ(diagram.rows[2].rank, 1);
  EXPECT_EQ(diagram.rows[4].rank, 1) << "equal totals share a rank";
  EXPECT_EQ(diagram.rows[1].rank, 29);
  EXPECT_EQ(diagram.order[0], 0);
  EXPECT_EQ(diagram.order[1], 2);
  EXPECT_EQ(diagram.order[2], 4);
  EXPECT_EQ(diagram.order[29], 1);
  EXPECT_EQ(diagram.order[30], 3);
  EXPECT_EQ(diagram.order[31], 5);
}

// The usage page lists every character a player may choose, played or not;
// a slot the table does not have stays off it.
TEST(RankingStats, TheUsageStatisticsRankEveryChoosableCharacter) {
  battle::CBtlCharaTable& table = battle::BtlCharaTable();
  const std::vector<battle::CBtlCharaTableEntry> kept = table.entries;
  table.entries.assign(3, battle::CBtlCharaTableEntry{});
  for (int32_t c : {0, 2}) {
    table.entries[static_cast<size_t>(c)].valid = 1;
    table.entries[static_cast<size_t>(c)].chara_no = c;
  }
  save::sysdata::Reset();
  save::sysdata::Chara(2)->use_count = 3;
  UsageStats stats;
  RankingStats_BuildUsageTable(&stats);
  EXPECT_EQ(stats[2].place, 0);
  EXPECT_EQ(stats[2].share, 10000);
  EXPECT_EQ(stats[0].place, 1) << "never played, still ranked";
  EXPECT_EQ(stats[0].count, 0);
  EXPECT_EQ(stats[1].place, kNotListed);
  CListCharaUsage list;
  EXPECT_EQ(list.Build(&stats), 2);
  table.entries = kept;
  save::sysdata::Reset();
}

constexpr int kRankLeft = 0x25, kRankRight = 0x27;
constexpr int kRankDecide = 'X', kRankCancel = 'Z';

class RankingSceneFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
    RankingScene().Reset();
    scene::g_SceneControl.scene_no = scene::scene_no::kRanking;
    core::SceneEntryCode = 1;
  }
  void TearDown() override {
    RankingScene().Reset();
    core::SceneEntryCode = 0;
    input::ResetKeyboardContext();
  }
  static void Frame(std::initializer_list<int> keys) {
    uint8_t bytes[256] = {};
    for (int k : keys) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
    RankingScene().Update();
  }
};

TEST_F(RankingSceneFlow, PagesTurnBothWaysAndWrap) {
  Frame({});
  EXPECT_EQ(RankingScene().CurrentPage(), kPageScore);
  Frame({kRankLeft});
  EXPECT_EQ(RankingScene().CurrentPage(), kPageDiagram);
  Frame({});
  Frame({kRankRight});
  EXPECT_EQ(RankingScene().CurrentPage(), kPageScore);
  Frame({});
  Frame({kRankRight});
  EXPECT_EQ(RankingScene().CurrentPage(), kPageVsWin);
  // Twenty updates fade the page in from black.
  for (int i = 0; i < 20; ++i) Frame({});
  EXPECT_EQ(RankingScene().FadeAlpha(), 0.0f);
}

// The backdrop's noise: one of five flickers at once on entry, shown for
// its cells (three frames each), then another 30 to 89 frames later.
TEST_F(RankingSceneFlow, TheBackdropFlickersAtOnceAndAgainWithinNinetyFrames) {
  core::SetDataRoot(GAME_DATA_ROOT);
  RankingScene().Reset();
  core::SceneEntryCode = 1;
  Frame({});
  const int32_t first = RankingScene().ShownNoise();
  ASSERT_GE(first, 0) << "no flicker on the first frame (is the backdrop's picture there?)";
  const int32_t wait = RankingScene().NoiseCountdown();
  EXPECT_GE(wait, 30);
  EXPECT_LE(wait, 89);
  for (int32_t f = 0; f < 13; ++f) Frame({});
  EXPECT_EQ(RankingScene().ShownNoise(), -1) << "a flicker lasts at most four cells of three frames";
  for (int32_t f = 13; f < wait; ++f) Frame({});
  EXPECT_EQ(RankingScene().ShownNoise(), -1);
  Frame({});
  EXPECT_GE(RankingScene().ShownNoise(), 0) << "the next flicker, " << wait + 1 << " frames after the first";
  core::SetDataRoot(".");
}

TEST_F(RankingSceneFlow, AnEarlyDecideLeavesOnTheSixtySecondFrame) {
  Frame({kRankDecide});
  for (int frame = 2; frame < 62; ++frame) {
    Frame({});
    ASSERT_TRUE(RankingScene().HasBody()) << frame;
  }
  Frame({});
  EXPECT_FALSE(RankingScene().HasBody());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kBootSequence);
  EXPECT_EQ(core::SceneEntryCode, 1);
}

TEST_F(RankingSceneFlow, CancelStartsAgainOnTheFirstPageAndLosesToDecide) {
  Frame({});
  Frame({kRankRight});
  Frame({});
  Frame({kRankCancel});
  EXPECT_FALSE(RankingScene().HasBody());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kRanking);
  Frame({});
  EXPECT_EQ(RankingScene().CurrentPage(), kPageScore);
  EXPECT_FLOAT_EQ(RankingScene().FadeAlpha(), 0.95f);
  // Decide and cancel together: the scene leaves, it does not restart.
  Frame({kRankDecide, kRankCancel});
  for (int i = 0; i < 70 && RankingScene().HasBody(); ++i) Frame({});
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kBootSequence);
}


// The scene's frames as values: the pads come in as the frame's menu input,
// what the scene decides comes back from its step, and the scene number is
// left for the dispatcher to store.
class RankingSceneSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    RankingScene().Reset();
    scene::g_SceneControl.scene_no = scene::scene_no::kRanking;
    core::SceneEntryCode = 1;
  }
  void TearDown() override {
    RankingScene().Reset();
    core::SceneEntryCode = 0;
  }
  static scene::SceneChange Step(const scene::MenuInput& frame = {}) { return RankingScene().Step(frame); }
  static scene::MenuInput Pushed(int32_t pad, bool decide, bool cancel) {
    scene::MenuInput frame;
    frame.pad[pad].decide = decide;
    frame.pad[pad].cancel = cancel;
    return frame;
  }
};

// The rankings ask the session they were built with: once that breaks, the
// session is left, the pages go and nothing else is handed back.
TEST_F(RankingSceneSteps, ABrokenSessionTheyWereBuiltWithEndsTheRankings) {
  test_support::FakeSceneOnline online;
  CScene_Ranking rankings(online);
  EXPECT_EQ(rankings.Step({}), scene::SceneChange::Stay());
  EXPECT_TRUE(rankings.HasBody());
  EXPECT_EQ(online.leaves, 0);
  online.broken = true;
  EXPECT_EQ(rankings.Step(Pushed(0, false, true)), scene::SceneChange::Stay()) << "the cancel is not acted on";
  EXPECT_EQ(online.leaves, 1);
  EXPECT_FALSE(rankings.HasBody());
}

TEST_F(RankingSceneSteps, ADecideHandsBackTheBootSequenceOnTheSixtySecondFrame) {
  EXPECT_EQ(Step(Pushed(1, true, false)), scene::SceneChange::Stay());
  for (int frame = 2; frame < 62; ++frame) ASSERT_EQ(Step(), scene::SceneChange::Stay()) << frame;
  EXPECT_EQ(Step(), scene::SceneChange::Enter(scene::scene_no::kBootSequence, 1));
  EXPECT_FALSE(RankingScene().HasBody());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kRanking);
  EXPECT_EQ(core::SceneEntryCode, 0);
}

TEST_F(RankingSceneSteps, CancelHandsBackTheRankingToStartAgainAndDecideWinsOverIt) {
  Step();
  EXPECT_EQ(Step(Pushed(0, false, true)), scene::SceneChange::Enter(scene::scene_no::kRanking, 1));
  EXPECT_FALSE(RankingScene().HasBody());
  EXPECT_EQ(core::SceneEntryCode, 0);
  core::SceneEntryCode = 1;
  Step();
  // Decide and cancel on the two pads at once: the scene leaves, in time.
  scene::MenuInput both = Pushed(0, false, true);
  both.pad[1].decide = true;
  EXPECT_EQ(Step(both), scene::SceneChange::Stay());
  EXPECT_TRUE(RankingScene().HasBody());
  scene::SceneChange change;
  for (int i = 0; i < 70 && change.Stays(); ++i) change = Step();
  EXPECT_EQ(change, scene::SceneChange::Enter(scene::scene_no::kBootSequence, 1));
}

TEST_F(RankingSceneSteps, TheSecondPadsDirectionWinsOverTheFirstsAndOtherPadsAreNotRead) {
  Step();
  scene::MenuInput frame;
  frame.pad[0].entered = 6;
  frame.pad[1].entered = 4;
  Step(frame);
  EXPECT_EQ(RankingScene().CurrentPage(), kPageDiagram);
  Step();
  scene::MenuInput far_pads;
  far_pads.pad[2].entered = 6;
  far_pads.pad[3].decide = true;
  far_pads.pad[3].cancel = true;
  EXPECT_EQ(Step(far_pads), scene::SceneChange::Stay());
  EXPECT_EQ(RankingScene().CurrentPage(), kPageDiagram);
  EXPECT_TRUE(RankingScene().HasBody());
}

}  // namespace

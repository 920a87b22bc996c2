// The arcade menu (scene 6): each pending single-play kind made current with
// its route and its way into the battle preparation, the timed training's
// seconds, the route picker's wrap, the character list's steps and the way
// back to the title.
#include "menus/arcade_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_game_folder.h"
#include "battle/records/battle_random.h"
#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "battle/records/input_log.h"
#include "battle/side_timer.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/script_host.h"
#include "core/settings.h"
#include "gfx/draw_list.h"
#include "save/player_result.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "battle/battle_state.h"
#include "menus_null_hosts.h"

using namespace menus;
using namespace core;
using namespace battle;
using namespace scene;

namespace {

// Four characters; c2 cannot be selected. c0's routes: three arcade battles,
// four score-attack stages.
constexpr const char* kCharaTable = R"(Chara_Table <- { Status = [
  { name_short = "c0", name_long = "L0", name_str = "S0", order = 1 },
  { name_short = "c1", name_long = "L1", name_str = "S1", order = 2, stage = 7 },
  { name_short = "c2", name_long = "L2", name_str = "S2", order = 3, unselect = 1 },
  { name_short = "c3", name_long = "L3", name_str = "S3", order = 4 },
], SelectTable = [[0, 1, 3]], SelectDefault = [0, 1] };)";
constexpr const char* kRoutes = R"(Stage_Table <- { List = [ { InvalidCharaList = [], StageTable = [
  { enemy = "c1", bg = 1 }, { enemy = "c3", bg = 1 }, { enemy = "c1", bg = 1, boss = 1 } ] } ] }
ScoreAttack_Table <- { List = [ { InvalidCharaList = [], StageTable = [
  { enemy = "c3", bg = 1 }, { enemy = "c1", bg = 1 }, { enemy = "c3", bg = 1 }, { enemy = "c1", bg = 1 } ] } ] }
)";

class ArcadeMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_info_[0] = BtlState().BtlPcInfo[0];
    saved_info_[1] = BtlState().BtlPcInfo[1];
    saved_setting_ = g_BtlSetting;
    ResetSceneGlobals();
    folder_.Put("System/BtlCharaTbl.txt", kCharaTable);
    folder_.Put("BattleRes/BattleTable/battle_table_c0.txt", kRoutes);
    CSquirrel vm(1024);
    ASSERT_TRUE(CBtlCharaTable_Load(&BtlCharaTable(), &vm));
    g_BtlSceneWords = BtlSceneWords{};
    BtlState().BtlPcInfo[0].chara_no = 0;
    BtlState().BtlPcInfo[0].colour = 3;
    BtlState().BtlPcInfo[0].ResetMatch(1);
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 64, 4096);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  void TearDown() override {
    AcMenuScene_Release();
    tutorial::LessonLauncher().Release(0);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    CBtlCharaTable_Release(&BtlCharaTable());
    BtlState().BtlPcInfo[0] = saved_info_[0];
    BtlState().BtlPcInfo[1] = saved_info_[1];
    g_BtlSetting = saved_setting_;
    g_BtlSceneWords = BtlSceneWords{};
    ResetSceneGlobals();
  }
  // Scene 6 entered with `pending` as the pending kind.
  static void Enter(int32_t pending) {
    g_BtlSetting.ResetMode(pending);
    g_SceneControl.scene_no = scene_no::kArcadeMenu;
    SceneEntryCode = 1;
  }
  // Frames until the scene leaves scene 6 (or `max` of them).
  static int RunUntilLeft(int max = 200) {
    for (int frame = 1; frame <= max; ++frame) {
      // The hint sets load on the lesson launcher's thread: a frame of the
      // game lasts long enough for it, these frames do not.
      if (tutorial::LessonLauncher().IsLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      menus_test::RunAcMenu();
      if (g_SceneControl.scene_no != scene_no::kArcadeMenu) return frame;
    }
    return -1;
  }

  TempGameFolder folder_;
  CBtlPcInfo saved_info_[2];
  CBtlSetting saved_setting_;
};

// The arcade: never seen, the route built on the first frame, the battle
// preparation entered with code 1 and neither of its talk flags.
TEST_F(ArcadeMenuTest, PendingArcadeLeavesOnItsFirstFrameWithTheRouteBuilt) {
  BtlState().BtlPcInfo[0].route_index = 2;
  g_SceneWords.vs_start_words[0] = 1;
  g_SceneWords.vs_start_words[1] = 1;
  Enter(kSinglePlayNormal);
  EXPECT_EQ(RunUntilLeft(), 1);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kVsScreen);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(g_SceneWords.vs_start_words[0], 0);
  EXPECT_EQ(g_SceneWords.vs_start_words[1], 0);
  EXPECT_EQ(AcMenuScene_Get(), nullptr);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlayNormal);
  EXPECT_EQ(g_BtlSetting.GetPendingKind(), kSinglePlayNone);
  const CBtlPcInfo& info = BtlState().BtlPcInfo[0];
  EXPECT_EQ(info.single_play_kind, kSinglePlayNormal);
  EXPECT_EQ(info.route_index, 0) << "a new route starts at its first battle";
  ASSERT_EQ(info.stage_route.loaded, 1);
  ASSERT_EQ(info.stage_route.count, 3);
  EXPECT_EQ(info.stage_route.entries[0].enemy, 1);
  EXPECT_EQ(info.stage_route.entries[2].boss, 1);
}

// Each kind the scene serves without a screen, by what it leaves behind.
TEST_F(ArcadeMenuTest, EachPendingKindBecomesCurrentWithItsOwnSetUp) {
  struct Case {
    int32_t pending, current, flag0, flag1, stage_word;
  };
  const Case cases[] = {
      {kSinglePlayTrainingAC, kSinglePlayTrainingAC, 0, 0, 9},
      {6, kSinglePlayNormal, 1, 0, 4},
      {7, kSinglePlayNormal, 0, 1, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    Enter(c.pending);
    g_BtlSetting.stored_cpu_level = 9;
    EXPECT_EQ(RunUntilLeft(), 1) << c.pending;
    EXPECT_EQ(g_SceneControl.scene_no, scene_no::kVsScreen) << c.pending;
    EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), c.current) << c.pending;
    EXPECT_EQ(g_BtlSetting.GetPendingKind(), kSinglePlayNone) << c.pending;
    EXPECT_EQ(g_BtlSetting.arcade_variant[0], c.flag0) << c.pending;
    EXPECT_EQ(g_BtlSetting.arcade_variant[1], c.flag1) << c.pending;
    EXPECT_EQ(g_BtlSetting.stored_cpu_level, c.stage_word) << c.pending;
    TearDown();
  }
}

// Score attack loads its hints through the lesson launcher first, builds its
// route from its own table and keeps it in table order.
TEST_F(ArcadeMenuTest, ScoreAttackLoadsItsHintsAndKeepsItsRouteInTableOrder) {
  Enter(kSinglePlayScoreAttack);
  menus_test::RunAcMenu();
  ASSERT_NE(AcMenuScene_Get(), nullptr) << "the hints load before it leaves";
  menus_test::RunAcMenu();
  const tutorial::CTutorialMenuLesson& launcher = tutorial::LessonLauncher();
  EXPECT_EQ(launcher.lesson_set, -2);
  EXPECT_EQ(launcher.priority, 999);
  EXPECT_EQ(launcher.play_kind, 2);
  EXPECT_EQ(launcher.fade_kind, 0);
  EXPECT_EQ(launcher.start_at_once, 1);
  EXPECT_GT(RunUntilLeft(), 0);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kVsScreen);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlayScoreAttack);
  const CBtlStageTable& route = BtlState().BtlPcInfo[0].stage_route;
  ASSERT_EQ(route.count, 4);
  EXPECT_EQ(route.entries[0].enemy, 3);
  EXPECT_EQ(route.entries[1].enemy, 1);
}

// Survival with no route to change: no entry is replaced, the kind is still
// made current.
TEST_F(ArcadeMenuTest, SurvivalWithAnEmptyRouteStillBecomesCurrent) {
  BtlState().BtlPcInfo[0].chara_no = 3;  // c3 has no route file
  Enter(kSinglePlaySurvival);
  EXPECT_GT(RunUntilLeft(), 0);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlaySurvival);
  EXPECT_EQ(BtlState().BtlPcInfo[0].stage_route.loaded, 0);
}

// A survival run's route carries its kind: each won fight counts a win
// (and the beaten opponent joins the list); an arcade route counts none.
TEST_F(ArcadeMenuTest, ASurvivalRunCountsItsWonFights) {
  for (const int32_t kind : {kSinglePlaySurvival, kSinglePlayNormal}) {
    SetUp();
    Enter(kind);
    EXPECT_GT(RunUntilLeft(), 0) << kind;
    CBtlPcInfo& info = BtlState().BtlPcInfo[0];
    info.AddRoundTime(0);
    info.AddRoundTime(0);
    EXPECT_EQ(info.survival_wins, kind == kSinglePlaySurvival ? 2 : 0) << kind;
    TearDown();
  }
}

// Survival's first battle is against an opponent drawn from the select grid
// (never one kept out of it), on stage 0: the route's first entry is
// replaced, the rest stay; over a few seeds every grid character comes up.
TEST_F(ArcadeMenuTest, SurvivalDrawsItsFirstOpponentFromTheGrid) {
  std::vector<int32_t> drawn;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SetUp();
    MasterRandSeed(seed);
    // The route the light select left: three battles, the first a boss on
    // stage 1.
    CBtlStageTable& prepared = BtlState().BtlPcInfo[0].stage_route;
    prepared.loaded = 1;
    prepared.count = 3;
    for (int32_t i = 0; i < 3; ++i) {
      prepared.entries[i].enemy = i == 1 ? 3 : 1;
      prepared.entries[i].bg = 1;
    }
    prepared.entries[0].boss = 1;
    Enter(kSinglePlaySurvival);
    EXPECT_GT(RunUntilLeft(), 0);
    const CBtlStageTable& route = BtlState().BtlPcInfo[0].stage_route;
    ASSERT_EQ(route.count, 3);
    EXPECT_EQ(route.entries[0].bg, 0);
    EXPECT_EQ(route.entries[0].boss, 0);
    EXPECT_EQ(route.entries[1].enemy, 3) << "only the first battle is drawn";
    EXPECT_NE(route.entries[0].enemy, 2) << "c2 is no select grid character";
    if (std::find(drawn.begin(), drawn.end(), route.entries[0].enemy) == drawn.end())
      drawn.push_back(route.entries[0].enemy);
    TearDown();
  }
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<int32_t>{0, 1, 3}));
}

// The timed training's seconds by the option; one outside the table plays
// the default rather than reading past it.
TEST(ArcadeMenuTraining, SecondsByOptionAndOutsideTheTableTheDefault) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 600}, {1, 240}, {2, 360}, {4, 600},
                                                          {7, 1200}, {8, 600}, {9, 600}, {-1, 600}};
  for (const auto& [option, seconds] : cases) EXPECT_EQ(AcMenu_TrainingSeconds(option), seconds) << option;
}

TEST_F(ArcadeMenuTest, TheTimedTrainingKeepsTheSideAndTheOpponentAndTakesItsStage) {
  const int32_t kept = GetSystemSettings().Battle.SideTimer;
  GetSystemSettings().Battle.SideTimer = 7;
  Enter(kSinglePlayTrainingAC);
  menus_test::RunAcMenu();
  const SideTimer& t = BtlState().BtlPcInfo[0].timer;
  EXPECT_EQ(t.totalFrames, 1200 * 60);
  EXPECT_EQ((std::vector<int32_t>{t.words[0], t.words[1], t.words[2], t.words[3], t.words[4]}),
            (std::vector<int32_t>{0, 0, 3, 3, 0}));
  EXPECT_EQ(BtlState().BtlPcInfo[0].training_stage, 0);
  GetSystemSettings().Battle.SideTimer = kept;
}

// A timed training starts afresh: the training settings are reset through
// the shell's host and the dummy's ten recording slots are emptied, so that
// nothing of the last training session's dummy carries into it.
TEST_F(ArcadeMenuTest, TheTimedTrainingResetsTheDummySettingsAndItsSlots) {
  struct CountingHost : AcMenuPlateHost {
    void Load(int32_t) override {}
    void Draw(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Release() override {}
    void ResetTrainingSettings() override { ++resets; }
    int resets = 0;
  } host;
  menus_test::TestPlates() = &host;
  InputLog& log = InputLog_Get(kInputLogDummy);
  log.slots[0].length = 40;
  log.slots[9].length = 8;
  Enter(kSinglePlayTrainingAC);
  menus_test::RunAcMenu();
  EXPECT_EQ(host.resets, 1);
  for (int32_t slot = 0; slot < kInputLogSlots; ++slot) EXPECT_EQ(InputLog_SlotFrames(kInputLogDummy, slot), 0) << slot;
  menus_test::TestPlates() = &menus_test::NullPlates();
  // Any other kind leaves the training as it is.
  SetUp();
  menus_test::TestPlates() = &host;
  log.slots[0].length = 40;
  Enter(kSinglePlayNormal);
  menus_test::RunAcMenu();
  EXPECT_EQ(host.resets, 1);
  EXPECT_EQ(InputLog_SlotFrames(kInputLogDummy, 0), 10);
  InputLog_ClearSlot(kInputLogDummy, 0);
  menus_test::TestPlates() = &menus_test::NullPlates();
}

// The route picker: a route of two entries stays; left from the first goes
// to the entry before the last; the last is never picked.
TEST_F(ArcadeMenuTest, TheRoutePickerWrapsAndNeverPicksTheLastEntry) {
  Enter(kSinglePlayNone);
  menus_test::RunAcMenu();
  CScene_AcMenu& m = *AcMenuScene_Get();
  CBtlStageTable& route = BtlState().BtlPcInfo[0].stage_route;
  route.loaded = 1;
  route.count = 2;
  m.MoveRouteCursor(1);
  EXPECT_EQ(m.picked, 0);
  route.count = 5;
  m.MoveRouteCursor(-1);
  EXPECT_EQ(m.picked, 3);
  m.MoveRouteCursor(1);
  EXPECT_EQ(m.picked, 0);
  route.loaded = 0;
  m.MoveRouteCursor(1);
  EXPECT_EQ(m.picked, 0) << "no route: nothing to move";
}

TEST_F(ArcadeMenuTest, TheCharacterListSkipsWhatCannotBePickedAndWraps) {
  EXPECT_EQ(AcMenu_StepCharaList(1, 1), 3);
  EXPECT_EQ(AcMenu_StepCharaList(3, 1), 0);
  EXPECT_EQ(AcMenu_StepCharaList(0, -1), 3);
  EXPECT_EQ(AcMenu_StepCharaList(3, -1), 1);
  CBtlCharaTable_Release(&BtlCharaTable());
  EXPECT_EQ(AcMenu_StepCharaList(2, 1), 2) << "nothing to pick: the character stays";
}

// With nothing pending the menu is shown; picking the training leaves with
// the opponent's timer and home stage.
TEST_F(ArcadeMenuTest, TheTrainingRowPicksAnOpponentAndLeavesWithIt) {
  Enter(kSinglePlayNone);
  for (int i = 0; i < 40; ++i) menus_test::RunAcMenu();
  CScene_AcMenu& m = *AcMenuScene_Get();
  ASSERT_EQ(m.state, kAcMenuRows);
  m.action = kAcActionTimedTraining;
  m.picked = 1;
  m.state = kAcMenuLeave;
  EXPECT_EQ(RunUntilLeft(), 31) << "333 a frame from clear, then held at full";
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kVsScreen);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlayTrainingAC);
  EXPECT_EQ(BtlState().BtlPcInfo[0].timer.words[4], 1);
  EXPECT_EQ(BtlState().BtlPcInfo[0].training_stage, 7);
}

// Cancel's question: no closes it and the menu goes on; yes fades to black
// in 30 frames and leaves for the title.
TEST_F(ArcadeMenuTest, CancelAskedNoStaysAndYesLeavesForTheTitle) {
  Enter(kSinglePlayNone);
  for (int i = 0; i < 40; ++i) menus_test::RunAcMenu();
  CScene_AcMenu& m = *AcMenuScene_Get();
  m.OpenReturnTitleDialog();
  ASSERT_TRUE(m.dialog);
  m.dialog->state = kDlgIdle;
  m.dialog->result = kDlgResultNegative;
  menus_test::RunAcMenu();
  EXPECT_FALSE(m.dialog);
  EXPECT_EQ(m.state, kAcMenuRows);
  m.OpenReturnTitleDialog();
  m.dialog->state = kDlgIdle;
  m.dialog->result = kDlgResultPositive;
  EXPECT_EQ(RunUntilLeft(), 31) << "the answer's frame, then 30 frames of fade";
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kTitle);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(g_SceneControl.title_return, 1);
  EXPECT_EQ(AcMenuScene_Get(), nullptr);
}

// The player plate: loaded for the active side only when the menu shows,
// drawn every frame at (64, 512) over the header's fade-in at priority 513
// unless the side's profile slot hides it, freed when the scene ends.
struct RecordingPlateHost : AcMenuPlateHost {
  std::vector<int32_t> loads;
  struct DrawSeen {
    int32_t side, x, y, alpha, priority;
  };
  std::vector<DrawSeen> draws;
  int releases = 0;
  void Load(int32_t side) override { loads.push_back(side); }
  void Draw(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t priority) override {
    draws.push_back({side, x, y, alpha, priority});
  }
  void Release() override { ++releases; }
  void ResetTrainingSettings() override {}
};

TEST_F(ArcadeMenuTest, TheActivePlayersPlateShowsUnderTheMenuAndGoesWithIt) {
  RecordingPlateHost host;
  menus_test::TestPlates() = &host;
  // A kind the scene acts on at once shows no plate and loads none.
  Enter(kSinglePlayNormal);
  RunUntilLeft();
  EXPECT_TRUE(host.loads.empty());
  EXPECT_TRUE(host.draws.empty());
  EXPECT_EQ(host.releases, 0);
  // The menu of player 2.
  g_BtlSceneWords.active_player = 1;
  BtlState().BtlPcInfo[1].chara_no = 3;
  Enter(kSinglePlayNone);
  menus_test::RunAcMenu();
  EXPECT_EQ(host.loads, std::vector<int32_t>{1});
  ASSERT_EQ(host.draws.size(), 1u);
  EXPECT_EQ(host.draws[0].side, 1);
  EXPECT_EQ(host.draws[0].x, 64);
  EXPECT_EQ(host.draws[0].y, 512);
  EXPECT_EQ(host.draws[0].priority, 513);
  for (int i = 0; i < 40; ++i) menus_test::RunAcMenu();
  EXPECT_EQ(host.draws.back().alpha, 255) << "faded in with the header";
  EXPECT_LT(host.draws[1].alpha, host.draws[20].alpha);
  save::GetProfileSlot(1).plate_hidden = 1;
  const size_t drawn = host.draws.size();
  menus_test::RunAcMenu();
  EXPECT_EQ(host.draws.size(), drawn) << "the profile slot hides it";
  save::GetProfileSlot(1).plate_hidden = 0;
  AcMenuScene_Get()->state = kAcMenuLeave;
  RunUntilLeft();
  EXPECT_EQ(host.releases, 1);
  EXPECT_EQ(host.loads.size(), 1u);
  menus_test::TestPlates() = &menus_test::NullPlates();
}

}  // namespace

// A whole training battle of the demo fighters with the training's mode
// host: pausing opens the training menu over a held battle, the menu moves
// with the pausing player's pad, and its restart sets the battle up again
// (the fighters placed again, away from where
// the player walked them); the training menu key opens the menu
// too. Training runs as the training mode (game mode 3).
#include <gtest/gtest.h>

#include <vector>

#include "battle/headless_hosts.h"
#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/objects/battle_camera.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/records/round_timer.h"
#include "battle/base/runner_input.h"
#include "battle/side_timer.h"
#include "battle/data/stage_list.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "support/demo_battle.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "training/pause_menu.h"
#include "training/training.h"
#include "training/training_control.h"
#include "training/training_menu.h"
#include "battle/battle_state.h"
#include "support/battle_host_set.h"
#include "support/use_host.h"

using namespace battle;

namespace {

class TrainingBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    core::g_BtlSetting.SetMode(3, 0);
    test_support::UseHost(&battle::BtlHosts::training, &test_support::TrainingHost());
    test_support::UseHost(&battle::BtlHosts::tutorial, &test_support::LessonHost());
    test_support::UseHost(&battle::BtlHosts::pause_menu, &test_support::PauseMenuHost());
  }
  void TearDown() override {
    training::Training_ResetControl(battle::BtlState());
    test_support::UseHost(&battle::BtlHosts::training, nullptr);
    test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
    test_support::UseHost(&battle::BtlHosts::pause_menu, nullptr);
    core::g_BtlSetting.SetMode(0, 0);
    input::GetPadConfig(0).ResetToDefaults();
  }
  static FrameInput Press(uint8_t direction, uint8_t buttons) {
    FrameInput in;
    in.players[0].direction = direction;
    in.players[0].buttons = buttons;
    return in;
  }
  static int32_t X(int32_t side) { return Btl_GetActiveFighter(side)->pos_x; }
};

TEST_F(TrainingBattle, PauseOpensTheMenuAndItsRestartSetsTheBattleUpAgain) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  const int32_t start_x = X(0);
  // Walk forward for half a second.
  for (int32_t f = 0; f < 30; ++f) b.Step(Press(6, 0));
  ASSERT_NE(X(0), start_x);
  const int32_t walked_x = X(0);

  b.Step(Press(5, kRunnerButtonPause));
  ASSERT_EQ(Btl_GetHoldKind(), 100);
  ASSERT_NE(training::Training_Menu(), nullptr) << "the pause opens the training menu";
  // Held: the fighters stand still whatever the pad says while the menu
  // fades in, and the menu moves its cursor (one entered direction a frame).
  const uint64_t held = b.Checksum();
  for (uint8_t dir : {5, 5, 5, 5, 5, 5, 2, 5, 2, 5, 8, 5}) b.Step(Press(dir, 0));
  EXPECT_EQ(b.Checksum(), held);
  EXPECT_EQ(X(0), walked_x);
  ASSERT_NE(training::Training_Menu(), nullptr);
  EXPECT_EQ(training::Training_Menu()->cursor, 1);
  b.Step(Press(8, 0));
  ASSERT_NE(training::Training_Menu()->CurrentItem(), nullptr);
  EXPECT_EQ(training::Training_Menu()->CurrentItem()->id, training::kTmRestart);

  // Decide: the restart. Once the menu has faded out the battle leaves its
  // pause and sets itself up again, with the fighters back at their start.
  b.Step(Press(5, kRunnerButtonD));
  for (int32_t f = 0; f < 11; ++f) b.Step(Press(5, 0));
  EXPECT_EQ(training::Training_Menu(), nullptr);
  EXPECT_EQ(core::SceneEntryCode, 1);
  b.Step(Press(5, 0));
  EXPECT_EQ(core::SceneEntryCode, 0);
  EXPECT_EQ(Btl_GetHoldKind(), 0);
  EXPECT_NE(X(0), walked_x) << "the fighters are placed again";
  for (int32_t f = 0; f < 10; ++f) b.Step(Press(6, 0));
  EXPECT_NE(X(0), start_x) << "the restarted battle runs";
}

TEST_F(TrainingBattle, TheMenuKeyOpensTheMenuAndCancelGoesOnAsBefore) {
  // The training reset button on the pad's D button, for the test's pad.
  input::GetPadConfig(input::GetPlayerPad(0)).SetAssignment(9, input::kPadFaceA);
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  for (int32_t f = 0; f < 10; ++f) b.Step(Press(6, 0));
  const int32_t x = X(0);
  b.Step(Press(5, kRunnerButtonD));
  ASSERT_EQ(Btl_GetHoldKind(), 100) << "the menu key pauses";
  ASSERT_NE(training::Training_Menu(), nullptr);
  EXPECT_EQ(X(0), x) << "the key's frame simulates nothing";
  for (int32_t f = 0; f < 6; ++f) b.Step(Press(5, 0));
  // Cancel: the menu closes as continue and the battle goes on.
  b.Step(Press(5, kRunnerButtonC));
  for (int32_t f = 0; f < 11; ++f) b.Step(Press(5, 0));
  EXPECT_EQ(training::Training_Menu(), nullptr);
  b.Step(Press(5, 0));
  EXPECT_EQ(Btl_GetHoldKind(), 0);
  EXPECT_EQ(core::SceneEntryCode, 0);
  for (int32_t f = 0; f < 10; ++f) b.Step(Press(6, 0));
  EXPECT_NE(X(0), x);
}

// Where both fighters stand and face, frame by frame.
struct Placement {
  int32_t x[2], y[2], facing[2];
  bool operator==(const Placement&) const = default;
};
Placement Place() {
  Placement p{};
  for (int32_t side = 0; side < 2; ++side) {
    const PLAYER_DATA* f = Btl_GetActiveFighter(side);
    p.x[side] = f->pos_x;
    p.y[side] = f->pos_y;
    p.facing[side] = f->muki;
  }
  return p;
}

// A restart sets the fighters up where the first start did, and they go
// through the same frames of their start.
TEST_F(TrainingBattle, ARestartPlacesTheFightersAsTheFirstStartDid) {
  constexpr int32_t kFrames = 40;
  DemoBattle b;
  ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  std::vector<Placement> first;
  for (int32_t f = 0; f < kFrames; ++f) {
    b.Step(Press(5, 0));
    first.push_back(Place());
  }
  b.WaitForFight();
  for (int32_t f = 0; f < 30; ++f) b.Step(Press(6, 0));
  b.Step(Press(5, kRunnerButtonPause));
  ASSERT_NE(training::Training_Menu(), nullptr);
  for (int32_t f = 0; f < 6; ++f) b.Step(Press(5, 0));
  ASSERT_EQ(training::Training_Menu()->CurrentItem()->id, training::kTmRestart);
  b.Step(Press(5, kRunnerButtonD));
  for (int32_t f = 0; f < 11; ++f) b.Step(Press(5, 0));
  ASSERT_EQ(core::SceneEntryCode, 1);
  for (int32_t f = 0; f < kFrames; ++f) {
    b.Step(Press(5, 0));
    const Placement now = Place();
    const Placement& then = first[static_cast<size_t>(f)];
    ASSERT_EQ(now, then) << "frame " << f << " after the start: side 0 at " << now.x[0] << " (first start "
                         << then.x[0] << "), side 1 at " << now.x[1] << " (" << then.x[1] << ")";
  }
}

// Two stages with nothing to draw, the second narrower.
constexpr const char* kTwoStages = R"(BgList <- {
  Bg_001 = { StageW = 2560 },
  Bg_002 = { StageW = 1600 },
  BgSelectList = [1, 2],
};)";

// What a training restart asks the battle's presentation for.
class StageMusicLog : public HeadlessPresenter {
 public:
  void LoadStage(int32_t index) override { stages.push_back(index); }
  void PlayBgm(int32_t number) override { music.push_back(number); }
  std::vector<int32_t> stages;
  std::vector<int32_t> music;
};

// Chooses a stage and a music piece on the open menu's fighters page (the
// piece is offered for the test when the music list does not hold it).
bool PickStageAndMusic(int32_t stage, int32_t music) {
  training::CTrainingMenuCS* menu = training::Training_MenuForTest();
  if (menu == nullptr) return false;
  training::TrainingMenuRow* stage_row = menu->FindItem(training::kTmStage);
  training::TrainingMenuRow* music_row = menu->FindItem(training::kTmBgm);
  if (stage_row == nullptr || music_row == nullptr) return false;
  stage_row->SetValue(stage);
  music_row->choices.push_back(training::TrainingMenuChoice{"test piece", "", music, music});
  music_row->SetValue(music);
  return stage_row->Value() == stage && music_row->Value() == music;
}

// The restart with the menu's choices: the stage and the music chosen on
// the menu's pages are those the battle runs with once it is set up again;
// with the same fighters it is set up again at once.
TEST_F(TrainingBattle, TheRestartWithTheMenusChoicesRunsOnTheChosenStageAndMusic) {
  training::TrainingSettingsBlock& block = training::TrainingSetting().block;
  // The list, the music word, the presenter and the menu's choices go back
  // to what the other tests expect, whatever this one ends with.
  struct Restore {
    training::TrainingSettingsBlock& block;
    training::TrainingSettingsBlock kept;
    ~Restore() {
      block = kept;
      test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
      BattleBgmNumber_Set(-1);
      BtlBg_SetCurrent(-1);
      BtlBg_FreeList();
    }
  } restore{block, block};
  BgList_LoadText(kTwoStages);
  BtlBg_SetCurrent(1);
  BattleBgmNumber_Set(3);
  StageMusicLog view;
  test_support::UseHost(&battle::BtlHosts::presenter, &view);
  {
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    for (int32_t f = 0; f < 5; ++f) b.Step(Press(5, 0));
    EXPECT_EQ(BtlState().BtlCamera.stage_width, 2560);
    b.Step(Press(5, kRunnerButtonPause));
    ASSERT_NE(training::Training_Menu(), nullptr);
    // The menu's choices start from the battle as it runs.
    EXPECT_EQ(block.changeStage, 1);
    EXPECT_EQ(block.changeBgm, 3);
    EXPECT_EQ(block.changeChara1P, BtlState().BtlPcInfo[0].chara_no);
    EXPECT_EQ(block.changeChara2P, BtlState().BtlPcInfo[1].chara_no);
    // The player picks the second stage and music 7 on the menu's page and
    // closes the menu: a close with a changed stage or music is that
    // change, without a question.
    for (int32_t f = 0; f < 6; ++f) b.Step(Press(5, 0));
    ASSERT_TRUE(PickStageAndMusic(2, 7));
    b.Step(Press(5, kRunnerButtonC));
    for (int32_t f = 0; f < 12 && training::Training_Menu() != nullptr; ++f) b.Step(Press(5, 0));
    EXPECT_EQ(training::Training_Menu(), nullptr);
    EXPECT_EQ(core::SceneEntryCode, 1) << "the same fighters: set up again where it runs";
    EXPECT_FALSE(training::Training_SideNeedsReload(0));
    EXPECT_FALSE(training::Training_SideNeedsReload(1));
    EXPECT_EQ(view.stages, std::vector<int32_t>{2});
    EXPECT_EQ(view.music, std::vector<int32_t>{7});
    b.Step(Press(5, 0));
    EXPECT_EQ(core::SceneEntryCode, 0);
    EXPECT_EQ(Btl_GetHoldKind(), 0);
    EXPECT_EQ(BtlBg_GetCurrentIndex(), 2);
    EXPECT_EQ(BattleBgmNumber_Get(), 7);
    for (int32_t f = 0; f < 5; ++f) b.Step(Press(5, 0));
    EXPECT_EQ(BtlState().BtlCamera.stage_width, 1600) << "the battle runs on the chosen stage";
    // Music 0 keeps what the battle plays; the choice learns what that is.
    b.Step(Press(5, kRunnerButtonPause));
    ASSERT_NE(training::Training_Menu(), nullptr);
    EXPECT_EQ(block.changeStage, 2);
    for (int32_t f = 0; f < 6; ++f) b.Step(Press(5, 0));
    ASSERT_TRUE(PickStageAndMusic(2, 0));
    b.Step(Press(5, kRunnerButtonC));
    for (int32_t f = 0; f < 12 && training::Training_Menu() != nullptr; ++f) b.Step(Press(5, 0));
    EXPECT_EQ(view.stages, std::vector<int32_t>{2}) << "a stage already current is not loaded again";
    EXPECT_EQ(view.music, std::vector<int32_t>{7});
    EXPECT_EQ(block.changeBgm, 7);
    EXPECT_EQ(BattleBgmNumber_Get(), 7);
  }
}

// The arcade-style training (single play of the training kind) pauses into
// the training menu, not the single-play pause menu.
TEST_F(TrainingBattle, TheArcadeTrainingPausesIntoTheTrainingMenu) {
  core::g_BtlSetting.SetMode(0, core::kSinglePlayTrainingAC);
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  b.Step(Press(5, kRunnerButtonPause));
  ASSERT_EQ(Btl_GetHoldKind(), 100);
  EXPECT_NE(training::Training_Menu(), nullptr);
  EXPECT_FALSE(training::BtlPauseMenu_IsOpen());
  // Once the menu shows whole a press is the menu's (while it fades in, a
  // press in the arcade-style training is its quick restart).
  for (int32_t f = 0; f < 12; ++f) b.Step(Press(5, 0));
  b.Step(Press(5, kRunnerButtonPause));
  for (int32_t f = 0; f < 12; ++f) b.Step(Press(5, 0));
  EXPECT_EQ(training::Training_Menu(), nullptr);
  EXPECT_EQ(Btl_GetHoldKind(), 0);
}

// In the arcade-style training the other side's running side timer counts
// with the battle's stepped frames and the round timer shows it; a pause
// takes nothing off it.
TEST_F(TrainingBattle, TheArcadeTrainingsOtherSideTimerRunsTheRoundTimer) {
  core::g_BtlSetting.SetMode(0, core::kSinglePlayTrainingAC);
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  SideTimer& other = BtlState().BtlPcInfo[1 - core::g_BtlSetting.GetMainSide()].timer;
  SideTimer_Start(&other, 30);
  for (int32_t f = 0; f < 10; ++f) b.Step(Press(5, 0));
  EXPECT_EQ(other.framesLeft, 30 * 60 - 10);
  EXPECT_EQ(RoundTimer_Get().framesLeft, other.framesLeft);
  b.Step(Press(5, kRunnerButtonPause));
  ASSERT_EQ(Btl_GetHoldKind(), 100);
  const int32_t paused_at = other.framesLeft;
  for (int32_t f = 0; f < 5; ++f) b.Step(Press(5, 0));
  EXPECT_EQ(other.framesLeft, paused_at);
  other = SideTimer{};
}

}  // namespace

// A lesson battle of the demo fighters on the demo data set's common
// lessons: the round set-up puts the fighters where the lesson says and
// restarts the lesson's round, and the pause menu's retry sets the round up
// again from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_slots.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/base/rand_state.h"
#include "battle/replay_recorder.h"
#include "battle_script/battle_script.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "select/fighter_load.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "training/pause_menu.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "demo_lesson_world.h"
#include "tutorial/tutorial_menu.h"
#include "battle/battle_state.h"
#include "battle/battle_tables.h"

using namespace core;
using namespace battle;
using namespace tutorial;

namespace {

// The demo set's knock-out mission: start distance 40, a 1,200-frame limit,
// the opponent under the computer.
constexpr int32_t kKnockOutLesson = 4;

class LessonBattleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadDemoLessonWorld(set_));
  }
  void TearDown() override {
    ReleaseDemoLessonWorld();
  }
  // The battle of lesson `index` in game mode `mode`, set up as the battle
  // scene's entry does.
  void StartLesson(int32_t mode, int32_t index) {
    g_BtlSetting.game_mode = mode;
    TutorialManager().Reset(&set_, mode == 4 ? kLessonKindTutorial : kLessonKindChallenge);
    TutorialManager().SelectLessonTalk(0, index);
    SceneEntryCode = 1;
    BattleScene_Update(BtlFrameInput{});
    ASSERT_EQ(SceneEntryCode, 0);
  }
  static void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) BattleScene_Update(BtlFrameInput{});
  }
  CTutorialChara set_;
};

TEST_F(LessonBattleTest, TheRoundSetUpRestartsTheLessonsRound) {
  StartLesson(4, kKnockOutLesson);
  const TutorialRoundState& r = TutorialManager().Round();
  // The set-up's frame is the lesson's first: its wait counted once and the
  // round's start rules applied.
  EXPECT_EQ(r.round_wait, kRoundWaitStart + 1);
  EXPECT_EQ(r.round_started, 0);
  EXPECT_EQ(r.time_limit, 1200) << "the lesson's failed_time";
  EXPECT_EQ(r.lesson_begun, 0) << "chosen, not yet restarted";
  // Start distance 40: each fighter 40 x 64 units from the centre by its
  // facing, the player on the left.
  EXPECT_EQ(BtlState().PlayerData[0].pos_x, -40 * 64);
  EXPECT_EQ(BtlState().PlayerData[1].pos_x, 40 * 64);
  EXPECT_EQ(BtlState().PlayerData[1].control_kind, 1) << "the opponent is the computer's";
  EXPECT_EQ(BtlState().PlayerData[0].control_kind, 0);
  // No playback: no retry point is made ready.
  EXPECT_FALSE(BtlState().BtlTutorialSlot.allocated);
}

TEST_F(LessonBattleTest, ADemoViewGetsTheRetryPointReady) {
  StartLesson(4, 0);
  TutorialManager().ViewExampleDemo();
  Frames(1);
  EXPECT_TRUE(TutorialManager().IsPlaybackRunning());
  EXPECT_TRUE(BtlState().BtlTutorialSlot.allocated);
  EXPECT_EQ(TutorialManager().Round().round_wait, kRoundWaitStart + 1);
}

TEST_F(LessonBattleTest, OtherModesPickAHintFromTheBattlesGenerator) {
  g_BtlSetting.game_mode = 0;
  TutorialManager().Reset(&set_, kLessonKindHint);
  TutorialManager().SelectLessonTalk(0, 0);
  SceneEntryCode = 1;
  BattleScene_Update(BtlFrameInput{});
  EXPECT_EQ(TutorialManager().Round().round_wait, 0) << "no lesson round";
  // The same battle seed, the same hint.
  const int32_t first = TutorialManager().GetLessonIndex();
  SceneEntryCode = 1;
  BattleScene_Update(BtlFrameInput{});
  EXPECT_EQ(TutorialManager().GetLessonIndex(), first);
}

// Whether a hint set is bound is not part of a battle's start: a battle
// recorded with one and played back where none is bound (the replay viewer
// binds none) makes the same draws of the battle's generator, from its
// start on.
TEST_F(LessonBattleTest, AHintSetLeavesTheBattlesDrawsAsTheyWere) {
  auto master = [] {
    std::vector<uint8_t> image(kRandStateImageSize);
    SaveMasterRandState(image.data(), image.size());
    return image;
  };
  g_BtlSetting.game_mode = 0;
  CReplayRecorder::Reset();
  CReplayRecorder::StartRecording();
  TutorialManager().Reset(&set_, kLessonKindHint);
  SceneEntryCode = 1;
  BattleScene_Update(BtlFrameInput{});
  const std::vector<uint8_t> recorded = master();
  Frames(30);
  const std::vector<uint8_t> recorded_later = master();
  const ReplayInputData replay = BtlState().ReplayInput;
  ASSERT_EQ(replay.rounds.size(), 1u);
  TutorialManager().Reset();
  ASSERT_TRUE(CReplayRecorder::StartPlayback(replay));
  SceneEntryCode = 1;
  BattleScene_Update(BtlFrameInput{});
  EXPECT_EQ(master(), recorded) << "the battle's start drew differently";
  Frames(30);
  EXPECT_EQ(master(), recorded_later);
  CReplayRecorder::Reset();
}

// The tutorial slot's image carries the manager's block: a load gives back
// the step word and the pending reversal, and the lesson's progress comes
// back from its saved copy with the start talk not shown again.
TEST_F(LessonBattleTest, TheRetryPointKeepsTheLessonsWords) {
  ASSERT_TRUE(BtlState_SetHostBlock(kBtlBlockTutorialManager, {TutorialManager_SaveState, TutorialManager_LoadState,
                                                               TutorialManager_CheckState}));
  StartLesson(4, 0);
  CTutorialManager& m = TutorialManager();
  m.Round().lesson_begun = 1;
  m.Round().step_word = 1;
  m.Round().pending_reversal = 2;
  m.Round().progress[0].status = kStepDone;
  m.SetStep(2);
  m.SaveProgress();
  BtlSlots_AllocTutorial();
  BtlState().BtlTutorialSlot.request = kSlotRequestSave;
  Frames(1);
  ASSERT_EQ(BtlState().BtlTutorialSlot.request, kSlotRequestNone);
  m.Round().step_word = 0;
  m.Round().pending_reversal = 0;
  m.ResetProgress(1, 1);
  BtlState().BtlTutorialSlot.request = kSlotRequestLoad;
  Frames(1);
  EXPECT_EQ(m.Round().step_word, 1);
  EXPECT_EQ(m.Round().pending_reversal, 2);
  EXPECT_EQ(m.GetSkillPos(), 2u);
  EXPECT_EQ(m.Round().header_shown, 1);
  EXPECT_EQ(m.Round().last_judged_value, -1);
  EXPECT_FALSE(BtlState().BtlStateSlotFlags.tutorial_in_save) << "only while the slot saves or loads";
  BtlState_SetHostBlock(kBtlBlockTutorialManager, {});
}

// Retry from the pause menu: the battle sets itself up again and the lesson's
// round starts over, the fighters back at the lesson's start.
TEST_F(LessonBattleTest, RetryFromThePauseMenuRestartsTheLessonRound) {
  StartLesson(4, kKnockOutLesson);
  Frames(20);
  CTutorialManager& m = TutorialManager();
  BtlState().PlayerData[0].pos_x += 40 * 128;
  m.Round().progress[0].count = 9;
  m.Round().round_wait = 15;
  // The player pauses; the lesson's menu opens and the retry is chosen.
  Btl_RequestPause(0);
  BattleScene_Update(BtlFrameInput{});
  ASSERT_TRUE(training::BtlPauseMenu_IsOpen()) << "the battle opens the lesson's menu for the player";
  size_t retry = 0;
  const std::vector<training::PauseMenuItem>& items = training::BtlPauseMenu_Items();
  while (retry < items.size() && std::string(items[retry].key) != "ID_RETRY") ++retry;
  ASSERT_LT(retry, items.size());
  ASSERT_TRUE(items[retry].enabled);
  for (int32_t i = 0; i < training::kPauseMenuOpenFrames; ++i) training::BtlPauseMenu_StepWithInput({});
  training::PauseMenuInput down, decide;
  down.direction = 2;
  decide.decide = true;
  for (size_t i = 0; i < retry; ++i) training::BtlPauseMenu_StepWithInput(down);
  training::BtlPauseMenu_StepWithInput(decide);
  int32_t frames = 0;
  while (SceneEntryCode == 0 && frames < 60) {
    BattleScene_Update(BtlFrameInput{});
    ++frames;
  }
  ASSERT_EQ(SceneEntryCode, 1) << "the retry asks the battle to set itself up again";
  EXPECT_EQ(m.Round().lesson_begun, 1);
  EXPECT_EQ(m.Round().progress[0].count, 0);
  BattleScene_Update(BtlFrameInput{});
  EXPECT_EQ(SceneEntryCode, 0);
  EXPECT_EQ(m.Round().round_wait, kRoundWaitStart + 1);
  EXPECT_EQ(BtlState().PlayerData[0].pos_x, -40 * 64) << "back at the lesson's start";
  EXPECT_EQ(BtlState().PlayerData[1].pos_x, 40 * 64);
  EXPECT_EQ(Btl_GetHoldKind(), 0) << "the restarted round runs";
  EXPECT_FALSE(training::BtlPauseMenu_IsOpen());
}

}  // namespace

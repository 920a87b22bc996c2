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
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/battle_random.h"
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
#include "tutorial/tutorial_state_slot.h"
#include "battle/battle_state.h"
#include "battle/battle_tables.h"
#include "battle/input_display.h"
#include "training/training.h"
#include "training/training_mode.h"
#include "support/sys_data.h"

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

// A lesson's input display lists the player's fighter alone, by the lesson
// pause menu's option kept in the save (the training menu's switch has no
// say), and stands still while the lesson's start talk is read.
TEST_F(LessonBattleTest, TheInputDisplayListsThePlayerAloneByTheLessonsOwnOption) {
  training::CBtlTrainingMode_Get().Create();
  training::TrainingSetting().block.inputDisp = 0;
  training::PauseMenu_SetStoredOption(test_support::TestSysData(), training::kPauseInputDisplay, 1);
  for (const int32_t mode : {4, 5}) {
    SCOPED_TRACE(mode);
    StartLesson(mode, 0);
    CTutorialManager& m = TutorialManager();
    const CBtlInputDisp& shown = Btl_TrainingInputDisplay();
    const int32_t player = g_BtlSetting.GetMainSide() & 1;
    Frames(5);
    ASSERT_TRUE(m.TalkReader().IsPlaying()) << "the lesson's start talk";
    EXPECT_EQ(shown.ShownRows(player), 0) << "nothing is listed while the talk is read";
    m.TalkReader().Skip();
    Frames(10);
    ASSERT_EQ(shown.ShownRows(player), 1);
    EXPECT_EQ(shown.side[player].mode, 1);
    EXPECT_EQ(shown.side[player].chara, Btl_GetActiveFighter(player));
    EXPECT_GE(shown.Row(player, 0).frames, 9) << "the standing fighter's row counts the frames";
    EXPECT_EQ(shown.side[1 - player].chara, nullptr) << "the opponent is not listed";
    EXPECT_EQ(shown.side[1 - player].mode, 0);
    EXPECT_EQ(shown.ShownRows(1 - player), 0);
    training::PauseMenu_SetStoredOption(test_support::TestSysData(), training::kPauseInputDisplay, 0);
    Frames(1);
    EXPECT_EQ(shown.side[player].mode, 0) << "the option off";
    EXPECT_EQ(shown.ShownRows(player), 0);
    training::PauseMenu_SetStoredOption(test_support::TestSysData(), training::kPauseInputDisplay, 1);
  }
  training::PauseMenu_SetStoredOption(test_support::TestSysData(), training::kPauseInputDisplay, 0);
  training::CBtlTrainingMode_Get().Reset();
}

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
}

// The battle's image now, as a checksum; the hold a load starts is not
// part of the saved battle, nor are the lesson's words (the tutorial
// slot's load takes the lesson's progress from its saved copy and starts
// the round's waits afresh).
uint64_t BattleChecksum() {
  const uint8_t hold = BtlState().BtlHoldWords.tutorial_hold;
  BtlState().BtlHoldWords.tutorial_hold = 0;
  const BtlLessonWords lesson = BtlState().lesson_words;
  BtlState().lesson_words = BtlLessonWords{};
  const int32_t down_status = BtlState().BtlTutorialSettings.down_status;
  BtlState().BtlTutorialSettings.down_status = 0;
  std::vector<uint8_t> image(kBtlStateBufferSize);
  const size_t size = BtlState_Save(false, image.data(), image.size());
  BtlState().BtlHoldWords.tutorial_hold = hold;
  BtlState().lesson_words = lesson;
  BtlState().BtlTutorialSettings.down_status = down_status;
  EXPECT_GT(size, 0u);
  return BtlState_Checksum(image.data(), size);
}

// The battle's pause words (the pause menu's hold and who paused).
struct PauseWords {
  int32_t state, request, counter, player, source;
  static PauseWords Take() {
    return {BtlState().BtlHoldWords.pause_state, g_BtlSceneWords.pause_state_request, g_BtlSceneWords.pause_counter,
            BtlState().mode_flow.pausing_player, BtlState().mode_flow.pause_source};
  }
  void Put() const {
    BtlState().BtlHoldWords.pause_state = state;
    g_BtlSceneWords.pause_state_request = request;
    g_BtlSceneWords.pause_counter = counter;
    BtlState().mode_flow.pausing_player = player;
    BtlState().mode_flow.pause_source = source;
  }
};

// The tutorial's state slot: asked nothing without a slot, one request at a
// time; a load of nothing saved is dropped; a save and, frames later, a load
// give the saved battle back, held for the hold's frames with the lesson
// counting them; the battle's reset deletes the slot.
TEST_F(LessonBattleTest, TheStateSlotGivesTheSavedBattleBackOneRequestAtATime) {
  StartLesson(4, kKnockOutLesson);
  Frames(10);
  CTutorialManager& m = TutorialManager();
  EXPECT_FALSE(TutorialStateSlot_RequestSave()) << "no slot";
  EXPECT_FALSE(TutorialStateSlot_RequestLoad()) << "no slot";
  TutorialStateSlot_Create();
  ASSERT_TRUE(TutorialStateSlot_Exists());
  const uint64_t before = BattleChecksum();
  ASSERT_TRUE(TutorialStateSlot_RequestLoad());
  TutorialStateSlot_Process();
  EXPECT_EQ(BtlState().BtlHoldWords.tutorial_hold, 0) << "nothing saved: the load is dropped";
  EXPECT_EQ(BattleChecksum(), before);

  ASSERT_TRUE(TutorialStateSlot_RequestSave());
  EXPECT_FALSE(TutorialStateSlot_RequestSave()) << "a request waits";
  EXPECT_FALSE(TutorialStateSlot_RequestLoad()) << "a request waits";
  TutorialStateSlot_Process();
  EXPECT_FALSE(TutorialStateSlot_IsBusy());
  const uint64_t saved = BattleChecksum();
  Frames(40);
  BtlState().PlayerData[0].pos_x += 40 * 128;
  ASSERT_NE(BattleChecksum(), saved) << "the battle went on";

  // Forced: it waits while the battle is held.
  ASSERT_TRUE(TutorialStateSlot_RequestLoad());
  BtlState().BtlHoldWords.pause_state = 1;
  TutorialStateSlot_Process();
  EXPECT_EQ(BtlState().BtlTutorialSlot.request, kSlotRequestLoad);
  BtlState().BtlHoldWords.pause_state = 0;
  TutorialStateSlot_Process();
  EXPECT_EQ(BtlState().BtlTutorialSlot.request, kSlotRequestNone);
  EXPECT_EQ(BattleChecksum(), saved) << "the saved frame is back";
  EXPECT_EQ(BtlState().BtlHoldWords.tutorial_hold, 1);
  for (int32_t i = 1; i <= kTutorialHoldFrames; ++i) {
    TutorialStateSlot_Process();
    EXPECT_EQ(m.Round().reload_hold_frames, i);
  }
  EXPECT_EQ(BtlState().BtlHoldWords.tutorial_hold, 1);
  TutorialStateSlot_Process();
  EXPECT_EQ(BtlState().BtlHoldWords.tutorial_hold, 0) << "the 61st frame lets the battle go";
  EXPECT_EQ(m.Round().reload_hold_frames, 0);

  ASSERT_TRUE(TutorialStateSlot_RequestSave());
  Btl_Reset(0, 0);
  EXPECT_FALSE(TutorialStateSlot_Exists()) << "the reset deletes the slot";
  EXPECT_FALSE(TutorialStateSlot_RequestLoad());
}

// The assisted try in which the player takes over: the pause menu opened
// while the example plays saves the battle; with the menu's assist style
// "From the pause" the lesson restarts and its round set-up loads that battle once the
// battle runs again, not paused, and holds it for the hold's frames.
TEST_F(LessonBattleTest, TheAssistedTryGoesOnFromWhereTheExampleWasPaused) {
  StartLesson(4, 0);
  CTutorialManager& m = TutorialManager();
  ASSERT_GT(m.GetExampleInputLength(), 0);
  m.ViewExampleDemo();
  Frames(50);
  ASSERT_TRUE(m.IsPlaybackRunning());
  ASSERT_TRUE(TutorialStateSlot_Exists()) << "the example's round made the slot ready";
  Btl_RequestPause(0);
  BattleScene_Update(BtlFrameInput{});
  ASSERT_TRUE(training::BtlPauseMenu_IsOpen());
  BattleScene_Update(BtlFrameInput{});
  ASSERT_EQ(BtlState().BtlTutorialSlot.has_data, 1) << "saved while the menu holds the battle";
  const PauseWords paused = PauseWords::Take();
  const uint64_t saved = BattleChecksum();

  const int32_t style = training::PauseMenu_StoredOption(test_support::TestSysData(), training::kPauseMissionAssistOn);
  size_t assist = 0;
  const std::vector<training::PauseMenuItem>& items = training::BtlPauseMenu_Items();
  while (assist < items.size() && std::string(items[assist].key) != "ID_MISSIONASSIST_ON") ++assist;
  ASSERT_LT(assist, items.size());
  ASSERT_TRUE(items[assist].enabled);
  for (int32_t i = 0; i < training::kPauseMenuOpenFrames; ++i) training::BtlPauseMenu_StepWithInput({});
  training::PauseMenuInput down, right, decide;
  down.direction = 2;
  right.direction = 6;
  decide.decide = true;
  for (size_t i = 0; i < assist; ++i) training::BtlPauseMenu_StepWithInput(down);
  // The style: going on from the pause.
  training::BtlPauseMenu_StepWithInput(right);
  training::BtlPauseMenu_StepWithInput(decide);
  int32_t frames = 0;
  while (SceneEntryCode == 0 && frames < 60) {
    BattleScene_Update(BtlFrameInput{});
    ++frames;
  }
  EXPECT_EQ(training::PauseMenu_StoredOption(test_support::TestSysData(), training::kPauseMissionAssistOn), 1);
  training::PauseMenu_SetStoredOption(test_support::TestSysData(), training::kPauseMissionAssistOn, style);
  ASSERT_EQ(SceneEntryCode, 1) << "the assisted try restarts the lesson";
  EXPECT_EQ(m.Round().assist_mode, 2);
  // The round set-up asks for the load; it is served once the battle runs.
  BattleScene_Update(BtlFrameInput{});
  for (int32_t i = 0; i < 5 && BtlState().BtlTutorialSlot.request != kSlotRequestNone; ++i) {
    BattleScene_Update(BtlFrameInput{});
  }
  EXPECT_EQ(BtlState().BtlTutorialSlot.request, kSlotRequestNone);
  EXPECT_EQ(BtlState().BtlHoldWords.pause_state, 0) << "the loaded battle is not left paused";
  // Apart from the pause it had then, the battle is the one the example
  // was paused in.
  const PauseWords running = PauseWords::Take();
  paused.Put();
  EXPECT_EQ(BattleChecksum(), saved) << "back where the example was paused";
  running.Put();
  EXPECT_EQ(Btl_GetHoldKind(), 1) << "the hold after the load";
  EXPECT_FALSE(training::BtlPauseMenu_IsOpen());
  Frames(kTutorialHoldFrames + 1);
  EXPECT_EQ(Btl_GetHoldKind(), 0) << "then the player's try runs";
  EXPECT_EQ(m.Round().assist_mode, 2);
  EXPECT_EQ(m.Round().playing, 0);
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

// The pause menu and the modes' host: which items a mode offers, how the
// player's decision becomes the battle's request code, and the decisions
// the modes carry out (replay rounds, the replay take-over's log, the
// tutorial's way out).
#include "training/pause_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/headless_hosts.h"
#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/input_log.h"
#include "core/mode_words.h"
#include "training/battle_mode_host.h"
#include "training/training.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

using training::PauseMenuInput;

class PauseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    BtlProc_SetSceneHost(nullptr);
  }
  static void Clean() {
    training::BtlPauseMenu_CloseGlobal();
    training::BtlPauseMenu_ClearRequest();
    BtlState().TrainingRec = TrainingRecorder{};
    InputLog_Clear(kInputLogAssist);
    ReplaySegmentList_Clear();
    BtlState().ReplayInput = ReplayInputData{};
    BtlState().BtlSessionWords.replay_mode = 0;
    BtlState().BtlReplaySeek = BtlReplaySeekWords{};
    SceneEntryCode = 0;
    Btl_SetEndRequest(0);
  }
  static std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const training::PauseMenuItem& item : training::BtlPauseMenu_Items()) {
      keys.push_back(std::string(item.key) + (item.enabled ? "" : " (off)"));
    }
    return keys;
  }
  static void Open(int32_t mode, uint32_t flags = 0, int32_t is_pause = 1) {
    training::PauseRequest request = training::PauseRequest_Init();
    request.mode = mode;
    request.flags = flags;
    request.is_pause = is_pause;
    training::BtlPauseMenu_Open(0, request);
  }
  // Frames with no input, then one with `in`; the host's step each frame.
  static void Frames(int32_t n, const PauseMenuInput& in = {}) {
    for (int32_t i = 0; i < n; ++i) training::BtlPauseMenu_StepWithInput(PauseMenuInput{});
    training::BtlPauseMenu_StepWithInput(in);
  }
  // Runs the menu to its end as the battle's mode flow does and returns
  // the request code (-1 when none was made).
  static int32_t Finish() {
    for (int32_t i = 0; i < 40 && training::BtlPauseMenu_IsOpen(); ++i) training::ModeHost().UpdatePauseMenu();
    return training::ModeHost().PauseMenuDecided() ? training::ModeHost().PauseMenuDecision() : -1;
  }
};

TEST_F(PauseMenuTest, EachModeOffersItsItemsInTheirOrder) {
  using Keys_ = std::vector<std::string>;
  Open(1);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_COMMAND_LIST", "ID_SOUND_SETTING", "ID_BUTTON_SETTING",
                           "ID_KEYBOARD_SETTING", "ID_RESTART", "ID_SINGLE_PLAY_MENU", "ID_EXIT"}));
  Open(2, training::kPauseFlagNoNextRound);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_REPLAY_PREVROUND", "ID_REPLAY_NEXTROUND (off)", "ID_FRAMEINFODISP",
                           "ID_TOREPLAYASSIST", "ID_REPMENU"}));
  Open(0);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_COMMAND_LIST", "ID_SOUND_SETTING", "ID_BUTTON_SETTING",
                           "ID_KEYBOARD_SETTING", "ID_CHARACTERSELECT", "ID_EXIT"}));
  // An end-of-play menu offers neither continue nor the settings.
  Open(5, training::kPauseFlagNoRetry, 0);
  EXPECT_EQ(Keys(), (Keys_{"ID_NEXTCHALLENGE", "ID_RETRY (off)", "ID_CHALLENGESELECT", "ID_INPUTDISP", "ID_EXIT"}));
  // A spectator's menu over a take-over: its extended mode, once started,
  // offers its own end and retry in place of the plain retry and its start.
  Open(7);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_FRAMEINFODISP", "ID_REPLAYASSIST_END", "ID_REPLAYASSIST_RETRY",
                           "ID_REPLAYASSISTPLUS_START", "ID_BUTTON_SETTING", "ID_REPMENU"}));
  training::ModeHost().CarryOutMenuResult(training::kMenuCodeTakeOverStart);
  training::ModeHost().CarryOutMenuResult(training::kMenuCodeTakeOverPlusStart);
  Open(8);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_FRAMEINFODISP", "ID_REPLAYASSIST_END", "ID_REPLAYASSISTPLUS_END",
                           "ID_REPLAYASSISTPLUS_RETRY", "ID_BUTTON_SETTING", "ID_NETEXIT"}));
  training::ModeHost().CarryOutMenuResult(training::kMenuCodeTakeOverEnd);
  Open(8);
  EXPECT_EQ(Keys()[3], "ID_REPLAYASSIST_RETRY") << "the take-over's end ends its extended mode";
}

TEST_F(PauseMenuTest, ADecisionBecomesTheBattlesRequestCode) {
  struct Case {
    const char* what;
    int32_t mode;
    std::vector<PauseMenuInput> inputs;
    int32_t code;
  };
  PauseMenuInput up, down, decide, cancel, pause;
  up.direction = 8;
  down.direction = 2;
  decide.decide = true;
  cancel.cancel = true;
  pause.pause = true;
  const Case cases[] = {
      {"continue", 1, {decide}, 0},
      {"cancel continues", 1, {down, cancel}, 0},
      {"the pause button continues", 1, {down, down, pause}, 0},
      // Up from the first item wraps to the last: exit, result 2.
      // Leaving the battle asks to confirm: decide again.
      {"exit", 1, {up, decide, decide}, 4},
      {"restart", 1, {up, up, up, decide, decide}, 6},
      {"character select", 0, {up, up, decide, decide}, 3},
      {"a refused confirmation goes back to the items", 1, {up, decide, cancel, down, decide}, 0},
      {"next replay round", 2, {down, down, decide}, 18},
      {"previous replay round", 2, {down, decide}, 19},
      {"take over the replay", 2, {up, up, decide}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clean();
    Open(c.mode);
    Frames(training::kPauseMenuOpenFrames - 1);
    ASSERT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive);
    for (const PauseMenuInput& in : c.inputs) Frames(0, in);
    EXPECT_FALSE(training::ModeHost().PauseMenuDecided()) << "the menu closes over its fade first";
    EXPECT_EQ(Finish(), c.code);
    EXPECT_FALSE(training::BtlPauseMenu_IsOpen());
  }
  // The question of a confirmation: the exit's system text.
  Clean();
  Open(1);
  Frames(training::kPauseMenuOpenFrames - 1);
  Frames(0, up);
  Frames(0, decide);
  EXPECT_EQ(training::BtlPauseMenu_ConfirmText(), 15u);
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive);
  Frames(0, cancel);
  EXPECT_EQ(training::BtlPauseMenu_ConfirmText(), 0u);
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive) << "cancel answers the question only";
  // An item that opens a screen of its own (the move list) does not close
  // the menu; a disabled item does nothing.
  Clean();
  Open(1);
  Frames(training::kPauseMenuOpenFrames - 1);
  Frames(0, down);
  Frames(0, decide);
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive);
  Clean();
  Open(2, training::kPauseFlagNoNextRound);
  Frames(training::kPauseMenuOpenFrames - 1);
  Frames(0, down);
  Frames(0, down);
  Frames(0, decide);
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive);
  // With no menu the battle's step counts as continue.
  Clean();
  training::ModeHost().UpdatePauseMenu();
  EXPECT_TRUE(training::ModeHost().PauseMenuDecided());
  EXPECT_EQ(training::ModeHost().PauseMenuDecision(), 0);
  training::ModeHost().ClosePauseMenu();
  EXPECT_FALSE(training::ModeHost().PauseMenuDecided()) << "a carried-out decision is not carried out again";
}

TEST_F(PauseMenuTest, APresetMenuClosesAtOnceWithItsResult) {
  Open(5, training::kPauseFlagPresetRetry, 0);
  EXPECT_EQ(Finish(), 7);
  Open(8, training::kPauseFlagSpectator);
  EXPECT_EQ(Finish(), 22);
}

class SceneLog : public HeadlessSceneHost {
 public:
  void ChangeScene(int32_t scene, int32_t code) override { changes.emplace_back(scene, code); }
  std::vector<std::pair<int32_t, int32_t>> changes;
};

TEST_F(PauseMenuTest, TheModesCarryOutTheReplayAndTutorialDecisions) {
  SceneLog scenes;
  BtlProc_SetSceneHost(&scenes);
  training::BattleModeHost& host = training::ModeHost();
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  BtlState().ReplayInput.rounds.resize(2);
  BtlState().ReplayInput.rounds[1].streams[0].read_index = 3;
  // The next round: the battle sets itself up again for it.
  host.CarryOutMenuResult(training::kMenuCodeNextReplayRound);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 1);
  EXPECT_EQ(BtlState().ReplayInput.rounds[1].streams[0].read_index, 0);
  EXPECT_EQ(SceneEntryCode, 1);
  SceneEntryCode = 0;
  host.CarryOutMenuResult(training::kMenuCodeNextReplayRound);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 1) << "no round after the last";
  EXPECT_EQ(SceneEntryCode, 0);
  host.CarryOutMenuResult(training::kMenuCodePrevReplayRound);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  host.CarryOutMenuResult(training::kMenuCodePrevReplayRound);
  EXPECT_EQ(Btl_GetEndRequest(), kBtlEndRequestRecorderReset) << "without a round before: the recorder's reset";
  // Retrying the take-over asks for the playing round again.
  host.CarryOutMenuResult(training::kMenuCodeTakeOverRetry);
  EXPECT_EQ(BtlState().BtlReplaySeek.restart_pending, 1);
  // The take-over records into the assist log until it ends.
  host.CarryOutMenuResult(training::kMenuCodeTakeOverStart);
  EXPECT_EQ(BtlState().TrainingRec.slot_state[0], kInputLogRecording);
  EXPECT_EQ(InputLog_Get(kInputLogAssist).slot_in_use, 0);
  EXPECT_EQ(InputLog_Get(kInputLogAssist).counting, 1);
  host.CarryOutMenuResult(training::kMenuCodeTakeOverPlusStart);
  EXPECT_EQ(BtlState().TrainingRec.side, 1) << "the plus mode switches the side";
  host.CarryOutMenuResult(training::kMenuCodeTakeOverEnd);
  EXPECT_EQ(BtlState().TrainingRec.slot_state[0], kInputLogOff);
  EXPECT_EQ(InputLog_Get(kInputLogAssist).count, 0);
  // Leaving a playback for the title hands the player back to the replay at
  // its place; for the character select the next playback starts at the
  // start, and so does any later one after a way to the title from outside
  // a playback.
  BtlState().ReplayInput.current_round = 1;
  host.CarryOutMenuResult(kMenuResultTitle);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 1);
  host.CarryOutMenuResult(kMenuResultCharaSelect);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  BtlState().ReplayInput.current_round = 1;
  BtlState().BtlSessionWords.replay_mode = 0;
  host.CarryOutMenuResult(kMenuResultTitle);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  // The tutorial's way out to training and to its menu.
  host.CarryOutMenuResult(training::kMenuCodeLeaveTutorial);
  host.CarryOutMenuResult(training::kMenuCodeTutorialMenu);
  EXPECT_EQ(scenes.changes, (std::vector<std::pair<int32_t, int32_t>>{{training::kSceneBattlePrep, 1},
                                                                       {training::kSceneTutorialMenu, 1}}));
}

// Who controls the training fighters: the player's side, the dummy by the
// computer, unless the dummy is left to a pad; while the dummy's log
// records, the player controls the dummy.
TEST_F(PauseMenuTest, TheTrainingDummyIsTheComputersUnlessAPadDrivesIt) {
  training::BattleModeHost& host = training::ModeHost();
  training::TrainingSettingsBlock& settings = training::TrainingSetting().block;
  const training::TrainingSettingsBlock saved = settings;
  PLAYER_DATA* const kept[2] = {BtlState().BtlActiveFighter[0], BtlState().BtlActiveFighter[1]};
  PLAYER_DATA* const fighters = BtlState().PlayerData;
  const uint8_t kept_kinds[2] = {fighters[0].control_kind, fighters[1].control_kind};
  BtlState().BtlActiveFighter[0] = &fighters[0];
  BtlState().BtlActiveFighter[1] = &fighters[1];
  struct Case {
    const char* what;
    int32_t status, player_side, side;
    uint8_t want[2];
  };
  const Case cases[] = {
      {"the dummy stands for the computer", 0, 0, 0, {0, 1}},
      {"the player on the right", 0, 1, 1, {1, 0}},
      {"a pad drives the dummy", 4, 0, 0, {0, 0}},
      {"both players, the dummy's side taken", 5, 0, 1, {0, 0}},
      {"both players, the player's side taken", 5, 0, 0, {0, 1}},
  };
  for (const Case& c : cases) {
    settings.dummyStatus = c.status;
    fighters[0].control_kind = fighters[1].control_kind = 7;
    host.SetTrainingControlledSide(c.player_side, c.side);
    EXPECT_EQ(fighters[0].control_kind, c.want[0]) << c.what;
    EXPECT_EQ(fighters[1].control_kind, c.want[1]) << c.what;
  }
  settings.dummyStatus = 0;
  BtlState().TrainingRec.slot_state[1] = kInputLogRecording;
  host.ApplyTrainingRoundSettings(0, 0);
  EXPECT_EQ(fighters[0].control_kind, 1) << "recording the dummy: the player's fighter waits";
  EXPECT_EQ(fighters[1].control_kind, 0);
  EXPECT_FALSE(host.DummyReplayActive());
  BtlState().TrainingRec.slot_state[1] = kInputLogPlaying;
  EXPECT_TRUE(host.DummyReplayActive());
  BtlState().BtlActiveFighter[0] = kept[0];
  BtlState().BtlActiveFighter[1] = kept[1];
  fighters[0].control_kind = kept_kinds[0];
  fighters[1].control_kind = kept_kinds[1];
  settings = saved;
}

}  // namespace

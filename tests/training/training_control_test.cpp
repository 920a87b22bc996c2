// The training's side of the battle's mode flow: the function-button
// hotkeys and their lock, the menu pause, the training menu's results, the
// restart with the menu's characters, the second-pad notice and where the
// battle view puts its guide line.
#include "support/lesson_selection.h"
#include "training/training_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "battle/battle_mode.h"
#include "battle/data/chara_table.h"
#include "battle/battle_proc.h"
#include "battle/headless_hosts.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/input/chara_input.h"
#include "battle/records/input_log.h"
#include "battle/records/frame_input.h"
#include "battle_view/battle_pads.h"
#include "battle_view/mode_overlays.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "online/online_state.h"
#include "training/net_training_wait.h"
#include "training/pause_menu_host.h"
#include "training/training.h"
#include "training/training_menu.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "battle/battle_slots.h"
#include "core/game_file.h"
#include "training/training_dummy.h"
#include "training/training_mode.h"
#include "training/training_host.h"
#include "battle/training_words.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle/hits/training_counters.h"
#include "battle/training_gauge.h"
#include "support/use_host.h"
#include "support/sys_data.h"

using namespace battle;
using namespace training;

namespace {

class TrainingControlTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    test_support::UseHost(&battle::BtlHosts::scene, nullptr);
  }
  static void Clean() {
    Training_ResetControl(battle::BtlState());
    input::ClearScriptedPads();
    input::ResetPadInputState();
    input::GetPadConfig(0).ResetToDefaults();
    BtlState().TrainingRec = TrainingRecorder{};
    InputLog_Clear(kInputLogDummy);
    BtlMode_ResetAll();
    core::g_BtlSetting.SetMode(3, 0);
    core::SceneEntryCode = 0;
    TrainingSetting().block = TrainingSettingsBlock{};
  }
  // The pad of player 0 with these buttons held this frame (pushed on the
  // frame they first appear), read into the frame's input and handed to the
  // training.
  void Pad(uint32_t buttons) {
    input::SetScriptedPad(input::GetPlayerPad(0), 5, buttons);
    input::UpdatePadInputsStep(1);
    frame_ = battle_view::ReadBattlePads();
    Training_ReadFunctionButtons(battle::BtlState(), frame_);
  }
  // The scenes the battle asks for from here on, in order.
  struct SceneLog : HeadlessSceneHost {
    std::vector<int32_t> scenes;
    void ChangeScene(int32_t scene, int32_t) override { scenes.push_back(scene); }
  };
  SceneLog& LogScenes() {
    test_support::UseHost(&battle::BtlHosts::scene, &scene_log_);
    return scene_log_;
  }
  // The frame's input the last Pad made.
  BtlFrameInput frame_;
  SceneLog scene_log_;
};

TEST_F(TrainingControlTest, TheQuickRestartNeedsBothFunctionButtonsAndNoLock) {
  const uint32_t fn1 = 1u << input::GetLogicalButton(10).default_button;
  const uint32_t fn2 = 1u << input::GetLogicalButton(11).default_button;
  struct Step {
    uint32_t buttons;
    bool want;
  };
  // FN1 held, then FN2 pushed: the command; both held on: nothing more.
  Pad(0);
  for (const Step& s : {Step{fn1, false}, Step{fn1 | fn2, true}, Step{fn1 | fn2, false}, Step{0, false},
                        Step{fn2, false}, Step{fn2 | fn1, true}}) {
    Pad(s.buttons);
    EXPECT_EQ(Training_PollPadCommand(battle::BtlState()), s.want) << "buttons " << s.buttons;
  }
  // The lock of a battle start keeps it quiet until both are let go.
  Training_SetShortcutLock(battle::BtlState(), 1);
  Pad(fn1);
  Pad(fn1 | fn2);
  EXPECT_FALSE(Training_PollPadCommand(battle::BtlState()));
  EXPECT_EQ(Training_ReadHotkeys(battle::BtlState(), frame_), 0);
  EXPECT_EQ(Training_ShortcutLock(battle::BtlState()), 1) << "still held";
  Pad(0);
  EXPECT_EQ(Training_ReadHotkeys(battle::BtlState(), frame_), 0);
  EXPECT_EQ(Training_ShortcutLock(battle::BtlState()), 0);
}

TEST_F(TrainingControlTest, AFullRecordingAsksForTheMenuWhichEndsIt) {
  Training_StartRecording(battle::BtlState());
  ASSERT_EQ(BtlState().TrainingRec.slot_state[1], kInputLogRecording);
  EXPECT_EQ(Training_ReadHotkeys(battle::BtlState(), frame_), 0);
  InputLog& log = InputLog_Get(kInputLogDummy);
  log.count = log.maximum;
  ASSERT_TRUE(InputLog_IsRecordFull(kInputLogDummy));
  EXPECT_EQ(Training_ReadHotkeys(battle::BtlState(), frame_), 1);
  core::g_BtlSetting.SetMode(1, 0);
  EXPECT_EQ(Training_ReadHotkeys(battle::BtlState(), frame_), 0) << "only in training";
  core::g_BtlSetting.SetMode(3, 0);
  // The battle pauses; the menu opens and ends the recording.
  Btl_RequestPause(0);
  Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
  ASSERT_NE(Training_Menu(), nullptr);
  EXPECT_EQ(Training_Menu()->afterRecording, 1);
  EXPECT_EQ(BtlState().TrainingRec.slot_state[1], kInputLogOff);
  EXPECT_EQ(Training_ReadHotkeys(battle::BtlState(), frame_), 0) << "not while the menu waits";
}

// The training's keys and its menu's results follow the mode and side of
// the battle they are read for, whatever the menus' words say meanwhile.
TEST_F(TrainingControlTest, TheKeysAndResultsFollowTheModeOfTheirBattle) {
  const auto own = std::make_unique<battle::BattleState>(battle::HeadlessHosts());
  Training_StartRecording(*own);
  InputLog& log = InputLog_Get(kInputLogDummy);
  log.count = log.maximum;
  BtlSetting(*own).SetMode(1, 0);
  EXPECT_EQ(Training_ReadHotkeys(*own, frame_), 0) << "a versus battle";
  BtlSetting(*own).SetMode(3, 0);
  core::g_BtlSetting.SetMode(1, 0);
  EXPECT_EQ(Training_ReadHotkeys(*own, frame_), 1) << "a training battle";
  Training_StopRecorder(*own);
  // The pause is asked for the battle's own player.
  BtlSetting(*own).main_side = 1;
  EXPECT_EQ(Training_EnterMenuPause(*own), 1);
  EXPECT_EQ(Training_MenuRequest(), kTrainingMenuRequestOpen);
  EXPECT_EQ(Btl_GetPausingPlayer(), 1);
  Training_ResetControl(*own);
  // Back to the character select makes the battle a training battle, and a
  // restart sets that battle up again; the menus' words are left as they are.
  core::SetDataRoot(GAME_DATA_ROOT);
  SceneLog& scenes = LogScenes();
  const auto finish_menu = [&own](int32_t action) {
    own->BtlHoldWords.pause_state = 1;
    Training_UpdateMenuState(test_support::LessonSelection(), *own, test_support::TestSysData());
    ASSERT_NE(Training_Menu(), nullptr) << action;
    for (int32_t f = 0; f < 6; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), *own, TrainingMenuPad{});
    Training_MenuForTest()->Finish(action);
    for (int32_t f = 0; f < 30 && Training_Menu() != nullptr; ++f) {
      Training_StepMenuWithPad(test_support::LessonSelection(), *own, TrainingMenuPad{});
    }
    ASSERT_EQ(Training_Menu(), nullptr) << action;
  };
  BtlSetting(*own).SetMode(5, 0);
  finish_menu(kTmCharacterSelect);
  EXPECT_EQ(scenes.scenes, std::vector<int32_t>{24});
  EXPECT_EQ(BtlSetting(*own).GetGameMode(), 3);
  finish_menu(kTmGaugeRestart);
  EXPECT_EQ(BtlEntryCode(*own), 1);
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), 1);
  EXPECT_EQ(core::SceneEntryCode, 0);
}

// The training host answers the battle it is made for: the read-outs are
// the training's alone, as that battle's mode says.
TEST_F(TrainingControlTest, TheReadoutSwitchesFollowTheHostsBattle) {
  const auto own = std::make_unique<battle::BattleState>(battle::HeadlessHosts());
  TrainingBattleHost host(*own, test_support::LessonSelection(), test_support::TestSysData());
  const int32_t created = CBtlTrainingMode_Get().created;
  CBtlTrainingMode_Get().created = 1;
  TrainingSetting().block.attackStatusDisp = 1;
  TrainingSetting().block.damageDisp = 1;
  const int32_t both = battle::kTrainingReadoutFramePanels | battle::kTrainingReadoutDamage;
  BtlSetting(*own).SetMode(3, 0);
  core::g_BtlSetting.SetMode(4, 0);
  EXPECT_EQ(host.TrainingReadoutSwitches(), both) << "the battle's training";
  BtlSetting(*own).SetMode(4, 0);
  core::g_BtlSetting.SetMode(3, 0);
  EXPECT_EQ(host.TrainingReadoutSwitches(), 0) << "the battle's lesson";
  CBtlTrainingMode_Get().created = created;
}

// The menu opens on the battle it is shown: its character and music
// choices start from the battle's, and its character items default to
// them.
TEST_F(TrainingControlTest, TheMenuOpensOnTheShownBattlesCharactersAndMusic) {
  CBtlPcInfo* info = BtlState().BtlPcInfo;
  const int32_t kept[3] = {info[0].chara_no, info[1].chara_no, BtlState().battle_bgm_number};
  info[0].chara_no = 3;
  info[1].chara_no = 5;
  BtlState().battle_bgm_number = 7;
  Btl_RequestPause(0);
  Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
  const CTrainingMenuCS* menu = Training_Menu();
  ASSERT_NE(menu, nullptr);
  const TrainingSettingsBlock& block = TrainingSetting().block;
  EXPECT_EQ(block.changeChara1P, 3);
  EXPECT_EQ(block.changeChara2P, 5);
  EXPECT_EQ(block.changeBgm, 7);
  EXPECT_EQ(menu->currentChara[0], 3);
  EXPECT_EQ(menu->currentChara[1], 5);
  EXPECT_EQ(menu->currentBgm, 7);
  EXPECT_EQ(TrainingMenu_DefaultValue(kTmChara1P, menu->currentChara), 3);
  EXPECT_EQ(TrainingMenu_DefaultValue(kTmChara2P, menu->currentChara), 5);
  info[0].chara_no = kept[0];
  info[1].chara_no = kept[1];
  BtlState().battle_bgm_number = kept[2];
}

TEST_F(TrainingControlTest, TheMenuPauseOpensOnlyARunningBattle) {
  EXPECT_EQ(Training_EnterMenuPause(battle::BtlState()), 1);
  EXPECT_EQ(Btl_GetHoldKind(), 100);
  EXPECT_EQ(Training_MenuRequest(), kTrainingMenuRequestOpen);
  Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
  ASSERT_NE(Training_Menu(), nullptr);
  EXPECT_EQ(Training_MenuRequest(), 0);
  // Paused already: the request is the pause's end.
  EXPECT_EQ(Training_EnterMenuPause(battle::BtlState()), 1);
  EXPECT_EQ(Training_MenuRequest(), kTrainingMenuRequestClose);
}

// The hold that keeps the menu shut is the one of the battle the menu is
// asked over, not the one being run's.
TEST_F(TrainingControlTest, TheMenuPauseReadsTheHoldOfItsBattle) {
  const auto held = std::make_unique<battle::BattleState>(battle::HeadlessHosts());
  held->BtlHoldWords.replay_seek = 1;
  ASSERT_EQ(Btl_GetHoldKind(), 0);
  EXPECT_EQ(Training_EnterMenuPause(*held), 1);
  EXPECT_EQ(Training_MenuRequest(), kTrainingMenuRequestClose);
  EXPECT_EQ(Btl_GetHoldKind(), 0) << "no pause asked for";
  Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
}

// Each way the menu ends, from the action that ends it to what the battle
// does with its result.
TEST_F(TrainingControlTest, EachResultIsCarriedOutAndTheBattleLeavesItsPause) {
  core::SetDataRoot(GAME_DATA_ROOT);
  SceneLog& log = LogScenes();
  struct Case {
    int32_t action;
    int32_t result;
    int32_t entry_code;
    std::vector<int32_t> scenes;
  };
  const Case cases[] = {
      {kTmClose, kTrainingResultContinue, 0, {}},
      {kTmExit, kTrainingResultTitle, 0, {3}},
      {kTmCharacterSelect, kTrainingResultCharaSelect, 0, {24}},
      {kTmRestart, kTrainingResultPositionReset, 1, {}},
      {kTmDummySlot + 3, kTrainingResultRecord, 0, {}},
      {kTmGaugeRestart, kTrainingResultRestart, 1, {}},
      {kTmStateSave, kTrainingResultStateSave, 0, {}},
      {kTmStateLoad, kTrainingResultPositionReset, 0, {}},
  };
  for (const Case& c : cases) {
    Clean();
    log.scenes.clear();
    BtlState().BtlTrainingSlot = BtlTrainingSlot{};
    TrainingSetting().block.restartPosition = 3;
    Btl_RequestPause(0);
    Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
    ASSERT_NE(Training_Menu(), nullptr);
    for (int32_t f = 0; f < 6; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
    ASSERT_EQ(Training_Menu()->state, kTmOpen) << c.action;
    Training_MenuForTest()->Finish(c.action);
    int32_t frames = 0;
    while (Training_Menu() != nullptr && frames < 30) {
      Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
      ++frames;
    }
    EXPECT_EQ(frames, 11) << "the fade-out takes ten frames after the close asked, action " << c.action;
    EXPECT_EQ(Training_Menu(), nullptr) << c.action;
    Btl_UpdatePauseState();
    EXPECT_EQ(Btl_GetHoldKind(), 0) << c.action;
    EXPECT_EQ(core::SceneEntryCode, c.entry_code) << c.action;
    EXPECT_EQ(log.scenes, c.scenes) << c.action;
    const BtlTrainingSlot& slot = BtlState().BtlTrainingSlot;
    if (c.action == kTmRestart) {
      EXPECT_EQ(TrainingSetting().block.appliedPosition, 3);
    }
    if (c.action == kTmDummySlot + 3) {
      EXPECT_EQ(BtlState().TrainingRec.slot_state[1], kInputLogRecording);
      EXPECT_EQ(TrainingSetting().block.recordSlot, 3);
      EXPECT_EQ(TrainingSetting().block.slotEnable[3], 1);
    }
    if (c.action == kTmStateSave) {
      EXPECT_EQ(slot.request, kSlotRequestSave);
    }
    if (c.action == kTmStateLoad) {
      EXPECT_EQ(slot.request, kSlotRequestLoad) << "the kept position comes back where the battle stands";
      EXPECT_EQ(slot.pending, 1) << "and waits for the pause to end";
    }
  }
  core::SetDataRoot("");
}

// The title exit taken while the training waits for an online match tells
// the wait to give its search up; outside a wait it tells nothing.
TEST_F(TrainingControlTest, TheTitleExitDuringANetworkWaitGivesTheSearchUp) {
  core::SetDataRoot(GAME_DATA_ROOT);
  SceneLog& log = LogScenes();
  for (const bool waiting : {true, false}) {
    Clean();
    log.scenes.clear();
    ResetNetTrainingWait();
    online::g_NetTrainingWait.on = waiting ? 1 : 0;
    Btl_RequestPause(0);
    Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
    ASSERT_NE(Training_Menu(), nullptr);
    for (int32_t f = 0; f < 6; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
    ASSERT_EQ(WaitWords().menu_left_search, 0) << "opening the menu gives nothing up";
    Training_MenuForTest()->Finish(kTmExit);
    for (int32_t f = 0; f < 30 && Training_Menu() != nullptr; ++f)
      Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
    EXPECT_EQ(Training_Menu(), nullptr);
    EXPECT_EQ(log.scenes, std::vector<int32_t>{3}) << waiting;
    EXPECT_EQ(WaitWords().menu_left_search, waiting ? 1 : 0);
  }
  online::g_NetTrainingWait.on = 0;
  ResetNetTrainingWait();
  core::SetDataRoot("");
}

// The menu's character change reaches the select's records, which the
// battle preparation loads from; a dummy made the player's own fighter
// takes a colour that tells the two apart.
TEST_F(TrainingControlTest, ACharacterChangeReachesTheSelectInAColourThatTellsTheFightersApart) {
  core::SetDataRoot(GAME_DATA_ROOT);
  SceneLog& log = LogScenes();
  const CBtlPcInfo kept[2] = {BtlState().BtlPcInfo[0], BtlState().BtlPcInfo[1]};
  // Two fighters the menu offers: the player's and, at first, the dummy's.
  const CBtlCharaTable table_kept = BtlCharaTable();
  std::vector<CBtlCharaTableEntry> entries(2);
  for (int32_t i = 0; i < 2; ++i) {
    entries[static_cast<size_t>(i)].in_use = entries[static_cast<size_t>(i)].valid = 1;
    entries[static_cast<size_t>(i)].chara_no = i;
    entries[static_cast<size_t>(i)].name_short = entries[static_cast<size_t>(i)].name_long = i == 0 ? "demo_a" : "demo_b";
  }
  BtlCharaTable().entries = entries;
  BtlCharaTable().display_order = {0, 1};
  const int32_t mine = 0, theirs = 1;
  test_support::RecordedLessonSelection selection;
  selection.free_color = 7;
  for (int32_t side = 0; side < 2; ++side) {
    BtlState().BtlPcInfo[side].chara_no = side == 0 ? mine : theirs;
    BtlState().BtlPcInfo[side].colour = 2;
    selection.SetSelectionPick(side, BtlState().BtlPcInfo[side].chara_no, 2);
  }
  Btl_RequestPause(0);
  Training_UpdateMenuState(selection, battle::BtlState(), test_support::TestSysData());
  ASSERT_NE(Training_Menu(), nullptr);
  for (int32_t f = 0; f < 6; ++f) Training_StepMenuWithPad(selection, battle::BtlState(), TrainingMenuPad{});
  CTrainingMenuCS& menu = *Training_MenuForTest();
  ASSERT_NE(menu.FindItem(kTmChara2P), nullptr);
  menu.SetItemValue(kTmChara2P, mine);
  ASSERT_EQ(menu.GetItemValue(kTmChara2P), mine);
  menu.Finish(kTmCharaChange);
  for (int32_t f = 0; f < 30 && Training_Menu() != nullptr; ++f) Training_StepMenuWithPad(selection, battle::BtlState(), TrainingMenuPad{});
  EXPECT_EQ(Training_Menu(), nullptr);
  EXPECT_EQ(log.scenes, std::vector<int32_t>{kSceneBattlePrep});
  EXPECT_EQ(selection.chara[0], mine);
  EXPECT_EQ(selection.color[0], 2) << "the player keeps its colour";
  EXPECT_EQ(selection.chara[1], mine) << "the dummy is the player's fighter now";
  EXPECT_EQ(selection.color[1], 7) << "in a colour of its own";
  EXPECT_EQ(BtlState().BtlPcInfo[1].colour, 7);
  BtlState().BtlPcInfo[0] = kept[0];
  BtlState().BtlPcInfo[1] = kept[1];
  BtlCharaTable() = table_kept;
  core::SetDataRoot("");
}

// The menu's mission item: the launcher loads the playing side's fighter's
// challenges (demo_a's, of the demo data set) with no list to choose from,
// and the mode flow starts one in the challenges' game mode on the
// training's stage: the set's first challenge, or the one a training opened
// from a challenge of that set came from. A fighter without challenges has
// the item greyed; leaving for the title forgets the way back.
TEST_F(TrainingControlTest, TheMissionItemTakesTheFighterToItsChallenges) {
  core::SetDataRoot(GAME_DATA_ROOT);
  SceneLog& log = LogScenes();
  const std::vector<CBtlCharaTable::Entry> table_kept = BtlCharaTable().entries;
  BtlCharaTable().entries.clear();
  for (const char* name : {"demo_a", "demo_b"}) {
    CBtlCharaTable::Entry e;
    e.in_use = e.valid = 1;
    e.name_short = name;
    BtlCharaTable().entries.push_back(e);
  }
  tutorial::TutorialLessons_CountAll(2);
  const int32_t chara_kept = BtlState().BtlPcInfo[0].chara_no;
  tutorial::CTutorialChara& demo_a = tutorial::TutorialChara_GetSet(0);
  // Opens the menu on `chara`, decides the mission item and runs the menu
  // until its result is carried out.
  const auto decide_mission = [&](int32_t chara) {
    Clean();
    log.scenes.clear();
    BtlState().BtlPcInfo[0].chara_no = chara;
    Btl_RequestPause(0);
    Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
    ASSERT_NE(Training_Menu(), nullptr);
    for (int32_t f = 0; f < 6; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
    ASSERT_NE(Training_Menu()->FindItem(kTmToMission), nullptr) << "offered outside the network's waits";
    Training_MenuForTest()->Decide(kTmToMission, true, false);
    for (int32_t f = 0; f < 3000 && Training_Menu() != nullptr; ++f) {
      Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Training_Menu(), nullptr) << "the menu ends once the challenges are loaded";
  };
  const auto first_challenge = [] {
    const tutorial::CTutorialMenu& menu = tutorial::TutorialMenu();
    for (const int32_t value : menu.display)
      if (value >= 0 && value < tutorial::kMenuGroupHeader) return value;
    return -1;
  };

  // A plain training: the fighter's first challenge.
  ASSERT_TRUE(tutorial::Tutorial_HasChallenges(0));
  ASSERT_NO_FATAL_FAILURE(decide_mission(0));
  EXPECT_EQ(log.scenes, std::vector<int32_t>{15}) << "the fighters load in the battle preparation";
  EXPECT_EQ(core::SceneEntryCode, 1);
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), 5);
  EXPECT_EQ(tutorial::TutorialManager().GetLessonSet(), &demo_a) << "the playing side's fighter's set";
  ASSERT_GT(demo_a.GetLessonCount(), 1) << "loaded by the launcher";
  EXPECT_EQ(tutorial::TutorialManager().GetLessonKind(), tutorial::kLessonKindChallenge);
  EXPECT_EQ(tutorial::TutorialManager().chosenCharacter, 0);
  EXPECT_EQ(tutorial::TutorialManager().GetLessonIndex(), first_challenge());
  EXPECT_EQ(tutorial::TutorialMenu_StageChoice().stage, BtlBg_GetCurrentIndex());
  EXPECT_EQ(tutorial::LessonLauncher().state, tutorial::kLauncherIdle);

  // Opened from that set's second challenge: back to it.
  tutorial::TutorialManager().SelectLessonTalk(0, 1);
  core::g_BtlSetting.SetMode(5, 0);
  tutorial::Tutorial_GoToTraining();
  ASSERT_TRUE(tutorial::Tutorial_CanReturnFromTraining());
  ASSERT_NO_FATAL_FAILURE(decide_mission(0));
  EXPECT_EQ(log.scenes, std::vector<int32_t>{15});
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), 5);
  EXPECT_EQ(tutorial::TutorialManager().GetLessonSet(), &demo_a);
  EXPECT_EQ(tutorial::TutorialManager().GetLessonIndex(), 1) << "the challenge the training came from";
  EXPECT_FALSE(tutorial::Tutorial_CanReturnFromTraining()) << "once back, the way is used";

  // demo_b has no challenges: greyed, and deciding it leaves the menu open.
  Clean();
  EXPECT_FALSE(tutorial::Tutorial_HasChallenges(1));
  BtlState().BtlPcInfo[0].chara_no = 1;
  Btl_RequestPause(0);
  Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
  ASSERT_NE(Training_Menu(), nullptr);
  for (int32_t f = 0; f < 6; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
  EXPECT_TRUE(Training_Menu()->IsItemDisabled(kTmToMission));
  EXPECT_FALSE(Training_Menu()->IsItemDisabled(kTmCharacterSelect));
  Training_MenuForTest()->Decide(kTmToMission, true, false);
  EXPECT_EQ(Training_Menu()->state, kTmOpen) << "nothing to go to";

  // Out to the title instead: the way back is forgotten.
  Clean();
  log.scenes.clear();
  tutorial::TutorialManager().Reset(&demo_a, tutorial::kLessonKindChallenge);
  tutorial::Tutorial_GoToTraining();
  EXPECT_TRUE(tutorial::Tutorial_CanReturnFromTraining());
  Btl_RequestPause(0);
  Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
  ASSERT_NE(Training_Menu(), nullptr);
  for (int32_t f = 0; f < 6; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
  Training_MenuForTest()->Finish(kTmExit);
  for (int32_t f = 0; f < 30 && Training_Menu() != nullptr; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), TrainingMenuPad{});
  EXPECT_FALSE(tutorial::Tutorial_CanReturnFromTraining());

  tutorial::LessonLauncher().Reset();
  tutorial::TutorialMenu_StageChoice() = tutorial::LessonStageChoice{};
  tutorial::TutorialMenu_Bind(nullptr);
  tutorial::TutorialManager().Reset();
  demo_a.Release();
  tutorial::TutorialLessons_CountAll(0);
  BtlState().BtlPcInfo[0].chara_no = chara_kept;
  BtlCharaTable().entries = table_kept;
  core::SetDataRoot("");
}

// The menu's battle speed reaches the battle with the round's settings
// (each start, restart and close of the menu).
TEST_F(TrainingControlTest, TheMenusBattleSpeedReachesTheBattleWithTheRoundSettings) {
  TrainingSetting().block.battleSpeed = 3;
  Training_ApplyRoundSettings(battle::BtlState(), 0, 0);
  EXPECT_EQ(BtlState().mode_flow.training_speed, 3);
  TrainingSetting().block.battleSpeed = 0;
  Training_ApplyRoundSettings(battle::BtlState(), 0, 1);
  EXPECT_EQ(BtlState().mode_flow.training_speed, 0);
}

// The menu's gauge, counter, shield, input and display choices go to the
// battle's own records seen from the player's side: with the player on
// side 1, the battle's first words take player 2's choices.
TEST_F(TrainingControlTest, TheMenusChoicesAreHandedToTheBattleFromThePlayersSide) {
  TrainingSettingsBlock& b = TrainingSetting().block;
  b.lifeRecovery = 0;
  b.life1P = 2;
  b.life2P = 7;
  b.exmMode = 0;
  b.exmStartValue[0] = 10;
  b.exmStartValue[1] = 3;
  b.guardGaugeMode = 2;
  b.guardStartValue[0] = 4;
  b.guardStartValue[1] = 6;
  b.guardShield = 2;
  b.gaugeValue[1] = 1;
  b.counterHit = 4;
  b.counterHitRate = 30;
  b.inputDelay = 25;
  b.viewHud = 0;
  Training_ApplyBattleSettings(battle::BtlState(), 1);
  const BtlTrainingGaugeSettings& g = BtlState().BtlTrainingGauge;
  const BtlTrainingSettings& t = BtlState().BtlTrainingSettings;
  EXPECT_EQ(g.player_side, 1);
  EXPECT_EQ(g.life[0], 7);
  EXPECT_EQ(g.life[1], 2);
  EXPECT_EQ(g.gauge_recovery, 0);
  EXPECT_EQ(g.gauge[0], 6) << "three tenths are six twentieths";
  EXPECT_EQ(g.gauge[1], 20);
  EXPECT_EQ(g.grv_start[0], 6);
  EXPECT_EQ(g.grv_start[1], 0) << "player 2 set: side 0's GRV runs freely";
  EXPECT_EQ(t.counter_hit, 3) << "random, at the menu's rate";
  EXPECT_EQ(t.counter_percent, 30);
  EXPECT_EQ(t.enemy_shield, 0) << "a random shield is the CPU's draw";
  EXPECT_EQ(t.numbered[4], 1);
  EXPECT_EQ(t.numbered[6 + 1], 1);
  EXPECT_EQ(t.show_gauges, 0);
  EXPECT_EQ(t.display_side, 1);
  EXPECT_EQ(BtlState().BattleInput.training_delay, 10) << "at most ten frames";
  // Kept life is left alone by the upkeep; the gauge always full; never a
  // counter.
  b.lifeRecovery = 1;
  b.exmMode = 1;
  b.counterHit = 2;
  b.guardGaugeMode = 0;
  Training_ApplyBattleSettings(battle::BtlState(), 0);
  EXPECT_EQ(g.life[0], -1);
  EXPECT_EQ(g.life[1], -1);
  EXPECT_EQ(g.gauge_recovery, 3);
  EXPECT_EQ(g.grv_start[0] + g.grv_start[1], 0);
  EXPECT_EQ(t.counter_hit, -1) << "never";
  TrainingSetting().block = TrainingSettingsBlock{};
  Training_ApplyBattleSettings(battle::BtlState(), 0);
  BtlState().BtlTrainingSettings = BtlTrainingSettings{};
  BtlState().BtlTrainingGauge = BtlTrainingGaugeSettings{};
}

TEST_F(TrainingControlTest, ARestartTakesTheMenusCharactersAndANewDummyForgetsItsMoves) {
  const CBtlPcInfo kept[2] = {BtlState().BtlPcInfo[0], BtlState().BtlPcInfo[1]};
  BtlState().BtlPcInfo[0].chara_no = 0;
  BtlState().BtlPcInfo[1].chara_no = 1;
  TrainingSettingsBlock& block = TrainingSetting().block;
  CBtlTrainingSetting& setting = TrainingSetting();
  // Only the player's character changes: the dummy keeps its moves.
  block.changeChara1P = 2;
  block.changeChara2P = 1;
  setting.wakeReaction[0].name = "Mv_Sweep";
  Training_RestartWithSettings(battle::BtlState());
  EXPECT_EQ(BtlState().BtlPcInfo[0].chara_no, 2);
  EXPECT_TRUE(Training_SideNeedsReload(0));
  EXPECT_FALSE(Training_SideNeedsReload(1));
  EXPECT_EQ(setting.wakeReaction[0].name, "Mv_Sweep");
  // The dummy changes: its reactions go.
  block.changeChara2P = 0;
  Training_RestartWithSettings(battle::BtlState());
  EXPECT_EQ(BtlState().BtlPcInfo[1].chara_no, 0);
  EXPECT_TRUE(Training_SideNeedsReload(1));
  EXPECT_EQ(setting.wakeReaction[0].name, "");
  // The player on the right takes the second choice.
  core::g_BtlSetting.main_side = 1;
  block.changeChara2P = 3;
  Training_RestartWithSettings(battle::BtlState());
  EXPECT_EQ(BtlState().BtlPcInfo[1].chara_no, 3);
  core::g_BtlSetting.main_side = 0;
  BtlState().BtlPcInfo[0] = kept[0];
  BtlState().BtlPcInfo[1] = kept[1];
}

TEST_F(TrainingControlTest, TheDummyPadNoticeStaysUntilAFreePadPushesAButton) {
  TrainingSetting().block.dummyStatus = 4;
  const int32_t kept = input::GetPlayerPad(1);
  input::SetPlayerPad(1, -1);
  Training_UpdateDisplays();
  EXPECT_EQ(Training_DummyPadNotice(), 1);
  // The player's own pad does not take the dummy.
  Pad(1u << input::kPadFaceA);
  Training_UpdateDisplays();
  EXPECT_EQ(Training_DummyPadNotice(), 1);
  EXPECT_EQ(input::GetPlayerPad(1), -1);
  input::SetScriptedPad(2, 5, 1u << input::kPadFaceA);
  input::UpdatePadInputsStep(1);
  Training_UpdateDisplays();
  EXPECT_EQ(Training_DummyPadNotice(), 0);
  EXPECT_EQ(input::GetPlayerPad(1), 2);
  input::SetPlayerPad(1, kept);
  // Without the other-pad status no notice.
  TrainingSetting().block.dummyStatus = 0;
  input::SetPlayerPad(1, -1);
  Training_UpdateDisplays();
  EXPECT_EQ(Training_DummyPadNotice(), 0);
  input::SetPlayerPad(1, kept);
  // The guide line sits away from the player's side.
  EXPECT_EQ(battle_view::TrainingGuideTextX(1, 200), 32);
  EXPECT_EQ(battle_view::TrainingGuideTextX(0, 200), 1048);
}

}  // namespace

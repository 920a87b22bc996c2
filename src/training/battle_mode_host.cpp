#include "training/battle_mode_host.h"

#include "battle/battle_mode.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/input_log.h"
#include "battle/replay_seek.h"
#include "battle/replay_recorder.h"
#include "battle/stage_list.h"
#include "core/battle_setting.h"
#include "input/pad_input.h"
#include "menus/menus.h"
#include "online/online_state.h"
#include "replay/replay_player.h"
#include "scene/scene_control.h"
#include "training/pause_menu.h"
#include "training/training_control.h"
#include "training/training_mode.h"
#include "training/training.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "battle/battle_state.h"

using namespace battle;
using core::g_BtlSetting;

namespace training {

namespace {

// Skill training and the single-play menu's page of its lessons.
constexpr int32_t kHostSkillTraining = 5;
constexpr int32_t kHostTrainingMode = 3;
constexpr int32_t kHostLessonMenuPage = 4;

// The network training wait's state in which it asks for the network hold.
constexpr int32_t kNetTrainingWaitToMatch = 2;

// The dummy statuses that leave the dummy to a player's pad.
constexpr int32_t kDummyOtherPad = 4;
constexpr int32_t kDummyBothPlayers = 5;

// The replay take-over records the player's side into slot 0 of the assist
// log (the training recorder's slot A) while the replay plays the other.
bool TakeOverRuns() { return ReplayAssist_IsActive(); }

// The replay's take-over: the battle goes back to the frame it was taken
// on and counts down there before the side moves (battle/replay_seek.h).
void StartTakeOver() {
  if (TakeOverRuns()) return;
  PauseMenu_SetAssistExtended(false);
  ReplayAssist_Start(PauseMenu_TakeOverSide());
}

void EndTakeOver() {
  PauseMenu_SetAssistExtended(false);
  ReplayAssist_End();
  BtlState().TrainingRec.slot_state[0] = kInputLogOff;
  BtlState().TrainingRec.second_buffer_active = 0;
  BtlState().TrainingRec.side_flag = 0;
  InputLog_Get(kInputLogAssist).state = kInputLogOff;
}

}  // namespace

void Training_SetControlledSide(int32_t player_side, int32_t side) {
  const int32_t status = TrainingSetting().block.dummyStatus;
  const bool both = status == kDummyOtherPad || (status == kDummyBothPlayers && side != player_side);
  for (int32_t s = 0; s < 2; ++s) {
    PLAYER_DATA* fighter = Btl_GetActiveFighter(s);
    if (fighter == nullptr) continue;
    fighter->control_kind = s == side || both ? 0 : 1;
  }
}

void Training_ApplyRoundSettings(int32_t player_side, int32_t) {
  const int32_t side = player_side & 1;
  const bool recording_dummy = BtlState().TrainingRec.slot_state[1] == kInputLogRecording;
  Training_SetControlledSide(side, recording_dummy ? 1 - side : side);
}

void BattleModeHost::ApplyTrainingRoundSettings(int32_t side, int32_t keep_same) {
  Training_ApplyRoundSettings(side, keep_same);
}

bool BattleModeHost::DummyReplayActive() { return BtlState().TrainingRec.slot_state[1] == kInputLogPlaying; }

void BattleModeHost::SetTrainingControlledSide(int32_t player_side, int32_t side) {
  Training_SetControlledSide(player_side, side);
}

bool BattleModeHost::OpenPauseMenu(int32_t player, int32_t kind, uint32_t flags) {
  PauseRequest request = PauseRequest_Init();
  request.mode = kind;
  request.flags = flags;
  return BtlPauseMenu_Open(player, request);
}

bool BattleModeHost::PauseMenuOpen() { return BtlPauseMenu_IsOpen(); }

void BattleModeHost::UpdatePauseMenu() {
  BtlPauseMenu_Update();
  BtlPauseMenu_CloseIfDone();
}

bool BattleModeHost::PauseMenuDecided() { return BtlPauseMenu_IsRequestReady(); }

int32_t BattleModeHost::PauseMenuDecision() { return BtlPauseMenu_GetRequestCode(); }

void BattleModeHost::ClosePauseMenu() {
  BtlPauseMenu_CloseGlobal();
  // A decision carried out is not carried out again by a later pause that
  // opens no menu.
  BtlPauseMenu_ClearRequest();
}

namespace {

bool LessonMode();

// The pause menu's lesson choices, in the lesson modes only.
void CarryOutLessonAction(int32_t code) {
  if (!LessonMode()) return;
  tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  switch (code) {
    case kMenuCodeLessonRetry:
      manager.Retry();
      break;
    case kMenuCodeNextLesson:
      manager.StartNextLesson();
      break;
    case kMenuCodeSelectedLesson:
      manager.StartSelectedLesson(tutorial::TutorialMenu_GetChosenLesson());
      break;
    case kMenuCodeViewDemo:
      manager.ViewExampleDemo();
      break;
    case kMenuCodeViewLastAttempt:
      manager.ViewLastAttempt();
      break;
    case kMenuCodeAssistOn:
    case kMenuCodeAssistOff:
      // The example-first assist: the option that picks the other style is
      // not kept by the options yet.
      manager.SetAssistMode(code == kMenuCodeAssistOn ? 1 : 0, 0);
      break;
    case kMenuCodeAuthoringOpponent:
    case kMenuCodeAuthoringPlayer:
      manager.LoadAuthoringList(code == kMenuCodeAuthoringOpponent ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace

void BattleModeHost::CarryOutMenuResult(int32_t code) {
  CarryOutLessonAction(code);
  BtlSceneHost& scenes = BtlProc_SceneHost();
  const bool playback = BtlState().BtlSessionWords.replay_mode == kReplayModePlayback;
  switch (code) {
    case kMenuResultCharaSelect:
      // Leaving a playback: the next one starts from the replay's start.
      if (playback) replay::ReplayPlayer_Reset();
      break;
    case kMenuResultTitle:
      // Out of a playback the title hands the player back to the replay,
      // which keeps its place; any other way to the title starts the next
      // playback from its start.
      if (!playback) replay::ReplayPlayer_Reset();
      break;
    case kMenuResultSingleMenu:
      // Skill training goes back to the single-play menu on its lessons'
      // page.
      if (core::g_BtlSetting.GetGameMode() == kHostSkillTraining) menus::SingleMenu_SetPage(kHostLessonMenuPage);
      break;
    case kMenuCodeLeaveTutorial:
      // The lesson's fighters and stage go on as a training battle.
      EndTakeOver();
      core::g_BtlSetting.SetGameMode(kHostTrainingMode);
      tutorial::Tutorial_ResetAll();
      TrainingSetting().block.changeChara1P = BtlState().BtlPcInfo[0].chara_no;
      TrainingSetting().block.changeChara2P = BtlState().BtlPcInfo[1].chara_no;
      TrainingSetting().block.changeStage = BtlBg_GetCurrentIndex();
      TrainingSetting().block.changeBgm = 0;
      Training_RestartWithSettings();
      Training_ApplyRoundSettings(core::g_BtlSetting.GetMainSide(), 0);
      Training_EnterMenuPause();
      scenes.ChangeScene(kSceneBattlePrep, 1);
      break;
    case kMenuCodeTutorialMenu:
      EndTakeOver();
      scenes.ChangeScene(kSceneTutorialMenu, 1);
      break;
    case kMenuCodeNextReplayRound:
      replay::Replay_StepRound(1);
      break;
    case kMenuCodePrevReplayRound:
      // Without a round before, the choice ends the battle as the recorder's
      // reset does.
      if (BtlState().ReplayInput.current_round > 0) {
        replay::Replay_StepRound(-1);
      } else {
        Btl_SetEndRequest(kBtlEndRequestRecorderReset);
      }
      break;
    case kMenuCodeTakeOverStart:
      StartTakeOver();
      break;
    case kMenuCodeTakeOverEnd:
      EndTakeOver();
      break;
    case kMenuCodeTakeOverPlusStart:
      if (TakeOverRuns()) ReplayAssist_StartPlus();
      PauseMenu_SetAssistExtended(TakeOverRuns());
      break;
    case kMenuCodeTakeOverPlusEnd:
      ReplayAssist_EndPlus();
      PauseMenu_SetAssistExtended(false);
      break;
    case kMenuCodeTakeOverRetry:
    case kMenuCodeTakeOverPlusRetry:
      ReplayAssist_Retry();
      break;
    default:
      break;
  }
}

void BattleModeHost::ResetTutorials() { tutorial::Tutorial_ResetAll(); }

void BattleModeHost::ResetTrainingForBattle(bool) {
  // Every training battle starts or restarts with the function buttons
  // locked until both are let go, and with no menu left over.
  Training_CloseMenu();
  Training_SetShortcutLock(1);
  Training_SetRestarting(0);
}

void BattleModeHost::UpdateTrainingMenu() { Training_UpdateMenuState(); }

int32_t BattleModeHost::ReadTrainingHotkeys() { return Training_ReadHotkeys(); }

bool BattleModeHost::PollTrainingPadCommand() { return Training_PollPadCommand(); }

bool BattleModeHost::NetTrainingWaitForbidsPause() {
  // The wait's state 2 takes the player to the match (the network hold is
  // asked for in it).
  const online::NetTrainingWaitState& wait = online::g_NetTrainingWait;
  return wait.on != 0 && wait.state == kNetTrainingWaitToMatch;
}

void BattleModeHost::UpdateTrainingDisplays(bool active) { Training_UpdateDisplays(active ? 1 : 0); }
int32_t BattleModeHost::TrainingDummySetting() { return TrainingSetting().block.appliedPosition; }
bool BattleModeHost::TrainingForcedAction() { return Training_HasStoredState(); }
int32_t BattleModeHost::SceneFlowMode() { return scene::g_SceneWords.flow_mode; }
bool BattleModeHost::TrainingRestarting() { return Training_IsRestarting() != 0; }

namespace {

// The lesson modes.
bool LessonMode() {
  const int32_t mode = g_BtlSetting.GetGameMode();
  return mode == 4 || mode == 5;
}

// The lesson's message dialog opens at this priority, above the battle's
// panels.
constexpr int32_t kLessonDialogPriority = 920;

}  // namespace

void BattleModeHost::LessonHit(CHARA_DATA* attacker, CHARA_DATA* defender, bool guarded) {
  if (LessonMode()) tutorial::TutorialManager().CheckStepHit(attacker, defender, guarded ? 1 : 0);
}

bool BattleModeHost::FeedLessonInput(const PLAYER_DATA* body, int32_t* direction, int32_t* buttons) {
  return LessonMode() && tutorial::TutorialManager().FeedInput(body, direction, buttons) != 0;
}

void BattleModeHost::UpdateTutorialLesson() {
  if (!LessonMode()) return;
  tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  // The lesson is judged each frame the battle runs; its talk below holds
  // the battle and pages on the player's pushes.
  manager.UpdateLesson();
  scene::CSceneMessageDlg& dialog = manager.LessonDialog();
  if (!dialog.IsIdle()) dialog.Update();
  if (!manager.TalkReader().IsPlaying()) return;
  // The talk pages on the player's decide, goes back on cancel and skips
  // to its end on start.
  input::CPadSnapshot snap;
  int32_t pushes = 0;
  if (snap.ReadPlayerPad(g_BtlSetting.GetMainSide(), 0)) {
    if (snap.IsDecidePushed(1)) pushes |= tutorial::kTalkInputDecide;
    if (snap.IsCancelPushed(1)) pushes |= tutorial::kTalkInputCancel;
    if (snap.TestStartButton(1)) pushes |= tutorial::kTalkInputStart;
  }
  manager.UpdateTalk(0, pushes);
}

void BattleModeHost::RestoreTutorialLesson() { tutorial::TutorialManager().AfterStateSlotLoad(); }

void BattleModeHost::RestartTutorialRound() { tutorial::TutorialManager().RestartRound(); }

bool BattleModeHost::TutorialPlaybackRunning() { return tutorial::TutorialManager().IsPlaybackRunning(); }

void BattleModeHost::PickTutorialHint() { tutorial::TutorialManager().PickRandomHint(); }

void BattleModeHost::StartLessonEndTalk() {
  tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  manager.SelectLessonTalk(1, -1);
  if (manager.HasCurrentTalk()) manager.TalkReader().Start();
}

bool BattleModeHost::LessonTalkPlaying() { return tutorial::TutorialManager().TalkReader().IsPlaying(); }

bool BattleModeHost::TakeAllLessonsCleared() {
  if (tutorial::TutorialMenu_CheckAllClearedOnce(1) == 0) return false;
  tutorial::TutorialMenu_CheckAllClearedOnce(0);
  tutorial::TutorialMenu().all_cleared = 1;
  return true;
}

bool BattleModeHost::OpenAllClearedMessage(int32_t side) {
  const tutorial::CTutorialInfo_ItemFilter* filter = tutorial::TutorialMenu_GetCurrentFilter();
  if (filter == nullptr) return false;
  scene::CSceneMessageDlg& dialog = tutorial::TutorialManager().LessonDialog();
  dialog.Open(scene::kDlgCustomChoices, 2);
  dialog.SetInputSource(0, side);
  dialog.SetInputDelay60();
  dialog.SetPriority(kLessonDialogPriority);
  dialog.AddMessage(filter->compmessage.c_str(), -1);
  dialog.BeginOpen();
  return true;
}

bool BattleModeHost::AllClearedMessageOpen() { return !tutorial::TutorialManager().LessonDialog().IsIdle(); }

// The dummy's recording played back as a round of its own, its CPU reader
// restarted after a position load, its reactions and the lessons' command
// requests and sample plays are not built yet: nothing starts, nothing is
// asked of the dummy, no lesson commands, no sample runs.
void BattleModeHost::BeginTrainingRound() {}
void BattleModeHost::RefreshCpuReader(int32_t) {}
int32_t BattleModeHost::DecideDummyReaction(PLAYER_DATA*, int32_t*) { return 0; }
int32_t BattleModeHost::DummyReactionWord() { return 0; }
void BattleModeHost::SetDummyReactionWord(int32_t) {}
int32_t BattleModeHost::TakeTutorialCommand(PLAYER_DATA*) { return 0; }
int32_t BattleModeHost::MissionSampleState() { return 0; }

BattleModeHost& ModeHost() {
  static BattleModeHost host;
  return host;
}

}  // namespace training

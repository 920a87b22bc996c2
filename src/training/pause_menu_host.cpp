#include "training/pause_menu_host.h"

#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_state.h"
#include "battle/records/frame_input.h"
#include "battle/records/input_log.h"
#include "battle/replay_seek.h"
#include "battle/replay_recorder.h"
#include "battle/data/stage_list.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "replay/replay_player.h"
#include "training/pause_menu.h"
#include "training/training.h"
#include "training/training_control.h"
#include "training/training_host.h"
#include "training/training_mode.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "tutorial/tutorial_state_slot.h"

using namespace battle;

namespace training {

namespace {

// Training, which a lesson's fighters go on in.
constexpr int32_t kHostTrainingMode = 3;

// The lesson modes.
bool LessonMode(const BattleState& battle) {
  const int32_t mode = BtlSetting(battle).GetGameMode();
  return mode == 4 || mode == 5;
}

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

void EndTakeOver(BattleState& battle) {
  PauseMenu_SetAssistExtended(false);
  ReplayAssist_End();
  battle.TrainingRec.slot_state[0] = kInputLogOff;
  battle.TrainingRec.second_buffer_active = 0;
  battle.TrainingRec.side_flag = 0;
  InputLog_Get(kInputLogAssist).state = kInputLogOff;
}

// The lesson's items a lesson cannot take now are greyed: the next lesson
// when there is none, the example and the assisted try when the lesson has
// no example, the assisted try's start while it runs and its end while it
// does not, the last attempt when none is kept.
uint32_t LessonItemFlags() {
  const tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  uint32_t flags = 0;
  if (tutorial::TutorialMenu_GetNextLesson(manager.GetLessonIndex()) < 0) flags |= kPauseFlagNoNextLesson;
  if (manager.GetExampleInputLength() <= 0) flags |= kPauseFlagNoDemo | kPauseFlagNoAssistOn;
  if (manager.GetAssistState() != 0) flags |= kPauseFlagNoAssistOn;
  else flags |= kPauseFlagNoAssistOff;
  if (!manager.HasLastAttempt()) flags |= kPauseFlagNoLastAttempt;
  return flags;
}

// Up or down held as a lesson is paused goes straight on without the menu:
// to the next lesson while one is offered (this one cleared, another after
// it), or, with the shortcut button
// (FN1) held as well, to the example while the lesson has one. The menu
// then closes at once with that choice. Read from the frame's input, as the
// battle reads its pause.
uint32_t LessonPresetFlags(const BtlFrameInput& input, int32_t player, uint32_t flags) {
  if (player < 0 || player > 1) return 0;
  const BtlPlayerInput& in = input.players[player];
  const int32_t d = in.menu.direction;
  const bool up_or_down = d == 1 || d == 2 || d == 3 || d == 7 || d == 8 || d == 9;
  if (!up_or_down) return 0;
  if ((in.function_buttons & 1) != 0) return (flags & kPauseFlagNoDemo) == 0 ? kPauseFlagPresetDemo : 0;
  const bool offered = tutorial::TutorialManager().Round().next_lesson_offer != 0;
  return offered && (flags & kPauseFlagNoNextLesson) == 0 ? kPauseFlagPresetTraining : 0;
}

}  // namespace

bool PauseMenuBattleHost::OpenPauseMenu(const BattleView& view, int32_t player, int32_t kind, uint32_t flags,
                                        const BtlFrameInput& input) {
  PauseRequest request = PauseRequest_Init();
  request.mode = kind;
  request.flags = flags;
  for (int32_t side = 0; side < 2; ++side) request.battle_chara[side] = view.CharaNo(side);
  if (LessonMode(view.Record())) {
    request.flags |= LessonItemFlags();
    request.flags |= LessonPresetFlags(input, player, request.flags);
  }
  const bool opened = BtlPauseMenu_Open(sysdata_, player, request, &stage_panel_);
  // The example stopped here is where the player's own assisted try will
  // go on from: the battle is saved as the menu holds it.
  if (opened && LessonMode(view.Record()) && tutorial::TutorialManager().IsPlaybackRunning()) {
    tutorial::TutorialStateSlot_RequestSave();
  }
  return opened;
}

bool PauseMenuBattleHost::PauseMenuOpen() { return BtlPauseMenu_IsOpen(); }

void PauseMenuBattleHost::UpdatePauseMenu() {
  BtlPauseMenu_Update();
  BtlPauseMenu_CloseIfDone();
}

bool PauseMenuBattleHost::PauseMenuDecided() { return BtlPauseMenu_IsRequestReady(); }

int32_t PauseMenuBattleHost::PauseMenuDecision() { return BtlPauseMenu_GetRequestCode(); }

void PauseMenuBattleHost::ClosePauseMenu() {
  BtlPauseMenu_CloseGlobal();
  // A decision carried out is not carried out again by a later pause that
  // opens no menu.
  BtlPauseMenu_ClearRequest();
}

namespace {

// The pause menu's lesson choices, in the lesson modes only.
void CarryOutLessonAction(tutorial::TutorialBattleHost& lessons, const save::sysdata::SysSaveData& sysdata,
                          const BattleState& battle, int32_t code) {
  if (!LessonMode(battle)) return;
  tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  switch (code) {
    case kMenuCodeLessonRetry:
      manager.Retry();
      break;
    case kMenuCodeNextLesson:
      manager.StartNextLesson(lessons);
      break;
    case kMenuCodeSelectedLesson:
      manager.StartSelectedLesson(lessons, tutorial::TutorialMenu_GetChosenLesson());
      break;
    case kMenuCodeViewDemo:
      manager.ViewExampleDemo();
      break;
    case kMenuCodeViewLastAttempt:
      manager.ViewLastAttempt();
      break;
    case kMenuCodeAssistOn:
    case kMenuCodeAssistOff:
      // The menu's assist style: 0 shows the example first, 1 lets the
      // player go on from where the example was stopped.
      manager.SetAssistMode(code == kMenuCodeAssistOn ? 1 : 0, PauseMenu_StoredOption(sysdata, kPauseMissionAssistOn));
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

void PauseMenuBattleHost::CarryOutMenuResult(const BattleView& view, int32_t code) {
  CarryOutLessonAction(lessons_, sysdata_, view.Record(), code);
  BtlSceneHost& scenes = BtlProc_SceneHost();
  const bool playback = view.Record().BtlSessionWords.replay_mode == kReplayModePlayback;
  switch (code) {
    case kMenuResultCharaSelect:
      // Leaving a playback: the next one starts from the replay's start.
      if (playback) replay::ReplayPlayer_Reset(replay_hud_);
      break;
    case kMenuResultTitle:
      // Out of a playback the title hands the player back to the replay,
      // which keeps its place; any other way to the title starts the next
      // playback from its start.
      if (!playback) replay::ReplayPlayer_Reset(replay_hud_);
      break;
    case kMenuCodeLeaveTutorial:
      // The lesson's fighters and stage go on as a training battle.
      EndTakeOver(battle_);
      // The challenge is remembered for the training menu's way back.
      tutorial::Tutorial_GoToTraining();
      BtlSetting(battle_).SetGameMode(kHostTrainingMode);
      TrainingSetting().block.changeChara1P = view.CharaNo(0);
      TrainingSetting().block.changeChara2P = view.CharaNo(1);
      TrainingSetting().block.changeStage = BtlBg_GetCurrentIndex();
      TrainingSetting().block.changeBgm = 0;
      Training_RestartWithSettings(battle_);
      Training_ApplyRoundSettings(battle_, BtlSetting(battle_).GetMainSide(), 0);
      // No menu request is left behind: the battle ends here, and a request
      // to end this pause would end the training battle's first pause
      // instead (its menu never showed).
      scenes.ChangeScene(kSceneBattlePrep, 1);
      break;
    case kMenuCodeTutorialMenu:
      EndTakeOver(battle_);
      scenes.ChangeScene(kSceneTutorialMenu, 1);
      break;
    case kMenuCodeNextReplayRound:
      replay::Replay_StepRound(1);
      break;
    case kMenuCodePrevReplayRound:
      // Without a round before, the choice ends the battle as the recorder's
      // reset does.
      if (view.Record().ReplayInput.current_round > 0) {
        replay::Replay_StepRound(-1);
      } else {
        Btl_SetEndRequest(kBtlEndRequestRecorderReset);
      }
      break;
    case kMenuCodeTakeOverStart:
      StartTakeOver();
      break;
    case kMenuCodeTakeOverEnd:
      EndTakeOver(battle_);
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

}  // namespace training

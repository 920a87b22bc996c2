#include "training/training_control.h"

#include <algorithm>
#include <memory>

#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/input/chara_input.h"
#include "battle/records/input_log.h"
#include "battle/data/stage_list.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "online/online_state.h"
#include "scene/scene_control.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "training/training.h"
#include "training/training_dummy.h"
#include "training/net_training_wait.h"
#include "training/training_menu.h"
#include "tutorial/lesson_battle_setup.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "battle/battle_slots.h"
#include "battle/battle_state.h"

using namespace battle;
using namespace core;
using namespace input;

namespace training {

namespace {

struct TrainingControlWords {
  int32_t menu_request = 0;
  int32_t restarting = 0;
  bool reload[2] = {false, false};
};
TrainingControlWords g_training_control;
std::unique_ptr<CTrainingMenuCS> g_training_menu;
uint32_t g_menu_open_flags = 0;

bool InTrainingMode(const BattleState& battle) { return BtlSetting(battle).IsTraining(); }
int32_t TrainingPlayerSide(const BattleState& battle) { return BtlSetting(battle).GetMainSide(); }

void OpenTrainingMenu(BattleState& battle, const BattleView& view, save::sysdata::SysSaveData& sysdata) {
  const bool ended = view.Record().TrainingRec.slot_state[1] == kInputLogRecording;
  if (ended) Training_EndRecording(battle);
  g_training_menu = std::make_unique<CTrainingMenuCS>(sysdata);
  g_training_menu->Open(view, Btl_GetPausingPlayer(), g_menu_open_flags, BtlSetting(battle).IsTrainingAC());
  g_menu_open_flags = 0;
  g_training_menu->afterRecording = ended ? 1 : 0;
  g_training_control.menu_request = 0;
  // The menu's character, stage and music choices start from the battle as
  // it runs, so a restart with them changes only what the player changed.
  TrainingSettingsBlock& block = TrainingSetting().block;
  block.changeChara1P = view.CharaNo(0);
  block.changeChara2P = view.CharaNo(1);
  if (BtlBg_GetCurrentIndex() > 0) block.changeStage = BtlBg_GetCurrentIndex();
  block.changeBgm = view.Music();
}

// The restart's fighters into the select's records, from which the battle
// preparation loads them. A mirror match in one colour would show one
// fighter twice: the dummy then takes a colour of its own.
void GivePicksToSelection(tutorial::TutorialBattleHost& selection, const CBtlSetting& setting, CBtlPcInfo& mine,
                          CBtlPcInfo& other, int32_t player) {
  other.colour = selection.ResolveFreeColor(mine.chara_no, mine.colour, other.chara_no, other.colour);
  selection.SetSelectionPick(player, mine.chara_no, mine.colour);
  selection.SetSelectionPick(1 - player, other.chara_no, other.colour);
  if (setting.IsTrainingAC()) {
    // What the battle preparation sets the arcade-style training up from.
    SideTimer& start = mine.timer;
    start.words[0] = mine.chara_no;
    start.words[2] = mine.colour;
    start.words[4] = other.chara_no;
    if (BtlBg_GetCurrentIndex() > 0) mine.training_stage = BtlBg_GetCurrentIndex();
  }
}

void CarryOutTrainingResult(tutorial::TutorialBattleHost& lessons, BattleState& battle, int32_t result, int32_t restart_request,
                            int32_t after_recording);

// Once the menu has faded out with a result: the menu goes and its result
// is carried out.
void CarryOutMenuResult(tutorial::TutorialBattleHost& lessons, BattleState& battle) {
  if (g_training_menu == nullptr || g_training_menu->result == kTrainingResultNone) return;
  const int32_t result = g_training_menu->result;
  const int32_t restart_request = g_training_menu->restartRequest;
  const int32_t after_recording = g_training_menu->afterRecording;
  g_training_menu.reset();
  CarryOutTrainingResult(lessons, battle, result, restart_request, after_recording);
}

void ResumeTraining() {
  Btl_SetPauseRequest(0);
  Btl_SetPauseSource(0);
}

void RestartTraining(BattleState& battle) {
  Training_ApplyRoundSettings(battle, TrainingPlayerSide(battle), 0);
  ResumeTraining();
  g_training_control.restarting = 1;
  // The battle process sets the battle up again on its next run.
  BtlEntryCode(battle) = 1;
}

// Asks the battle's training slot to save or load before its next step; the
// request waits for the menu's pause to end.
void RequestSlot(BattleState& battle, int32_t request) {
  BtlTrainingSlot& slot = battle.BtlTrainingSlot;
  slot.request = request;
  slot.pending = 1;
}

void CarryOutTrainingResult(tutorial::TutorialBattleHost& lessons, BattleState& battle, int32_t result, int32_t restart_request,
                            int32_t after_recording) {
  BtlSceneHost& scenes = BtlProc_SceneHost();
  TrainingSettingsBlock& block = TrainingSetting().block;
  switch (result) {
    case kTrainingResultStateSave:
      RequestSlot(battle, kSlotRequestSave);
      Training_ApplyRoundSettings(battle, TrainingPlayerSide(battle), 1);
      ResumeTraining();
      break;
    case kTrainingResultQuickRestart:
      if (after_recording != 0) {
        Training_StartRecording(battle);
        if (block.dummyRecType == 1) block.recordInputSeen = 0;
      }
      RestartTraining(battle);
      break;
    case kTrainingResultContinue:
      Training_ApplyRoundSettings(battle, TrainingPlayerSide(battle), 1);
      ResumeTraining();
      break;
    case kTrainingResultTitle:
      // Leaving a training that waits for an online match leaves its
      // search too: nobody is left in the lobby for a match never taken.
      if (online::g_NetTrainingWait.on != 0) WaitWords().menu_left_search = 1;
      tutorial::Tutorial_ForgetMenuPosition();
      ResumeTraining();
      scenes.ChangeScene(scene::scene_no::kTitle, 1);
      break;
    case kTrainingResultCharaSelect:
      tutorial::Tutorial_ForgetMenuPosition();
      BtlSetting(battle).SetGameMode(3);
      ResumeTraining();
      scenes.ChangeScene(scene::scene_no::kCharaSelect, 1);
      break;
    case kTrainingResultPositionReset:
      // The kept position: the battle comes back to it where it stands.
      if (restart_request == 10) {
        RequestSlot(battle, kSlotRequestLoad);
        Training_ApplyRoundSettings(battle, TrainingPlayerSide(battle), 0);
        ResumeTraining();
        break;
      }
      block.appliedPosition = block.restartPosition;
      if (block.dummyRecType == 1) block.recordInputSeen = 0;
      RestartTraining(battle);
      break;
    case kTrainingResultRecord:
      Training_StartRecording(battle);
      // What is recorded is there to be played back.
      block.slotEnable[std::clamp(block.recordSlot, 0, kInputLogSlots - 1)] = 1;
      block.recordInputSeen = 0;
      Training_ApplyRoundSettings(battle, TrainingPlayerSide(battle), 0);
      ResumeTraining();
      break;
    case kTrainingResultCharaChange:
      // The arcade-style training stays itself; anything else is training.
      if (!BtlSetting(battle).IsTrainingAC()) BtlSetting(battle).SetGameMode(3);
      Training_RestartWithSettings(battle, &lessons);
      if (Training_SideNeedsReload(0) || Training_SideNeedsReload(1)) {
        // New fighters load in the battle preparation scene.
        ResumeTraining();
        scenes.ChangeScene(kSceneBattlePrep, 1);
      } else {
        // Nothing to load: the battle is set up again where it runs, on the
        // stage and with the music just applied.
        RestartTraining(battle);
      }
      break;
    case kTrainingResultMission: {
      // The fighter's challenges go on where the training stands: its stage
      // and music. A set without challenges leaves the training going on.
      const int32_t side = std::clamp(TrainingPlayerSide(battle), 0, 1);
      Training_ApplyRoundSettings(battle, side, 1);
      ResumeTraining();
      if (tutorial::Tutorial_ChallengesFromTraining(lessons, battle.BtlPcInfo[side].chara_no, BtlBg_GetCurrentIndex(),
                                                   BattleBgmNumber_Get())) {
        scenes.ChangeScene(kSceneBattlePrep, 1);
      }
      break;
    }
    case kTrainingResultRestart:
    default:
      RestartTraining(battle);
      break;
  }
}

}  // namespace

void Training_SetShortcutLock(BattleState& battle, int32_t value) { DummyWords(battle).shortcut_lock = value != 0 ? 1 : 0; }
int32_t Training_ShortcutLock(BattleState& battle) { return DummyWords(battle).shortcut_lock; }

int32_t Training_ReadHotkeys(BattleState& battle, const BtlFrameInput& input) {
  TrainingDummyWords& d = DummyWords(battle);
  Training_ReadFunctionButtons(battle, input);
  if (d.fn_held[0] == 0 && d.fn_held[1] == 0) d.shortcut_lock = 0;
  if (!InTrainingMode(battle) || Training_IsMenuBusy()) return 0;
  Training_UpdateShortcuts(battle);
  Training_UpdatePlayback(battle);
  return Training_IsRecordingFull(battle) ? 1 : 0;
}

bool Training_PollPadCommand(BattleState& battle) {
  const TrainingDummyWords& d = DummyWords(battle);
  if (d.shortcut_lock != 0) return false;
  return (d.fn_pushed[0] != 0 && d.fn_held[1] != 0) || (d.fn_pushed[1] != 0 && d.fn_held[0] != 0);
}

int32_t Training_MenuRequest() { return g_training_control.menu_request; }

int32_t Training_EnterMenuPause(const BattleState& battle) {
  const bool running = battle.BtlHoldWords.pause_state == 0 && BtlScene(battle).pause_state_request == 0 &&
                       Btl_GetHoldKind(battle) == 0;
  if (running) {
    Btl_RequestPause(BtlSetting(battle).GetMainSide());
    Btl_UpdatePauseState();
    g_training_control.menu_request = kTrainingMenuRequestOpen;
  } else {
    g_training_control.menu_request = kTrainingMenuRequestClose;
  }
  return 1;
}

void Training_UpdateMenuState(tutorial::TutorialBattleHost& lessons, BattleState& battle,
                              save::sysdata::SysSaveData& sysdata) {
  const BattleView view(battle);
  if (g_training_control.menu_request == kTrainingMenuRequestClose && g_training_menu == nullptr) {
    g_training_control.menu_request = 0;
    ResumeTraining();
    return;
  }
  // A pause in training asks for the menu whoever paused it.
  if (g_training_menu == nullptr && view.Paused()) {
    // The press that paused is not the menu's: it takes input from the
    // next frame on.
    OpenTrainingMenu(battle, view, sysdata);
    return;
  }
  if (g_training_menu == nullptr) return;
  if (g_training_menu->result == kTrainingResultNone) g_training_menu->Update();
  CarryOutMenuResult(lessons, battle);
}

const CTrainingMenuCS* Training_Menu() { return g_training_menu.get(); }
CTrainingMenuCS* Training_MenuForTest() { return g_training_menu.get(); }

void Training_StepMenuWithPad(tutorial::TutorialBattleHost& lessons, BattleState& battle, const TrainingMenuPad& in) {
  if (g_training_menu == nullptr || g_training_menu->result != kTrainingResultNone) return;
  g_training_menu->UpdateWithPad(in);
  CarryOutMenuResult(lessons, battle);
}

void Training_SetMenuOpenFlags(uint32_t flags) { g_menu_open_flags = flags; }

void Training_CloseMenu() { g_training_menu.reset(); }

bool Training_IsMenuBusy() { return g_training_menu != nullptr && g_training_menu->result == kTrainingResultNone; }

int32_t Training_IsRestarting() { return g_training_control.restarting; }
void Training_SetRestarting(int32_t value) { g_training_control.restarting = value; }

void Training_RestartWithSettings(BattleState& battle, tutorial::TutorialBattleHost* selection) {
  TrainingSettingsBlock& block = TrainingSetting().block;
  const int32_t player = TrainingPlayerSide(battle);
  const int32_t dummy = 1 - player;
  const int32_t wanted[2] = {player == 0 ? block.changeChara1P : block.changeChara2P,
                             player == 0 ? block.changeChara2P : block.changeChara1P};
  const int32_t sides[2] = {player, dummy};
  CBtlPcInfo* const infos = battle.BtlPcInfo;
  for (int32_t i = 0; i < 2; ++i) {
    CBtlPcInfo& info = infos[sides[i]];
    g_training_control.reload[sides[i]] = info.chara_no != wanted[i];
    info.chara_no = wanted[i];
  }
  if (selection != nullptr) GivePicksToSelection(*selection, BtlSetting(battle), infos[player], infos[dummy], player);
  // A new dummy does not know the old one's moves.
  if (g_training_control.reload[dummy]) {
    CBtlTrainingSetting& setting = TrainingSetting();
    for (int32_t i = 0; i < CBtlTrainingSetting::kReactionSlots; ++i) {
      setting.wakeReaction[i] = CBtlTrainingSetting::ReactionMove{};
      setting.guardReaction[i] = CBtlTrainingSetting::ReactionMove{};
    }
  }
  BtlPresenter* view = BtlProc_GetPresenter();
  // The stage: the chosen one when the stage list holds it (0 is no
  // choice). The battle reads its width and camera from the current entry,
  // so it becomes current even where nothing draws it.
  const int32_t stage = block.changeStage;
  if (stage > 0 && BtlBg_GetData(stage) != nullptr && stage != BtlBg_GetCurrentIndex()) {
    if (view != nullptr) view->LoadStage(stage);
    if (BtlBg_GetCurrentIndex() != stage) BtlBg_SetCurrent(stage);
  }
  // The music: the chosen piece (negative: the stage's own, or none); 0
  // keeps what the battle plays, and the menu is told what that is.
  const int32_t music = block.changeBgm;
  if (music != 0) {
    const bool changed = music != BattleBgmNumber_Get();
    BattleBgmNumber_Set(music);
    if (changed && music > 0 && view != nullptr) view->PlayBgm(music);
  } else {
    block.changeBgm = BattleBgmNumber_Get();
  }
  g_training_control.restarting = 1;
}

bool Training_SideNeedsReload(int32_t side) { return g_training_control.reload[side & 1]; }


void Training_ResetControl(BattleState& battle) {
  g_training_control = TrainingControlWords{};
  DummyWords(battle) = TrainingDummyWords{};
  g_training_menu.reset();
  g_menu_open_flags = 0;
}

}  // namespace training

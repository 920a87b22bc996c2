#include "tutorial/lesson_host.h"

#include "battle/objects/chara_data.h"
#include "battle/battle_state.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "input/pad_input.h"
#include "scene/scene_control.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_state_slot.h"

using namespace battle;

namespace tutorial {

namespace {

// The lesson modes.
bool LessonMode(const BattleState& battle) {
  const int32_t mode = BtlSetting(battle).GetGameMode();
  return mode == 4 || mode == 5;
}

// The lesson's message dialog opens at this priority, above the battle's
// panels.
constexpr int32_t kLessonDialogPriority = 920;

}  // namespace

void LessonBattleHost::ResetTutorials() { Tutorial_ResetAll(); }
int32_t LessonBattleHost::SceneFlowMode() { return scene::g_SceneWords.flow_mode; }

void LessonBattleHost::LessonHit(CHARA_DATA* attacker, CHARA_DATA* defender, bool guarded) {
  if (LessonMode(manager_.Battle()) || manager_.HintStepsRun()) manager_.CheckStepHit(attacker, defender, guarded ? 1 : 0);
}

bool LessonBattleHost::FeedLessonInput(BtlInputState& input, const PLAYER_DATA* body, int32_t* direction,
                                       int32_t* buttons) {
  return LessonMode(manager_.Battle()) && manager_.FeedInput(input, body, direction, buttons) != 0;
}

bool LessonBattleHost::LessonHitRules(BtlLessonHitRules* rules) {
  if (!LessonMode(manager_.Battle())) return false;
  const CTutorialManager& manager = manager_;
  // The battle's hits knock out in a lesson only when the lesson is one of
  // knock-outs; nothing else tells the hit resolution, which otherwise
  // holds the opponent at no life, never down, until the lesson's clock
  // runs out.
  rules->allow_ko = manager.IsKoLesson() ? 1 : 0;
  // The lesson's counter hits: its own setting, forced to "always" while a
  // script input mode or a playback runs.
  const CTutorialInfo_Item* lesson = manager.GetCurrentLesson();
  const int32_t counter = manager.GetCounterHitSetting();
  rules->counter_hit = lesson != nullptr ? lesson->counterhit : 0;
  rules->force_counter = lesson != nullptr && counter != lesson->counterhit ? 1 : 0;
  return true;
}

void LessonBattleHost::UpdateTutorialLesson(const BattleView& view, const BtlFrameInput& input) {
  if (!LessonMode(manager_.Battle())) return;
  CTutorialManager& manager = manager_;
  // The lesson is judged each frame the battle runs; its talk below holds
  // the battle and pages on the player's pushes.
  manager.UpdateLesson(view);
  // A played example (or the replayed last attempt) has run out: the lesson
  // starts again for the player's own try, as the lesson menu's retry does.
  if (manager.Round().playback_ended != 0 && view.Record().BtlHoldWords.pause_state == 0) {
    manager.Retry();
    return;
  }
  scene::CSceneMessageDlg& dialog = manager.LessonDialog();
  if (!dialog.IsIdle()) dialog.Update();
  // The talk pages on the player's decide, goes back on cancel and skips
  // to its end on start, as the fighters' input has them: the talk is part
  // of the battle a rollback steps again, so it reads what a stepped-again
  // frame reads (the side's held attacks in its line, a rollback session's
  // made from its words), not the pads of the moment. The decide and cancel buttons
  // count as the attacks the pad's settings give them.
  const int32_t side = BtlSetting(view.Record()).GetMainSide() & 1;
  const int32_t pad = input.players[side].pad;
  const SideLineEntry& line = view.Record().SideLines[side].entries[0];
  TalkButtons buttons;
  buttons.held = static_cast<uint32_t>(FrameInput_HeldAttackBits(input, pad, line.buttons));
  // A keyboard player's attacks come in beside the pad's, from the battle's
  // own keyboard block, as the fighters take them.
  buttons.held |= static_cast<uint32_t>(FrameInput_KeyButtons(input, pad)) & 0xFu;
  // Start is no attack: the line holds it beside them.
  if ((line.buttons[kFrameStartButton] & 1) != 0) buttons.held |= kTalkStartBit;
  for (int32_t bit = 0; bit < kFramePadButtons; ++bit) {
    uint8_t only[kFramePadButtons] = {};
    only[bit] = 1;
    const auto attacks = static_cast<uint32_t>(FrameInput_HeldAttackBits(input, pad, only));
    if (input::IsDecideButtonBit(bit)) buttons.decide |= attacks;
    if (input::IsCancelButtonBit(bit)) buttons.cancel |= attacks;
  }
  const int32_t pushes = manager.TakeTalkPushes(buttons);
  if (!manager.TalkReader().IsPlaying()) return;
  manager.UpdateTalk(0, pushes);
}

void LessonBattleHost::RestoreTutorialLesson() { manager_.AfterStateSlotLoad(); }

void LessonBattleHost::AfterLessonLoad() { manager_.AfterImageLoad(); }

void LessonBattleHost::ProcessTutorialStateSlot() { TutorialStateSlot_Process(); }

void LessonBattleHost::RestartTutorialRound() { manager_.RestartRound(); }

bool LessonBattleHost::TutorialPlaybackRunning() { return manager_.IsPlaybackRunning(); }

void LessonBattleHost::PickTutorialHint() { manager_.PickRandomHint(); }

void LessonBattleHost::StartLessonEndTalk() {
  CTutorialManager& manager = manager_;
  manager.SelectLessonTalk(1, -1);
  if (manager.HasCurrentTalk()) manager.TalkReader().Start();
}

bool LessonBattleHost::LessonRoundStartDone() { return !LessonMode(manager_.Battle()) || manager_.StepRoundStartTalk(); }

bool LessonBattleHost::LessonTalkPlaying() { return manager_.TalkReader().IsPlaying(); }

bool LessonBattleHost::LessonPlacesInputDisplay() { return LessonMode(manager_.Battle()) && manager_.PlacesInputDisplay(); }

bool LessonBattleHost::TakeAllLessonsCleared() {
  if (TutorialMenu_CheckAllClearedOnce(1) == 0) return false;
  TutorialMenu_CheckAllClearedOnce(0);
  TutorialMenu().all_cleared = 1;
  return true;
}

bool LessonBattleHost::OpenAllClearedMessage(int32_t side) {
  const CTutorialInfo_ItemFilter* filter = TutorialMenu_GetCurrentFilter();
  if (filter == nullptr) return false;
  scene::CSceneMessageDlg& dialog = manager_.LessonDialog();
  dialog.Open(scene::kDlgCustomChoices, 2);
  dialog.SetInputSource(0, side);
  dialog.SetInputDelay60();
  dialog.SetPriority(kLessonDialogPriority);
  dialog.AddMessage(filter->compmessage.c_str(), -1);
  dialog.BeginOpen();
  return true;
}

bool LessonBattleHost::AllClearedMessageOpen() { return !manager_.LessonDialog().IsIdle(); }

// The lessons' sample plays are not built yet: no sample runs.
int32_t LessonBattleHost::MissionSampleState() { return 0; }

}  // namespace tutorial

// The character select scene (24): its states, timer, leave fade and where
// it goes next.
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/se_manager.h"
#include "battle/battle_choices.h"
#include "battle/battle_setup.h"
#include "battle/round_outcome.h"
#include "battle/data/stage_list.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/random.h"
#include "core/system_text.h"
#include "input/keyboard_bindings.h"
#include "input/pad_input.h"
#include "save/sysdata_save_flow.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/select_user_cards.h"
#include "cards/user_card_list.h"
#include "select/select_setting_window.h"
#include "select/net_vs_picks.h"
#include "select/control_type.h"
#include "select/remembered_picks.h"
#include "select/select_grid.h"
#include "select/select_resources.h"
#include "select/select_screen_parts.h"
#include "select/color_list_window.h"
#include "battle/battle_state.h"

using namespace scene;

namespace selection {

namespace {

constexpr int32_t kSeIntro = 281;
constexpr int32_t kSeLoaded = 273;
// The leave fade runs from 0 to this level; ApplyDirectPicks sets it outright so that a direct
// start has no fade to wait for.
constexpr int32_t kLeaveFadeFull = 10000;
constexpr int32_t kTitleCodeFromMode = 10000;
constexpr int32_t kLessonStage = 90;
constexpr int32_t kQuickEntryCode = 90;
constexpr int32_t kChallengeGameMode = 5;

void SceneSe(int32_t se) { audio::SoundEffectManager().PlayNormal(se); }

int32_t SceneGameMode() { return core::g_BtlSetting.GetGameMode(); }

}  // namespace

// Step calls this when the entry code is 1 or kQuickEntryCode. Clearing the code here makes it run
// once per entry, and keeps Step's leaving test, which fires on a nonzero code, from releasing the
// select in the same frame. directStart must already be set by then, because introPlayed copies it
// to keep the intro sound off.
void CharaSelect::PrepareVisit() {
  CharaSelectScene& s = record_;
  s.activeSide = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
  SetState(kSelStateStartLoading);
  if (core::SceneEntryCode == kQuickEntryCode) s.quickEntry = true;
  core::SceneEntryCode = 0;
  s.introPlayed = s.directStart;
  s.menuMatch = Match().TakeMenuMatchAsk();
  s.roomHanded = false;
  s.prepared = true;
  s.begun = false;
}

// Step runs this instead of StateStep while the state is below kSelStateChoosing. The path is
// start, an optional save, loading, then the card wait, with at most one state change per frame.
void CharaSelect::LoadingStep() {
  CharaSelectScene& s = record_;
  CNowLoading& overlay = GetNowLoading();
  switch (s.state) {
    case kSelStateStartLoading:
      overlay.Start();
      // The challenges keep the player's progress: what is waiting to be
      // saved is saved before they load.
      save::SysDataSaveRequest_Clear(&save_request_);
      // The saving state is entered only past the null test on save_flow, which is why the poll
      // and the message draw below use the pointer unchecked.
      if (SceneGameMode() == kChallengeGameMode && providers_.save_flow != nullptr &&
          providers_.save_flow->RequestSystemDataSave(&save_request_)) {
        SetState(kSelStateSaving);
        break;
      }
      // The screen's pictures come in behind the overlay; a direct start
      // leaves at once and shows none.
      if (!s.directStart) CharaSelect_StartScreenParts();
      SetState(kSelStateLoading);
      break;
    case kSelStateSaving:
      providers_.save_flow->SysDataDialog_Poll(&save_request_);
      if (save_request_.finished == 0) break;
      save::SysDataSaveRequest_Clear(&save_request_);
      // The break out of the start state skipped the screen parts, so they are started here once
      // the save is finished.
      if (!s.directStart) CharaSelect_StartScreenParts();
      SetState(kSelStateLoading);
      break;
    case kSelStateLoading:
      if (!CharaSelect_ScreenPartsReady()) break;
      if (s.directStart) {
        Begin(true, false);
        SetState(kSelStateWaitCards);
        break;
      }
      Begin(true, true);
      SceneSe(kSeLoaded);
      SetState(kSelStateWaitCards);
      break;
    default: break;
  }
  overlay.Update();
  overlay.Draw();
  // The state is read again after the switch: the save message shows from the frame the save
  // starts, is drawn after the overlay, and is gone on the frame the save finishes.
  if (s.state == kSelStateSaving) providers_.save_flow->SaveMessageDlg_Draw();
}

// Fills the remembered picks without any choosing; ApplyDirectPicks reads them back in the decided
// state. A side takes its entry of select_default, or its own number when the table is too short
// or the entry is negative. With a table of just {5}, side 0 gets 5 and side 1 gets 1.
void CharaSelect::TakeDirectPicks() {
  CharaSelectScene& s = record_;
  const int32_t order[2] = {s.activeSide, s.activeSide ^ 1};
  for (int32_t side : order) {
    const std::vector<int32_t>& d = battle::BtlCharaTable().select_default;
    int32_t chara = static_cast<size_t>(side) < d.size() ? d[static_cast<size_t>(side)] : side;
    if (chara < 0) chara = side;
    RememberedPicks_SetChara(side, chara);
    RememberedPicks_SetColor(side, 0);
  }
}

// Must run before CommitPicks, which copies the players' chara and color into the selection slots.
void CharaSelect::ApplyDirectPicks() {
  for (int32_t side = 0; side < 2; ++side) {
    g_CharaSelectPlayer[side].chara = RememberedPicks_GetChara(side);
    g_CharaSelectPlayer[side].color = RememberedPicks_GetColor(side);
  }
  // A quick entry takes its stage from stageIndex, any other direct start from stage. A negative
  // value leaves the selected stage as it was.
  const int32_t stage = record_.quickEntry ? g_RememberedPicks.stageIndex : g_RememberedPicks.stage;
  if (stage >= 0) battle::BtlBg_SetSelected(stage);
  Carried().BtlChoices.select_bgm = g_RememberedPicks.bgm;
  CharaSelectScene& s = record_;
  // Puts the fade in its end state, so LeaveFadeStep returns true at once and only the finish wait
  // can still hold the scene.
  s.fadeLevel = kLeaveFadeFull;
  s.fadeState = 256;
  s.fadeDone = true;
}

// The decided state calls this on every frame once the fade and the finish are over, so a branch
// that answers Stay is entered again on the next frame. The menu match is tested first and so wins
// over the other routes.
SceneChange CharaSelect::NextScene() {
  if (record_.menuMatch) {
    // The network menu fights the active side's pick; it keeps its own
    // way back in.
    const int32_t side = record_.activeSide;
    Match().GiveMenuMatchPick(CharaSelectSlot_GetChara(side), CharaSelectSlot_GetColor(side));
    return SceneChange::EnterNetworkMenu();
  }
  if (rules_.IsOnlineVersus()) {
    // The room already has the picks. Without this flag they would be given again on each frame
    // the select waits here.
    if (record_.roomHanded) return SceneChange::Stay();
    // Both machines fight what both sides decided, by side.
    const NetVsPick agreed[2] = {{g_NetVsPicks[0].chara, g_NetVsPicks[0].color, g_NetVsPicks[0].decided},
                                 {g_NetVsPicks[1].chara, g_NetVsPicks[1].color, g_NetVsPicks[1].decided}};
    if (!Match().GiveAgreedPicks(agreed)) return SceneChange::EnterNetworkMenu();
    if (!Match().IsRoomMatch()) return SceneChange::EnterVsScreen(0, 0);
    record_.roomHanded = true;
    return SceneChange::Stay();
  }
  if (SceneGameMode() == 0 && core::g_BtlSetting.GetSinglePlayKind() == -1) return SceneChange::Enter(scene_no::kArcadeMenu);
  return SceneChange::EnterVsScreen(0, record_.directStart ? 1 : 0);
}

// Steps the current state once. Only the decided state can fill in the returned change; the others
// move on through SetState or ResetSelection, and the new state first steps on the next frame.
SceneChange CharaSelect::StateStep() {
  CharaSelectScene& s = record_;
  SceneChange change;
  switch (s.state) {
    case kSelStateChoosing: {
      const int32_t r = StepPlayers();
      if (r == kSelGoLessonSelect) {
        battle::BtlBg_SetSelected(kLessonStage);
        SetState(kSelStateLessonSelect);
      } else if (r == kSelGoStageSelect) {
        battle::BtlBg_SetSelected(0);
        SetState(kSelStateStageSelect);
      } else if (r == kSelGoDecided) {
        SetState(kSelStateDecided);
      }
      break;
    }
    case kSelStateStageSelect: {
      if (s.stateEntered != 0) {
        s.stateEntered = 0;
        // The select's timer stands still during the stage choice; ResetSelection starts it again
        // if the player cancels.
        s.timerRunning = 0;
        Stage().Start(g_CharaSelectPlayer[0].chara);
      }
      // The active side alone steers the stage choice. StepDone set it from the pad that finished:
      // side 1 for controller 1, otherwise side 0.
      const CharaSelectInput& in = Input(s.activeSide);
      const int32_t d = in.direction;
      // Only 2, 4, 6 and 8 reach the stage list. Another value, such as 9, counts as no direction.
      const int32_t direction = d == 2 || d == 4 || d == 6 || d == 8 ? d : 0;
      int32_t stage = 0;
      const int32_t r =
          Stage().Step(direction, (in.buttons & kSelAnyDecide) != 0, (in.buttons & kSelCancel) != 0, &stage);
      if (r == 1) {
        battle::BtlBg_SetSelected(stage);
        SetState(kSelStateDecided);
      } else if (r == -1) {
        // Cancelling goes back to the character choice with both sides' picks restored from the
        // selection slots.
        ResetSelection();
      }
      break;
    }
    case kSelStateLessonSelect: {
      if (s.stateEntered != 0) {
        s.stateEntered = 0;
        Lessons().Start(g_CharaSelectPlayer[s.activeSide & 1].chara);
      }
      const int32_t r = Lessons().Step();
      if (r == tutorial::SelectLessons::kChosen) SetState(kSelStateDecided);
      else if (r == tutorial::SelectLessons::kCancelled) ResetSelection();
      break;
    }
    case kSelStateWaitCards:
      // A direct start never enters the choosing state: it takes its picks and goes straight to
      // the decided one.
      if (s.directStart) {
        TakeDirectPicks();
        SetState(kSelStateDecided);
      } else if (!CharaSelCards_InUse()) {
        SetState(kSelStateChoosing);
      } else {
        if (s.stateEntered != 0) {
          s.stateEntered = 0;
          // Players back from a match keep the cards they took before it.
          if (!CharaSelCards_TakeKeepRequest() || !cards::UserCardList_BothDone())
            CharaSelCards_Init(SceneGameMode(), s.activeSide, rules_.IsOnline());
        }
        if (CharaSelCards_Step()) SetState(kSelStateChoosing);
      }
      break;
    case kSelStateDecided:
      // The commit and the bookkeeping happen once, on the first frame of this state; the finish
      // and the fade below are stepped every frame.
      if (s.stateEntered != 0) {
        s.stateEntered = 0;
        if (s.directStart) ApplyDirectPicks();
        s.timerRunning = 0;
        CommitPicks();
        CharaSelStart_Bookkeeping(SceneGameMode());
      }
      CharaSelStart_RunFinish();
      // The fade out and the finish wait both over: no profile is left
      // half written behind the select.
      if (LeaveFadeStep() && CharaSelStart_Result() == 1) change = NextScene();
      break;
    default: break;
  }
  return change;
}

CharaSelect::CharaSelect(const CharaSelectProviders& providers)
    : providers_(providers), rules_(providers.colours, providers.match),
      colour_windows_(std::make_unique<ColorListWindows>()),
      setting_window_(std::make_unique<SelectSettingWindow>(providers.sysdata)) {}

// An exit dialog still open gives its input lock back before it is destroyed.
CharaSelect::~CharaSelect() { CloseExit(); }

// Every state change goes through here so that stateEntered is raised. States with entry work test
// the flag, clear it and do that work once. Step counts stateFrames up before it runs a state, so
// the first frame spent in a state reads 1.
void CharaSelect::SetState(int32_t state) {
  record_.state = state;
  record_.stateFrames = 0;
  record_.stateEntered = 1;
}

// Sets up a fresh selection. The remembered picks must be applied before InitPlayers, which reads
// each side's last pick from the selection slots to place the cursors.
void CharaSelect::Begin(bool allocateSlots, bool /*refreshUser*/) {
  CharaSelectScene& s = record_;
  if (allocateSlots) {
    s.inputEnabled = 0;
    s.timerShown = 0;
  }
  CharaSelectPicks_ClearBoth();
  // The windows outlive a visit: Release leaves them alone and ResetAll frees them, so they are
  // created only when absent.
  if (ControlTypeWindows_Get(0) == nullptr) ControlTypeWindows_Create();
  for (CharaSelectInput& in : input_) in = CharaSelectInput{};
  // A player coming back finds the cursors on the last picks.
  if (!RememberedPicks_DefaultsSet()) RememberedPicks_InitDefaults();
  RememberedPicks_Apply(Carried(), s.quickEntry);
  InitPlayers(false);
  // The fighters come in behind the screen: the layout first (the pair
  // spacing), then the loader that follows the cursors.
  CharaSelect_LoadLayout();
  CharaSelect_StartStatusLoader(!s.directStart);
  CharaSelect_LoadColorWindows(*colour_windows_);
  // Offline play uses entry 0 of the time table. An online setting is clamped to 0 to 5 before it
  // is used as an index: -1 becomes 0 and 9 becomes 5.
  int32_t setting = rules_.IsOnline() ? Match().SelectTimeSetting() : 0;
  if (setting < 0) setting = 0;
  if (setting > 5) setting = 5;
  s.timeLeft = kSelTimeTable[setting];
  s.timeUp = 0;
  s.timerRunning = 1;
  s.frameCount = 0;
  s.helpFrames = 0;
  // LeaveFadeStep keeps its whole progress in these four fields. A fadeDone left from an earlier
  // visit would let the next decided state leave without a fade.
  s.fadeState = 0;
  s.fadeCount = 0;
  s.fadeLevel = 0;
  s.fadeDone = false;
}

// Returns from the stage or lesson choice. Passing true makes InitPlayers keep the committed
// characters and colours instead of taking favourite colours. The time left is not refilled, so
// the timer goes on from where it stopped.
void CharaSelect::ResetSelection() {
  InitPlayers(true);
  SetState(kSelStateChoosing);
  record_.timerRunning = 1;
}

SceneChange CharaSelect::ReturnToTitle() {
  const bool from_mode = SceneGameMode() == 0 && core::g_BtlSetting.remember_flag != 0;
  return SceneChange::EnterTitle(g_SceneControl.title_return, from_mode ? kTitleCodeFromMode : 1);
}

float CharaSelect::TimeLeft() const { return record_.timeUp != 0 ? 0.0f : record_.timeLeft; }

// Gives 1000 until Step raises timerShown at kSelTimerShownFrame, whatever time is really left.
float CharaSelect::ShownTime() const {
  const CharaSelectScene& s = record_;
  if (s.timerShown == 0) return 1000.0f;
  if (s.timeUp != 0) return 0.0f;
  return s.timeLeft;
}

// Writes into the caller's buffer and returns it. A limit of 3 gives "VS 3WINS LIMIT"; a limit of
// 1, or 0 in event mode, gives the event text; anything else leaves an empty string. Even the
// largest limit needs 23 characters, which fits in 32.
const char* CharaSelect::LimitBanner(char out[32]) {
  const int32_t n = battle::GetVsWinLimit();
  out[0] = '\0';
  if ((n == 0 && Match().EventMode()) || n == 1) {
    std::snprintf(out, 32, "EVENT MODE");
  } else if (n > 1) {
    std::snprintf(out, 32, "VS %dWINS LIMIT", n);
  }
  return out;
}

// Takes a sixtieth of a second off per call, so 30 seconds last about 1800 frames. A time below
// kSelNoLimit never runs down. Once timeUp is set the countdown stops, and from the next frame
// StepPlayers forces a decision on the local sides that are furthest behind.
void CharaSelect::TimerStep(bool windowOpen, bool cardsInUse) {
  CharaSelectScene& s = record_;
  if (s.inputEnabled == 0 || windowOpen || s.timeUp != 0 || s.timeLeft < kSelNoLimit || s.timerRunning == 0 ||
      !cardsInUse)
    return;
  s.timeLeft -= 1.0f / 60.0f;
  if (s.timeLeft <= 0.0f) {
    s.timeLeft = 0.0f;
    s.timeUp = 1;
  }
}

// Waits kSelFadeStillFrames calls, raises the level by kSelFadeStep per call, pins any overshoot
// to full, and reports done one call after full is reached. From then on it keeps returning true,
// so the caller can go on asking while the finish is still running.
bool CharaSelect::LeaveFadeStep() {
  CharaSelectScene& s = record_;
  switch (s.fadeState) {
    case 0:
      if (++s.fadeCount > kSelFadeStillFrames) {
        s.fadeState = 1;
        s.fadeLevel += kSelFadeStep;
      }
      break;
    case 1:
      s.fadeLevel += kSelFadeStep;
      if (s.fadeLevel > kLeaveFadeFull - 1) {
        s.fadeLevel = kLeaveFadeFull;
        s.fadeState = 255;
      }
      break;
    case 255:
      s.fadeState = 256;
      s.fadeDone = true;
      break;
    default: break;
  }
  return s.fadeDone;
}

// One frame of the select. Input is read before the state's step, and waits are counted after it.
// The leaving test at the end also runs on loading frames.
SceneChange CharaSelect::Step() {
  CharaSelectScene& s = record_;
  SceneChange change;
  if (core::SceneEntryCode == 1 || core::SceneEntryCode == kQuickEntryCode) PrepareVisit();
  ++s.stateFrames;
  if (s.state < kSelStateChoosing) {
    LoadingStep();
  } else {
    if (!s.begun) {
      if (!s.introPlayed) SceneSe(kSeIntro);
      s.introPlayed = true;
      s.begun = true;
    }
    ReadInput();
    // The window is stepped while closed only where a player may open it: in the choosing state,
    // with input enabled, and not in an online versus. Once open it is stepped in any state, while
    // ReadInput hands the sides empty input.
    if (setting_window_->IsOpen() ||
        (s.inputEnabled != 0 && s.state == kSelStateChoosing && !rules_.IsOnlineVersus())) {
      setting_window_->Step(input_);
    }
    change = StateStep();
    CharaSelect_StepIdleMotions();
    if (s.inputEnabled != 0) CharaSelect_StepStatusesFromScene(s.state);
    TimerStep(false, true);
    if (s.frameCount >= kSelTimerShownFrame) s.timerShown = 1;
    if (s.frameCount >= kSelInputEnabledFrame) s.inputEnabled = 1;
    // Waits set during this frame's step are already counted down here. A wait of 1 therefore
    // enters its next state in this same frame, and that state steps on the next one.
    PostStep();
    CharaSelect_StepColorWindows(*colour_windows_, rules_);
    // The exit question's answer comes after the state's step, and wins.
    if (const SceneChange exit = UpdateExit(); !exit.Stays()) change = exit;
    // The exit question and the setting windows read the pads: the
    // keyboard's keys go into them while one is open.
    input::SetSelectPassesKeyboardKeys(ExitOpen() || setting_window_->IsOpen());
    // Two machines that decided the same fighter in the same colour part
    // them the same way.
    if (rules_.IsOnlineVersus()) {
      // The order matters: the records take this frame's cursors, then are published, then a clash
      // is settled. SyncNetPicks skips a decided record, so a colour changed by the settling is
      // not overwritten on the next frame.
      SyncNetPicks();
      PublishNetPicks();
      // A room's owner parts them as it takes the decisions, in the one
      // order every member hears them in.
      if (!Match().IsRoomMatch()) NetVsPicks_ResolveClashBetweenPeers();
      // A peer gone, or silent past the select's time, ends the select.
      if (s.state == kSelStateChoosing && change.Stays() && Match().IsNetworkSessionBroken()) {
        Match().LeaveBrokenNetworkSession();
        change = SceneChange::EnterNetworkMenu();
      }
    }
    ControlTypeWindow* pair = ControlTypeWindows_Get(0);
    ControlTypeSelect_Advance(pair);
    CharaSelect_StepScreenParts(s.inputEnabled != 0, s.activeSide, ShownTime(), *colour_windows_);
    Draw();
    setting_window_->Draw();
  }
  // The select can be left by its own change, by another scene number, or by an entry code that is
  // set after PrepareVisit's test or that it does not take.
  const bool leaving =
      !change.Stays() || g_SceneControl.scene_no != scene_no::kCharaSelect || core::SceneEntryCode != 0;
  if (leaving) {
    Release();
    // These describe a single visit. They are cleared only now because NextScene and the decided
    // state read them earlier in the frame.
    s.directStart = false;
    s.quickEntry = false;
    s.menuMatch = false;
    s.roomHanded = false;
    s.prepared = false;
  }
  ++s.frameCount;
  return change;
}

namespace {

class CharaSelectSceneObject : public InputScene {
 public:
  explicit CharaSelectSceneObject(const CharaSelectProviders& providers) : select_(providers) {}
  // The select reads its sides' pads itself (each side its own pad, lent
  // or not).
  SceneChange Step(const MenuInput& /*input*/) override { return select_.Step(); }
  void Release() override { select_.Release(); }

 private:
  CharaSelect select_;
};

}  // namespace

std::unique_ptr<SceneObject> MakeCharaSelectScene(const CharaSelectProviders& providers) {
  return std::make_unique<CharaSelectSceneObject>(providers);
}

// Runs both from Step on leaving and through the scene object, so it may be called twice for one
// visit. The record and the players' state are kept, unlike in ResetAll.
void CharaSelect::Release() {
  // Step may have switched this on for an open dialog or window, and it would otherwise stay on
  // after the select is gone.
  input::SetSelectPassesKeyboardKeys(false);
  CloseExit();
  CharaSelect_FreeScreenParts();
  CharaSelect_StopStatusLoader();
  CharaSelect_FreeColorWindows(*colour_windows_);
  setting_window_->Close();
}

// Returns the select to its initial state, picks and timers included. Freeing the control type
// windows makes the next Begin create them anew.
void CharaSelect::ResetAll() {
  CloseExit();
  CharaSelect_FreeScreenParts();
  CharaSelect_StopStatusLoader();
  CharaSelect_FreeColorWindows(*colour_windows_);
  record_ = CharaSelectScene{};
  for (int32_t i = 0; i < kCharaSelectPlayers; ++i) g_CharaSelectPlayer[i] = CharaSelectPlayer{};
  for (CharaSelectInput& in : input_) in = CharaSelectInput{};
  ControlTypeWindows_Free();
}

// ---- exit confirmation ----

const char* CharaSelect::ExitQuestion() {
  constexpr uint32_t kLeaveToTitle = 13;
  constexpr uint32_t kLeaveSelect = 15;
  const bool to_title = SceneGameMode() == 0 && g_SceneControl.title_return != 0;
  const char* text = core::GetSystemText(to_title ? kLeaveToTitle : kLeaveSelect);
  // The dialog is always given a real string, even when the system text has no entry.
  return text != nullptr ? text : "";
}

// Call this only while ExitOpen() is false, as StepChoose does: replacing an open dialog would
// skip the input lock release that CloseExit makes.
void CharaSelect::OpenExit() {
  exit_dialog_ = std::make_unique<CSceneMessageDlg>();
  CSceneMessageDlg& d = *exit_dialog_;
  d.Open(kDlgAcceptCancel, 1);
  d.AcquireInputLock(1);
  d.SetOwnerFlagA();
  d.SetOwnerFlagB();
  d.SetPriority(1010);
  d.AddMessage(ExitQuestion(), -1);
  // Either player's pad answers: a dialog that listens to no pad could never
  // be answered, and the select would wait under it for ever.
  d.SetInputSource(1, 0);
  d.SetInputSource(1, 1);
  d.cursor.SetKind(0);
  d.BeginOpen();
  record_.exitDialogOpen = true;
}

SceneChange CharaSelect::UpdateExit() {
  if (!exit_dialog_) return SceneChange::Stay();
  // An answer already in place, as AnswerExit leaves it, is taken without another Update.
  // Otherwise the dialog is updated and tested again, so an answer given in that update counts in
  // the same frame.
  const bool answered = exit_dialog_->IsIdle() && exit_dialog_->result != kDlgResultNone;
  if (!answered) exit_dialog_->Update();
  if (!exit_dialog_->IsIdle() || exit_dialog_->result == kDlgResultNone) return SceneChange::Stay();
  // Copied out first, because CloseExit destroys the dialog that holds it.
  const int32_t result = exit_dialog_->result;
  CloseExit();
  return result == kDlgResultPositive ? ReturnToTitle() : SceneChange::Stay();
}

void CharaSelect::DrawExit() {
  if (exit_dialog_) exit_dialog_->Draw();
}

bool CharaSelect::ExitOpen() const { return exit_dialog_ != nullptr; }

// Harmless when no dialog is open, so the destructor, Release and ResetAll call it without asking.
void CharaSelect::CloseExit() {
  if (exit_dialog_) exit_dialog_->ReleaseInputLock();
  exit_dialog_.reset();
  record_.exitDialogOpen = false;
}

// Answers in the player's place: the dialog is made idle with a result, and the next UpdateExit
// closes it and acts on it.
void CharaSelect::AnswerExit(int32_t result) {
  if (!exit_dialog_) return;
  exit_dialog_->state = kDlgIdle;
  exit_dialog_->result = result;
}

// ---- random stage ----

void BuildStageExclusionList(int32_t out[101], int32_t filter) {
  // Lists the stages the filter rejects, ended by -1. The array of 101 holds 100 ids and the end
  // mark, so kBtlBgSlots must not exceed 100. An unknown filter rejects every stage.
  int32_t n = 0;
  for (int32_t id = 0; id < battle::kBtlBgSlots; ++id) {
    bool allowed = battle::BtlBg_IsValid(id);
    if (allowed) {
      switch (filter) {
        case 0: allowed = battle::BtlBg_IsPickableA(id); break;
        case 1: allowed = battle::BtlBg_IsPickableA(id) && battle::BtlBg_IsPickableB(id); break;
        case 2: allowed = battle::BtlBg_IsPickableB(id); break;
        case 3: allowed = battle::BtlBg_IsSelectable(id); break;
        // Stages 22 and 90 are barred by number here, even if they are pickable; 90 is also
        // kLessonStage.
        case 4: allowed = id != 22 && id != 90 && battle::BtlBg_IsPickableA(id); break;
        default: allowed = false; break;
      }
    }
    if (!allowed) out[n++] = id;
  }
  out[n] = -1;
}

// Draws evenly from the valid stages from 1 up that are not in the list; stage 0 is never drawn. A
// null list excludes nothing. Stage 1 is selected beforehand and is the answer when no candidate
// is left, even if the list excludes it.
int32_t PickRandomStageExcluding(const int32_t* exclusions, battle::BtlChoices* offline_choices) {
  if (offline_choices != nullptr) offline_choices->select_bgm = 1;
  battle::BtlBg_SetSelected(1);
  std::vector<int32_t> candidates;
  for (int32_t id = 1; id < battle::kBtlBgSlots; ++id) {
    if (!battle::BtlBg_IsValid(id)) continue;
    bool excluded = false;
    for (const int32_t* e = exclusions; e != nullptr && *e != -1; ++e) {
      if (*e == id) {
        excluded = true;
        break;
      }
    }
    if (!excluded) candidates.push_back(id);
  }
  if (candidates.empty()) return 1;
  const int32_t v = core::RandGen_Step(core::GetMasterRandGen());
  // The remainder keeps any draw inside the list: with candidates 3, 7 and 12, a draw of 10 gives
  // index 1, stage 7.
  const int32_t stage = candidates[static_cast<size_t>(v) % candidates.size()];
  battle::BtlBg_SetSelected(stage);
  return stage;
}

int32_t PickRandomBattleStage(int32_t filter, battle::BtlChoices* offline_choices) {
  int32_t exclusions[101];
  BuildStageExclusionList(exclusions, filter);
  return PickRandomStageExcluding(exclusions, offline_choices);
}

}  // namespace selection

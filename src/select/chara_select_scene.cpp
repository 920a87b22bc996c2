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

CharaSelectScene g_CharaSelect;

namespace {

// The providers of the live scene object (null while none lives).
const CharaSelectProviders* g_providers = nullptr;

online::SelectMatchLink* Match() { return g_providers != nullptr ? &g_providers->match : nullptr; }

void StageSelectStart(int32_t chara) {
  if (g_providers != nullptr) g_providers->stage.Start(chara);
}
int32_t StageSelectStep(int32_t direction, bool decide, bool cancel, int32_t* stage) {
  if (g_providers != nullptr) return g_providers->stage.Step(direction, decide, cancel, stage);
  // Without a stage and music select the battle is fought on the first
  // stage a select would offer.
  const int32_t first = battle::BtlBg_GetSelectCount() > 1 ? battle::BtlBg_GetSelectIndex(1) : 1;
  *stage = first >= 0 ? first : 1;
  return 1;
}
void LessonSelectStart(int32_t chara) {
  if (g_providers != nullptr) g_providers->lessons.Start(chara);
}
int32_t LessonSelectStep() {
  return g_providers != nullptr ? g_providers->lessons.Step() : tutorial::SelectLessons::kChosen;
}
bool IsRoomMatch() { return Match() != nullptr && Match()->IsRoomMatch(); }
bool EventMode() { return Match() != nullptr && Match()->EventMode(); }
int32_t SelectTimeSetting() { return Match() != nullptr ? Match()->SelectTimeSetting() : 0; }

constexpr int32_t kSeIntro = 281;
constexpr int32_t kSeLoaded = 273;
constexpr int32_t kLeaveFadeFull = 10000;
constexpr int32_t kTitleCodeFromMode = 10000;
constexpr int32_t kLessonStage = 90;
constexpr int32_t kQuickEntryCode = 90;

// The exit dialog of the select (null when none).
std::unique_ptr<CSceneMessageDlg> g_exit_dialog;

void SceneSe(int32_t se) { audio::SoundEffectManager().PlayNormal(se); }

int32_t SceneGameMode() { return core::g_BtlSetting.GetGameMode(); }

void PrepareVisit() {
  CharaSelectScene& s = g_CharaSelect;
  s.activeSide = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
  CharaSelect_SetState(kSelStateStartLoading);
  if (core::SceneEntryCode == kQuickEntryCode) s.quickEntry = true;
  core::SceneEntryCode = 0;
  s.introPlayed = s.directStart;
  s.menuMatch = Match() != nullptr && Match()->TakeMenuMatchAsk();
  s.prepared = true;
  s.begun = false;
}

void LoadingStep() {
  CharaSelectScene& s = g_CharaSelect;
  CNowLoading& overlay = GetNowLoading();
  switch (s.state) {
    case kSelStateStartLoading:
      overlay.Start();
      // The screen's pictures come in behind the overlay; a direct start
      // leaves at once and shows none.
      if (!s.directStart) CharaSelect_StartScreenParts();
      CharaSelect_SetState(kSelStateLoading);
      break;
    case kSelStateSaving: CharaSelect_SetState(kSelStateLoading); break;
    case kSelStateLoading:
      if (!CharaSelect_ScreenPartsReady()) break;
      if (s.directStart) {
        CharaSelect_Begin(true, false);
        CharaSelect_SetState(kSelStateWaitCards);
        break;
      }
      CharaSelect_Begin(true, true);
      SceneSe(kSeLoaded);
      CharaSelect_SetState(kSelStateWaitCards);
      break;
    default: break;
  }
  overlay.Update();
  overlay.Draw();
}

void TakeDirectPicks() {
  CharaSelectScene& s = g_CharaSelect;
  const int32_t order[2] = {s.activeSide, s.activeSide ^ 1};
  for (int32_t side : order) {
    const std::vector<int32_t>& d = battle::BtlCharaTable().select_default;
    int32_t chara = static_cast<size_t>(side) < d.size() ? d[static_cast<size_t>(side)] : side;
    if (chara < 0) chara = side;
    RememberedPicks_SetChara(side, chara);
    RememberedPicks_SetColor(side, 0);
  }
}

void ApplyDirectPicks() {
  for (int32_t side = 0; side < 2; ++side) {
    g_CharaSelectPlayer[side].chara = RememberedPicks_GetChara(side);
    g_CharaSelectPlayer[side].color = RememberedPicks_GetColor(side);
  }
  const int32_t stage = g_CharaSelect.quickEntry ? g_RememberedPicks.stageIndex : g_RememberedPicks.stage;
  if (stage >= 0) battle::BtlBg_SetSelected(stage);
  battle::BtlState().BtlChoices.select_bgm = g_RememberedPicks.bgm;
  CharaSelectScene& s = g_CharaSelect;
  s.fadeLevel = kLeaveFadeFull;
  s.fadeState = 256;
  s.fadeDone = true;
}

SceneChange NextScene() {
  if (g_CharaSelect.menuMatch) {
    // The network menu fights the active side's pick; it keeps its own
    // way back in.
    const int32_t side = g_CharaSelect.activeSide;
    if (Match() != nullptr) Match()->GiveMenuMatchPick(CharaSelectSlot_GetChara(side), CharaSelectSlot_GetColor(side));
    return SceneChange::EnterNetworkMenu();
  }
  if (SceneGameMode() == 0 && core::g_BtlSetting.GetSinglePlayKind() == -1) return SceneChange::Enter(scene_no::kArcadeMenu);
  return SceneChange::EnterVsScreen(0, g_CharaSelect.directStart ? 1 : 0);
}

SceneChange StateStep() {
  CharaSelectScene& s = g_CharaSelect;
  SceneChange change;
  switch (s.state) {
    case kSelStateChoosing: {
      const int32_t r = CharaSelect_StepPlayers();
      if (r == kSelGoLessonSelect) {
        battle::BtlBg_SetSelected(kLessonStage);
        CharaSelect_SetState(kSelStateLessonSelect);
      } else if (r == kSelGoStageSelect) {
        battle::BtlBg_SetSelected(0);
        CharaSelect_SetState(kSelStateStageSelect);
      } else if (r == kSelGoDecided) {
        CharaSelect_SetState(kSelStateDecided);
      }
      break;
    }
    case kSelStateStageSelect: {
      if (s.stateEntered != 0) {
        s.stateEntered = 0;
        s.timerRunning = 0;
        StageSelectStart(g_CharaSelectPlayer[0].chara);
      }
      const CharaSelectInput& in = g_CharaSelectInput[s.activeSide & 1];
      const int32_t d = in.direction;
      const int32_t direction = d == 2 || d == 4 || d == 6 || d == 8 ? d : 0;
      int32_t stage = 0;
      const int32_t r =
          StageSelectStep(direction, (in.buttons & kSelAnyDecide) != 0, (in.buttons & kSelCancel) != 0, &stage);
      if (r == 1) {
        battle::BtlBg_SetSelected(stage);
        CharaSelect_SetState(kSelStateDecided);
      } else if (r == -1) {
        CharaSelect_ResetSelection();
      }
      break;
    }
    case kSelStateLessonSelect: {
      if (s.stateEntered != 0) {
        s.stateEntered = 0;
        LessonSelectStart(g_CharaSelectPlayer[s.activeSide & 1].chara);
      }
      const int32_t r = LessonSelectStep();
      if (r == tutorial::SelectLessons::kChosen) CharaSelect_SetState(kSelStateDecided);
      else if (r == tutorial::SelectLessons::kCancelled) CharaSelect_ResetSelection();
      break;
    }
    case kSelStateWaitCards:
      if (s.directStart) {
        TakeDirectPicks();
        CharaSelect_SetState(kSelStateDecided);
      } else if (!CharaSelCards_InUse()) {
        CharaSelect_SetState(kSelStateChoosing);
      } else {
        if (s.stateEntered != 0) {
          s.stateEntered = 0;
          // Players back from a match keep the cards they took before it.
          if (!CharaSelCards_TakeKeepRequest() || !cards::UserCardList_BothDone())
            CharaSelCards_Init(SceneGameMode(), s.activeSide, CharaSelect_IsOnline());
        }
        if (CharaSelCards_Step()) CharaSelect_SetState(kSelStateChoosing);
      }
      break;
    case kSelStateDecided:
      if (s.stateEntered != 0) {
        s.stateEntered = 0;
        if (s.directStart) ApplyDirectPicks();
        s.timerRunning = 0;
        CharaSelect_CommitPicks();
        CharaSelStart_Bookkeeping(SceneGameMode());
      }
      CharaSelStart_RunFinish();
      // The fade out and the finish wait both over: no profile is left
      // half written behind the select.
      if (CharaSelect_LeaveFadeStep() && CharaSelStart_Result() == 1) change = NextScene();
      break;
    default: break;
  }
  return change;
}

}  // namespace

bool CharaSelect_IsOnline() { return Match() != nullptr && Match()->IsOnline(); }
int32_t CharaSelect_NetworkMode() { return Match() != nullptr ? Match()->NetworkMode() : 0; }
int32_t CharaSelect_LocalMemberSide() { return Match() != nullptr ? Match()->LocalMemberSide() : -1; }
NetVsPick CharaSelect_RemotePick(int32_t side) { return Match() != nullptr ? Match()->RemotePick(side) : NetVsPick{}; }
void CharaSelect_PublishPick(int32_t side, int32_t chara, int32_t color) {
  if (Match() != nullptr) Match()->PublishPick(side, chara, color);
}
SelectColorProfiles* CharaSelect_ColorProfiles() { return g_providers != nullptr ? &g_providers->colours : nullptr; }
void CharaSelect_DrawStageSelect() {
  if (g_providers != nullptr) g_providers->stage.Draw();
}

void CharaSelect_SetState(int32_t state) {
  g_CharaSelect.state = state;
  g_CharaSelect.stateFrames = 0;
  g_CharaSelect.stateEntered = 1;
}

void CharaSelect_SetDirectStart(bool on) { g_CharaSelect.directStart = on; }
bool CharaSelect_IsSelecting() { return g_CharaSelect.state == kSelStateChoosing; }
bool CharaSelect_IsLoading() { return g_CharaSelect.state < kSelStateChoosing; }

void CharaSelect_Begin(bool allocateSlots, bool /*refreshUser*/) {
  CharaSelectScene& s = g_CharaSelect;
  if (allocateSlots) {
    s.inputEnabled = 0;
    s.timerShown = 0;
  }
  CharaSelectPicks_ClearBoth();
  if (ControlTypeWindows_Get(0) == nullptr) ControlTypeWindows_Create();
  for (CharaSelectInput& in : g_CharaSelectInput) in = CharaSelectInput{};
  // A player coming back finds the cursors on the last picks.
  if (!RememberedPicks_DefaultsSet()) RememberedPicks_InitDefaults();
  RememberedPicks_Apply(s.quickEntry);
  CharaSelect_InitPlayers(false);
  // The fighters come in behind the screen: the layout first (the pair
  // spacing), then the loader that follows the cursors.
  CharaSelect_LoadLayout();
  CharaSelect_StartStatusLoader(!s.directStart);
  CharaSelect_LoadColorWindows();
  int32_t setting = CharaSelect_IsOnline() ? SelectTimeSetting() : 0;
  if (setting < 0) setting = 0;
  if (setting > 5) setting = 5;
  s.timeLeft = kSelTimeTable[setting];
  s.timeUp = 0;
  s.timerRunning = 1;
  s.frameCount = 0;
  s.helpFrames = 0;
  s.fadeState = 0;
  s.fadeCount = 0;
  s.fadeLevel = 0;
  s.fadeDone = false;
}

void CharaSelect_ResetSelection() {
  CharaSelect_InitPlayers(true);
  CharaSelect_SetState(kSelStateChoosing);
  g_CharaSelect.timerRunning = 1;
}

SceneChange CharaSelect_ReturnToTitle() {
  const bool from_mode = SceneGameMode() == 0 && core::g_BtlSetting.remember_flag != 0;
  return SceneChange::EnterTitle(g_SceneControl.title_return, from_mode ? kTitleCodeFromMode : 1);
}

float CharaSelect_TimeLeft() { return g_CharaSelect.timeUp != 0 ? 0.0f : g_CharaSelect.timeLeft; }

float CharaSelect_ShownTime() {
  const CharaSelectScene& s = g_CharaSelect;
  if (s.timerShown == 0) return 1000.0f;
  if (s.timeUp != 0) return 0.0f;
  return s.timeLeft;
}

const char* CharaSelect_LimitBanner(char out[32]) {
  const int32_t n = battle::GetVsWinLimit();
  out[0] = '\0';
  if ((n == 0 && EventMode()) || n == 1) {
    std::snprintf(out, 32, "EVENT MODE");
  } else if (n > 1) {
    std::snprintf(out, 32, "VS %dWINS LIMIT", n);
  }
  return out;
}

void CharaSelect_TimerStep(bool windowOpen, bool cardsInUse) {
  CharaSelectScene& s = g_CharaSelect;
  if (s.inputEnabled == 0 || windowOpen || s.timeUp != 0 || s.timeLeft < kSelNoLimit || s.timerRunning == 0 ||
      !cardsInUse)
    return;
  s.timeLeft -= 1.0f / 60.0f;
  if (s.timeLeft <= 0.0f) {
    s.timeLeft = 0.0f;
    s.timeUp = 1;
  }
}

bool CharaSelect_LeaveFadeStep() {
  CharaSelectScene& s = g_CharaSelect;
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

SceneChange CharaSelect_Step() {
  CharaSelectScene& s = g_CharaSelect;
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
    CharaSelect_ReadInput();
    if (SelectSettingWindow_IsOpen() ||
        (s.inputEnabled != 0 && s.state == kSelStateChoosing && !NetVs_IsOnlineVersus())) {
      SelectSettingWindow_Step(g_CharaSelectInput);
    }
    change = StateStep();
    CharaSelect_StepIdleMotions();
    if (s.inputEnabled != 0) CharaSelect_StepStatusesFromScene();
    CharaSelect_TimerStep(false, true);
    if (s.frameCount >= kSelTimerShownFrame) s.timerShown = 1;
    if (s.frameCount >= kSelInputEnabledFrame) s.inputEnabled = 1;
    CharaSelect_PostStep();
    CharaSelect_StepColorWindows();
    // The exit question's answer comes after the state's step, and wins.
    if (const SceneChange exit = ExitDialog_Update(); !exit.Stays()) change = exit;
    // The exit question and the setting windows read the pads: the
    // keyboard's keys go into them while one is open.
    input::SetSelectPassesKeyboardKeys(ExitDialog_IsOpen() || SelectSettingWindow_IsOpen());
    // Two machines that decided the same fighter in the same colour part
    // them the same way.
    if (NetVs_IsOnlineVersus()) {
      CharaSelect_SyncNetPicks();
      if (NetVsPicks_ResolveClash(IsRoomMatch()) && Match() != nullptr) Match()->SendRoomSelectData();
    }
    ControlTypeWindow* pair = ControlTypeWindows_Get(0);
    ControlTypeSelect_Advance(pair);
    CharaSelect_StepScreenParts();
    CharaSelect_Draw();
    SelectSettingWindow_Draw();
  }
  const bool leaving =
      !change.Stays() || g_SceneControl.scene_no != scene_no::kCharaSelect || core::SceneEntryCode != 0;
  if (leaving) {
    CharaSelectRelease();
    s.directStart = false;
    s.quickEntry = false;
    s.menuMatch = false;
    s.prepared = false;
  }
  ++s.frameCount;
  return change;
}

namespace {

class CharaSelectSceneObject : public InputScene {
 public:
  explicit CharaSelectSceneObject(const CharaSelectProviders& providers) : providers_(providers) {
    g_providers = &providers_;
  }
  ~CharaSelectSceneObject() override {
    if (g_providers == &providers_) g_providers = nullptr;
  }
  CharaSelectSceneObject(const CharaSelectSceneObject&) = delete;
  CharaSelectSceneObject& operator=(const CharaSelectSceneObject&) = delete;
  // The select reads its sides' pads itself (each side its own pad, lent
  // or not).
  SceneChange Step(const MenuInput& /*input*/) override { return CharaSelect_Step(); }
  void Release() override { CharaSelectRelease(); }

 private:
  CharaSelectProviders providers_;
};

}  // namespace

std::unique_ptr<SceneObject> MakeCharaSelectScene(const CharaSelectProviders& providers) {
  return std::make_unique<CharaSelectSceneObject>(providers);
}

void CharaSelectRelease() {
  input::SetSelectPassesKeyboardKeys(false);
  ExitDialog_Close();
  CharaSelect_FreeScreenParts();
  CharaSelect_StopStatusLoader();
  CharaSelect_FreeColorWindows();
  SelectSettingWindow_Close();
}

void CharaSelect_ResetAll() {
  ExitDialog_Close();
  CharaSelect_FreeScreenParts();
  CharaSelect_StopStatusLoader();
  CharaSelect_FreeColorWindows();
  g_CharaSelect = CharaSelectScene{};
  for (int32_t i = 0; i < kCharaSelectPlayers; ++i) g_CharaSelectPlayer[i] = CharaSelectPlayer{};
  for (CharaSelectInput& in : g_CharaSelectInput) in = CharaSelectInput{};
  ControlTypeWindows_Free();
}

// ---- exit confirmation ----

const char* ExitDialog_Question() {
  constexpr uint32_t kLeaveToTitle = 13;
  constexpr uint32_t kLeaveSelect = 15;
  const bool to_title = SceneGameMode() == 0 && g_SceneControl.title_return != 0;
  const char* text = core::GetSystemText(to_title ? kLeaveToTitle : kLeaveSelect);
  return text != nullptr ? text : "";
}

void ExitDialog_Open() {
  g_exit_dialog = std::make_unique<CSceneMessageDlg>();
  CSceneMessageDlg& d = *g_exit_dialog;
  d.Open(kDlgAcceptCancel, 1);
  d.AcquireInputLock(1);
  d.SetOwnerFlagA();
  d.SetOwnerFlagB();
  d.SetPriority(1010);
  d.AddMessage(ExitDialog_Question(), -1);
  // Either player's pad answers: a dialog that listens to no pad could never
  // be answered, and the select would wait under it for ever.
  d.SetInputSource(1, 0);
  d.SetInputSource(1, 1);
  d.cursor.SetKind(0);
  d.BeginOpen();
  g_CharaSelect.exitDialogOpen = true;
}

SceneChange ExitDialog_Update() {
  if (!g_exit_dialog) return SceneChange::Stay();
  const bool answered = g_exit_dialog->IsIdle() && g_exit_dialog->result != kDlgResultNone;
  if (!answered) g_exit_dialog->Update();
  if (!g_exit_dialog->IsIdle() || g_exit_dialog->result == kDlgResultNone) return SceneChange::Stay();
  const int32_t result = g_exit_dialog->result;
  ExitDialog_Close();
  return result == kDlgResultPositive ? CharaSelect_ReturnToTitle() : SceneChange::Stay();
}

void ExitDialog_Draw() {
  if (g_exit_dialog) g_exit_dialog->Draw();
}

bool ExitDialog_IsOpen() { return g_exit_dialog != nullptr; }

void ExitDialog_Close() {
  if (g_exit_dialog) g_exit_dialog->ReleaseInputLock();
  g_exit_dialog.reset();
  g_CharaSelect.exitDialogOpen = false;
}

void ExitDialog_Answer(int32_t result) {
  if (!g_exit_dialog) return;
  g_exit_dialog->state = kDlgIdle;
  g_exit_dialog->result = result;
}

// ---- random stage ----

void BuildStageExclusionList(int32_t out[101], int32_t filter) {
  int32_t n = 0;
  for (int32_t id = 0; id < battle::kBtlBgSlots; ++id) {
    bool allowed = battle::BtlBg_IsValid(id);
    if (allowed) {
      switch (filter) {
        case 0: allowed = battle::BtlBg_IsPickableA(id); break;
        case 1: allowed = battle::BtlBg_IsPickableA(id) && battle::BtlBg_IsPickableB(id); break;
        case 2: allowed = battle::BtlBg_IsPickableB(id); break;
        case 3: allowed = battle::BtlBg_IsSelectable(id); break;
        case 4: allowed = id != 22 && id != 90 && battle::BtlBg_IsPickableA(id); break;
        default: allowed = false; break;
      }
    }
    if (!allowed) out[n++] = id;
  }
  out[n] = -1;
}

int32_t PickRandomStageExcluding(const int32_t* exclusions) {
  if (!CharaSelect_IsOnline()) battle::BtlState().BtlChoices.select_bgm = 1;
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
  const int32_t stage = candidates[static_cast<size_t>(v) % candidates.size()];
  battle::BtlBg_SetSelected(stage);
  return stage;
}

int32_t PickRandomBattleStage(int32_t filter) {
  int32_t exclusions[101];
  BuildStageExclusionList(exclusions, filter);
  return PickRandomStageExcluding(exclusions);
}

}  // namespace selection

#include "menus/main_menu_scene.h"

#include <cstdio>
#include <optional>

#include "audio/bgm_player.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "menus/framework_scenes.h"
#include "menus/main_menu.h"
#include "menus/title_scene.h"
#include "options/options_scene.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_save_request.h"
#include "scene/color_fade.h"
#include "scene/credit_service.h"
#include "scene/now_loading.h"
#include "scene/point_gain_notice.h"
#include "scene/scene_control.h"
#include "scene/scene_procedures.h"
#include "screens/pad_select.h"

using namespace scene;

namespace menus {

namespace {

constexpr int32_t kFadeFrames = 12;
constexpr int32_t kQuickFadeFrames = 4;
constexpr int32_t kPanelPriority = 40;
constexpr int32_t kSeCursor = 150;
constexpr int32_t kSeDecide = 156;
constexpr int32_t kSeCancel = 143;
constexpr int32_t kMenuMusic = 40;
constexpr int32_t kDirUp = 8, kDirDown = 2;
constexpr int32_t kPendingUp = 0, kPendingDown = 1, kPendingNone = 3;
constexpr int32_t kOptionValue = 50;
constexpr int32_t kLastModeId = 18;
constexpr int32_t kMainMenuIdRankings = 15;
// The system screen's row: its table code, and the choice it makes (past
// the rows' own ids, whose 16 to 18 are the single-play modes).
constexpr int32_t kMainMenuCodeSystem = 10;
constexpr int32_t kMainMenuIdSystem = 20;
constexpr int32_t kTrainingGameMode = 3;
constexpr int32_t kEntryCodeQuickTraining = 90;

// The selection-side table: the input layer's player pads and the
// dispatcher's copy of them.
void SetSides(int32_t pad0, int32_t flag0, int32_t pad1, int32_t flag1) {
  input::SetPlayerPad(0, pad0);
  input::SetPlayerPadFlag(0, flag0);
  input::SetPlayerPad(1, pad1);
  input::SetPlayerPadFlag(1, flag1);
  g_SceneWords.player_pad[0] = pad0;
  g_SceneWords.player_pad[1] = pad1;
  g_SceneWords.player_pad_extra[0] = flag0;
  g_SceneWords.player_pad_extra[1] = flag1;
}

}  // namespace

void MainMenuScene::Se(int32_t number) { context_.sound.PlayNormal(number); }

void MainMenuScene::FadeOut(int32_t frames) {
  ScreenFade_SetBlack();
  StartColorFade(frames);
  cs_.state = kMainMenuDispatch;
}

void MainMenuScene::OpenPadPanel(int32_t mode) {
  screens::CPadSelect& panel = pad_panel_;
  panel.priority = kPanelPriority;
  panel.Reset(mode);
  panel.Open();
  cs_.state = kMainMenuPadSelect;
}

void MainMenuScene::OpenOptionPage(int32_t page) {
  cs_.option_page = page;
  options::COptionCS::Init(page, kOptionValue, context_.sysdata);
  cs_.state = kMainMenuOptionPage;
}

int32_t MainMenuScene::ScreenSide() const { return cs_.screen != nullptr ? cs_.screen->side : 0; }

namespace {

bool BothSidesHavePads() { return input::GetPlayerPad(0) >= 0 && input::GetPlayerPad(1) >= 0; }

}  // namespace

SceneChange MainMenuScene::StartTraining() {
  const int32_t side = ScreenSide();
  ClearBattleStartByte();
  core::g_BtlSceneWords.active_player = side != 0 ? 1 : 0;
  battle::Btl_ClearSideTexts();
  RestoreMusicVolume();
  CAppCredit& credit = GetAppCredit();
  credit.ClearPlayerMessage(0);
  credit.ClearPlayerMessage(1);
  credit.SetEntryKind(1);
  core::g_BtlSetting.SetGameMode(kTrainingGameMode);
  battle::BtlSetup_MakeStartParam();
  words_.chara_select_flag = 1;
  return SceneChange::Enter(scene_no::kCharaSelect,
                            cs_.forced_choice == kMainMenuIdQuickTraining ? kEntryCodeQuickTraining : 1);
}

// One step of the cursor: up (-1) or down (+1).
void MainMenuScene::MoveCursor(int32_t step) {
  CMainMenuScreen& s = *cs_.screen;
  s.LeaveCursorRow();
  words_.cursor = StepMainMenuCursor(s.table, words_.cursor, step);
  s.EnterCursorRow();
  s.pending_dir = kPendingNone;
  Se(kSeCursor);
}

void MainMenuScene::StepPadPanel() {
  screens::CPadSelect& panel = pad_panel_;
  panel.Update();
  const int32_t result = panel.result;
  if (result == screens::CPadSelect::kResultDecided) {
    if (cs_.screen != nullptr) cs_.screen->side = panel.decided_side;
    panel.ApplySides();
    const int32_t p0 = input::GetPlayerPad(0), p1 = input::GetPlayerPad(1);
    if (p0 >= 0 && p1 >= 0) {
      words_.active_pad = 0;
    } else if (p0 >= 0) {
      words_.active_pad = p0;
    } else if (p1 >= 0) {
      words_.active_pad = p1;
    }
    FadeOut(kFadeFrames);
    panel.Release();
  } else if (result == screens::CPadSelect::kResultCancelled) {
    SetSides(0, 0, 1, 0);
    join_check_.mode = 0;
    cs_.state = kMainMenuInput;
    panel.Release();
  }
}

// A pending save (autosave on) runs before the menu takes input again.
void MainMenuScene::SaveOrTakeInput() {
  save::SysDataSaveRequest_Clear(&save_request_);
  cs_.state = save_flow_.RequestSystemDataSave(&save_request_) ? kMainMenuSave : kMainMenuInput;
}

// The menu is where the game comes back between modes: what changed since
// the last save (a match's results, the options) is saved here when
// autosave is on, before the menu takes input again. A first start makes
// its save file here, without messages.
void MainMenuScene::EnterInput() {
  // A save file that could not be read at start is told on screen once, by
  // the load flow: the player may try it again or go on with new data (the
  // file stays on the disk until the player saves).
  if (!damage_told_ && save_flow_.Source() == save::SysDataSource::kDamaged) {
    damage_told_ = true;
    if (save_flow_.LoadSysData_Begin()) {
      cs_.state = kMainMenuLoadFlow;
      return;
    }
  }
  save_flow_.SaveSysDataAtFirstStart();
  SaveOrTakeInput();
}

void MainMenuScene::StepSave() {
  save_flow_.SysDataDialog_Poll(&save_request_);
  if (save_request_.finished == 0) return;
  save::SysDataSaveRequest_Clear(&save_request_);
  cs_.state = kMainMenuInput;
}

void MainMenuScene::StepOptionPage() {
  options::COptionCS::Update();
  options::COptionCS::ApplySettings(context_.sysdata);
  if (!options::COptionCS::IsFinished()) return;
  if (options::COptionCS::IsApplied()) {
    switch (cs_.option_page) {
      case 10: OpenPadPanel(2); break;
      case 11: OpenPadPanel(1); break;
      case 12:
        if (cs_.screen != nullptr) cs_.screen->side = 0;
        SetSides(words_.active_pad, 0, -1, 1);
        join_check_.mode = 1;
        FadeOut(kFadeFrames);
        break;
      default: cs_.state = kMainMenuInput; break;
    }
  } else {
    // Settings changed on the page and left without going on are saved
    // before the menu takes input again.
    SaveOrTakeInput();
  }
  options::COptionCS::Release();
}

void MainMenuScene::Enter() {
  delete cs_.screen;
  cs_.screen = new CMainMenuScreen(words_.cursor, context_.sysdata);
  cs_.screen->Init();
  cs_.state = kMainMenuLoad;
  cs_.forced_choice = kMainMenuNoForcedChoice;
  SetSides(0, 0, 1, 0);
  join_check_.mode = 0;
}

MainMenuFrame MainMenuScene::Step(const MenuInput& input) {
  CMainMenuScreen* s = cs_.screen;
  if (s == nullptr) return {SceneChange::Stay(), true};
  switch (cs_.state) {
    case kMainMenuLoad:
      // The pictures become device textures, which this thread owns: the
      // screen loads here, behind the now-loading overlay's first frame.
      s->Load();
      cs_.state = kMainMenuLoaded;
      break;
    case kMainMenuLoaded:
      if (audio::GetPlayingBgmNo() != kMenuMusic) audio::StartBgm();
      s->loaded = true;
      ScreenFade_SetBlack();
      StartColorFadeFrom(kFadeFrames);
      cs_.state = kMainMenuFadeIn;
      break;
    case kMainMenuFadeIn:
      if (UpdateColorFade() == 0) {
        if (PendingPointGainTotal() != 0) {
          ShowPointGainDialog();
          SetPointGainDialogPriority();
          cs_.state = kMainMenuPointGain;
        } else {
          EnterInput();
        }
      }
      break;
    case kMainMenuInput: Input(input); break;
    case kMainMenuPadSelect: StepPadPanel(); break;
    case kMainMenuDispatch:
      if (const std::optional<SceneChange> change = Dispatch()) return {*change, true};
      break;
    case kMainMenuPointGain:
      UpdatePointGainDialog();
      if (!IsPointGainDialogRunning()) EnterInput();
      break;
    case kMainMenuSave: StepSave(); break;
    case kMainMenuLoadFlow:
      save_flow_.UpdateSysDataDialog();
      if (!save_flow_.IsBusy()) EnterInput();
      break;
    case kMainMenuOptionPage: StepOptionPage(); break;
    default: cs_.state = kMainMenuInput; break;
  }
  if (s->loaded) {
    ++s->frame_counter;
    s->StepParts();
    s->UpdateAnimations();
  }
  if (g_SceneControl.scene_no == scene_no::kLanguageReload) {
    // The new language is kept: the save runs once the menu is back.
    save::MarkSysDataSavePending();
    return {SceneChange::Stay(), true};
  }
  if (context_.online.IsNetworkSessionBroken()) {
    Release();
    return {context_.online.LeaveBrokenNetworkSession(), false};
  }
  return {};
}

int32_t MainMenuScene::Input(const MenuInput& input) {
  CMainMenuScreen& s = *cs_.screen;
  uint8_t dir = input.all.entered;
  if (dir == 0xFF) dir = 0;
  const MainMenuLabelMover* looked = s.LookedAtLabel();
  if (looked != nullptr && looked->state != MainMenuLabelMover::kIdle) {
    // A press while the row still slides is kept for when it stops.
    if (dir == kDirUp) s.pending_dir = kPendingUp;
    if (dir == kDirDown) s.pending_dir = kPendingDown;
  } else if (dir == kDirUp || s.pending_dir == kPendingUp) {
    MoveCursor(-1);
    return 0;
  } else if (dir == kDirDown || s.pending_dir == kPendingDown) {
    MoveCursor(+1);
    return 0;
  }
  if (input.all.decide && words_.cursor == kMainMenuCodeSystem && s.sub_open == 0) {
    s.chosen_id = kMainMenuIdSystem;
    FadeOut(kFadeFrames);
    words_.active_pad = input.deciding_pad;
    Se(kSeDecide);
    return 0;
  }
  if (input.all.decide) {
    const int32_t id = s.FindEntryByCode(words_.cursor);
    Decide(id, input);
    return 0;
  }
  if (input.all.cancel) {
    Se(kSeCancel);
    if (s.sub_open != 0) {
      s.CloseSubMenu();
    } else {
      s.chosen_id = kMainMenuIdReturnTitle;
      FadeOut(kFadeFrames);
    }
    return 0;
  }
  const int32_t pad = input.first_button_pad;
  if (pad >= 0) {
    // The shortcut straight into training with the pad that asked for it.
    words_.active_pad = pad;
    Se(kSeDecide);
    pad_panel_.Reset(1);
    SetSides(pad, 0, -1, 0);
    s.side = 0;
    pad_panel_.ApplySides();
    FadeOut(kQuickFadeFrames);
    cs_.forced_choice = kMainMenuIdQuickTraining;
  }
  return 0;
}

void MainMenuScene::Decide(int32_t id, const MenuInput& input) {
  CMainMenuScreen& s = *cs_.screen;
  // An id the menu has no mode for would leave the scene with nowhere to
  // go: the choice is refused and the menu stays.
  if (id < 0 || id > kLastModeId) {
    Se(kSeCancel);
    return;
  }
  s.chosen_id = id;
  switch (id) {
    case 1:
    case 7:
      s.OpenSubMenu();
      s.SetRowEntries(0);
      s.SetSubMenuBackdrop(0);
      break;
    case 2: OpenOptionPage(10); break;
    case 3: OpenOptionPage(11); break;
    case 4: OpenOptionPage(12); break;
    case 5: {
      SetSides(input.deciding_pad, 0, -1, 0);
      FadeOut(kFadeFrames);
      break;
    }
    case 6:
      audio::StopBgmIfPlaying();
      FadeOut(kFadeFrames);
      break;
    case 8: case 9: case 10: case 16: case 17: case 18: OpenPadPanel(1); break;
    default: FadeOut(kFadeFrames); break;
  }
  words_.active_pad = input.deciding_pad;
  Se(kSeDecide);
  // The navigator names the chosen mode.
  MainMenuVoices_Play(id);
}

std::optional<SceneChange> MainMenuScene::Dispatch() {
  if (UpdateColorFade() != 0) return std::nullopt;
  CMainMenuScreen* s = cs_.screen;
  int32_t id = s != nullptr ? s->chosen_id : -1;
  if (cs_.forced_choice != kMainMenuNoForcedChoice) id = cs_.forced_choice;
  return HandOver(id);
}

SceneChange MainMenuScene::HandOver(int32_t id) {
  const int32_t side = ScreenSide();
  switch (id) {
    case 0:
      core::g_BtlSceneWords.active_player = 0;
      pad_panel_.Reset(1);
      SetSides(words_.active_pad, 0, -1, 0);
      return SceneChange::Enter(scene_no::kSingleMenu);
    case 2:
      words_.chara_select_flag = 1;
      return SetupGameModeChange(side, BothSidesHavePads() ? 1 : 2, -1, core::kSinglePlayCpuBattle, 1, -1, 0);
    case 3:
      words_.chara_select_flag = 1;
      return SetupGameModeChange(side, 2, -1, core::kSinglePlayCpuBattle, 1, -1, 0);
    case 4:
      AutoCvcFlag = 1;
      AutoCvcCountdown = 0;
      return SetupGameModeChange(side, 1, -1, core::kSinglePlayCpuBattle, 1, -1, 0);
    case 5:
      core::g_BtlSceneWords.active_player = 0;
      return SceneChange::Enter(scene_no::kReplayMenu);
    // The network menu keeps the entry kind it had.
    case 6: return SceneChange::Enter(scene_no::kNetworkMenu);
    case 8: return StartTraining();
    case 9: return SetupGameModeChange(side, 4, -1, core::kSinglePlayCpuBattle, 1, -1, 0);
    case 10:
      ClearBattleStartByte();
      words_.chara_select_flag = 1;
      return SetupGameModeChange(side, 5, -1, core::kSinglePlayCpuBattle, 1, -1, 0);
    case 11: return SceneChange::EnterCustomize(0);
    case 12:
      core::g_BtlSetting.SetGameMode(0);
      return SceneChange::Enter(scene_no::kGallery);
    // Row 15 is the rankings; the test menu's row after it is the table's
    // last, which the menu reads but does not show.
    case kMainMenuIdRankings: return SceneChange::EnterRankingFromMenu();
    // The system screen is the mode dispatch's "Option" entry.
    case kMainMenuIdSystem:
      MainMenu_HandOver("Option", side);
      return SceneChange::Enter(scene_no::kModeDispatch);
    case 13: return SceneChange::Enter(scene_no::kOptions);
    case 14:
      // Back to a title that waits for a press, whatever the start-up chose.
      GetTitleGlobals().skip_value = 0;
      return SceneChange::EnterTitle(0, 1);
    case 16:
    case 17:
    case 18: {
      static constexpr int32_t kKinds[] = {core::kSinglePlaySurvival, core::kSinglePlayTimeAttack,
                                           core::kSinglePlayScoreAttack};
      words_.chara_select_flag = 1;
      return SetupGameModeChange(side, 0, -1, kKinds[id - 16], 1, -1, 0);
    }
    default: return SceneChange::Stay();
  }
}

void MainMenuScene::Draw() {
  CMainMenuScreen* s = cs_.screen;
  if (s == nullptr) return;
  if (!s->loaded) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 1, 1);
    GetNowLoading().Update();
    GetNowLoading().Draw();
    return;
  }
  s->RenderParts();
  s->DrawEntries();
  s->DrawTexts(cs_.state != kMainMenuOptionPage);
  if (cs_.state == kMainMenuPointGain) DrawPointGainDialog();
  if (cs_.state == kMainMenuPadSelect) pad_panel_.Draw();
  if (cs_.state == kMainMenuOptionPage) options::COptionCS::Draw();
  if (cs_.state == kMainMenuSave || cs_.state == kMainMenuLoadFlow) save_flow_.SaveMessageDlg_Draw();
  DrawColorFade();
}

void MainMenuScene::Release() {
  if (cs_.screen == nullptr) return;
  cs_.screen->ReleaseResources();
  delete cs_.screen;
  cs_.screen = nullptr;
}

}  // namespace menus

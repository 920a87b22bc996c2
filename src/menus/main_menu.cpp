#include "menus/main_menu.h"

#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "menus/framework_scenes.h"
#include "scene/credit_service.h"
#include "scene/point_gain_notice.h"
#include "scene/scene_dlg.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"

using namespace scene;

namespace menus {
namespace {

struct MainMenuState {
  bool built = false;
  bool chosen = false;
  std::string mode;
  int32_t side = -1;
  uint8_t battle_start_byte = 0;
  // The point-gain notice of this visit: looked for once, then open until
  // it is answered.
  bool notice_checked = false;
  bool notice_open = false;
  // A mode the main menu screen chose before handing over to the dispatch:
  // the list built on entry starts with it chosen.
  bool handed_over = false;
};
MainMenuState g_menu;

constexpr int32_t kTutorialMenu = 40;
constexpr int32_t kEntryCodeFromMenu = 90;

}  // namespace

void BuildMainMenuList() {
  g_menu.built = true;
  g_menu.chosen = g_menu.handed_over;
  g_menu.handed_over = false;
  g_menu.notice_checked = false;
  g_menu.notice_open = false;
}

bool MainMenuScene_UpdateInput() {
  if (!g_menu.built) return false;
  // Play points gained since the last visit (a battle, a lesson, a
  // purchase's refund) are told before the list takes input: the list waits
  // until the notice is answered, so a choice cannot skip past it.
  if (!g_menu.notice_checked) {
    g_menu.notice_checked = true;
    if (PendingPointGainTotal() != 0) {
      ShowPointGainDialog();
      SetPointGainDialogPriority();
      g_menu.notice_open = true;
    }
  }
  if (g_menu.notice_open) {
    UpdatePointGainDialog();
    if (IsPointGainDialogRunning()) return false;
    g_menu.notice_open = false;
  }
  return g_menu.chosen;
}

void MainMenuScene_DrawEntries() {
  if (g_menu.notice_open) DrawPointGainDialog();
}

void MainMenuScene_ReleaseEntries() {
  // A list released under an open notice (a broken session) takes the
  // notice down with it; the points were counted when it opened.
  if (g_menu.notice_open) GetPointGainDialog().Close(true);
  g_menu.notice_open = false;
  g_menu.built = false;
}

bool MainMenuListBuilt() { return g_menu.built; }

void MainMenu_Choose(const std::string& mode, int32_t side) {
  g_menu.chosen = true;
  g_menu.mode = mode;
  g_menu.side = side;
}

void MainMenu_HandOver(const std::string& mode, int32_t side) {
  MainMenu_Choose(mode, side);
  g_menu.chosen = false;
  g_menu.handed_over = true;
}

std::string MainMenu_ChosenModeName() { return g_menu.mode; }
int32_t MainMenu_ChosenSide() { return g_menu.side; }

scene::SceneChange SetupGameModeChange(int32_t side, int32_t mode, int32_t value, int32_t kind, int32_t go,
                                       int32_t variant, int32_t extra) {
  core::g_BtlSceneWords.active_player = side != 0 ? 1 : 0;
  battle::Btl_ClearSideTexts();
  if (mode < 0 || mode > 6) return scene::SceneChange::Stay();
  RestoreMusicVolume();
  // A mode a player starts is no demonstration: the demo-sound switch
  // mutes only while the title's flag is up.
  const scene::SceneChange stay = scene::SceneChange::Stay().StartedByPlayer();
  CAppCredit& credit = GetAppCredit();
  if (mode == 0 || mode >= 4) {
    credit.ClearPlayerMessage(side);
  } else {
    credit.ClearPlayerMessage(0);
    credit.ClearPlayerMessage(1);
  }
  credit.SetEntryKind(1);
  const int32_t select_code = extra == 1 ? kEntryCodeFromMenu : 1;
  if (mode == 0) {
    core::g_BtlSetting.ResetMode(kind);
    core::g_BtlSetting.setup_value = value;
    core::g_BtlSetting.setup_kind = variant;
    core::StartPlayTimeCount(side != 0 ? 1 : 0);
    if (go == 0) return stay;
    if (kind == core::kSinglePlayCsStory) return scene::SceneChange::EnterStorySelect(0, false, 0).StartedByPlayer();
    return scene::SceneChange::Enter(scene::scene_no::kCharaSelect, select_code).StartedByPlayer();
  }
  core::g_BtlSetting.SetGameMode(mode);
  battle::BtlSetup_MakeStartParam();
  if (go == 0) return stay;
  if (mode == 4) return scene::SceneChange::Enter(kTutorialMenu).StartedByPlayer();
  return scene::SceneChange::Enter(scene::scene_no::kCharaSelect, select_code).StartedByPlayer();
}

int32_t SetupGameMode(int32_t side, int32_t mode, int32_t value, int32_t kind, int32_t go, int32_t variant,
                      int32_t extra) {
  scene::ApplySceneChange(SetupGameModeChange(side, mode, value, kind, go, variant, extra));
  return 1;
}

void ClearBattleStartByte() { g_menu.battle_start_byte = 0; }
uint8_t BattleStartByte() { return g_menu.battle_start_byte; }

void ResetMainMenu() { g_menu = MainMenuState{}; }

}  // namespace menus

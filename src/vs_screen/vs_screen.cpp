#include "vs_screen/vs_screen.h"

#include <cstdio>
#include <memory>
#include <string>

#include "battle/battle_choices.h"
#include "battle/battle_words.h"
#include "battle/stage_list.h"
#include "core/battle_setting.h"
#include "battle_view/stage_view.h"
#include "core/mode_words.h"
#include "scene/color_fade.h"
#include "scene/not_built.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "select/bg_select.h"
#include "select/chara_select.h"
#include "select/fighter_load.h"

namespace vs_screen {

namespace {

std::unique_ptr<selection::CFighterLoader> g_loader;

// The versus modes' battle music: what the stage and music select decided,
// or, for the character's theme entry and a decision of 0, the theme of the
// active player's character. Other modes keep theirs.
void SettleVersusMusic() {
  const int32_t mode = core::g_BtlSetting.GetGameMode();
  if (mode < 1 || mode > 3) return;
  int32_t music = selection::BgSelect_LastDecidedTheme() ? 0 : selection::BgSelect_LastDecidedBgm();
  if (music == 0) {
    const int32_t side = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
    music = battle::GetCharaThemeBgm(selection::CharaSelectSlot_GetChara(side));
  }
  battle::BattleBgmNumber_Set(music);
}

void StartLoad() {
  scene::ReportNotBuiltOnce("the VS screen");
  // The screens before leave their last fade in the record the battle's
  // state carries: the battle starts without it, as every battle does.
  scene::ScreenFade_Stop();
  SettleVersusMusic();
  scene::GetNowLoading().Start();
  g_loader = std::make_unique<selection::CFighterLoader>();
  g_loader->list.Build();
  selection::FighterLoad_ClearAbort();
  if (!g_loader->Start()) {
    std::fprintf(stderr, "VS screen: the fighter loader thread could not be started\n");
    g_loader.reset();
    scene::g_SceneControl.ChangeToTitle(1);
  }
}

void FinishLoad() {
  g_loader->Join();
  std::string why;
  const bool ok = selection::FinishQuickBattleLoad(*g_loader, &why);
  g_loader.reset();
  if (!ok) {
    // The report named the fighter and its file; a battle with half a
    // fighter is never started.
    scene::g_SceneControl.ChangeToTitle(1);
    return;
  }
  // The stage the select decided; its random entry (0) draws one now, and a
  // stage that is not there falls back on the first one a select offers.
  int32_t stage = battle::BtlBg_GetSelected();
  if (stage == 0) stage = selection::PickRandomBattleStage(0);
  if (!battle::BtlBg_IsValid(stage)) {
    stage = battle::BtlBg_GetSelectCount() > 1 ? battle::BtlBg_GetSelectIndex(1) : -1;
  }
  if (stage >= 0) battle::BtlBg_SetSelected(stage);
  if (stage >= 0 && !battle::BtlBg_IsCurrentStage(stage)) battle_view::BtlBg_LoadFbx(stage);
  selection::QuickBattle_SeedBattle();
  scene::g_SceneControl.ChangeTo(scene::scene_no::kBattle);
}

}  // namespace

PlainBattlePreparation::~PlainBattlePreparation() { Release(); }

int32_t PlainBattlePreparation::Update() {
  if (core::SceneEntryCode != 0) {
    core::SceneEntryCode = 0;
    StartLoad();
  }
  scene::GetNowLoading().Update();
  scene::GetNowLoading().Draw();
  if (g_loader != nullptr && !g_loader->IsRunning()) FinishLoad();
  return 1;
}

void PlainBattlePreparation::Release() {
  if (g_loader == nullptr) return;
  selection::FighterLoad_Abort();
  g_loader.reset();
}

PlainBattlePreparation& BattlePreparationScene() {
  static PlainBattlePreparation scene;
  return scene;
}

}  // namespace vs_screen

#include "app/match_end_leave.h"

#include <cstdio>

#include "app/battle_runner.h"
#include "battle/battle_finish.h"
#include "battle/replay_recorder.h"
#include "battle_view/player_plate.h"
#include "cards/result_panel.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "gfx/dx_texture.h"
#include "menus/win_demo.h"
#include "menus/win_demo_scene.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "select/select_user_cards.h"

namespace app {
namespace {

constexpr int32_t kWinDemoScene = 12;

// The select opens with its cursors on the pair that just fought.
class ShellWinDemoSelectHost : public menus::WinDemoSelectHost {
 public:
  void EnterLastCharacters() override {
    for (int32_t side = 0; side < 2; ++side) selection::CharaSelect_EnterLastCharacter(side);
    // Players back from their match keep the cards they took for it.
    selection::CharaSelCards_KeepForNextVisit();
  }
};

// The side profiles' result panels over the win demo, with the winner
// screen's plate pictures and the two side marks.
class ShellWinDemoPanelHost : public menus::WinDemoPanelHost {
 public:
  void LoadPictures() override {
    battle_view::Plate_LoadWinnerTextures();
    for (int32_t side = 0; side < 2; ++side) {
      char name[48];
      std::snprintf(name, sizeof name, "./grpdat/Winner/winner_mark%02d", side);
      battle_view::Plate_SetSideMark(side, gfx::LoadTextureFromFile(name));
    }
  }
  void ReleasePictures() override { battle_view::Plate_ReleaseAll(); }
  void Draw(int32_t player_side, int32_t frame, const int32_t chara[2]) override {
    cards::ResultPanel panel;
    panel.side = player_side;
    panel.frame = frame;
    panel.chara[0] = chara[0];
    panel.chara[1] = chara[1];
    panel.state = 1;
    cards::SinglePlayResult_Update(panel);
  }
};

// Versus and the single-player modes end their matches in the win demo;
// training and the lessons leave through their own flow.
bool EndsInWinDemo() {
  const int32_t mode = core::g_BtlSetting.GetGameMode();
  return mode >= 0 && mode <= 2 && !core::g_BtlSetting.IsDemo();
}

}  // namespace

void InstallWinDemoHosts() {
  static ShellWinDemoSelectHost host;
  menus::SetWinDemoSelectHost(&host);
  static ShellWinDemoPanelHost panels;
  menus::SetWinDemoPanelHost(&panels);
}

void LeaveFinishedMatch() {
  if (BattleRunOwnsBattle()) return;
  if (scene::g_SceneControl.scene_no != scene::scene_no::kBattle || core::SceneEntryCode != 0) return;
  if (!battle::BtlRound_IsMatchOver() || !EndsInWinDemo() || battle::ReplayRec_IsPlaying()) return;
  scene::g_SceneControl.scene_no = kWinDemoScene;
  core::SceneEntryCode = 1;
}

}  // namespace app

#include "app/match_end_leave.h"

#include <cstdio>

#include "app/battle_runner.h"
#include "battle_view/battle_scene.h"
#include "battle_view/player_plate.h"
#include "cards/result_panel.h"
#include "gfx/dx_texture.h"
#include "menus/win_demo.h"
#include "menus/win_demo_scene.h"
#include "select/battle_slot_list.h"
#include "select/select_user_cards.h"

namespace app {
namespace {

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

}  // namespace

void InstallWinDemoHosts() {
  static ShellWinDemoSelectHost host;
  menus::SetWinDemoSelectHost(&host);
  static ShellWinDemoPanelHost panels;
  menus::SetWinDemoPanelHost(&panels);
}


}  // namespace app

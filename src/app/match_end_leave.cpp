/*
 * Connects the win demo to the running battle: one host puts the pair that fought back into the
 * character select, the other loads, draws and releases the result panel's pictures. Neither keeps
 * state of its own; the pictures belong to the plate module, so loading comes before drawing and
 * release after it.
 */
#include "app/match_end_leave.h"

#include <cstdio>

#include "app/process_state.h"
#include "battle/view.h"
#include "app/battle_runner.h"
#include "battle/battle_state.h"
#include "battle_view/battle_scene.h"
#include "battle_view/player_plate.h"
#include "cards/result_panel.h"
#include "gfx/dx_texture.h"
#include "menus/win_demo.h"
#include "menus/win_demo_scene.h"
#include "select/battle_slot_list.h"
#include "select/select_user_cards.h"

namespace app {

void ShellWinDemoSelectHost::EnterLastCharacters() {
  for (int32_t side = 0; side < 2; ++side) selection::CharaSelect_EnterLastCharacter(ShellBattle(), side);
  // Players back from their match keep the cards they took for it.
  selection::CharaSelCards_KeepForNextVisit();
}

void ShellWinDemoPanelHost::LoadPictures() {
  battle_view::Plate_LoadWinnerTextures();
  for (int32_t side = 0; side < 2; ++side) {
    char name[48];
    // Side 1 gives "./grpdat/Winner/winner_mark01", 29 characters, which fits the buffer.
    std::snprintf(name, sizeof name, "./grpdat/Winner/winner_mark%02d", side);
    battle_view::Plate_SetSideMark(side, gfx::LoadTextureFromFile(name));
  }
}

void ShellWinDemoPanelHost::ReleasePictures() { battle_view::Plate_ReleaseAll(); }

void ShellWinDemoPanelHost::Draw(int32_t player_side, int32_t frame, const int32_t chara[2]) {
  // Built afresh on each call, so the caller's frame number alone carries the panel's progress.
  cards::ResultPanel panel;
  panel.side = player_side;
  panel.frame = frame;
  panel.chara[0] = chara[0];
  panel.chara[1] = chara[1];
  panel.state = 1;
  cards::SinglePlayResult_Update(battle::BattleView(ShellBattle()), panel);
}

}  // namespace app

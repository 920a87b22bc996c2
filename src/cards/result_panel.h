// Public header of src/cards (namespace cards): the result panel of the
// side profiles, which the win demo shows after a versus match for each side
// that plays under a saved profile: the player's name, the record of the
// character played (matches and win ratio) and that character's rating with
// its last change. The panels slide in from the screen's edges over 30
// frames; a side whose profile is a guest's (fresh) shows none.
//
// The pictures are the winner screen's plate textures
// (battle_view/player_plate.h: Plate_LoadWinnerTextures, the side marks).
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {
class BattleView;
}

namespace cards {

// The panel record: the highlighted side (-1 none), the frame counter the
// owner advances from 0 while the panel shows, the character shown on each
// side, and the state (1 draws).
struct ResultPanel {
  int32_t side = -1;
  int32_t frame = 0;
  int32_t chara[2] = {-1, -1};
  int32_t state = 0;
};
void SinglePlayResult_Reset(ResultPanel* panel);
// Nothing and false when the state is 0 or no side is highlighted; draws
// the panel in state 1, over the sides of `battle` (the battle whose result
// it shows); true otherwise.
bool SinglePlayResult_Update(const battle::BattleView& battle, const ResultPanel& panel);
void SinglePlayResult_DrawPanel(const battle::BattleView& battle, const ResultPanel& panel);
// Where a side's panel stands at a frame: t = max(0, 1 - frame / 30), the
// panel t x t x 500 pixels out from its place (x 16 and 834).
int32_t ResultPanel_SideX(int32_t side, int32_t frame);
// Whether a side shows a panel: its profile is not fresh, it takes part in
// `battle` and its character is 0 or more.
bool ResultPanel_SideShown(const battle::BattleView& battle, const ResultPanel& panel, int32_t side);

}  // namespace cards

// The round's information over the battle: while the finish sequence's
// rating banner shows (an online ranked match's end), each side's player
// plate with its name and its points counting from the old value to the
// new one. The plates are this view's own, one per side, owned by the side's
// battle information; their part textures load, by the side profile's card
// part ids, the first time they show (here or as the result card).
//
// Game thread only.
#pragma once

#include <cstdint>

#include "battle_view/player_plate.h"

namespace gfx {
class CDrawList;
}

namespace battle_view {

// What a side's plate shows: the side's profile as far as it is kept, its
// points for its character and the change the match made.
struct RoundInfoSide {
  battle_view::PlatePlayerView player;
  int32_t points = 0;
  int32_t delta = 0;
};

// The side's plate record (side 0 or 1); its owner is the side's record of
// the battle it was last loaded for (PlayerPlate_LoadProfileParts).
battle_view::PlateTextures& BattlePlate(int32_t side);
// The points shown while the banner counts: from points - delta at banner
// value 0 to points at 1000.
int32_t RoundInfo_ShownPoints(int32_t points, int32_t delta, int32_t banner_value);
// 0 while the banner state is 0 or less. Otherwise, for side 0 at x 80 and
// side 1 at x 688, y 48, with alpha = banner scale x 255: a plate whose
// parts are loaded and whose player is no guest (or that is forced visible)
// shows its name, its shown points and its four parts. Returns 1.
// The plates are owned by the sides' records of `battle`, the battle shown.
int32_t BtlRound_DrawInfo(gfx::CDrawList* list, const battle::BattleView& battle, const RoundInfoSide sides[2]);
// Frees both plates' textures (the battle's release).
void BattlePlates_Release();

}  // namespace battle_view

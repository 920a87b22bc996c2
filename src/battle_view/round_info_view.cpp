/*
 * Draws both sides' player plates with the rating banner, and holds the two plate records that
 * BattlePlate hands out. Drawing fills each record from the side's profile first, then draws it
 * with the points and the change still to be counted. The records last between frames until
 * BattlePlates_Release frees their textures.
 */
#include "battle_view/round_info_view.h"

#include <string>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle_view/battle_fonts.h"
#include "gfx/bmfont.h"

using namespace battle;

namespace battle_view {

namespace {

PlateTextures g_plates[2];

constexpr int32_t kInfoPriority = 900;

}  // namespace

PlateTextures& BattlePlate(int32_t side) {
  PlateTextures& plate = g_plates[side & 1];
  plate.player = side & 1;
  return plate;
}

// With points 1500, a delta of 30 and banner value 0, all 30 are still to come and 1470 shows. The
// subtraction runs in 64 bits so that it cannot overflow midway.
int32_t RoundInfo_ShownPoints(int32_t points, int32_t delta, int32_t banner_value) {
  return static_cast<int32_t>(static_cast<int64_t>(points) - PlayerPlate_ChangeToCome(delta, banner_value));
}

int32_t BtlRound_DrawInfo(gfx::CDrawList* list, const BattleView& battle, const RoundInfoSide sides[2]) {
  const BtlResultRecord& r = battle.Result();
  if (r.banner_state <= 0) return 0;
  const int32_t alpha = static_cast<int32_t>(r.banner_scale * 255.0f) & 0xFF;
  for (int32_t side = 0; side < 2; ++side) {
    PlateTextures& plate = BattlePlate(side);
    // Runs on every banner frame, but the pictures load only while the record is not marked
    // loaded.
    PlayerPlate_LoadProfileParts(&plate, battle.Carried().BtlPcInfo[side], side);
    const RoundInfoSide& s = sides[side];
    PlayerPlate_DrawWithRating(list, plate, s.player, s.points, s.delta, side == 0 ? 80 : 688, alpha, kInfoPriority,
                               r.banner_value);
  }
  return 1;
}

void BattlePlates_Release() {
  for (PlateTextures& plate : g_plates) PlateTextures_Free(&plate);
}

}  // namespace battle_view

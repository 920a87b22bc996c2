/*
 * Feeds the character select and the fighter loader from the local player's profile and edited
 * custom rows, with a per-frame step that lends both loader sides a replay's recorded tables and
 * afterwards restores the profile's.
 */
#include "customize/local_colours.h"

#include "customize/colour_menus.h"
#include "save/custom_color.h"
#include "save/player_result.h"
#include "save/replay_players.h"
#include "select/fighter_load.h"

namespace customize {

bool LocalColourProfiles::IsColorUnlocked(int32_t /*side*/, int32_t chara, int32_t color) {
  return PlayerResult_GetLocal().IsColorUnlocked(chara, color);
}

int32_t LocalColourProfiles::FavouriteColor(int32_t /*side*/, int32_t chara) { return CharaDefaultColor(chara); }

int32_t LocalColourProfiles::CustomColorFirst(int32_t chara, int32_t slot) {
  // A character or slot outside the saved table answers 0 instead of reading past its rows.
  if (chara < 0 || chara >= save::kCustomColorCharas || slot < 0 || slot >= save::kCustomColorSlots) return 0;
  return save::CustomColor_Live().rows[chara][slot][0];
}

void UseLocalColourTables() {
  const uint8_t* table = PlayerResult_GetLocal().block.data() + profile_block::kColorTable;
  selection::FighterLoad_SetCustomColorTable(0, table);
  selection::FighterLoad_SetCustomColorTable(1, table);
}

void ReplayColourTables::Step() {
  const uint8_t* side0 = save::ReplayPlayers_ColourTable(0);
  if (side0 != nullptr) {
    following_ = true;
    selection::FighterLoad_SetCustomColorTable(0, side0);
    selection::FighterLoad_SetCustomColorTable(1, save::ReplayPlayers_ColourTable(1));
  } else if (following_) {
    // Cleared first, so the restore runs once when the replay's table goes away, not on every
    // later frame.
    following_ = false;
    UseLocalColourTables();
  }
}

}  // namespace customize

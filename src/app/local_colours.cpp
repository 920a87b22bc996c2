#include "app/local_colours.h"

#include <cstdint>

#include "customize/colour_menus.h"
#include "save/custom_color.h"
#include "save/player_result.h"
#include "save/replay_players.h"
#include "select/fighter_load.h"
#include "select/select_colors.h"

namespace app {

namespace {

class LocalColourProfiles : public selection::SelectColorProfiles {
 public:
  bool IsColorUnlocked(int32_t, int32_t chara, int32_t color) override {
    return PlayerResult_GetLocal().IsColorUnlocked(chara, color);
  }
  int32_t FavouriteColor(int32_t, int32_t chara) override { return customize::CharaDefaultColor(chara); }
  int32_t CustomColorFirst(int32_t chara, int32_t slot) override {
    if (chara < 0 || chara >= save::kCustomColorCharas || slot < 0 || slot >= save::kCustomColorSlots) return 0;
    return save::CustomColor_Live().rows[chara][slot][0];
  }
};

}  // namespace

void InstallLocalColours() {
  static LocalColourProfiles profiles;
  selection::SelectColors_SetProfiles(&profiles);
  // The profile's packed table: the customisation packs the edited table
  // into it, so a colour kept there is the colour the battle draws.
  const uint8_t* table = PlayerResult_GetLocal().block.data() + profile_block::kColorTable;
  selection::FighterLoad_SetCustomColorTable(0, table);
  selection::FighterLoad_SetCustomColorTable(1, table);
}

void FollowReplayColourTables() {
  static bool following = false;
  const uint8_t* side0 = save::ReplayPlayers_ColourTable(0);
  if (side0 != nullptr) {
    following = true;
    selection::FighterLoad_SetCustomColorTable(0, side0);
    selection::FighterLoad_SetCustomColorTable(1, save::ReplayPlayers_ColourTable(1));
  } else if (following) {
    following = false;
    InstallLocalColours();
  }
}

}  // namespace app

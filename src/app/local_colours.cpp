#include "app/local_colours.h"

#include <cstdint>

#include "save/player_result.h"
#include "save/replay_players.h"
#include "select/fighter_load.h"

namespace app {

void InstallLocalColours() {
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

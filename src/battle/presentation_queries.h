// Public header of src/battle (namespace battle).
// Small queries the round and result flow, the player plates and the
// network screens ask about a battle. Each reads a record owned elsewhere
// (the fighters, the character table); none draws (drawing reads them in
// battle_view). The character update's way out of an endless move loop,
// Chara_ReturnToNeutral, is the character update's own (chara_update.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace battle {

struct CHARA_DATA;
struct PLAYER_DATA;

// The sum of the five words of the character's life table (its base and
// four bands), 0 when that is negative; 10000 without status data.
int32_t Chara_GetLifeMax(const CHARA_DATA* chara);

// A walk over the twelve fighter records: {next index, current}.
struct PlayerIter {
  int32_t next = 0;
  PLAYER_DATA* current = nullptr;
};
// The next record from `next` on whose exist flag is set (the index moves
// past it); null at the end, with the index at 12.
PLAYER_DATA* PlayerIter_Next(PlayerIter* it);

// The `name_master` text and the display name of character-table entry
// `number` (a copy: the table may be read again). Nothing for a number
// outside the table, taken as unsigned, or an entry that is not valid.
std::optional<std::string> BtlCharaTbl_GetMasterName(int32_t number);
std::optional<std::string> BtlCharaTbl_GetDisplayName(int32_t number);

}  // namespace battle

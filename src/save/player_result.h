// Public header of src/save (namespace save): the players' profiles.
//
// A profile (`CPlayerResult`) keeps a player's grades, match counts and
// per-character counters and is saved when the player leaves or a long
// countdown starts. Profiles are not kept yet: per-player results are off,
// and saving one has nothing to write. The profile store replaces this
// implementation; its callers stay as they are.
#pragma once

#include <cstdint>

namespace save {

// Whether per-player results are in use (a process-wide flag; off).
bool UsesPlayerResults();
// Saves the side's profile (0 or 1; any other side is ignored).
void SavePlayerResult(int32_t side);

}  // namespace save

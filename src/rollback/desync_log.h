// Public header of src/rollback (namespace rollback).
// Where a session that found its state parted from the other machine's
// writes its own state of that frame, for the two images to be compared.
#pragma once

#include <cstdint>
#include <vector>

#include "rollback/rollback.h"

namespace rollback {

// Writes state as "<sync_log_folder>/state-NNNN-<sync_log_tag>.log" through
// the game's log_game_state; nothing when the folder is empty, the game
// logs nothing or the state is no longer held.
void WriteDesyncState(const SessionEnvironment& environment, const SessionCallbacks& callbacks, int32_t frame,
                      const std::vector<uint8_t>& state);

}  // namespace rollback

// Public header of src/battle_view (namespace battle_view).
// The pads' side of a battle: the frame's input read from the pad layer (the
// players' pads, the keyboard players' keys and the pads' button settings)
// as the value the battle takes, and a scripted battle's inputs (an input
// file, seeded random play) fed into the pads so that they reach the battle
// by the same path a player's hands do. The battle scene reads the pads
// this way every frame; the battle runner and the tests feed them first.
#pragma once

#include <cstdint>

#include "battle/records/frame_input.h"
#include "battle/base/runner_input.h"

namespace battle_view {

// Both players' pads, the keyboard blocks and every pad's button settings,
// as they stand now (after the frame's pad step).
battle::BtlFrameInput ReadBattlePads();
// One player's part of it (the side timers read it in every scene).
battle::BtlPlayerInput ReadBattlePlayer(int32_t side);

// Hands one frame's input to the pads of both players (the pads the battle
// reads for each side), as pad buttons through each pad's button settings,
// so the pads show it after the next pad step. Players without a pad get one.
void FeedFrameInput(const battle::FrameInput& input);
// Gives the pads back to their devices.
void StopFeedingInput();

}  // namespace battle_view

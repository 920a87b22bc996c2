// Menu and player button checks built on the pad snapshots: which players are
// in play follows the game mode (both in versus, else the active player).
#pragma once

#include <cstdint>

namespace input {

// Whether a side's selection record is of kind 1 (the computer's side, whose
// pad buttons are no player's). The selection records sit above the pads,
// so the shell hands this in; none: every side counts.
extern bool (*g_SelectSlotIsKindOne)(int32_t side);

// Decide pushed on a player's pad-only snapshot, or the decide key of the
// first keyboard player.
bool IsMenuDecidePushed();
bool IsMenuStartPushed();
// An attack button, decide or start pushed by a player in play.
bool IsPlayerButtonPushed();
bool VsPad_GetBothPushed();
// The pushed attack bits 0..3 of both sides (decide counts as bit 0).
int32_t VsPad_ReadBoth();

}  // namespace input

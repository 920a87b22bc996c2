// Title, menus and offline modes: what the shell and the frame ask of them.
//
// The play state flag says the game has started playing from the player's
// point of view: start-up sets it once the player's results are loaded, and
// every frame sets it while the test flag is on. The menus read it when they
// are built; until then it is only kept.
#pragma once

#include <cstdint>

namespace menus {

void SetPlayStateFlag(int32_t value);
int32_t PlayStateFlag();

}  // namespace menus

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

// The single-play menu's current page: the page when it is 0 to 4, else
// -1 (no page); returns it. The menu opens on it when it is next entered
// (a skill-training battle left for the single-play menu comes back to
// its lessons' page).
inline constexpr int32_t kSingleMenuPages = 5;
int32_t SingleMenu_SetPage(int32_t page);
int32_t SingleMenu_GetPage();

}  // namespace menus

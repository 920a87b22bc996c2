// The side timers on screen: while a side's credit status line waits for a
// challenger (state 1), its play-time countdown shows at the top of its half
// of the screen as "Time mm:ss" (yellow, red while sped up) with an optional
// label after it, centred on x 320 (side 0) or 960 (side 1).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/side_timer.h"

namespace gfx {
class CDrawList;
}

namespace battle_view {

inline constexpr int32_t kSideTimerPriority = 999;
inline constexpr uint32_t kSideTimerNameColour = 0xFF00C8FFu;

// Draws the timer of the record's side with the battle's text font when
// status_state is 1; `label` (empty: none) follows two blanks after the time
// in `label_colour` (the profile name's light blue for label mode 1, else
// white). True when drawn. List null: the default draw list.
bool SideTimer_Draw(gfx::CDrawList* list, const battle::SideTimer& timer, int32_t status_state, const std::string& label,
                    uint32_t label_colour);

}  // namespace battle_view

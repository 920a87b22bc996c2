// The attract loop's demo battle as the battle step sees it. A demo battle
// runs on its own until it has run a minute of free or live steps, or until
// a player puts in a coin or pushes start (the process then sets its end or
// quit flag, battle/battle_proc.h); the demo's step then hands the screen
// back to the title, once. The rest of the attract loop (which fighters
// the next demo picks, the logo over it) belongs to the attract screens
// above the battle.
#pragma once

#include <cstdint>

namespace battle {

// The title the demo battle gives the screen back to, with its entry code.
inline constexpr int32_t kDemoBattleEndScene = 3;
inline constexpr int32_t kDemoBattleEndEntry = 1;

// Run by each update step: nothing outside a demo battle or before its end
// or quit flag; then the scene host is asked once for the title. Returns whether
// it asked in this call.
bool DemoBattle_Update();

}  // namespace battle

// Where the cockpit's numbers come from: the battle's life gauges, the
// fighters' EXM gauges, and the round counter and timer of the battle's
// cockpit feed (battle/cockpit_feed.h). The battle view runs the feed once per stepped battle frame; the
// battle itself never calls the display.
#pragma once

#include <cstdint>

#include "hud/battle_cockpit.h"

namespace hud {

// Creates the battle's cockpit (replacing one that exists), loads its
// pictures and the portraits of both sides' characters (-1: none).
CBattleCockpit* Cockpit_CreateForBattle(int32_t display_mode, const int32_t chara[2]);
// The battle's numbers into the elements, then one cockpit update; nothing
// without a cockpit.
void Cockpit_FeedFromBattle();

}  // namespace hud

// Where the cockpit's numbers come from: the battle's life gauges, the
// fighters' EXM gauges, the round counter and timer of the battle's cockpit
// feed (battle/cockpit_feed.h), the round flow's win marks and the sides'
// battle information. The battle view runs the feed once per stepped battle
// frame; the battle itself never calls the display.
#pragma once

#include <cstdint>

#include "hud/battle_cockpit.h"

namespace hud {

class CBCockpit_PlayerInfo;

// Creates the battle's cockpit (replacing one that exists), loads its
// pictures and the portraits of both sides' characters (-1: none).
CBattleCockpit* Cockpit_CreateForBattle(int32_t display_mode, const int32_t chara[2]);
// The battle's numbers into the elements, then one cockpit update; nothing
// without a cockpit.
void Cockpit_FeedFromBattle();
// The lines under a side's gauge from the side's battle information and
// the game mode: the stage on the route (arcade), the time (time attack),
// the wins (survival) or the score the battle's feed gives; nothing for a
// CPU side, only the local player's in training, nothing in the tutorials.
void Cockpit_FeedPlayerInfo(CBCockpit_PlayerInfo& e, int32_t side, bool human);

}  // namespace hud

// Public header of src/hud (namespace hud).
// Where the cockpit's numbers come from: the battle's life gauges, the
// fighters' EXM gauges, the round counter and timer of the battle's cockpit
// feed (battle/cockpit_feed.h), the round flow's win marks and the sides'
// battle information. The battle view runs the feed once per stepped battle
// frame; the battle itself never calls the display.
#pragma once

#include <cstdint>

#include "battle/records/sp_gauge.h"
#include "battle/view.h"
#include "hud/battle_cockpit.h"

namespace hud {

class CBCockpit_PlayerInfo;
class CBCockpit_Reactor;

// Creates the battle's cockpit (replacing one that exists), loads its
// pictures and the portraits of both sides' characters (-1: none).
CBattleCockpit* Cockpit_CreateForBattle(int32_t display_mode, const int32_t chara[2]);
// The battle's numbers into the elements (in training also which of the
// training display's readouts show), then one cockpit update; nothing
// without a cockpit.
void Cockpit_FeedFromBattle(const battle::BattleView& view);
// A side's life and recoverable life (0..1) into its life gauge; a life
// lower than last frame's shakes the side's portrait. The damage bar
// follows the life unless a combo against the side runs.
void Cockpit_FeedLife(CBattleCockpit& c, int32_t side, float life, float second, bool combo_against);
// A fighter's SP gauge into its EXM gauge element: the value and maximum,
// or in Liberate its time and the unleash state; Liberate starting and a
// block filling flash the gauge.
void Cockpit_FeedExmGauge(CBCockpit_Reactor& exm, const battle::CBtlSpGauge& gauge);
// The lines under a side's gauge from the side's battle information and
// the game mode: the stage on the route (arcade), the time (time attack),
// the wins (survival) or the score the battle's feed gives; nothing for a
// CPU side, only the local player's in training, nothing in the tutorials.
void Cockpit_FeedPlayerInfo(const battle::BattleView& view, CBCockpit_PlayerInfo& e, int32_t side, bool human);

}  // namespace hud

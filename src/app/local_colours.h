// Public header of src/app (namespace app): the player's own colours in the
// battle (the select's come from customize/local_colours.h).
//
// The battle builds custom colours from the profile's custom colour table.
// On one machine both sides are the local player: both read the local
// profile.
#pragma once

namespace app {

void InstallLocalColours();
// While a replay plays back, each side is coloured from its recorded
// player's table; afterwards the local profile's again. Run every frame.
void FollowReplayColourTables();

}  // namespace app

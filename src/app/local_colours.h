// Public header of src/app (namespace app): the player's own colours in the
// character select and the battle.
//
// The select starts a fighter on the default colour the customisation set
// for it, offers the colours the player's profile has unlocked, and tells
// apart two custom colours by their base; the battle builds custom colours
// from the profile's custom colour table. On one machine both sides are the
// local player: both read the local profile.
#pragma once

namespace app {

void InstallLocalColours();
// While a replay plays back, each side is coloured from its recorded
// player's table; afterwards the local profile's again. Run every frame.
void FollowReplayColourTables();

}  // namespace app

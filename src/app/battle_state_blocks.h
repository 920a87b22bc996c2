// Public header of src/app (namespace app).
// The blocks of the battle state image that live outside the battle
// simulation's libraries (the cockpit, the training's and the tutorial's):
// the shell hands their save and load to the image at start-up, so the
// simulation saves them without calling scene code itself. With them the
// battle gets the keeper of this machine's counters and awards, whose
// held-back changes the battle keeps in its own queue.
//
// The input display a room's battle shares is one of them: on every machine
// of the room (its players and its watchers alike) it lists both fighters
// from the battle's start and steps with every simulated frame, so that
// its block rides alike in all their images and rewinds with a rollback;
// a battle that is not a room's leaves it out of its images.
#pragma once

#include "training/net_input_display.h"

namespace app {

void InstallBattleStateHostBlocks();

// The process's one shared display, and whether the battle made now is a
// room's (set before the battle is made, cleared once it is let go).
training::CNetworkInputDisplay& ShellNetInputDisplay();
void SetRoomBattleInputDisplay(bool on);
bool RoomBattleInputDisplayOn();

}  // namespace app

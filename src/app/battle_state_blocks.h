// Public header of src/app (namespace app).
// The blocks of the battle state image that live outside the battle
// simulation's libraries (the cockpit's): the shell hands their save and
// load to the image at start-up, so the
// simulation saves them without calling scene code itself. With them the
// battle gets the keeper of this machine's counters and awards, whose
// held-back changes the battle keeps in its own queue.
#pragma once

namespace app {

void InstallBattleStateHostBlocks();

}  // namespace app

// Public header of src/app (namespace app).
// The blocks of the battle state image that live outside the battle
// simulation's libraries (the deferred achievement queue, the music and
// sound-effect fades, the screen fade, the CPU controllers, the cockpit): the
// shell hands their save and load to the image at start-up, so the
// simulation saves them without calling sound or scene code itself.
#pragma once

namespace app {

void InstallBattleStateHostBlocks();

}  // namespace app

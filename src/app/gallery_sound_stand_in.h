// Public header of src/app (namespace app): the gallery's sound player
// while it is not built (the voice, music and win-demo lists).
//
// Opening it says "The gallery sound player is not built yet" once and it
// closes on its first frame: the gallery fades back to its grid, as it does
// when a player leaves the lists.
#pragma once

namespace app {

void InstallGallerySoundStandIn();

}  // namespace app

// Public header of src/app (namespace app): the single-player menu's
// stand-in while that menu is not built. It is the "not built yet" screen
// of scene 47 (cancel goes back to the main menu) with one thing more:
// decide plays the demo story's first scene, the way into the talk engine
// until the single-player menu and the story select lead there.
#pragma once

namespace app {

// Registers the stand-in for scene 47 unless a scene is there already.
void InstallStoryStandIn();

}  // namespace app

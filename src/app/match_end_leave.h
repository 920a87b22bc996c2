// Public header of src/app (namespace app): a finished match the menus
// started leaves the battle for the win demo (scene 12, menus/win_demo_scene.h)
// through the battle's exit word; the shell hands the win demo the
// character select it goes back to, and tells the battle which matches it
// keeps (a --battle run ends with its match instead).
#pragma once

namespace app {

// Hands the win demo its way back to the character select and the side
// profiles' result panels it shows after a versus match.
void InstallWinDemoHosts();

// The battle's scene host keeps a finished match on its last frame while
// a --battle run owns the battle; every other finished match leaves.
void InstallFinishedMatchKeeper();

}  // namespace app

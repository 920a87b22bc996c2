// Public header of src/app (namespace app): a finished match the menus
// started leaves the battle for the win demo (scene 12, menus/win_demo_scene.h)
// through the battle's exit word; the shell hands the win demo the
// character select it goes back to. (Which matches the battle keeps, a
// --battle run ending with its match instead, the start-up list hands the
// battle's scene host.)
#pragma once

namespace app {

// Hands the win demo its way back to the character select and the side
// profiles' result panels it shows after a versus match.
void InstallWinDemoHosts();

}  // namespace app

// Public header of src/app (namespace app): a finished match the menus
// started leaves the battle for the win demo (scene 12, menus/win_demo_scene.h),
// which the menus own; the shell hands the win demo the character select
// it goes back to.
#pragma once

namespace app {

// Hands the win demo its way back to the character select and the side
// profiles' result panels it shows after a versus match.
void InstallWinDemoHosts();

// Once per frame after the scenes: a versus or single-player battle the
// menus started whose match is over leaves for scene 12 (a --battle run
// ends with its match instead, and a replay that plays back stays on its
// last frame). The battle stays loaded under the win demo, which frees it
// when it leaves.
void LeaveFinishedMatch();

}  // namespace app

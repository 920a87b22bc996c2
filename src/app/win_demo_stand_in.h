// Public header of src/app (namespace app): scene 12's stand-in while the
// win demo (the winner's picture, message and voice after a battle) is not
// built, and the leave of a finished versus battle for it while the
// battle's exit requests are not built either.
//
// After a versus match from the menus the stand-in runs what follows the
// win demo: the end-of-match menu and the replay-save menu
// (menus/vs_end_flow.h); once again prepares the same pair again (scene
// 15), back to select opens the character select on the last picks (scene
// 24), leaving goes to the main menu. After a score attack, time attack or
// survival battle it goes on to that mode's result scene (8, 7, 9). Any
// other battle says once on stderr that the win demo is not built and goes
// back to the title.
#pragma once

namespace app {

// Registers the stand-in for scene 12 unless a scene is there already.
void InstallWinDemoStandIn();

// Once per frame after the scenes: a versus battle the menus started whose
// match is over leaves for scene 12 (a --battle run ends with its match
// instead, and a replay that plays back stays on its last frame).
void LeaveFinishedVersusBattle();

}  // namespace app

// The scene dispatcher: called by the game frame once per updating frame.
#pragma once

#include <cstdint>

// Runs the bookkeeping common to every scene, the current scene's procedure
// and the sound upkeep. `running` is the frame's running word (nonzero while
// the game runs; 0 asks for shutdown, which forces scene 38). Returns 1 to keep
// the game running, 0 to end the game thread. Game thread only.
int32_t UpdateScene(int32_t running);

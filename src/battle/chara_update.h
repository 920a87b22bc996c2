// The character update: once per battle step it rebuilds the update list of
// live battle objects and runs each object's move through the move machinery.
//
// So far the least a battle needs to run scripted moves: the list is rebuilt
// (fighters' bodies first, then effect objects, in pool order), the stop list
// counts down, and every object that is not held by a stop gets its pending
// move change, "Update" (again after each change it requests, at most 32
// times a step) and "FrameUpdate" once. Input, motion, hit stop, timed
// overrides and the second command pass land with the full update.
#pragma once

#include <cstdint>

// Stops a move loop whose "Update" keeps requesting moves.
inline constexpr int32_t kMoveLoopLimit = 32;

void Btl_UpdateCharas();

// The character update: once per battle step it rebuilds the update list of
// live battle objects and runs each object's move through the move machinery.
//
// So far the least a battle needs to run scripted moves: the list is rebuilt
// (fighters' bodies first, then effect objects, in pool order), the stop list
// counts down, and every object that is not held by a stop gets its pending
// move change, "Update" (again after each change it requests, at most 32
// times a step), "FrameUpdate" once, then its animation and motion; a
// fighter first tries its command list (a command taken starts its move in
// the same step). The fighters get their input first and the movement pass
// ends the update.
// Hit stop, timed overrides, facing, the landing frame and the second
// command pass land with the full update.
#pragma once

#include <cstdint>

struct CHARA_DATA;

// Stops a move loop whose "Update" keeps requesting moves.
inline constexpr int32_t kMoveLoopLimit = 32;

void Btl_UpdateCharas();
// The animation-and-motion pass of one object: the landing of the last step
// forgotten, the play head one frame on, then one motion step (its movement
// is applied by the movement pass at the end of the update).
void UpdateCharaData_Func(CHARA_DATA* o);

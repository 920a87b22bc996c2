// The battle's side of an online battle: the rollback session's per-frame
// input exchange and idle work, and leaving a session whose peer went quiet.
//
// No online battle runs yet (the rollback session is not started by any
// match), so these answer as a session with nothing to wait for.
#pragma once

#include <cstdint>

// The session's idle work (network polling), time-out 0.
void NetBattle_Idle();
// Adds this frame's local input and synchronises with the peer: 0 when the
// frame's inputs are complete, 0x7fffffff while the peer's input is missing,
// -1 when the session failed.
int32_t NetBattle_AddAndSyncInput();
// Starts leaving the network session with the given reason.
void NetBattle_LeaveSession(int32_t reason);

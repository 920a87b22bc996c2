// The character update: once per battle step it rebuilds the update list of
// live battle objects, ticks each object's counters, runs each object's move
// through the move machinery (move change, "Update", then "FrameUpdate" once
// per animation step), plays the character data frame by frame, moves the
// objects and lands them, and lets the per-fighter counters decay. The order
// of its passes is fixed: replays and rollback rely on it being the same on
// every machine and every replayed frame.
//
// Runaway loops end at 32 repetitions (a move whose "Update" keeps asking
// for moves, an animation that changes frame on every step, a landing that
// keeps landing): each prints its message and puts the object at rest.
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;
struct PLAYER_DATA;

}  // namespace battle

namespace chardata { struct Mrv6AdvanceInfo; }

namespace battle {

// The repetition limit of the update's loops.
inline constexpr int32_t kMoveLoopLimit = 32;

// The per-step entry of the battle process.
void Btl_UpdateCharas();
// The step's second update pass, after the first movement: an entry that
// joined the list since the main pass (other than a body) gets its
// pre-update and, when active, its animation and motion; a body the motion
// left free to act may take a command at once. The main pass visits the
// entries that join during it, and the first movement runs no script, so in
// a step the new entries here are rare; the pass keeps them all the same.
void UpdateList_RunLatePass();
// Drops dead entries and moves the fighters' bodies to the front of the
// update list, each group in its previous order.
void UpdateList_Compact();

// Per-step counters, then the move change and "Update"; 1 when the object
// was not held by stop time.
int32_t Chara_TickCounters(CHARA_DATA* object);
// Hit stop, facing and (while the object is active) the timed overrides; 1
// when the overrides were stepped.
int32_t Chara_PreUpdate(CHARA_DATA* object);
// The object exists, is not held by stop time, is not hidden and is not
// frozen by hit stop (nor is any object up its follow chain that shares its
// freeze).
int32_t Chara_IsUpdateActive(const CHARA_DATA* object);
// Whether a stop holds the object (effect objects that move through stop
// time are exempt); also 1 when the object does not exist.
int32_t Chara_IsHeldByStopTime(const CHARA_DATA* object);
// The move change and "Update", repeated while "Update" asks for another
// move and the move may change; answers whether the last change happened.
int32_t Chara_ApplyMoveAndUpdate(CHARA_DATA* object, int32_t apply);
// The animation-and-motion loop of one object: frames, motion, the screen,
// and again at once when the object landed, so that it plays its landing
// frame in the step it lands.
void UpdateCharaData_Func(CHARA_DATA* object);
// The animation and script loop: animation steps with their "FrameUpdate"
// and frame entries, then a pending move change (whose first frame plays in
// the same step). Answers the result of the last move change.
int32_t Chara_FrameUpdate(CHARA_DATA* object);
// One animation step and the "FrameUpdate" phase; answers whether the
// animation stepped. `stop` tells the loop that the script ended the move
// and left the animation alone.
int32_t Chara_FrameUpdate_CountPlus(CHARA_DATA* object, chardata::Mrv6AdvanceInfo* step, int32_t* stop);
// The per-step work only a fighter's body gets (press window, life
// regeneration, air-skill frames, a standby partner kept behind).
void Chara_FighterPreStep(PLAYER_DATA* body, bool held);
// A line trail gets the object's position and steps (not while the object
// shakes in place).
void Chara_FeedLineTrail(CHARA_DATA* object);
// The talk balloon of a fighter's body steps: its delay, then its display
// time, count down; its elapsed count rises.
void Chara_StepMessage(CHARA_DATA* object);
// Reports a runaway loop (with the object's pattern and frame) on stderr and
// puts the object at rest: a landed object loses its vertical motion, an
// effect object ends, a fighter's body is sent to "Mv_Neutral".
int32_t Chara_ReturnToNeutral(CHARA_DATA* object, const char* message);

}  // namespace battle

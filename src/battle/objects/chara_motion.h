// Public header of src/battle/objects (namespace battle).
// Moving battle objects: each step an object's motion records add their
// speeds into its pending movement and advance by their accelerations, an
// object that falls through the ground lands on it, and the movement pass
// applies the pending movement, keeps the fighters within their greatest
// spread and inside the screen.
//
// Units are 1/128 pixel (per frame for speeds); y grows downward and the
// ground is y = 0, so an object in the air has a negative y. Integer
// arithmetic throughout, except the one single-precision product of the
// landing, which every machine rounds the same way (no contraction).
//
// The frame's motion and oscillation, landing, the spread limit, the wall
// bounce and the screen clamp live here; the bound stages and the corner
// push come with hits and bounds. Game thread only.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"

namespace battle {

struct BtlObjectsState;
struct CHARA_BOUND_REC;

// Greatest distance between the two fighters: 1400 pixels.
inline constexpr int32_t kFighterSpreadLimit = 179200;

// One motion step: speeds into the pending movement (`work_word_2`,
// `work_word_3`), landing, then the records advance and `vec`'s x speed keeps
// to `vector_max_x`.
void Chara_ApplyMotion(CHARA_DATA* object);
// The current frame's motion: its movement record clears and/or adds to
// `vec` (x values forward, turned for an object facing left), its speed
// limit becomes `vector_max_x`, its extra record starts the oscillations.
void Chara_SetFrameMotion(CHARA_DATA* object);
// Starts a sine oscillation (nothing when `active` is 0); `start` is the
// fraction of the period it starts at.
void Chara_StartOscillation(CHARA_BOUND_REC* rec, uint8_t active, int32_t amplitude, int32_t period, float start);
// Applies the pending movement. Mode 1 only when there is movement, without
// the screen check, and answers 0; mode 0 answers 1.
int32_t Chara_ApplyMovement(BtlObjectsState& objects, CHARA_DATA* object, int32_t mode);
// The movement pass over the update list: mode 0 every live entry (twice,
// so that movement added by the first applications is applied too); mode 1
// only the entries flagged new, clearing that flag.
void UpdateList_ApplyMovement(BtlObjectsState& objects, int32_t mode);
// Whether the object is in a bound (or a guard reaction). In line: every
// object's move change asks it.
inline bool Chara_IsInBound(const CHARA_DATA* object) {
  return object != nullptr && object->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0;
}
// Which wall a bound with the wall flag would bounce off now: +1 the left,
// -1 the right, 0 none (or no wall bounce possible).
int32_t Chara_GetBoundWallSide(BtlObjectsState& objects, const CHARA_DATA* object);
// A knocked-back object at a wall (the camera's view, or the stage's edge
// when its knock-back step says so) whose step bounces off walls: the bound
// move is asked for, the wall-bound vector becomes the pending bound, and
// the object freezes for 10 frames 64 units off the wall. Only an object in
// a bound can bounce (Chara_GetBoundWallSide): every other object, which is
// nearly every one a step moves, is passed in line.
void Chara_CheckWallBoundInBound(BtlObjectsState& objects, CHARA_DATA* object);
inline void Chara_CheckWallBound(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object != nullptr && object->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0)
    Chara_CheckWallBoundInBound(objects, object);
}
// The wall-bound vector of the battle script ("GetWallBoundVector" of its
// "Battle_Std" table), for a knock-back whose vector names none; -1 without
// a script, without the function, or when it fails.
int32_t Btl_GetWallBoundVector(BtlObjectsState& objects);
// Keeps a fighter's body inside the camera's view and the stage; a body
// held in the corner early in its knock-back pushes its attacker away.
void Chara_ClampToScreen(BtlObjectsState& objects, CHARA_DATA* object, int32_t correct);
// The corner push: while the knock-back step's push time lasts, the fighter
// that last damaged the object (or owns the effect that did, when the
// effect hands knock-back to its parent) is moved away by the object's
// knock-back speed times the step's push rate (percent), no farther than
// the camera's current view; nothing when the attacker stands outside it.
void Chara_PushAttackerFromCorner(BtlObjectsState& objects, CHARA_DATA* object);
// Zeroes the x parts (speed, acceleration, last speed, the speed limit and
// the x fading record) and/or the y parts of the motion records.
void Chara_ClearTriVector(CHARA_DATA* object, bool clear_x, bool clear_y);
// Position in pixels.
void Chara_SetPositionPx(CHARA_DATA* object, int32_t x, int32_t y);
// Whether the object landed in its last motion step (the landed flag).
bool Chara_Landed(const CHARA_DATA* object);

}  // namespace battle

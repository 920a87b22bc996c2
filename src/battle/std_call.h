// Public header of src/battle (namespace battle).
// Standard calls: one numbered engine operation that a character-data frame
// or a battle script asks a battle object to perform (spawn effect objects,
// turn, set velocities and positions, shake the camera, scale combo damage,
// set flags). A frame carries a list of them (its effect blocks, run when
// the frame starts); the script call BMvEff.StdCall builds one and runs it
// at once. Every random draw comes from the battle's master generator, so a
// replayed frame runs the same calls with the same results.
//
// Sound requests (type 9) make their draws, keep the per-frame latch and go
// to the presenter with the object's rollback key (sound_request_key.h): the
// battle has no sound device.
#pragma once

#include <cstdint>

#include "battle/hits/capture.h"
#include "battle/objects/effect_object.h"

namespace battle {

struct CHARA_DATA;

// Runs one call on the object; 1 when the type is one of 1, 5, 6, 8, 9, 11,
// 14, 101, 108 and 111, 0 for any other type or a null record or object.
int32_t PlEffect_RunStdCall(CHARA_DATA* object, const BtlStdCallRecord* call);

// The calls of the object's current frame, once when the frame starts:
// nothing unless the object entered a new frame or pattern this step (its
// `work_byte_6`), and nothing while the battle is paused or the object is
// frozen by a capture (`obj_flag_byte`; the flag then stays set, so the
// calls run once it is let go). Clears the sound latch first and the flag after; the
// frame is read again after each call, since a call may change it. A queued
// knock-out cry runs first, whether or not a frame started, unless the
// battle is paused.
void Chara_RunFrameStdCalls(CHARA_DATA* object);

// The knock-out cry: sound 99 of the object's own list (a type 9 call). The
// KO check queues it on the knocked-out object rather than playing it in
// the middle of the hit resolution; the object's next standard-call pass
// plays it (Chara_RunFrameStdCalls), and the flag rides in the object's
// state image so that a rollback between the two keeps it.
inline constexpr int32_t kKoCheckSound = 99;
void Chara_QueueStdCall9(CHARA_DATA* object);

// Releases a captured target: its attachment folds into its position (not
// below the ground), the capture ends, the record (facing set from the
// target's facing) is applied to it, its pending reaction starts on the
// first hit pattern of the record's vector and it goes back on the update
// list. With a nonzero swap mode two fighters' entries of the facing
// tie-break order are exchanged when the thrower's stands on the wrong side
// of the one it faces (mode 1; other modes the opposite). Type 14 passes
// {p4, 0, 0, 0, 0} and swap mode 1.
void Throw_Release(CHARA_DATA* thrower, CHARA_DATA* target, ReactionParams record, int32_t swap_mode);

// Draws of the master generator as the calls make them: below n the raw
// value modulo n (0 for n of 0 or less, still one draw), and 0..511 its low
// nine bits.
int32_t StdCall_RandBelow(int32_t n);
int32_t StdCall_Rand512();

}  // namespace battle

// Public header of src/battle/hits (namespace battle).
// Captures and reaction vectors.
//
// A catch links the catcher and its victim (the victim's `obj_flag_byte` is
// its capture state); the throw scripts later release it with a set of
// release flags. A reaction (a knock-back or a guard reaction) starts by
// writing a request built from a vector of the vector table into the
// target's pending record (`capture_rec`), which the character update then
// plays. A capture that nothing holds any longer (the catcher can act again,
// or the captured object is free) is released by the stale-capture watch so
// that neither fighter stays stuck. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;

// Release flags (`_ThrowRelease_`), and the reaction flags a hit passes in
// the same places.
inline constexpr uint32_t kThrowRelease_NoVec = 0x1;
inline constexpr uint32_t kThrowRelease_ReverseVec = 0x2;
inline constexpr uint32_t kThrowRelease_NoGroundRecover = 0x10;
inline constexpr uint32_t kThrowRelease_NoWallRecover = 0x20;
inline constexpr uint32_t kThrowRelease_NoAttackHit = 0x40;
inline constexpr uint32_t kThrowRelease_NoBurst = 0x4000;
inline constexpr uint32_t kReaction_ShortMinRecover = 0x8000;
inline constexpr uint32_t kThrowRelease_NoVecTimeHosei = 0x10000;

// The vector a stale capture releases both objects with.
inline constexpr int32_t kStaleCaptureVector = 12;
// The stale-capture counter rises by this per watch and releases above the
// limit (the watch runs twice a step: the 31st stale step releases).
inline constexpr int32_t kStaleCaptureRise = 10;
inline constexpr int32_t kStaleCaptureLimit = 600;

// A release or a reaction: vector set and index, time (for a release the
// recovery time, -1 none), facing flag, flags.
struct ReactionParams {
  int32_t vector = 0;
  int32_t index = 0;
  int32_t time = -1;
  int32_t facing = 0;
  uint32_t flags = 0;
};

// Releases `victim` from its catcher (none: only the victim's side): the
// capture links go, the victim's recovery bytes are set up again and the
// release flags take recovery kinds away or set a recovery time.
void Capture_Release(const ReactionParams& params, CHARA_DATA* catcher, CHARA_DATA* victim);
// Writes the reaction request of the vector's step into the target's
// pending record; nothing when the step does not exist. Always 1.
int32_t Hit_ApplyVector(const ReactionParams& params, CHARA_DATA* target);
// The same with the reaction facing away from the target's own facing.
int32_t Hit_ApplyVectorFacingAway(ReactionParams params, CHARA_DATA* target);
// Frees the object from any capture and knocks it away with vector 12: its
// pending bound takes the vector's first hit pattern, and it is put back on
// its own position (offsets folded in, not below the ground).
void Chara_ForceCaptureRelease(CHARA_DATA* object);
// The stale-capture watch of a fighter's body (other objects: nothing), run
// twice a step by the character update.
void Chara_WatchStaleCapture(const BtlObjectsState& objects, CHARA_DATA* object);
// The counter the watch keeps on a fighter's body.
int32_t Chara_GetStaleCaptureCount(const CHARA_DATA* object);

}  // namespace battle

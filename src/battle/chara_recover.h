// Public header of src/battle (namespace battle).
// Recoveries: a fighter knocked into the air may right itself ("Mv_Recover")
// once the bound has lasted its recovery time, and one landing from a bound
// that allows it may roll away on the ground ("Mv_GroundRecover"). Both are
// asked for with a button in the input history (the press a couple of frames
// back counts, so a press just before the moment is not lost); the direction
// held picks the kind. Game thread only.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"

namespace battle {

struct CHARA_DATA;

// The history entry that was current `age` frames ago (0 or less: the
// newest; at most 119 entries back).
const InputHistory::Entry& InputHistory_FindByAge(const InputHistory& history, int32_t age);
// 1 when the entry of two frames ago has one of the buttons in `mask`; its
// direction (numpad, turned to the object's facing) goes to *direction.
int32_t Chara_GetRecoverCommand(const CHARA_DATA* object, uint32_t mask, int32_t* direction);
// Whether an air action (a recovery) is allowed now: 0 no, 2 when the object
// is not frozen by hit stop, 1 when it is. Unless only testing, the recovery
// marks are set.
int32_t Chara_CheckAirActionAvailable(CHARA_DATA* object, bool only_test);
// The air-recovery step of a fighter's body, once per step: asks for
// "Mv_Recover" with the kind (1 forward, 2 back, 3 neutral) and the
// direction as its start pair. 1 when asked for.
int32_t Chara_TryAirRecover(CHARA_DATA* object);
// The kind of air recovery asked for now (1 forward, 2 back, 3 neutral, 0
// none by the direction) and its direction; -1 when no recovery is asked
// for this frame. An ask starts the recovery input countdown.
int32_t Chara_GetAirRecoverKind(CHARA_DATA* object, int32_t* kind, int32_t* direction);
// On landing from a bound that allows it: asks for "Mv_GroundRecover" with
// the vector stage's recovery count and the direction. 1 when asked for.
int32_t Chara_TryGroundRecover(CHARA_DATA* object);
// Whether the landing bound allows a ground recovery at all (its stage's
// recovery count, the reaction's ground-recovery byte); sets the recovery
// marks when it does.
int32_t Chara_CanGroundRecover(CHARA_DATA* object);
// Whether the recovery is asked for (a button two frames back, a pending
// recovery input, or the computer's mode): the stage's recovery count and
// the direction. 0 (and count 0) when not.
int32_t Chara_GetGroundRecoverInput(const CHARA_DATA* object, int32_t* value, int32_t* direction);
// A recovery input waits (`recover_timing`) while the object can move.
int32_t Chara_IsRecoverPending(const CHARA_DATA* object);

}  // namespace battle

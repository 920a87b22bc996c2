// The hit phase of a battle frame: hit interrupts, hit resolution, the body
// push, the SpPrio list and the strike and catch passes, and the fighters'
// standard calls.
//
// Detection lives in battle/hits/hit_detect.h and resolution in
// battle/hits/hit_resolve.h; this header keeps the loops the battle step calls
// around them (the body push is battle/hits/body_push.h, the clash
// battle/hits/clash.h). The interrupt passes walk the fighters; the standard
// calls do the least so far.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/hits/body_push.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/hit_resolve.h"

namespace battle {

struct CHARA_DATA;

// Trigger values of Chara_RunHitInterrupt.
inline constexpr int32_t kHitTriggerResolved = 0;  // after hit resolution
inline constexpr int32_t kHitTriggerDetect = 1;    // before detection
inline constexpr int32_t kHitTriggerFrame = 3;     // every fighter, before resolution

// Hit-status bit of the first update after a contact.
inline constexpr uint32_t kHitStatusFirstUpdate = 0x2000;

// After hit resolution (trigger 0): the current move's "HitInterrupt" phase
// (with a pending Finalize) for an object whose hit status is set, once its
// attack has no hits left or has landed one of several; the first-update
// bit is then cleared. Nothing while the battle is held, on a slow-motion
// hold frame, or while the object is stopped. Then the current frame's commands of the pass
// (battle/frame_commands.h).
void Chara_RunHitInterrupt(CHARA_DATA* object, int32_t trigger);
// Chara_RunHitInterrupt for every existing fighter.
void Btl_RunPlayerHitInterrupts(int32_t trigger);
void Btl_RunHitInterrupts(int32_t trigger);
// The clash test of one object of the SpPrio list.
void Btl_CheckSousai(CHARA_DATA* object);
// Every fighter's queued standard calls of its current frame.
void Btl_RunPlayerStdCalls();
// The frame's combo bookkeeping (Btl_UpdateComboState), then, unless the
// battle is held, its simulation frame skipped or the slow-motion tick set,
// both sides' combo and hit displays: a paused battle keeps its combo
// statistics current while its displays stand still.
void Btl_UpdateComboStateAndHitDisp();

}  // namespace battle

// The effect objects' share of a battle frame: their hit passes, hit
// interrupts and standard calls, and the reset of the whole pool.
//
// The hit pass closes the effect list's holes, then every live effect
// object with an attack out runs the clash test and the strike and catch
// passes against the fighters of the SpPrio list (what they record is
// applied by hit resolution like a fighter's contacts). Interrupts and
// standard calls do the least so far; the reset is complete.
#pragma once

#include <cstdint>

namespace battle {

void PlEffect_RunHitPasses();
void PlEffect_RunHitInterrupts(int32_t trigger);
void PlEffect_RunStdCalls();
// Kills every effect object of the pool (each slot reset and taken off the
// update list), empties the effect list, puts the allocation cursor back at
// slot 0 and empties every fighter's list of owned objects.
void PlEffect_ResetAll();

}  // namespace battle

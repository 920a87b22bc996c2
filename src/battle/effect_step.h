// The effect objects' share of a battle frame: their hit passes, hit
// interrupts and standard calls, and the reset of the whole pool.
//
// So far the hit pass only closes the effect list's holes (no effect object
// has boxes or standard calls that count before the hit code lands); the
// reset is complete.
#pragma once

#include <cstdint>

void PlEffect_RunHitPasses();
void PlEffect_RunHitInterrupts(int32_t trigger);
void PlEffect_RunStdCalls();
// Kills every effect object of the pool (each slot reset and taken off the
// update list), empties the effect list, puts the allocation cursor back at
// slot 0 and empties every fighter's list of owned objects.
void PlEffect_ResetAll();

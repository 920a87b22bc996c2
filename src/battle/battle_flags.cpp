/*
 * Reads and writes the frame's control flags and counters directly in the battle state, keeping
 * nothing of its own.
 */
#include "battle/battle_flags.h"
#include "battle/battle_state.h"

#include <atomic>

namespace battle {
namespace {
}  // namespace

bool IsInputFrozen() { return BtlState().input_frozen.load(); }
void SetInputFrozen(bool frozen) { BtlState().input_frozen = frozen; }

bool KeepTargetFlag() { return BtlState().keep_target.load(); }
void SetKeepTargetFlag() { BtlState().keep_target = true; }
void ClearKeepTargetFlag() { BtlState().keep_target = false; }

// Unlike the two flags above, this value and the countdown below are read without an explicit
// load().
int32_t FrameFastForward() { return BtlState().fast_forward; }
void SetFrameFastForward(int32_t value) { BtlState().fast_forward = value; }
int32_t SlowDownCountdown() { return BtlState().slow_down; }
void SetSlowDownCountdown(int32_t frames) { BtlState().slow_down = frames; }

}  // namespace battle

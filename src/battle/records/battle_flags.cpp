/*
 * Reads and writes the battle's flags and pacing words in the record the caller passes, keeping no
 * state of its own.
 */
#include "battle/records/battle_flags.h"
#include "battle/records/records_state.h"

#include <atomic>

namespace battle {
namespace {
}  // namespace

bool IsInputFrozen(BtlRecordsState& records) { return records.input_frozen.load(); }
void SetInputFrozen(BtlRecordsState& records, bool frozen) { records.input_frozen = frozen; }

bool KeepTargetFlag(BtlRecordsState& records) { return records.keep_target.load(); }
void SetKeepTargetFlag(BtlRecordsState& records) { records.keep_target = true; }
void ClearKeepTargetFlag(BtlRecordsState& records) { records.keep_target = false; }

int32_t FrameFastForward(BtlRecordsState& records) { return records.fast_forward; }
void SetFrameFastForward(BtlRecordsState& records, int32_t value) { records.fast_forward = value; }
int32_t SlowDownCountdown(BtlRecordsState& records) { return records.slow_down; }
// Stored as given, with no range check; nothing here counts it down, just as nothing here clears
// the fast-forward word after a frame.
void SetSlowDownCountdown(BtlRecordsState& records, int32_t frames) { records.slow_down = frames; }

}  // namespace battle

#include "battle/records/battle_flags.h"
#include "battle/records/records_state.h"

#include <atomic>

namespace battle {
namespace {
}  // namespace

bool IsInputFrozen() { return BtlRecords().input_frozen.load(); }
void SetInputFrozen(bool frozen) { BtlRecords().input_frozen = frozen; }

bool KeepTargetFlag() { return BtlRecords().keep_target.load(); }
void SetKeepTargetFlag() { BtlRecords().keep_target = true; }
void ClearKeepTargetFlag() { BtlRecords().keep_target = false; }

int32_t FrameFastForward() { return BtlRecords().fast_forward; }
void SetFrameFastForward(int32_t value) { BtlRecords().fast_forward = value; }
int32_t SlowDownCountdown() { return BtlRecords().slow_down; }
void SetSlowDownCountdown(int32_t frames) { BtlRecords().slow_down = frames; }

}  // namespace battle

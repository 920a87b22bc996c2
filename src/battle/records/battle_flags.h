// Public header of src/battle/records (namespace battle).
// The battle's flags that the frame reads each frame.
//
// The battle sets the input freeze while it must not see new input (the
// frame then updates no input in the battle scene), and the keep-target flag
// when the render target it bound during its update must stay bound (the
// frame then does not restore or clear the main target). The frame clears
// the keep-target flag before each dispatch.
//
// The battle also owns the frame's two pacing words: a fast-forward frame
// (nonzero: the frame neither renders, paces, presents nor sleeps; the frame
// clears it after use) and the slow-down countdown (while positive a frame
// does not update the game; the frame counts it down).
#pragma once

#include <cstdint>

namespace battle {

struct BtlRecordsState;

bool IsInputFrozen(BtlRecordsState& records);
void SetInputFrozen(BtlRecordsState& records, bool frozen);

bool KeepTargetFlag(BtlRecordsState& records);
void SetKeepTargetFlag(BtlRecordsState& records);
void ClearKeepTargetFlag(BtlRecordsState& records);

int32_t FrameFastForward(BtlRecordsState& records);
void SetFrameFastForward(BtlRecordsState& records, int32_t value);
int32_t SlowDownCountdown(BtlRecordsState& records);
void SetSlowDownCountdown(BtlRecordsState& records, int32_t frames);

}  // namespace battle

// Public header of src/battle/base (namespace battle).
// A side's guard record: how worn down the side's guard is. Each guard
// raises its value (0..10000) towards a limit the attacker's status gives;
// the value scales the chip damage a guard lets through, holds for a while
// after the last guard and then falls off step by step.
#pragma once

#include <cstdint>

namespace battle {

struct BtlGuardRec {
  int32_t hold = 60;    // frames the value holds after a guard
  int32_t fall = 100;   // what it falls by per step after that
  int32_t limit = 10;   // percent of the way down the value may go
  int32_t counter = 0;  // the running hold
  int32_t value = 0;    // 0..10000
};

// Hold 60, fall step 100, limit 10, counter and value 0.
void GuardRec_Init(BtlGuardRec* rec);
// Counter and value back to 0.
void GuardRec_Clear(BtlGuardRec* rec);
// A guard of `percent` (the attacker's share, at most 100) wears the guard.
void GuardRec_AddGuard(BtlGuardRec* rec, int32_t percent);
// The chip damage the worn guard lets through.
int32_t GuardRec_ScaleChip(const BtlGuardRec* rec, int32_t damage);
// Once per step: the hold counts down; once it is out, the value falls by
// the fall step every step, not below 0.
void GuardRec_Step(BtlGuardRec* rec);
// The five words big-endian: 20 bytes.
int32_t GuardRec_Save(const BtlGuardRec* rec, uint8_t* block);
int32_t GuardRec_Load(BtlGuardRec* rec, const uint8_t* block);

}  // namespace battle

// The training mode's counters that run inside the battle step: the
// training dummy's five reaction counters and five further counters. The
// training screens set them; the character update counts them down once per
// step, so they stay in step with the battle (paused battles hold them).
#pragma once

#include <cstdint>

struct BtlTrainingCounters {
  int32_t reaction[5] = {};
  int32_t other[5] = {};
};
extern BtlTrainingCounters g_BtlTrainingCounters;

// Each counter drops by 1 while positive.
void TrainingCounters_Step();

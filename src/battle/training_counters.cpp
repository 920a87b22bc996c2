#include "battle/training_counters.h"

BtlTrainingCounters g_BtlTrainingCounters;

void TrainingCounters_Step() {
  for (int32_t& c : g_BtlTrainingCounters.reaction) {
    if (c > 0) --c;
  }
  for (int32_t& c : g_BtlTrainingCounters.other) {
    if (c > 0) --c;
  }
}

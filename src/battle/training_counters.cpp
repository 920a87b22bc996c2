/*
 * Picks the counter-hit kind for the training and tutorial settings, and counts down the training
 * counters. Both pickers return 2, 1 or 0, with 0 for an unlisted setting; training rolls a
 * percentage where the tutorial reads a stored bit. The countdown stops at zero.
 */
#include "battle/training_counters.h"

#include "battle/guard_check.h"
#include "core/mode_words.h"

namespace battle {

using namespace core;

BtlTrainingCounters g_BtlTrainingCounters;
BtlTrainingSettings g_BtlTrainingSettings;
BtlTutorialSettings g_BtlTutorialSettings;

bool Btl_IsTrainingMode() {
  return g_BtlSetting.IsTraining();
}

bool Btl_IsTutorialMode() { return g_BtlSetting.GetGameMode() == 4 || g_BtlSetting.GetGameMode() == 5; }

int32_t Training_CounterHitKind(int32_t setting) {
  switch (setting) {
    case 1: return 2;
    case 2: return 1;
    case 3: return Btl_RollPercent(g_BtlTrainingSettings.counter_percent) ? 2 : 0;
    case 4: return Btl_RollPercent(g_BtlTrainingSettings.counter_percent) ? 1 : 0;
    default: return 0;
  }
}

int32_t Tutorial_CounterHitKind(int32_t setting) {
  // Replaced before the switch, so a nonzero force_counter gives 2 whatever setting was passed,
  // even 0.
  if (g_BtlTutorialSettings.force_counter != 0) setting = 1;
  const bool on = (g_BtlTutorialSettings.alternate & 1) != 0;
  switch (setting) {
    case 1: return 2;
    case 2: return 1;
    case 3: return on ? 2 : 0;
    case 4: return on ? 1 : 0;
    default: return 0;
  }
}

void TrainingCounters_Step() {
  for (int32_t& c : g_BtlTrainingCounters.reaction) {
    if (c > 0) --c;
  }
  for (int32_t& c : g_BtlTrainingCounters.other) {
    if (c > 0) --c;
  }
}

}  // namespace battle

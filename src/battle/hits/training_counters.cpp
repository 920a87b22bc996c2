/*
 * Keeps a ring log of training events, picks counter-hit kinds for training and tutorial play, and
 * runs down two sets of counters. Logging does nothing outside training mode, and both ways of
 * writing an event pass through that one check.
 */
#include "battle/hits/training_counters.h"

#include <climits>

#include "battle/hits/guard_check.h"
#include "core/mode_words.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace core;

// Counts back from the newest event: with count 3, back 0 reads entry 2 and back 2 reads entry 0,
// while back 3 gives null.
const BtlTrainingEvent* BtlTrainingLog::Recent(int32_t back) const {
  if (back < 0 || back >= kEntries || back >= count) return nullptr;
  return &entries[(count - 1 - back) % kEntries];
}

void Training_LogEvent(BtlHitsState& hits, const BtlTrainingEvent& event) {
  if (!Btl_IsTrainingMode(hits)) return;
  BtlTrainingLog& log = hits.BtlTrainingLog;
  // The wrapped count keeps its remainder by kEntries, so the next slot follows on, and stays at
  // least kEntries, so Recent still reaches the full ring.
  log.entries[log.count % BtlTrainingLog::kEntries] = event;
  // The count wraps back onto the ring instead of overflowing.
  log.count = log.count < INT32_MAX - BtlTrainingLog::kEntries ? log.count + 1
                                                                 : BtlTrainingLog::kEntries + (log.count + 1) % BtlTrainingLog::kEntries;
}

void Training_LogValue(BtlHitsState& hits, int32_t kind, int32_t amount) {
  BtlTrainingEvent e;
  e.words[5] = amount;
  e.kind = kind;
  Training_LogEvent(hits, e);
}

bool Btl_IsTrainingMode(const BtlRecordsState& records) {
  return BtlSetting(records).IsTraining();
}

bool Btl_IsTutorialMode(const BtlRecordsState& records) {
  const int32_t mode = BtlSetting(records).GetGameMode();
  return mode == 4 || mode == 5;
}

int32_t Training_CounterHitKind(BtlHitsState& hits, int32_t setting) {
  switch (setting) {
    case 1: return 2;
    case 2: return 1;
    case 3: return Btl_RollPercent(hits, hits.BtlTrainingSettings.counter_percent) ? 2 : 0;
    case 4: return Btl_RollPercent(hits, hits.BtlTrainingSettings.counter_percent) ? 1 : 0;
    default: return 0;
  }
}

int32_t Tutorial_CounterHitKind(const BtlHitsState& hits, int32_t setting) {
  // The forced counter overrides the caller's setting, so the result is 2 whatever alternate
  // holds.
  if (hits.BtlTutorialSettings.force_counter != 0) setting = 1;
  const bool on = (hits.BtlTutorialSettings.alternate & 1) != 0;
  switch (setting) {
    case 1: return 2;
    case 2: return 1;
    case 3: return on ? 2 : 0;
    case 4: return on ? 1 : 0;
    default: return 0;
  }
}

void TrainingCounters_Step(BtlHitsState& hits) {
  for (int32_t& c : hits.BtlTrainingCounters.reaction) {
    // Stops at 0; a counter already there stays put.
    if (c > 0) --c;
  }
  for (int32_t& c : hits.BtlTrainingCounters.other) {
    if (c > 0) --c;
  }
}

}  // namespace battle

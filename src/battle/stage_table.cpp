/*
 * Fills or reorders a route's entries in place.
 */
#include "battle/stage_table.h"

#include <algorithm>

void CBtlStageTable::SetSingleDefault() {
  entries[0].Init();
  count = 1;
  loaded = 1;
}

void CBtlStageTable::Rotate(int32_t start) {
  const int32_t n = std::clamp(count, 0, kBtlStageMaxEntries);
  if (n <= 2 || start < 0 || start >= n - 1) return;
  // Five entries with start 1 become 1, 2, 3, 0, 4.
  std::rotate(entries, entries + start, entries + (n - 1));
}

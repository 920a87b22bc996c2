/*
 * Keeps one set of wait counters for the whole process, updated event by event; a total of -1
 * freezes them all until it is changed or reset.
 */
#include "rollback/wait_stats.h"

#include <algorithm>

namespace rollback {

namespace {
NetWaitStats g_stats;
}

NetWaitStats& GetNetWaitStats() { return g_stats; }

void NetWaitStats_Reset() { g_stats = NetWaitStats{}; }

void NetWaitStats_Record(int32_t kind) {
  NetWaitStats& s = g_stats;
  if (s.total == -1) return;
  ++s.total;
  if (kind == -1) {
    s.last_kind = -1;
    s.run = 0;
    return;
  }
  // After a reset, kinds 2, 2, 5 give runs of 1, 2, 1.
  s.run = kind == s.last_kind ? s.run + 1 : 1;
  s.last_kind = kind;
  if (kind >= 0 && kind < kWaitKinds) {
    s.longest_run[kind] = std::max(s.longest_run[kind], s.run);
    ++s.count[kind];
  }
  if (kind == 0) {
    ++s.kind0_events;
  } else {
    ++s.other_events;
  }
}

}  // namespace rollback

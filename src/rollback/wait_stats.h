// Public header of src/rollback (namespace rollback).
// Network wait statistics: how often, and how long in a row, a session had to
// wait for its peer, by kind of wait. The match set-up clears them twice
// before each new match (once for each side's view of the session); the
// session's wait steps count events. Plain words, game thread only.
#pragma once

#include <cstdint>

namespace rollback {

inline constexpr int32_t kWaitKinds = 8;

struct NetWaitStats {
  int32_t total = 0;         // every event counted; -1 stops counting
  int32_t kind0_events = 0;  // events of kind 0
  int32_t other_events = 0;  // events of any other kind
  int32_t count[kWaitKinds] = {};
  int32_t longest_run[kWaitKinds] = {};
  int32_t run = 0;        // length of the current run of one kind
  int32_t last_kind = -1;  // -1: no run
};
NetWaitStats& GetNetWaitStats();

// Everything 0, last kind -1.
void NetWaitStats_Reset();
// One wait event of `kind`; -1 ends the current run. Nothing while the total
// is -1. A kind past the table counts in the total and the kind-0/other split
// but keeps no run: its slot does not exist.
void NetWaitStats_Record(int32_t kind);

}  // namespace rollback

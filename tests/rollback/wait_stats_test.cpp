/*
 * Checks the wait counters by recording short sequences of kinds and reading the totals back. The
 * statistics are one shared object, so each test resets them before recording and again at the
 * end.
 */
#include "rollback/wait_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rollback::GetNetWaitStats;
using rollback::NetWaitStats_Record;
using rollback::NetWaitStats_Reset;

TEST(NetWaitStats, RunsOfOneKindAndTheirLongest) {
  NetWaitStats_Reset();
  for (int32_t kind : std::vector<int32_t>{1, 1, 1, 2, 1, -1, 1, 0, 0})
    NetWaitStats_Record(kind);
  const rollback::NetWaitStats& s = GetNetWaitStats();
  EXPECT_EQ(s.total, 9);
  EXPECT_EQ(s.count[1], 5);
  EXPECT_EQ(s.count[2], 1);
  EXPECT_EQ(s.count[0], 2);
  EXPECT_EQ(s.longest_run[1], 3);
  EXPECT_EQ(s.longest_run[0], 2);
  EXPECT_EQ(s.kind0_events, 2);
  // The -1 is in the total but in neither group: 9 = 2 + 6 + 1.
  EXPECT_EQ(s.other_events, 6);
  EXPECT_EQ(s.last_kind, 0);
  EXPECT_EQ(s.run, 2);
  NetWaitStats_Reset();
  EXPECT_EQ(GetNetWaitStats().total, 0);
  EXPECT_EQ(GetNetWaitStats().last_kind, -1);
  EXPECT_EQ(GetNetWaitStats().longest_run[1], 0);
}

TEST(NetWaitStats, StoppedTotalCountsNothingAndAKindPastTheTableIsBounded) {
  NetWaitStats_Reset();
  // GetNetWaitStats gives access to the live object, so writing -1 here switches counting off
  // until the next reset.
  GetNetWaitStats().total = -1;
  NetWaitStats_Record(1);
  EXPECT_EQ(GetNetWaitStats().count[1], 0);
  NetWaitStats_Reset();
  NetWaitStats_Record(rollback::kWaitKinds);
  NetWaitStats_Record(1000);
  EXPECT_EQ(GetNetWaitStats().total, 2);
  EXPECT_EQ(GetNetWaitStats().other_events, 2);
  NetWaitStats_Reset();
}

}  // namespace

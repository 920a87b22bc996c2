/*
 * Drives a stopwatch, play-time accounting and a mutex. The clock moves only when a test advances
 * it, so the expected seconds are known beforehand. Stopwatch tests send commands through Control
 * and read seconds back. Play-time tests call free functions that share one set of stopwatches and
 * one PlayTimeRecord, so their fixture clears both first. The mutex tests use real threads,
 * because the lock nests for the thread that owns it.
 */
#include "core/perf_timer.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/fake_clock.h"

using namespace core;

namespace {

constexpr int64_t kSecond = 1000 * kMs;

TEST(PerfTimer, PausedSpanIsLeftOutOfElapsed) {
  FakePerfCounter clock(0);
  CPerfTimer timer;
  timer.Control(CPerfTimer::kReset);
  FakePerfCounter::Advance(kSecond);
  timer.Control(CPerfTimer::kPause);
  FakePerfCounter::Advance(2 * kSecond);
  EXPECT_FLOAT_EQ(timer.Control(CPerfTimer::kElapsed), 1.0f);  // paused: stands still
  timer.Control(CPerfTimer::kResume);
  FakePerfCounter::Advance(kSecond);
  // One second before the pause plus one after the resume; counting the two paused seconds would
  // give 4.0.
  EXPECT_FLOAT_EQ(timer.Control(CPerfTimer::kElapsed), 2.0f);
}

TEST(PerfTimer, StepsMoveAPausedStopwatchByATenthEach) {
  // No reset is sent here: the stopwatch counts from its construction, so the fake clock has to be
  // in place first.
  FakePerfCounter clock(0);
  CPerfTimer timer;
  FakePerfCounter::Advance(kSecond);
  timer.Control(CPerfTimer::kPause);
  for (int i = 0; i < 3; ++i) timer.Control(CPerfTimer::kStep);
  // 1.0 at the pause plus three steps of 0.1. A tenth has no exact binary form, hence the
  // tolerance.
  EXPECT_NEAR(timer.Control(CPerfTimer::kElapsed), 1.3f, 1e-6);
}

TEST(PerfTimer, LapMeasuresFromTheLastLap) {
  FakePerfCounter clock(0);
  CPerfTimer timer;
  FakePerfCounter::Advance(kSecond / 2);
  EXPECT_FLOAT_EQ(timer.Control(CPerfTimer::kLap), 0.5f);
  // The first lap moved the lap mark to 0.5 s and the clock has stood still since. Laps leave the
  // start alone, so elapsed ends at 0.5 + 0.25.
  EXPECT_FLOAT_EQ(timer.Control(CPerfTimer::kLap), 0.0f);
  FakePerfCounter::Advance(kSecond / 4);
  EXPECT_FLOAT_EQ(timer.Control(CPerfTimer::kLap), 0.25f);
  EXPECT_FLOAT_EQ(timer.Control(CPerfTimer::kElapsed), 0.75f);
}

TEST(PerfTimer, UnknownCommandsReturnMinusOneAndChangeNothing) {
  FakePerfCounter clock(0);
  CPerfTimer timer;
  FakePerfCounter::Advance(kSecond);
  for (int command : {7, -1, 100}) EXPECT_EQ(timer.Control(command), -1.0f) << command;
  EXPECT_FLOAT_EQ(timer.Control(CPerfTimer::kElapsed), 1.0f);
}

TEST(PerfTimer, ResumingARunningStopwatchKeepsItsStart) {
  FakePerfCounter clock(0);
  CPerfTimer timer;
  FakePerfCounter::Advance(kSecond);
  timer.Control(CPerfTimer::kResume);
  EXPECT_FLOAT_EQ(timer.Control(CPerfTimer::kElapsed), 1.0f);
  timer.Control(CPerfTimer::kStep);  // not paused: nothing to step
  EXPECT_FALSE(timer.Paused());
}

// The record and the stopwatches outlive a test, so SetUp clears both and TearDown resets
// stopwatches a test left running. The clock is a member, so it exists before SetUp and is still
// there during TearDown.
class PlayTime : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlayTimeTimers();
    PlayTimeRecord() = PlayTimeFields{};
  }
  void TearDown() override { ResetPlayTimeTimers(); }
  FakePerfCounter clock_{0};
};

TEST_F(PlayTime, StoppingOneWhileTheOtherRunsAddsTotalAndRestartsIt) {
  StartPlayTimeCount(0);
  StartPlayTimeCount(1);
  FakePerfCounter::Advance(5 * kSecond + kSecond / 2);
  StopPlayTimeCount(0);
  EXPECT_EQ(PlayTimeRecord().total_seconds, 5);  // whole seconds, cut toward zero
  EXPECT_EQ(PlayTimeRecord().play_count, 1);
  EXPECT_FALSE(PlayTimeStopwatchRunning(0));
  EXPECT_TRUE(PlayTimeStopwatchRunning(1));
  // -1 asks for the total stopwatch, which goes on while either side still plays.
  EXPECT_TRUE(PlayTimeStopwatchRunning(-1));
  FakePerfCounter::Advance(3 * kSecond);
  StopPlayTimeCount(1);
  // The first stop restarted the total, so this one adds only the 3 s since then: 5 + 3. Without
  // the restart it would read 8.5 s and add 8, giving 13.
  EXPECT_EQ(PlayTimeRecord().total_seconds, 8);
  EXPECT_EQ(PlayTimeRecord().play_count, 2);
  EXPECT_FALSE(PlayTimeStopwatchRunning(-1));
}

TEST_F(PlayTime, SecondStopwatchIsAccountedOnItsOwn) {
  StartPlayTimeCount(2);
  FakePerfCounter::Advance(7 * kSecond);
  FinishSecondPlayTime();
  EXPECT_EQ(PlayTimeRecord().stopwatch2_seconds, 7);
  EXPECT_EQ(PlayTimeRecord().second_count, 1);
  EXPECT_EQ(PlayTimeRecord().total_seconds, 0);
  EXPECT_FALSE(PlayTimeStopwatchRunning(2));
  FinishSecondPlayTime();  // not running: adds no seconds
  EXPECT_EQ(PlayTimeRecord().stopwatch2_seconds, 7);
  EXPECT_EQ(PlayTimeRecord().second_count, 2);
}

// A versus match on screen runs stopwatch 2 alone (the total stopwatch
// would count the same seconds twice in the system information's total);
// once no match is played its seconds are kept without a count.
TEST_F(PlayTime, TheVersusStopwatchFollowsTheMatchOnScreen) {
  FollowVersusPlayTime(true);
  EXPECT_TRUE(PlayTimeStopwatchRunning(2));
  EXPECT_FALSE(PlayTimeStopwatchRunning(-1));
  FakePerfCounter::Advance(4 * kSecond);
  FollowVersusPlayTime(true);  // still played: runs on
  FakePerfCounter::Advance(2 * kSecond);
  FollowVersusPlayTime(false);
  EXPECT_FALSE(PlayTimeStopwatchRunning(2));
  EXPECT_EQ(PlayTimeRecord().stopwatch2_seconds, 6);
  EXPECT_EQ(PlayTimeRecord().second_count, 0);
  EXPECT_EQ(PlayTimeRecord().total_seconds, 0);
  FakePerfCounter::Advance(5 * kSecond);
  FollowVersusPlayTime(false);  // nothing runs: nothing added
  EXPECT_EQ(PlayTimeRecord().stopwatch2_seconds, 6);
  // The match's end accounts what the stopwatch holds and counts it.
  FollowVersusPlayTime(true);
  FakePerfCounter::Advance(3 * kSecond);
  FinishSecondPlayTime();
  EXPECT_EQ(PlayTimeRecord().stopwatch2_seconds, 9);
  EXPECT_EQ(PlayTimeRecord().second_count, 1);
}

// Time still running when the stopwatches are reset or the game closes is
// kept: both sides' and the versus seconds, with no play counted.
TEST_F(PlayTime, RunningTimeIsKeptBeforeAReset) {
  StartPlayTimeCount(0);
  FakePerfCounter::Advance(2 * kSecond);
  StartPlayTimeCount(1);
  FollowVersusPlayTime(true);
  FakePerfCounter::Advance(10 * kSecond);
  AccountRunningPlayTime();
  // The total runs from the first side's start, 2 + 10; the second side's start does not restart
  // it.
  EXPECT_EQ(PlayTimeRecord().total_seconds, 12);
  EXPECT_EQ(PlayTimeRecord().stopwatch2_seconds, 10);
  EXPECT_EQ(PlayTimeRecord().play_count, 0);
  EXPECT_EQ(PlayTimeRecord().second_count, 0);
  for (int which = -1; which <= 2; ++which) EXPECT_FALSE(PlayTimeStopwatchRunning(which)) << which;
  FakePerfCounter::Advance(10 * kSecond);
  AccountRunningPlayTime();  // nothing runs any more
  EXPECT_EQ(PlayTimeRecord().total_seconds, 12);
}

TEST(NamedMutex, TwoRecordsLockIndependently) {
  CNamedMutex a;
  CNamedMutex b;
  a.Create();
  b.Create();
  ASSERT_TRUE(a.Lock());
  bool b_locked = false;
  // A second thread tries the lock, since the owner of a could retake a shared lock and the test
  // would prove nothing. b_locked is read only after the join.
  std::thread other([&] {
    b_locked = b.Lock();
    if (b_locked) b.Unlock();
  });
  other.join();
  EXPECT_TRUE(b_locked);
  EXPECT_TRUE(a.Unlock());
}

TEST(NamedMutex, ExcludesOtherThreadsAndNestsForItsOwner) {
  CNamedMutex m;
  m.Create();
  ASSERT_TRUE(m.Lock());
  ASSERT_TRUE(m.Lock());  // the owner may take it again
  int counter = 0;
  std::thread other([&] {
    m.Lock();
    counter += 10;
    m.Unlock();
  });
  counter = 1;
  EXPECT_TRUE(m.Unlock());
  // Still owned here, as two locks need two unlocks. The other thread can add its 10 only after
  // the second unlock, so the result is 2 + 10.
  counter = 2;
  EXPECT_TRUE(m.Unlock());
  other.join();
  EXPECT_EQ(counter, 12);
}

TEST(NamedMutex, WithoutCreateLockAndUnlockFail) {
  CNamedMutex m;
  EXPECT_FALSE(m.Lock());
  EXPECT_FALSE(m.Unlock());
}

}  // namespace

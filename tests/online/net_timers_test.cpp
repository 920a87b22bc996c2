// The network clock's counter, the ping table, the wait statistics, the
// receive thread's control and the version file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "online/net_receive_control.h"
#include "online/net_timers.h"

namespace online {
namespace timerstest {

// Checks the timing classes on times the tests hand in: the wait counter reads a clock that moves
// only when a test adds to it, and the ping table gets send and reply times as arguments. Only the
// receive thread test runs a real thread, which has to be stopped before the test ends. The rest
// covers small records whose kept or cleared values matter, such as the version and the training
// selection.
class FakeClock : public NetClock {
 public:
  uint64_t Now() const override { return now; }
  uint64_t Frequency() const override { return frequency; }
  bool Available() const override { return available; }
  uint64_t now = 1000;
  uint64_t frequency = 1000003;  // not a multiple of 60: the fraction matters
  bool available = true;
};

TEST(NetTimers, AWaitCounterTicksAtItsRateAndDoesNotCatchUp) {
  FakeClock clock;
  CNetworkWaitCounter counter(clock);
  EXPECT_FALSE(counter.Start(1, 0));
  clock.available = false;
  EXPECT_FALSE(counter.Start(1, 60));
  clock.available = true;
  ASSERT_TRUE(counter.Start(1, 60));
  // Polled a thousand times a second for ten seconds: 600 ticks, give or
  // take the one the fraction carries.
  int ticks = 0;
  for (int i = 0; i < 10000; ++i) {
    // The division gives 1000 counts a poll, against a period of about 16666.7. A counter that
    // restarted its period at each late poll would tick every 17 polls, about 588 times, and miss
    // the 600 expected below.
    clock.now += clock.frequency / 1000;
    ticks += counter.Tick();
  }
  EXPECT_NEAR(ticks, 600, 1);
  // Left alone for five periods: one tick, the rest dropped.
  clock.now += counter.period() * 5;
  EXPECT_TRUE(counter.Tick());
  EXPECT_FALSE(counter.Tick());
}

TEST(NetTimers, ElapsedTakesABackwardCounterForAWrap) {
  EXPECT_EQ(NetTimer_Elapsed(5, 9), 4u);
  EXPECT_EQ(NetTimer_Elapsed(9, 9), 0u);
  // The wrap is taken at 2^63: from 9 up to it is 2^63 - 9, and 5 more makes 2^63 - 4.
  EXPECT_EQ(NetTimer_Elapsed(9, 5), (1ull << 63) - 4);
}

TEST(NetTimers, PingStatisticsSkipTheNewestAndCountLossAfterAReply) {
  ChannelPingTable t;
  EXPECT_EQ(t.average_us(), -1);
  // 61 pings: the first 30 answered after 2 ms or 4 ms in turn, the next
  // 31 never (the newest 30 are not looked at yet).
  for (uint32_t i = 0; i < 61; ++i) {
    const uint32_t seq = t.Add(i * 100000ull);
    EXPECT_EQ(seq, i);
    if (i < 30) t.OnReply(seq, i * 100000ull + (i % 2 ? 4000 : 2000));
  }
  t.Compute();
  EXPECT_EQ(t.average_us(), 3000);
  EXPECT_EQ(t.jitter_us(), 2000);
  // Pings 31 to 60 are skipped as the newest 30, which leaves ping 30 as the only unanswered one
  // scanned. The scan goes backwards and meets it before the reply to ping 29, so it is not
  // counted.
  EXPECT_EQ(t.loss_percent(), 0) << "unanswered pings before any reply are not lost";

  ChannelPingTable one;
  one.Add(0);
  // That makes 32 pings in all, so with the newest 30 skipped the scan still reaches the answered
  // ping 0.
  for (int i = 0; i < 31; ++i) one.Add(1);
  one.OnReply(0, 7000);
  one.Compute();
  EXPECT_EQ(one.average_us(), 7000);
  EXPECT_EQ(one.jitter_us(), 7000) << "a single reply is its own jitter";

  ChannelPingTable silent;
  for (int i = 0; i < 29; ++i) silent.Step(false);
  EXPECT_EQ(silent.silence(), 29);
  silent.Step(true);
  EXPECT_EQ(silent.average_us(), -1) << "nothing scanned";
  for (int i = 0; i < 400; ++i) silent.Step(false);
  EXPECT_EQ(silent.silence(), kChannelPingSilenceLimit);
  EXPECT_TRUE(silent.HostLost());
  silent.OnReply(12345, 1);
  EXPECT_EQ(silent.silence(), 0) << "a reply for a sequence long gone still counts as an answer";
}

TEST(NetTimers, WaitStatisticsKeepRunsPerKind) {
  NetWaitStats s;
  // The -1 counts towards the total but towards neither kind: 5 zeros and 3 ones make 8 events,
  // against a total of 9.
  for (int k : {0, 0, 1, 0, 0, 0, -1, 1, 1}) s.Record(k);
  EXPECT_EQ(s.total(), 9);
  EXPECT_EQ(s.count(0), 5);
  EXPECT_EQ(s.count(1), 3);
  EXPECT_EQ(s.longest(0), 3);
  EXPECT_EQ(s.longest(1), 2);
  EXPECT_EQ(s.kind0_events(), 5);
  EXPECT_EQ(s.other_events(), 3);
  s.Disable();
  s.Record(0);
  EXPECT_EQ(s.total(), -1);
  s.Reset();
  EXPECT_EQ(s.total(), 0);
}

TEST(NetReceiveControl, TheThreadRunsUntilBothEndpointsCloseAndStopsTwiceHarmlessly) {
  NetReceiveThreadControl c;
  EXPECT_EQ(c.Start(), kReceiveThreadFailed) << "no routine";
  EXPECT_EQ(c.status(), kReceiveThreadFailed);
  c.ResetStatus();
  // Declared after the control, so it is destroyed first; the thread that counts in it has to be
  // stopped before the scope ends.
  std::atomic<int> polls{0};
  c.set_routine([&](NetReceiveThreadControl& self) {
    while (!self.IsStopRequested()) {
      ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_EQ(c.SetEndpoints(1, 5810, 5811), 0);
  EXPECT_FALSE(c.IsStopRequested());
  EXPECT_EQ(c.Start(), 0);
  EXPECT_EQ(c.Start(), 0) << "already running";
  while (polls.load() == 0) std::this_thread::yield();
  EXPECT_EQ(c.Stop(), 0);
  EXPECT_FALSE(c.running());
  EXPECT_EQ(c.Stop(), -1) << "no thread the second time";
}

TEST(NetReceiveControl, TheVersionIsTheFirstCellOfTheFirstRow) {
  NetVersionTable v;
  EXPECT_FALSE(v.Load("grpdat/Network/csv/no_such_ver.csv"));
  EXPECT_EQ(v.version(), -1);
  const std::string text = "12\r\n99\r\n";
  v.LoadText(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(v.version(), 12);
  const std::string blank = "\r\n7\r\n";
  v.LoadText(blank.data(), static_cast<uint32_t>(blank.size()));
  EXPECT_EQ(v.version(), 12) << "a blank first row keeps the version";
}

TEST(NetReceiveControl, TrainingSelectionAndMatchKindClear) {
  NetTrainingSelection s;
  s.Set(3, 40, {}, {}, 1, 2, 3, 4);
  EXPECT_TRUE(s.IsValid(41));
  EXPECT_FALSE(s.IsValid(40));
  s.Clear();
  EXPECT_FALSE(s.set);
  // Clear does not write one value everywhere: the first value goes to -1 and the third to 0.
  EXPECT_EQ(s.values[0], -1);
  EXPECT_EQ(s.values[2], 0);
  EXPECT_FALSE(s.IsValid(41));
  NetMatchKind k{1, 1, true, 5};
  k.Clear();
  EXPECT_EQ(k.last_kind, -1);
  EXPECT_FALSE(k.live);
}

TEST(NetReceiveControl, AnIdTextIsPrintedAgainFromItsId) {
  NetIdText from;
  from.id = 76561197960265729ull;
  from.word = 3;
  std::memset(from.text, 'x', sizeof from.text);  // stale and unterminated
  NetIdText to;
  NetIdText_Copy(from, &to);
  EXPECT_TRUE(to.valid);
  EXPECT_EQ(to.id, from.id);
  EXPECT_EQ(to.word, 3);
  // The source text holds only x's with no terminator, so these digits can only come from printing
  // the id.
  EXPECT_STREQ(to.text, "76561197960265729");
}

}  // namespace timerstest
}  // namespace online

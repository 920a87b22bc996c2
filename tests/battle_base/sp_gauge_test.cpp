// The SP gauge record: gains and losses with the rate and the drain state,
// the pending amount's conversion, the full-bar event, the countdowns and
// the 114-byte image.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "battle/records/sp_gauge.h"

using namespace battle;

namespace {

// Gives each test a gauge in its initial state; the tests then set only the fields they are about.
CBtlSpGauge FreshGauge() {
  CBtlSpGauge g;
  g.Init();
  return g;
}

TEST(SpGauge, InitAndResetKeepTheStartValues) {
  CBtlSpGauge g;
  g.Init();
  EXPECT_EQ(g.maximum, 10000);
  EXPECT_EQ(g.converted_max, 10000);
  EXPECT_EQ(g.drain_percent, 100);
  // In order: gain rate, maximum, rates A and B, and factors 1 to 3. Reset clears what changes
  // during play but takes these up again, and the converted maximum follows the new maximum of
  // 20000.
  g.SetStartValues({50, 20000, 100, 90, 7, 8, 9});
  g.value = 500;
  g.state = CBtlSpGauge::kStateDrain;
  g.combo_latch = 1;
  g.combo_limit_time = 4;
  g.Reset();
  EXPECT_EQ(g.value, 0);
  EXPECT_EQ(g.state, 0);
  EXPECT_EQ(g.combo_latch, 0);
  EXPECT_EQ(g.combo_limit_time, 0);
  EXPECT_EQ(g.gain_rate, 50);
  EXPECT_EQ(g.maximum, 20000);
  EXPECT_EQ(g.rate_b, 90);
  EXPECT_EQ(g.factor_3, 9);
  EXPECT_EQ(g.converted_max, 20000);
}

TEST(SpGauge, AddValueCases) {
  // The result is the signed amount asked for after the rate, not the change made. A loss of 400
  // from 100 answers -400 though only 100 is taken, so a caller who needs the real change must
  // compare the values.
  struct Case {
    const char* name;
    int32_t start, gain_rate, state, amount, direction;
    bool use_rate;
    int32_t result, value;
  };
  const Case cases[] = {
      {"plain gain", 0, 100, 0, 1000, 0, false, 1000, 1000},
      {"a full gauge returns the asked amount", 10000, 100, 0, 500, 0, false, 500, 10000},
      {"the rate halves a gain when asked", 0, 50, 0, 1000, 0, true, 500, 500},
      {"the rate is not asked", 0, 50, 0, 1000, 0, false, 1000, 1000},
      {"the rate never scales a loss", 1000, 50, 0, 400, 1, true, -400, 600},
      {"a loss stops at 0", 100, 100, 0, 400, 1, false, -400, 0},
      {"-1 is the maximum", 0, 100, 0, -1, 0, false, 10000, 10000},
      {"another direction changes nothing", 300, 100, 0, 400, 2, false, 0, 300},
      {"no gain while draining", 300, 100, 1, 400, 0, false, 0, 300},
      {"a loss while draining", 300, 100, 1, 200, 1, false, -200, 100},
  };
  for (const Case& c : cases) {
    // A new gauge for each case, so no value or state leaks into the next.
    CBtlSpGauge g = FreshGauge();
    g.value = c.start;
    g.gain_rate = c.gain_rate;
    g.state = c.state;
    EXPECT_EQ(g.AddValue(c.amount, c.direction, c.use_rate), c.result) << c.name;
    EXPECT_EQ(g.value, c.value) << c.name;
  }
}

TEST(SpGauge, ThePendingAmountIsAGainOrAConversion) {
  CBtlSpGauge g = FreshGauge();
  // The special amount makes AddValue use the pending field and clear it, so the same pending
  // amount cannot be added twice.
  g.pending = 700;
  EXPECT_EQ(g.AddValue(CBtlSpGauge::kAmountPending, 0, false), 700);
  EXPECT_EQ(g.value, 700);
  EXPECT_EQ(g.pending, 0);
  // Draining: converted += ((pending / -100) x factor x rate) / 100, at
  // least 0 and at most the converted maximum.
  g.state = CBtlSpGauge::kStateDrain;
  g.converted = 5000;
  g.rate_a = 100;
  g.rate_b = 50;
  // This selects rate B, 50. Mode 2 together with the factor select below picks factor 3, which is
  // 20.
  g.convert_select = 1;
  g.convert_mode = 2;
  g.factor_2 = 10;
  g.factor_3 = 20;
  g.factor_select = 1;
  g.pending = 1000;
  EXPECT_EQ(g.AddValue(CBtlSpGauge::kAmountPending, 0, false), 0);
  // 1000 / -100 is -10, times 20 and 50 is -10000, and over 100 that is -100, so 5000 becomes
  // 4900. The value itself stays at 700.
  EXPECT_EQ(g.converted, 5000 + (-10 * 20 * 50) / 100);
  EXPECT_EQ(g.value, 700);
  // Works out to -10000, more than the 4900 left, so the amount stops at 0.
  g.pending = 100000;
  g.AddValue(CBtlSpGauge::kAmountPending, 0, false);
  EXPECT_EQ(g.converted, 0);
}

// A block is 10000 of the gauge. Reaching a new one raises the event for a single tick and starts
// a hold during which no other is raised.
TEST(SpGauge, OneFullBarEventPerBlockWithinThirtyTicks) {
  CBtlSpGauge g = FreshGauge();
  g.maximum = 30000;
  g.value = 9999;
  g.Tick();
  EXPECT_EQ(g.full_bar_event, 0);
  g.value = 10000;
  g.Tick();
  EXPECT_EQ(g.full_bar_event, 1);
  // The tick that raises the event already counts toward the hold of thirty, which leaves 29.
  EXPECT_EQ(g.full_bar_countdown, 29);
  g.Tick();
  EXPECT_EQ(g.full_bar_event, 0);
  g.value = 20000;  // another block inside the hold: no event
  int events = 0;
  // One tick has brought the hold from 29 to 28, so these 28 bring it to 0. The step to 20000
  // falls inside the hold and is lost, not put off until later.
  for (int i = 0; i < 28; ++i) {
    g.Tick();
    events += g.full_bar_event;
  }
  EXPECT_EQ(events, 0);
  EXPECT_EQ(g.full_bar_countdown, 0);
  g.value = 29999;
  g.Tick();
  EXPECT_EQ(g.full_bar_event, 0) << "the same block";
  g.value = 30000;
  g.Tick();
  EXPECT_EQ(g.full_bar_event, 1);
}

// The drain per tick is the chosen rate times the percent over 100, but at least 1, so a drain
// always comes to its end. Draining also clears the hold for full-bar events.
TEST(SpGauge, DrainingAtLeastOneATickEndsTheDrainState) {
  CBtlSpGauge g = FreshGauge();
  g.state = CBtlSpGauge::kStateDrain;
  g.rate_a = 300;
  g.drain_percent = 0;  // still drains 1 a tick
  g.converted = 2;
  g.full_bar_countdown = 12;
  g.Tick();
  EXPECT_EQ(g.converted, 1);
  EXPECT_EQ(g.full_bar_countdown, 0);
  g.Tick();
  EXPECT_EQ(g.converted, 0);
  EXPECT_EQ(g.state, CBtlSpGauge::kStateNormal);
  // The drain above has ended the state, so it has to be set again.
  g.state = CBtlSpGauge::kStateDrain;
  g.drain_select = 1;
  g.rate_b = 40;
  g.drain_percent = 50;
  g.converted = 100;
  g.Tick();
  // With the drain select on, rate B counts: 40 x 50 / 100 = 20 a tick, so 100 becomes 80.
  EXPECT_EQ(g.converted, 80);
}

TEST(SpGauge, CountdownsAndTheComboLatch) {
  CBtlSpGauge g = FreshGauge();
  g.countdown_1 = 2;
  g.countdown_2 = 1;
  g.combo_limit_time = 3;
  g.bound_limit_time = 1;
  g.combo_latch = 1;  // a combo runs: its limit's time holds
  g.Tick();
  EXPECT_EQ(g.countdown_1, 1);
  EXPECT_EQ(g.countdown_2, 0);
  EXPECT_EQ(g.bound_limit_time, 0);
  // Still 3 because the latch was set during that tick. Once it is cleared, two ticks bring it to
  // 1, while the first countdown stops at 0 and does not go below.
  EXPECT_EQ(g.combo_limit_time, 3);
  g.combo_latch = 0;
  g.Tick();
  g.Tick();
  EXPECT_EQ(g.countdown_1, 0);
  EXPECT_EQ(g.combo_limit_time, 1);
  EXPECT_EQ(g.frame_counter, 3);
}

// A gauge at rest ticks in line; any gauge, at rest or not, must end as
// the whole tick leaves it. Each field that may keep a gauge moving is
// varied alone and with the others over values on both sides of zero.
TEST(SpGauge, ARestingTickEndsAsTheWholeTick) {
  // A fixed seed makes each run try the same gauges, so a failing round number can be found again.
  // The unsigned arithmetic wraps by definition.
  uint32_t seed = 12345;
  const auto pick = [&seed](std::initializer_list<int32_t> values) {
    seed = seed * 1664525u + 1013904223u;
    // Uses the upper bits, since the lowest bits of such a generator repeat after short cycles.
    return *(values.begin() + (seed >> 16) % values.size());
  };
  int resting = 0, moving = 0;
  for (int round = 0; round < 4000; ++round) {
    CBtlSpGauge g = FreshGauge();
    g.maximum = 30000;
    g.rate_a = 300;
    g.rate_b = 40;
    g.converted = pick({0, 5, 500});
    g.drain_select = pick({0, 1});
    // Mostly at rest, with one or more fields moved away from it.
    const bool vary_all = round % 5 == 0;
    const int32_t which = round % 9;
    g.state = vary_all || which == 0 ? pick({CBtlSpGauge::kStateNormal, CBtlSpGauge::kStateDrain})
                                     : CBtlSpGauge::kStateNormal;
    g.value = pick({0, 9999, 10000, 20001});
    // Equal to the value unless varied, because a difference between the two may mean a new block
    // was reached.
    g.previous_value = vary_all || which == 1 ? pick({0, 9999, 10000, 20001}) : g.value;
    // Zero is listed twice to come up more often, and the negative value tries a countdown that is
    // already below its end.
    g.full_bar_countdown = vary_all || which == 2 ? pick({-1, 0, 0, 1, 30}) : 0;
    g.countdown_1 = vary_all || which == 3 ? pick({-2, 0, 0, 1, 7}) : 0;
    g.countdown_2 = vary_all || which == 4 ? pick({-2, 0, 0, 1, 7}) : 0;
    g.bound_limit_time = vary_all || which == 5 ? pick({-2, 0, 0, 1, 7}) : 0;
    g.combo_limit_time = vary_all || which == 6 ? pick({-2, 0, 0, 1, 7}) : 0;
    g.combo_latch = static_cast<uint8_t>(vary_all || which == 7 ? pick({0, 1}) : 0);
    g.full_bar_event = pick({0, 1});
    g.frame_counter = pick({0, 41});
    // Copied before either tick runs, so both start from the same gauge.
    CBtlSpGauge whole = g;
    g.Tick();
    whole.TickMoving();
    // Comparing saved images checks all the saved fields at once, with no list of them to keep up
    // here.
    uint8_t a[CBtlSpGauge::kImageSize], b[CBtlSpGauge::kImageSize];
    ASSERT_EQ(g.SaveState(a, sizeof a), sizeof a);
    ASSERT_EQ(whole.SaveState(b, sizeof b), sizeof b);
    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "round " << round;
    // Judged by the fields after the tick, so this is only a count of how the gauges ended and not
    // a check of which way Tick took.
    const bool at_rest = whole.state == g.state && g.state == CBtlSpGauge::kStateNormal && g.countdown_1 == 0 &&
                         g.countdown_2 == 0 && g.bound_limit_time == 0 && g.combo_limit_time == 0 &&
                         g.full_bar_countdown == 0 && g.full_bar_event == 0;
    (at_rest ? resting : moving) += 1;
  }
  // Guards the test itself: if the picks no longer gave plenty of both kinds, the comparison would
  // pass while proving little.
  EXPECT_GT(resting, 400);
  EXPECT_GT(moving, 400);
}

// 22 words fill bytes 0 to 87. Then come a byte, two words, another byte and four words: 88 + 1 +
// 8 + 1 + 16 = 114. The two single bytes are what puts the words behind them off alignment.
TEST(SpGauge, ImageIs114BytesWithTheBytesUnaligned) {
  CBtlSpGauge g = FreshGauge();
  g.state = 1;
  g.value = 0x01020304;
  g.countdown_2 = 7;
  g.combo_latch = 5;  // saved as 1
  g.combo_limit = 0x0A0B0C0D;
  g.combo_limit_time = 9;
  g.bound_byte = 1;
  g.bound_limit = 11;
  g.converted_max = 0x7F000001;
  // Four spare bytes with a known fill show whether the save writes beyond its 114.
  std::vector<uint8_t> image(CBtlSpGauge::kImageSize + 4, 0xEE);
  ASSERT_EQ(g.SaveState(image.data(), image.size()), CBtlSpGauge::kImageSize);
  EXPECT_EQ(image[3], 1);                       // state
  EXPECT_EQ(image[20], 1);                      // value, big-endian
  EXPECT_EQ(image[23], 4);
  EXPECT_EQ(image[87], 7);                      // countdown 2 ends the words
  EXPECT_EQ(image[88], 1);                      // the hold byte
  EXPECT_EQ(image[89], 0x0A);                   // the word after it, unaligned
  EXPECT_EQ(image[96], 9);                      // countdown 3
  EXPECT_EQ(image[97], 1);                      // the next byte
  EXPECT_EQ(image[101], 11);                    // the word after it
  EXPECT_EQ(image[110], 0x7F);                  // the converted maximum
  EXPECT_EQ(image[114], 0xEE);                  // nothing past the block
  CBtlSpGauge back;
  ASSERT_EQ(back.LoadState(image.data(), CBtlSpGauge::kImageSize), CBtlSpGauge::kImageSize);
  EXPECT_EQ(back.value, g.value);
  EXPECT_EQ(back.combo_latch, 1);
  EXPECT_EQ(back.combo_limit, g.combo_limit);
  EXPECT_EQ(back.converted_max, g.converted_max);
  EXPECT_EQ(back.SaveState(image.data(), CBtlSpGauge::kImageSize - 1), 0u) << "a short room writes nothing";
  EXPECT_EQ(back.LoadState(image.data(), CBtlSpGauge::kImageSize - 1), 0u);
}

// Starting turns the value into time: it moves to the converted amount, the maximum becomes the
// time's maximum, and the value goes to 0. In these cases full means the value has reached the
// maximum, and over means full or at least 20000. Kind is 2 when full and 1 otherwise.
TEST(SpGauge, LiberateStartsFromTheValueSpent) {
  struct Case {
    const char* name;
    int32_t value, maximum, spare;
    int32_t time, time_max, full, over, spare_copy, kind;
  };
  const Case cases[] = {
      {"half a gauge", 5000, 10000, 0, 5000, 10000, 0, 0, 0, 1},
      {"a full gauge", 10000, 10000, 0, 10000, 10000, 1, 1, 0, 2},
      {"two blocks of three are over", 20000, 30000, 0, 20000, 30000, 0, 1, 0, 1},
      {"just under two blocks", 19999, 30000, 0, 19999, 30000, 0, 0, 0, 1},
      {"no maximum counts as full", 0, 0, 0, 0, 0, 1, 1, 0, 2},
      {"the spare flag is copied", 7000, 10000, 1, 7000, 10000, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    CBtlSpGauge g = FreshGauge();
    g.maximum = c.maximum;
    g.value = c.value;
    g.word_3 = c.spare;
    // Set away from 100 so that the check below shows the start putting it back.
    g.drain_percent = 40;
    g.StartLiberate();
    EXPECT_TRUE(g.LiberateRunning()) << c.name;
    EXPECT_EQ(g.converted, c.time) << c.name;
    EXPECT_EQ(g.converted_max, c.time_max) << c.name;
    EXPECT_EQ(g.drain_select, c.full) << c.name;
    EXPECT_EQ(g.convert_select, c.over) << c.name;
    EXPECT_EQ(g.factor_select, c.spare_copy) << c.name;
    EXPECT_EQ(g.drain_percent, 100) << c.name;
    EXPECT_EQ(g.value, 0) << c.name;
    EXPECT_EQ(g.LiberateKind(), c.kind) << c.name;
  }
}

TEST(SpGauge, LiberateTimeIsTakenByKind) {
  // For a maximum of 10000 and 6000 left, 10 percent is 1000 by kind 1 but 600 by kind 2. Giving
  // back 9000 would make 15000, so it stops at 10000.
  struct Case {
    const char* name;
    int32_t time, amount, kind;
    int32_t left, ran_out;
  };
  const Case cases[] = {
      {"kind 0 takes the amount", 6000, 500, 0, 5500, 0},
      {"kind 1 takes a percent of the maximum", 6000, 10, 1, 5000, 0},
      {"kind 2 takes a percent of the time left", 6000, 10, 2, 5400, 0},
      {"other kinds take nothing", 6000, 10, 3, 6000, 0},
      {"a negative amount gives time up to the maximum", 6000, -9000, 0, 10000, 0},
      {"taking it all runs out", 6000, 6000, 0, 0, 1},
      {"taking more stops at 0", 6000, 90, 1, 0, 1},
  };
  for (const Case& c : cases) {
    CBtlSpGauge g = FreshGauge();
    g.StartLiberate();  // a full gauge: time maximum 10000
    // Replaces the time the start gave with the case's own; the maximum from the start stays.
    g.converted = c.time;
    EXPECT_EQ(g.ConsumeLiberateTime(c.amount, c.kind), c.ran_out) << c.name;
    EXPECT_EQ(g.converted, c.left) << c.name;
    EXPECT_TRUE(g.LiberateRunning()) << c.name << ": only the frame's drain ends it";
  }
  // Never started, so the call must take nothing and answer 0.
  CBtlSpGauge idle = FreshGauge();
  idle.converted = 300;
  EXPECT_EQ(idle.ConsumeLiberateTime(500, 0), 0);
  EXPECT_EQ(idle.converted, 300) << "nothing outside Liberate";
}

TEST(SpGauge, ScaledLiberateTimeFollowsTheTypeAndFlags) {
  CBtlSpGauge g = FreshGauge();
  g.SetStartValues({100, 30000, 100, 50, 10, 20, 30});
  // 20000 of 30000 is over but not full, which is what selects rate B, 50.
  g.value = 20000;
  g.word_3 = 1;
  g.StartLiberate();  // over, spare copy set: rate B
  g.convert_mode = 2;  // type 2 with the copy: factor 3
  EXPECT_EQ(g.ConsumeLiberateTimeScaled(1000), 0);
  // -10 x 30 x 50 / 100 is -150, which leaves 19850.
  EXPECT_EQ(g.converted, 20000 + (-10 * 30 * 50) / 100);
  g.convert_mode = 0;  // factor 1
  // A negative amount gives time back: -2000 / -100 is 20, and 20 x 10 x 50 / 100 adds 100.
  g.ConsumeLiberateTimeScaled(-2000);
  EXPECT_EQ(g.converted, 19850 + (20 * 10 * 50) / 100);
  EXPECT_EQ(g.ConsumeLiberateTimeScaled(10000000), 1);
  EXPECT_EQ(g.converted, 0);
}

TEST(SpGauge, LiberateEndsByCallOrByTheDrain) {
  CBtlSpGauge g = FreshGauge();
  g.SetStartValues({100, 10000, 300, 200, 0, 0, 0});
  g.value = 600;
  // 600 of 10000 is not a full gauge, so the drain goes by rate A, 300. At 50 percent that is 150
  // a tick, and four ticks use up the 600.
  g.StartLiberate();
  g.SetLiberateMinusValue(50);
  EXPECT_EQ(g.drain_percent, 50);
  g.Tick();
  EXPECT_EQ(g.converted, 600 - 150) << "rate A at half";
  g.Tick();
  g.Tick();
  g.Tick();
  EXPECT_FALSE(g.LiberateRunning());
  EXPECT_EQ(g.converted, 0);
  g.SetLiberateMinusValue(10);
  EXPECT_EQ(g.drain_percent, 50) << "only while Liberate runs";
  // Starts from a full gauge so that both selects are on, and the zeros checked below can only
  // come from EndLiberate.
  g.value = 10000;
  g.StartLiberate();
  g.EndLiberate();
  EXPECT_FALSE(g.LiberateRunning());
  EXPECT_EQ(g.drain_select, 0);
  EXPECT_EQ(g.convert_select, 0);
  EXPECT_EQ(g.LiberateKind(), 0);
}

}  // namespace

// The two-stage count beside the pair switch: its stages, the latch that
// cancels them, and its five-word image.
#include <gtest/gtest.h>

#include <vector>

#include "battle/records/battle_state_stream.h"
#include "battle/objects/pair_switch.h"

using namespace battle;

namespace {

// Drives a TwoStageTimer by hand through Step, Latch and Save/Load. A start loads the first count
// with 4; the step that takes it to 0 loads the second with 6 at once. Latch records the running
// stage and its count, which the next Step acts on.
TEST(TwoStageTimer, RunsFourThenSixSteps) {
  TwoStageTimer t;
  t.Step(true);
  EXPECT_EQ(t.first, 4);
  for (int32_t want : {3, 2, 1}) {
    t.Step(false);
    EXPECT_EQ(t.first, want);
    EXPECT_TRUE(t.IsFirstStage());
  }
  t.Step(false);
  EXPECT_EQ(t.first, 0);
  EXPECT_EQ(t.second, 6);
  EXPECT_FALSE(t.IsFirstStage());
  // The sixth step takes the count from 1 to 0 and still ignores its start, so both counts end at
  // 0.
  for (int i = 0; i < 6; ++i) t.Step(true);
  EXPECT_EQ(t.first, 0) << "a start waits until the second stage is over";
  EXPECT_EQ(t.second, 0);
  t.Step(false);
  EXPECT_EQ(t.first, 0) << "idle without a start";
}

TEST(TwoStageTimer, ALatchInTheFirstStageCancelsBoth) {
  for (bool start : {false, true}) {
    TwoStageTimer t;
    t.Step(true);
    t.Step(false);
    t.Latch();
    EXPECT_EQ(t.phase, 1);
    EXPECT_EQ(t.value, 3);
    // The cancelling step also takes a start: the count goes from 3 to a fresh 4, or to 0 without
    // one.
    t.Step(start);
    EXPECT_EQ(t.first, start ? 4 : 0) << start;
    EXPECT_EQ(t.second, 0) << start;
    EXPECT_EQ(t.hold, 0) << start;
  }
  // Latched in the second stage the count goes on; idle it reads -1.
  TwoStageTimer t;
  // Set to 1 directly, so a single step crosses into the second stage.
  t.first = 1;
  t.Step(false);
  t.Latch();
  EXPECT_EQ(t.phase, 0);
  EXPECT_EQ(t.value, 6);
  t.Step(false);
  EXPECT_EQ(t.second, 5);
  t.Clear();
  t.Latch();
  EXPECT_EQ(t.phase, -1);
  EXPECT_EQ(t.value, 0);
}

TEST(TwoStageTimer, ItsImageIsFiveWordsInOrder) {
  TwoStageTimer t{2, 6, 1, 0, 6};
  std::vector<uint8_t> buf(20);
  BtlStateWriter w(buf.data(), buf.size());
  t.Save(w);
  ASSERT_TRUE(w.ok());
  // Words are stored high byte first, so word n has its low byte at 4n + 3: byte 15 is phase.
  EXPECT_EQ(buf[3], 2);
  EXPECT_EQ(buf[7], 6);
  EXPECT_EQ(buf[15], 0);
  TwoStageTimer back;
  BtlStateReader r(buf.data(), buf.size());
  back.Load(r);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(back.first, 2);
  EXPECT_EQ(back.second, 6);
  EXPECT_EQ(back.hold, 1);
  EXPECT_EQ(back.phase, 0);
  EXPECT_EQ(back.value, 6);
}

}  // namespace

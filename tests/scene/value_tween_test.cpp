// Value tweens and the blend helpers.
#include "scene/value_tween.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scene;

namespace {

// expected holds A's value after each Update call, so its length is also the number of updates the
// run lasts.
struct TweenCase {
  int32_t from, to;
  uint32_t frames;
  std::vector<int32_t> expected;
};

TEST(ValueTween, StepsTruncateTowardTheTarget) {
  // The offset from the start is truncated toward zero, not the final value: 100 to 0 in 3 frames
  // moves by -33, then -66, giving 67 and 34. A zero-frame run still takes one Update to land.
  const TweenCase cases[] = {
      {0, 100, 3, {33, 66, 100}},
      {100, 0, 3, {67, 34, 0}},
      {0, 100, 0, {100}},
      {0, 100, 1, {100}},
      {-10, 10, 4, {-5, 0, 5, 10}},
  };
  for (const TweenCase& c : cases) {
    CValueTween t;
    int32_t outA = -1, outB = -1;
    t.Bind(&outA, &outB);
    t.Set(c.from, c.from * 2);
    t.Start(c.to, c.to * 2, c.frames);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_TRUE(t.IsActive()) << c.from << "->" << c.to << " step " << i;
      t.Update();
      EXPECT_EQ(t.GetA(), c.expected[i]) << c.from << "->" << c.to << " step " << i;
      EXPECT_EQ(outA, c.expected[i]);
      EXPECT_EQ(outB, t.GetB());
    }
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.GetB(), c.to * 2);
    // Further updates change nothing once the run is over.
    t.Update();
    EXPECT_EQ(t.GetA(), c.to);
  }
}

TEST(ValueTween, SetStopsARunAndPublishes) {
  CValueTween t;
  int32_t outA = 0;
  // A null second output must be accepted; B is then read through GetB alone.
  t.Bind(&outA, nullptr);
  t.Start(100, 0, 10);
  t.Update();
  EXPECT_EQ(outA, 10);
  t.Set(7, 8);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(outA, 7);
  t.Update();
  EXPECT_EQ(t.GetA(), 7);
  EXPECT_EQ(t.GetB(), 8);
}

TEST(ValueTween, NewTweenIsIdleAtZeroAndProgressCounts) {
  CValueTween t;
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(t.GetA(), 0);
  t.Update();
  EXPECT_EQ(t.GetA(), 0);
  t.Start(40, 40, 4);
  t.Update();
  EXPECT_FLOAT_EQ(t.GetProgress(), 0.25f);
}

TEST(ValueTween, WideRangesDoNotOverflow) {
  CValueTween t;
  t.Set(INT32_MIN, 0);
  // The span is 4294967295, too wide for int32_t; half of it truncates to 2147483647, which puts
  // the midpoint at -1.
  t.Start(INT32_MAX, 0, 2);
  t.Update();
  EXPECT_LT(t.GetA(), 1000);
  EXPECT_GT(t.GetA(), -1000);
  t.Update();
  EXPECT_EQ(t.GetA(), INT32_MAX);
}

TEST(ValueTween, LerpsAndColourSlot) {
  EXPECT_EQ(LerpInt(0, 10, 0.55f), 5);
  // Truncating the offset gives 10 - 5 = 5, whereas truncating the final 4.5 would give 4.
  EXPECT_EQ(LerpInt(10, 0, 0.55f), 5);
  EXPECT_FLOAT_EQ(LerpFloat(1.0f, 3.0f, 0.5f), 2.0f);
  ColourSlot s;
  EXPECT_EQ(s.bytes[0], 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.bytes[i], 255);
  for (int i = 5; i <= 12; ++i) EXPECT_EQ(s.bytes[i], 0);
}

}  // namespace

// Line trails: the ring of recorded points, the five modes and the strip
// measure.
#include "battle/line_prim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace battle;

namespace {

// The fixed seed makes the modes that draw random points give the same trail on each run.
CBtlLinePrim MakeTrail(int32_t mode, int32_t length) {
  CBtlLinePrim t;
  t.Init();
  t.ResetWithLength(length);
  t.mode = mode;
  t.Seed(99);
  return t;
}

// Update takes the source position in 1/128 pixel units; StepAndMeasure then advances the trail
// and refreshes length and segments, so measurements are read only after both.
void Step(CBtlLinePrim* t, int32_t x, int32_t y) {
  t->Update(x, y, 0);
  t->StepAndMeasure();
}

TEST(LinePrimTest, PlainTrailKeepsTheLastPositions) {
  CBtlLinePrim t = MakeTrail(0, 5);
  Step(&t, 0, 0);
  Step(&t, 10 * 128, 0);
  EXPECT_EQ(t.PointCount(), 2) << "before five steps only the points made count";
  EXPECT_FLOAT_EQ(t.length, 10.0f);
  EXPECT_EQ(t.segments, 1);
  // Steps 2 to 7 bring the source to 70 pixels. The five slots then hold 70, 60, 50, 40 and 30,
  // whose four gaps of 10 pixels make the length 40.
  for (int i = 2; i < 8; ++i) Step(&t, i * 10 * 128, 0);
  EXPECT_EQ(t.PointCount(), 5);
  EXPECT_EQ(t.PointBack(0)->x, 70 * 128);
  EXPECT_EQ(t.PointBack(4)->x, 30 * 128);
  EXPECT_EQ(t.PointBack(5), nullptr);
  EXPECT_FLOAT_EQ(t.length, 40.0f);
  EXPECT_EQ(t.segments, 4);
}

TEST(LinePrimTest, PointsWithinAPixelMeasureNoSegment) {
  CBtlLinePrim t = MakeTrail(0, 4);
  // Four kept points leave three gaps of 20/128 pixel, about 0.47 pixel in total, hence a length
  // below 1 and no segment.
  for (int i = 0; i < 6; ++i) Step(&t, 500 + i * 20, 300);  // 20 units: under a pixel
  EXPECT_EQ(t.segments, 0);
  EXPECT_LT(t.length, 1.0f);
  CBtlLinePrim same = MakeTrail(0, 3);
  for (int i = 0; i < 4; ++i) Step(&same, 640, 640);
  EXPECT_EQ(same.segments, 0);
  EXPECT_EQ(same.length, 0.0f);
}

TEST(LinePrimTest, GatherPutsHeadsOnACircleAndDrawsThemIn) {
  CBtlLinePrim t = MakeTrail(1, 8);
  // In mode 1, params[0] is the circle's radius in pixels and params[1] divides the remaining
  // distance at each step: with 4, a point at 12800 moves to 9600.
  t.params[0] = 100;
  t.params[1] = 4;
  for (int i = 0; i < 3; ++i) {
    // Update is called apart from StepAndMeasure so that the new head can be read before the step.
    t.Update(0, 0, 0);
    const double r = std::hypot(t.head.x / 128.0, t.head.y / 128.0);
    EXPECT_NEAR(r, 100.0, 1.5) << "a new head on the 100-pixel circle";
    t.StepAndMeasure();
  }
  // The newest point moved a quarter of the way in on the next step.
  const LinePrimPoint before = *t.PointBack(0);
  t.Update(0, 0, 0);
  t.StepAndMeasure();
  // The step has added a newer point, so the one copied into before is now one place further back.
  const LinePrimPoint& after = *t.PointBack(1);
  EXPECT_EQ(after.x, before.x - before.x / 4);
  EXPECT_EQ(after.y, before.y - before.y / 4);
}

TEST(LinePrimTest, ScatterMovesPointsOutwardsByTheirVelocity) {
  CBtlLinePrim t = MakeTrail(2, 6);
  t.params[0] = 256;  // 2 pixels a step
  // The oldest recorded point is the next to be overwritten: it stays.
  Step(&t, 0, 0);
  Step(&t, 0, 0);
  const LinePrimPoint first = *t.PointBack(0);
  // In mode 2 target_x and target_y hold a velocity per step, not a destination; its size matches
  // params[0], within rounding.
  EXPECT_NEAR(std::hypot(first.target_x, first.target_y), 256.0, 1.5);
  Step(&t, 0, 0);
  const LinePrimPoint& moved = *t.PointBack(1);
  EXPECT_EQ(moved.x, first.x + first.target_x);
  EXPECT_EQ(moved.y, first.y + first.target_y);
}

TEST(LinePrimTest, BoltAndBurstAreMadeOnceAndSingleSlotsAreTheSource) {
  for (int32_t mode : {3, 4}) {
    CBtlLinePrim one = MakeTrail(mode, 1);
    one.params[0] = 20;
    one.Update(1280, -640, 0);
    // Update alone already makes the shape and sets params[4], which marks it as made.
    EXPECT_EQ(one.params[4], 1);
    ASSERT_EQ(one.PointCount(), 1);
    if (mode == 3) {
      EXPECT_EQ(one.PointBack(0)->x, 1280);
      EXPECT_EQ(one.PointBack(0)->y, -640);
    }
    CBtlLinePrim t = MakeTrail(mode, 9);
    t.params[0] = 20;
    t.params[1] = 2500;  // a quarter turn: to the right
    t.params[2] = 100;
    Step(&t, 0, 0);
    // All nine points exist after a single step, whereas a plain trail gains one point per step.
    EXPECT_EQ(t.PointCount(), 9) << mode;
    EXPECT_GT(t.segments, 0) << mode;
    const LinePrimPoint shape = *t.PointBack(3);
    // Later steps only settle the points; the shape is not made again.
    Step(&t, 50000, 50000);
    EXPECT_EQ(t.PointCount(), 9);
    EXPECT_NE(t.PointBack(3)->x, 50000);
    // Each point may only come closer to its own target or stay put, so the distance left must not
    // grow, even though the source has jumped far away.
    EXPECT_LE(std::abs(t.PointBack(3)->x - shape.target_x), std::abs(shape.x - shape.target_x)) << mode;
  }
}

TEST(LinePrimTest, ResetKeepsAtLeastOneSlotAndTheSameSeedTheSameTrail) {
  CBtlLinePrim t;
  t.Init();
  t.ResetWithLength(0);
  EXPECT_EQ(t.RingLength(), 1);
  // Ten steps through six slots also cover overwritten points. Stepping both trails in turn shows
  // that each draws from its own random state.
  CBtlLinePrim a = MakeTrail(1, 6), b = MakeTrail(1, 6);
  a.params[0] = b.params[0] = 50;
  for (int i = 0; i < 10; ++i) {
    Step(&a, i * 300, 0);
    Step(&b, i * 300, 0);
  }
  for (int k = 0; k < a.PointCount(); ++k) EXPECT_EQ(a.PointBack(k)->x, b.PointBack(k)->x);
}

}  // namespace

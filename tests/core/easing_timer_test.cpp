/*
 * Steps an easing timer frame by frame, checks single points of the easing curves and reads the
 * local clock. A start call sets the length and reports whether the timer is already finished.
 * Each step then moves it on by a frame and returns true once the end is reached.
 */
#include "core/easing_timer.h"

#include <gtest/gtest.h>

#include "core/local_time.h"

using namespace core;

namespace {

TEST(EasingTimerTest, QuadraticInOverTenFrames) {
  EasingTimer t;
  EXPECT_FALSE(EasingTimer_StartIn(&t, 10));
  EXPECT_FLOAT_EQ(t.value, 0.0f);
  EXPECT_FALSE(EasingTimer_Step(&t));
  // One frame of ten is 0.1, and 0.1 squared is 0.01.
  EXPECT_NEAR(t.value, 0.01f, 1e-6f);
  for (int i = 2; i < 10; ++i) EXPECT_FALSE(EasingTimer_Step(&t));
  EXPECT_TRUE(EasingTimer_Step(&t));
  EXPECT_FLOAT_EQ(t.value, 1.0f);
  // Stepping a finished timer must be harmless: the frame stays at 10 instead of running past the
  // length.
  EXPECT_TRUE(EasingTimer_Step(&t));
  EXPECT_EQ(t.frame, 10);
  EXPECT_FLOAT_EQ(t.value, 1.0f);
}

TEST(EasingTimerTest, ZeroLengthIsFinishedAtOnce) {
  EasingTimer t;
  EXPECT_TRUE(EasingTimer_StartOut(&t, 0));
  EXPECT_EQ(t.kind, 2);
  EXPECT_FLOAT_EQ(t.value, 1.0f);
  // A length of -4 is stored as 1, so no negative length remains in the timer.
  EXPECT_TRUE(EasingTimer_StartIn(&t, -4));
  EXPECT_EQ(t.length, 1);
  EXPECT_FLOAT_EQ(t.value, 1.0f);
}

TEST(EasingTimerTest, UnknownKindEasesToOne) {
  EasingTimer t;
  EasingTimer_StartIn(&t, 4);
  t.kind = 6;
  for (int i = 0; i < 4; ++i) {
    EasingTimer_Step(&t);
    EXPECT_FLOAT_EQ(t.value, 1.0f);
  }
  EasingTimer_Reset(&t);
  EXPECT_EQ(t.kind, 0);
  EXPECT_EQ(t.frame, 1);
  EXPECT_TRUE(EasingTimer_Step(&t));
}

TEST(EasingTimerTest, CurveValues) {
  struct Case {
    int32_t curve;
    float t;
    float value;
  };
  // Curve 3 at 0.25 gives 2 * 0.25 * 0.25 = 0.125. Curves outside 0 to 4 give 1.
  const Case cases[] = {
      {0, 0.3f, 0.3f},   {1, 0.5f, 0.75f},  {1, 1.0f, 1.0f},   {2, 0.5f, 0.25f},  {3, 0.25f, 0.125f},
      {3, 0.5f, 0.5f},   {3, 0.75f, 0.875f}, {4, 0.25f, 0.375f}, {4, 0.5f, 0.5f}, {4, 0.75f, 0.625f},
      {5, 0.5f, 1.0f},   {-1, 0.5f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(CalcEasing(c.curve, c.t), c.value, 1e-6f) << c.curve << " " << c.t;
}

TEST(LocalTimeTest, FieldsAreZeroUntilUpdated) {
  CSysTimeAccess t;
  EXPECT_EQ(t.year, 0);
  EXPECT_EQ(t.month, 0);
  EXPECT_EQ(t.day, 0);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.Update(), 1);
  EXPECT_GE(t.year, 2020);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.day, 1);
  EXPECT_LE(t.second, 60);
}

}  // namespace

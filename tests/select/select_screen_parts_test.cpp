// The select's time digits and colour-step arrows.
#include <gtest/gtest.h>

#include "select/select_screen_parts.h"

using namespace selection;

namespace {

struct TimeCase {
  float t;
  bool shown, infinity;
  int32_t tens, ones;
  uint32_t rgb;
};

TEST(CSelTimeDigitsTest, ShowTheNextWholeSecondAndBlinkRedOverTheLastEight) {
  const TimeCase cases[] = {
      {1000.0f, false, false, 0, 0, 0xFFFFFFu},  // before the time is to show
      {99.0f, false, false, 0, 0, 0xFFFFFFu},    {98.5f, true, false, 9, 9, 0xFFFFFFu},
      {-100.0f, true, true, 0, 0, 0xFFFFFFu},    // no limit
      {7.3f, true, false, 0, 8, 0xFFFFFFu},      // 7.3 x 15 = 109: the white half
      {7.25f, true, false, 0, 8, 0xFF8080u},     // 108.75: the red half
      {8.2f, true, false, 0, 9, 0xFFFFFFu},      // nine: no blink
      {0.0f, true, false, 0, 0, 0xFFFFFFu},      // time up: "00" in white
      {0.01f, true, false, 0, 1, 0xFF8080u},
  };
  for (const TimeCase& c : cases) {
    const CSelTimeDigits d = CSel_TimeDigits(c.t);
    EXPECT_EQ(d.shown, c.shown) << c.t;
    EXPECT_EQ(d.infinity, c.infinity) << c.t;
    if (!c.shown || c.infinity) continue;
    EXPECT_EQ(d.tens * 10 + d.ones, c.tens * 10 + c.ones) << c.t;
    EXPECT_EQ(d.rgb, c.rgb) << c.t;
  }
}

TEST(CSelTimeDigitsTest, TheBlinkChangesEveryFourFrames) {
  // Counting down from 6 seconds a frame at a time (the times taken half
  // way through each frame, clear of the edges): runs of 4 frames.
  uint32_t last = CSel_TimeDigits(6.0f).rgb;
  int32_t run = 0, runs = 0;
  for (int32_t frame = 0; frame < 120; ++frame) {
    const float t = (359.5f - static_cast<float>(frame)) / 60.0f;
    const uint32_t rgb = CSel_TimeDigits(t).rgb;
    ++run;
    if (rgb != last) {
      if (runs > 0) {
        EXPECT_EQ(run, 4) << "frame " << frame;
      }
      ++runs;
      run = 0;
      last = rgb;
    }
  }
  EXPECT_GT(runs, 20);
}

TEST(CSelArrowFlashTest, ARiseFlashesRightAFallLeftAndAWrapTheOtherWay) {
  EXPECT_EQ(CSel_ArrowFlash(0, 1), 1);
  EXPECT_EQ(CSel_ArrowFlash(3, 2), -1);
  EXPECT_EQ(CSel_ArrowFlash(0, 14), -1) << "left from the first colour to the last";
  EXPECT_EQ(CSel_ArrowFlash(14, 0), 1) << "right from the last to the first";
  EXPECT_EQ(CSel_ArrowFlash(1, 0), -1);
  EXPECT_EQ(CSel_ArrowFlash(4, 4), 0);
  EXPECT_EQ(CSel_ArrowFlash(-1, 4), 0) << "the window's first colour";
}

}  // namespace

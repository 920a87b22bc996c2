// Frame-advantage windows and the wait-frame throttle.
#include <gtest/gtest.h>

#include <vector>

#include "rollback/time_sync.h"

namespace rollback {
namespace {

// Fills the 40-entry windows so that they hold the given local and remote
// values, `count` of the first and the rest of the second.
TimeSync Windows(int count_local_a, int local_a, int local_b, int count_remote_a, int remote_a, int remote_b) {
  // Advances exactly one window's length, so every entry is overwritten and no initial value is
  // left to affect the averages.
  TimeSync sync;
  for (int f = 0; f < kFrameWindowSize; ++f) {
    FrameInput input;
    input.frame = f;
    sync.AdvanceFrame(input, f < count_local_a ? local_a : local_b, f < count_remote_a ? remote_a : remote_b);
  }
  return sync;
}

TEST(RollbackTimeSync, RecommendationFromTheAverageGap) {
  struct Case {
    const char* name;
    TimeSync windows;
    int32_t expected;
  };
  // The averages follow from the counts: (36 x 4 + 4 x 3) / 40 = 3.9 and (28 x 13 + 12 x 12) / 40
  // = 12.7. The gap's fraction is dropped, so 4.5 against 1.0 gives 3.
  const Case cases[] = {
      {"1.0 vs 3.9: a gap of 2 is left alone", Windows(40, 1, 1, 36, 4, 3), 0},
      {"1.0 vs 4.5: 3", Windows(40, 1, 1, 20, 4, 5), 3},
      {"0 vs 12.7: at most 9", Windows(40, 0, 0, 28, 13, 12), 9},
      {"remote behind: 0", Windows(40, 5, 5, 40, 1, 1), 0},
      {"empty windows: 0", TimeSync(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.windows.RecommendFrameWaitDuration(), c.expected);
  }
}

// The frames, counted from 0, on which the throttle asks to wait.
std::vector<int> WaitFrames(FrameWaitThrottle& throttle, int frames) {
  // The throttle is taken by reference, so its state moves on with each tick and the caller can
  // inspect what is left afterwards.
  std::vector<int> out;
  for (int f = 0; f < frames; ++f) {
    if (throttle.Tick()) out.push_back(f);
  }
  return out;
}

TEST(RollbackThrottle, SmallerRecommendationIsAveragedAndSpreadEvery40Frames) {
  FrameWaitThrottle throttle;
  throttle.Set(9);
  throttle.Set(3);
  // The smaller 3 is averaged with the standing 9: (9 + 3) / 2 = 6.
  EXPECT_EQ(throttle.recommendation(), 6u);
  const std::vector<int> waits = WaitFrames(throttle, 6 * 41);
  // Stops the test here if there are too few waits, since begin() + 6 would otherwise run past the
  // end.
  ASSERT_GE(waits.size(), 6u);
  const std::vector<int> first_six(waits.begin(), waits.begin() + 6);
  EXPECT_EQ(first_six, (std::vector<int>{0, 41, 82, 123, 164, 205}));
}

TEST(RollbackThrottle, TwoGivesOneWaitAfter120Frames) {
  FrameWaitThrottle throttle;
  throttle.Set(2);
  // 121 ticks cover frames 0 to 120, so the single wait falls on the last one.
  const std::vector<int> waits = WaitFrames(throttle, 121);
  EXPECT_EQ(waits, (std::vector<int>{120}));
}

TEST(RollbackThrottle, NineDecaysThroughFourTwoAndOneThenStops) {
  FrameWaitThrottle throttle;
  throttle.Set(9);
  const std::vector<int> waits = WaitFrames(throttle, 2000);
  // 9 waits 26 frames apart, 4 waits 60 apart, then one after 120 twice.
  std::vector<int> expected;
  int f = 0;
  for (int i = 0; i < 9; ++i, f += 27) expected.push_back(f);
  // The loop leaves f one full step too far, at 243. The next series starts right after the last
  // wait, at 216 + 1 = 217, and runs to 400; the two single waits are then at 521 and 642.
  f = expected.back() + 1;
  for (int i = 0; i < 4; ++i, f += 61) expected.push_back(f);
  f = expected.back() + 1 + 120;
  expected.push_back(f);
  expected.push_back(f + 121);
  EXPECT_EQ(waits, expected);
  EXPECT_EQ(throttle.recommendation(), 0u);
  EXPECT_EQ(throttle.wait_frames_left(), 0);
}

TEST(RollbackThrottle, LargerRecommendationReplacesAndResetClears) {
  FrameWaitThrottle throttle;
  throttle.Set(3);
  throttle.Set(8);
  // A larger value is taken as it is; averaging would have given 5.
  EXPECT_EQ(throttle.recommendation(), 8u);
  throttle.Reset();
  EXPECT_FALSE(throttle.Tick());
  EXPECT_EQ(throttle.recommendation(), 0u);
}

}  // namespace
}  // namespace rollback

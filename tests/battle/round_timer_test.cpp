/*
 * Checks the round countdown: a setting chooses the starting frames, a reset loads them, ticks run
 * them down, and the getters turn the remaining frames into seconds. All of it works on the one
 * timer object that RoundTimer_Get returns, so the tests write its fields directly to reach a
 * state quickly. A saved state must also survive the trip through its byte form.
 */
#include "battle/round_timer.h"

#include <gtest/gtest.h>

#include <array>

namespace {

class RoundTimerTest : public ::testing::Test {
 protected:
  // The timer outlives each test, so it is overwritten with a default one before the init call;
  // otherwise frames or an expired flag would carry over.
  void SetUp() override {
    RoundTimer_Get() = RoundTimer{};
    RoundTimer_Init();
  }
};

TEST_F(RoundTimerTest, SettingsGiveTheirFramesAtRoundStart) {
  // Each value is one frame short of a whole number of seconds at 60 frames a second: 80 * 60 - 1
  // = 4799.
  const std::array<int32_t, 4> frames = {2699, 4799, 5939, 7199};
  for (int32_t s = 0; s < 4; ++s) {
    RoundTimer_SetSetting(s);
    RoundTimer_Reset();
    EXPECT_EQ(RoundTimer_Get().framesLeft, frames[static_cast<size_t>(s)]);
  }
  // Settings outside the range are pulled to its ends: 9 becomes no limit and -5 becomes no
  // setting.
  RoundTimer_SetSetting(9);
  EXPECT_EQ(RoundTimer_Get().setting, kRoundTimerNoLimit);
  RoundTimer_SetSetting(-5);
  EXPECT_EQ(RoundTimer_Get().setting, kRoundTimerNone);
  RoundTimer_Get().framesLeft = 1234;
  RoundTimer_Reset();
  EXPECT_EQ(RoundTimer_Get().framesLeft, 1234) << "no setting keeps the frames";
}

// While frames remain, the shown seconds are frames / 60 + 1 in whole numbers: 4799 / 60 = 79
// gives 80, and 59 / 60 = 0 gives 1. Zero is therefore shown only when no frame is left.
TEST_F(RoundTimerTest, EightySecondsRoundDownToTheLastSecond) {
  RoundTimer_SetSetting(1);
  RoundTimer_Reset();
  EXPECT_EQ(RoundTimer_GetSeconds(1), 80);
  RoundTimer_Tick(1);
  EXPECT_EQ(RoundTimer_GetSeconds(1), 80);
  RoundTimer_Get().framesLeft = 60;
  EXPECT_EQ(RoundTimer_GetSeconds(1), 2);
  RoundTimer_Get().framesLeft = 59;
  EXPECT_EQ(RoundTimer_GetSeconds(1), 1);
  RoundTimer_Get().framesLeft = 1;
  EXPECT_EQ(RoundTimer_GetSeconds(1), 1);
  EXPECT_FALSE(RoundTimer_Get().expired);
  // The tick that takes the last frame also sets expired, and further ticks hold the count at 0.
  RoundTimer_Tick(1);
  EXPECT_EQ(RoundTimer_GetSeconds(1), 0);
  EXPECT_EQ(RoundTimer_Get().expired, 1);
  RoundTimer_Tick(1);
  EXPECT_EQ(RoundTimer_Get().framesLeft, 0);
}

// With no limit framesLeft holds -1 as a marker, which both getters pass on as -1, while elapsed
// still advances by one per tick.
TEST_F(RoundTimerTest, NoLimitNeverExpiresButCountsElapsed) {
  RoundTimer_SetSetting(4);
  RoundTimer_Reset();
  for (int i = 0; i < 10000; ++i) RoundTimer_Tick(1);
  EXPECT_EQ(RoundTimer_GetSeconds(1), -1);
  EXPECT_EQ(RoundTimer_GetSecondsExact(), -1.0f);
  EXPECT_EQ(RoundTimer_Get().expired, 0);
  EXPECT_EQ(RoundTimer_Get().framesLeft, -1);
  EXPECT_EQ(RoundTimer_Get().elapsed, 10000);
}

TEST_F(RoundTimerTest, StoppedRoundNeitherCountsNorExpires) {
  RoundTimer_SetSetting(0);
  RoundTimer_Reset();
  // With a single frame left, one wrongly counted tick would already show.
  RoundTimer_Get().framesLeft = 1;
  RoundTimer_Tick(0);
  EXPECT_EQ(RoundTimer_Get().framesLeft, 1);
  EXPECT_EQ(RoundTimer_Get().elapsed, 0);
  // Without a setting the timer runs either way, but expires only while the
  // round runs.
  RoundTimer_SetSetting(-1);
  RoundTimer_Tick(0);
  EXPECT_EQ(RoundTimer_Get().framesLeft, 0);
  EXPECT_EQ(RoundTimer_Get().elapsed, 1);
  EXPECT_EQ(RoundTimer_Get().expired, 0);
}

TEST_F(RoundTimerTest, SecondsCapAndExactValue) {
  RoundTimer_SetSetting(-1);
  RoundTimer_Get().framesLeft = 60 * 1500;
  // 90000 frames are 90000 / 60 + 1 = 1501 seconds; the argument 1 caps that at 999 and 0 leaves
  // it whole.
  EXPECT_EQ(RoundTimer_GetSeconds(1), 999);
  EXPECT_EQ(RoundTimer_GetSeconds(0), 1501);
  RoundTimer_Get().framesLeft = 90;
  EXPECT_FLOAT_EQ(RoundTimer_GetSecondsExact(), 1.5f);
  RoundTimer_Get().framesLeft = -3;
  EXPECT_EQ(RoundTimer_GetSecondsExact(), 0.0f);
}

// The block has no padding: expired and setting take four bytes each, timerHold one, framesLeft
// four, counting one, elapsed and startSeconds four each. Byte 8 is thus timerHold, which loads as
// 1 even when the byte is 5.
TEST_F(RoundTimerTest, StateBlockIsTwentyTwoBigEndianBytes) {
  RoundTimer& t = RoundTimer_Get();
  t = RoundTimer{1, 2, 1, 0x01020304, 0, 0x0A0B0C0D, 77};
  std::array<uint8_t, 22> b{};
  ASSERT_EQ(RoundTimer_SaveState(b.data()), 22);
  const std::array<uint8_t, 22> expected = {0, 0, 0, 1, 0, 0, 0, 2, 1, 1, 2, 3, 4, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 77};
  EXPECT_EQ(b, expected);
  t = RoundTimer{};
  b[8] = 5;  // any nonzero flag byte reads as set
  ASSERT_EQ(RoundTimer_LoadState(b.data()), 22);
  EXPECT_EQ(t.expired, 1);
  EXPECT_EQ(t.setting, 2);
  EXPECT_EQ(t.timerHold, 1);
  EXPECT_EQ(t.framesLeft, 0x01020304);
  EXPECT_EQ(t.counting, 0);
  EXPECT_EQ(t.elapsed, 0x0A0B0C0D);
  EXPECT_EQ(t.startSeconds, 77);
}

}  // namespace

// The round time a battle's creation gives the round timer.
#include "battle/battle_start_setup.h"

#include <gtest/gtest.h>

#include "battle/round_timer.h"
#include "core/battle_setting.h"

using namespace core;
using namespace battle;

namespace {

TEST(BattleStartSetup, RoundTimeByModeAndOption) {
  struct Case {
    int32_t mode, kind, option, index, frames;
  };
  // Mode 1 takes options 5 and -3 to the end indices 4 and -1, while modes 3 and 4 expect 4 for
  // options 1 and 2. Positive frame counts are one short of a multiple of 60, as 99 * 60 - 1 =
  // 5939.
  const Case cases[] = {
      {0, kSinglePlayNormal, 2, 2, 5939},  {1, kSinglePlayNormal, 0, 0, 2699}, {1, kSinglePlayNormal, 3, 3, 7199},
      {1, kSinglePlayNormal, 5, 4, -1},    {1, kSinglePlayNormal, -3, -1, 0},  {3, kSinglePlayNormal, 1, 4, -1},
      {4, kSinglePlayNormal, 2, 4, -1},    {0, kSinglePlayTrainingAC, 2, -1, 0},
  };
  for (const Case& c : cases) {
    const int32_t index = BtlStart_RoundTimeIndex(c.mode, c.kind, c.option);
    EXPECT_EQ(index, c.index) << c.mode << " " << c.kind << " " << c.option;
    // Starts each case afresh, so no earlier setting carries over.
    RoundTimer_Init();
    RoundTimer_SetSetting(index);
    RoundTimer_Reset();
    if (index != kRoundTimerNone) {
      EXPECT_EQ(RoundTimer_Get().framesLeft, c.frames) << c.mode << " " << c.option;
    }
  }
  // The timer outlives this test, so the last case's setting is cleared.
  RoundTimer_Init();
}

}  // namespace

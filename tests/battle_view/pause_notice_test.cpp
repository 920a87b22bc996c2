/*
 * Checks the pause notice's alpha: 255 * count / total, rounded, so 10 of 20 gives 128; counts
 * below 4 or past the total give -1.
 */
#include "battle_view/pause_notice.h"

#include <gtest/gtest.h>

namespace {

TEST(PauseNoticeTest, FadesInFromTheFourthFrameHeld) {
  struct Case {
    int32_t count, total, alpha;
  };
  for (const Case& c : {Case{0, 20, -1}, Case{3, 20, -1}, Case{4, 20, 51}, Case{10, 20, 128}, Case{20, 20, 255},
                        Case{21, 20, -1}, Case{3, 3, -1}, Case{4, 4, 255}}) {
    EXPECT_EQ(battle_view::PauseNoticeAlpha(c.count, c.total), c.alpha) << c.count << " of " << c.total;
  }
}

}  // namespace

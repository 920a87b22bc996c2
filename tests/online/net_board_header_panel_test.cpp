// The player board's header panel in-process: which message row its
// caption shows by board kind, page flag and title, and its open and
// close over the movers' 7 frames.
#include <gtest/gtest.h>

#include "netmenu/net_board_header_panel.h"

namespace netmenu {
namespace board_header_test {

TEST(BoardHeaderPanel, TheCaptionRowFollowsTheBoardKindThePageAndTheTitle) {
  struct Case {
    int32_t kind;
    bool page, alternative;
    int32_t row;
  };
  const Case cases[] = {
      {1, false, false, 41}, {1, true, false, 42}, {1, false, true, 43}, {1, true, true, 44},
      {2, false, false, 46}, {2, true, false, 47}, {2, false, true, 48}, {2, true, true, 49},
      {0, true, true, 44},   {3, false, false, 44}, {3, true, false, 44}, {-1, false, true, 44},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoardHeaderMessageRow(c.kind, c.page, c.alternative), c.row) << c.kind << c.page << c.alternative;
}

TEST(BoardHeaderPanel, ItOpensAndClosesOverItsMovers) {
  BoardHeaderPanel panel(nullptr, nullptr);
  panel.Open();
  EXPECT_EQ(panel.state(), BoardHeaderPanel::kOpening);
  int frames = 0;
  while (panel.state() == BoardHeaderPanel::kOpening && frames < 20) {
    panel.Update();
    ++frames;
  }
  EXPECT_EQ(panel.state(), BoardHeaderPanel::kShown);
  EXPECT_GE(frames, BoardHeaderPanel::kFrames);
  EXPECT_EQ(panel.slide(), 100);
  EXPECT_EQ(panel.alpha(), 255);
  panel.BeginClose();
  for (frames = 0; panel.state() == BoardHeaderPanel::kClosing && frames < 20; ++frames) panel.Update();
  EXPECT_EQ(panel.state(), BoardHeaderPanel::kClosed);
  EXPECT_EQ(panel.slide(), 0);
  // Opening again starts over.
  panel.Open();
  EXPECT_EQ(panel.state(), BoardHeaderPanel::kOpening);
  EXPECT_EQ(panel.slide(), 0);
}

}  // namespace board_header_test
}  // namespace netmenu

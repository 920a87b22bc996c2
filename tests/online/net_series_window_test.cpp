// The series-answer window: when it shows, its slide in and out over the
// demo set's match windows, and the network session's view of it.
#include "online/net_series_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/game_file.h"
#include "gfx/pat_file.h"
#include "scene/part_anime.h"

namespace online {
namespace series_window_test {

TEST(SeriesAnswerWindow, ShowsOnceASideHasTwoWinsAndTheAnswerCame) {
  struct Case {
    bool battle;
    int32_t wins[2];
    bool answer;
    bool shown;
  };
  // Either side reaching two wins is enough, and more than two still counts, as {0, 5} shows.
  // Negative counts are not taken by size: {-3, 2} shows because of the 2, while {-3, -2} stays
  // hidden.
  const Case cases[] = {
      {true, {1, 1}, true, false}, {true, {2, 0}, true, true},   {true, {-3, 2}, true, true},
      {true, {0, 5}, true, true},  {true, {2, 0}, false, false}, {false, {2, 0}, true, false},
      {true, {-3, -2}, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeriesAnswerWindow::IsShown(c.battle, c.wins, c.answer), c.shown)
        << c.battle << " " << c.wins[0] << "," << c.wins[1] << " " << c.answer;
  }
}

TEST(SeriesNotice, IsCentredUnlessWiderThanTheScreensInside) {
  struct Case {
    int32_t width, height;
    int32_t x, y;
  };
  // x is 640 minus half the width, rounded down, but not below 40: 301 gives 640 - 150 = 490, 1201
  // gives exactly 40, and 1202 would give 39 and is held at 40. y is 696 minus half the height, so
  // 22 gives 685.
  const Case cases[] = {
      {0, 22, 640, 685},     {300, 22, 490, 685}, {301, 16, 490, 688}, {1201, 30, 40, 681},
      {1202, 22, 40, 685},   {3000, 22, 40, 685}, {-5, 0, 640, 696},
  };
  for (const Case& c : cases) {
    const SeriesNoticeLayout l = SeriesNoticeLayoutOf(c.width, c.height);
    EXPECT_EQ(l.x, c.x) << c.width;
    EXPECT_EQ(l.y, c.y) << c.height;
    // A negative width counts as zero, which is why -5 is centred at 640.
    EXPECT_EQ(l.width, std::max(c.width, 0));
  }
}

TEST(SeriesAnswerWindow, TheDemoSetHasBothMatchWindows) {
  core::SetDataRoot(GAME_DATA_ROOT);
  scene::CPaniData data;
  ASSERT_TRUE(data.Load(SeriesAnswerWindow::kPicturePath));
  ASSERT_NE(data.cut_data, nullptr);
  int32_t found = 0;
  for (const gfx::PatPattern* p : data.cut_data->patterns) {
    // The pattern table can have empty slots, so they are skipped before the name is read.
    if (p == nullptr) continue;
    const std::string name = p->name;
    found += name == "network_matchwin000" || name == "network_matchwin001" ? 1 : 0;
  }
  EXPECT_EQ(found, 2);
}

TEST(SeriesAnswerWindow, SlidesInReadingItsPictureOnceAndOutWhenClosed) {
  core::SetDataRoot(GAME_DATA_ROOT);
  SeriesAnswerWindow w;
  w.Draw("SERIES 2 - 0");
  EXPECT_TRUE(w.picture_read()) << "the demo set has the match windows";
  EXPECT_EQ(w.loads(), 1);
  EXPECT_EQ(w.slide(), 1);
  // The offset is (8 - slide) * 420 / 8 in whole numbers: 367 after one frame, 0 at slide 8 and
  // 420 at slide 0.
  EXPECT_EQ(w.x_offset(), 7 * 420 / 8);
  // Eleven draws in all by now, yet the slide and the frame count both stop at 8.
  for (int32_t f = 0; f < 10; ++f) w.Draw("SERIES 2 - 0");
  EXPECT_EQ(w.slide(), 8);
  EXPECT_EQ(w.x_offset(), 0);
  EXPECT_EQ(w.frames(), 8);
  EXPECT_EQ(w.loads(), 1) << "read on its first frame only";
  w.set_closing(true);
  for (int32_t f = 0; f < 8; ++f) w.Draw("");
  EXPECT_EQ(w.slide(), 0);
  EXPECT_EQ(w.x_offset(), 420);
  w.Draw("");
  EXPECT_EQ(w.slide(), 0) << "out and closing: it stays out";
  EXPECT_EQ(w.loads(), 1) << "nothing is read while closing";
  // Open again (the next match): slid out, it reads its picture again.
  w.set_closing(false);
  w.Draw("");
  EXPECT_EQ(w.loads(), 2);
  EXPECT_EQ(w.slide(), 1);
}

}  // namespace series_window_test
}  // namespace online

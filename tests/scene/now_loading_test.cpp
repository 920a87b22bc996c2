// Now-loading overlay: fade timing, cover, restarts.
#include "scene/now_loading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/queued_quads.h"
#include "gfx/draw_list.h"
#include "gfx/pat_file.h"
#include "support/pani_recorder.h"

using namespace gfx;
using namespace scene;

namespace {

using pani_test::Recorder;

// The covers queued on the default draw list (each the opaque black
// screen), by their priorities; the animation's own bucket is left out.
std::vector<int32_t> Covers(int32_t anime_bucket = -1) {
  std::vector<int32_t> out;
  for (const quads_test::QueuedQuad& q : quads_test::QueuedQuads()) {
    // With the default of -1 a queued animation quad would fail the check below, so pass its
    // bucket once the animation is visible.
    if (q.bucket == anime_bucket) continue;
    EXPECT_EQ(q, (quads_test::QueuedQuad{0xFF000000u, q.bucket, 0, 0, 1280, 720}));
    out.push_back(q.bucket);
  }
  return out;
}

CPaniData* LoadingCells() {
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "loading%02d", i);
    names.push_back(name);
  }
  auto* data = new CPaniData();
  // Every cell at the origin: a blend toward the next cell moves nothing, so
  // a quad sits where the overlay's matrix puts the animation.
  data->Adopt(pani_test::MakeCells(names, 0.0f));
  return data;
}

class NowLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default draw list is shared by the process; quads left by another test would be counted
    // as covers.
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  void TearDown() override { gfx::CDrawList::Reset(gfx::GetDefaultDrawList()); }
  Recorder rec;
};

TEST_F(NowLoadingTest, AlphaByFrame) {
  CNowLoading n;
  n.LoadWith(LoadingCells());
  struct Case {
    int32_t frame, alpha;
  };
  // The listed points fit a fade of 16 steps after frame 20, 255 * (frame - 20) / 16 rounded down:
  // frame 28 gives 127 and frame 35 gives 239.
  const Case cases[] = {{0, 0}, {20, 0}, {21, 15}, {28, 127}, {35, 239}, {36, 255}, {500, 255}};
  size_t next = 0;
  // Frame 0 is the state after the first update. Rows must be in ascending frame order, since next
  // moves on only when its row matches; the check after the loop catches a row that was never
  // reached.
  for (int32_t f = 0; f <= 500 && next < std::size(cases); ++f) {
    n.Update();
    if (cases[next].frame == f) {
      EXPECT_EQ(n.alpha, cases[next].alpha) << f;
      EXPECT_EQ(n.set.FindByName("data")->colour >> 24, static_cast<uint32_t>(cases[next].alpha)) << f;
      ++next;
    }
  }
  EXPECT_EQ(next, std::size(cases));
}

TEST_F(NowLoadingTest, AnimationAppearsAfterTheDelayInTheCorner) {
  CNowLoading n;
  n.anime_priority = 999;
  n.cover_priority = 5;
  n.LoadWith(LoadingCells());
  // These 21 updates are frames 0 to 20 of the fade table, where alpha is still 0; the next update
  // is frame 21 with alpha 15, the first at which the animation is drawn.
  for (int i = 0; i < 21; ++i) {
    n.Update();
    n.Draw();
  }
  EXPECT_TRUE(rec.Draws().empty());
  // The list isn't reset between draws, so the covers add up to one per Draw.
  EXPECT_EQ(Covers().size(), 21u);
  n.Update();
  n.Draw();
  ASSERT_EQ(rec.Draws().size(), 1u);
  EXPECT_EQ(rec.Draws()[0].priority, 999);
  EXPECT_FLOAT_EQ(rec.Draws()[0].left, 1140.0f);
  EXPECT_FLOAT_EQ(rec.Draws()[0].top, 626.0f);
  EXPECT_EQ(Covers(999).back(), 5);
}

TEST_F(NowLoadingTest, LoopsOverEightCells) {
  CNowLoading n;
  n.LoadWith(LoadingCells());
  CPaniData_Anime* a = n.set.FindByName("data");
  ASSERT_NE(a, nullptr);
  // The label is item 0 and the cells are items 1 to 8; the last item never turns up as the
  // current one in the samples below.
  EXPECT_EQ(a->items.size(), 10u);
  std::vector<int32_t> cells;
  // Each cell lasts 20 updates; the first update leaves the label.
  for (int i = 0; i < 8 * 20 + 1; ++i) {
    n.Update();
    // Samples fall on updates 0, 20, ... 160, nine in all; the ninth shows the return to item 1
    // rather than to the label.
    if (i % 20 == 0) cells.push_back(a->item_index);
  }
  EXPECT_EQ(cells, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
}

TEST_F(NowLoadingTest, RestartHidesAgainAndCoverFlagOff) {
  CNowLoading n;
  n.LoadWith(LoadingCells());
  // The last of these is frame 24, already inside the fade, so the zero alpha checked below is the
  // work of Restart.
  for (int i = 0; i < 25; ++i) n.Update();
  n.Restart();
  EXPECT_EQ(n.fade_started, 0);
  EXPECT_EQ(n.set.FindByName("data")->colour >> 24, 0u);
  n.cover_flag = 0;
  n.Draw();
  EXPECT_TRUE(rec.Draws().empty());
  EXPECT_TRUE(Covers().empty());
}

// The cover doesn't wait for the fade: Draw queues it even before the first Update.
TEST_F(NowLoadingTest, NeverUpdatedShowsTheCoverAlone) {
  CNowLoading n;
  n.LoadWith(LoadingCells());
  n.Draw();
  EXPECT_TRUE(rec.Draws().empty());
  EXPECT_EQ(Covers().size(), 1u);
}

}  // namespace

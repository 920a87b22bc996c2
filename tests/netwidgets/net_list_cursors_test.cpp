// The sliding cursors and row cursor slots over the demo set's part data:
// a sliding cursor shows at once where it opens, fades in over 7 frames,
// takes a close only once shown and slides to another row in 5 even
// steps; the replay list's shows as many row marks as it has rows; a row
// slot shows the one of its pair that fits the row, and building it again
// keeps one pair. The picture (ranking rows with the second chosen, match
// slots with one chosen, a sort cursor below) must match its reference
// beside this test (quarter size). After a meant change, rewrite it and
// look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='ListCursors*'
#include "netwidgets/net_list_cursors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/draw_list.h"
#include "netwidgets/net_widget_set.h"
#include "support/gfx_fixture.h"
#include "support/net_menu_fakes.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

class ListCursors : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    set_.resources.StepList() = {15};
    set_.resources.LoadInCaller(false, false);
    ASSERT_TRUE(set_.resources.PatternSet(1).IsLoaded());
  }
  void TearDown() override {
    set_.resources.ResetAll();
    gfx::GfxDeviceTest::TearDown();
  }
  scene::CPaniData* Parts() { return &set_.resources.PatternSet(1).Data(); }

  gfx::DemoDataRoot demo_;
  net_menu_fakes::NoMusic music_;
  PlainNetMenuResourceHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
};

TEST_F(ListCursors, ASlidingCursorFadesInTakesACloseOnceShownAndSlidesEvenly) {
  SlidingCursorAnims anims;
  CSlidingCursor cursor(anims);
  cursor.Open(300);
  cursor.Update();
  EXPECT_EQ(cursor.Alpha(), 0) << "nothing moves before its animation is built";
  anims.Build(SlidingCursorKind::kSort, Parts());
  cursor.Open(300);
  EXPECT_EQ(cursor.X(), CSlidingCursor::kX);
  EXPECT_EQ(cursor.Y(), 300);
  cursor.RequestClose();  // during the fade-in
  int32_t frames = 0;
  while (cursor.GetState() == CSlidingCursor::kFadingIn && frames < 30) {
    cursor.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(cursor.Alpha(), 255);
  cursor.Update();
  EXPECT_EQ(cursor.GetState(), CSlidingCursor::kFadingOut) << "the close is taken once shown";

  cursor.Open(300);
  for (int i = 0; i < 7; ++i) cursor.Update();
  ASSERT_EQ(cursor.GetState(), CSlidingCursor::kShown);
  cursor.SlideY(360);
  std::vector<int32_t> ys;
  for (int i = 0; i < 6; ++i) {
    cursor.Update();
    ys.push_back(cursor.Y());
  }
  // Twelve pixels a frame (the fitted speed may leave a fraction short).
  const std::vector<int32_t> even = {312, 324, 336, 348, 360, 360};
  for (size_t i = 0; i < even.size(); ++i) EXPECT_NEAR(ys[i], even[i], 1) << "frame " << i;
  EXPECT_EQ(ys.back(), 360);
}

TEST_F(ListCursors, TheReplayCursorShowsAMarkARow) {
  SlidingCursorAnims anims;
  anims.Build(SlidingCursorKind::kReplay, Parts());
  EXPECT_EQ(anims.Set().Count(), 1u + kReplayRowMarks);
  CSlidingCursor cursor(anims);
  cursor.SetPriority(200);
  cursor.Open(147, false);
  cursor.SetRowCount(3);
  cursor.PlaceRowMarks();
  cursor.DrawReplay(200);
  for (int32_t i = 0; i < kReplayRowMarks; ++i) {
    const scene::CPaniData_Anime* mark = anims.Set().FindByName(("Cursor_Na_" + std::to_string(i)).c_str());
    ASSERT_NE(mark, nullptr) << i;
    EXPECT_EQ(mark->visible, i < 3 ? 1 : 0) << i;
    EXPECT_EQ(mark->position_y, 147 + 60 * i) << i;
    EXPECT_EQ(mark->priority, 199) << i;
  }
  cursor.SetRowCount(20);
  EXPECT_EQ(cursor.RowCount(), kReplayRowMarks);
  anims.Build(SlidingCursorKind::kSort, Parts());
  EXPECT_EQ(anims.Set().Count(), 1u) << "built afresh";
}

TEST_F(ListCursors, ARowSlotShowsThePairsHalfThatFitsTheRow) {
  RowCursorSlot slot;
  slot.Build(RowCursorKind::kRanking, Parts());
  slot.Build(RowCursorKind::kRanking, Parts(), 7);
  ASSERT_EQ(slot.Set().Count(), 2u);
  EXPECT_EQ(slot.Value(), 7);
  slot.DrawRankingRow(2, false);
  const scene::CPaniData_Anime* off = slot.Set().FindByName("CursorOff");
  const scene::CPaniData_Anime* on = slot.Set().FindByName("CursorOn");
  ASSERT_NE(off, nullptr);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(std::vector<int32_t>({off->visible, on->visible, on->position_x, on->position_y, on->priority}),
            std::vector<int32_t>({1, 0, 392, 268, 102}));
  for (int i = 0; i < 25; ++i) slot.Update();
  slot.DrawRankingRow(2, true);
  EXPECT_EQ(off->visible, 0);
  EXPECT_EQ(on->visible, 1);
  EXPECT_EQ(on->item_index, 1) << "the lit half played on while hidden";
  slot.Release();
  EXPECT_FALSE(slot.Loaded());
  EXPECT_EQ(slot.Value(), 0);
}

TEST_F(ListCursors, RankingRowsMatchSlotsAndASortCursor) {
  std::vector<std::unique_ptr<RowCursorSlot>> ranking, match;
  for (int i = 0; i < 4; ++i) {
    ranking.push_back(std::make_unique<RowCursorSlot>());
    ranking.back()->Build(RowCursorKind::kRanking, Parts());
  }
  for (int i = 0; i < 3; ++i) {
    match.push_back(std::make_unique<RowCursorSlot>());
    match.back()->Build(RowCursorKind::kMatch, Parts());
  }
  SlidingCursorAnims anims;
  anims.Build(SlidingCursorKind::kSort, Parts());
  CSlidingCursor cursor(anims);
  cursor.Open(600);
  for (int i = 0; i < 7; ++i) cursor.Update();
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  for (int i = 0; i < 4; ++i) ranking[static_cast<size_t>(i)]->DrawRankingRow(i, i == 1);
  for (int i = 0; i < 3; ++i) match[static_cast<size_t>(i)]->DrawMatchSlot(7 + i, 110, i == 1);
  cursor.Draw();
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_list_cursors.png"),
            0);
}

}  // namespace
}  // namespace netwidgets

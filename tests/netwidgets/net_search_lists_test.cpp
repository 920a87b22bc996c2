// The searching and matching columns: rows that come in two frames apart
// and take four frames each, a chosen chip that steps aside and back
// only once its move allows, grey chips, dimmed lines, and closes that
// wait for every row; and how the two columns look from the demo set's
// list chips and font, which must match the references beside this test
// (quarter size). After a meant change, rewrite it and look at it before
// committing (one picture a column):
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='SearchListsPicture*'
#include "netwidgets/net_search_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_quads.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_widget_set.h"
#include "support/fake_net_fonts.h"
#include "support/gfx_fixture.h"
#include "support/net_menu_fakes.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

// Frames until the list leaves `state` (at most 100).
template <typename List>
int32_t FramesIn(List& list, int32_t state) {
  int32_t n = 0;
  while (list.GetState() == state && n < 100) {
    list.Update();
    ++n;
  }
  return n;
}

TEST(SearchWindowList, RowsComeInTwoFramesApartAndTheListIsShownOnceAllArrived) {
  SearchWindowList list;
  list.Open(3);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Entry(0).kind, 2);
  EXPECT_EQ(list.Entry(2).kind, 1);
  EXPECT_EQ(list.Entry(2).y, 172);
  // Row 0 arrives on frame 4, row 1 on frame 6, row 2 on frame 8.
  std::vector<int32_t> arrived(3, 0);
  for (int32_t frame = 1; frame <= 8; ++frame) {
    list.Update();
    for (int32_t n = 0; n < 3; ++n)
      if (arrived[static_cast<size_t>(n)] == 0 && list.Entry(n).state == SearchWindowEntry::kShown)
        arrived[static_cast<size_t>(n)] = frame;
  }
  EXPECT_EQ(arrived, (std::vector<int32_t>{4, 6, 8}));
  EXPECT_EQ(list.GetState(), SearchWindowList::kShown);
  EXPECT_EQ(static_cast<int32_t>(list.Entry(1).xMover.position), 130);

  // A close fades every row together and ends the list.
  list.Close();
  list.Update();
  EXPECT_EQ(list.GetState(), SearchWindowList::kClosing);
  EXPECT_EQ(FramesIn(list, SearchWindowList::kClosing), 5);
  EXPECT_EQ(list.GetState(), SearchWindowList::kClosed);
}

TEST(SearchWindowList, AChosenChipStepsAsideOnlyOnceItsMoveAllows) {
  SearchWindowList list;
  list.Open(2);
  list.Select(1);  // still sliding in
  for (int i = 0; i < 5; ++i) list.Update();
  EXPECT_EQ(list.Entry(1).state, SearchWindowEntry::kArriving);
  list.Update();
  EXPECT_EQ(list.Entry(1).state, SearchWindowEntry::kShown) << "arrived; the choice comes next frame";
  list.Update();
  EXPECT_EQ(list.Entry(1).state, SearchWindowEntry::kSelecting);
  list.Deselect(1);  // let go during the move: taken up after it
  for (int i = 0; i < 5; ++i) list.Update();
  EXPECT_EQ(list.Entry(1).state, SearchWindowEntry::kSelected);
  EXPECT_EQ(static_cast<int32_t>(list.Entry(1).selectOffset.position), 15);
  list.Update();
  EXPECT_EQ(list.Entry(1).state, SearchWindowEntry::kDeselecting);
  for (int i = 0; i < 5; ++i) list.Update();
  EXPECT_EQ(list.Entry(1).state, SearchWindowEntry::kShown);
  EXPECT_EQ(static_cast<int32_t>(list.Entry(1).selectOffset.position), 0);
  list.Select(5);  // not a row in use
  list.Update();
  EXPECT_EQ(list.GetState(), SearchWindowList::kShown);
}

TEST(SearchWindowList, GreyChipsOfTheFirstThreeKindsAreOpaqueWhateverTheirFade) {
  FakeSheets fakes;
  NetResourceSlots slots;
  slots.listSheet = fakes.Sheet(0);
  FakeQuadSink sink;
  NetSheetPainter sheets(slots, sink);
  SearchWindowList list;
  list.Open(4);  // kinds 2, 0, 1, 3
  list.Update();
  list.Update();
  list.Draw(sheets, true);
  ASSERT_EQ(sink.quads.size(), 4u);
  for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(sink.quads[static_cast<size_t>(n)].colour, kSearchChipGrey) << n;
  EXPECT_EQ(sink.quads[3].colour >> 24, 0u) << "kind 3 still waits, transparent";
  sink.quads.clear();
  list.Draw(sheets, false);
  EXPECT_LT(sink.quads[0].colour >> 24, 255u) << "row 0 is fading in";
  EXPECT_EQ(sink.quads[0].x, 100 + 15) << "half way there";
  slots.listSheet = nullptr;
  sink.quads.clear();
  list.Draw(sheets, false);
  EXPECT_TRUE(sink.quads.empty()) << "nothing without the chips sheet";
}

TEST(MatchingWinList, ACloseWhileOpeningWaitsAndDimmedLinesAreHalfAsOpaque) {
  MatchingWinList list;
  list.Open(3, {"Host: Aki", "Rule: casual", std::string(60, 'x')});
  EXPECT_EQ(list.Entry(2).text.size(), kMatchingLineChars);
  list.Close();
  EXPECT_EQ(FramesIn(list, MatchingWinList::kOpening), 8) << "every line arrives first";
  list.Update();
  EXPECT_EQ(list.GetState(), MatchingWinList::kClosing);
  list.Open(2, {"Host: Aki"});
  FramesIn(list, MatchingWinList::kOpening);
  EXPECT_EQ(list.Entry(1).text, "") << "a missing line is empty";
  list.Highlight(0);
  FakeNetTextFonts fonts;
  list.Draw(fonts);
  ASSERT_EQ(fonts.draws.size(), 2u);
  EXPECT_EQ(fonts.draws[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(fonts.draws[1].colour, 0x7FFFFFFFu);
  EXPECT_EQ(fonts.draws[1].y, 134);
  list.ClearHighlight();
  fonts.draws.clear();
  list.Draw(fonts);
  EXPECT_EQ(fonts.draws[1].colour, 0xFFFFFFFFu);
}

class SearchListsPicture : public gfx::GfxDeviceTest {
 protected:
  void TearDown() override {
    set_.resources.ResetAll();
    gfx::UnloadAllBMFonts();
    gfx::GfxDeviceTest::TearDown();
  }
  gfx::DemoDataRoot demo_;
  net_menu_fakes::NoMusic music_;
  PlainNetMenuResourceHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
};

TEST_F(SearchListsPicture, EightChipsOneChosenAndThreeMatchingLinesOneLit) {
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
  set_.resources.StepList() = {6};
  set_.resources.LoadInCaller(false, false);
  ASSERT_NE(set_.resources.Slots().listSheet, nullptr);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  SearchWindowList chips;
  chips.Open(kSearchListRows);
  chips.Select(3);
  MatchingWinList lines;
  lines.Open(3, {"Host: Aki", "Casual, 2 rounds", "Ping 42ms"});
  lines.Highlight(1);
  for (int i = 0; i < 30; ++i) {
    chips.Update();
    lines.Update();
  }
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  chips.Draw(set_.sheets, false);
  auto expect = [this](const char* name) {
    const std::vector<uint32_t> screen = RenderScreen();
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                        std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/" + name),
              0)
        << name;
  };
  expect("net_search_chips.png");
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  lines.Draw(set_.fonts);
  expect("net_matching_lines.png");
}

}  // namespace
}  // namespace netwidgets

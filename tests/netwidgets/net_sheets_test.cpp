/*
 * Checks the sheet painter without a graphics device: the drawers get fake sheets and a sink that
 * records their quads, and the tests compare where a quad lands and which cell it is cut from. The
 * fixture fills the slots after the painter is made, and one test empties some of them later, so
 * the painter has to look a slot up when it draws. The quads stay in drawing order, which several
 * checks rely on: numbers are drawn from their last digit to their first. The rectangle table and
 * the width functions need no painter and are tested alone.
 */
#include "netwidgets/net_sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_quads.h"
#include "netwidgets/net_resources.h"

namespace netwidgets {
namespace {

class NetSheets : public ::testing::Test {
 protected:
  NetSheets() {
    for (int i = 0; i < kNetIconSheetCount; ++i) slots.iconSheets[static_cast<size_t>(i)] = fake.Sheet(i);
    slots.frameRateIcons = fake.Sheet(5);
    slots.roomIconSheet = fake.Sheet(6);
    slots.systemFontSheet = fake.Sheet(7);
    slots.listSheet = fake.Sheet(8);
    slots.stageSample = fake.Sheet(9);
  }
  // The digits drawn, left to right, as the characters of their cells.
  std::string DrawnDigits() const {
    // Sorted as a copy, so the sink keeps its drawing order for checks such as front() being the
    // right-most digit.
    std::vector<FakeQuad> q = sink.quads;
    std::sort(q.begin(), q.end(), [](const FakeQuad& a, const FakeQuad& b) { return a.x < b.x; });
    std::string s;
    for (const FakeQuad& d : q) {
      if (d.sw != 18) continue;
      // Cells are 18 pixels wide, so 126 is cell 7 and gives '7'; cell 10 (180) is the comma and
      // cell 13 (234) the dash.
      s += d.sx == 180 ? ',' : d.sx == 234 ? '-' : static_cast<char>('0' + d.sx / 18);
    }
    return s;
  }

  FakeSheets fake;
  NetResourceSlots slots;
  FakeQuadSink sink;
  // Declared after slots and sink, since members are made in that order and the painter is handed
  // both.
  NetSheetPainter painter{slots, sink};
};

TEST(NetRects, TheTableHoldsItsRowsInOrder) {
  struct Row {
    int32_t i;
    NetRect r;
  };
  for (const Row& row : {Row{0, {368, 144, 128, 48}}, Row{38, {384, 440, 272, 8}}, Row{102, {128, 96, 32, 32}},
                         Row{179, {0, 32, 32, 32}}, Row{189, {64, 64, 32, 32}}, Row{190, {0, 0, 16, 32}}}) {
    const NetRect r = NetRectAt(row.i);
    EXPECT_EQ(r.x, row.r.x) << row.i;
    EXPECT_EQ(r.y, row.r.y) << row.i;
    EXPECT_EQ(r.w, row.r.w) << row.i;
    EXPECT_EQ(r.h, row.r.h) << row.i;
  }
  // 190 is the last row: an index just past it or below zero gives a rectangle without width.
  EXPECT_EQ(NetRectAt(191).w, 0);
  EXPECT_EQ(NetRectAt(-1).w, 0);
}

TEST(NetRatingDigits, Widths) {
  struct Case {
    int32_t value, number, rating;
  };
  // Every character takes 9 pixels, separators included: 1000000 is 7 digits and 2 commas, so 81.
  // A negative count is as wide as one digit, while a negative rating takes the 45 of its
  // placeholder.
  for (const Case c : {Case{0, 9, 9}, Case{9, 9, 9}, Case{10, 18, 18}, Case{999, 27, 27}, Case{1000, 45, 45},
                       Case{1000000, 81, 81}, Case{-1, 9, 45}, Case{-500, 9, 45}})
  {
    EXPECT_EQ(GetRatingNumberWidth(c.value), c.number) << c.value;
    EXPECT_EQ(GetRatingValueWidth(c.value), c.rating) << c.value;
  }
}

TEST_F(NetSheets, APointCountDrawsItsDigitsAndSeparatorsInItsBand) {
  painter.DrawRatingNumber(100, 50, 1234567, 0xFFFFFFFF, 5, false, true);
  EXPECT_EQ(DrawnDigits(), "1,234,567");
  for (const FakeQuad& q : sink.quads) EXPECT_EQ(q.sy, 36);
  // The right-most digit ends the width: 9 cells of 9 pixels.
  EXPECT_EQ(sink.quads.front().x, 100 + GetRatingNumberWidth(1234567) - 9);
  EXPECT_EQ(sink.quads.back().x, 100);
}

TEST_F(NetSheets, APointCountWithItsBadgeStartsItsDigits48Right) {
  // The badge is recorded before the digit and sits 2 pixels below the y passed in.
  painter.DrawRatingNumber(100, 50, 7, 0xFFFFFFFF, 5, true, true);
  ASSERT_EQ(sink.quads.size(), 2u);
  EXPECT_EQ(sink.quads[0].sx, 198);
  EXPECT_EQ(sink.quads[0].y, 52);
  EXPECT_EQ(sink.quads[1].x, 148);
}

TEST_F(NetSheets, RatingsDrawTheirGradesBandAndNegativeOnesADashedPlaceholder) {
  painter.DrawRatingValue(0, 0, -1, 0xFFFFFFFF, 5, false);
  EXPECT_EQ(DrawnDigits(), "-,---");
  EXPECT_EQ(sink.quads.back().x, 0);  // 45 pixels wide from x
  for (const FakeQuad& q : sink.quads) EXPECT_EQ(q.sy, 0);
  sink.quads.clear();
  painter.DrawRatingValue(0, 0, 1650, 0xFFFFFFFF, 5, false);
  EXPECT_EQ(DrawnDigits(), "1,650");
  for (const FakeQuad& q : sink.quads) EXPECT_EQ(q.sy, 18);
  sink.quads.clear();
  // Here x is the right edge: five cells of 9 span 255 to 300, so the first quad, the last digit,
  // starts at 291.
  painter.DrawRatingRightAligned(300, 0, 1900, 0xFFFFFFFF, 5);
  EXPECT_EQ(DrawnDigits(), "1,900");
  EXPECT_EQ(sink.quads.front().x, 300 - 9);
  EXPECT_EQ(sink.quads.front().sy, 72);
}

TEST_F(NetSheets, IconsOutOfRangeDrawNothing) {
  // One good icon comes first, so the count of 1 at the end shows that the sink records and that
  // the calls in between added nothing.
  painter.DrawNetworkIcon(nullptr, 0, 0, 2, 3, 0xFFFFFFFF, 1);
  ASSERT_EQ(sink.quads.size(), 1u);
  EXPECT_EQ(sink.quads[0].sx, 96);
  EXPECT_EQ(sink.quads[0].sy, 32);
  for (auto [kind, variant] : {std::pair{2, -1}, std::pair{10, 0}, std::pair{-1, 0}, std::pair{0, 4}})
    painter.DrawNetworkIcon(nullptr, 0, 0, kind, variant, 0xFFFFFFFF, 1);
  painter.DrawNetworkIconRect(0, 0, 12, 0xFFFFFFFF, 1);
  painter.DrawStatusIconByKind(0, 0, 28, 0xFFFFFFFF, 1);
  painter.DrawListChip(0, 0, 8, 0xFFFFFFFF);
  // The sheet is there, so only the index, one past the table, can stop this draw.
  painter.DrawAtlasTableRect(0, 0, fake.Sheet(1), 191, 0xFFFFFFFF, 1);
  EXPECT_EQ(sink.quads.size(), 1u);
}

TEST_F(NetSheets, StatusIconsReturnTheirAdvanceWhateverTheyDraw) {
  // The advance is x plus the icon's 32 pixels even when nothing is drawn, so a row of icons keeps
  // its spacing.
  EXPECT_EQ(painter.DrawStatusIcon32(10, 0, 7, 0, 0xFFFFFFFF, 1), 42);
  EXPECT_EQ(painter.DrawStatusIcon32(10, 0, 6, 1, 0xFFFFFFFF, 1), 42);
  EXPECT_TRUE(sink.quads.empty());
  EXPECT_EQ(painter.DrawStatusIcon32(10, 0, 5, 0, 0xFFFFFFFF, 1), 42);
  EXPECT_EQ(sink.quads.back().sx, 0);
  EXPECT_EQ(painter.DrawStatusIcon32(10, 0, 2, 1, 0xFFFFFFFF, 1), 42);
  EXPECT_EQ(sink.quads.back().sx, 96);
  EXPECT_EQ(sink.quads.back().sy, 208);
  EXPECT_EQ(painter.DrawStatusIcon16(10, 0, 4, 0xFFFFFFFF, 1), 26);
  EXPECT_EQ(sink.quads.back().sx, 16);
  EXPECT_EQ(sink.quads.back().sy, 32);
  // The pair: level kind 1 is level 0 (cell 1), status -1 draws nothing.
  sink.quads.clear();
  // The pair advances by 38 even with its status missing; the level alone is drawn, 2 pixels left
  // of x.
  EXPECT_EQ(painter.DrawStatusIconPair(100, 0, -1, 0, 0xFFFFFFFF, 1, 1, true), 138);
  ASSERT_EQ(sink.quads.size(), 1u);
  EXPECT_EQ(sink.quads[0].x, 98);
  EXPECT_EQ(sink.quads[0].sx, 16);
}

TEST_F(NetSheets, ADrawerWithoutItsSheetDrawsNothing) {
  slots.systemFontSheet = nullptr;
  // Kind 1, variant 1 needs this sheet; the other icon sheets stay loaded and must not stand in
  // for it.
  slots.iconSheets[2] = nullptr;
  painter.DrawRatingValue(0, 0, 1234, 0xFFFFFFFF, 5, true);
  painter.DrawNetworkIcon(nullptr, 0, 0, 1, 1, 0xFFFFFFFF, 1);
  EXPECT_TRUE(sink.quads.empty());
}

TEST_F(NetSheets, StageSamplesAreCutFromTheirGrid) {
  // Numbers outside the grid still draw, unlike the icons: 90 lands in row 15 and -3 in row 0.
  painter.DrawStageSample(640, 10, 90, 0xFFFFFFFF, 1);
  painter.DrawStageSample(640, 10, -3, 0xFFFFFFFF, 1);
  painter.DrawStageSample(640, 10, 17, 0xFFFFFFFF, 1);
  ASSERT_EQ(sink.quads.size(), 3u);
  EXPECT_EQ(sink.quads[0].sx, 512);
  EXPECT_EQ(sink.quads[0].sy, 64 * 15);
  EXPECT_EQ(sink.quads[1].sy, 0);
  EXPECT_EQ(sink.quads[2].sy, 64);
  EXPECT_EQ(sink.quads[2].x, 384);
}

TEST_F(NetSheets, ANineSliceFrameWithoutMiddleHeightStacksItsTopAndBottom) {
  const int32_t rows[9] = {42, 43, 44, 45, 46, 47, 48, 49, 50};
  // The top and bottom rows take 32 each and use up the 64, so the three middle pieces are left
  // out and quad 3 is already the bottom left.
  painter.DrawNineSliceFrame(100, 1248, 64, fake.Sheet(3), rows, 0xFFFFFFFF);
  ASSERT_EQ(sink.quads.size(), 6u);
  EXPECT_EQ(sink.quads[0].y, 100);
  EXPECT_EQ(sink.quads[3].y, 132);
  EXPECT_EQ(sink.quads[1].x, 512);
  EXPECT_EQ(sink.quads[1].w, 1248 - 32 - 512);
  EXPECT_EQ(sink.quads[2].x, 1248 - 32);
  sink.quads.clear();
  painter.DrawNineSliceFrame(100, 1248, 200, fake.Sheet(3), rows, 0xFFFFFFFF);
  // A height of 200 leaves 136 for the middle, so all nine pieces are drawn row by row: quad 4 is
  // the centre and quad 6 the bottom left, at 268.
  ASSERT_EQ(sink.quads.size(), 9u);
  EXPECT_EQ(sink.quads[4].h, 200 - 32 - 32);
  EXPECT_EQ(sink.quads[6].y, 100 + 32 + 136);
  for (const FakeQuad& q : sink.quads) EXPECT_EQ(q.layer, 798);
}

}  // namespace
}  // namespace netwidgets

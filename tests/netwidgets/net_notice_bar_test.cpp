/*
 * Checks the notice bar, which shows one line of text taken from a key table row by kind, or given
 * by the caller. Update takes the bar through closed, opening, shown and closing, and Draw sends
 * its glyphs and quads to fakes that record them. An open bar ignores further Open and OpenText
 * calls, so tests that reuse it close it and run it until closed first. The fake font is ten
 * pixels a character, which makes widths and scroll distances easy to work out.
 */
#include "netwidgets/net_notice_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_quads.h"
#include "netwidgets/net_text_cells.h"
#include "support/fake_net_fonts.h"

namespace netwidgets {
namespace {

// The value is public so that a test can change the delay while the bar is open.
struct Delay final : NetInputDelaySource {
  uint8_t InputDelay() const override { return value; }
  uint8_t value = 3;
};

// GuideSheet takes no arguments and so cannot reach a fixture member; its sheet therefore lives at
// namespace scope.
FakeSheets g_guide;
gfx::DxTexHandle GuideSheet() { return g_guide.Sheet(0); }

class NoticeBar : public ::testing::Test {
 protected:
  NoticeBar() {
    std::string key;
    // Rows 16 and 17 hold the text before and after the delay number, and each other row names
    // itself, so a wrong row shows up in the text. The 91 rows cover row 88, the highest that the
    // kind cases below expect.
    for (int32_t r = 0; r < 91; ++r) key += r == 16 ? "Delay: \r\n" : r == 17 ? " frames\r\n" : "key " + std::to_string(r) + "\r\n";
    cells.LoadTableFromImage(kKeyTable, key.data(), key.size());
  }
  // The x the last glyph line was drawn at.
  int32_t LineX() const { return fonts.draws.empty() ? -1 : fonts.draws.back().x; }
  // Clearing both recordings first means that a test sees only what this one frame drew.
  void Frame() {
    fonts.draws.clear();
    quads.quads.clear();
    bar.Update();
    bar.Draw();
  }

  FakeNetTextFonts fonts;
  NetworkText text{fonts};
  FakeQuadSink quads;
  NetworkMenuTextCells cells;
  Delay delay;
  CNoticeBar bar{text, quads, cells, delay, GuideSheet};
};

TEST(NoticeKinds, KindsMapOntoKeyRows) {
  struct Case {
    int32_t kind, row;
  };
  // The mapping is not a fixed offset: 3 stays 3, 4 becomes 5, 41 jumps to 47, and 67 goes back to
  // 79 after 66 gave 82. Kinds on either side of 0 to 69 give -1.
  for (const Case c : {Case{0, 0}, Case{3, 3}, Case{4, 5}, Case{40, 41}, Case{41, 47}, Case{55, 61}, Case{56, 63},
                       Case{65, 72}, Case{66, 82}, Case{67, 79}, Case{68, 87}, Case{69, 88}, Case{70, -1}, Case{-1, -1}})
    EXPECT_EQ(NoticeKindRow(c.kind), c.row) << c.kind;
}

TEST_F(NoticeBar, ANumberKindComposesTheInputDelayBetweenItsTwoRows) {
  bar.Open(15, 100, true, 0);
  // Kind 15 maps to row 16, so the line is row 16, the delay and row 17: 15 characters, 150
  // pixels.
  EXPECT_EQ(bar.CurrentText(), "Delay: 3 frames");
  EXPECT_EQ(bar.numberTextWidth(), 150);
  // Composed at draw time: a changed delay shows at once.
  delay.value = 4;
  EXPECT_EQ(bar.CurrentText(), "Delay: 4 frames");
  bar.Close();
  bar.RunUntilClosed();
  // Kind 14 uses row 15 alone. Without a number to compose, the number text width is 0.
  bar.Open(14, 100, true, 0);
  EXPECT_EQ(bar.CurrentText(), "key 15");
  EXPECT_EQ(bar.numberTextWidth(), 0);
}

TEST_F(NoticeBar, OpensInOneUpdateStaysShownAndClosesInOne) {
  bar.Open(2, 100, true, 0);
  EXPECT_EQ(bar.state(), CNoticeBar::kOpening);
  bar.Open(5, 100, true, 0);  // ignored while open
  EXPECT_EQ(bar.kind(), 2);
  Frame();
  EXPECT_EQ(bar.state(), CNoticeBar::kShown);
  for (int i = 0; i < 1000; ++i) bar.Update();
  EXPECT_EQ(bar.state(), CNoticeBar::kShown);
  // The counter starts once the bar is shown: the update that finished the opening is not in the
  // 1000.
  EXPECT_EQ(bar.frameCounter(), 1000);
  bar.Close();
  // isOpen turns false as soon as Close is called, while the state reaches kClosed only with the
  // next update.
  EXPECT_FALSE(bar.isOpen());
  Frame();
  EXPECT_TRUE(fonts.draws.empty());  // the closing frames draw nothing
  EXPECT_EQ(bar.state(), CNoticeBar::kClosed);
  EXPECT_TRUE(bar.Reshow());
  EXPECT_EQ(bar.state(), CNoticeBar::kOpening);
  EXPECT_FALSE(bar.Reshow());
}

TEST_F(NoticeBar, AQueuedKindClosesAndReopensTheBarWithItsLayerStyleAndMode) {
  // Layer, style and mode differ from what the other tests pass, so the checks after the reopening
  // prove that they were carried over.
  bar.Open(2, 120, false, 2);
  bar.SkipAnimation();
  for (int i = 0; i < 10; ++i) bar.Update();
  bar.QueueKind(7);
  // The first update only starts the closing; the second ends it and opens the bar again with kind
  // 7, the counter back at 0.
  bar.Update();
  EXPECT_EQ(bar.state(), CNoticeBar::kClosing);
  bar.Update();
  EXPECT_EQ(bar.state(), CNoticeBar::kOpening);
  EXPECT_EQ(bar.kind(), 7);
  EXPECT_EQ(bar.layer(), 120);
  EXPECT_FALSE(bar.stripStyle());
  EXPECT_EQ(bar.mode(), 2);
  EXPECT_EQ(bar.frameCounter(), 0);
}

TEST_F(NoticeBar, AShortLineEndsLeftOfTheRightEdgeOnItsFramedBar) {
  bar.Open(2, 100, true, 0);
  Frame();
  // "key 2" is 50 wide; right alignment ends it 64 left of 1280.
  EXPECT_EQ(LineX(), 1280 - 64 - 50);
  EXPECT_EQ(fonts.draws.back().slot, 3);
  // The middle quad lies exactly behind the line, starting at 1280 - 64 - 50 = 1166 and 50 wide.
  ASSERT_EQ(quads.quads.size(), 3u);
  EXPECT_EQ(quads.quads[1].x, 1166);
  EXPECT_EQ(quads.quads[1].w, 50);
  EXPECT_EQ(quads.quads[1].y, 688);
}

TEST_F(NoticeBar, AWideLineHoldsAt40For120FramesThenScrollsAPixelAFrame) {
  bar.OpenText(std::string(130, 'w'));  // 1300 pixels: distance 1300 - 1176
  Frame();
  EXPECT_EQ(LineX(), 40);
  ASSERT_EQ(quads.quads.size(), 2u);  // the full-width strip
  EXPECT_EQ(quads.quads[0].w, 1216);
  int32_t frame = bar.frameCounter();
  // At a count of 120 the line still stands at 40; the next frame is the first to move it, to 39.
  while (frame < 120) {
    Frame();
    frame = bar.frameCounter();
  }
  EXPECT_EQ(LineX(), 40);
  Frame();
  EXPECT_EQ(LineX(), 39);
  // The remaining 123 pixels take fewer than 200 frames, so the line has stopped at 40 - 124 =
  // -84.
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(LineX(), 40 - 124);  // held at the end of its distance
  // Hiding and showing again starts the cycle over.
  bar.SetHidden(true);
  bar.SetHidden(false);
  Frame();
  EXPECT_EQ(LineX(), 40);
}

TEST_F(NoticeBar, ALineBetween1177And1200WideMovesTo40WithoutScrolling) {
  // 119 characters are 1190 pixels: too wide for the framed bar, so the two-quad strip is drawn,
  // but not wide enough to scroll.
  bar.OpenText(std::string(119, 'w'));
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_EQ(LineX(), 40);
  EXPECT_EQ(quads.quads.size(), 2u);
}

TEST_F(NoticeBar, TheHeaderKeepsDrawingWhileTheLineIsHidden) {
  bar.OpenTextWithHeader("line", "header");
  EXPECT_EQ(bar.layer(), 210);
  // With a header the opening takes seven updates instead of the one a plain bar needs.
  for (int i = 0; i < 6; ++i) bar.Update();
  EXPECT_EQ(bar.state(), CNoticeBar::kOpening);  // the header slides 7 frames
  bar.Update();
  EXPECT_EQ(bar.state(), CNoticeBar::kShown);
  bar.SetHidden(true);
  Frame();
  // Hiding drops only the line, so the single draw left is the header.
  ASSERT_EQ(fonts.draws.size(), 1u);
  EXPECT_EQ(fonts.draws[0].text, "header");
  EXPECT_EQ(fonts.draws[0].x, 644);
  bar.Close();
  bar.RunUntilClosed();
  EXPECT_EQ(bar.state(), CNoticeBar::kClosed);
}

TEST_F(NoticeBar, AnOwnTextReplacesTheKindAndAnAbsentRowDrawsNothing) {
  bar.OpenText("mine");
  EXPECT_EQ(bar.CurrentText(), "mine");
  bar.OpenText("other");  // ignored while open
  EXPECT_EQ(bar.CurrentText(), "mine");
  bar.Close();
  bar.RunUntilClosed();
  // Kind 70 has row -1 and thus no text; the bar then draws no background either.
  bar.Open(70, 100, true, 0);
  Frame();
  EXPECT_TRUE(fonts.draws.empty());
  EXPECT_TRUE(quads.quads.empty());
}

TEST_F(NoticeBar, TheKindListKeepsSixteen) {
  for (int32_t k = 0; k < 20; ++k) bar.AddKind(k);
  // The first sixteen kinds are kept and later ones dropped, so index 15 holds 15. Reading past
  // the end gives 0, which looks the same as kind 0, so check KindCount first.
  EXPECT_EQ(bar.KindCount(), kNoticeKindListSize);
  EXPECT_EQ(bar.KindAt(15), 15);
  EXPECT_EQ(bar.KindAt(16), 0);
}

TEST_F(NoticeBar, BoundedLoopsEndWhenTheBarNeverGetsThere) {
  bar.Open(2, 100, true, 0);
  bar.SkipAnimation();
  // RunUntilClosed does not close the bar itself: a caller has to call Close first, or it spends
  // the whole bound and leaves the bar shown.
  bar.RunUntilClosed();  // shown, never closed: stops at its bound
  EXPECT_EQ(bar.state(), CNoticeBar::kShown);
  EXPECT_EQ(bar.frameCounter(), 65535);
}

}  // namespace
}  // namespace netwidgets

/*
 * Checks the numbers shown beside labels in the network menus: first the plain formatters with
 * their limits, then the drawers that place a value and its label. The fixture loads label rows
 * from temporary CSV files and draws through a fake font, so the tests read back the text and x
 * position of each draw. The digit grouping flag is shared text state that a count drawer changes,
 * so the order of calls matters.
 */
#include "netwidgets/net_value_text.h"

#include <gtest/gtest.h>

#include <string>

#include "netwidgets/net_widget_set.h"
#include "support/fake_net_fonts.h"
#include "support/temp_game_folder.h"

namespace netwidgets {
namespace {

// The size is the room the formatter is told it has, and must stay within the real 32 bytes. The
// starting text would show through if nothing were written.
std::string Padded(int32_t value, size_t size = 32) {
  char buf[32] = "unchanged";
  FormatPaddedCount(buf, size, value);
  return buf;
}

TEST(NetValueFormats, PaddedCounts) {
  EXPECT_EQ(Padded(-1), "-,---");
  EXPECT_EQ(Padded(42), "   42");
  // Padding fills up to five characters; longer texts are not cut.
  EXPECT_EQ(Padded(12345), "12,345");
  EXPECT_EQ(Padded(12345, 4), "");
  // Room for the grouped text but not its spaces: the text alone.
  EXPECT_EQ(Padded(42, 4), "42");
  // Five characters and the NUL fill the six bytes exactly, so the padding stays.
  EXPECT_EQ(Padded(0, 6), "    0");
}

TEST(NetValueFormats, TimesRatesAndTotals) {
  struct Case {
    int32_t frames;
    const char* text;
  };
  // At 60 frames a second, 3661 frames are 61 seconds and one frame; the last field is hundredths,
  // 1 x 100 / 60 = 1. Likewise 59 frames give 98. Zero and anything above 360000 frames show the
  // same ceiling text.
  for (const Case c : {Case{0, "99:59:99"}, Case{3661, "01:01:01"}, Case{360000, "100:00:00"},
                       Case{360001, "99:59:99"}, Case{59, "00:00:98"}}) {
    char t[16];
    FormatNetTime(t, sizeof t, c.frames);
    EXPECT_STREQ(t, c.text) << c.frames;
  }
  struct Rate {
    uint32_t total, part;
    const char* text;
  };
  // A zero total gives 0 without dividing, a part above the total is held at 100, and 2 of 3 is
  // cut to 66. In the last case the part times 100 exceeds 32 bits, so the sum needs a wider type.
  for (const Rate r : {Rate{0, 5, "0"}, Rate{3, 7, "100"}, Rate{3, 2, "66"}, Rate{4000000000u, 3999999999u, "99"}}) {
    char t[8];
    FormatPercent(t, sizeof t, r.total, r.part);
    EXPECT_STREQ(t, r.text) << r.total << "/" << r.part;
  }
  EXPECT_EQ(ClampBigCount(100000000000LL), 99999999999LL);
  EXPECT_EQ(ClampBigCount(-3), 0);
}

class NetValues : public ::testing::Test {
 protected:
  NetValues() {
    folder.Put("grpdat/Network/csv/rank_match.csv", Rows(24, "L"));
    folder.Put("grpdat/Network/csv/ranking.csv", Rows(51, "R"));
    // The step list must be set before loading, since it selects what is loaded.
    set.resources.StepList() = {20};
    set.resources.LoadInCaller(false, false);
    fonts.draws.clear();
  }
  static std::string Rows(int n, const std::string& prefix) {
    std::string s;
    for (int i = 0; i < n; ++i) s += prefix + std::to_string(i) + "\r\n";
    return s;
  }
  // What the number text drew last.
  std::string LastText() const { return fonts.draws.empty() ? "" : fonts.draws.back().text; }

  // Members are built in this order and destroyed in reverse: the text needs the fonts, the set
  // needs the music, host and pictures, and the values need both the text and the set.
  TempGameFolder folder;
  FakeNetTextFonts fonts;
  NetworkText text{fonts};
  struct Silent final : MenuMusic {
    bool IsLocked() override { return false; }
    int32_t PlayingTrack() override { return -1; }
    int32_t CurrentTrack() override { return -1; }
    void StopAndFree() override {}
    void Play(int32_t) override {}
    void Stop() override {}
    bool IsValidTrack(int32_t track) override { return InMenuTrackRange(track); }
  } music;
  PlainNetMenuResourceHost host;
  GfxPictureSource pictures;
  NetworkWidgetSet set{music, host, pictures};
  NetValueText values{text, set.resources};
};

TEST_F(NetValues, CountsAreClampedAndGroupedThenGroupingIsOff) {
  values.DrawSmallCount(0, 0, 1000, 1);
  EXPECT_EQ(LastText(), "999");
  text.State().digitGrouping = true;
  values.DrawCount(0, 0, 1234567, 1);
  EXPECT_EQ(LastText(), "999,999");
  // Switched off after the call, not put back.
  EXPECT_FALSE(text.State().digitGrouping);
  values.Draw8Digit(0, 0, -5, 1);
  EXPECT_EQ(LastText(), "0");
  values.DrawBigCountText(0, 0, 100000000000LL);
  // No commas here, because the count drawn earlier left grouping off.
  EXPECT_EQ(LastText(), "99999999999");
  values.DrawTimeText(0, 0, 3661);
  EXPECT_EQ(LastText(), "01:01:01");
}

TEST_F(NetValues, ACountAndItsLabelReturnBothWidthsAndTheGap) {
  // "12" is 20 wide, "L15" (label 0) 30 wide in the fake font.
  EXPECT_EQ(values.DrawCountMax999999(100, 5, 12, 7, 1), 20 + 7 + 30);
  ASSERT_GE(fonts.draws.size(), 2u);
  EXPECT_EQ(fonts.draws.back().text, "L15");
  EXPECT_EQ(fonts.draws.back().x, 127);
  fonts.draws.clear();
  values.DrawCountLabelRightAligned(500, 5, 12, 1, 8, 1);
  // The x given is the right end of the label, so both widths must be known before the number is
  // drawn: it starts at 442.
  EXPECT_EQ(fonts.draws.front().x, 500 - 30 - 20 - 8);
  EXPECT_EQ(fonts.draws.back().text, "L16");
}

TEST_F(NetValues, AWinRecordLineReturnsItsWidthLessTheFirstGap) {
  const int32_t w = values.DrawWinRecordLine(100, 0, 10, 4, 8, 1);
  ASSERT_FALSE(fonts.draws.empty());
  const FakeDraw& last = fonts.draws.back();
  const int32_t end = last.x + static_cast<int32_t>(last.text.size()) * 10;
  // The end is the last draw's x plus 10 pixels a character. Taking off the start, 100, and one
  // gap of 8 leaves the width returned.
  EXPECT_EQ(w, end - 100 - 8);
  EXPECT_EQ(fonts.draws.front().text, "40");
}

TEST_F(NetValues, ARateUsesTheRateLabelUnlessItIsChanged) {
  values.DrawPercentWithLabel(0, 0, 3, 7, 8, 1);
  EXPECT_EQ(fonts.draws[0].text, "100");
  EXPECT_EQ(fonts.draws.back().text, "R48");  // label 3
  // The index is kept in the object and applies to later calls until it is set again.
  values.SetRateLabelIndex(7);
  values.DrawPercentWithLabel(0, 0, 3, 7, 8, 1);
  EXPECT_EQ(fonts.draws.back().text, "R50");
  EXPECT_STREQ(values.Label(11), "");
}

}  // namespace
}  // namespace netwidgets

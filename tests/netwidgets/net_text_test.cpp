/*
 * Checks the path of a network text from its string to the font calls: splitting at percent tags,
 * measuring and drawing along a pen, and formatting numbers, pings and dates. A fake font records
 * the draws, so positions and widths can be worked out by hand at 10 pixels a glyph and 32 an
 * icon. The style tests then follow the shared text state through marking, applying and restoring,
 * where the order of the steps decides the result.
 */
#include "netwidgets/net_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netwidgets/net_text_style.h"
#include "support/fake_net_fonts.h"

namespace netwidgets {
namespace {

// What a text draws, written "seg:abc" and "icon:6".
std::vector<std::string> Pieces(const char* text, bool raw = false) {
  std::vector<std::string> out;
  // A token holds only an offset and a length into the source, so the text must outlive its
  // tokens.
  for (const NetTextToken& t : TokenizeNetworkText(text, std::strlen(text), raw)) {
    if (t.kind == NetTextToken::kIcon) out.push_back("icon:" + std::to_string(t.icon));
    else out.push_back("seg:" + std::string(text + t.begin, t.length));
  }
  return out;
}

TEST(NetworkTextTags, SplitIntoSegmentsAndGradeIcons) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  // Percent signs pair up from the left. In the third case the second sign closes COLOR_F and the
  // third opens COLOR_S+, so two tags side by side need nothing between them.
  const Case cases[] = {
      {"abc%COLOR_A+%def", {"seg:abc", "icon:6", "seg:def"}},
      {"%COLOR_EX%", {"icon:9"}},
      {"%COLOR_F%%COLOR_S+%", {"icon:0", "icon:8"}},
      {"abc%def", {"seg:abc"}},            // unterminated: the rest is dropped
      {"abc%%def", {"seg:abc", "seg:def"}},  // the empty tag draws nothing
      {"%color_a%x", {"seg:x"}},           // names are case-sensitive
      {"%COLOR_A%", {"icon:5"}},
      {"%COLOR_A %", {}},                  // byte for byte
      {"%OK%go", {"seg:go"}},              // button tags are not grade tags
      {"50%", {"seg:50"}},
      {"%", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.text), c.pieces) << c.text;
  EXPECT_EQ(Pieces("a%COLOR_A%b", true), std::vector<std::string>({"seg:a%COLOR_A%b"}));
}

TEST(NetworkTextTags, GradeNamesAreTheTenInOrder) {
  for (int32_t k = 0; k < kGradeTagCount; ++k) {
    const char* name = GradeTagName(k);
    ASSERT_NE(name, nullptr);
    // The lookup must invert the name list, since the index it returns is also the icon number
    // that is drawn.
    EXPECT_EQ(FindGradeTag(name, std::strlen(name)), k);
  }
  EXPECT_EQ(GradeTagName(10), nullptr);
  // The length bounds the comparison, not the NUL: the first seven bytes are COLOR_A, grade 5,
  // although the string goes on with a plus sign.
  EXPECT_EQ(FindGradeTag("COLOR_A+", 7), 5);  // a prefix names the shorter grade only
  EXPECT_EQ(FindGradeTag("COLOR_EXX", 9), -1);
}

TEST(NetworkText, DrawsSegmentsAndIconsAlongThePen) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  // The pen runs 100, 130, 162 and ends at 192; the call returns the distance moved, 92, not the
  // end position.
  EXPECT_EQ(text.DrawNetworkText(100, 50, "abc%COLOR_A+%def", 10), 30 + 32 + 30);
  ASSERT_EQ(fonts.draws.size(), 3u);
  EXPECT_EQ(fonts.draws[0].what, "glyph");
  EXPECT_EQ(fonts.draws[0].x, 100);
  EXPECT_EQ(fonts.draws[1].what, "icon");
  EXPECT_EQ(fonts.draws[1].icon, 6);
  EXPECT_EQ(fonts.draws[1].x, 130);
  EXPECT_EQ(fonts.draws[1].y, 46);  // icons sit 4 pixels higher
  EXPECT_EQ(fonts.draws[2].x, 162);
  EXPECT_EQ(fonts.draws[2].text, "def");
}

TEST(NetworkText, MeasuringDrawsNothing) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  EXPECT_EQ(text.GetNetworkTextWidth("%COLOR_EX%"), 32);
  EXPECT_EQ(text.GetNetworkTextWidth("%COLOR_EX%%COLOR_EX%"), 64);
  // A closed tag that names no grade takes no width, just as it draws nothing.
  EXPECT_EQ(text.GetNetworkTextWidth("%color_ex%"), 0);
  EXPECT_EQ(text.GetNetworkTextWidth(nullptr), 0);
  EXPECT_TRUE(fonts.draws.empty());
}

TEST(NetworkText, RawTextDrawsAsTyped) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  text.SetRawText(true);
  EXPECT_TRUE(fonts.typed);
  // Ten characters at 10 pixels each: the percent signs count as glyphs and no icon is placed.
  EXPECT_EQ(text.DrawNetworkText(0, 0, "a%COLOR_A%", 1), 100);
  ASSERT_EQ(fonts.draws.size(), 1u);
  EXPECT_EQ(fonts.draws[0].text, "a%COLOR_A%");
  text.SetRawText(false);
  EXPECT_FALSE(fonts.typed);
}

TEST(NetworkText, SizesConvertThroughTheFontsBaseHeight) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  // The fake font's base height is 30, so size 18 becomes a scale of 18 x 100 / 30 = 60 percent.
  text.SetTextDrawSize(18);
  EXPECT_EQ(text.State().scaleX, 60);
  EXPECT_EQ(text.State().scaleY, 60);
  EXPECT_EQ(text.GetNetFontLineHeight(), 18);
  EXPECT_EQ(text.GetNetworkTextWidth("abcde"), 30);  // 5 x 10 at 60%
  // An empty slot falls back to slot 0.
  text.State().mainFont = 7;
  EXPECT_EQ(text.ResolveFont(7), 0);
  // A negative slot comes back as it is; the fallback to slot 0 does not apply to it.
  EXPECT_EQ(text.ResolveFont(-1), -1);
}

TEST(NetworkText, KindsPickTheirDrawer) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  // Kinds 18 and -1 have no drawer, so they return width 0 and leave the font alone.
  EXPECT_EQ(text.DrawNetTextByKind(18, 0, 0, "abc", 1), 0);
  EXPECT_EQ(text.GetNetTextWidthByKind(18, "abc"), 0);
  EXPECT_EQ(text.GetNetTextWidthByKind(-1, "abc"), 0);
  EXPECT_TRUE(fonts.draws.empty());
  EXPECT_EQ(text.GetNetTextWidthByKind(kNetTextKindTightDate, "abc"), 24);  // language 0 narrows
  EXPECT_EQ(text.GetNetTextWidthByKind(kNetTextKindTightMeasure, "abc"), 24);
  EXPECT_EQ(text.GetNetTextWidthByKind(0, "abc"), 30);
  // The narrowing depends on the language: three glyphs take 24 pixels in language 0 but the full
  // 30 in language 2.
  fonts.language = 2;
  EXPECT_EQ(text.GetTightTextWidth("abc"), 30);
  text.State().digitGrouping = true;
  // The comma is put in before measuring, so four digits take the width of five glyphs.
  EXPECT_EQ(text.GetNetTextWidthByKind(kNetTextKindNumber, "1234"), 50);  // "1,234"
}

TEST(NetworkText, NumberDrawersAlignAndPutTheAlignmentBack) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  // The x given is the right edge: four digits are 40 wide, so drawing starts at 200 - 40 = 160.
  EXPECT_EQ(text.DrawNumberText(200, 10, 1234, 5), 40);
  ASSERT_EQ(fonts.draws.size(), 1u);
  EXPECT_EQ(fonts.draws[0].what, "font");
  EXPECT_EQ(fonts.draws[0].x, 160);
  // The alignment lives in the shared state, so a drawer that left its own there would shift the
  // numbers drawn after it.
  EXPECT_EQ(text.State().numberAlignment, kAlignLeft);
  text.State().digitGrouping = true;
  fonts.draws.clear();
  // Centring uses the grouped text: nine glyphs are 90 wide, and 100 - 45 gives the start at 55.
  EXPECT_EQ(text.DrawNumberTextCentered(100, 0, "1234567", 5), 90);
  ASSERT_EQ(fonts.draws.size(), 1u);
  EXPECT_EQ(fonts.draws[0].text, "1,234,567");
  EXPECT_EQ(fonts.draws[0].x, 55);
  text.State().labelGap = 8;
  // The gap between number and label comes from the state, not from an argument.
  EXPECT_EQ(text.GetNumberLabelWidth("12", "pt"), 20 + 8 + 20);
}

TEST(DigitGrouping, GroupsRunsOfDigitsFromTheRight) {
  struct Case {
    const char* src;
    const char* grouped;
  };
  // A sign or a trailing word ends a run of digits without being counted in it, and a run of
  // exactly three gets no leading comma.
  const Case cases[] = {
      {"1234567", "1,234,567"}, {"-1234", "-1,234"}, {"123", "123"}, {"999", "999"},
      {"1000", "1,000"},        {"", ""},             {"ab", "ab"},   {"12345 pt", "12,345 pt"},
  };
  for (const Case& c : cases) {
    char out[64];
    FormatDigitGrouping(out, sizeof out, c.src, true);
    EXPECT_STREQ(out, c.grouped) << c.src;
  }
  char out[64];
  FormatDigitGrouping(out, sizeof out, "1234567", false);
  EXPECT_STREQ(out, "1234567");
}

TEST(DigitGrouping, WhatDoesNotFitIsEmptyNotCut) {
  char out[6];
  // Filling the buffer first proves that a failed call writes the empty string itself.
  std::memset(out, 'x', sizeof out);
  // "12345" fits its five bytes and NUL, "12,345" does not.
  EXPECT_EQ(FormatDigitGrouping(out, sizeof out, "12345", true), 0u);
  EXPECT_STREQ(out, "");
  // An exact fit: five characters and the NUL fill all six bytes, and the returned length leaves
  // out the NUL.
  EXPECT_EQ(FormatDigitGrouping(out, sizeof out, "1234", true), 5u);
  EXPECT_STREQ(out, "1,234");
  EXPECT_EQ(FormatDigitGrouping(out, sizeof out, "1234567", false), 0u);
  EXPECT_STREQ(out, "");
  // Plain, the 255 digits and their NUL would just fit. Grouping makes 85 groups with 84 commas
  // between them, 339 characters in all, so the result is refused.
  std::string longest(255, '9');
  char big[256];
  EXPECT_EQ(FormatDigitGrouping(big, sizeof big, longest.c_str(), true), 0u);
}

TEST(PingText, FormatsItsThreeFields) {
  struct Case {
    int64_t rtt, jitter, loss;
    const char* text;
  };
  // The first two fields are divided by 1000, so 45000 prints as 45ms. The first is held between 1
  // and 999, the other two are cut at 99. A value of -1 prints a blank field, while -2 for both
  // jitter and loss leaves just the time.
  const Case cases[] = {
      {-5, -1, -1, "---ms +-   (--%)"},
      {400, -2, -2, "  1ms"},
      {2500000, 250000, 150, "999ms +-99 (99%)"},
      {45000, 3000, 0, " 45ms +-3  ( 0%)"},
      {123456, 12000, 7, "123ms +-12 ( 7%)"},
      {0, -3, -2, "  1ms +-99"},  // any other negative jitter is as large as can be
  };
  for (const Case& c : cases) {
    char out[kPingTextSize];
    size_t n = FormatPingText(out, sizeof out, c.rtt, c.jitter, c.loss);
    EXPECT_STREQ(out, c.text) << c.rtt;
    EXPECT_EQ(n, std::strlen(c.text));
  }
}

TEST(RecordDateTime, PrintsTheSixFieldsAfterTheFirst) {
  // The leading 7 is skipped; the fields after the year are padded to two digits.
  EXPECT_EQ(FormatRecordDateTime({7, 2026, 3, 9, 4, 5, 6}), "2026/03/09 04:05:06");
}

TEST(FontRules, PickSlotsByLanguage) {
  // One letter can lead to different slots: 'B' gives 2 in language 1 but 6 in language 2. The
  // unknown letter 'Z' falls back to slot 0.
  EXPECT_EQ(NetFontByLanguage('B', 1), 2);
  EXPECT_EQ(NetFontByLanguage('B', 2), 6);
  EXPECT_EQ(NetFontByLanguage('E', 5), 6);
  EXPECT_EQ(NetFontByLanguage('E', 4), 2);
  EXPECT_EQ(NetFontByLanguage('F', 0), 3);
  EXPECT_EQ(NetFontByLanguage('G', 0), 0);
  EXPECT_EQ(NetFontByLanguage('A', 9), 0);
  EXPECT_EQ(NetFontByLanguage('Z', 0), 0);
}

// ---- Styles ----

TEST(TextStyles, ApplyThenRestoreLeavesTheDefaults) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  CNetworkTextStyle style;
  style.SetSmallHighlight(text);
  style.MarkAlignment(2);
  style.MarkGrouping(true);
  // Marking changes just the style; the text state takes the values here. One colour and one scale
  // reach both the text and the number fields.
  style.Apply(text);
  EXPECT_EQ(text.State().textColour, kHighlightColour);
  EXPECT_EQ(text.State().numberColour, kHighlightColour);
  EXPECT_EQ(text.State().scaleX, 80);
  EXPECT_EQ(text.State().numberScaleY, 80);
  EXPECT_EQ(text.State().alignment, kAlignRight);
  EXPECT_TRUE(text.State().digitGrouping);
  style.Restore(text);
  const NetworkTextState defaults;
  EXPECT_EQ(text.State().textColour, defaults.textColour);
  EXPECT_EQ(text.State().scaleX, 100);
  EXPECT_EQ(text.State().alignment, kAlignLeft);
  EXPECT_FALSE(text.State().digitGrouping);
  EXPECT_EQ(text.State().mainFont, 0);
}

TEST(TextStyles, RestoreTakesOnlyFlagsOfExactlyOne) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  CNetworkTextStyle style;
  // Apply accepts this flag of 2, Restore does not, so the colour outlives the style.
  style.setColour = 2;
  style.colour = 0xFF112233;
  style.Apply(text);
  EXPECT_EQ(text.State().textColour, 0xFF112233u);
  style.Restore(text);
  EXPECT_EQ(text.State().textColour, 0xFF112233u);
}

TEST(TextStyles, SizeAfterScaleWinsAndUsesTheFontsBeforeTheMarkedFont) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  CNetworkTextStyle style;
  style.MarkScale(80, 80);
  style.MarkSize(15);  // 15 x 100 / 30 with font 0, before font 3 (base 24) goes in
  style.MarkFont(3);
  style.Apply(text);
  // The later size replaces the 80 percent. Had font 3 gone in first, its base of 24 would have
  // given 62 instead of 50.
  EXPECT_EQ(text.State().scaleX, 50);
  EXPECT_EQ(text.State().numberScaleX, 50);
  EXPECT_EQ(text.State().mainFont, 3);
  style.Restore(text);
  EXPECT_EQ(text.State().scaleX, 100);
  EXPECT_EQ(text.State().mainFont, 0);
}

TEST(TextStyles, PresetsAndHeights) {
  FakeNetTextFonts fonts;
  // A base other than 30 shows that the default preset asks the font for its size instead of using
  // a constant.
  fonts.base0 = 24;
  NetworkText text(fonts);
  CNetworkTextStyle style;
  style.SetDefault(text);
  EXPECT_EQ(style.setSize, 1);
  EXPECT_EQ(style.size, 24);
  style.SetFade(text, 0x40);
  // The alpha goes into the top byte of both colours, so the text and its edge fade together.
  EXPECT_EQ(style.colour, 0x40FFFFFFu);
  EXPECT_EQ(style.edgeColour, 0x40000000u);
  style.SetHighlightAlpha(text, 0x80);
  EXPECT_EQ(style.colour, 0x80FFE860u);
  style.SetSmall(text);
  EXPECT_EQ(TextHeightOfStyle(style), 14);
  style.ResetToSize18(text);
  // The scale flag left by the small preset must be cleared, or the old scale would still be
  // applied along with the new size.
  EXPECT_EQ(style.setScale, 0);
  EXPECT_EQ(TextHeightOfStyle(style), 18);
  style.Zero();
  // A zeroed style still has a usable height of 18, not 0.
  EXPECT_EQ(TextHeightOfStyle(style), 18);
}

TEST(TextStyles, AHeldStyleIsUsedOnceAndANullHolderDrawsTheDefault) {
  FakeNetTextFonts fonts;
  NetworkText text(fonts);
  CNetworkTextStyle highlight;
  highlight.SetHighlight(text);
  TextStyleHolder holder{&highlight};
  {
    // The scope applies the held style when it is built and restores the state when it ends, hence
    // the inner block: the checks after it need the destructor to have run.
    StyledTextScope scope(text, holder);
    EXPECT_EQ(text.State().textColour, kHighlightColour);
  }
  EXPECT_EQ(text.State().textColour, 0xFFFFFFFFu);
  EXPECT_EQ(highlight.setColour, 0);  // zeroed after its one use
  // The holder keeps its pointer to the zeroed style, so the style must be set again before it can
  // highlight another text.
  EXPECT_EQ(holder.style, &highlight);

  TextStyleHolder none;
  {
    StyledTextScope scope(text, none);
    EXPECT_EQ(scope.Style().size, 30);
  }
  const NetworkTextState defaults;
  EXPECT_EQ(text.State().scaleX, defaults.scaleX);
  EXPECT_EQ(text.State().numberScaleY, defaults.numberScaleY);
  EXPECT_EQ(text.State().textColour, defaults.textColour);
}

}  // namespace
}  // namespace netwidgets

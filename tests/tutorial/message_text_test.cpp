// Message text: its codes, its wrap and its measuring, on a fixed-width
// font (ASCII 10 pixels, other characters 20) that records what is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixed_font.h"
#include "tutorial/message_text.h"

using namespace tutorial;

using lesson_test::RecordingOps;

namespace {

constexpr uint32_t kMsgWhite = 0xFFFFFFFFu;

}  // namespace

TEST(MessageText, CodesDrawWhatTheyName) {
  struct Case {
    const char* text;
    const char* drawn;
  };
  const Case cases[] = {
      {"\\sf0123", "[img:12]3"},           // three digits at most; the fourth is text
      {"\\sf7", "[img:7]"},                // fewer at the end of the text
      {"a\\qb", "a\\qb"},                  // not a code: the backslash is drawn
      {"\\@26A@x", "[cmd:2][cmd:6][cmd:10]x"},
      {"\\@Z9@", "[cmd:100][cmd:9]"},      // the specials count down from 190
      {"<key>!", "AB!"},                   // a replaced word, once
      {"x\\c12", "x"},                     // a colour cut short by the end reads no further
  };
  for (const Case& c : cases) {
    RecordingOps ops;
    DrawMessageTextWith(ops, 0, 0, 0, c.text, kMsgWhite, 0, 255, 0);
    EXPECT_EQ(ops.Text(), c.drawn) << c.text;
  }
}

TEST(MessageText, ColourCodeColoursUntilWhiteAgain) {
  RecordingOps ops;
  // Drawn in the colour given, a code's colour from there, white after "\cx".
  DrawMessageTextWith(ops, 0, 0, 0, "y\\cFF0000ab\\cxc", 0x8000FF00u, 0, 255, 0);
  ASSERT_EQ(ops.ops.size(), 4u);
  EXPECT_EQ(ops.ops[0].colour, 0x8000FF00u);
  EXPECT_EQ(ops.ops[1].colour, 0x80FF0000u);  // red, the alpha kept
  EXPECT_EQ(ops.ops[2].colour, 0x80FF0000u);
  EXPECT_EQ(ops.ops[3].colour, 0x80FFFFFFu);
  // Brightness dims the colour, not its alpha.
  ops.ops.clear();
  DrawMessageTextWith(ops, 0, 0, 0, "z", 0xFF808080u, 0, 0, 0);
  EXPECT_EQ(ops.ops[0].colour, 0xFF000000u);
}

TEST(MessageText, MirrorTurnsTheDirections) {
  RecordingOps ops;
  SetMessageDirectionMirror(true);
  DrawMessageTextWith(ops, 0, 0, 0, "\\@1470A@", kMsgWhite, 0, 255, 0);
  ClearMessageDirectionMirror();
  EXPECT_EQ(ops.Text(), "[cmd:3][cmd:6][cmd:9][cmd:0][cmd:10]");
}

TEST(MessageText, MeasuringDrawsNothingAndAgreesWithDrawing) {
  const char* text = "ab \\sf012\\@26@\\wcd\\w \xE3\x81\x82";
  RecordingOps measure, draw;
  int32_t widest_m = 0, widest_d = 0;
  const int32_t m = DrawMessageTextWith(measure, 0, 0, 0, text, 0, 0, 255, 0, &widest_m);
  const int32_t d = DrawMessageTextWith(draw, 0, 0, 0, text, kMsgWhite, 0, 255, 0, &widest_d);
  EXPECT_TRUE(measure.ops.empty());
  EXPECT_EQ(m, d);
  EXPECT_EQ(widest_m, widest_d);
  // 2 + 1 + 1 characters of 10, an image of 24, two glyphs of 24, a framed
  // word (16 + 20 + 16), a space and one wide character.
  EXPECT_EQ(d, 30 + 24 + 48 + 52 + 10 + 20);
  EXPECT_EQ(DrawMessageTextWith(draw, 0, 0, 0, nullptr, kMsgWhite, 0, 255, 0), 0);
}

TEST(MessageText, WrapBreaksBeforeTheWordThatWouldPassTheEdge) {
  RecordingOps ops;
  // "aaa bbb": after "aaa" (30) the word "bbb" (30) plus a full-width space
  // (20) reaches 80 >= 70, so the line breaks and the space goes.
  DrawMessageTextWith(ops, 0, 0, 70, "aaa bbb", kMsgWhite, 0, 255, 0);
  EXPECT_EQ(ops.Lines(), (std::vector<std::string>{"aaa", "bbb"}));
  EXPECT_EQ(GetMessageLineCount(), 1);
  ops.ops.clear();
  DrawMessageTextWith(ops, 0, 0, 81, "aaa bbb", kMsgWhite, 0, 255, 0);
  EXPECT_EQ(ops.Lines(), (std::vector<std::string>{"aaa bbb"}));
}

TEST(MessageText, AWordWiderThanTheLineBreaksInside) {
  RecordingOps ops;
  // Pen + 20 reaches 60 after the fourth character.
  DrawMessageTextWith(ops, 0, 0, 60, "abcdefgh", kMsgWhite, 0, 255, 0);
  EXPECT_EQ(ops.Lines(), (std::vector<std::string>{"abcd", "efgh"}));
}

TEST(MessageText, ABreakRightAfterAWrapAddsNoEmptyLine) {
  RecordingOps ops;
  DrawMessageTextWith(ops, 10, 0, 60, "abcd\\nef\\n\\ngh", kMsgWhite, 0, 255, 0);
  ASSERT_EQ(ops.Lines(), (std::vector<std::string>{"abcd", "ef", "gh"}));
  // The explicit double break after "ef" leaves one empty line: "gh" is
  // three lines of 28 below "ef".
  EXPECT_EQ(ops.ops[4].y, 10 + 28 + 3);
  EXPECT_EQ(ops.ops[6].y, 10 + 3 * 28 + 3);
  EXPECT_EQ(GetMessageLineCount(), 3);
}

TEST(MessageText, ACharacterBarredFromALinesStartStaysBehind) {
  RecordingOps ops;
  // A wide character ends the line at 40 + 20 >= 60; the full stop goes
  // back to the line before.
  DrawMessageTextWith(ops, 0, 0, 60, "ab\xE3\x81\x82\xE3\x80\x82" "c", kMsgWhite, 0, 255, 0);
  ASSERT_EQ(ops.ops.size(), 5u);
  EXPECT_EQ(ops.ops[3].y, ops.ops[0].y);
  EXPECT_EQ(ops.ops[3].x, 40);
  // Then the line is full again and "c" starts the next one.
  EXPECT_EQ(ops.ops[4].y, ops.ops[0].y + 28);
  EXPECT_EQ(GetMessageLineCount(), 1);
}

TEST(MessageText, LineSpacingFollowsTheSetting) {
  EXPECT_EQ(SetMessageLineSpacing(24), 24);
  RecordingOps ops;
  DrawMessageTextWith(ops, 0, 0, 0, "a\r\nb\rc\nd", kMsgWhite, 0, 255, 0);
  EXPECT_EQ(ops.Lines(), (std::vector<std::string>{"a", "bcd"}));
  EXPECT_EQ(ops.ops[1].y, 24 + 3);
  EXPECT_EQ(SetMessageLineSpacing(0), 28);
}

// Motion-command texts against the steps the command matcher relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/motion_command.h"

using namespace core;

namespace {

// The expected form of a CommandStep, holding the four fields that the table test compares.
struct Step {
  uint16_t kind;
  uint32_t keys;
  uint16_t value;
  uint32_t keys2;
};

Step K(uint32_t keys) { return {kCmdStepKeys, keys, 0, 0}; }
// The value comes before the key masks here, unlike in Step, because many tag steps carry a number
// and no keys.
Step T(uint16_t kind, uint16_t value, uint32_t keys = 0, uint32_t keys2 = 0) { return {kind, keys, value, keys2}; }

struct ParseCase {
  const char* text;
  bool result;
  // Listed in the order the parser gives them, last written first: "236A" yields A (0x1000), then
  // 6 (0x40), 3 (0x8) and 2 (0x4).
  std::vector<Step> steps;
  // In the table this is the mask of the first plain key step shifted right by 12: 0x3000 for
  // "A+B" gives 3, and a direction such as 0x40 gives 0. Steps made by tags do not count.
  uint32_t final_buttons;
  // 0 in the rows whose text opens with a complete "_keys_number:" hold, and -1 in the others.
  int32_t hold_start;
};

// GoogleTest finds this through the argument's namespace and prints the command text instead of
// the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

std::string Describe(const std::vector<CommandStep>& steps) {
  std::string out;
  char buf[96];
  for (const CommandStep& s : steps) {
    std::snprintf(buf, sizeof buf, "{kind %u keys 0x%X keys2 0x%X value %u} ", s.kind, s.keys, s.keys2, s.value);
    out += buf;
  }
  return out;
}

class MotionCommandParse : public testing::TestWithParam<ParseCase> {};

// The ASSERT on the size protects the loop from indexing past the parsed steps. A rejected text
// such as "236A:" still replaces the record: no steps, no buttons, and source set to the new text.
TEST_P(MotionCommandParse, GivesTheSteps) {
  const ParseCase& c = GetParam();
  CCommandParser p;
  EXPECT_EQ(p.Parse(c.text), c.result);
  ASSERT_EQ(p.steps.size(), c.steps.size()) << Describe(p.steps);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    EXPECT_EQ(p.steps[i].kind, c.steps[i].kind) << "step " << i << ": " << Describe(p.steps);
    EXPECT_EQ(p.steps[i].keys, c.steps[i].keys) << "step " << i << ": " << Describe(p.steps);
    EXPECT_EQ(p.steps[i].value, c.steps[i].value) << "step " << i << ": " << Describe(p.steps);
    EXPECT_EQ(p.steps[i].keys2, c.steps[i].keys2) << "step " << i << ": " << Describe(p.steps);
  }
  EXPECT_EQ(p.final_buttons, c.final_buttons);
  EXPECT_EQ(p.hold_start, c.hold_start);
  EXPECT_EQ(p.source, c.text);
}

// A '+' joins keys into one step by OR, so "2+3+A" is 0x4 | 0x8 | 0x1000 = 0x100C. A hold puts its
// keys between two steps of kind 21, the first with the number (0 is raised to 1) and the last
// with 0. The L tag packs two numbers as first * 256 + second: 10 and 5 give 2565, and 300 and 7
// give 76807, which wraps to 11271 in 16 bits. A zero becomes 1 for R, L and D but stays 0 for F,
// and 5 for R comes out as 3.
INSTANTIATE_TEST_SUITE_P(
    Table, MotionCommandParse,
    testing::Values(
        ParseCase{"236A", true, {K(0x1000), K(0x40), K(0x8), K(0x4)}, 1, -1},
        ParseCase{"A+B", true, {K(0x3000)}, 3, -1},
        ParseCase{"2+3+A", true, {K(0x100C)}, 1, -1},
        ParseCase{"<A", true, {K(0x1000), K(0x92)}, 1, -1},
        ParseCase{">v^", true, {K(0x380), K(0xE), K(0x248)}, 0, -1},
        ParseCase{"5 0", true, {K(0x1), K(0x1)}, 0, -1},
        ParseCase{"T", true, {K(0x80000000u)}, 0x80000, -1},
        // The first plain key step read (the last written) decides the buttons.
        ParseCase{"A6", true, {K(0x40), K(0x1000)}, 0, -1},
        ParseCase{"+A", true, {K(0x1000)}, 1, -1},
        ParseCase{"6,+A", true, {K(0x1000), K(0x40)}, 1, -1},
        ParseCase{"_6_30:", true, {T(21, 30), K(0x40), T(21, 0)}, 0, 0},
        ParseCase{"_236_0:A", true, {K(0x1000), T(21, 1), K(0x40), K(0x8), K(0x4), T(21, 0)}, 1, 0},
        ParseCase{"@R,5@", true, {T(11, 3)}, 0, -1},
        ParseCase{"@R,0@", true, {T(11, 1)}, 0, -1},
        ParseCase{"@R,2@", true, {T(11, 2)}, 0, -1},
        ParseCase{"@L,10,5@", true, {T(18, 2565)}, 0, -1},
        ParseCase{"@L,10@", true, {T(18, 10)}, 0, -1},
        ParseCase{"@L,0@", true, {T(18, 1)}, 0, -1},
        ParseCase{"@L,300,7@", true, {T(18, static_cast<uint16_t>(300 * 256 + 7))}, 0, -1},
        ParseCase{"@D,0@", true, {T(14, 1)}, 0, -1},
        ParseCase{"@D,12@", true, {T(14, 12)}, 0, -1},
        ParseCase{"@F,0@", true, {T(20, 0)}, 0, -1},
        ParseCase{"@M,4@", true, {T(19, 4)}, 0, -1},
        ParseCase{"@N,9@", true, {T(13, 9)}, 0, -1},
        ParseCase{"@T,6,15@", true, {T(10, 15, 0x40)}, 0, -1},
        ParseCase{"@C,2,3@", true, {T(17, 3, 0x4)}, 0, -1},
        ParseCase{"@X,6,B@", true, {T(15, 0, 0x40, 0x2000)}, 0, -1},
        ParseCase{"@X,6@", true, {T(15, 0, 0x40)}, 0, -1},
        ParseCase{"@B,2A,8@", true, {T(16, 8, 0x1004)}, 0, -1},
        ParseCase{"@H,A@", true, {T(12, 0, 0x1000)}, 0, -1},
        ParseCase{"6@H,A@", true, {T(12, 0, 0x1000), K(0x40)}, 0, -1},
        ParseCase{"@R,1@A", true, {K(0x1000), T(11, 1)}, 1, -1},
        ParseCase{"!236", true, {T(255, 0)}, 0, -1},
        // No such tag: the inside reads as plain characters.
        ParseCase{"@E,6@", true, {K(0x40), K(0x10000)}, 0, -1},
        // A number field that never reaches its '@' fails the tag.
        ParseCase{"@T,6@", true, {K(0x40), K(0x80000000u)}, 0, -1},
        // The readers' failure value is refused as a number too.
        ParseCase{"@N,32767@", true, {K(0x80), K(0x40), K(0x80), K(0x4), K(0x8), K(0x2000000)}, 0, -1},
        ParseCase{"236A:", false, {}, 0, -1},
        ParseCase{"6_A:", true, {K(0x1000), K(0x40)}, 1, -1},
        ParseCase{"U", true, {K(0)}, 0, -1},
        ParseCase{"Z+6", true, {K(0x40)}, 0, -1},
        // A tag whose opening '@' is missing ends the parse at the text start.
        ParseCase{"R,2@6", true, {K(0x40)}, 0, -1},
        ParseCase{"  ,", false, {}, 0, -1}));

// Null and empty text are refused before anything is cleared, unlike "  ,", which is refused but
// empties the record. The cast gives both list elements one type, which the braced loop range
// needs.
TEST(MotionCommandTest, NullOrEmptyTextLeavesTheRecordAlone) {
  CCommandParser p;
  ASSERT_TRUE(p.Parse("236A"));
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_FALSE(p.Parse(text));
    EXPECT_EQ(p.steps.size(), 4u);
    EXPECT_EQ(p.source, "236A");
    EXPECT_EQ(p.final_buttons, 1u);
  }
}

// Steps are replaced, not appended, and hold_start returns to -1 when the new text has no hold.
TEST(MotionCommandTest, ReparseReplacesEverything) {
  CCommandParser p;
  ASSERT_TRUE(p.Parse("_6_30:A"));
  EXPECT_EQ(p.hold_start, 0);
  ASSERT_TRUE(p.Parse("@D,3@"));
  ASSERT_EQ(p.steps.size(), 1u);
  EXPECT_EQ(p.hold_start, -1);
  EXPECT_EQ(p.final_buttons, 0u);
  EXPECT_EQ(p.source, "@D,3@");
}

// Digit n sets bit n, except that 5 shares bit 0 with 0. The arrows join three digits: '<' is 1, 4
// and 7, so 0x2 | 0x10 | 0x80 = 0x92. Lowercase letters other than 'v' are not keys. U is a key
// with an empty mask, so a mask of 0 does not prove that a character is no key; CmdIsKey has to
// decide.
TEST(MotionCommandTest, KeyMasks) {
  struct {
    char c;
    uint32_t mask;
  } const cases[] = {{'1', 0x2},  {'2', 0x4},     {'3', 0x8},      {'4', 0x10},       {'5', 0x1},   {'0', 0x1},
                     {'6', 0x40}, {'7', 0x80},    {'8', 0x100},    {'9', 0x200},      {'A', 0x1000}, {'B', 0x2000},
                     {'S', 0x40000000}, {'T', 0x80000000u}, {'U', 0},  {'Z', 0},          {'<', 0x92},  {'>', 0x248},
                     {'v', 0xE},  {'^', 0x380},   {'V', 0},        {'a', 0},          {'+', 0},     {'@', 0}};
  for (const auto& c : cases) EXPECT_EQ(CmdKeyMask(c.c), c.mask) << c.c;
  EXPECT_TRUE(CmdIsKey('U'));
  EXPECT_FALSE(CmdIsKey('a'));
  EXPECT_FALSE(CmdIsKey('_'));
}

TEST(MotionCommandTest, FieldReaders) {
  using namespace cmdparse;
  const char* text = "@T,2A,15@";
  // The tag search goes backwards, from the closing '@' at 8 to the opening one at 0. The field
  // readers below go forwards and leave p on the delimiter they stopped at.
  EXPECT_EQ(CmdParse_FindAtTag(text, 8, 'T'), 0);
  EXPECT_EQ(CmdParse_FindAtTag(text, 8, 'R'), kCmdParseFail);
  EXPECT_EQ(CmdParse_FindAtTag(text, 7, 'T'), kCmdParseFail);  // not on an '@'
  EXPECT_EQ(CmdParse_FindAtTag("T,1@", 3, 'T'), -1);           // the text start stands for the opening
  int32_t p = 2;
  EXPECT_EQ(CmdParse_SkipToComma(text, &p), 2);
  p = 3;
  EXPECT_EQ(CmdParse_SkipToComma(text, &p), 5);
  EXPECT_EQ(p, 5);
  p = 6;
  EXPECT_EQ(CmdParse_SkipToComma(text, &p), kCmdParseFail);  // '@' first
  p = 3;
  // Joins '2' (0x4) and 'A' (0x1000), then stops on the comma at 5. An empty field gives 0, so a
  // missing delimiter needs a failure value of its own.
  EXPECT_EQ(CmdParse_ReadKeyMask(text, &p, ','), 0x1004u);
  EXPECT_EQ(p, 5);
  EXPECT_EQ(CmdParse_ReadKeyMask(text, &p, ','), 0u);  // on the delimiter
  p = 3;
  EXPECT_EQ(CmdParse_ReadKeyMask(text, &p, ':'), kCmdParseKeyFail);
  p = 6;
  EXPECT_EQ(CmdParse_ReadNumber(text, &p, '@'), 15);
  EXPECT_EQ(p, 8);
  p = 6;
  EXPECT_EQ(CmdParse_ReadNumber(text, &p, ':'), kCmdParseFail);
  p = 0;
  EXPECT_EQ(CmdParse_ReadNumber("65537@", &p, '@'), 1);  // wraps in 16 bits

  CommandStep step;
  p = 8;
  EXPECT_FALSE(CmdParse_ReadStep(text, &p, &step));  // a 'T' tag, not 'X'
  const char* x = "6@X,2,C@";
  // Starts on the closing '@' at 7. Success moves p to 0, just before the opening '@' at 1, so the
  // backward parse would go on with the '6'.
  p = 7;
  ASSERT_TRUE(CmdParse_ReadStep(x, &p, &step));
  EXPECT_EQ(p, 0);
  EXPECT_EQ(step.kind, kCmdStepExact);
  EXPECT_EQ(step.keys, 0x4u);
  EXPECT_EQ(step.keys2, 0x4000u);
}

TEST(MotionCommandTest, RotationTable) {
  for (int r = 0; r < kRotationRows; ++r) {
    // A command gives one step per digit: 4 in row 0, 7 in row 1 and 11 after that.
    const size_t digits = r == 0 ? 4 : r == 1 ? 7 : 11;
    for (int k = 0; k < kRotationsPerRow; ++k) {
      const CCommandParser& c = RotationCommandTable[r][k];
      EXPECT_EQ(c.result, 1);
      EXPECT_EQ(c.source, kRotationCommandTexts[r][k]);
      // Must hold before the first and last steps are read below, since an empty list has neither.
      ASSERT_EQ(c.steps.size(), digits);
      // Reverse order: the first step is the last digit written.
      EXPECT_EQ(c.steps[0].keys, CmdKeyMask(c.source.back()));
      EXPECT_EQ(c.steps.back().keys, CmdKeyMask(c.source.front()));
      EXPECT_EQ(c.final_buttons, 0u);
    }
  }
  // Entries 0 and 4 start on the same digit and go round in opposite directions: 6, 2, 4, 8
  // against 6, 8, 4, 2.
  EXPECT_STREQ(RotationCommandTable[0][0].source.c_str(), "6248");
  EXPECT_STREQ(RotationCommandTable[0][4].source.c_str(), "6842");
  EXPECT_STREQ(RotationCommandTable[2][7].source.c_str(), "26842684268");
}

}  // namespace

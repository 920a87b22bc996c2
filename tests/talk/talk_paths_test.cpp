// Talk script paths: the forms a kind, a name, a code, a number and a
// variant make, and the kinds that have none.
#include <gtest/gtest.h>

#include <string>

#include "talk/talk_paths.h"

namespace {

using namespace talk;

// One row drives either builder: number decides which is called, and an empty expected path also
// stands for a false return. A variant of -1 adds nothing; 2 appends "_02" to the name in both
// folder and file.
struct PathCase {
  int32_t kind;
  int32_t code;
  int32_t number;  // -1: the short form
  int32_t variant;
  const char* expected;  // "" with false
};

TEST(TalkPaths, FormsByKindNumberAndVariant) {
  const PathCase cases[] = {
      {0, 40, 3, -1, "BattleRes/talk/script/xyz/talk_xyz_40_03.txt"},
      {0, 40, 3, 2, "BattleRes/talk/script/xyz_02/talk_xyz_02_40_03.txt"},
      {0, 0, -1, -1, "BattleRes/talk/script/xyz/talk_xyz_00.txt"},
      {0, 80, -1, 7, "BattleRes/talk/script/xyz_07/talk_xyz_07_80.txt"},
      {0, 40, 0, -1, "BattleRes/talk/script/xyz/talk_xyz_40_00.txt"},
      {0, 40, 123, -1, "BattleRes/talk/script/xyz/talk_xyz_40_123.txt"},
      // Boss rush: its own folder and prefix, and never a variant.
      {6, 60, -1, -1, "BattleRes/talk/script/98br/xyz/br_talk_xyz_60.txt"},
      {6, 41, 5, 2, "BattleRes/talk/script/98br/xyz/br_talk_xyz_41_05.txt"},
      {1, 40, 3, -1, ""}, {2, 0, -1, -1, ""}, {3, 60, 1, -1, ""}, {4, 40, -1, 2, ""}, {7, 90, -1, -1, ""},
      {-1, 40, 1, -1, ""}, {8, 40, 1, -1, ""},
  };
  for (const PathCase& c : cases) {
    // The old content shows that these builders empty the output even when they return false.
    std::string out = "stale";
    // Only -1 selects the short form; 0 is a real number and gives "_00". Two digits are a minimum
    // width, so 123 is written whole.
    const bool built = c.number == -1 ? BuildTalkScriptPathForName(c.kind, "xyz", c.code, c.variant, &out)
                                      : BuildTalkScriptPathNumberedForName(c.kind, "xyz", c.code, c.number,
                                                                           c.variant, &out);
    EXPECT_EQ(built, c.expected[0] != '\0') << c.kind << " " << c.code;
    EXPECT_EQ(out, c.expected) << c.kind << " " << c.code;
  }
}

TEST(TalkPaths, LongNamesAreKeptWhole) {
  std::string out;
  ASSERT_TRUE(BuildTalkScriptPathForName(0, "longname_of_twelve", 40, -1, &out));
  EXPECT_EQ(out, "BattleRes/talk/script/longname_of_twelve/talk_longname_of_twelve_40.txt");
}

// Unlike the builders that take a name, this one leaves the output untouched for the story kind.
// The first call starts from an empty string and can't show that, hence the second with "kept".
// The code comes before the kind in its arguments.
TEST(TalkPaths, StoryKindBuildsNothingAndLeavesTheBuffer) {
  std::string out;
  EXPECT_FALSE(BuildSituationTalkPath(40, kTalkKindStory, 0, 1, -1, &out));
  EXPECT_EQ(out, "");
  out = "kept";
  EXPECT_FALSE(BuildSituationTalkPath(0, kTalkKindStory, 0, -1, -1, &out));
  EXPECT_EQ(out, "kept");
}

TEST(TalkPaths, AnUnknownCharacterGivesTheEmptyName) {
  std::string out;
  // True doesn't mean that the character was found: the name is just empty, which leaves a double
  // slash and a double underscore in the path.
  EXPECT_TRUE(BuildSituationTalkPath(40, 0, 999, -1, -1, &out));
  EXPECT_EQ(out, "BattleRes/talk/script//talk__40.txt");
}

TEST(TalkPaths, ScriptImageFreesAndAppends) {
  CTalkScriptFileData data;
  data.Free();  // harmless on an empty image
  EXPECT_EQ(data.Buffer(), nullptr);
  EXPECT_EQ(data.Size(), 0u);
  EXPECT_FALSE(data.LoadFile("BattleRes/talk/script/none_such.txt"));
  EXPECT_TRUE(data.Empty());
  data.Append("ab", 2);
  data.Append("cd", 2);
  EXPECT_EQ(data.Size(), 4u);
  // The string comparison needs a terminator after the last byte, which Size leaves out of its
  // count of 4.
  EXPECT_STREQ(data.Buffer(), "abcd");
  data.Free();
  EXPECT_EQ(data.Buffer(), nullptr);
}

}  // namespace

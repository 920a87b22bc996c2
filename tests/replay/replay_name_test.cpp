// Replay file names from the pattern: its tokens, unknown and unclosed
// ones, and names that could not be file names.
#include <gtest/gtest.h>

#include <string>

#include "replay/replay_name.h"

using namespace replay;

namespace {

TEST(ReplayName, ThePatternsTokensExpandAndOthersGiveNothing) {
  ReplayNameSides sides;
  sides.names[0] = "A";
  sides.names[1] = "B";
  const ReplayNameTime t{2024, 1, 2, 3, 4, 5};
  const struct {
    const char* pattern;
    int32_t local_side;
    const char* want;
  } cases[] = {
      {kReplayNameDefault, 0, "AxB_240102030405.rep"},
      {"<CPUNAME>-<PCNAME>.rep", 0, "B-B.rep"},
      {"<CPUNAME>.rep", 1, "A.rep"},
      {"<1PNAME><FOO>_<NSUNAME><NDUNAME>.rep", 0, "A_.rep"},
      {"<2PNAME>.rep<X", 0, "B.rep"},
      {"../<1PNAME>/x:y.rep", 0, ".._A_x_y.rep"},
      {"..", 0, "replay.rep"},
      {"<FOO>", 0, "replay.rep"},
  };
  for (const auto& c : cases) {
    sides.local_side = c.local_side;
    EXPECT_EQ(ReplayName_Expand(c.pattern, sides, t), c.want) << c.pattern;
  }
}

TEST(ReplayName, ALongNameIsCutAtACharacterBoundary) {
  ReplayNameSides sides;
  // Three-byte characters: 85 of them fill 255 bytes, the 86th is cut.
  for (int i = 0; i < 90; ++i) sides.names[0] += "\xE3\x81\x82";
  const std::string name = ReplayName_Expand("x<1PNAME>", sides, ReplayNameTime{});
  EXPECT_EQ(name.size(), 253u) << "1 + 84 whole characters";
  EXPECT_EQ(name.substr(name.size() - 3), "\xE3\x81\x82");
}

TEST(ReplayName, AMissingPatternFileGivesTheDefault) {
  EXPECT_EQ(ReplayName_Pattern("./System/no_such_header.txt"), kReplayNameDefault);
}

}  // namespace

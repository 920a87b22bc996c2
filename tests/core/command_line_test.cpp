/*
 * Feeds whole command lines to ParseGameCommandLine and checks the test mode and the lobby number
 * it finds, then checks how SplitCommandLine cuts a line into tokens. The two belong together: an
 * empty token between two blanks is what makes a lobby number after a double blank go unread.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>

using namespace core;

namespace {

// A lobby of 0 stands for none found, whether the option is missing or its number does not parse.
struct LineCase {
  const char* line;
  int test_mode;
  uint64_t lobby;
};

// Names each case after the command line it parses.
void PrintTo(const LineCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.line)); }

class GameCommandLineParse : public ::testing::TestWithParam<LineCase> {};

TEST_P(GameCommandLineParse, TestModeAndLobby) {
  const GameCommandLine parsed = ParseGameCommandLine(GetParam().line);
  EXPECT_EQ(parsed.test_mode, GetParam().test_mode) << GetParam().line;
  EXPECT_EQ(parsed.lobby_to_join, GetParam().lobby) << GetParam().line;
}

// Test mode needs "/T" as the very first characters, in that case, and whatever follows is
// ignored, so "/Test" passes and " /T" does not. The lobby option may stand anywhere but must
// match a whole token, and its number may use all 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, GameCommandLineParse,
    ::testing::Values(LineCase{"", 0, 0}, LineCase{"/T", 1, 0}, LineCase{"/Test", 1, 0}, LineCase{"x /T", 0, 0},
                      LineCase{" /T", 0, 0}, LineCase{"/t", 0, 0},
                      LineCase{"+connect_lobby 123", 0, 123},
                      LineCase{"/T +connect_lobby 109775241017237504", 1, 109775241017237504ULL},
                      LineCase{"+connect_lobby 18446744073709551615", 0, 18446744073709551615ULL},
                      LineCase{"+connect_lobby", 0, 0}, LineCase{"+connect_lobby abc", 0, 0},
                      // Two blanks make an empty token, which does not parse.
                      LineCase{"+connect_lobby  123", 0, 0},
                      // Only the first "+connect_lobby" counts.
                      LineCase{"+connect_lobby abc +connect_lobby 7", 0, 0},
                      LineCase{"a +connect_lobby 42 b", 0, 42},
                      LineCase{"+CONNECT_LOBBY 42", 0, 0}));

// A line with n blanks gives n + 1 tokens, so even the empty line gives one.
TEST(SplitCommandLine, EveryBlankSplitsAndEmptyTokensStay) {
  EXPECT_EQ(SplitCommandLine("a  b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitCommandLine(" a"), (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(SplitCommandLine("a "), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitCommandLine(""), (std::vector<std::string>{""}));
}

}  // namespace

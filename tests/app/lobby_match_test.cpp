// The set-up words a --lobby run's battle digests travel in, and the parts
// of two that differ.
#include "app/lobby_match.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace app {
namespace {

TEST(LobbyMatchSetUp, EachPartTravelsInTwoWordsAndADifferenceNamesItsPart) {
  const std::vector<uint64_t> digests = {0x1111222233334444ull, 2, 3, 4, 5, 6, 0xFFFFFFFF00000007ull};
  uint32_t words[15];
  LobbyMatch_SetUpWords(digests, words);
  EXPECT_EQ(words[0], 0x11112222u);
  EXPECT_EQ(words[1], 0x33334444u);
  EXPECT_EQ(words[12], 0xFFFFFFFFu);
  EXPECT_EQ(words[13], 7u);
  EXPECT_EQ(words[14], 7u) << "the count of parts";
  EXPECT_EQ(LobbyMatch_SetUpDifference(words, words), 0);

  struct Case {
    int part;
    uint64_t value;
    int32_t mask;
  };
  // A change in either half of a part's digest names that part alone.
  for (const Case& c : {Case{0, 0x1111222233334445ull, 1 << 0}, Case{0, 0x1111222333334444ull, 1 << 0},
                        Case{4, 99, 1 << 4}, Case{6, 7, 1 << 6}}) {
    std::vector<uint64_t> other = digests;
    other[static_cast<size_t>(c.part)] = c.value;
    uint32_t theirs[15];
    LobbyMatch_SetUpWords(other, theirs);
    EXPECT_EQ(LobbyMatch_SetUpDifference(words, theirs), c.mask) << c.part;
  }
  // Fewer parts: another program.
  uint32_t fewer[15];
  LobbyMatch_SetUpWords(std::vector<uint64_t>(digests.begin(), digests.begin() + 6), fewer);
  EXPECT_EQ(LobbyMatch_SetUpDifference(words, fewer), (1 << 6) | (1 << 5));
}

}  // namespace
}  // namespace app

/*
 * Exercises a banned-word and phone-number filter whose lists and conversion table are shared by
 * the whole process. Text is first normalized, so that width, case and kana variants become one
 * form, then searched character by character, and matches are replaced with stars in the caller's
 * text. The fixture loads a small known set of lists before each test and resets them afterwards,
 * so no test sees another's state.
 */
#include "core/text_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "writers.h"

using namespace core;

namespace {

// Shift-JIS bytes used below.
const std::string kKataTesuto = "\x83\x65\x83\x58\x83\x67";  // katakana te-su-to
const std::string kHiraTesuto = "\x82\xC4\x82\xB7\x82\xC6";  // hiragana te-su-to
const std::string kFullB = "\x82\x61";                          // full-width B
const std::string kFullLowerB = "\x82\x82";                     // full-width b

class TextFilterTest : public ::testing::Test {
 protected:
  // The order matters: the reset clears earlier state, and the code page kind has to be set before
  // the lists, because loading after a bare reset is refused. The banned words are normalized
  // last, once the conversion table they pass through is in place.
  void SetUp() override {
    ResetTextFilters();
    SetTextFilterCodePageKind(0);
    std::string words = "BAD\r\nBA\r\n" + kKataTesuto + "\r\n" + std::string(300, 'Z') + "\r\n\r\n";
    ASSERT_TRUE(LoadBannedWordsFromText(words.data(), words.size()));
    // Full-width A to Z stand for their half-width letters.
    std::vector<std::vector<std::string>> conv;
    // Builds 26 rows from 0x8260 to 0x8279, for example 0x8261 to "B". Lower-case full-width
    // letters have no row of their own.
    for (int i = 0; i < 26; ++i) {
      conv.push_back({std::string("\x82") + static_cast<char>(0x60 + i), std::string(1, static_cast<char>('A' + i))});
    }
    std::string csv = gamefiles::WriteCsvText(conv);
    ASSERT_TRUE(LoadInputCharacterConvertTableFromText(csv.data(), csv.size()));
    std::string phone = "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n";
    ASSERT_TRUE(LoadBannedPhoneNumbersFromText(phone.data(), phone.size()));
    NormalizeBannedWords();
  }
  void TearDown() override { ResetTextFilters(); }
};

// Of the five lines the fixture supplies, the 300-byte one and the empty one are dropped. The
// katakana word comes first because length is counted in bytes: three characters make 6.
TEST_F(TextFilterTest, WordListDropsEmptyAndOverlongLinesLongestFirst) {
  ASSERT_EQ(GetBannedWordCount(), 3u);
  EXPECT_EQ(std::strlen(GetBannedWord(0)), 6u);
  EXPECT_STREQ(GetBannedWord(1), "BAD");
  EXPECT_STREQ(GetBannedWord(2), "BA");
}

// With no filter set up, loading fails but checking still passes text as clean.
TEST_F(TextFilterTest, UnsetFilterLoadsNothing) {
  ResetTextFilters();
  std::string words = "X\r\n";
  EXPECT_FALSE(LoadBannedWordsFromText(words.data(), words.size()));
  EXPECT_FALSE(LoadBannedWords());
  EXPECT_TRUE(IsNormalizedTextClean("X", false));
}

TEST_F(TextFilterTest, NormalizationPasses) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Hiragana maps to katakana by offset: mi, 0x82DD, is 0x3E past 0x829F and becomes 0x8340 + 0x3E
  // = 0x837E. Mu would land on 0x837F, so it moves one further, to 0x8380. Full-width b reaches
  // "B" only by being raised to upper case before the table is applied, as the table lists
  // capitals alone.
  const Case cases[] = {
      {kHiraTesuto, kKataTesuto},
      {"\x82\xDD\x82\xDE", "\x83\x7E\x83\x80"},  // mi, mu: the katakana block skips 0x837F
      {"abc", "ABC"},
      {kFullLowerB, "B"},
      {kFullB + "x", "BX"},
      {"\x82\xA0" "a", "\x83\x41" "A"},
  };
  for (const Case& c : cases) {
    char out[kFilterTextCapacity];
    NormalizeTextForFilter(out, c.in.c_str(), nullptr);
    EXPECT_EQ(std::string(out), c.out) << c.in;
  }
}

TEST_F(TextFilterTest, CheckCases) {
  struct Case {
    std::string text;
    bool clean;
    std::string masked;
  };
  const Case cases[] = {
      {"a good text", true, "a good text"},
      {"", true, ""},
      {"so bad", false, "so ***"},
      {kFullLowerB + "aD!", false, "****!"},  // mixed width and case, masked whole
      {"x" + kHiraTesuto, false, "x******"},
      {"bA", false, "**"},
      {"\x83\x42\x83\x41\x83\x44", true, "\x83\x42\x83\x41\x83\x44"},  // letters only as trail bytes
  };
  for (const Case& c : cases) {
    std::string buf = c.text;
    // Masking works in place, so the text is padded with NULs to the full filter capacity.
    buf.resize(kFilterTextCapacity, '\0');
    uint32_t marks[kFilterTextCapacity] = {};
    // Stars cover the bytes of the original text, not of its normalized form: full-width b plus
    // "aD" normalizes to the 3 bytes "BAD" but is masked with 4 stars. Text outside a match keeps
    // its own case and width.
    EXPECT_EQ(CheckAndMaskText(false, buf.data(), marks), c.clean) << c.text;
    EXPECT_EQ(std::string(buf.c_str()), c.masked) << c.text;
  }
}

// Both BAD and BA occur in "xbadx". The longest-first order of the list makes the longer one the
// result.
TEST_F(TextFilterTest, LongerWordWins) {
  char norm[kFilterTextCapacity];
  NormalizeTextForFilter(norm, "xbadx", nullptr);
  EXPECT_STREQ(FindBannedWord(norm, false), "BAD");
  NormalizeTextForFilter(norm, "xbax", nullptr);
  EXPECT_STREQ(FindBannedWord(norm, false), "BA");
  EXPECT_EQ(FindBannedWord(nullptr, true), nullptr);
  EXPECT_EQ(FindBannedWord("", false), nullptr);
}

TEST_F(TextFilterTest, WordAcrossACharacterBoundaryIsNotFound) {
  // "A" as a trail byte followed by a lead byte.
  const std::string text = "\x83\x41\x83\x42";
  // The bytes 41 83 do occur at offset 1, but that is the middle of a character. The search steps
  // by whole characters and only compares at offsets 0 and 2.
  EXPECT_EQ(SearchTextByCharacter(text.c_str(), "\x41\x83"), nullptr);
  EXPECT_EQ(SearchTextByCharacter(text.c_str(), "\x83\x42"), text.c_str() + 2);
}

TEST_F(TextFilterTest, MaskNumbersEveryMatch) {
  char norm[kFilterTextCapacity];
  NormalizeTextForFilter(norm, "BAD-BAD", nullptr);
  uint32_t marks[kFilterTextCapacity] = {};
  EXPECT_FALSE(MaskBannedWords(norm, false, marks));
  EXPECT_STREQ(norm, "***-***");
  // Each masked byte carries the number of its match, counted from 1, and 0 means untouched.
  const uint32_t expected[] = {1, 1, 1, 0, 2, 2, 2};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(marks[i], expected[i]) << i;
}

TEST_F(TextFilterTest, MaskingStopsAfterAHundredAndOneMatches) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "BA";
  char norm[kFilterTextCapacity];
  NormalizeTextForFilter(norm, text.c_str(), nullptr);
  uint32_t marks[kFilterTextCapacity] = {};
  MaskBannedWords(norm, false, marks);
  std::string masked = norm;
  // 101 matches of two bytes give 202 stars. The remaining 19 repetitions stay readable.
  EXPECT_EQ(masked.substr(0, 202), std::string(202, '*'));
  EXPECT_EQ(masked.substr(202), text.substr(202));
}

TEST_F(TextFilterTest, OverlongTextsAreRefusedNotOverrun) {
  std::string text(400, 'q');
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  uint32_t marks[512] = {};
  // A text too long for the filter counts as not clean, even though it holds no banned word.
  EXPECT_FALSE(CheckAndMaskText(false, buf.data(), marks));
  EXPECT_FALSE(IsNormalizedTextClean(text.c_str(), false));
  // A conversion that grows every character stops at the buffer's end.
  std::string grow = "\x82\x60,AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n";
  ASSERT_TRUE(LoadInputCharacterConvertTableFromText(grow.data(), grow.size()));
  std::string many;
  for (int i = 0; i < 120; ++i) many += "\x82\x60";
  char norm[kFilterTextCapacity];
  uint32_t map[kFilterTextCapacity];
  NormalizeTextForFilter(norm, many.c_str(), map);
  EXPECT_LT(std::strlen(norm), kFilterTextCapacity);
  // Each character grows from 2 bytes to 40, so 120 of them would need 4800. A length that is a
  // multiple of 40 shows that a replacement is written whole or left out.
  EXPECT_EQ(std::strlen(norm) % 40, 0u);
}

TEST_F(TextFilterTest, LinesMaskOnlyWordsAcrossABreak) {
  char out[kFilterTextCapacity];
  // The lines are joined before the search, so "xxB" and "ADyy" become "xxBADyy". A word lying
  // wholly inside one line still makes the result false but is left unmasked in the output.
  const char* across[] = {"xxB", "ADyy"};
  EXPECT_FALSE(CheckAndMaskLines(out, sizeof out, false, across, 2));
  EXPECT_STREQ(out, "xx***yy");
  const char* inside[] = {"ab", "BAD"};
  EXPECT_FALSE(CheckAndMaskLines(out, sizeof out, false, inside, 2));
  EXPECT_STREQ(out, "abBAD");
  const char* clean[] = {"fine", "text"};
  EXPECT_TRUE(CheckAndMaskLines(out, sizeof out, false, clean, 2));
  EXPECT_STREQ(out, "finetext");
  std::string big(200, 'w');
  const char* too_long[] = {big.c_str(), big.c_str()};
  EXPECT_FALSE(CheckAndMaskLines(out, sizeof out, false, too_long, 2));
  char small[4];
  // "finetext" needs 8 bytes and a NUL, so a 4-byte output is refused although the text is clean.
  EXPECT_FALSE(CheckAndMaskLines(small, sizeof small, false, clean, 2));
}

TEST_F(TextFilterTest, PhoneDigits) {
  struct Case {
    std::string text;
    int32_t passes;
  };
  // The limit lies between 8 and 9 digits. Separators and words between digits do not restart the
  // count: the "call" row has nine single digits spread out and still fails.
  const Case cases[] = {
      {"", 1},
      {"12345678", 1},
      {"123456789", 0},
      {"call 1-2-3 then 4 5 6, 7 8 9", 0},
      {"room 12345678 ok", 1},
      {"no digits at all", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPhoneNumberText(c.text.data(), static_cast<uint32_t>(c.text.size())), c.passes) << c.text;
    // IsTextBanned uses the same sense as the phone check here: 1 means the text passes, 0 means
    // it is refused.
    EXPECT_EQ(IsTextBanned(c.text.data(), static_cast<uint32_t>(c.text.size())), c.passes) << c.text;
  }
}

}  // namespace

// The regular-expression engine on its own: whole matches, searches,
// captures, compile errors and the work bound.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "squirrel/stdlib/regex.h"

namespace {

using sqstd::Regex;
using sqstd::RegexSpan;

struct MatchCase {
  const char* pattern;
  const char* subject;
  bool matches;
};
// Readable case names in test listings instead of the record's bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << "/" << c.pattern << "/ on \"" << c.subject << "\""; }

class RegexMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegexMatch, WholeSubject) {
  const MatchCase& c = GetParam();
  Regex r;
  ASSERT_TRUE(r.Compile(c.pattern)) << c.pattern << ": " << r.error();
  EXPECT_EQ(r.Match(c.subject) == Regex::Status::Match, c.matches) << "/" << c.pattern << "/ on \"" << c.subject << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegexMatch,
    ::testing::Values(
        MatchCase{"abc", "abc", true}, MatchCase{"abc", "abcd", false}, MatchCase{"a.c", "axc", true},
        MatchCase{"a*", "", true}, MatchCase{"a*", "aaa", true}, MatchCase{"a+", "", false},
        MatchCase{"ab?c", "ac", true}, MatchCase{"ab?c", "abbc", false}, MatchCase{"^abc$", "abc", true},
        MatchCase{"[a-c]+", "abcabc", true}, MatchCase{"[^0-9]+", "ab1", false}, MatchCase{"a|b", "b", true},
        MatchCase{"(ab)+", "ababab", true}, MatchCase{"(?:ab)+", "abab", true}, MatchCase{"a{2}", "aaa", false},
        MatchCase{"a{2,}", "aaaa", true}, MatchCase{"a{1,2}", "aaa", false}, MatchCase{"\\d+", "12345", true},
        MatchCase{"\\w+", "ab_12", true}, MatchCase{"\\s*x\\s*", "  x ", true}, MatchCase{"\\a+", "Letters", true},
        MatchCase{"\\x+", "DeadBeef09", true}, MatchCase{"\\(\\)", "()", true}, MatchCase{"[\\d\\s]+", "1 2 3", true},
        MatchCase{"colou?r", "color", true}, MatchCase{"colou?r", "colour", true},
        // A leading operator character is a literal; a later '|' begins a literal alternative.
        MatchCase{"*a", "*a", true}, MatchCase{"a||b", "", false}, MatchCase{"a||b", "|b", true},
        // An impossible repetition range compiles and never matches.
        MatchCase{"x{3,1}", "xx", false},
        // A '-' before ']' is a member of the class.
        MatchCase{"[a-]+", "a-a", true},
        // Backtracking into an earlier repetition when the rest needs it.
        MatchCase{"(a|ab)c", "abc", true}, MatchCase{"a*ab", "aaab", true},
        // Nested empty repetitions terminate.
        MatchCase{"(a*)*", "aaa", true}, MatchCase{"(a*)+b", "b", true},
        // The empty pattern matches the empty subject only.
        MatchCase{"", "", true}, MatchCase{"", "x", false},
        // '.' never runs past the end of the subject.
        MatchCase{"a.", "a", false}));

struct SearchCase {
  const char* pattern;
  const char* subject;
  size_t start;
  int begin;  // -1: no match
  int end;
};
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << "/" << c.pattern << "/ in \"" << c.subject << "\" from " << c.start;
}

class RegexSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(RegexSearch, FirstMatch) {
  const SearchCase& c = GetParam();
  Regex r;
  ASSERT_TRUE(r.Compile(c.pattern)) << r.error();
  std::vector<RegexSpan> spans;
  Regex::Status st = r.Search(c.subject, c.start, &spans);
  if (c.begin < 0) {
    EXPECT_EQ(st, Regex::Status::NoMatch) << c.pattern;
    return;
  }
  ASSERT_EQ(st, Regex::Status::Match) << c.pattern;
  EXPECT_EQ(spans[0].begin, c.begin) << c.pattern;
  EXPECT_EQ(spans[0].end, c.end) << c.pattern;
}

const char kText[] = "The year 1999 and 2024, then 42.";

INSTANTIATE_TEST_SUITE_P(
    Table, RegexSearch,
    ::testing::Values(SearchCase{"\\d+", kText, 0, 9, 13}, SearchCase{"\\d+", kText, 14, 18, 22},
                      SearchCase{"\\d+", kText, 29, 29, 31}, SearchCase{"\\d+", kText, 31, -1, 0},
                      SearchCase{"[A-Z]\\w*", kText, 0, 0, 3}, SearchCase{"^The", kText, 0, 0, 3},
                      SearchCase{"^year", kText, 0, -1, 0}, SearchCase{"\\.$", kText, 0, 31, 32},
                      SearchCase{"then\\b", kText, 0, 24, 28}, SearchCase{"e\\b", kText, 0, 2, 3},
                      SearchCase{"\\Bea", kText, 0, 5, 7},
                      // '^' is the start of the subject, not of the search.
                      SearchCase{"^year", kText, 4, -1, 0},
                      // A repetition followed by more pattern stops at the first fit.
                      SearchCase{"<.*>", "<a><b>", 0, 0, 3},
                      // A word boundary is between word and non-word bytes, not only spaces.
                      SearchCase{"\\bb", "a,b", 0, 2, 3},
                      // After a failed run the search resumes right after it.
                      SearchCase{"a+b", "aaacaab", 0, 4, 7}, SearchCase{"\\w+=", "abc def=1", 0, 4, 8},
                      SearchCase{"x*y", "xxzxy", 0, 3, 5},
                      // A start past the end finds nothing.
                      SearchCase{"a*", "aa", 3, -1, 0}, SearchCase{"a*", "aa", 2, 2, 2}));

TEST(RegexCapture, GroupsAfterRepetitionsAndAdjacentGroups) {
  struct Case {
    const char* pattern;
    const char* subject;
    std::vector<std::pair<int, int>> spans;
  } cases[] = {
      {"(\\d+) ([a-zA-Z]+)-(\\p)x", "stuff 123 Test-;x", {{6, 17}, {6, 9}, {10, 14}, {15, 16}}},
      {"(\\w+)=(\\w*)", "alpha=1 beta=22", {{0, 7}, {0, 5}, {6, 7}}},
      {"(cat|dog)s?", "hotdogs", {{3, 7}, {3, 6}}},
      {"<(.*)>", "<a><b>", {{0, 3}, {1, 2}}},
      // A group right after another at the end of the pattern keeps its span.
      {"(\\d+)(;)", "12;", {{0, 3}, {0, 2}, {2, 3}}},
      // A repeated group reports its last repetition.
      {"(ab)+c", "ababc", {{0, 5}, {2, 4}}},
      // A group after a repetition keeps its span.
      {"a+(b)", "aab", {{0, 3}, {2, 3}}},
  };
  for (const Case& c : cases) {
    Regex r;
    ASSERT_TRUE(r.Compile(c.pattern)) << r.error();
    EXPECT_EQ(r.SubExpCount(), static_cast<int>(c.spans.size())) << c.pattern;
    std::vector<RegexSpan> spans;
    ASSERT_EQ(r.Search(c.subject, 0, &spans), Regex::Status::Match) << c.pattern;
    ASSERT_EQ(spans.size(), c.spans.size()) << c.pattern;
    for (size_t k = 0; k < spans.size(); ++k) {
      EXPECT_EQ(spans[k].begin, c.spans[k].first) << c.pattern << " group " << k;
      EXPECT_EQ(spans[k].end, c.spans[k].second) << c.pattern << " group " << k;
    }
  }
}

TEST(RegexCompile, ErrorMessages) {
  struct Case {
    const char* pattern;
    const char* error;
  } cases[] = {
      {"(abc", "expected paren"}, {"abc)", "unexpected character"}, {"[abc", "letter expected"},
      {"a{2", ", or } expected"}, {"a**", "unexpected character"}, {"a{,3}", "number expected"},
      {"(?abc)", "expected paren"},
      // Faults the engine refuses rather than misreads.
      {"abc\\", "letter expected"}, {"[z-a]", "invalid range"}, {"[", "letter expected"},
      {"a{99999}", "repetition count too large"},
  };
  for (const Case& c : cases) {
    Regex r;
    EXPECT_FALSE(r.Compile(c.pattern)) << c.pattern;
    EXPECT_EQ(r.error(), c.error) << c.pattern;
  }
}

TEST(RegexCompile, DeepNestingIsRefused) {
  std::string p(500, '(');
  p += "a";
  p += std::string(500, ')');
  Regex r;
  EXPECT_FALSE(r.Compile(p));
}

TEST(RegexLimits, PathologicalPatternsStopInsteadOfRunningAway) {
  Regex r;
  ASSERT_TRUE(r.Compile("(a*)*b"));
  EXPECT_EQ(r.Match(std::string(5000, 'a')), Regex::Status::TooComplex);
  ASSERT_TRUE(r.Compile("(x+x+)+y"));
  EXPECT_EQ(r.Search(std::string(60, 'x'), 0, nullptr), Regex::Status::TooComplex);
}

TEST(RegexLimits, AFailingSearchOverAModerateSubjectIsNotTooComplex) {
  Regex r;
  ASSERT_TRUE(r.Compile("a*c"));
  EXPECT_EQ(r.Search(std::string(20000, 'a'), 0, nullptr), Regex::Status::NoMatch);
}

TEST(RegexLimits, TheStepBudgetIsAdjustable) {
  Regex r;
  ASSERT_TRUE(r.Compile("a*c"));
  r.set_step_budget(1000);
  EXPECT_EQ(r.Search(std::string(20000, 'a'), 0, nullptr), Regex::Status::TooComplex);
}

TEST(RegexLimits, LongSubjectsWithSimpleRepetitions) {
  Regex r;
  ASSERT_TRUE(r.Compile("\\d+"));
  std::string digits(200000, '7');
  EXPECT_EQ(r.Match(digits), Regex::Status::Match);
  ASSERT_TRUE(r.Compile(".*x"));
  EXPECT_EQ(r.Match(std::string(100000, 'y') + "x"), Regex::Status::Match);
}

TEST(RegexBytes, ZeroAndHighBytesAreOrdinary) {
  Regex r;
  ASSERT_TRUE(r.Compile("a.b"));
  EXPECT_EQ(r.Match(std::string("a\0b", 3)), Regex::Status::Match);
  ASSERT_TRUE(r.Compile("[\x80-\xff]+"));
  EXPECT_EQ(r.Match("\x80\xfe\xff"), Regex::Status::Match);
}

}  // namespace

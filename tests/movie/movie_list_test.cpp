/*
 * Checks how the movie list text becomes entries and how volume settings turn into mixer levels.
 * Tables of inputs and expected results drive the parser and the two volume functions, and each
 * failure names its row. A list written by the demo tool is also parsed back, so that the writer
 * and the parser stay in agreement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_movie.h"
#include "movie/movie_list.h"

namespace {

using movie::MovieEntry;
using movie::ParseMovieList;

// `want` holds the file name and volume of each expected entry, in list order.
struct ListCase {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, int32_t>> want;
};

// The count comes from datamax and not from the sections present: with datamax=2 and one section,
// the second entry has an empty name and volume 10000. That volume also stands where the Volume
// line is absent or has no value.
TEST(MovieListFile, Parsing) {
  const std::string long_name(80, 'a');
  const std::vector<ListCase> cases = {
      {"two entries", "[data]\r\ndatamax=2\r\n[data_00]\r\nFile=Movie/op\r\nVolume=5000\r\n[data_01]\r\nFile=Movie/ed\r\n",
       {{"Movie/op", 5000}, {"Movie/ed", 10000}}},
      {"datamax missing", "[data]\r\n[data_00]\r\nFile=Movie/op\r\n", {}},
      {"datamax zero", "[data]\r\ndatamax=0\r\n[data_00]\r\nFile=Movie/op\r\n", {}},
      {"datamax negative", "[data]\r\ndatamax=-3\r\n", {}},
      {"datamax not a number", "[data]\r\ndatamax=lots\r\n", {}},
      {"section missing", "[data]\r\ndatamax=2\r\n[data_00]\r\nFile=Movie/op\r\n", {{"Movie/op", 10000}, {"", 10000}}},
      {"long name cut to 63", "[data]\r\ndatamax=1\r\n[data_00]\r\nFile=" + long_name + "\r\n", {{std::string(63, 'a'), 10000}}},
      {"malformed lines between", "[data]\r\ndatamax=1\r\n=\r\n]]]\r\n[data_00\r\n[data_00]\r\nVolume\r\nFile=x\r\n",
       {{"x", 10000}}},
      {"comments", "// list\r\n[data]\r\ndatamax=1 // one\r\n[data_00]\r\nFile=m\r\nVolume=-10000\r\n", {{"m", -10000}}},
      {"empty text", "", {}},
  };
  for (const ListCase& c : cases) {
    const std::vector<MovieEntry> got = ParseMovieList(c.text.c_str());
    // Must stop the case on a mismatch, because the loop below indexes `want` by the size of
    // `got`.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(std::string(got[i].file), c.want[i].first) << c.name << " " << i;
      EXPECT_EQ(got[i].volume, c.want[i].second) << c.name << " " << i;
    }
  }
  EXPECT_TRUE(ParseMovieList(nullptr).empty());
}

TEST(MovieListFile, AHugeCountIsBounded) {
  const std::vector<MovieEntry> got = ParseMovieList("[data]\r\ndatamax=2000000000\r\n[data_00]\r\nFile=a\r\n");
  // Leaves the exact limit open up to 1000 entries, but the first entry must survive the cut.
  EXPECT_LE(got.size(), 1000u);
  ASSERT_FALSE(got.empty());
  EXPECT_STREQ(got[0].file, "a");
}

TEST(MovieListFile, TheToolsListReadsBack) {
  // The volume -1 reads back as 10000, the same as an entry that gives none.
  const moviegen::ListEntry entries[] = {{"Movie/demo", -1}, {"Movie/other", 2500}};
  const std::vector<MovieEntry> got = ParseMovieList(moviegen::MovieListText(entries, 2).c_str());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_STREQ(got[0].file, "Movie/demo");
  EXPECT_EQ(got[0].volume, 10000);
  EXPECT_STREQ(got[1].file, "Movie/other");
  EXPECT_EQ(got[1].volume, 2500);
}

TEST(MovieVolume, SettingsAndEntryVolumes) {
  struct Case {
    int32_t percent, level, entry, linear, hundredths_db;
  };
  // The linear value is the entry scaled by both percentages: 100 and 10 on 10000 give 1000. A
  // level of 200 does not lift it above 10000. The last column fits 3320 * log10(linear / 10000)
  // with the fraction dropped, so 5000 gives -999 and 1000 gives -3320, while zero and below give
  // -10000.
  const std::vector<Case> cases = {
      {100, 100, 10000, 10000, 0},      {100, 100, 5000, 5000, -999},   {50, 100, 10000, 5000, -999},
      {100, 50, 10000, 5000, -999},     {0, 100, 10000, 0, -10000},     {100, 200, 10000, 10000, 0},
      {100, 100, -10000, -10000, -10000}, {100, 10, 10000, 1000, -3320}, {100, 100, 0, 0, -10000},
  };
  for (const Case& c : cases) {
    const int32_t linear = movie::MovieLinearVolume(c.percent, c.level, c.entry);
    EXPECT_EQ(linear, c.linear) << c.percent << " " << c.level << " " << c.entry;
    EXPECT_EQ(movie::LinearToHundredthsDb(linear), c.hundredths_db) << c.percent << " " << c.level << " " << c.entry;
  }
}

}  // namespace

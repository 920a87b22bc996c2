/*
 * Checks the record that carries an online match result: clearing it, and working out both sides'
 * new rank points. One record holds input and output: values 0 and 1 are the ratings, 2 and 3 the
 * results, 4 and 5 the no-loss flags, 6 and 7 the new ratings, while count carries the winner's
 * best rating. Written-out cases come first, then a sweep over grades 6 to 38 recomputes gain and
 * loss from the test's own table.
 */
#include "online/net_result.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace core;

namespace {

TEST(NetResultTest, ClearZeroesTheCountAndEveryValue) {
  online::NetResultRecord record;
  // Filled with nonzero numbers first, so a field that the clear missed would show.
  record.count = 7;
  for (int32_t i = 0; i < 8; ++i) record.values[i] = i + 1;
  online::NetResultRecord_Clear(&record);
  EXPECT_EQ(record.count, 0);
  for (int32_t v : record.values) EXPECT_EQ(v, 0);
  online::NetResultRecord_Clear(nullptr);  // no record: nothing to clear
}

// The rank points a decided match moves, by the two grades (rating /
// 60,000), the grade gap, the winner's best rating and the no-loss flag.
TEST(NetResultTest, RankPointsByGradeAndGap) {
  struct Case {
    const char* name;
    int32_t reference, r0, r1, result0, result1, no_loss0, no_loss1, new0, new1;
  } cases[] = {
      {"low grades: the loser gains a fifth", 0, 0, 0, 1, 0, 0, 0, 12000, 2400},
      {"side 1 wins", 0, 0, 0, 0, 1, 0, 0, 2400, 12000},
      {"equal grades 6", 0, 360000, 360000, 1, 0, 0, 0, 370000, 358572},
      {"higher winner gains less", 0, 600000, 360000, 1, 0, 0, 0, 605832, 358750},
      {"lower winner gains more", 0, 360000, 600000, 1, 0, 0, 0, 371250, 598126},
      {"judged by the winner's best", 1200000, 360000, 600000, 1, 0, 0, 0, 371250, 598855},
      {"no-loss winner", 0, 360000, 360000, 1, 0, 1, 0, 370000, 360000},
      {"kept below the maximum", 0, 99999990, 0, 1, 0, 0, 0, 99999999, 4800},
      {"the widest gap: a 32nd of the base", 0, 2280000, 360000, 1, 0, 0, 0, 2280037, 359956},
      {"a draw moves nothing", 0, 5, 7, 1, 1, 0, 0, 5, 7},
      {"nobody won", 0, 5, 7, 0, 0, 0, 0, 5, 7},
      {"a negative result", 0, 5, 7, -1, 2, 0, 0, 5, 7},
  };
  for (const Case& c : cases) {
    online::NetResultRecord record;
    // With 1200000 here the grade 6 winner still gains 11250, but the grade 10 loser drops 1145
    // instead of 1874.
    record.count = c.reference;
    const int32_t in[6] = {c.r0, c.r1, c.result0, c.result1, c.no_loss0, c.no_loss1};
    for (int32_t i = 0; i < 6; ++i) record.values[i] = in[i];
    online::NetResult_CalcRankPoints(&record);
    EXPECT_EQ(record.values[6], c.new0) << c.name;
    EXPECT_EQ(record.values[7], c.new1) << c.name;
  }
  // Equal grades from 6 on: each grade's row of counts and divisors (the
  // last row for grades 37 and 38) sets the gain and the loss.
  const int32_t kRows[32][2] = {{6, 700},  {7, 650},  {8, 600},  {8, 550},  {9, 400},  {10, 350}, {10, 300}, {11, 300},
                                {12, 300}, {14, 300}, {15, 200}, {16, 200}, {16, 195}, {16, 190}, {16, 180}, {16, 180},
                                {17, 170}, {17, 150}, {18, 150}, {19, 150}, {20, 150}, {25, 120}, {26, 116}, {27, 112},
                                {28, 108}, {29, 104}, {30, 102}, {32, 102}, {34, 101}, {36, 101}, {38, 101}, {50, 100}};
  for (int32_t grade = 6; grade <= 38; ++grade) {
    const int32_t* row = kRows[std::min(grade - 6, 31)];
    // Grade 6 gives 6000000 / 600 = 10000 to the winner, and the loser pays 10000 * 100 / 700 =
    // 1428. Each division truncates, so the order of the steps matters.
    const int32_t base = 6000000 / (row[0] * 100);
    online::NetResultRecord record;
    const int32_t rating = 60000 * grade;
    const int32_t in[6] = {rating, rating, 1, 0, 0, 0};
    for (int32_t i = 0; i < 6; ++i) record.values[i] = in[i];
    online::NetResult_CalcRankPoints(&record);
    EXPECT_EQ(record.values[6], rating + base) << "grade " << grade;
    EXPECT_EQ(record.values[7], rating - base * 100 / row[1]) << "grade " << grade;
  }
  // The grade rounds down, so 59999 is still 0, and it stops at 38 for the highest rating.
  EXPECT_EQ(RankPoints_Grade(59999), 0);
  EXPECT_EQ(RankPoints_Grade(60000), 1);
  EXPECT_EQ(RankPoints_Grade(kRankPointsMax), 38);
  online::NetResult_CalcRankPoints(nullptr);  // no record: nothing to do
}

}  // namespace

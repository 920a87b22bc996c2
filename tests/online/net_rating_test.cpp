// Ratings, the rank class and the point grades, with the numbers the game's
// design gives for them.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "online/net_rating.h"

namespace online {
namespace rating_test {

TEST(NetRating, EloDeltaAndKFactor) {
  struct Case {
    int32_t own, opponent;
    bool won;
    int32_t k, delta;
  } cases[] = {
      {1500, 1500, true, 24, 12},  {1500, 1500, false, 24, -12}, {1500, 1900, true, 16, 15},
      {1500, 1900, false, 16, -1}, {1900, 1500, false, 40, -36}, {1500, 1510, true, 32, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CalcEloDelta(c.own, c.opponent, c.won, c.k), c.delta) << c.own << " " << c.opponent << " " << c.k;
  }
  struct K {
    int32_t games, k;
  } ks[] = {{0, 40}, {4, 40}, {5, 32}, {9, 32}, {10, 24}, {500, 24}, {-1, 24}};
  for (const K& k : ks) EXPECT_EQ(RatingKFactor(k.games), k.k) << k.games;
  EXPECT_EQ(EffectiveCharaRating(1600, 2000), 1800);
  EXPECT_EQ(EffectiveCharaRating(-1, 1600), 1500);
  EXPECT_EQ(EffectiveCharaRating(1900, 1600), 1900);
  EXPECT_EQ(NetRating_DefaultFor(1900), 1700);
}

TEST(NetRating, ShownRatingsAndLookUps) {
  auto r = std::make_unique<OnlinePlayerRecord>();
  EXPECT_EQ(GetCharaRating(nullptr, 3), -1);
  EXPECT_EQ(GetCharaRating(r.get(), 3), -1);  // below class level 8
  r->class_level = 8;
  r->entries[3].w[kWGames] = 3;
  r->entries[3].w[kWRating] = 1620;
  EXPECT_EQ(GetCharaRating(r.get(), 3), -1620);
  r->SetOverall(1900);
  EXPECT_EQ(GetCharaRating(r.get(), 4), -1700);
  r->entries[3].w[kWGames] = 10;
  EXPECT_EQ(GetCharaRating(r.get(), 3), 1620);
  EXPECT_EQ(GetCharaRating(r.get(), kEntryAll), 1500);  // as reset, before a refresh
  r->RefreshBest();
  EXPECT_EQ(GetCharaRating(r.get(), kEntryAll), 1620);
  EXPECT_TRUE(NetRating_IsEstablished(r.get(), 3));
  EXPECT_FALSE(NetRating_IsEstablished(r.get(), 4));
  EXPECT_TRUE(NetRating_IsProvisional(r.get(), 4));
  EXPECT_EQ(NetRating_CharaOrBest(r.get(), 4), 1700);
  EXPECT_EQ(NetRating_BestEstablished(r.get()), 3);
  r->entries[kEntryRandom].w[kWGames] = 12;
  r->entries[kEntryRandom].w[kWRating] = 1620;  // a tie keeps the character
  EXPECT_EQ(NetRating_BestEstablished(r.get()), 3);
  r->entries[kEntryRandom].w[kWRating] = 1621;
  EXPECT_EQ(NetRating_BestEstablished(r.get()), kEntryRandom);
  // Best by ranking points among the characters with rank matches.
  EXPECT_EQ(NetRating_FindBestEntry(r.get()), -1);
  EXPECT_EQ(NetRating_BestPoints(r.get()), 0);
  r->entries[6].w[kWMatches + kEntryAll] = 1;
  r->entries[6].w[kWPoints] = 300;
  r->entries[7].w[kWMatches + kEntryAll] = 4;
  r->entries[7].w[kWPoints] = 300;
  EXPECT_EQ(NetRating_FindBestEntry(r.get()), 6);
  EXPECT_EQ(NetRating_BestPoints(r.get()), 300);
  EXPECT_EQ(NetRating_MostPlayed(r.get()), 7);
}

TEST(NetRating, ClassPointsTable) {
  struct Case {
    int32_t own, opp;
    bool won;
    int32_t points;
  } cases[] = {{0, 0, true, 100}, {1, 0, true, 40},  {3, 0, true, 0},    {9, 9, true, 20},  {9, 5, true, 2},
               {0, 0, false, -20}, {7, 9, false, -6}, {8, 5, false, -4}, {4, 2, false, -6}, {10, 0, true, 0},
               {-1, 0, true, 0}, {2, 10, true, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClassPointsFor(c.own, c.won, c.opp), c.points) << c.own << " " << c.opp;
  EXPECT_EQ(NetIcon_GetIndex(9, 3), 39);
  EXPECT_EQ(NetIcon_GetIndex(10, 0), -1);
  EXPECT_EQ(NetIcon_GetIndex(2, 4), -1);
}

TEST(NetRating, ClassMovesAtTheEdges) {
  auto r = std::make_unique<OnlinePlayerRecord>();
  // The top stays the top, at 100 points.
  r->SetClass(9, 3, 95);
  ClassReport rep = NetRank_ApplyClassPoints(r.get(), true, 9, 9, true);
  EXPECT_EQ(r->class_level, 9u);
  EXPECT_EQ(r->class_step, 3u);
  EXPECT_EQ(r->class_points, 100);
  EXPECT_EQ(rep.direction, 0);
  // Without the demotion flag a step-0 player does not drop a level.
  r->SetClass(3, 0, -90);
  rep = NetRank_ApplyClassPoints(r.get(), false, 3, 3, false);
  EXPECT_EQ(r->class_level, 3u);
  EXPECT_EQ(r->class_step, 0u);
  EXPECT_EQ(r->class_points, -100);
  EXPECT_EQ(rep.direction, 0);
  r->SetClass(3, 0, -90);
  rep = NetRank_ApplyClassPoints(r.get(), true, 3, 3, false);
  EXPECT_EQ(r->class_level, 2u);
  EXPECT_EQ(r->class_step, 3u);
  EXPECT_EQ(r->class_points, 0);
  EXPECT_EQ(rep.direction, -1);
  EXPECT_EQ(rep.old_points, -90);
  // A promotion past step 3 moves up a level and starts at 0 points.
  r->SetClass(2, 3, 50);
  rep = NetRank_ApplyClassPoints(r.get(), false, 2, 2, true);
  EXPECT_EQ(r->class_level, 3u);
  EXPECT_EQ(r->class_step, 0u);
  EXPECT_EQ(r->class_points, 0);
  EXPECT_EQ(rep.direction, 1);
  // A zero entry of the table changes nothing.
  r->SetClass(5, 1, 40);
  rep = NetRank_ApplyClassPoints(r.get(), false, 5, 0, true);
  EXPECT_EQ(r->class_points, 40);
  EXPECT_EQ(rep.new_points, 40);
  // The bottom stays the bottom.
  r->SetClass(0, 0, -95);
  NetRank_ApplyClassPoints(r.get(), true, 0, 0, false);
  EXPECT_EQ(r->class_level, 0u);
  EXPECT_EQ(r->class_points, -100);
}

TEST(NetRating, PointGradesAndRanges) {
  struct Case {
    int64_t points;
    int32_t grade;
  } grades[] = {{0, 0}, {-5, 0}, {1, 5}, {1599, 5}, {1600, 4}, {3299, 4}, {3300, 3}, {4999, 3}, {5000, 2},
                {8299, 2}, {8300, 1}};
  for (const Case& c : grades) EXPECT_EQ(GetPointRankGrade(c.points), c.grade) << c.points;
  RankRecord rec{1, 1, 32000};
  EXPECT_EQ(RankRecord_GetGradeIndex(rec), 4);  // v 1600, grade 4
  rec.points = 31999;
  EXPECT_EQ(RankRecord_GetGradeIndex(rec), 4);
  // A ranked record without points (a newcomer's) is the lowest grade,
  // which every rank range takes.
  rec.points = 0;
  EXPECT_EQ(RankRecord_GetGradeIndex(rec), 2);
  for (int32_t range = 1; range <= 4; ++range) EXPECT_EQ(RankRecord_GetGradeInRange(rec, range), 2);
  rec.points = 1;
  EXPECT_EQ(RankRecord_GetGradeIndex(rec), 2);
  rec.ranked = 0;
  EXPECT_EQ(RankRecord_GetGradeIndex(rec), -1);
  EXPECT_EQ(RankRecord_GetGradeInRange(rec, 1), -1);
  // The top grade ranks with the grade below it: the widest range takes it.
  for (uint32_t top : {166000u, 400000u}) {
    rec = RankRecord{1, 1, top};
    EXPECT_EQ(RankRecord_GetGradeIndex(rec), 8) << top;
    EXPECT_EQ(RankRecord_GetGradeInRange(rec, 4), 8) << top;
    EXPECT_EQ(RankRecord_GetGradeInRange(rec, 3), -2) << top;
  }
  rec = RankRecord{1, 1, 40000};  // v 2000: grade 4, value 4
  EXPECT_EQ(RankRecord_GetGradeInRange(rec, 1), -2);
  EXPECT_EQ(RankRecord_GetGradeInRange(rec, 2), 4);
  struct Class {
    int32_t rating, index;
  } classes[] = {{-60000, 0}, {-54613, 1}, {667, 1}, {668, 2}, {13162, 10}, {13163, -1}};
  for (const Class& c : classes) EXPECT_EQ(RatingClassIndex(c.rating), c.index) << c.rating;
  EXPECT_EQ(PointsBaseOfKind(2), 1000);
  EXPECT_EQ(PointsBaseOfKind(3), 0);
}

}  // namespace rating_test
}  // namespace online

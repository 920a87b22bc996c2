// Play points in the local profile: every grant's amount, the cap, the
// floor, the session bonus total the point-gain notice shows; the levels of
// the grade points.
#include "save/play_points.h"

#include <gtest/gtest.h>

#include <functional>

#include "save/player_result.h"
#include "save/sys_save_data.h"

namespace {

// Play points live in process-wide state: the local profile, the bonus total and the pending-save
// flag. TearDown runs SetUp again so that later tests in the same process find all three as a
// fresh test would.
class PlayPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerResult_GetLocal().Reset(0, 1);
    PlayPoints_ClearBonusTotal();
    save::sysdata::ClearSavePending();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(PlayPointsTest, TheCapTheFloorAndTheBonusTotal) {
  // The start is 99 below the cap, so a grant of 150 cannot fit: 999999900 + 150 would be
  // 1000000050. The balance stops at 999999999, yet the grant returns 150 and the bonus total
  // counts the full 150, not the 99 that were stored.
  PlayPoints_Set(999999900);
  EXPECT_EQ(PlayPoints_GetBonusTotal(), 0u);
  EXPECT_EQ(PlayPoints_AddBonusByKindA(0), 150);
  EXPECT_EQ(PlayPoints_Get(), 999999999u);
  EXPECT_EQ(PlayPoints_GetBonusTotal(), 150u);
  EXPECT_EQ(save::sysdata::SavePending(), 1);
  EXPECT_EQ(PlayerRecord_GetCounter(PlayerResult_GetLocal(), kCounterPlayPoints), 999999999);

  PlayPoints_Set(5);
  // 5 - 10 stops at the floor of 0 instead of wrapping the unsigned balance. The call returns 0,
  // not the -10 asked for or the -5 really taken.
  EXPECT_EQ(PlayPoints_Add(-10), 0);
  EXPECT_EQ(PlayPoints_Get(), 0u);
  EXPECT_EQ(PlayPoints_GetBonusTotal(), 150u) << "a subtraction counts nothing";
  // Set stores as it is; the next grant brings it under the cap.
  PlayPoints_Set(1500000000);
  EXPECT_EQ(PlayPoints_Get(), 1500000000u);
  // The cap is applied to the result of the grant: 1500000001 is cut to kPlayPointsMax, so the
  // balance falls although the call reports 1 point given.
  EXPECT_EQ(PlayPoints_Add(1), 1);
  EXPECT_EQ(PlayPoints_Get(), kPlayPointsMax);
  PlayPoints_ClearBonusTotal();
  EXPECT_EQ(PlayPoints_GetBonusTotal(), 0u);
}

TEST_F(PlayPointsTest, EachGrantGivesItsAmount) {
  // A record with every flag set. The copy below differs only in its kind, so the drop from 1300
  // to 500 in ResultA comes from the kind alone.
  PlayResultRecord all;
  all.kind = 2;
  all.n = 4;
  for (int32_t& f : all.flag) f = 1;
  PlayResultRecord kind0 = all;
  kind0.kind = 0;
  PlayResultRecord none;
  const struct {
    const char* name;
    // std::function lets lambdas that capture the records above and lambdas without a capture
    // share one array.
    std::function<int32_t()> grant;
    int32_t points;
  } cases[] = {
      {"Add 70", [] { return PlayPoints_Add(70); }, 70},
      {"Flat", [] { return PlayPoints_AddFlat50000(); }, 50000},
      {"Times5 3", [] { return PlayPoints_AddTimes5(3); }, 15},
      {"Times5 0", [] { return PlayPoints_AddTimes5(0); }, 0},
      {"Times5 -1", [] { return PlayPoints_AddTimes5(-1); }, 10000},
      {"Times2 10", [] { return PlayPoints_AddTimes2(10); }, 20},
      {"Times2 -4", [] { return PlayPoints_AddTimes2(-4); }, 10000},
      {"KindA 3", [] { return PlayPoints_AddBonusByKindA(3); }, 500},
      {"KindA 5", [] { return PlayPoints_AddBonusByKindA(5); }, 50},
      {"KindA 6", [] { return PlayPoints_AddBonusByKindA(6); }, 0},
      {"KindB 4", [] { return PlayPoints_AddBonusByKindB(4); }, 300},
      {"KindB -1", [] { return PlayPoints_AddBonusByKindB(-1); }, 0},
      {"Time 2999", [] { return PlayPoints_AddForClearTime(2999); }, 600},
      {"Time 3000", [] { return PlayPoints_AddForClearTime(3000); }, 550},
      {"Time 3599", [] { return PlayPoints_AddForClearTime(3599); }, 550},
      {"Time 3600", [] { return PlayPoints_AddForClearTime(3600); }, 500},
      {"Time 4199", [] { return PlayPoints_AddForClearTime(4199); }, 500},
      {"Time 4200", [] { return PlayPoints_AddForClearTime(4200); }, 450},
      {"Time 4799", [] { return PlayPoints_AddForClearTime(4799); }, 450},
      {"Time 4800", [] { return PlayPoints_AddForClearTime(4800); }, 400},
      {"Time 5399", [] { return PlayPoints_AddForClearTime(5399); }, 400},
      {"Time 5400", [] { return PlayPoints_AddForClearTime(5400); }, 350},
      {"Score 25999999", [] { return PlayPoints_AddForScore(25999999); }, 350},
      {"Score 26000000", [] { return PlayPoints_AddForScore(26000000); }, 400},
      {"Score 30000000", [] { return PlayPoints_AddForScore(30000000); }, 600},
      {"ResultA all", [&] { return PlayPoints_AddForResultA(all); }, 1300},
      {"ResultA kind 0", [&] { return PlayPoints_AddForResultA(kind0); }, 500},
      {"ResultA none", [&] { return PlayPoints_AddForResultA(PlayResultRecord{1, 0, 0, {}}); }, 500},
      {"ResultB all", [&] { return PlayPoints_AddForResultB(all); }, 440},
      {"ResultB none", [&] { return PlayPoints_AddForResultB(none); }, 0},
      {"Flags100", [&] { return PlayPoints_AddForFlags100(all); }, 200},
      {"Flags140", [&] { return PlayPoints_AddForFlags140(all); }, 280},
      {"Record all", [&] { return PlayPoints_AddForRecord(all); }, 600},
      {"Record lost", [&] { return PlayPoints_AddForRecord(none); }, 0},
  };
  // Every case starts at 1000 points, far from both the floor and the cap, so the return value,
  // the balance and the bonus total must show the same amount. "Times5 3" returns 15, leaves 1015
  // and counts 15.
  for (const auto& c : cases) {
    PlayPoints_Set(1000);
    PlayPoints_ClearBonusTotal();
    EXPECT_EQ(c.grant(), c.points) << c.name;
    EXPECT_EQ(PlayPoints_Get(), 1000u + static_cast<uint32_t>(c.points)) << c.name;
    EXPECT_EQ(PlayPoints_GetBonusTotal(), static_cast<uint32_t>(c.points)) << c.name;
  }
}

// With the default table: 0-99 points level 1, 100 level 2, 101-102 level
// 3, 103-105 level 4; the grade points sit in word 2, the level in word 1.
TEST_F(PlayPointsTest, LevelsFollowTheGradePoints) {
  // The bonus table is shared by the process and SetUp does not touch it, so the default is put
  // back here before the levels are checked.
  GetPlayBonusTable() = PlayBonusTable{};
  const struct {
    int32_t points, level;
  } cases[] = {{0, 1}, {99, 1}, {100, 2}, {101, 3}, {102, 3}, {103, 4}, {105, 4}, {106, 5}};
  for (const auto& c : cases) EXPECT_EQ(Level_FromPoints(c.points), c.level) << c.points;
  CPlayerResult p;
  // Each of these calls adds 24, and 4 * 24 = 96 is still level 1. Word 3 then reads 4, the
  // distance to level 2 at 100.
  for (int32_t i = 0; i < 4; ++i) p.AddGradePoints(0);  // 96
  p.AddGradePoints(2);                                   // a versus start: 0
  EXPECT_EQ(PlayerRecord_GetCounter(p, 2), 96);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 1), 1);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 3), 4);
  // This call adds 12, so 96 becomes 108. One grant can pass several levels: the level goes from 1
  // straight to 5, which starts at 106.
  p.AddGradePoints(1);  // 108
  EXPECT_EQ(PlayerRecord_GetCounter(p, 1), 5);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 3), 2);
}

}  // namespace

// The save data's matchup chart and the profiles' grade points: how a
// decided match moves a pair's shares, and the level the points reach.
#include "save/chara_result.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/archive.h"
#include "core/game_file.h"
#include "core/pack_index.h"
#include "save/player_result.h"

namespace {

using save::CSaveData_CharaResult;

class MatchupChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart_.Reset();
    for (int32_t a : {2, 3, 5}) chart_.SetRowInUse(a, true);
  }
  CSaveData_CharaResult chart_;
};

TEST_F(MatchupChartTest, EarlyMatchesWeighMoreAndTheUnderdogGainsMore) {
  // Three matches without a winner: counted, shares untouched.
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(chart_.AddMatchup(3, 5, 0));
  EXPECT_EQ(chart_.At(3, 5).matches, 3);
  EXPECT_EQ(chart_.At(5, 3).matches, 3);
  EXPECT_EQ(chart_.At(3, 5).share, 50);
  EXPECT_EQ(chart_.At(3, 5).rated_first, 0);
  // Weight 2 after three matches: 2 x (13 / 2 + 1) = 14.
  ASSERT_TRUE(chart_.AddMatchup(3, 5, 2));
  EXPECT_EQ(chart_.At(3, 5).share, 64);
  EXPECT_EQ(chart_.At(5, 3).share, 36);
  EXPECT_EQ(chart_.At(3, 5).rated_first, 1);
  EXPECT_EQ(chart_.At(5, 3).rated_second, 1);
  // The underdog wins: after 4 matches weight 1 x (12 / 2 + 1) = 7, plus
  // the share gap 28 / 16 = 1.
  ASSERT_TRUE(chart_.AddMatchup(5, 3, 1));
  EXPECT_EQ(chart_.At(5, 3).share, 44);
  EXPECT_EQ(chart_.At(3, 5).share, 56);
  EXPECT_EQ(chart_.At(5, 3).matches, 5);
}

TEST_F(MatchupChartTest, SharesStayWithinTheHundredAndOnlyRowsInUseCount) {
  for (int32_t i = 0; i < 20; ++i) ASSERT_TRUE(chart_.AddMatchup(2, 3, 10));
  EXPECT_EQ(chart_.At(2, 3).share, 100);
  EXPECT_EQ(chart_.At(3, 2).share, 0);
  EXPECT_EQ(chart_.At(2, 3).matches, 20);
  for (auto [a, b] : {std::pair{3, 4}, {4, 3}, {-1, 3}, {3, 64}, {64, 3}}) {
    EXPECT_FALSE(chart_.AddMatchup(a, b, 1)) << a << " " << b;
  }
  EXPECT_FALSE(chart_.CountUse(4));
  EXPECT_TRUE(chart_.CountUse(5));
  EXPECT_EQ(chart_.GetRow(5).use_count, 1);
  // A character against itself counts the match and keeps its even share.
  ASSERT_TRUE(chart_.AddMatchup(5, 5, 3));
  EXPECT_EQ(chart_.At(5, 5).matches, 1);
  EXPECT_EQ(chart_.At(5, 5).share, 50);
}

TEST(GradePoints, LevelsFollowTheTableThresholds) {
  struct Case {
    int32_t points, level;
  };
  for (const Case& c : {Case{0, 1}, {99, 1}, {100, 2}, {101, 3}, {102, 3}, {103, 4}, {105, 4}, {106, 5}}) {
    EXPECT_EQ(Level_FromPoints(c.points), c.level) << c.points;
  }
  EXPECT_EQ(Level_Threshold(4), 106);
  EXPECT_EQ(PlayBonus_Get(0), 24);
  EXPECT_EQ(PlayBonus_Get(1), 12);
  EXPECT_EQ(PlayBonus_Get(4), 0);
}

TEST(GradePoints, AWonMatchAddsItsBonusAndTheLevelFollows) {
  CPlayerResult profile;
  profile.AddGradePoints(1);
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterGradePoints), 12);
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterLevel), 1);
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterPointsToNext), 88);
  for (int32_t i = 0; i < 4; ++i) profile.AddGradePoints(0);
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterGradePoints), 108);
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterLevel), 5);
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterPointsToNext), 2);
  // An index outside the table adds nothing.
  profile.AddGradePoints(7);
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterGradePoints), 108);
}

// The table file: each key keeps its default when missing, the versus win
// takes the versus start's value by default, and a file that does not run
// leaves the defaults.
class PlayBonusFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "playbonus-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    root_ = ::mkdtemp(buf.data());
    ResetFiles();
    core::SetDataRoot(root_);
    std::filesystem::create_directories(std::filesystem::path(root_) / "System");
  }
  void TearDown() override {
    ResetFiles();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    GetPlayBonusTable() = PlayBonusTable{};
  }
  static void ResetFiles() {
    core::ClearPackIndexTable();
    core::FileArchiver::UnmountAll();
    core::ClearSearchPaths();
    core::EnableSearchPaths();
    core::SetDataRoot("");
  }
  void Put(const std::string& text) const {
    std::ofstream(std::filesystem::path(root_) / "System" / "PlayBonusTbl.txt", std::ios::binary) << text;
  }
  std::string root_;
};

TEST_F(PlayBonusFileTest, KeysReplaceTheirDefaultsAndTheVersusWinFollowsTheStart) {
  Put("PlayBonus_Table <- { GameStart = 30, VsStart = 20, LevelVal_Base = 50, LevelVal_Plus = 2 };\n");
  ASSERT_TRUE(PlayBonusTable_Load());
  EXPECT_EQ(PlayBonus_Get(0), 30);
  EXPECT_EQ(PlayBonus_Get(1), 20);
  EXPECT_EQ(PlayBonus_Get(2), 20);
  EXPECT_EQ(PlayBonus_Get(3), 0);
  EXPECT_EQ(Level_Threshold(3), 56);
  Put("PlayBonus_Table <- { VsWin = 40, DayBonus = 5 };\n");
  ASSERT_TRUE(PlayBonusTable_Load());
  EXPECT_EQ(PlayBonus_Get(1), 40);
  EXPECT_EQ(PlayBonus_Get(2), 12);
  EXPECT_EQ(PlayBonus_Get(3), 5);
  EXPECT_EQ(Level_Threshold(1), 100);
  Put("PlayBonus_Table <- { GameStart = ");
  EXPECT_FALSE(PlayBonusTable_Load());
  EXPECT_EQ(PlayBonus_Get(0), 24);
  EXPECT_EQ(PlayBonus_Get(1), 12);
  EXPECT_EQ(PlayBonus_Get(2), 0);
}

}  // namespace

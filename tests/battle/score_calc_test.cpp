// The single-play score: the damage curve, the clamp of the stored score,
// the round-end bonuses, the combo bookkeeping and the score part of the
// battle state image.
#include "battle/score_calc.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/battle_result.h"
#include "battle/hits/combo_state.h"
#include "battle/records/win_mark.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

// Scores, combo records, the win mark, the finish state and the mode are all shared battle state.
// They are cleared before a test, so that nothing old blocks or adds to a score, and again
// afterwards, so that nothing leaks into other tests.
class ScoreCalcTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    g_BtlSetting.SetMode(0, 0);
    // No finish under way and no deciding draw from an earlier battle.
    BtlResult_Reset();
    Btl_GetWinMark().deciding_draw = 0;
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.Reset(1);
    for (int32_t s = 0; s < 2; ++s) BtlState().BtlComboDisp[s].Init(s);
    for (PLAYER_DATA& p : BtlState().PlayerData) {
      p.exist = 0;
      p.control_kind = 0;
      p.owner = nullptr;
      p.sp_gauge.Reset();
    }
  }
};

TEST_F(ScoreCalcTest, DamageCurvePoints) {
  struct Case {
    int32_t damage, points;
  };
  // The points rise less steeply at high damage and stop at 24929, reached by 30000 at the latest.
  // Zero and negative damage still give 1 point. The 2000000000 row guards the arithmetic, since
  // scaling such a value before limiting it would overflow 32 bits.
  for (const Case& c : std::vector<Case>{{0, 1},      {1, 1},       {255, 300},   {1000, 4000}, {1555, 8000},
                                         {30000, 24929}, {31000, 24929}, {2000000000, 24929}, {-5, 1}}) {
    EXPECT_EQ(ScoreCalc_PointsForDamage(c.damage), c.points) << c.damage;
  }
}

// The sum is clamped to 0 through 999999999: 3 - 5 gives 0, and 999999990 + 100 gives 999999999.
// Sides other than 0 and 1 are ignored, so neither stored score moves for 2 or -1.
TEST_F(ScoreCalcTest, StoredScoreStaysWithinItsRange) {
  BtlState().BtlPcInfo[0].bonus_score = 3;
  ScoreCalc_AddScore(0, -5);
  EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, 0);
  BtlState().BtlPcInfo[1].bonus_score = 999999990;
  ScoreCalc_AddScore(1, 100);
  EXPECT_EQ(BtlState().BtlPcInfo[1].bonus_score, 999999999);
  ScoreCalc_AddScore(2, 100);
  ScoreCalc_AddScore(-1, 100);
  EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, 0);
  EXPECT_EQ(BtlState().BtlPcInfo[1].bonus_score, 999999999);
}

// The function returns the points it granted and adds them to the score of the attacker's side; a
// refused hit returns 0. Each condition is switched on alone and then undone, so a zero can be
// traced to that one condition.
TEST_F(ScoreCalcTest, HitsEarnOnlyForHumansOutsideVersusAndTraining) {
  PLAYER_DATA& a = BtlState().PlayerData[0];
  a.side = 0;
  EXPECT_EQ(ScoreCalc_AddDamageScore(&a, 1000), 4000);
  EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, 4000);
  a.control_kind = 1;
  EXPECT_EQ(ScoreCalc_AddDamageScore(&a, 1000), 0) << "a computer earns nothing";
  a.control_kind = 0;
  for (const auto& [mode, kind] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{0, 1}}) {
    g_BtlSetting.SetMode(mode, kind);
    EXPECT_EQ(ScoreCalc_AddDamageScore(&a, 1000), 0) << mode << "/" << kind;
  }
  g_BtlSetting.SetMode(0, 0);
  // After a drawn round that decided nothing, and while a round's finish
  // runs, hits earn nothing either.
  Btl_GetWinMark().deciding_draw = 1;
  EXPECT_EQ(ScoreCalc_AddDamageScore(&a, 1000), 0);
  Btl_GetWinMark().deciding_draw = 0;
  BtlResult_Get().finish_state = 1;
  EXPECT_EQ(ScoreCalc_AddDamageScore(&a, 1000), 0);
  BtlResult_Get().finish_state = 0;
  EXPECT_EQ(ScoreCalc_AddDamageScore(&a, 1000), 4000);
  // Only the first and the last hit counted, 4000 + 4000, so the refused hits left the stored
  // score alone as well as returning 0.
  EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, 8000);
}

// Each bonus has its own slot in the array, filled from the input record; only the battle mode is
// taken from the shared setting.
TEST_F(ScoreCalcTest, RoundBonuses) {
  int32_t bonus[kRoundBonusCount] = {};
  RoundBonusInput perfect;
  perfect.winner = 0;
  perfect.life_per_mille = 1000;
  perfect.perfect = 1;
  perfect.timer_kind = 4;  // endless
  perfect.best_combo_hits = 3;
  ScoreCalc_AddRoundBonus(bonus, perfect);
  EXPECT_EQ(bonus[kRoundBonusLife], 20000);
  EXPECT_EQ(bonus[kRoundBonusPerfect], 100000);
  EXPECT_EQ(bonus[kRoundBonusTime], 2000);
  EXPECT_EQ(bonus[kRoundBonusCombo], 1500);
  EXPECT_EQ(bonus[kRoundBonusStraight], 0);

  // A match won 2-0 adds the straight victory, 2-1 does not.
  RoundBonus_Clear(bonus);
  RoundBonusInput last;
  last.winner = 1;
  last.match_end = 1;
  last.winner_wins = 2;
  // 59 frames count as one started second, which is worth 200 here.
  last.frames_left = 59;
  last.ko_grade = 3;
  ScoreCalc_AddRoundBonus(bonus, last);
  EXPECT_EQ(bonus[kRoundBonusStraight], 100000);
  EXPECT_EQ(bonus[kRoundBonusTime], 200);
  EXPECT_EQ(bonus[kRoundBonusFinish], 50000);
  RoundBonus_Clear(bonus);
  last.loser_wins = 1;
  ScoreCalc_AddRoundBonus(bonus, last);
  EXPECT_EQ(bonus[kRoundBonusStraight], 0);

  // A draw, a round without bonus and training add nothing.
  RoundBonus_Clear(bonus);
  // The refused inputs are copies of the perfect round that earned bonuses above, with one field
  // changed, so that field alone must be what stops them.
  RoundBonusInput draw = perfect;
  draw.winner = -1;
  ScoreCalc_AddRoundBonus(bonus, draw);
  RoundBonusInput no_bonus = perfect;
  no_bonus.no_bonus = 1;
  ScoreCalc_AddRoundBonus(bonus, no_bonus);
  // Here the input is the unchanged perfect round and only the mode differs. The fixture's
  // teardown sets the mode back.
  g_BtlSetting.SetMode(0, 1);
  ScoreCalc_AddRoundBonus(bonus, perfect);
  for (int32_t b : bonus) EXPECT_EQ(b, 0);
}

TEST_F(ScoreCalcTest, TimerSeconds) {
  struct Case {
    int32_t frames, seconds;
  };
  // Positive frames give frames / 60 + 1, so 60 gives 2 and 59 gives 1; zero and below give 0.
  // 60000 frames would be 1001 and are capped at 999.
  for (const Case& c : std::vector<Case>{{119, 2}, {60, 2}, {59, 1}, {1, 1}, {0, 0}, {-30, 0}, {60000, 999}})
    EXPECT_EQ(RoundTimer_ShownSeconds(c.frames), c.seconds) << c.frames;
}

// One update copies a side's running combo into its best values and also maintains the gauge latch
// of each fighter. Side 0 has a combo with hits and side 1 has none, so both branches are seen in
// the same call.
TEST_F(ScoreCalcTest, ComboBookkeepingKeepsBestComboAndTheGaugeLatch) {
  PLAYER_DATA& a = BtlState().PlayerData[0];
  PLAYER_DATA& b = BtlState().PlayerData[1];
  a.exist = b.exist = 1;
  a.side = 0;
  b.side = 1;
  Btl_GetComboRecord(0).running = 1;
  Btl_GetComboRecord(0).hits = 3;
  Btl_GetComboRecord(0).damage[2] = 900;
  a.sp_gauge.combo_limit_time = 40;
  // The second fighter starts with nonzero values throughout, because a field that was already 0
  // could not show whether the update cleared it.
  b.sp_gauge.combo_latch = 1;
  b.sp_gauge.combo_limit = 70;
  b.sp_gauge.combo_limit_time = 12;
  b.grv_convert_count = 5;
  b.hosei_min = 9;
  Btl_UpdateComboState();
  EXPECT_EQ(BtlState().BtlPcInfo[0].best_combo_hits, 3);
  EXPECT_EQ(BtlState().BtlPcInfo[0].best_combo_damage, 900);
  EXPECT_EQ(a.sp_gauge.combo_latch, 1) << "a side whose combo shows hits sets its latch";
  EXPECT_EQ(a.sp_gauge.combo_limit_time, 0);
  EXPECT_EQ(b.sp_gauge.combo_latch, 0) << "no hits: the latch is cleared";
  EXPECT_EQ(b.sp_gauge.combo_limit, 70) << "kept while its time runs";
  EXPECT_EQ(b.grv_convert_count, 0);
  EXPECT_EQ(b.hosei_min, 0);

  // The combo ends: the best stays, the latch goes.
  BtlState().BtlComboDisp[0].Init(0);
  // The first update already set this fighter's limit time to 0, so the limit of 50 is dropped
  // now, whereas the other fighter's 70 was kept with a time of 12.
  a.sp_gauge.combo_limit = 50;
  Btl_UpdateComboState();
  // The best combo is only ever raised here: an update with an empty combo record does not lower
  // the 3.
  EXPECT_EQ(BtlState().BtlPcInfo[0].best_combo_hits, 3);
  EXPECT_EQ(a.sp_gauge.combo_latch, 0);
  EXPECT_EQ(a.sp_gauge.combo_limit, 0) << "its time was 0: the limit goes too";
}

// Values are saved, wiped and loaded, and the result is saved a second time. The field checks
// cover three chosen values, and comparing the two images covers the remaining bytes.
TEST_F(ScoreCalcTest, ImageRoundTrip) {
  BtlState().BtlPcInfo[0].bonus_score = 123456789;
  BtlState().BtlPcInfo[1].round_bonus[kRoundBonusFinish] = 20000;
  BtlState().BtlPcInfo[1].best_combo_damage = 4321;
  uint8_t image[kBtlScoreImageSize];
  ASSERT_EQ(BtlScore_Save(image), kBtlScoreImageSize);
  // The wipe makes sure the values checked below come from the image and are not simply still in
  // memory.
  Clear();
  ASSERT_EQ(BtlScore_Load(image), kBtlScoreImageSize);
  EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, 123456789);
  EXPECT_EQ(BtlState().BtlPcInfo[1].round_bonus[kRoundBonusFinish], 20000);
  EXPECT_EQ(BtlState().BtlPcInfo[1].best_combo_damage, 4321);
  // Neither buffer is initialised, so the comparison also relies on the save writing every byte of
  // the image.
  uint8_t again[kBtlScoreImageSize];
  BtlScore_Save(again);
  EXPECT_EQ(std::vector<uint8_t>(image, image + sizeof image), std::vector<uint8_t>(again, again + sizeof again));
}

}  // namespace

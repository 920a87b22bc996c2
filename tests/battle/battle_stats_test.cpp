// The online match's activity counters the hits feed: which side's damage
// goes where, the best combo only going up, and nothing outside a
// matchmaking match.
#include "battle/battle_stats.h"

#include <gtest/gtest.h>

#include <map>

#include "battle/battle_result.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/hits/combo_state.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

struct StatsChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

class FakeCounters : public BtlActivityCounters {
 public:
  void Increment(int32_t counter) override { ++values[counter]; }
  void Add(int32_t counter, int32_t value) override { values[counter] += value; }
  void Set(int32_t counter, int32_t value) override { values[counter] = value; }
  int32_t Get(int32_t counter) override { return values[counter]; }
  std::map<int32_t, int32_t> values;
};

class BattleStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = BtlState().BtlSessionWords;
    local_ = BtlState().BattleInput.local_side;
    Btl_SetActivityCounters(&counters_);
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = 1;
    BtlState().BattleInput.local_side = 0;
    fighter_[0].side = 0;
    fighter_[1].side = 1;
    combo_ = Btl_GetComboRecord(0);
  }
  void TearDown() override {
    BtlResult_Get() = BtlResultRecord{};
    Btl_SetActivityCounters(nullptr);
    BtlState().BtlSessionWords = session_;
    BtlState().BattleInput.local_side = local_;
    Btl_GetComboRecord(0) = combo_;
  }
  FakeCounters counters_;
  StatsChara fighter_[2];
  BtlSessionWords session_;
  int32_t local_ = 0;
  ComboRecord combo_;
};

TEST_F(BattleStatsTest, DamageGoesToDealtOrTakenByTheLocalSide) {
  Btl_RecordChipStatistics(&fighter_[0], 40);   // the local side's chip
  Btl_RecordChipStatistics(&fighter_[1], 15);
  RecordDamageStatistics(&fighter_[0], &fighter_[1], 300);  // the local side is hit
  RecordDamageStatistics(&fighter_[1], &fighter_[0], 500);
  EXPECT_EQ(counters_.values[kStatDamageDealt], 540);
  EXPECT_EQ(counters_.values[kStatDamageTaken], 315);
  // A spectator's battle counts everything as taken.
  BtlState().BattleInput.local_side = -1;
  RecordDamageStatistics(&fighter_[1], &fighter_[0], 7);
  EXPECT_EQ(counters_.values[kStatDamageTaken], 322);
}

TEST_F(BattleStatsTest, BestComboOnlyGoesUp) {
  ComboRecord& combo = Btl_GetComboRecord(0);
  combo.running = 1;
  combo.hits = 5;
  combo.damage[2] = 1800;
  counters_.values[kStatBestComboHits] = 7;
  RecordDamageStatistics(&fighter_[1], &fighter_[0], 200);
  EXPECT_EQ(counters_.values[kStatBestComboHits], 7);
  EXPECT_EQ(counters_.values[kStatBestComboDamage], 1800);
  combo.hits = 9;
  combo.damage[2] = 900;
  RecordDamageStatistics(&fighter_[1], &fighter_[0], 200);
  EXPECT_EQ(counters_.values[kStatBestComboHits], 9);
  EXPECT_EQ(counters_.values[kStatBestComboDamage], 1800);
}

TEST_F(BattleStatsTest, OnlyAnOnlineMatchmakingMatchCounts) {
  const struct {
    uint8_t online;
    int32_t kind;
  } off[] = {{0, 1}, {1, 2}, {0, 0}};
  for (const auto& o : off) {
    BtlState().BtlSessionWords.online = o.online;
    BtlState().BtlSessionWords.network_kind = o.kind;
    RecordDamageStatistics(&fighter_[1], &fighter_[0], 100);
    Btl_RecordChipStatistics(&fighter_[0], 100);
  }
  EXPECT_TRUE(counters_.values.empty());
  // Script activity events count in any battle with a keeper.
  Btl_IncrementActivity(3);
  EXPECT_EQ(counters_.values[3], 1);
}

// The decided match, as the local side 0 sees it.
TEST_F(BattleStatsTest, TheMatchResultSetsTheLastResultAndCountsHowALossCame) {
  struct Case {
    const char* what;
    int32_t winner, ko_grade, perfect, finish_kind, computer_won, local;
    std::map<int32_t, int32_t> expected;
  };
  const Case cases[] = {
      {"a draw", -1, 0, 0, kFinishTimeUp, 0, 0, {{kStatLastResult, 2}}},
      {"a win", 0, 3, 1, kFinishTimeUp, 0, 0, {{kStatLastResult, 1}}},
      {"a plain loss", 1, 1, 0, 1, 0, 0, {{kStatLastResult, 0}}},
      {"a loss to grade 2", 1, 2, 0, 1, 0, 0, {{kStatLastResult, 0}, {kStatLostToSpecialKo2, 1}}},
      {"a perfect loss on time, grade 3", 1, 3, 1, kFinishTimeUp, 0, 0,
       {{kStatLastResult, 0}, {kStatLostToSpecialKo3, 1}, {kStatLostPerfect, 1}, {kStatLostOnTime, 1}}},
      {"a winner the computer played", 1, 2, 1, kFinishTimeUp, 1, 0, {}},
      {"no local side", 1, 2, 1, kFinishTimeUp, 0, -1, {}},
  };
  for (const Case& c : cases) {
    counters_.values.clear();
    BtlResultRecord& r = BtlResult_Get();
    r = BtlResultRecord{};
    r.winner = c.winner;
    r.ko_grade = c.ko_grade;
    r.perfect = c.perfect;
    r.finish_kind = c.finish_kind;
    if (c.winner >= 0) r.side_flag[c.winner] = c.computer_won;
    BtlState().BattleInput.local_side = c.local;
    RecordMatchResultActivities();
    EXPECT_EQ(counters_.values, c.expected) << c.what;
  }
}

TEST_F(BattleStatsTest, TheMatchResultCountsNothingOutsideAnOnlineMatchmakingMatch) {
  BtlResult_Get().winner = 1;
  BtlResult_Get().finish_kind = kFinishTimeUp;
  BtlState().BtlSessionWords.network_kind = 2;
  RecordMatchResultActivities();
  BtlState().BtlSessionWords.network_kind = 1;
  BtlState().BtlSessionWords.online = 0;
  RecordMatchResultActivities();
  EXPECT_TRUE(counters_.values.empty());
}

}  // namespace

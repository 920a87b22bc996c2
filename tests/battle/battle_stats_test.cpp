// The online match's activity counters the hits feed: which side's damage
// goes where, the best combo only going up, and nothing outside a
// matchmaking match.
#include "battle/battle_stats.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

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

// A keeper that applies every change at once, as the player of `side`
// reads it.
class FakeCounters : public BtlActivityCounters {
 public:
  bool Deferred() override { return false; }
  // Its side is fixed when it is made.
  void BattleStarts() override {}
  void Apply(const BtlAwardChange& change) override {
    BtlAwardChange mine;
    if (!BtlAward_OnMachine(change, side, &mine)) return;
    switch (mine.kind) {
      case BtlAwardChange::kIncrement: ++values[mine.statistic]; break;
      case BtlAwardChange::kAdd: values[mine.statistic] += mine.value; break;
      case BtlAwardChange::kSet:
        if (!BtlAward_Raises(mine.word) || mine.value > values[mine.statistic]) values[mine.statistic] = mine.value;
        break;
      default: break;
    }
  }
  std::map<int32_t, int32_t> values;
  int32_t side = 0;
};

class BattleStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = BtlState().BtlSessionWords;
    Btl_SetActivityCounters(&counters_);
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = 1;
    fighter_[0].side = 0;
    fighter_[1].side = 1;
    combo_ = Btl_GetComboRecord(0);
  }
  void TearDown() override {
    BtlResult_Get() = BtlResultRecord{};
    Btl_SetActivityCounters(nullptr);
    BtlState().BtlSessionWords = session_;
    Btl_GetComboRecord(0) = combo_;
  }
  FakeCounters counters_;
  StatsChara fighter_[2];
  BtlSessionWords session_;
  ComboRecord combo_;
};

TEST_F(BattleStatsTest, DamageGoesToDealtOrTakenByTheLocalSide) {
  Btl_RecordChipStatistics(&fighter_[0], 40);   // the local side's chip
  Btl_RecordChipStatistics(&fighter_[1], 15);
  RecordDamageStatistics(&fighter_[0], &fighter_[1], 300);  // the local side is hit
  RecordDamageStatistics(&fighter_[1], &fighter_[0], 500);
  EXPECT_EQ(counters_.values[kStatDamageDealt], 540);
  EXPECT_EQ(counters_.values[kStatDamageTaken], 315);
  // A machine that plays no side counts everything as taken.
  counters_.side = -1;
  RecordDamageStatistics(&fighter_[1], &fighter_[0], 7);
  EXPECT_EQ(counters_.values[kStatDamageTaken], 322);
}

// The other machine of the match counts the same hits from its side: what
// one player dealt, the other took.
TEST_F(BattleStatsTest, TheOtherSidesMachineCountsTheSameHitsMirrored) {
  counters_.side = 1;
  Btl_RecordChipStatistics(&fighter_[0], 40);
  Btl_RecordChipStatistics(&fighter_[1], 15);
  RecordDamageStatistics(&fighter_[0], &fighter_[1], 300);
  RecordDamageStatistics(&fighter_[1], &fighter_[0], 500);
  EXPECT_EQ(counters_.values[kStatDamageDealt], 315);
  EXPECT_EQ(counters_.values[kStatDamageTaken], 540);
}

// A keeper that holds the changes back: whichever side its machine plays
// and whatever best combo it kept, the battle queues the same changes, so
// both machines' images of the queue are the same bytes.
TEST_F(BattleStatsTest, TheQueuedChangesAreTheSameOnEitherSidesMachine) {
  class HoldingKeeper : public FakeCounters {
   public:
    bool Deferred() override { return true; }
  };
  ComboRecord& combo = Btl_GetComboRecord(0);
  combo.running = 1;
  combo.hits = 4;
  combo.damage[2] = 900;
  BtlResult_Get().winner = 0;
  BtlResult_Get().ko_grade = 2;
  std::vector<uint8_t> images[2];
  for (int32_t side : {0, 1}) {
    HoldingKeeper keeper;
    keeper.side = side;
    keeper.values[kStatBestComboHits] = side == 1 ? 99 : 0;
    Btl_SetActivityCounters(&keeper);
    Btl_AwardQueue().Reset();
    Btl_RecordChipStatistics(&fighter_[1], 15);
    RecordDamageStatistics(&fighter_[1], &fighter_[0], 200);
    RecordDamageStatistics(&fighter_[0], &fighter_[1], 70);
    RecordMatchResultActivities();
    images[side].resize(4096);
    const int32_t n = Btl_AwardQueue().Save(images[side].data(), images[side].size());
    ASSERT_GT(n, 8);
    images[side].resize(static_cast<size_t>(n));
    // Given out as the battle ends, the changes are each machine's own.
    Btl_AwardQueue().Flush(keeper);
    EXPECT_EQ(keeper.values[kStatDamageDealt], side == 0 ? 200 : 85) << side;
    EXPECT_EQ(keeper.values[kStatDamageTaken], side == 0 ? 85 : 200) << side;
    EXPECT_EQ(keeper.values[kStatBestComboHits], side == 0 ? 4 : 99) << side;
    EXPECT_EQ(keeper.values[kStatLastResult], side == 0 ? 1 : 0) << side;
    EXPECT_EQ(keeper.values[kStatLostToSpecialKo2], side == 0 ? 0 : 1) << side;
  }
  EXPECT_EQ(images[0], images[1]);
  Btl_AwardQueue().Reset();
  Btl_SetActivityCounters(&counters_);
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
    counters_.side = c.local;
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

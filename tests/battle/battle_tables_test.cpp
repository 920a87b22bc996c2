// The shared battle tables at start-up: both files of the demo data set
// load, and a missing or broken vector table leaves a table that answers
// every lookup with nothing and still has the built-in hit marks.
#include <gtest/gtest.h>

#include "battle/battle_tables.h"
#include "battle/bound_effect_table.h"
#include "battle/data/vector_table.h"
#include "core/game_file.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

class BattleTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleTables_Release();
    SetDataRoot(GAME_DATA_ROOT);
  }
  void TearDown() override {
    BattleTables_Release();
    SetDataRoot("");
  }
};

TEST_F(BattleTablesTest, TheDemoTablesLoad) {
  EXPECT_TRUE(BattleTables_Load());
  ASSERT_NE(BtlVectorTable(), nullptr);
  EXPECT_NE(BtlVectorTable()->GetStatus(2), nullptr);
  EXPECT_GT(BtlVectorTable()->GetHitStops()->count, 0);
  EXPECT_TRUE(BtlState().PcBoundEff.IsLoaded());
}

TEST_F(BattleTablesTest, MissingFilesGiveDefaultsAndTheBattleGoesOn) {
  EXPECT_FALSE(BattleTables_Load("data/NoVectorTable.txt", "./data/NoBoundEff.txt"));
  ASSERT_NE(BtlVectorTable(), nullptr);
  EXPECT_EQ(BtlVectorTable()->GetStatus(0), nullptr);
  EXPECT_EQ(BtlVectorTable()->GetStep(0, 0), nullptr);
  EXPECT_EQ(BtlVectorTable()->GetHitStops()->count, 0);
  EXPECT_EQ(BtlVectorTable()->GetHitMarks()->entries.size(), 26u);
  EXPECT_EQ(BtlVectorTable()->GetHitMarks()->guard.word, "Eff_Hit_Guard");
  EXPECT_FALSE(BtlState().PcBoundEff.IsLoaded());
  EXPECT_EQ(BtlState().PcBoundEff.GetEntry(0), nullptr);
}

TEST_F(BattleTablesTest, ABrokenFileKeepsTheTableInForce) {
  ASSERT_TRUE(BattleTables_Load());
  const CBtlVectorTable* loaded = BtlVectorTable();
  EXPECT_FALSE(BattleTables_Load("data/NoVectorTable.txt"));
  EXPECT_EQ(BtlVectorTable(), loaded);
}

}  // namespace

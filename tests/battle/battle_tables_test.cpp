// The shared battle tables at start-up: both files of the demo data set
// load, and a missing or broken vector table leaves a table that answers
// every lookup with nothing and still has the built-in hit marks; the demo
// set's tables read whole.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "battle/battle_tables.h"
#include "battle/hits/bound_effect_table.h"
#include "battle/data/vector_table.h"
#include "core/game_file.h"
#include "core/script_host.h"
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

namespace {

std::string SourceFile(const char* path) {
  std::ifstream in(std::string(GAME_SOURCE_DIR) + "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The demo set's tables use every list, so none of the fallbacks hide a typo.
TEST(DemoBattleTables, ReadWhole) {
  CSquirrel vm(1024);
  CBtlVectorTable table;
  const std::string vectors = SourceFile("data/battle_tables/VectorTable.txt");
  ASSERT_FALSE(vectors.empty());
  ASSERT_TRUE(table.ReadText(&vm, vectors.c_str()));
  EXPECT_EQ(table.GetHitStops()->count, 8);
  EXPECT_STREQ(table.GetHitStops()->entries[7].name, "Finish");
  EXPECT_EQ(table.GetHitMarks()->entries.size(), 4u);
  EXPECT_TRUE(table.TestStepFlag(2, 1, kVecFlag_Down));
  EXPECT_NE(table.GetStepRow(3, 0), nullptr);
  EXPECT_NE(table.GetStepRow(6, 0), nullptr) << "the sweep's knock-down";

  CPcBoundEff bound;
  const std::string effects = SourceFile("data/battle_tables/BoundEff.txt");
  ASSERT_TRUE(bound.LoadText(effects.c_str()));
  EXPECT_EQ(bound.GetCount(), 4);
  EXPECT_EQ(bound.GetEntry(0), nullptr);
  EXPECT_EQ(bound.GetEntry(1)->name, "Eff_Bound_Fire");
}

} // namespace

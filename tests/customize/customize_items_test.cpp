// The card part tables, their unlocks and the points spent: what a table
// file gives, which flag and owned list an unlock touches (checked in the
// saved image, where the blocks are), the point thresholds, and the spent
// total the purchases count.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "customize/customize_items.h"
#include "save/play_points.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "save/sysdata_settings.h"

using namespace customize;
namespace sd = save::sysdata;

namespace {

std::string Table(const std::vector<std::string>& rows) {
  std::string text = "id,name,keyword,cost,spare,unlock,group\r\n";
  for (const std::string& r : rows) text += r + "\r\n";
  return text;
}

// Every table holds one row per condition (index 0..3 of group 5 and of
// group 28), with ids by letter so that a list shows which table it took.
void SetConditionTables() {
  for (int32_t kind = 0; kind < kItemKinds; ++kind) {
    CustomizeItemTable t;
    int32_t id = 100 * (kind + 1);
    for (int32_t group : {5, 28})
      for (int32_t index = 0; index < 4; ++index) {
        CustomizeItemRow r;
        r.id = id++;
        r.unlock_index = index;
        r.unlock_group = group;
        t.rows.push_back(r);
      }
    CustomizeItems_Set(kind, t);
  }
}

class CustomizeItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetConditionTables(); }
  void TearDown() override { CustomizeItems_ReleaseAll(); }
  // The system data the unlocks are handed, a record of the test's own.
  const std::unique_ptr<sd::SysSaveData> data_ = sd::NewRecord();
};

TEST(CustomizeItemTable, RowsEndAtTheFirstIncompleteRowOrBadIdAndAtTwoHundredFiftySix) {
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back(std::to_string(i) + ",Item,fr_rip,10,0,-1,0");
  struct Case {
    const char* what;
    std::string text;
    int32_t rows;
  };
  const Case cases[] = {
      {"header only", Table({}), 0},
      {"fourth row lacks column 6",
       Table({"1,A,fr_etc,0,0,1000,0", "2,B,fr_etc,0,0,1000,0", "3,C,fr_etc,0,0,1000,0", "4,D,fr_etc,0,0,1000,",
              "5,E,fr_etc,0,0,1000,0"}),
       3},
      {"300 rows", Table(many), 256},
      {"an id past 65534", Table({"1,A,fr_etc,0,0,1000,0", "65535,B,fr_etc,0,0,1000,0"}), 1},
      {"a negative id", Table({"-1,A,fr_etc,0,0,1000,0"}), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseCustomizeItemTable(kItemFrame, c.text, "FrameData.csv").Count(), c.rows) << c.what;
}

TEST(CustomizeItemTable, KeywordsGiveTheirCategoryAndAnyOtherCategoryZero) {
  const CustomizeItemTable t = ParseCustomizeItemTable(
      kItemChara, Table({"7,A,ch_cut1,300,9,-1,-1", "8,B,CH_CUT1,0,0,1000,-1", "9,C,nothing,0,0,2,4"}), "CharaData.csv");
  ASSERT_EQ(t.Count(), 3);
  EXPECT_EQ(t.rows[0].category, 2);
  EXPECT_EQ(t.rows[0].cost, 300);
  EXPECT_EQ(t.rows[0].column4, 9);
  EXPECT_EQ(t.rows[0].unlock_index, kUnlockBought);
  EXPECT_EQ(t.rows[1].category, 0) << "keywords compare case and all";
  EXPECT_EQ(t.rows[2].category, 0);
  EXPECT_EQ(t.rows[2].unlock_index, 2);
  EXPECT_EQ(t.rows[2].unlock_group, 4);
  EXPECT_EQ(t.FindById(9)->name, "C");
  EXPECT_EQ(t.FindById(10), nullptr);
}

TEST_F(CustomizeItemsTest, PointTotalsUnlockTheirConditionsInEveryTableOnce) {
  UnlockItemsByPoints(*data_, 5, 1499999);
  for (int32_t letter = kLetterD; letter <= kLetterA; ++letter) {
    EXPECT_TRUE(CustomizeItems_IsUnlocked(*data_, letter, 5, 0)) << letter;
    EXPECT_TRUE(CustomizeItems_IsUnlocked(*data_, letter, 5, 1)) << letter;
    EXPECT_FALSE(CustomizeItems_IsUnlocked(*data_, letter, 5, 2)) << letter;
    EXPECT_EQ(sd::UnlockListCount(*data_, letter), 3) << "the new profile's item 0 and two unlocked";
  }
  // Frames are list D: the frame table's ids (200...) went there.
  EXPECT_EQ(sd::UnlockListEntry(*data_, kLetterD, 1), 200);
  EXPECT_EQ(sd::UnlockListEntry(*data_, kLetterA, 2), 401) << "plate bases are list A";
  // The thresholds count from their own value.
  UnlockItemsByPoints(*data_, 5, 1500000);
  for (int32_t letter = kLetterD; letter <= kLetterA; ++letter) EXPECT_TRUE(CustomizeItems_IsUnlocked(*data_, letter, 5, 2));
  UnlockItemsByPoints(*data_, 5, 2000000);
  UnlockItemsByPoints(*data_, 5, 2000000);
  for (int32_t letter = kLetterD; letter <= kLetterA; ++letter) {
    EXPECT_TRUE(CustomizeItems_IsUnlocked(*data_, letter, 5, 3));
    EXPECT_EQ(sd::UnlockListCount(*data_, letter), 5) << "repeating adds nothing";
  }
  UnlockItemsByPoints(*data_, 6, -1);
  UnlockItemsByPoints(*data_, 5, 499999);
  EXPECT_FALSE(CustomizeItems_IsUnlocked(*data_, kLetterD, 6, 0));
  EXPECT_FALSE(CustomizeItems_IsUnlocked(sd::Get(), kLetterD, 5, 0)) << "only the handed record opens";
}

TEST_F(CustomizeItemsTest, GroupsFromTwentyEightAreKeptInTheExtensionBlock) {
  CustomizeItems_Unlock(*data_, kLetterD, 28, 0);
  CustomizeItems_Unlock(*data_, kLetterA, 28, 0);
  CustomizeItems_Unlock(*data_, kLetterB, 3, 1);
  std::vector<uint8_t> image(save::sysimage::kEnd);
  ASSERT_TRUE(save::SerializeSysDataRecord(*data_, image.data(), image.size()));
  EXPECT_EQ(image[save::sysimage::kExtension + 0], 1);
  EXPECT_EQ(image[save::sysimage::kExtension + 576], 1);
  // Group 3, index 1 of the card characters: unlock block byte 896 + 49.
  EXPECT_EQ(image[save::sysimage::kCharaTables + 896 + 3 * 16 + 1], 0) << "no row carries it: the flag stays clear";
  CustomizeItems_Unlock(*data_, kLetterB, 5, 1);
  ASSERT_TRUE(save::SerializeSysDataRecord(*data_, image.data(), image.size()));
  EXPECT_EQ(image[save::sysimage::kCharaTables + 896 + 5 * 16 + 1], 1);
  EXPECT_FALSE(CustomizeItems_IsUnlocked(*data_, kLetterB, 3, 1));
  EXPECT_FALSE(CustomizeItems_IsUnlocked(*data_, kLetterC, 5, -1));
  EXPECT_FALSE(CustomizeItems_IsUnlocked(*data_, kLetterC, 40, 0));
  CustomizeItems_Unlock(*data_, kLetterC, 40, 0);  // outside the blocks: nothing, no crash
}

TEST_F(CustomizeItemsTest, SpendingCountsIntoTheSpentTotalUpToItsCap) {
  PlayPoints_Set(*data_, 100);
  data_->total_c = 0;
  PlayPoints_Set(*data_, 40);
  EXPECT_EQ(data_->total_c, 60u);
  PlayPoints_Set(*data_, 5000);
  EXPECT_EQ(data_->total_c, 60u) << "raising the points spends nothing";
  data_->total_c = 99999990;
  PlayPoints_Set(*data_, 4950);
  EXPECT_EQ(data_->total_c, 99999999u);
  EXPECT_EQ(PlayPoints_Get(), 4950u);
}

}  // namespace

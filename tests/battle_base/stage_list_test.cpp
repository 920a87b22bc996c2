// The stage list: reading BgList, the pick tests and queries.
#include "battle/data/stage_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_file.h"

using namespace battle;

namespace {

// The stage list and the current stage are shared by the whole process, so each test begins and
// ends with no list and with -1 as the current stage. Without that, the entries of one test would
// still answer the queries of the next.
class StageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlBg_FreeList();
    BtlBg_SetCurrent(-1);
  }
  void TearDown() override { SetUp(); }
  static std::vector<int32_t> Selection() {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < BtlBg_GetSelectCount(); ++i) v.push_back(BtlBg_GetSelectIndex(i));
    return v;
  }
};

// An empty table still yields two entries: slot 0, which can be selected but passes neither pick
// test, and slot 99 with folder "BG99". All slots between them stay invalid.
TEST_F(StageListTest, EmptyListGivesRandomSlotAndSlot99) {
  BgList_LoadText("BgList <- {};");
  ASSERT_TRUE(BtlBg_IsValid(0));
  EXPECT_TRUE(BtlBg_IsSelectable(0));
  EXPECT_FALSE(BtlBg_IsPickableA(0));
  EXPECT_FALSE(BtlBg_IsPickableB(0));
  EXPECT_EQ(BtlBg_GetSelTex(0), -1);
  ASSERT_TRUE(BtlBg_IsValid(99));
  EXPECT_EQ(BtlBg_GetData(99)->data_file, "BG99");
  EXPECT_TRUE(BtlBg_IsSelectable(99));
  EXPECT_FALSE(BtlBg_IsPickableA(99));
  EXPECT_FALSE(BtlBg_IsPickableB(99));
  for (int32_t i = 1; i < 99; ++i) EXPECT_FALSE(BtlBg_IsValid(i)) << i;
  EXPECT_EQ(Selection(), (std::vector<int32_t>{0, 99}));
}

TEST_F(StageListTest, EntryKeysAndTheirDefaults) {
  std::string lights;
  // Ten lights are written and the first eight are kept. Each Type equals its position, so type 7
  // in the last kept light shows that order is preserved. Their Color has two parts, and a missing
  // third part reads as 0, while missing parts of CharaColor read as 1.
  for (int i = 0; i < 10; ++i) lights += "{Type=" + std::to_string(i) + ", PowerValue=2, Color=[1,0.5]},";
  BgList_LoadText(("BgList <- { Bg_005 = { CharaColor=[0.5, 0.25], StageW=3000, FOV=30, BlanchStage=7, "
                   "ShadowLightStatus=[" + lights + "] }, Bg_099 = { Name=\"last\", RandomDisable=1 } };")
                      .c_str());
  const BTLBG_DATA* e = BtlBg_GetData(5);
  ASSERT_NE(e, nullptr);
  // Without a Name the entry is called by its slot number in two digits: Bg_005 becomes "05".
  EXPECT_EQ(e->name, "05");
  EXPECT_EQ(e->data_file, "");
  EXPECT_EQ(e->select_disable, 0);
  EXPECT_EQ(e->random_disable, 0);
  EXPECT_EQ(e->owner_chara, -1);
  EXPECT_EQ(e->stage_w, 3000);
  EXPECT_FLOAT_EQ(e->fov, 30.0f);
  EXPECT_FLOAT_EQ(e->chara_color[0], 0.5f);
  EXPECT_FLOAT_EQ(e->chara_color[1], 0.25f);
  EXPECT_FLOAT_EQ(e->chara_color[2], 1.0f);
  EXPECT_FLOAT_EQ(e->chara_color[3], 1.0f);
  EXPECT_FLOAT_EQ(e->shadow_scale, 0.6f);
  EXPECT_FLOAT_EQ(e->bloom_blur_radius, 3.0f);
  EXPECT_EQ(e->shadow_light_count, 8);
  EXPECT_EQ(e->shadow_lights[7].type, 7);
  EXPECT_FLOAT_EQ(e->shadow_lights[7].color[1], 0.5f);
  EXPECT_FLOAT_EQ(e->shadow_lights[7].color[2], 0.0f);
  EXPECT_EQ(BtlBg_GetData(99)->name, "last");
  // A listed Bg_099 takes the place of the built-in one, so its folder is empty and not "BG99".
  // With RandomDisable=1 it fails pick test A but passes B, where the built-in slot fails both.
  EXPECT_EQ(BtlBg_GetData(99)->data_file, "");
  EXPECT_FALSE(BtlBg_IsPickableA(99));
  EXPECT_TRUE(BtlBg_IsPickableB(99));
  // With no BgSelectList the selection is slot 0 followed by the valid slots in rising order.
  EXPECT_EQ(Selection(), (std::vector<int32_t>{0, 5, 99}));
  EXPECT_EQ(BtlBg_StageNoToIndex(7), 5);
}

TEST_F(StageListTest, SelectListOrderNullsAndCap) {
  // An explicit list goes after the leading 0 and is taken as written: 3 and 7 appear although the
  // script defines neither, and 99 is not added. The null and the string become 0, and 7.9 is cut
  // to 7.
  BgList_LoadText("BgList <- { Bg_002 = {}, BgSelectList = [3, null, 7.9, \"x\"] };");
  EXPECT_EQ(Selection(), (std::vector<int32_t>{0, 3, 0, 7, 0}));
  std::string many;
  // Repeated numbers are not merged, so 150 copies of 1 are enough to reach the cap.
  for (int i = 0; i < 150; ++i) many += "1,";
  BgList_LoadText(("BgList <- { BgSelectList = [" + many + "] };").c_str());
  EXPECT_EQ(BtlBg_GetSelectCount(), 100);  // room for the random entry and 99 more
}

TEST_F(StageListTest, MissingFolderDropsTheEntryAndLongTextsAreClipped) {
  // Only an entry that names a missing folder is dropped; Bg_002 names none and stays, its 80
  // letters cut to 63.
  BgList_LoadText(("BgList <- { Bg_001 = { DataFile=\"no_such_stage_folder\" }, Bg_002 = { Name=\"" +
                   std::string(80, 'n') + "\" } };")
                      .c_str());
  EXPECT_FALSE(BtlBg_IsValid(1));
  ASSERT_TRUE(BtlBg_IsValid(2));
  EXPECT_EQ(BtlBg_GetData(2)->name.size(), 63u);
  EXPECT_EQ(Selection(), (std::vector<int32_t>{0, 2, 99}));
}

TEST_F(StageListTest, ScriptErrorReadsNoEntry) {
  BgList_LoadText("BgList <- { Bg_001 = ");
  // After a script error even the built-in slots 0 and 99 are absent, unlike after an empty table.
  for (int32_t i = 0; i < kBtlBgSlots; ++i) EXPECT_FALSE(BtlBg_IsValid(i)) << i;
  EXPECT_EQ(BtlBg_GetSelectCount(), 0);
}

TEST_F(StageListTest, QueriesOnNumbersAndTheCurrentStage) {
  BgList_LoadText(
      "BgList <- { Bg_003 = { BlanchStage=12, BlanchChara=4, SelectDisable=1, StageSelTex=5 },"
      " Bg_004 = { BlanchStage=-1, ShadowLightType=-1 }, Bg_006 = { BlanchStage=12, BlanchChara=9 } };");
  struct Case {
    int32_t n, index;
  };
  // Slots 3 and 6 both claim stage number 12, and the lower slot wins. A number that no entry
  // claims comes back unchanged, as 55 does.
  for (const Case& c : {Case{0, 0}, Case{-3, -3}, Case{12, 3}, Case{55, 55}}) EXPECT_EQ(BtlBg_StageNoToIndex(c.n), c.index) << c.n;
  EXPECT_EQ(BtlBg_GetMatchStageNo(3, 1, 2), 12);  // select-disabled with an owner: always its number
  // Slot 6 belongs to 9, so its number 12 is given only when one of the two characters passed is
  // 9; otherwise the answer is -1.
  EXPECT_EQ(BtlBg_GetMatchStageNo(6, 1, 2), -1);
  EXPECT_EQ(BtlBg_GetMatchStageNo(6, 9, 2), 12);
  EXPECT_EQ(BtlBg_GetMatchStageNo(4, 0, 0), -1);
  EXPECT_EQ(BtlBg_GetSelTex(3), 5);
  EXPECT_EQ(BtlBg_GetSelTex(50), 0);
  EXPECT_EQ(BtlBg_GetName(-1), "");
  EXPECT_FALSE(BtlBg_HasCurrent());
  EXPECT_EQ(BtlBg_GetCurrentData().stage_w, 2560);  // the default entry
  EXPECT_EQ(BtlBg_GetCurrentData().stage_no, -1);
  EXPECT_TRUE(CurrentStage_HasExtraIndex());  // the default entry casts shadows
  BtlBg_SetCurrent(4);
  EXPECT_FALSE(CurrentStage_HasExtraIndex());
  BtlBg_SetCurrent(3);
  EXPECT_TRUE(CurrentStage_HasExtraIndex());
  EXPECT_TRUE(BtlBg_HasCurrent());
  EXPECT_TRUE(BtlBg_IsCurrentStage(3));
  // The comparison goes by data folder, not by slot number, so slot 4 counts as current while slot
  // 3 is set. Slot 99 has the folder "BG99" and does not match.
  EXPECT_TRUE(BtlBg_IsCurrentStage(4));  // the same (empty) folder
  EXPECT_FALSE(BtlBg_IsCurrentStage(99));
  EXPECT_FALSE(BtlBg_IsCurrentStage(100));
}

// "./bg/BgList_str.txt" names the listed stages by number; an empty text
// or one past the file gives the number, and a file without texts leaves
// the list's own names.
TEST_F(StageListTest, TheNamesFileNamesTheStages) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("stage_names_" + std::to_string(getpid()));
  fs::create_directories(root / "bg");
  core::SetDataRoot(root.string());
  const auto write = [&](const char* text) {
    FILE* f = std::fopen((root / "bg" / "BgList_str.txt").c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
  };
  const char* list = "BgList <- { Bg_003 = { Name=\"three\" }, Bg_005 = { Name=\"five\" }, Bg_042 = {} };";
  write("[data]\r\n000=Random\r\n003=Hall\r\n005=\r\n006=Six\r\n");
  BgList_LoadText(list);
  EXPECT_TRUE(BgList_LoadNames());
  const struct {
    int32_t index;
    const char* name;
  } named[] = {{3, "Hall"}, {5, "05"}, {42, "42"}, {99, "99"}};
  for (const auto& c : named) EXPECT_EQ(BtlBg_GetData(c.index)->name, c.name) << c.index;
  write("[data]\r\n");
  // The list is read again because the first LoadNames replaced its names; without this, "Hall"
  // and "05" would still be there.
  BgList_LoadText(list);
  EXPECT_TRUE(BgList_LoadNames());
  EXPECT_EQ(BtlBg_GetData(3)->name, "three");
  EXPECT_EQ(BtlBg_GetData(5)->name, "five");
  fs::remove_all(root);
  EXPECT_FALSE(BgList_LoadNames());
  // The data root is shared by the process and must not keep pointing at the removed folder.
  core::SetDataRoot(".");
}

}  // namespace

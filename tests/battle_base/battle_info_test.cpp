// The battle rules file.
#include "battle/records/battle_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/game_file.h"
#include "core/pack_index.h"
#include "battle/records/records_state.h"

using namespace core;
using namespace battle;

namespace {

// Runs rules scripts through the loader and checks which fields of a records state it sets, cuts
// short or leaves alone, then how the reset and the combo-time lookup treat them. Each fixture
// test gets its own temporary directory as data and save root, writes a script there with Put,
// calls BattleInfo_Load and reads the fields. The roots, mounts and search paths are not part of
// the fixture object and would outlive it, so they are reset before and after each test. The last
// test builds the same set-up by hand for the demo rules.
class BattleInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "battleinfo-XXXXXX").string();
    // mkdtemp writes the finished name over the X characters, so it needs a writable,
    // null-terminated copy of the pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    root_ = ::mkdtemp(buf.data());
    // The reset has to come before the new roots are set, since it blanks both of them.
    ResetFiles();
    SetDataRoot(root_);
    SetSaveRoot(root_);
  }
  void TearDown() override {
    ResetFiles();
    // With an error_code, remove_all reports a failure without throwing, so leftover files cannot
    // fail a test.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  static void ResetFiles() {
    ClearPackIndexTable();
    FileArchiver::UnmountAll();
    ClearSearchPaths();
    EnableSearchPaths();
    SetDataRoot("");
    SetSaveRoot("");
  }
  void Put(const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(root_) / "data");
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before a load reads it.
    std::ofstream(std::filesystem::path(root_) / "data" / "BattleInfo.txt", std::ios::binary) << text;
  }
  std::string root_;
  // The table lives in the records' own part: no whole battle here.
  BtlRecordsState records_{};
};

TEST_F(BattleInfoTest, MissingFileKeepsEveryValue) {
  // 77 is not the default of 100, so finding it afterwards shows that the failed load neither
  // wrote nor reset the field. Only the loaded flag drops from 1 to 0.
  records_.BattleInfo.damage_val_air = 77;
  records_.BattleInfo.loaded = 1;
  BattleInfo_Load(records_);
  EXPECT_EQ(records_.BattleInfo.loaded, 0);
  EXPECT_EQ(records_.BattleInfo.damage_val_air, 77);
}

TEST_F(BattleInfoTest, ScriptErrorKeepsEveryValue) {
  // The table is assigned before the throw, yet its 50 must not reach the record: the values count
  // only if the whole script runs.
  Put("BattleInfo <- { DamageVal_Air = 50 }; throw \"broken\";");
  BattleInfo_Load(records_);
  EXPECT_EQ(records_.BattleInfo.loaded, 0);
  EXPECT_EQ(records_.BattleInfo.damage_val_air, 100);
}

TEST_F(BattleInfoTest, MissingKeysTakeTheirDefaults) {
  // A fresh record holds 0 here, not the loader's default of 48, so the values checked below must
  // come from the load.
  EXPECT_EQ(records_.BattleInfo.exm_limit_val_attack, 0);  // before any load
  EXPECT_EQ(records_.BattleInfo.damage_val_down, 0);
  Put("BattleInfo <- { DamageVal_Air = 90, GRVJudge_Add = 30.7 };");
  BattleInfo_Load(records_);
  EXPECT_EQ(records_.BattleInfo.loaded, 1);
  EXPECT_EQ(records_.BattleInfo.exm_limit_val_attack, 48);
  EXPECT_EQ(records_.BattleInfo.exm_guard_plus_val_attack, 85);
  EXPECT_EQ(records_.BattleInfo.exm_limit_val_defence, 78);
  EXPECT_EQ(records_.BattleInfo.damage_val_down, 100);
  EXPECT_EQ(records_.BattleInfo.damage_val_air, 90);
  // A fraction is cut off, not rounded: 30.7 becomes 30.
  EXPECT_EQ(records_.BattleInfo.grv_judge_add, 30);
  EXPECT_EQ(records_.BattleInfo.plus_correct.count, 0);
  EXPECT_STREQ(records_.BattleInfo.message, "");
}

// A value that is no number, or a negative percentage, gives the default
// (with a message naming the file and the key); the rest of the file loads.
TEST_F(BattleInfoTest, BadValuesTakeTheirDefaults) {
  Put("BattleInfo <- { DamageVal_Air = \"lots\", DamageVal_Crouch = -20, DamageVal_Ground = 90,\n"
      "  EXM_PlusCorrect = [ { val = -5, param = \"x\" }, { val = 10, param = -1 } ] };");
  BattleInfo_Load(records_);
  EXPECT_EQ(records_.BattleInfo.loaded, 1);
  EXPECT_EQ(records_.BattleInfo.damage_val_air, 100);
  EXPECT_EQ(records_.BattleInfo.damage_val_crouch, 100);
  EXPECT_EQ(records_.BattleInfo.damage_val_ground, 90);
  ASSERT_EQ(records_.BattleInfo.plus_correct.count, 2);
  EXPECT_EQ(records_.BattleInfo.plus_correct.entries[0].words[0], -5);  // a threshold may be negative
  EXPECT_EQ(records_.BattleInfo.plus_correct.entries[0].words[1], 100);
  EXPECT_EQ(records_.BattleInfo.plus_correct.entries[1].words[1], 100);
}

TEST_F(BattleInfoTest, NoTableLoadsWithoutChangingValues) {
  // The script runs, so loaded becomes 1, but without a BattleInfo table even the defaults are not
  // applied: the attack limit stays 0 instead of 48.
  Put("Other <- {};");
  BattleInfo_Load(records_);
  EXPECT_EQ(records_.BattleInfo.loaded, 1);
  EXPECT_EQ(records_.BattleInfo.exm_limit_val_attack, 0);
}

TEST_F(BattleInfoTest, TablesKeepSixteenEntriesAndElementDefaults) {
  std::string twenty;
  // Entry i holds val i * 10 and param i, so the last one kept, entry 15, must read 150 and 15.
  for (int i = 0; i < 20; ++i) twenty += "{ val = " + std::to_string(i * 10) + ", param = " + std::to_string(i) + " },";
  Put("BattleInfo <- {\n"
      "  EXM_PlusCorrect = [" + twenty + "],\n"
      "  EXM_PlusCorrect_ComboTime = [ { time = 60, param = 90, flags = 1 }, 5, { param = 70 } ],\n"
      "  GRVBoundTimePlus = [ {time = 10, val = 1}, {time = 20, val = 2}, {time = 30, val = 3}, {time = 40} ],\n"
      "  EXM_PlusCorrectMessage = \"" + std::string(100, 'm') + "\"\n"
      "};");
  BattleInfo_Load(records_);
  const BattleInfo& b = records_.BattleInfo;
  // Entries past the sixteenth are dropped and the count stops at 16, so it never points past what
  // was stored.
  EXPECT_EQ(b.plus_correct.count, 16);
  EXPECT_EQ(b.plus_correct.entries[15].words[0], 150);
  EXPECT_EQ(b.plus_correct.entries[15].words[1], 15);
  EXPECT_EQ(b.plus_correct.entries[3].words[2], 0);
  // The bare 5 still takes up a slot, which keeps the later elements at their script positions.
  ASSERT_EQ(b.plus_correct_combo_time.count, 3);
  EXPECT_EQ(b.plus_correct_combo_time.entries[0].words[2], 1);
  // A non-table element and missing keys keep the defaults {0, 100, 0}.
  EXPECT_EQ(b.plus_correct_combo_time.entries[1].words[1], 100);
  EXPECT_EQ(b.plus_correct_combo_time.entries[2].words[0], 0);
  EXPECT_EQ(b.plus_correct_combo_time.entries[2].words[1], 70);
  EXPECT_EQ(b.grv_bound_time_plus.count, 4);  // more than the combo-time table: read in full
  EXPECT_EQ(b.grv_bound_time_plus.entries[3].words[1], 0);
  // The text is cut to 63 characters and still ends in a null, as building a string from it
  // requires.
  EXPECT_EQ(std::string(b.message), std::string(63, 'm'));
}

TEST_F(BattleInfoTest, ResetKeepsLiberatePercentagesAndDownDamage) {
  Put("BattleInfo <- { EXM_LimitVal_Attack = 1, EXM_GuardPlusVal_Attack = 2, EXM_LimitVal_Defence = 3,"
      " DamageVal_Down = 4, DamageVal_Air = 5, EXM_PlusCorrect = [ {val = 1} ], EXM_PlusCorrectMessage = \"x\" };");
  BattleInfo_Load(records_);
  // The reset spares four fields and puts the others checked here back to their starting values:
  // DamageVal_Air goes from 5 to 100, and the first threshold from 1 to 100.
  BattleInfo_Reset(records_);
  const BattleInfo& b = records_.BattleInfo;
  EXPECT_EQ(b.exm_limit_val_attack, 1);
  EXPECT_EQ(b.exm_guard_plus_val_attack, 2);
  EXPECT_EQ(b.exm_limit_val_defence, 3);
  EXPECT_EQ(b.damage_val_down, 4);
  EXPECT_EQ(b.damage_val_air, 100);
  EXPECT_EQ(b.plus_correct.count, 0);
  EXPECT_EQ(b.plus_correct.entries[0].words[0], 100);
  EXPECT_STREQ(b.message, "");
  // The loaded flag survives the reset; only the separate call below clears it. As b is a
  // reference, it shows that change too.
  EXPECT_EQ(b.loaded, 1);
  BattleInfo_ClearLoaded(records_);
  EXPECT_EQ(b.loaded, 0);
}

TEST_F(BattleInfoTest, ComboTimePosition) {
  BattleInfoTable& t = records_.BattleInfo.plus_correct_combo_time;
  EXPECT_EQ(BattleInfo_GetComboTimePos(records_, 5), 0);  // empty table
  // The thresholds run downwards, and the lookup takes the first entry whose threshold lies below
  // the count.
  t.count = 3;
  t.entries[0].words[0] = 300;
  t.entries[1].words[0] = 120;
  t.entries[2].words[0] = 0;
  struct Case {
    int32_t count, want;
  };
  // The comparison is strict: 301 is above 300 and gives 0, while 300 itself moves on to entry 1.
  // Counts of 0 and -1 exceed no threshold and fall back to the last entry, 2.
  for (const Case& c : {Case{400, 0}, Case{301, 0}, Case{300, 1}, Case{121, 1}, Case{120, 2}, Case{1, 2},
                        Case{0, 2}, Case{-1, 2}}) {
    EXPECT_EQ(BattleInfo_GetComboTimePos(records_, c.count), c.want) << c.count;
  }
  BattleInfo_SetMessage(records_, nullptr);
  EXPECT_STREQ(records_.BattleInfo.message, "");
}

}  // namespace

namespace {

// The demo set's own rules file loads in full.
TEST(BattleInfoDemoTest, DemoRulesLoad) {
  std::ifstream in(std::string(GAME_SOURCE_DIR) + "/data/battle_rules/BattleInfo.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened also reads as empty text, so the test stops here and not at a
  // misleading value below.
  ASSERT_FALSE(text.empty());
  std::string pattern = (std::filesystem::temp_directory_path() / "battleinfo-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const std::string root = ::mkdtemp(buf.data());
  std::filesystem::create_directories(std::filesystem::path(root) / "data");
  std::ofstream(std::filesystem::path(root) / "data" / "BattleInfo.txt", std::ios::binary) << text;
  SetDataRoot(root);
  auto records = std::make_unique<BtlRecordsState>();
  BattleInfo_Load(*records);
  EXPECT_EQ((*records).BattleInfo.loaded, 1);
  // 80 differs from the default of 100, so it shows that the value came from the file.
  EXPECT_EQ((*records).BattleInfo.damage_val_down, 80);
  EXPECT_EQ((*records).BattleInfo.plus_correct.count, 4);
  EXPECT_EQ((*records).BattleInfo.plus_correct_combo_time.count, 3);
  EXPECT_EQ((*records).BattleInfo.grv_bound_time_plus.count, 3);
  EXPECT_STREQ((*records).BattleInfo.message, "GAUGE x");
  SetDataRoot("");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace

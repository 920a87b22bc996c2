// The win message table: its file (sections by the square mark, N rows
// each), the weighted lottery, the script that reweighs each column and
// what the script sees of the lottery.
#include "menus/win_message_table.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_game_folder.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "menus/win_message_file.h"
#include "core/random.h"
#include "core/script_handle.h"

using namespace menus;

namespace {

constexpr const char* kMark = "\x81\xA1";

// Characters 0 "alpha", 1 "beta", 2 "gamma"; 3 has no master name.
const char* Names(int32_t chara) {
  static const char* const kNames[] = {"alpha", "beta", "gamma", nullptr};
  return chara >= 0 && chara < 4 ? kNames[chara] : nullptr;
}

// alpha beats beta with weights 0, 3, 0, 1 and gamma with -5, 2; beta's
// section says nothing of alpha.
std::string TwoSections() {
  return std::string("x,2\r\n") + kMark + "alpha,m0,m1,m2,m3\r\nbeta,0,3,0,1\r\ngamma,-5,2\r\n" + kMark +
         "beta,m0\r\ngamma,4\r\ndelta,1\r\n";
}

class WinMessageTableTest : public ::testing::Test {
 protected:
  void SetUp() override { core::RandGen_Seed(&gen_, 1); }
  void TearDown() override {
    table_.Release();
    if (vm_) core::BattleScript_Release();
  }
  void MakeVm() {
    core::BattleScript_CreateVM();
    RegisterWinMesTableBindings(core::BattleScript_GetVM()->GetVM());
    vm_ = true;
  }
  int32_t LoadTable(const std::string& text) {
    folder_.Put("BattleRes/win_mes/win_mes_table.csv", text);
    return table_.Load(0, kWinMesTablePath);
  }
  TempGameFolder folder_;
  // The lottery reads the game's mode unless a test plays versus.
  bool versus_ = false;
  CWinMessageTableCSV table_{WinMesTableSources{Names,
                                                [this](WinMesTableLotCallbackInfo* info) {
                                                  GameWinMesTableSources().lottery(info);
                                                  if (versus_) info->ModeType = kWinMesModeVersus;
                                                },
                                                &gen_}};
  core::RandGenState gen_;
  bool vm_ = false;
};

TEST_F(WinMessageTableTest, LoadAnswersForMissingFilesMarksAndScripts) {
  EXPECT_EQ(table_.Load(0, kWinMesTablePath), CWinMessageTableCSV::kCannotRead);
  EXPECT_EQ(table_.ChooseMessage(0, 1, -1), 0);
  // The second section line lacks its mark.
  EXPECT_EQ(LoadTable(std::string("x,2\r\n") + kMark + "alpha,m0\r\nbeta,1\r\ngamma,1\r\nbeta,m0\r\nalpha,1\r\n"),
            CWinMessageTableCSV::kMarkMissing);
  // A count far beyond the text finds no marks rather than sizing the table.
  EXPECT_EQ(LoadTable("x,4000000000\r\n"), CWinMessageTableCSV::kMarkMissing);
  // Without the table's script the sections stand and the raw weights count.
  EXPECT_EQ(LoadTable(TwoSections()), CWinMessageTableCSV::kNoScript);
  ASSERT_EQ(table_.Sections().size(), 2u);
  EXPECT_EQ(table_.Sections()[0].message_count, 4);
  EXPECT_EQ(table_.Sections()[1].message_count, 1);
  EXPECT_EQ(table_.FindSection(1), 1);
  EXPECT_EQ(table_.FindSection(2), -1);  // no section of its own
  EXPECT_EQ(table_.FindSection(3), -1);  // no master name
  EXPECT_TRUE(table_.HasRow(0, 2));
  EXPECT_FALSE(table_.HasRow(1, 0));
  EXPECT_EQ(table_.ChooseMessage(0, 1, 1), 3);
}

TEST_F(WinMessageTableTest, TheDrawFollowsTheRunningTotalsAndPicksTakeCandidates) {
  ASSERT_EQ(LoadTable(TwoSections()), CWinMessageTableCSV::kNoScript);
  // Weights 0, 3, 0, 1: draws 0 to 2 of 4 give column 1, draw 3 column 3.
  bool seen[4] = {false, false, false, false};
  for (int32_t seed = 1; seed < 60; ++seed) {
    core::RandGen_Seed(&gen_, seed);
    core::RandGenState copy = gen_;
    const int32_t r = core::RandGen_Step(&copy) % 4;
    seen[r] = true;
    EXPECT_EQ(table_.ChooseMessage(0, 1, -1), r < 3 ? 1 : 3) << "draw " << r;
    EXPECT_EQ(gen_.stepCount, copy.stepCount) << "one step per draw";
  }
  for (bool s : seen) EXPECT_TRUE(s);
  struct Case {
    int32_t win, lose, pick, want;
  };
  const Case cases[] = {
      {0, 1, 0, 1}, {0, 1, 1, 3}, {0, 1, 2, 0}, {0, 1, -2, 0},
      {0, 2, 0, 1},  // a negative weight counts nothing: column 1 is the only candidate
      {0, 2, 1, 0},
      {1, 2, 0, 0},  // beta over gamma: weight 4 on its only column
      {1, 0, 0, 0},  // no row for alpha in beta's section
      {2, 0, -1, 0}, {3, 0, -1, 0}, {0, 3, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(table_.ChooseMessage(c.win, c.lose, c.pick), c.want) << c.win << c.lose << c.pick;
}

TEST_F(WinMessageTableTest, TheScriptReweighsEachColumnAndSeesTheLottery) {
  MakeVm();
  // Column 0 weighs 5 in versus; "Average" left set keeps its last value.
  folder_.Put(kWinMesTableScriptPath,
              "seen <- [];\n"
              "WinMesTableLotCallback <- {\n"
              "  function Callback() {\n"
              "    local i = tWinMessageTableCSVCallback.GetWinMesTableLotCallbackInfo();\n"
              "    ::seen.append(i.MessageNo * 100 + i.Average);\n"
              "    if (i.ModeType == WinMesTableConst._MODE_TYPE__VERSUS && i.MessageNo == 0)\n"
              "      WinMesTableLotCallback.Average <- 5;\n"
              "  }\n"
              "}\n"
              "outside <- tWinMessageTableCSVCallback.GetWinMesTableLotCallbackInfo().MessageNum;\n");
  ASSERT_EQ(LoadTable(TwoSections()), CWinMessageTableCSV::kLoaded);
  versus_ = true;
  // Every column now weighs 5: the second candidate is column 1.
  EXPECT_EQ(table_.ChooseMessage(0, 1, 1), 1);
  EXPECT_EQ(table_.ChooseMessage(0, 1, 3), 3);
  Sqrat::Object seen = table_.Script().GetRootSlot("seen");
  core::SQ_ObjectArray list(seen);
  ASSERT_EQ(list.GetLength(), 8);
  Sqrat::Object first;
  ASSERT_TRUE(list.GetAt(&first, 1));
  EXPECT_EQ(core::GetObjectInt(first), 103);  // column 1 read its cell's 3
  EXPECT_EQ(core::GetSlotInt(Sqrat::RootTable(core::BattleScript_GetVM()->GetVM()), "outside", -1), 0);
  EXPECT_EQ(CurrentWinMesLottery(), nullptr);
}

}  // namespace

namespace {

// The demo data's own table, its script and both fighters' messages read
// through the loaders the win demo will use.
TEST(DemoWinMessages, TheTableAndTheFightersFilesLoad) {
  core::SetDataRoot(GAME_DATA_ROOT);
  core::BattleScript_CreateVM();
  RegisterWinMesTableBindings(core::BattleScript_GetVM()->GetVM());
  {
    CWinMessageTableCSV table(WinMesTableSources{
        [](int32_t c) -> const char* { return c == 0 ? "demo_a" : c == 1 ? "demo_b" : nullptr; },
        [](WinMesTableLotCallbackInfo* info) { info->ModeType = kWinMesModeVersus; }, core::GetMasterRandGen()});
    ASSERT_EQ(table.Load(0, kWinMesTablePath), CWinMessageTableCSV::kLoaded);
    ASSERT_EQ(table.Sections().size(), 2u);
    // demo_b over demo_a: weights 2, 2, the script doubles the second.
    EXPECT_EQ(table.ChooseMessage(1, 0, 0), 0);
    EXPECT_EQ(table.ChooseMessage(1, 0, 1), 1);
    for (int32_t win = 0; win < 2; ++win)
      for (int32_t lose = 0; lose < 2; ++lose) {
        const int32_t n = table.ChooseMessage(win, lose, -1);
        WinMessageRecord rec;
        WinMesTypes types;
        bool found = false;
        EXPECT_EQ(rec.LoadText(WinMesScriptPath(win == 0 ? "demo_a" : "demo_b"), 0, n, WinMesLayout{}, &types, &found),
                  kWinMesTextFormat);
        EXPECT_TRUE(found) << win << " " << lose << " " << n;
        EXPECT_FALSE(rec.text_lines.empty());
      }
  }
  core::BattleScript_Release();
}

}  // namespace

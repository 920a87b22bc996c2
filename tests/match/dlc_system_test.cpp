// The additional-content catalogue: its base state, what each item table
// row adds, rows that would write outside the tables, and the build behind
// its dialog (at least 90 frames, then the closing fade).
#include "content/dlc_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/temp_game_folder.h"
#include "scene/scene_loader.h"

using namespace content;

namespace {

class DlcSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { DLCSystem_ResetTables(); }
  void TearDown() override {
    DLCSystem_Release();
    DLCSystem().FreeText();
    scene::SceneLoader_SetFailThreadCreation(false);
  }
  // Applies one table's text under `slot`.
  void Apply(const std::string& text, int32_t slot = 0) {
    folder_.Put("DLC/DLC_test.csv", text);
    DLCSystem_ApplyItemTable("DLC/DLC_test.csv", slot);
  }
  TempGameFolder folder_;
};

TEST_F(DlcSystemTest, BaseStateOffersTheBaseColoursAndThreeRoundCalls) {
  const DlcTables& t = DLCTables();
  for (int32_t c = 0; c < kDlcCharas; ++c) {
    EXPECT_EQ(t.color_present[c][39], 1);
    EXPECT_EQ(t.color_present[c][40], 0);
    EXPECT_EQ(t.chara_present[c], 0);
  }
  for (int32_t e = 0; e < kDlcRoundCalls; ++e) {
    const bool present = e == 1 || e == 27 || e == 28;
    EXPECT_EQ(t.round_call_present[e], present ? 1 : 0) << e;
  }
  EXPECT_EQ(t.round_call_chara[27], 100);
  EXPECT_EQ(t.round_call_chara[28], 101);
  EXPECT_EQ(t.round_call_chara[1], -1);
  EXPECT_EQ(t.item_present[0], 0);
  EXPECT_EQ(t.item_chara[0], -1);
}

TEST_F(DlcSystemTest, RoundCallNumbersMapToTheirEntries) {
  const struct {
    int32_t number, entry;
  } cases[] = {{0, 2}, {24, 26}, {25, 30}, {26, 31}, {27, 32}, {28, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(DLCSystem_RoundCallEntry(c.number), c.entry) << c.number;
}

TEST_F(DlcSystemTest, RowsAddColoursRoundCallsAndCharactersToTheirSlots) {
  Apply("COLOR,5,44\r\nROUND_CALL,100,25\r\nDLC_CHANGE_NO,3\r\nCHARACTER,12\r\nDLC_RESET_NO\r\nDLC_NO_UNLOCK\r\n", 1);
  const DlcTables& t = DLCTables();
  EXPECT_EQ(t.color_present[5][44], 1);
  EXPECT_EQ(t.color_present[4][44], 0);
  EXPECT_EQ(t.round_call_present[30], 1);
  EXPECT_EQ(t.round_call_chara[30], 100);
  // The round call came last in slot 1: its character and number stay.
  EXPECT_EQ(t.item_present[1], 1);
  EXPECT_EQ(t.item_chara[1], 100);
  EXPECT_EQ(t.item_value[1], 25);
  // Filed under slot 3 until the reset.
  EXPECT_EQ(t.chara_present[12], 1);
  EXPECT_EQ(t.item_present[3], 1);
  EXPECT_EQ(t.item_chara[3], 12);
}

TEST_F(DlcSystemTest, ColourSetsMarkEveryCharacterButOnlyInsideTheTable) {
  Apply("COLOR_SET,45\r\n", 2);
  EXPECT_EQ(DLCTables().color_present[0][45], 1);
  EXPECT_EQ(DLCTables().color_present[38][45], 1);
  EXPECT_EQ(DLCTables().item_present[2], 1);
  DLCSystem_ResetTables();
  Apply("COLOR_SET,47\r\n", 2);
  for (int32_t c = 0; c < kDlcCharas; ++c) EXPECT_EQ(DLCTables().color_present[c][46], 0);
  EXPECT_EQ(DLCTables().item_present[2], 1);
}

TEST_F(DlcSystemTest, EmptyCellsUnknownKeysAndTheEndOfTheRows) {
  // An empty colour changes nothing; an unknown key is passed over; an empty
  // row ends the table, so the colour after it is never read.
  Apply("COLOR,5,\r\nSOMETHING,1,2\r\nCOLOR,6,41\r\n\r\nCOLOR,7,41\r\n", 0);
  const DlcTables& t = DLCTables();
  EXPECT_EQ(t.color_present[5][41], 0);
  EXPECT_EQ(t.color_present[6][41], 1);
  EXPECT_EQ(t.color_present[7][41], 0);
}

// Numbers outside the tables would write past them: such rows are left out
// and the rest of the table still counts.
TEST_F(DlcSystemTest, RowsOutsideTheTablesAreLeftOut) {
  Apply("COLOR,39,41\r\nCOLOR,-1,41\r\nCOLOR,3,47\r\nROUND_CALL,100,28\r\nCHARACTER,39\r\n"
        "DLC_CHANGE_NO,14\r\nCOLOR,2,41\r\n",
        4);
  const DlcTables& t = DLCTables();
  for (int32_t c = 0; c < kDlcCharas; ++c) EXPECT_EQ(t.color_present[c][41], c == 2 ? 1 : 0) << c;
  for (int32_t e = 0; e < kDlcRoundCalls; ++e) {
    EXPECT_EQ(t.round_call_present[e], e == 1 || e == 27 || e == 28 ? 1 : 0) << e;
  }
  // The refused slot change left the rows in slot 4.
  EXPECT_EQ(t.item_present[4], 1);
  EXPECT_EQ(t.item_chara[4], 2);
}

// A further cell files the row under the slot its character value names,
// which must be one of the 14.
TEST_F(DlcSystemTest, AFurtherCellFilesTheRowUnderTheCharactersSlot) {
  Apply("COLOR,9,43,x\r\nCOLOR,20,43,x\r\n", 0);
  const DlcTables& t = DLCTables();
  EXPECT_EQ(t.item_present[9], 1);
  EXPECT_EQ(t.item_value[9], 43);
  EXPECT_EQ(t.item_present[0], 0);
  EXPECT_EQ(t.color_present[9][43], 1);
  EXPECT_EQ(t.color_present[20][43], 0);
}

TEST_F(DlcSystemTest, TheBuildReadsEveryItemAndAMissingOneAddsNothing) {
  folder_.Put("DLC/DLC_0001.csv", "COLOR_SET,40\r\n");
  folder_.Put("DLC/DLC_0014.csv", "CHARACTER,7\r\n");
  DLCSystem_Build();
  EXPECT_EQ(DLCTables().color_present[11][40], 1);
  EXPECT_EQ(DLCTables().item_present[0], 1);
  EXPECT_EQ(DLCTables().item_present[1], 0);
  EXPECT_EQ(DLCTables().item_present[13], 1);
  EXPECT_EQ(DLCTables().chara_present[7], 1);
}

TEST_F(DlcSystemTest, TheMessageTextsAreTheFirstCellsOfTheirRows) {
  folder_.Put(kDlcTextPath, "Checking,unused\r\nSecond\r\n\r\nFourth\r\n");
  ASSERT_TRUE(DLCSystem().LoadText());
  EXPECT_STREQ(DLCSystem().GetMessage(), "Checking");
  EXPECT_STREQ(DLCSystem().GetText(1), "Second");
  EXPECT_EQ(DLCSystem().GetText(2), nullptr);
  EXPECT_STREQ(DLCSystem().GetText(3), "Fourth");
  EXPECT_FALSE(DLCSystem().LoadText("System/str_jp/none.csv"));
  EXPECT_STREQ(DLCSystem().GetMessage(), "");
}

// The dialog stays at least 90 frames even when the build ends at once,
// then closes over its 8-frame fade; a loader that cannot start changes
// nothing and the dialog still runs its course.
TEST_F(DlcSystemTest, TheDialogStaysNinetyFramesThenFadesOut) {
  for (const bool fail_thread : {false, true}) {
    SCOPED_TRACE(fail_thread ? "no thread" : "thread");
    folder_.Put("DLC/DLC_0002.csv", "COLOR_SET,41\r\n");
    DLCSystem_ResetTables();
    scene::SceneLoader_SetFailThreadCreation(fail_thread);
    DLCSystem_BeginLoad(false);
    EXPECT_TRUE(DLCSystem_HasDialog());
    int frames = 0;
    while (DLCSystem_PollLoad()) {
      ASSERT_LT(++frames, 5000);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ++frames;
    // Polled back to back, a running build may hold the dialog a little
    // longer; without one the count is exact.
    if (fail_thread) {
      EXPECT_EQ(frames, kDlcMinimumFrames + 8);
    } else {
      EXPECT_GE(frames, kDlcMinimumFrames + 8);
    }
    EXPECT_FALSE(DLCSystem_HasDialog());
    EXPECT_EQ(DLCTables().color_present[0][41], fail_thread ? 0 : 1);
  }
}

}  // namespace

/*
 * Checks the record of won rounds: its saved image, the stored win kinds and results, the match
 * point and deciding draw flags, and the marks on the panel. A round is played as AddWin,
 * AddRoundResult and Update in that order, and the flags are read after the update. The record,
 * the mode, the rounds to win and the panel all belong to one shared records part, so the fixture
 * restores them before and after each test. Reset comes after the rounds to win are set, because
 * the record takes that number over when it starts.
 */
#include "battle/records/win_mark.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/byte_order.h"
#include "battle/objects/objects_state.h"
#include "records_part.h"
#include "battle/records/records_state.h"
#include "core/mode_words.h"

using namespace core;
using namespace battle;

namespace {

// The part the binary runs its records in.
BtlRecordsState& Part() { return BinaryPart(); }

class WinMarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlSetting(Part()).SetMode(0, 0);
    Btl_SetRoundsToWin(Part(), 2);
    Btl_GetWinMarkPanel(Part()) = BtlWinMarkPanel{};
    mark().Reset(Part());
  }
  void TearDown() override {
    BtlSetting(Part()).SetMode(0, 0);
    Btl_SetRoundsToWin(Part(), 2);
    Btl_GetWinMarkPanel(Part()) = BtlWinMarkPanel{};
    mark().Reset(Part());
  }
  static CBtlWinMark& mark() { return Btl_GetWinMark(Part()); }
  // A round won by `winner` (negative: drawn), as the round flow plays it.
  static void Round(int32_t winner, int32_t kind = 1) {
    // A drawn round skips AddWin but still stores its result, so it counts as a round played.
    if (winner >= 0) mark().AddWin(Part(), winner, kind);
    mark().AddRoundResult(winner);
    mark().Update(Part());
  }
};

TEST_F(WinMarkTest, FreshImageIs183BytesWithTheSideNumbers) {
  // The eight extra bytes of 0xEE would show a write past the image. Its size adds up as 61 bytes
  // of head and two slots of 61, 183 in all.
  std::vector<uint8_t> image(kWinMarkImageSize + 8, 0xEE);
  ASSERT_EQ(mark().SaveState(image.data()), 183);
  EXPECT_EQ(image[183], 0xEE) << "nothing past the image";
  // Rounds played, the flag, 14 words, then the slots of 61 bytes.
  const size_t slot0 = 4 + 1 + 14 * 4;
  EXPECT_EQ(GetBe32(image.data() + slot0), 0u);
  EXPECT_EQ(GetBe32(image.data() + slot0 + 61), 1u);
  EXPECT_EQ(GetBe32(image.data() + slot0 + 12), 2u) << "rounds to win from the start parameters";
}

TEST_F(WinMarkTest, SaveLoadSaveGivesTheSameBytes) {
  Round(0, 3);
  Round(-1);
  Round(1, 9);
  mark().flow_words[1] = 7;
  std::vector<uint8_t> a(kWinMarkImageSize), b(kWinMarkImageSize);
  mark().SaveState(a.data());
  // Loading into a separate record means a field that is not restored differs in the second image
  // instead of keeping its old value by chance.
  CBtlWinMark other;
  ASSERT_EQ(other.LoadState(Part(), a.data()), 183);
  other.SaveState(b.data());
  EXPECT_EQ(a, b);
  EXPECT_EQ(other.slots[1].kinds[0], 1);
  EXPECT_EQ(other.rounds_played, 3);
}

TEST_F(WinMarkTest, WinKindsOutsideTheSevenStoreAsOne) {
  // Kinds 0 to 6 are kept, and both 9 and -3 are stored as 1. The win is counted either way.
  mark().AddWin(Part(), 0, 9);
  mark().AddWin(Part(), 0, 6);
  mark().AddWin(Part(), 0, -3);
  EXPECT_EQ(mark().slots[0].kinds[0], 1);
  EXPECT_EQ(mark().slots[0].kinds[1], 6);
  EXPECT_EQ(mark().slots[0].kinds[2], 1);
  EXPECT_EQ(mark().slots[0].wins, 3);
  EXPECT_EQ(mark().slots[0].shown, 2) << "the shown count takes the old win count";
}

TEST_F(WinMarkTest, AnEleventhWinIsNotStored) {
  // Twelve wins are offered and the count stops at 10.
  for (int i = 0; i < 12; ++i) mark().AddWin(Part(), 1, 2);
  EXPECT_EQ(mark().slots[1].wins, 10);
}

TEST_F(WinMarkTest, MatchPointAndTheOpponentsMatchPoint) {
  // Two wins are needed, so one win is match point.
  Round(1);
  EXPECT_EQ(mark().slots[1].match_point, 1);
  EXPECT_EQ(mark().slots[0].match_point, 0);
  EXPECT_EQ(mark().slots[0].opponent_match_point, 1) << "side 1 came within one win";
  EXPECT_EQ(mark().slots[1].opponent_match_point, 0);
  Round(0);
  // This flag speaks of the round just played, not of the score: side 1 still has its one win, but
  // side 0's flag goes out because side 1 did not get there in this round.
  EXPECT_EQ(mark().slots[0].opponent_match_point, 0) << "cleared by the update after the next round";
  EXPECT_EQ(mark().slots[1].opponent_match_point, 1);
}

TEST_F(WinMarkTest, DecidingDrawNeedsBothSidesOneShort) {
  // A draw raises the counters of both sides. The first one finds them at 0, too far from the 2
  // needed; the second finds both one short.
  Round(-1);
  EXPECT_EQ(mark().deciding_draw, 0) << "a single draw";
  Round(-1);
  EXPECT_EQ(mark().deciding_draw, 1) << "both counters stood at 1 before the second draw";
  Round(0);
  EXPECT_EQ(mark().deciding_draw, 0) << "only a drawn last round decides";
}

TEST_F(WinMarkTest, TrainingStartsTheRecordOverAtTheRoundsToWin) {
  BtlSetting(Part()).game_mode = 3;
  Round(0);
  EXPECT_EQ(mark().slots[0].wins, 1);
  // The second win reaches the 2 needed, and in this mode the update then clears wins and rounds
  // played. The rounds to win and the side numbers must survive that.
  mark().AddWin(Part(), 0, 1);
  mark().AddRoundResult(0);
  mark().Update(Part());
  EXPECT_EQ(mark().slots[0].wins, 0);
  EXPECT_EQ(mark().rounds_played, 0);
  EXPECT_EQ(mark().slots[0].rounds_to_win, 2);
  EXPECT_EQ(mark().slots[1].side, 1);
}

TEST_F(WinMarkTest, LongRunsOfDrawsKeepTheLastTenResults) {
  for (int i = 0; i < 12; ++i) Round(-1);
  Round(1);
  EXPECT_EQ(mark().rounds_played, 13);
  // Past ten rounds the oldest result is dropped and index 9 holds the newest. The next draw
  // therefore moves side 1's win from 9 to 8.
  EXPECT_EQ(mark().StoredRounds(), 10);
  EXPECT_EQ(mark().StoredResult(9), 1);
  Round(-1);
  EXPECT_EQ(mark().StoredResult(9), -1);
  EXPECT_EQ(mark().StoredResult(8), 1);
}

TEST_F(WinMarkTest, PanelAnimatesNewMarksBesideTheTimer) {
  BtlWinMarkPanel& panel = Btl_GetWinMarkPanel(Part());
  panel.present = 1;
  mark().Reset(Part());
  mark().AddWin(Part(), 0, 2);
  mark().AddWin(Part(), 1, 5);
  EXPECT_EQ(panel.copy.slots[1].wins, 1) << "every change refreshes the copy";
  // The panel still shows no marks: snapping animates both new ones.
  panel.copy.slots[0].shown = panel.copy.slots[1].shown = 0;
  // New marks are found by comparing the panel's shown counts with the record, which is why they
  // were set to 0 above. Snapping then raises them to 1.
  mark().SnapToTarget(Part(), true);
  ASSERT_EQ(panel.marks.size(), 2u);
  EXPECT_EQ(panel.marks[0].name, "winmk_0_0");
  // Side 0 lands at 508 and side 1 at 784: the 20 is added on one side and taken off on the other,
  // while the 18 is added on both.
  EXPECT_EQ(panel.marks[0].x, 470 + 20 + 18);
  EXPECT_EQ(panel.marks[0].y, 90);
  EXPECT_EQ(panel.marks[1].name, "winmk_1_1") << "kinds 4 to 6 use the second picture";
  EXPECT_EQ(panel.marks[1].x, 786 - 20 + 18);
  EXPECT_EQ(panel.copy.slots[0].shown, 1);
  // Matches to more than three wins show their marks without animation.
  panel.marks.clear();
  // The earlier marks are cleared first, or the check for an empty list would see them. Reset must
  // follow the change to 4 for the record to use it.
  Btl_SetRoundsToWin(Part(), 4);
  mark().Reset(Part());
  mark().AddWin(Part(), 0, 1);
  panel.copy.slots[0].shown = 0;
  mark().SnapToTarget(Part(), true);
  EXPECT_TRUE(panel.marks.empty());
}

}  // namespace

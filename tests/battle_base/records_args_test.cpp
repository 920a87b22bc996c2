// The records' functions work on the part they are handed, beside the
// part the binary keeps: a second battle's timer, logs, marks, flags,
// draws and words are its own record's and leave the running one's as they
// were.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "battle/records/battle_flags.h"
#include "battle/records/battle_random.h"
#include "battle/records/battle_version.h"
#include "battle/records/input_log.h"
#include "battle/objects/objects_state.h"
#include "records_part.h"
#include "battle/records/records_state.h"
#include "battle/records/round_timer.h"
#include "battle/records/side_block.h"
#include "battle/records/win_mark.h"

namespace {

using namespace battle;

// The shared part carries over from test to test, so each test first puts the fields it compares
// into a known state. The other part is built anew for each test and freed with the fixture.
class RecordsArgsTest : public ::testing::Test {
 protected:
  // The binary's long-lived part, and a fresh one.
  BtlRecordsState& current = BinaryPart();
  std::unique_ptr<BtlRecordsState> other = std::make_unique<BtlRecordsState>();
};

TEST_F(RecordsArgsTest, TheRoundTimerTicksInThePartItIsHanded) {
  // The order is init, setting, reset, since it is the reset that starts a round from the chosen
  // setting. The two parts take different settings so that a mix-up shows in the seconds: the
  // current one must still read 45 after 61 ticks in the other.
  RoundTimer_Init(current);
  RoundTimer_SetSetting(current, 0);
  RoundTimer_Reset(current);
  const RoundTimer before = RoundTimer_Get(current);
  RoundTimer_Init(*other);
  RoundTimer_SetSetting(*other, 1);
  RoundTimer_Reset(*other);
  for (int i = 0; i < 61; ++i) RoundTimer_Tick(*other, 1);
  EXPECT_EQ(RoundTimer_GetSeconds(*other, true), 79);
  EXPECT_EQ(RoundTimer_Get(*other).elapsed, 61);
  EXPECT_EQ(RoundTimer_Get(current).framesLeft, before.framesLeft);
  EXPECT_EQ(RoundTimer_Get(current).elapsed, before.elapsed);
  EXPECT_EQ(RoundTimer_GetSeconds(current, true), 45);
}

TEST_F(RecordsArgsTest, AnInputLogRecordsIntoThePartItIsHanded) {
  // Empties the shared part's log and slot 2 first, so the 0 frames and the -1 checked below mean
  // that nothing was written there.
  InputLog_Clear(current, kInputLogDummy);
  InputLog_ClearSlot(current, kInputLogDummy, 2);
  // Recording and counting are switched on by hand, and only then is the segment begun in slot 2.
  InputLog_Get(*other, kInputLogDummy).state = kInputLogRecording;
  InputLog_Get(*other, kInputLogDummy).counting = 1;
  ASSERT_TRUE(InputLog_BeginSegment(*other, kInputLogDummy, 2));
  for (uint16_t frame = 1; frame <= 3; ++frame) {
    InputLog_SetInput(*other, kInputLogDummy, 0, frame);
    InputLog_Step(*other, kInputLogDummy);
  }
  // Three steps leave the slot at 4 frames, one more than was stepped, and entry 2 holds the
  // second input, 2.
  EXPECT_EQ(InputLog_SlotFrames(*other, kInputLogDummy, 2), 4);
  EXPECT_EQ(InputLog_RecordedInput(*other, kInputLogDummy, 2, 2, 0), 2);
  EXPECT_EQ(InputLog_SlotFrames(current, kInputLogDummy, 2), 0);
  EXPECT_EQ(InputLog_Get(current, kInputLogDummy).slot_in_use, -1);
}

TEST_F(RecordsArgsTest, WinsAndThePanelCopyStayInThePartTheyAreHanded) {
  // The rounds to win are set before Reset so that the reset marks show them: 2 in the current
  // part, 3 in the other.
  Btl_SetRoundsToWin(current, 2);
  Btl_GetWinMark(current).Reset(current);
  // With the panel present, AddWin must also bring the panel's copy up to date, which the copy's
  // win count of 1 shows.
  Btl_GetWinMarkPanel(*other).present = 1;
  Btl_SetRoundsToWin(*other, 3);
  CBtlWinMark& marks = Btl_GetWinMark(*other);
  marks.Reset(*other);
  marks.AddWin(*other, 1, 2);
  EXPECT_EQ(marks.slots[1].rounds_to_win, 3);
  EXPECT_EQ(Btl_GetWinMarkPanel(*other).copy.slots[1].wins, 1);
  EXPECT_EQ(Btl_GetWinMark(current).slots[1].wins, 0);
  EXPECT_EQ(Btl_GetWinMark(current).slots[1].rounds_to_win, 2);
}

// The two parts get different values, so a function that used the wrong part would be seen. The
// current part's input freeze is not set here; the check counts on it being off already.
TEST_F(RecordsArgsTest, FlagsVersionsAndSideBlocksAreThePartsOwn) {
  SetFrameFastForward(current, 0);
  SetSlowDownCountdown(*other, 7);
  SetFrameFastForward(*other, 1);
  SetInputFrozen(*other, true);
  BtlVersion_Set(current, 0, 0, 0);
  BtlVersion_Set(*other, 1, 2, 3);
  other->BtlSideBlock[1].battle_time = 99;
  uint8_t block[kBtlSideBlockBytes] = {};
  BtlSideBlock_Save(*other, block);
  EXPECT_EQ(SlowDownCountdown(*other), 7);
  EXPECT_EQ(FrameFastForward(current), 0);
  EXPECT_FALSE(IsInputFrozen(current));
  EXPECT_EQ(BtlVersion_Get(*other).patch, 3);
  EXPECT_TRUE(BtlVersion_IsZero(current));
  // The block is the one thing meant to cross over: 99 is saved from the other part and loaded
  // into the current one.
  BtlSideBlock_Load(current, block);
  EXPECT_EQ(current.BtlSideBlock[1].battle_time, 99);
  // Put back to 0 because the current part outlives this test.
  current.BtlSideBlock[1].battle_time = 0;
}

TEST_F(RecordsArgsTest, DrawsAndWordsComeFromThePartTheyAreHanded) {
  // Equal seeds make the parts comparable. The other part draws six times before the current one
  // draws at all, so a shared generator would give the current part the seventh value instead of
  // the first.
  MasterRandSeed(current, 11);
  MasterRandSeed(*other, 11);
  const int32_t first = MasterRandDraw(*other, 1000);
  for (int i = 0; i < 5; ++i) MasterRandDraw(*other, 1000);
  RandSeed(*other, 1, 4);
  RandDraw(*other, 1, 50);
  EXPECT_EQ(MasterRandDraw(current, 1000), first);
  BtlSetting(current).SetMode(0, 0);
  BtlSetting(*other).SetMode(3, 0);
  EXPECT_EQ(BtlSetting(*other).GetGameMode(), 3);
  EXPECT_EQ(BtlSetting(current).GetGameMode(), 0);
  EXPECT_NE(BtlMasterGen(current), BtlMasterGen(*other));
}

}  // namespace

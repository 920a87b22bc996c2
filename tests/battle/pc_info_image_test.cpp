// A side's battle information in the battle state image, and the
// end-of-stage bookkeeping.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/battle_setup.h"
#include "core/byte_order.h"

using namespace core;
using namespace battle;

namespace {

// Checks a side's record in two ways: as a 1496-byte block of big-endian words at fixed offsets,
// and through the step that closes a stage. The image test fills fields with distinct values,
// saves, reads single words back, then loads into a second object and saves again to compare the
// bytes. The later tests follow the score and time of the current stage into the totals and the
// per-stage lists, whose slot is chosen by the route position.
uint32_t WordAt(const std::vector<uint8_t>& b, size_t at) { return GetBe32(b.data() + at); }

TEST(PcInfoImage, FieldsSitAtTheirOffsets) {
  auto info = std::make_unique<CBtlPcInfo>();
  info->side = 1;
  info->tag = 1;
  info->members[2] = 5;
  info->chara_no = 7;
  info->colour = 3;
  info->reset_word = -1;
  info->total_score = 0x0102030405060708LL;
  info->bonus_score = 99;
  info->stage_scores[15] = -2;
  info->route_mode = 4;
  info->route_index = 6;
  info->survival_wins = 45;
  info->perfect_wins = 2;
  info->round_history[0] = 11;
  info->round_history[255] = 12;
  info->stage_time.total = 1000;
  info->stage_time.current = 10;
  info->stage_time.entries[31] = 77;
  info->timer.side = 1;
  info->timer.totalFrames = 36000;
  info->timer.framesLeft = 123;
  info->bonus_tail_words[0] = 21;
  info->bonus_tail_words[4] = 25;
  std::vector<uint8_t> b(CBtlPcInfo::kImageSize + 8, 0xEE);
  ASSERT_EQ(info->SaveState(b.data()), 1496);
  EXPECT_EQ(WordAt(b, 0), 1u);
  EXPECT_EQ(WordAt(b, 4), 1u);
  EXPECT_EQ(WordAt(b, 16), 5u);
  EXPECT_EQ(WordAt(b, 44), 7u);
  EXPECT_EQ(WordAt(b, 48), 3u);
  EXPECT_EQ(WordAt(b, 60), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(b, 64), 0x01020304u);
  EXPECT_EQ(WordAt(b, 68), 0x05060708u);
  EXPECT_EQ(WordAt(b, 76), 99u);
  EXPECT_EQ(WordAt(b, 200), 0xFFFFFFFFu);
  // The 8-byte scores start at 80, so entry 15 sits at 80 + 15 * 8 = 200. The high word comes
  // first, which puts the low word of -2 at 204.
  EXPECT_EQ(WordAt(b, 204), 0xFFFFFFFEu);
  EXPECT_EQ(WordAt(b, 228), 4u);
  EXPECT_EQ(WordAt(b, 236), 6u);
  EXPECT_EQ(WordAt(b, 240), 45u);
  EXPECT_EQ(WordAt(b, 252), 2u);
  EXPECT_EQ(WordAt(b, 268), 11u);
  EXPECT_EQ(WordAt(b, 1288), 12u);
  EXPECT_EQ(WordAt(b, 1300), 1000u);
  EXPECT_EQ(WordAt(b, 1304), 10u);
  // The time list starts at 1300 with total and current, so entry 31 is at 1308 + 31 * 4 = 1432.
  EXPECT_EQ(WordAt(b, 1432), 77u);
  EXPECT_EQ(WordAt(b, 1436), 1u);
  EXPECT_EQ(WordAt(b, 1440), 36000u);
  EXPECT_EQ(WordAt(b, 1476), 21u);
  EXPECT_EQ(WordAt(b, 1492), 25u);
  EXPECT_EQ(b[1496], 0xEE) << "nothing past the block";

  auto back = std::make_unique<CBtlPcInfo>();
  // Differs from the 123 in the saved object, so a load that touched the countdown would show.
  back->timer.framesLeft = 5000;
  back->timer.active = 1;
  ASSERT_EQ(back->LoadState(b.data()), 1496);
  std::vector<uint8_t> again(CBtlPcInfo::kImageSize);
  back->SaveState(again.data());
  EXPECT_TRUE(std::equal(again.begin(), again.end(), b.begin()));
  EXPECT_EQ(back->timer.framesLeft, 5000) << "the countdown's frames are not in the image";
  EXPECT_EQ(back->timer.active, 1);
}

class AddRoundTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    info = std::make_unique<CBtlPcInfo>();
    info->total_score = 100;
    info->bonus_score = 40;
    info->stage_time.total = 500;
    info->stage_time.current = 60;
    info->stage_route.loaded = 1;
    // Three stages make position 2 the last one, where AddRoundTime stops advancing.
    info->stage_route.count = 3;
  }
  std::unique_ptr<CBtlPcInfo> info;
};

TEST_F(AddRoundTimeTest, StageScoreAndTimeMoveIntoTheTotals) {
  info->route_index = 1;
  info->AddRoundTime(0);
  EXPECT_EQ(info->total_score, 140);
  EXPECT_EQ(info->stage_scores[1], 40);
  EXPECT_EQ(info->bonus_score, 0);
  // The time goes to the position held before the advance, so slot 1 is filled although
  // route_index ends at 2.
  EXPECT_EQ(info->stage_time.entries[1], 60);
  EXPECT_EQ(info->stage_time.total, 560);
  EXPECT_EQ(info->stage_time.current, 0);
  EXPECT_EQ(info->route_index, 2);
  // The last stage of the route: the position stays.
  info->stage_time.current = 30;
  info->AddRoundTime(0);
  EXPECT_EQ(info->route_index, 2);
  EXPECT_EQ(info->stage_time.entries[2], 30);
}

TEST_F(AddRoundTimeTest, PositionSixteenOrMoreKeepsNoStageScore) {
  info->route_index = 16;
  info->AddRoundTime(0);
  EXPECT_EQ(info->total_score, 140);
  for (int64_t s : info->stage_scores) EXPECT_EQ(s, 0);
  // The time list has 32 slots against 16 for the scores, so position 16 still keeps its time.
  EXPECT_EQ(info->stage_time.entries[16], 60);
}

TEST_F(AddRoundTimeTest, KeepFlagMovesOnlyTheScore) {
  info->route_index = 0;
  info->AddRoundTime(1);
  EXPECT_EQ(info->total_score, 140);
  EXPECT_EQ(info->route_index, 0);
  EXPECT_EQ(info->stage_time.total, 500);
  EXPECT_EQ(info->stage_time.entries[0], 0);
  // The 60 is dropped: it reaches neither the total nor a slot, yet the current time is zeroed.
  EXPECT_EQ(info->stage_time.current, 0);
}

TEST(StageValues, ListOperations) {
  StageValues v;
  v.current = 9;
  v.SetCurrent(3);
  v.SetCurrent(32);
  v.SetCurrent(-1);
  EXPECT_EQ(v.Get(3), 9);
  EXPECT_EQ(v.Get(32), 0);
  // Commit still finds 9 to move, because SetCurrent copies the current value into a slot without
  // clearing it. The calls with 32 and -1 fall outside the slots and store nothing.
  EXPECT_EQ(v.Commit(), 9);
  EXPECT_EQ(v.total, 9);
  EXPECT_EQ(v.current, 0);
  std::vector<uint8_t> b(136);
  // Total, current and 32 entries make 34 words of 4 bytes.
  EXPECT_EQ(v.SaveState(b.data()), 136);
  StageValues w;
  EXPECT_EQ(w.LoadState(b.data()), 136);
  EXPECT_EQ(w.Get(3), 9);
  EXPECT_EQ(w.total, 9);
}

}  // namespace

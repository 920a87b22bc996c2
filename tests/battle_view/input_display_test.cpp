// The training's input display: the rows it lists from a fighter's input
// record, how it counts and shows held frames, and its block of the
// battle's state image; the display online play shares, over the same
// rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle_view/mode_overlays.h"
#include "battle/input_display.h"
#include "training/training_mode.h"

namespace {

using training::CBtlInputDisp;

class InputDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    fighter_ = &battle::BtlState().PlayerData[0];
    std::copy(std::begin(fighter_->input_a), std::end(fighter_->input_a), std::begin(kept_input_));
    kept_muki_ = fighter_->muki;
    kept_exist_ = fighter_->exist;
    fighter_->muki = 0;
    fighter_->exist = 1;
    disp_.SetChara(0, fighter_);
    disp_.side[0].mode = 1;
  }
  void TearDown() override {
    std::copy(std::begin(kept_input_), std::end(kept_input_), std::begin(fighter_->input_a));
    fighter_->muki = kept_muki_;
    fighter_->exist = kept_exist_;
  }
  // The fighter holds (its own) direction and buttons for n frames.
  void Hold(int32_t direction, int32_t buttons, int32_t n) {
    battle::InputRecord_SetWord(fighter_->input_a, 0, static_cast<uint32_t>(direction) << 24 |
                                                          static_cast<uint32_t>(buttons));
    for (int32_t i = 0; i < n; ++i) disp_.Update();
  }
  battle::PLAYER_DATA* fighter_ = nullptr;
  uint8_t kept_input_[16] = {};
  uint8_t kept_muki_ = 0;
  decltype(battle::PLAYER_DATA::exist) kept_exist_ = 0;
  CBtlInputDisp disp_;
};

TEST_F(InputDisplay, AHeldInputCountsItsFramesUpToWhatTheRowShows) {
  Hold(6, 1, 10000);
  ASSERT_EQ(disp_.ShownRows(0), 1) << "a fresh display shows only the rows filled so far";
  EXPECT_EQ(disp_.Row(0, 0).frames, 10000);
  EXPECT_EQ(battle_view::InputDisplay_FrameText(disp_.Row(0, 0).frames, 1), "9999");
  EXPECT_EQ(battle_view::InputDisplay_FrameText(disp_.Row(0, 0).frames, 0), "99");
  EXPECT_EQ(battle_view::InputDisplay_FrameText(7, 1), "7") << "no leading zeros";
  EXPECT_EQ(battle_view::InputDisplay_Layout(0, 1).x, 10);
  EXPECT_EQ(battle_view::InputDisplay_Layout(1, 1).x, 1130);
  EXPECT_EQ(battle_view::InputDisplay_Layout(1, 0).x, 1158);
}

TEST_F(InputDisplay, TheSeventeenthChangeTakesTheOldestRow) {
  for (int32_t i = 0; i < 17; ++i) Hold(i % 2 == 0 ? 6 : 4, i / 2 % 16, 1);
  EXPECT_EQ(disp_.ShownRows(0), 16);
  EXPECT_EQ(disp_.Row(0, 0).direction, 6);
  EXPECT_EQ(disp_.Row(0, 0).buttons, 8);
  EXPECT_EQ(disp_.Row(0, 15).direction, 4) << "the first change is gone";
  EXPECT_EQ(disp_.Row(0, 15).buttons, 0);
  Hold(4, 0x1F, 1);
  EXPECT_EQ(disp_.Row(0, 0).buttons, 15) << "only the four attack buttons are listed";
}

TEST_F(InputDisplay, AFighterFacingLeftIsListedAsTheScreenSeesIt) {
  fighter_->muki = 1;
  Hold(3, 0, 1);
  EXPECT_EQ(disp_.Row(0, 0).direction, 1);
  Hold(5, 0, 1);
  EXPECT_EQ(disp_.Row(0, 0).direction, 0) << "neutral shows no direction";
}

TEST_F(InputDisplay, AHiddenSideKeepsItsListAndAnOffOneIsEmptied) {
  Hold(2, 1, 3);
  disp_.side[0].mode = 2;
  Hold(8, 2, 5);
  ASSERT_EQ(disp_.ShownRows(0), 1);
  EXPECT_EQ(disp_.Row(0, 0).frames, 3) << "hidden: neither counted nor changed";
  disp_.side[0].mode = 1;
  Hold(8, 2, 1);
  EXPECT_EQ(disp_.ShownRows(0), 2) << "shown again, it goes on from its list";
  disp_.side[0].mode = 0;
  Hold(8, 2, 1);
  EXPECT_EQ(disp_.ShownRows(0), 0);
  disp_.side[0].mode = 1;
  disp_.SetChara(0, nullptr);
  Hold(8, 2, 1);
  EXPECT_EQ(disp_.ShownRows(0), 0) << "no fighter: nothing listed";
}

TEST_F(InputDisplay, ItsStateBlockIs436BytesAndReadsBack) {
  Hold(6, 3, 40);
  Hold(2, 0, 7);
  std::vector<uint8_t> block(CBtlInputDisp::kBytes);
  ASSERT_EQ(disp_.Save(block.data(), block.size()), 436);
  EXPECT_EQ(disp_.Save(block.data(), 435), 0);
  CBtlInputDisp other;
  other.SetChara(0, fighter_);
  ASSERT_EQ(other.Load(block.data(), block.size()), 436);
  EXPECT_EQ(other.side[0].chara, fighter_) << "the fighter is the loader's own";
  ASSERT_EQ(other.ShownRows(0), 2);
  EXPECT_EQ(other.Row(0, 0).frames, 7);
  EXPECT_EQ(other.Row(0, 1).buttons, 3);
  EXPECT_EQ(other.side[1].rightSide, 1);
  // A ring place the display cannot hold is not read.
  block[4 + 3] = 16;
  EXPECT_EQ(other.Load(block.data(), block.size()), 0);
  EXPECT_EQ(other.Row(0, 0).frames, 7);
}

// The shared display: set up, it lists both fighters; set up again it
// starts from empty rings, on; its block is the training display's layout
// and reads back into another shared display, and a block that does not
// read leaves it as it was; cleared, it is off with nothing listed.
TEST_F(InputDisplay, TheSharedDisplayListsBothFightersAndItsBlockReadsBack) {
  battle::CNetworkInputDisplay shared;
  battle::PLAYER_DATA* second = &battle::BtlState().PlayerData[1];
  const auto kept_second_exist = second->exist;
  second->exist = 0;  // a side whose fighter is not in play lists nothing
  shared.Setup(fighter_, second);
  battle::InputRecord_SetWord(fighter_->input_a, 0, 6u << 24 | 1u);
  for (int32_t i = 0; i < 5; ++i) shared.Update();
  ASSERT_EQ(shared.display().ShownRows(0), 1);
  EXPECT_EQ(shared.display().Row(0, 0).frames, 5);
  EXPECT_EQ(shared.display().ShownRows(1), 0);
  shared.Setup(fighter_, second);
  shared.Setup(fighter_, second);
  EXPECT_EQ(shared.GetActive(), 1);
  EXPECT_EQ(shared.display().ShownRows(0), 0) << "set up again: empty rings";
  for (int32_t i = 0; i < 3; ++i) shared.Update();
  battle::InputRecord_SetWord(fighter_->input_a, 0, 2u << 24);
  shared.Update();

  std::vector<uint8_t> block(battle::CNetworkInputDisplay::kBytes);
  ASSERT_EQ(shared.Save(block.data(), block.size()), 436);
  std::vector<uint8_t> plain(CBtlInputDisp::kBytes);
  ASSERT_EQ(shared.display().Save(plain.data(), plain.size()), 436);
  EXPECT_EQ(block, plain) << "the training display's layout";
  EXPECT_EQ(block[3], 1) << "the shown flag first, big-endian";
  battle::CNetworkInputDisplay other;
  other.Setup(fighter_, nullptr);
  ASSERT_EQ(other.Load(block.data(), block.size()), 436);
  ASSERT_EQ(other.display().ShownRows(0), 2);
  EXPECT_EQ(other.display().Row(0, 0).direction, 2);
  EXPECT_EQ(other.display().Row(0, 1).frames, 3);
  block[4 + 16 + 3] = 17;  // side 0's row count, more than a ring holds
  EXPECT_EQ(other.Load(block.data(), block.size()), 0);
  EXPECT_EQ(other.display().ShownRows(0), 2);
  other.Clear();
  EXPECT_EQ(other.GetActive(), 0);
  EXPECT_EQ(other.display().ShownRows(0), 0);
  second->exist = kept_second_exist;
}

}  // namespace

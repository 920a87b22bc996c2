#include "battle/fighter_slots.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_start_setup.h"
#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"
#include "battle/headless_hosts.h"
#include "battle/objects/script_call.h"

using namespace battle;

namespace {

// A record of its own, current while the test runs: the slots' calls
// reach it and nothing of the process's battle.
class FighterSlots : public ::testing::Test {
 protected:
  std::unique_ptr<BattleState> state_ = std::make_unique<BattleState>(HeadlessHosts());
  BtlStateScope scope_{*state_};
  CCharaDataSet data_;
};

TEST_F(FighterSlots, RecordsAreTheCurrentBattlesAndNoOther) {
  EXPECT_EQ(BtlFighterSlot_Record(3), &state_->PlayerData[3]);
  EXPECT_EQ(BtlFighterSlot_Of(&state_->PlayerData[11]), 11);
  for (int32_t outside : {-1, kPlayerDataCount}) EXPECT_EQ(BtlFighterSlot_Record(outside), nullptr) << outside;
  PLAYER_DATA foreign;
  EXPECT_EQ(BtlFighterSlot_Of(&foreign), -1);
  EXPECT_EQ(BtlFighterSlot_Of(nullptr), -1);
}

TEST_F(FighterSlots, AMoveListIsTheFightersUntilTakenOutOfPlay) {
  auto list = std::make_unique<CBtlMoveList>(BtlState());
  CBtlMoveList* bound = list.get();
  BtlFighterSlot_SetMoveList(2, std::move(list));
  EXPECT_EQ(BtlFighterSlot_MoveList(2), bound);
  EXPECT_EQ(state_->PlayerData[2].script, bound);
  EXPECT_EQ(BtlFighterSlot_MoveList(-1), nullptr);
  // Unbinding leaves the fighter pointing at nothing, not at a list gone.
  BtlFighterSlot_SetMoveList(2, nullptr);
  EXPECT_EQ(state_->PlayerData[2].script, nullptr);

  BtlFighterSlot_SetMoveList(2, std::make_unique<CBtlMoveList>(BtlState()));
  state_->PlayerData[2].exist = 1;
  state_->PlayerData[2].chara_data_set = &data_;
  BtlStart_SetFighterLoaded(2, true);
  BtlFighterSlot_TakeOutOfPlay(2);
  EXPECT_EQ(state_->PlayerData[2].script, nullptr);
  EXPECT_EQ(BtlFighterSlot_MoveList(2), nullptr);
  EXPECT_EQ(state_->PlayerData[2].exist, 0);
  EXPECT_FALSE(BtlStart_IsFighterLoaded(2));
  // Its data stays for the next battle until it is forgotten.
  EXPECT_EQ(state_->PlayerData[2].chara_data_set, &data_);
  state_->PlayerData[2].status = new CHARA_STATUS();
  BtlFighterSlot_ForgetData(2);
  EXPECT_EQ(state_->PlayerData[2].chara_data_set, nullptr);
  EXPECT_EQ(state_->PlayerData[2].status, nullptr);
}

TEST_F(FighterSlots, APairStandsInPlaceOnlyWithItsData) {
  EXPECT_FALSE(BtlFighterSlots_PairInPlace());  // nobody active
  BtlFighterSlots_StandPair();
  for (int32_t side = 0; side < 2; ++side) {
    EXPECT_EQ(state_->BtlActiveFighter[side], &state_->PlayerData[side]);
    EXPECT_EQ(state_->PlayerData[side].exist, 1);
    EXPECT_EQ(state_->PlayerData[side].muki, side);
    EXPECT_EQ(state_->PlayerData[side].pos_x, side == 0 ? -160 * 128 : 160 * 128);
  }
  // Active but with no data and no load pending: nothing to fight with.
  EXPECT_FALSE(BtlFighterSlots_PairInPlace());
  BtlStart_SetFighterLoaded(0, true);
  state_->PlayerData[1].chara_data_set = &data_;
  EXPECT_TRUE(BtlFighterSlots_PairInPlace());
  BtlFighterSlots_ClearActive();
  EXPECT_FALSE(BtlFighterSlots_PairInPlace());
}

TEST_F(FighterSlots, StartingAgainMarksTheFightersWithDataForTheRebuild) {
  // Slot 0 in play with data, slot 1 in play without, slot 2 out of play
  // with data: only slot 0 is rebuilt; every fighter in play loses its gauge.
  for (int32_t slot : {0, 1, 2}) state_->PlayerData[slot].sp_gauge.value = 3000;
  state_->PlayerData[0].exist = 1;
  state_->PlayerData[0].chara_data_set = &data_;
  state_->PlayerData[0].player_no = 4;
  state_->PlayerData[1].exist = 1;
  state_->PlayerData[2].chara_data_set = &data_;
  BtlFighterSlots_StartAgain();
  EXPECT_TRUE(BtlStart_IsFighterLoaded(0));
  EXPECT_FALSE(BtlStart_IsFighterLoaded(1));
  EXPECT_FALSE(BtlStart_IsFighterLoaded(2));
  EXPECT_EQ(state_->PlayerData[0].player_no, 4);
  EXPECT_EQ(state_->PlayerData[0].exist, 1);
  EXPECT_EQ(state_->PlayerData[0].chara_data_set, &data_);
  EXPECT_EQ(state_->PlayerData[0].sp_gauge.value, 0);
  EXPECT_EQ(state_->PlayerData[1].sp_gauge.value, 0);
  EXPECT_EQ(state_->PlayerData[2].sp_gauge.value, 3000);
  BtlFighterSlots_EmptyGauges();
  EXPECT_EQ(state_->PlayerData[2].sp_gauge.value, 0);
}

TEST_F(FighterSlots, TheLoadingCharacterIsTheRecordsOwn) {
  EXPECT_EQ(BtlFighterSlot_LoadingChara(), -1);
  BtlFighterSlot_SetLoadingChara(5);
  EXPECT_EQ(BtlFighterSlot_LoadingChara(), 5);
  EXPECT_EQ(state_->VsLoadingChara.load(), 5);
}

// The shell's battle and the lesson manager's are bound to the process's
// own record: one bound while a test's record is current must not take
// that record instead.
TEST(ProcessBattle, IsTheProcesssOwnRecordWhicheverRecordIsCurrent) {
  BattleState& own = ProcessBattle();
  EXPECT_EQ(&BtlState(), &own) << "with no record of its own current, the process's battle is run";
  auto other = std::make_unique<BattleState>(HeadlessHosts());
  {
    const BtlStateScope scope(*other);
    ASSERT_EQ(&BtlState(), other.get());
    EXPECT_EQ(&ProcessBattle(), &own);
  }
  EXPECT_EQ(&BtlState(), &own);
}

}  // namespace

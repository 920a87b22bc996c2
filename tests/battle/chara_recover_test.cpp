// Air and ground recoveries: the input two frames back, the recovery time,
// the kinds by direction, the stage's recovery count.
#include <gtest/gtest.h>

#include <vector>

#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/chara_recover.h"
#include "battle/records/cpu_reader.h"
#include "battle/records/battle_random.h"
#include "battle/objects/chara_timers.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "chardata/mrv6_file.h"
#include "core/script_host.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace core;
using namespace battle;

namespace {

using Rec = CHARA_STATUS_REC;

class CharaRecoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    UpdateList_Clear();
    StopTimeList_Clear(&BtlState().StopTimeList);
    body_ = &BtlState().PlayerData[0];
    body_->exist = 1;
    body_->player = body_;
    body_->input_history.entries.resize(InputHistory::kEntries);
    saved_ = BtlVectorTable();
    ASSERT_TRUE(table_.ReadText(&vm_, R"(VectorList <- { Tbl = [], SetTbl = [
      { number = 20, name = "rolls", tblcount = 1, tbl = [ { vector_type = 1, ground_ukemi_num = 3 } ] },
      { number = 21, name = "never", tblcount = 1, tbl = [ { vector_type = 1, ground_ukemi_num = -1 } ] },
      { number = 22, name = "always", tblcount = 1, tbl = [ { vector_type = 1, ground_ukemi_num = -255 } ] } ] })"));
    BtlVectorTable() = &table_;
  }
  void TearDown() override {
    BtlVectorTable() = saved_;
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    body_->exist = 0;
    body_->player = nullptr;
    UpdateList_Clear();
  }
  // History: the newest entry `newest` frames long with no buttons, the one
  // before it with `buttons` held in `direction` (facing-right terms).
  void History(int32_t newest, int32_t direction, uint32_t buttons) {
    InputHistory& h = body_->input_history;
    h.index = 5;
    h.count = 10;
    h.entries[5].words[0] = newest;
    h.entries[5].words[1] = static_cast<int32_t>(HistoryInputWord(5, 0));
    h.entries[4].words[0] = 10;
    h.entries[4].words[1] = static_cast<int32_t>(HistoryInputWord(direction, buttons));
  }
  // Knocked into the air, high enough, the recovery time passed.
  void InTheAir() {
    body_->guard_rec.words[Rec::kBoundKind] = 2;
    Chara_SetTimedFlag(&body_->as_pos_status, _Status_Air, 0, 0, 100);
    body_->pos_y = -10000;
    body_->work_byte_13[2] = 1;
    body_->ukemi_time = 8;
    body_->state_code = 8;
    body_->hit_stop_state = 1;
  }
  PLAYER_DATA* body_ = nullptr;
  CBtlVectorTable* saved_ = nullptr;
  CSquirrel vm_{1024};
  CBtlVectorTable table_;
};

TEST_F(CharaRecoverTest, TheHistoryEntryOfTwoFramesAgoCounts) {
  History(3, 4, 0x1);
  int32_t d = -1;
  // The newest entry is three frames long: two frames back is still in it.
  EXPECT_EQ(Chara_GetRecoverCommand(body_, 0x7, &d), 0);
  History(2, 4, 0x1);
  EXPECT_EQ(Chara_GetRecoverCommand(body_, 0x7, &d), 1);
  EXPECT_EQ(d, 4);
  // Facing left the stored back-direction is forward on the pad.
  body_->muki = 1;
  EXPECT_EQ(Chara_GetRecoverCommand(body_, 0x7, &d), 1);
  EXPECT_EQ(d, 6);
  // The fourth button asks only on the ground.
  History(1, 2, 0x8);
  EXPECT_EQ(Chara_GetRecoverCommand(body_, 0x7, &d), 0);
  EXPECT_EQ(Chara_GetRecoverCommand(body_, 0xF, &d), 1);
}

TEST_F(CharaRecoverTest, AnAirRecoveryNeedsTheTimeAndPicksItsKind) {
  InTheAir();
  struct Case {
    int32_t direction;
    uint8_t muki, last_stick;
    int32_t kind;
  };
  const Case cases[] = {{4, 0, 0, 2}, {4, 0, 1, 1}, {6, 0, 0, 1}, {6, 0, 1, 2}, {2, 0, 0, 3}, {5, 0, 0, 0}};
  for (const Case& c : cases) {
    body_->next_move.Clear();
    body_->recover_timing = 0;
    body_->muki = c.muki;
    body_->last_stick = c.last_stick;
    History(1, c.direction, 0x2);
    EXPECT_EQ(Chara_TryAirRecover(body_), 1) << c.direction;
    EXPECT_EQ(body_->next_move.name, "Mv_Recover");
    EXPECT_EQ(body_->start_pos[0], c.kind) << c.direction << " " << int(c.last_stick);
    EXPECT_EQ(body_->recover_timing, 4);
    EXPECT_EQ(body_->work_byte_13[0] & 0x3, 0x3);
  }
}

TEST_F(CharaRecoverTest, AnEarlyPressWaitsFourFramesForTheRecoveryTime) {
  InTheAir();
  body_->state_code = 5;  // three frames short
  History(1, 8, 0x1);
  EXPECT_EQ(Chara_TryAirRecover(body_), 0);
  EXPECT_EQ(body_->recover_timing, 4);
  History(20, 5, 0);  // no new press
  for (int frame = 0; frame < 2; ++frame) {
    ++body_->state_code;
    EXPECT_EQ(Chara_TryAirRecover(body_), 0);
  }
  ++body_->state_code;
  EXPECT_EQ(Chara_TryAirRecover(body_), 1);
  EXPECT_EQ(body_->recover_timing, 1);
  // Too low off the ground and never off a wall: nothing.
  body_->next_move.Clear();
  body_->recover_timing = 0;
  body_->pos_y = -1000;
  History(1, 8, 0x1);
  EXPECT_EQ(Chara_TryAirRecover(body_), 0);
  body_->wall_count = 1;
  body_->recover_timing = 0;
  EXPECT_EQ(Chara_TryAirRecover(body_), 1);
}

TEST_F(CharaRecoverTest, AGroundRecoveryFollowsTheStagesRecoveryCount) {
  struct Case {
    int32_t vector;
    uint8_t ground_byte;
    int32_t taken;
  };
  const Case cases[] = {{20, 1, 1}, {20, 0, 0}, {21, 1, 0}, {22, 0, 1}};
  for (const Case& c : cases) {
    body_->next_move.Clear();
    body_->guard_rec.words[Rec::kBoundKind] = 2;
    body_->guard_rec.words[Rec::kBoundNumber] = c.vector;
    body_->work_byte_13[3] = c.ground_byte;
    History(1, 6, 0x8);
    EXPECT_EQ(Chara_TryGroundRecover(body_), c.taken) << c.vector << " " << int(c.ground_byte);
    EXPECT_EQ(body_->next_move.name, c.taken != 0 ? "Mv_GroundRecover" : "");
  }
  EXPECT_EQ(body_->start_pos[0], -255);
  EXPECT_EQ(body_->start_pos[1], 6);
  // A bound without recovery time, or without a press: none.
  body_->next_move.Clear();
  body_->guard_rec.words[Rec::kBoundKind] = 1;
  EXPECT_EQ(Chara_TryGroundRecover(body_), 0);
  body_->guard_rec.words[Rec::kBoundKind] = 2;
  History(1, 6, 0);
  EXPECT_EQ(Chara_TryGroundRecover(body_), 0);
}

TEST_F(CharaRecoverTest, TheRecoveryQuestionsAnswerWithoutAskingForAMove) {
  // The air kind: no press this frame gives -1 with the held direction.
  InTheAir();
  int32_t kind = 9, d = 9;
  History(1, 5, 0);
  EXPECT_EQ(Chara_GetAirRecoverKind(body_, &kind, &d), -1);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(body_->recover_timing, 0);
  History(1, 2, 0x4);
  EXPECT_EQ(Chara_GetAirRecoverKind(body_, &kind, &d), 3);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(body_->recover_timing, 4);  // the ask is remembered
  // While it counts, no new press is needed.
  History(1, 5, 0);
  EXPECT_EQ(Chara_GetAirRecoverKind(body_, &kind, &d), 0);
  EXPECT_TRUE(body_->next_move.name.empty());

  // The ground: allowed by the stage and the reaction, then asked by input.
  struct Case {
    int32_t vector;
    uint8_t ground_byte;
    int32_t can;
  };
  for (const Case& c : {Case{20, 1, 1}, Case{20, 0, 0}, Case{21, 1, 0}, Case{22, 0, 1}}) {
    body_->work_byte_13[0] = 0;
    body_->guard_rec.words[Rec::kBoundNumber] = c.vector;
    body_->work_byte_13[3] = c.ground_byte;
    EXPECT_EQ(Chara_CanGroundRecover(body_), c.can) << c.vector << " " << int(c.ground_byte);
    EXPECT_EQ(body_->work_byte_13[0], c.can != 0 ? 0x3 : 0);
  }
  body_->guard_rec.words[Rec::kBoundNumber] = 20;
  body_->recover_timing = 0;
  int32_t g = 7;
  History(1, 6, 0);
  EXPECT_EQ(Chara_GetGroundRecoverInput(body_, &g, &d), 0);
  EXPECT_EQ(g, 0);
  History(1, 4, 0x8);
  EXPECT_EQ(Chara_GetGroundRecoverInput(body_, &g, &d), 1);
  EXPECT_EQ(g, 3);
  EXPECT_EQ(d, 4);
  EXPECT_TRUE(body_->next_move.name.empty());
  // A partner standing by never recovers.
  body_->player_flags |= 0x4;
  EXPECT_EQ(Chara_GetGroundRecoverInput(body_, &g, &d), 0);
}

TEST_F(CharaRecoverTest, TheComputerRecoversByItsReadersModes) {
  body_->control_kind = 1;
  CBtlComDat_Reader* reader = Btl_GetComDatReader(0);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(Btl_GetComDatReader(12), nullptr);
  History(1, 8, 0x1);  // a human's press: the computer does not read it
  InTheAir();
  // Modes off (as the battle starts them): never.
  EXPECT_EQ(Chara_TryAirRecover(body_), 0);
  EXPECT_EQ(Chara_TryGroundRecover(body_), 0);
  struct Case {
    int32_t mode, direction, kind;
  };
  const Case cases[] = {{2, 4, 2}, {3, 6, 1}, {1, 0, 0}};
  for (const Case& c : cases) {
    body_->next_move.Clear();
    body_->recover_timing = 0;
    body_->hit_stop = 0;
    reader->air_recover_mode = c.mode;
    reader->air_recover_choice = 1;
    EXPECT_EQ(Chara_TryAirRecover(body_), 1) << c.mode;
    EXPECT_EQ(body_->start_pos[0], c.kind) << c.mode;
    EXPECT_EQ(body_->start_pos[1], c.direction) << c.mode;
    // On the ground, the ground mode decides the way.
    body_->next_move.Clear();
    body_->guard_rec.words[Rec::kBoundNumber] = 20;
    body_->work_byte_13[3] = 1;
    reader->ground_recover_mode = c.mode;
    EXPECT_EQ(Chara_TryGroundRecover(body_), 1) << c.mode;
    EXPECT_EQ(body_->start_pos[1], c.direction) << c.mode;
  }
  // A choice not to recover.
  body_->next_move.Clear();
  body_->recover_timing = 0;
  reader->air_recover_choice = -3;
  EXPECT_EQ(Chara_TryAirRecover(body_), 0);
  // Undecided: settled by a draw of the battle's generator once a recovery
  // is possible, the same way for the same generator.
  std::vector<int32_t> choices;
  for (int run = 0; run < 2; ++run) {
    MasterRandSeed(77);
    choices.clear();
    for (int i = 0; i < 16; ++i) {
      body_->recover_timing = 0;
      reader->air_recover_choice = 0;
      Chara_TryAirRecover(body_);
      choices.push_back(reader->air_recover_choice);
    }
  }
  bool recovers = false, declines = false;
  for (int32_t c : choices) {
    EXPECT_TRUE((c >= 1 && c <= 4) || (c <= -2 && c >= -11)) << c;
    recovers = recovers || c > 0;
    declines = declines || c < 0;
  }
  EXPECT_TRUE(recovers && declines);
  reader->Reset();
}

}  // namespace

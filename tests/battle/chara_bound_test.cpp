// Bound stages: the pending reaction's move, the stage countdown, the next
// stage at the time's end or on landing, the end of a vector, leaving a
// bound, and the battle script's wall-bound vector.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_motion.h"
#include "battle/objects/script_call.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "core/main_script_vm.h"
#include "core/script_host.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

using Rec = CHARA_STATUS_REC;

class CharaBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    UpdateList_Clear();
    body_ = &BtlState().PlayerData[0];
    body_->exist = 1;
    body_->player = body_;
    saved_ = BtlVectorTable();
    // Vector 12: three stages of 5, 3 and 4 frames; the last one lies down.
    // Vector 13: one stage that keeps the bound going past its end.
    // Vector 20: one stage moving with row 1, marking hit flag 35 (bit 3).
    ASSERT_TRUE(table_.ReadText(&vm_, R"(VectorList <- { Tbl = [ [0, 0, 0, 0, 0], [1, 512, -256, -32, 16] ], SetTbl = [
      { number = 12, name = "three stages", tblcount = 3, tbl = [
          { vector_type = 1, vector_time = 5, hit_pattern = 3, guard_pattern = 9 },
          { vector_type = 0, vector_time = 3, hit_pattern = 4, flag_noboundmutekiplus = true },
          { vector_type = 1, vector_time = 4, hit_pattern = 5, flag_down = true } ] },
      { number = 13, name = "keeps going", tblcount = 1, tbl = [ { vector_type = 1, vector_time = 2, flag_nextnodown = true } ] },
      { number = 15, name = "shortened", tblcount = 2, tbl = [
          { vector_type = 1, vector_time = 2 },
          { vector_type = 1, vector_time = 20, flag_usecombopoint = true } ] },
      { number = 20, name = "moving", tblcount = 1, hitflag_set = 35, tbl = [
          { vector_type = 1, vector_num = 1, vector_time = 9, ukemitime = 20 } ] } ] })"));
    BtlVectorTable() = &table_;
  }
  void TearDown() override {
    BtlVectorTable() = saved_;
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    body_->exist = 0;
    body_->player = nullptr;
    body_->script = nullptr;
    UpdateList_Clear();
  }
  // The object in stage `step` of `vector`, as SetBoundStatus leaves it.
  void EnterBound(int32_t vector, int32_t step, int32_t time) {
    Rec& r = body_->guard_rec;
    ClearCharaStatusRecord(&r);
    r.words[Rec::kPending] = 1;
    r.words[Rec::kBoundKind] = 2;
    r.words[Rec::kBoundNumber] = vector;
    r.words[Rec::kVectorCount] = step;
    r.words[Rec::kBoundTime] = r.words[Rec::kCountMax] = time;
    r.words[Rec::kPattern] = 3;
  }
  PLAYER_DATA* body_ = nullptr;
  CBtlVectorTable* saved_ = nullptr;
  CSquirrel vm_{1024};
  CBtlVectorTable table_;
};

TEST_F(CharaBoundTest, AStageCountsDownThenTheNextOneIsPendingWithItsMove) {
  EnterBound(12, 0, 5);
  for (int i = 0; i < 4; ++i) Chara_StepBound(body_);
  EXPECT_EQ(body_->guard_rec.words[Rec::kBoundTime], 1);
  EXPECT_EQ(body_->guard_rec.words[Rec::kCountNow], 4);
  EXPECT_EQ(body_->state_code, 4);
  EXPECT_EQ(body_->capture_rec.words[Rec::kPending], 0);
  Chara_StepBound(body_);
  const Rec& next = body_->capture_rec;
  EXPECT_EQ(next.words[Rec::kPending], 1);
  EXPECT_EQ(next.words[Rec::kVectorCount], 1);
  EXPECT_EQ(next.words[Rec::kBoundTime], 3);
  EXPECT_EQ(next.words[Rec::kCountMax], 3);
  EXPECT_EQ(next.words[Rec::kStepFrames], 0);
  EXPECT_EQ(next.words[Rec::kBoundKind], 1);  // a stage of type 0
  EXPECT_EQ(next.words[Rec::kPattern], 4);
  // Stage 1 of 3 is not the last: no end mark yet.
  EXPECT_EQ(next.words[Rec::kBoundEnd], 0);
  EXPECT_EQ(body_->next_move.name, "Mv_Bound");
  EXPECT_EQ(body_->next_move.priority, kBoundMovePriority);
}

TEST_F(CharaBoundTest, HitStopHoldsTheStageAndAPendingReactionStartsTheComboState) {
  EnterBound(12, 0, 5);
  body_->hit_stop = 3;
  body_->pwork_2[7] = 99;
  body_->combo_limit_level = 4;
  body_->capture_rec = body_->guard_rec;
  Chara_StepBound(body_);
  EXPECT_EQ(body_->guard_rec.words[Rec::kBoundTime], 5);
  EXPECT_EQ(body_->guard_rec.words[Rec::kCountNow], 0);
  EXPECT_NE(body_->timed_mask & 0x80000000u, 0u);
  EXPECT_EQ(body_->pwork_2[7], 0);
  EXPECT_EQ(body_->combo_limit_level, -1);
  EXPECT_EQ(body_->next_move.name, "Mv_Bound");
}

// The gauge's combo flag: raised by a combo's first reaction, which also
// starts the bound limit's time over; a reaction during the bound keeps the
// time; a captured object raises nothing; leaving the bound lowers the flag
// and both counters. The bound status reads the flag on an attacking frame.
TEST_F(CharaBoundTest, AComboRaisesTheGaugesComboFlagUntilTheBoundEnds) {
  CBtlSpGauge& g = body_->sp_gauge;
  g.bound_limit = 50;
  g.bound_limit_time = 30;
  body_->obj_flag_byte = 1;
  EXPECT_EQ(Chara_BeginComboState(body_), 1);
  EXPECT_EQ(g.bound_byte, 0);
  EXPECT_EQ(g.bound_limit_time, 30);
  body_->obj_flag_byte = 0;
  Chara_BeginComboState(body_);
  EXPECT_EQ(g.bound_byte, 1);
  EXPECT_EQ(g.bound_limit_time, 0);
  EXPECT_EQ(g.bound_limit, 50);
  g.bound_limit_time = 12;
  Chara_BeginComboState(body_);  // a second hit before the bound starts
  EXPECT_EQ(g.bound_limit_time, 12);
  EnterBound(12, 0, 5);
  body_->capture_rec = body_->guard_rec;
  g.bound_byte = 0;
  Chara_StepBound(body_);  // a reaction inside the bound
  EXPECT_EQ(g.bound_byte, 0);
  EXPECT_EQ(g.bound_limit_time, 12);
  g.bound_byte = 1;
  EXPECT_EQ(Chara_LeaveBound(body_), 1);
  EXPECT_EQ(g.bound_byte, 0);
  EXPECT_EQ(g.bound_limit, 0);
  EXPECT_EQ(g.bound_limit_time, 0);
}

TEST_F(CharaBoundTest, TheLastStageMarksTheEndAndRunningOutFinishesTheMove) {
  EnterBound(12, 1, 3);
  ASSERT_EQ(Chara_NextBoundStage(body_), 1);
  EXPECT_EQ(body_->capture_rec.words[Rec::kBoundEnd], 1);  // flag_down, and no stage after it
  body_->guard_rec = body_->capture_rec;
  body_->guard_rec.words[Rec::kBoundEnd] = 0;
  body_->guard_rec.words[Rec::kBoundTime] = 1;
  Chara_StepBound(body_);
  EXPECT_EQ(body_->guard_rec.words[Rec::kBoundEnd], 1);
  EXPECT_EQ(body_->move.finalize_flag, 1);
  // A stage that says so keeps the bound from ending.
  EnterBound(13, 0, 1);
  body_->move.finalize_flag = 0;
  Chara_StepBound(body_);
  EXPECT_EQ(body_->guard_rec.words[Rec::kBoundEnd], 0);
  EXPECT_EQ(body_->move.finalize_flag, 1);
}

TEST_F(CharaBoundTest, LandingStopsTheKnockBackAndStartsTheNextStage) {
  EXPECT_EQ(Chara_BoundOnLanding(body_), 0);  // not in a bound
  EnterBound(12, 0, 5);
  body_->vec_b.words[0] = 700;
  body_->vec_b.words[2] = 900;
  EXPECT_EQ(Chara_BoundOnLanding(body_), 1);
  EXPECT_EQ(body_->vec_b.words[0], 0);
  EXPECT_EQ(body_->vec_b.words[2], 0);
  EXPECT_EQ(body_->capture_rec.words[Rec::kVectorCount], 1);
  EXPECT_EQ(body_->wall_count, 1);
  // The stage whose flag says so does not add to the wall count; the last
  // stage has nothing after it and leaves a bound without further stages.
  EnterBound(12, 1, 3);
  body_->wall_count = 0;
  Chara_BoundOnLanding(body_);
  EXPECT_EQ(body_->wall_count, 0);
  EnterBound(12, 2, 4);
  Chara_BoundOnLanding(body_);
  EXPECT_EQ(body_->guard_rec.words[Rec::kBoundKind], 1);
  EXPECT_EQ(body_->guard_rec.words[Rec::kBoundEnd], 1);
}

TEST_F(CharaBoundTest, TheBoundMoveNameFollowsTheReaction) {
  const char* const kScript = "BoundChara <- { Mv_Bound_0012 = {} }";
  ASSERT_TRUE(RunScriptBuffer(vm_.GetVM(), kScript, static_cast<int32_t>(std::strlen(kScript))));
  CBtlMoveList list{BtlState()};
  ASSERT_TRUE(list.Bind(&vm_, "BoundChara"));
  body_->script = &list;
  struct Case {
    int32_t vector, pattern, guard;
    const char* move;
  };
  const Case cases[] = {{12, 3, 0, "Mv_Bound_0012"},
                        {13, 3, 0, "Mv_Bound"},
                        {12, -1, 0, "Mv_Bound_Capture"},
                        {12, 3, 1, "Mv_Guard"}};
  for (const Case& c : cases) {
    body_->next_move.Clear();
    ClearCharaStatusRecord(&body_->capture_rec);
    body_->capture_rec.words[Rec::kBoundNumber] = c.vector;
    body_->capture_rec.words[Rec::kPattern] = c.pattern;
    body_->capture_rec.words[Rec::kGuardMarker] = c.guard;
    EXPECT_EQ(Chara_RequestBoundMove(body_), 1) << c.move;
    EXPECT_EQ(body_->next_move.name, c.move);
  }
  body_->script = nullptr;
}

TEST_F(CharaBoundTest, AGuardStageTakesTheGuardPattern) {
  EnterBound(12, 0, 5);
  body_->guard_rec.words[Rec::kGuardMarker] = 1;
  body_->guard_rec.words[Rec::kVectorCount] = -1;
  Chara_NextBoundStage(body_);
  EXPECT_EQ(body_->capture_rec.words[Rec::kPattern], 9);
  EXPECT_EQ(body_->next_move.name, "Mv_Guard");
}

TEST_F(CharaBoundTest, LeavingABoundClearsItsMarks) {
  body_->obj_flag_byte = 1;
  body_->wall_count = 3;
  EXPECT_EQ(Chara_LeaveBound(body_), 0);  // not while captured
  EXPECT_EQ(body_->wall_count, 3);
  body_->obj_flag_byte = 0;
  body_->start_correct[2] = body_->start_correct[3] = 7;
  body_->work_byte_13[0] = 3;
  body_->work_short_4 = 9;
  body_->work_byte_15[0] = 1;
  body_->armor_off = 1;
  body_->timed_mask = 0x80000000u;
  body_->skill_pat.items.push_back({1, 2});
  EXPECT_EQ(Chara_LeaveBound(body_), 1);
  EXPECT_EQ(body_->start_correct[2], 0);
  EXPECT_EQ(body_->start_correct[3], 0);
  EXPECT_EQ(body_->work_byte_13[0], 0);
  EXPECT_EQ(body_->wall_count, 0);
  EXPECT_EQ(body_->work_short_4, 0);
  EXPECT_EQ(body_->work_byte_15[0], 0);
  EXPECT_EQ(body_->armor_off, 0);
  EXPECT_EQ(body_->timed_mask, 0u);
  EXPECT_TRUE(body_->skill_pat.items.empty());
}

TEST_F(CharaBoundTest, ComboProrationShortensAStageThatAsksForIt) {
  CHARA_STATUS status;
  CharaStatus_InitDefaults(&status);
  // Read from the top: the first pair whose key is at most the proration.
  status.tables[CHARA_STATUS::kCpVecMinusGround] = {{80, 2}, {50, 5}, {0, 9}};
  status.tables[CHARA_STATUS::kCpVecMinusAirBound] = {{90, 1}, {40, 8}, {0, 30}};
  // The fighter's own record comes back afterwards (it owns it).
  CHARA_STATUS* const loaded = body_->status;
  body_->status = &status;
  struct Case {
    int32_t kind, time, correction, want;
  };
  const Case cases[] = {
      {1, 20, 100, 18}, {1, 20, 60, 15}, {1, 20, 10, 11}, {2, 20, 95, 19}, {2, 20, 45, 12},
      {2, 20, 5, 10},   // never below half the time
      {2, 20, 0, 20},   // a correction of 0 takes nothing off
      {3, 20, 10, 20},  // other kinds keep their time
      {1, 0, 10, 0},    // so does a time below 1
  };
  Rec request;
  for (const Case& c : cases) {
    ClearCharaStatusRecord(&request);
    request.words[Rec::kBoundKind] = c.kind;
    EXPECT_EQ(Chara_ReduceBoundTime(request, body_, c.time, c.correction), c.want)
        << c.kind << " " << c.time << " " << c.correction;
  }
  // A table of one pair gives nothing.
  status.tables[CHARA_STATUS::kCpVecMinusGround] = {{0, 9}};
  EXPECT_EQ(CharaStatus_LookupBoundTable1(&status, 50), 0);
  // The next stage is shortened only when it says so, by the target's
  // shown proration.
  status.tables[CHARA_STATUS::kCpVecMinusAirBound] = {{90, 1}, {40, 8}, {0, 30}};
  body_->start_correct[3] = 45;
  EnterBound(15, 0, 2);
  ASSERT_EQ(Chara_NextBoundStage(body_), 1);
  EXPECT_EQ(body_->capture_rec.words[Rec::kBoundTime], 12);
  EXPECT_EQ(body_->capture_rec.words[Rec::kCountMax], 12);
  body_->start_correct[3] = 0;
  body_->status = nullptr;
  EXPECT_EQ(Chara_ReduceBoundTime(request, body_, 20, 10), 20);  // no status: no table
  body_->status = loaded;
}

TEST_F(CharaBoundTest, ApplyingARecordStartsItsStagesMotion) {
  struct Case {
    int32_t direction, flags;
    int32_t speed_x, accel_x;
  };
  // Mirrored for a bounce off the right wall; flag 0x1 stops the x motion,
  // 0x2 turns it round (after the mirror).
  const Case cases[] = {
      {0, 0, 512, -32}, {1, 0, -512, 32}, {0, 0x1, 0, 0}, {0, 0x2, -512, 32}, {1, 0x2, 512, -32}, {1, 0x3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.flags);
    EnterBound(20, 0, 9);
    body_->guard_rec.words[Rec::kBoundKind] = 1;
    body_->guard_rec.words[Rec::kVectorDirection] = c.direction;
    body_->guard_rec.words[Rec::kFlags] = c.flags;
    body_->vec_b.words[4] = 77;
    body_->vector_max_x = 5;
    body_->guard_work2 = 1;
    EXPECT_EQ(Chara_ApplyStatusPattern(body_), 1);
    EXPECT_EQ(body_->vec_b.words[0], c.speed_x);
    EXPECT_EQ(body_->vec_b.words[1], c.accel_x);
    EXPECT_EQ(body_->vec_b.words[2], -256);
    EXPECT_EQ(body_->vec_b.words[3], 16);
    EXPECT_EQ(body_->vec_b.words[4], 0);  // the whole motion set is replaced
    EXPECT_EQ(body_->vector_max_x, 0);
    EXPECT_EQ(body_->guard_work2, 0);
    EXPECT_EQ(body_->vec_hit_flag, 1 << 3);
  }
  // A stage without a row (or a vector past the table) stops the motion.
  EnterBound(12, 0, 5);
  Chara_ApplyStatusPattern(body_);
  EXPECT_EQ(body_->vec_b.words[0], 0);
  EnterBound(kNoVector, 0, 5);
  body_->vec_b.words[0] = 3;
  Chara_ApplyStatusPattern(body_);
  EXPECT_EQ(body_->vec_b.words[0], 0);
  // Clearing the status stops the motion and ends the bound.
  EnterBound(20, 0, 9);
  Chara_ApplyStatusPattern(body_);
  EXPECT_EQ(Chara_ClearBoundStatus(body_), 1);
  EXPECT_EQ(body_->vec_b.words[0], 0);
  EXPECT_FALSE(Chara_IsInBound(body_));
}

TEST_F(CharaBoundTest, ARecoverableBoundSetsItsRecoveryTime) {
  CHARA_STATUS status;
  CharaStatus_InitDefaults(&status);
  CHARA_STATUS* const loaded = body_->status;
  body_->status = &status;
  struct Case {
    const char* what;
    int32_t stage_time, set_time, correction_byte, flags, combo, min_time;
    int32_t want_time, want_set_flag;
  };
  // The stage's "ukemitime" is table vector 21's, set per case below.
  const Case cases[] = {
      {"-1 turns recovery off", -1, 30, 1, 0, 0, 0, -1, 9},
      {"-1200 adds 200 frames to a set time", -1200, 30, 1, 0, 0, 0, 230, 0},
      {"-1200 adds nothing to no time", -1200, 0, 1, 0, 0, 0, 0, 0},
      {"-5 keeps the time", -5, 30, 1, 0, 0, 0, 30, 0},
      {"6 stays at least 4 after the combo", 6, 0, 1, 0, 90, 0, 4, 1},
      {"20 stays at least 10", 20, 0, 1, 0, 90, 0, 10, 1},
      {"20 less the combo's 3", 20, 0, 1, 0, 50, 0, 17, 1},
      {"a set time replaces the stage's", 20, 40, 1, 0, 50, 0, 37, 1},
      {"no correction byte: no correction", 20, 0, 0, 0, 90, 0, 20, 1},
      {"the reaction refuses the correction", 20, 0, 1, 0x10000, 90, 0, 20, 1},
      {"the short minimum", 20, 0, 1, 0x8000, 90, 0, 4, 1},
      {"the minimum recovery time", 20, 0, 1, 0, 0, 25, 25, 1},
  };
  status.tables[CHARA_STATUS::kCpVecMinusAir] = {{80, 30}, {40, 3}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string(R"(VectorList <- { Tbl = [ [0, 0, 0, 0, 0] ], SetTbl = [
        { number = 21, name = "recovery", tblcount = 1, tbl = [ { vector_type = 1, ukemitime = )") +
                             std::to_string(c.stage_time) + " } ] } ] }";
    CBtlVectorTable table;
    ASSERT_TRUE(table.ReadText(&vm_, text.c_str()));
    BtlVectorTable() = &table;
    EnterBound(21, 0, 9);
    body_->guard_rec.words[Rec::kFlags] = c.flags;
    body_->ukemi_time = static_cast<int16_t>(c.set_time);
    body_->work_byte_12 = 9;
    body_->work_byte_13[1] = static_cast<uint8_t>(c.correction_byte);
    body_->work_byte_13[2] = 1;
    body_->start_correct[3] = static_cast<int16_t>(c.combo);
    body_->work_short_5 = static_cast<int16_t>(c.min_time);
    Chara_ApplyStatusPattern(body_);
    EXPECT_EQ(body_->ukemi_time, c.want_time);
    EXPECT_EQ(body_->work_byte_12, c.want_set_flag);
    BtlVectorTable() = &table_;
  }
  // A bound that allows no recovery leaves the time alone.
  EnterBound(20, 0, 9);
  body_->guard_rec.words[Rec::kBoundKind] = 1;
  body_->ukemi_time = 30;
  Chara_ApplyStatusPattern(body_);
  EXPECT_EQ(body_->ukemi_time, 30);
  body_->start_correct[3] = 0;
  body_->status = loaded;
}

TEST_F(CharaBoundTest, AGuardRecordMarksTheObjectGuarding) {
  EnterBound(20, 0, 9);
  EXPECT_EQ(Chara_ApplyBoundStatusRecord(body_), 1);
  EXPECT_EQ(body_->guard_state, 0);
  EXPECT_EQ(Chara_ApplyGuardStatusRecord(body_), 1);
  EXPECT_EQ(body_->guard_state, 1);
  EXPECT_EQ(body_->vec_b.words[0], 512);
}

TEST_F(CharaBoundTest, HitStopAndTheSharedEffects) {
  struct Case {
    int16_t stop, shake;
    int32_t free;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{5, 0, 0}, Case{5, 1, 1}}) {
    body_->hit_stop = c.stop;
    body_->hit_shake = c.shake;
    EXPECT_EQ(Chara_IsFreeOfHitStop(body_), c.free) << c.stop << " " << c.shake;
  }
  body_->hit_stop = body_->hit_shake = 0;
  // Without the common effect data (or with a name it lacks) nothing shows.
  EXPECT_EQ(Chara_SpawnSharedEffect(body_, "Eff_NoSuchSpark"), -1);
  EXPECT_EQ(Chara_SpawnSharedEffect(body_, ""), -1);
  EXPECT_EQ(Chara_SpawnSharedEffect(nullptr, "Eff_Hit_Guard"), -1);
}

TEST(WallBoundVectorTest, TheBattleScriptNamesTheVectorOrThereIsNone) {
  const bool had_vm = BattleScript_GetVM() != nullptr;
  BattleScript_CreateVM();
  HSQUIRRELVM vm = BattleScript_GetVM()->GetVM();
  auto run = [vm](const char* text) {
    return RunScriptBuffer(vm, text, static_cast<int32_t>(std::strlen(text)));
  };
  ASSERT_TRUE(run("Battle_Std <- { function GetWallBoundVector() { return 12; } }"));
  EXPECT_EQ(Btl_GetWallBoundVector(), 12);
  // A failing function counts as no vector, and so does a missing table.
  ASSERT_TRUE(run("Battle_Std <- { function GetWallBoundVector() { return ::no_such_thing; } }"));
  EXPECT_EQ(Btl_GetWallBoundVector(), -1);
  ASSERT_TRUE(run("delete ::Battle_Std;"));
  EXPECT_EQ(Btl_GetWallBoundVector(), -1);
  if (!had_vm) BattleScript_Release();
}

}  // namespace

// BtlMvStd: the bound and guard status the standard battle script reads and
// applies, and the effect table's object spawn with its CCharaData handle.
#include <gtest/gtest.h>

#include <string>

#include "battle/objects/chara_data.h"
#include "battle/objects/effect_object.h"
#include "battle/effect_step.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "battle_script/battle_script.h"
#include "battle_script/script_bindings.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

using namespace battle_script;

// Gives the two overridden queries fixed answers, so a plain CHARA_DATA can stand on the status
// stack without any real character logic behind it.
struct BoundChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

// Two statuses: 0 with a finalize move and two steps, 1 without one.
constexpr const char* kBoundTable = R"(
VectorList <- {
  Tbl = [ [0, 0, 0, 0, 0], [1, -512, 0, 48, 0] ],
  SetTbl = [
    { number = 0, name = "launch", power = 7, Finalize_Hit = "Mv_Land", Finalize_Guard = "Mv_GuardEnd", ukemitime = 20,
      tbl = [ { vector_num = 1, vector_time = 12 }, { vector_num = 0, vector_time = 30, ground_ukemi_num = 2 } ] },
    { number = 1, name = "", tbl = [ { vector_num = 1 } ] },
  ],
}
)";

// Each test runs against a fresh VM and its own small vector table, with one character that As()
// makes current. The global table pointer and the global status stack are shared with the rest of
// the program, so SetUp and TearDown must leave both as other tests expect them.
class BoundStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(Vm());
    BtlState().BtlStatusStack.Clear();
    // The old pointer is saved before anything can fail: if the ASSERT below ends SetUp early,
    // TearDown still runs and has a valid value to put back.
    saved_table_ = BtlVectorTable();
    table_ = new CBtlVectorTable;
    // The table text is itself script, so the VM has to be created before it is read. The global
    // pointer is switched only after the read succeeds.
    ASSERT_TRUE(table_->ReadText(BattleScript_GetVM(), kBoundTable));
    BtlVectorTable() = table_;
  }
  void TearDown() override {
    // Restore the global before the delete, so that it does not point at a freed table.
    BtlVectorTable() = saved_table_;
    delete table_;
    BtlState().BtlStatusStack.Clear();
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleVm(); }
  static int32_t Eval(const std::string& expr) { return EvalBattleScript(expr); }
  // Stores the expression's value in the root table slot _text and reads it back as a string. The
  // two fallback strings are not empty, so a script that fails to run cannot pass a check that
  // expects "".
  static std::string EvalText(const std::string& expr) {
    const std::string text = "_text <- (" + expr + ");";
    if (!RunScriptBuffer(Vm(), text.c_str(), static_cast<int32_t>(text.size()), "test")) return "<error>";
    return GetSlotString(Sqrat::RootTable(Vm()), "_text", "<null>");
  }
  // Puts chara on the status stack for this one evaluation. The scope object takes it off again on
  // return, so between two calls the stack is empty and a plain Eval() has no current character.
  int32_t As(const std::string& expr) {
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&chara, 0});
    return Eval(expr);
  }

  // A bound of status `number`, at step `count`, waiting to be applied.
  void PendingBound(int32_t number, int32_t kind, int32_t count) {
    // The pending bound lives in capture_rec. SetBoundStatus and SetGuardStatus move it into
    // guard_rec, which is the record that counts as current, whatever the two field names suggest.
    chara.capture_rec.words[CHARA_STATUS_REC::kBoundNumber] = number;
    chara.capture_rec.words[CHARA_STATUS_REC::kBoundKind] = kind;
    chara.capture_rec.words[CHARA_STATUS_REC::kVectorCount] = count;
    chara.capture_rec.words[CHARA_STATUS_REC::kBoundTime] = 9;
  }

  BoundChara chara;
  // Owned by the fixture: created in SetUp, deleted in TearDown.
  CBtlVectorTable* table_ = nullptr;
  CBtlVectorTable* saved_table_ = nullptr;
};

TEST_F(BoundStatusTest, NeitherBoundNorCapturedReadsAllZero) {
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().isDone"), 0);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().Num"), 0);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().GetVecMuki()"), 0);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().GetAirUkemiTimeMax()"), 0);
  // With nobody on the stack, the same zero record.
  EXPECT_EQ(Eval("BtlMvStd.GetBoundStatus().isBound"), 0);
}

TEST_F(BoundStatusTest, SetBoundStatusMakesThePendingRecordCurrent) {
  PendingBound(0, 1, 1);
  // Start with motion already in vec_b, so that the zero speeds expected further down show that it
  // was really replaced.
  chara.vec_b.words[0] = -512;
  chara.vec_b.words[2] = 300;
  chara.wall_count = 2;
  EXPECT_EQ(As("BtlMvStd.SetBoundStatus()"), 0);
  // Applying the record uses it up: the pending kind drops to 0 while the status now reads as
  // bound.
  EXPECT_EQ(chara.capture_rec.words[CHARA_STATUS_REC::kBoundKind], 0);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().isDone"), 1);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().isBound"), 1);
  EXPECT_EQ(EvalText("BtlMvStd.GetBoundStatus().Name"), "");  // nobody on the stack
  {
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&chara, 0});
    EXPECT_EQ(EvalText("BtlMvStd.GetBoundStatus().GetName()"), "launch");
  }
  // Power comes from entry 0 of the table. The step count and bound time come from the pending
  // record, and the wall count from the character itself.
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().Power"), 7);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().VecCount"), 1);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().BoundTime"), 9);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().WallCount"), 2);
  // The second step starts the table's row 0: the knock-back motion stops.
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().GetVecX()"), 0);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().GetVecY()"), 0);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().VecMuki"), 1);
  // The first step's row moves the character; ClearBound stops it again.
  PendingBound(0, 1, 0);
  // Step 0 names vector_num 1, whose row is [1, -512, 0, 48, 0]: after the row number, -512
  // becomes words[0] and 48 becomes words[1].
  As("BtlMvStd.SetBoundStatus()");
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().GetVecX()"), -512);
  EXPECT_EQ(chara.vec_b.words[1], 48);
  As("BtlMvStd.ClearBound()");
  EXPECT_EQ(chara.vec_b.words[0], 0);
  EXPECT_EQ(chara.guard_rec.words[CHARA_STATUS_REC::kBoundKind], 0);
}

TEST_F(BoundStatusTest, ACapturedCharacterTakesTheRecordButNotItsMotion) {
  for (const char* call : {"SetBoundStatus", "SetGuardStatus"}) {
    SCOPED_TRACE(call);
    // Set again for both calls, so the second round does not depend on what the first one left.
    // Step 0 would give a speed of -512 to a free character, so a vec_b still at 0 shows that the
    // motion was skipped.
    chara.obj_flag_byte = 1;
    chara.guard_state = 0;
    chara.vec_b = CHARA_VECTOR_SET{};
    PendingBound(0, 1, 0);
    As(std::string("BtlMvStd.") + call + "()");
    EXPECT_EQ(chara.guard_rec.words[CHARA_STATUS_REC::kBoundKind], 1);
    EXPECT_EQ(chara.capture_rec.words[CHARA_STATUS_REC::kBoundKind], 0);
    EXPECT_EQ(chara.vec_b.words[0], 0);
    EXPECT_EQ(chara.guard_state, 0);
  }
}

TEST_F(BoundStatusTest, GuardAndCaptureReadBack) {
  PendingBound(1, 1, 0);
  As("BtlMvStd.SetGuardStatus()");
  EXPECT_EQ(chara.guard_state, 1);
  // The value tells the two states apart: 1 is a bound, as in the test above, and 2 is a guard.
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().isBound"), 2);
  // The held one's capture byte, not the catcher's flag.
  chara.capture_flag = 1;
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().isCapture"), 0);
  chara.obj_flag_byte = 0x08 | 0x10 | 0x80;
  // The byte is translated, not passed through: 0x98 goes in and 0x87 comes out.
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().isCapture"), 3 | 4 | 0x80);
  chara.obj_flag_byte = 0;
  // A pending record outside a bound shows through the unnamed member only.
  As("BtlMvStd.ClearGuard()");
  PendingBound(0, 2, 0);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().isBound"), 0);
}

TEST_F(BoundStatusTest, RecoveryIsPossibleOnceTheCounterReachesItsLimit) {
  PendingBound(0, 1, 0);
  As("BtlMvStd.SetBoundStatus()");
  // The limit is the recovery time, the counter the frames in the bound.
  chara.ukemi_time = 5;
  chara.state_code = 4;
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().AirUkemi"), 0);
  chara.state_code = 5;
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().AirUkemi"), 1);
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().GetAirUkemiTimeNow()"), 5);
  // A bare comparison would accept this, since 5 >= -1, so a negative limit has to be handled as a
  // case of its own.
  chara.ukemi_time = -1;  // no recovery: never
  EXPECT_EQ(As("BtlMvStd.GetBoundStatus().AirUkemi"), 0);
}

TEST_F(BoundStatusTest, FinalizeRequestsTheEntrysMoveOrNeutral) {
  struct Case {
    int32_t number, kind;
    const char* call;
    const char* move;
  };
  // Entry 0 names a move for each call. Entry 1 names none: kind 2 then falls back to Mv_Neutral,
  // while kind 3 requests nothing. With kNoVector or 55 there is no entry to look up, and no move
  // is requested either.
  const Case cases[] = {
      {0, 1, "SetBoundFinalize", "Mv_Land"},  {0, 1, "SetGuardFinalize", "Mv_GuardEnd"},
      {1, 2, "SetBoundFinalize", "Mv_Neutral"}, {1, 3, "SetBoundFinalize", ""},
      {kNoVector, 1, "SetBoundFinalize", ""},  {55, 1, "SetBoundFinalize", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.number) + "/" + std::to_string(c.kind));
    // Cleared every round, because several cases expect an empty name and would otherwise see the
    // move of the case before.
    chara.next_move.Clear();
    ClearCharaStatusRecord(&chara.guard_rec);
    // Written straight into guard_rec, since the finalize calls work on the current record and not
    // on a pending one.
    chara.guard_rec.words[CHARA_STATUS_REC::kBoundNumber] = c.number;
    chara.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = c.kind;
    EXPECT_EQ(As(std::string("BtlMvStd.") + c.call + "()"), 0);
    EXPECT_EQ(chara.next_move.name, c.move);
  }
}

TEST_F(BoundStatusTest, ClearGuardHandsTheAirPushToTheNormalVector) {
  for (bool air : {false, true}) {
    SCOPED_TRACE(air ? "air" : "ground");
    // Zeroed so that any value found in vec afterwards must have come from vec_b.
    chara.vec = CHARA_VECTOR_SET{};
    chara.vec_b.words[0] = -300;
    chara.vec_b.words[3] = 40;
    chara.guard_state = chara.guard_work2 = 1;
    chara.as_pos_status = CHARA_TIMED_FLAG{};
    if (air) {
      // The posture override says air.
      chara.as_pos_status.value = 1;
      chara.as_pos_status.time = 10;
    }
    // Checks the setup itself: if the override did not change the posture, the expectations below
    // would be testing the wrong branch.
    ASSERT_EQ(chara.IsPosStateAir(), air);
    As("BtlMvStd.ClearGuard()");
    // Only in the air does the push carry over. On the ground it is dropped, and in both cases
    // vec_b ends up at zero.
    EXPECT_EQ(chara.vec.words[0], air ? -300 : 0);
    EXPECT_EQ(chara.vec.words[3], air ? 40 : 0);
    EXPECT_EQ(chara.vec_b.words[0], 0);
    EXPECT_EQ(chara.guard_state, 0);
    EXPECT_EQ(chara.guard_work2, 0);
  }
}

TEST_F(BoundStatusTest, BoundVectorStatusReadsTheTableWithoutACharacter) {
  // The arguments are status number, then step. Time 30 and ground count 2 belong to step 1, while
  // recovery time 20 and power 7 belong to the whole entry.
  EXPECT_EQ(Eval("BtlMvStd.GetBoundVectorStatus(0, 1).IsDone()"), 1);
  EXPECT_EQ(Eval("BtlMvStd.GetBoundVectorStatus(0, 1).GetVectime()"), 30);
  EXPECT_EQ(Eval("BtlMvStd.GetBoundVectorStatus(0, 1).GetUkemifailedtime()"), 20);
  EXPECT_EQ(Eval("BtlMvStd.GetBoundVectorStatus(0, 1).GetUkeminum_g()"), 2);
  EXPECT_EQ(Eval("BtlMvStd.GetBoundVectorStatus(0, 1).GetPower()"), 7);
  // Both arguments are tried below zero and one past the end: there are two statuses and entry 0
  // has two steps, so 2 is the first bad value for each. Power must read 0 too, not a value left
  // from a valid lookup.
  for (const char* bad : {"-1, 0", "0, -1", "0, 2", "2, 0", "16777215, 0"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Eval(std::string("BtlMvStd.GetBoundVectorStatus(") + bad + ").IsDone()"), 0);
    EXPECT_EQ(Eval(std::string("BtlMvStd.GetBoundVectorStatus(") + bad + ").GetPower()"), 0);
  }
}

TEST_F(BoundStatusTest, FileAndDataChecks) {
  EXPECT_EQ(Eval("BtlMvStd.IsFileAlive(\"./no/such/file.txt\")"), 0);
  EXPECT_EQ(Eval("BtlMvStd.CheckMrv6Data({})"), 0);
  EXPECT_EQ(Eval("BtlMvStd.CheckMrv6Data({ anything = 3 })"), 0);
}

// ---- the effect table's object family ----

class EffectObjectFunctionsTest : public BoundStatusTest {
 protected:
  // The base SetUp goes first, as it creates the VM. The fighter is its own player and stands at x
  // = 100, positions being held in units of 1/128.
  void SetUp() override {
    BoundStatusTest::SetUp();
    PlEffect_ResetAll();
    fighter.Reset(0);
    fighter.exist = 1;
    fighter.player = &fighter;
    fighter.pos_x = 100 * 128;
  }
  // Runs in the opposite order to SetUp: objects and the update list are cleared while the VM
  // still exists, because the base TearDown releases it.
  void TearDown() override {
    PlEffect_ResetAll();
    UpdateList_Clear();
    fighter.Reset(0);
    BoundStatusTest::TearDown();
  }
  int32_t AsFighter(const std::string& expr) {
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&fighter, 0});
    return Eval(expr);
  }

  PLAYER_DATA fighter;
};

TEST_F(EffectObjectFunctionsTest, CreateObjectAnswersAHandleOnTheNewObject) {
  EXPECT_EQ(AsFighter("BMvEff.CreateObject({ x = 10, flags = 1, mvname = \"Mv_Spark\", id = 5 }).isdone()"), 1);
  PL_EFFECT& e = BtlState().PlEffect[0];
  EXPECT_EQ(e.exist, 1);
  // The script's x is an offset from the creator in whole units: (100 + 10) * 128 = 14080.
  EXPECT_EQ(e.pos_x, 110 * 128);
  EXPECT_EQ(e.spawn_value, 5);
  EXPECT_EQ(e.next_move.name, "Mv_Spark");
  // The handle makes the object the current character: it spawns the next
  // one, which takes it as its creator.
  EXPECT_EQ(AsFighter("BMvEff.CreateObject({}).push() + BMvEff.CreateObject({}).IsDone + BMvEff.CreateObject({}).pop()"), 3);
  EXPECT_EQ(BtlState().PlEffect[2].parent, &BtlState().PlEffect[1]);
  EXPECT_EQ(BtlState().PlEffect[3].parent, &BtlState().PlEffect[1]);
  EXPECT_EQ(BtlState().BtlStatusStack.Size(), 0u);
  EXPECT_EQ(AsFighter("BMvEff.CreateObject({}).isPlayer()"), 0);
  // Empties the pool, so that the list count of 0 below proves that the three refused calls
  // spawned nothing.
  PlEffect_ResetAll();
  // Nobody on the stack, an unknown pattern name, another data type: an
  // empty handle and nothing spawned.
  EXPECT_EQ(Eval("BMvEff.CreateObject({}).isdone()"), 0);
  EXPECT_EQ(AsFighter("BMvEff.CreateObject({ start_pat = \"NoSuchPattern\" }).isdone()"), 0);
  EXPECT_EQ(AsFighter("BMvEff.CreateObject({ datatype = 4 }).IsDone"), 0);
  EXPECT_EQ(BtlState().EffectList.count, 0);
  EXPECT_EQ(AsFighter("BMvEff.CreateObject({ start_pat = 6, start_frame = 0 }).isdone()"), 1);
  EXPECT_EQ(BtlState().PlEffect[0].anim.pattern, 6);
}

TEST_F(EffectObjectFunctionsTest, AScriptLoopPastThePoolGetsEmptyHandles) {
  // The loop has to try more often than the pool has slots. If kPlEffectCount ever grows past
  // 3000, raise this number as well.
  const int32_t made = AsFighter(
      "function() { local n = 0; for (local i = 0; i < 3000; ++i) if (BMvEff.CreateObject({}).isdone()) ++n; "
      "return n; }()");
  EXPECT_EQ(made, kPlEffectCount);
  EXPECT_EQ(BtlState().EffectList.count, kPlEffectCount);
}

TEST_F(EffectObjectFunctionsTest, ObjectFlagsFromScripts) {
  AsFighter("BMvEff.CreateObject({})");
  CHARA_DATA* e = &BtlState().PlEffect[0];
  {
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {e, 0});
    // The call reports success but drops the NoRenderOrderPlus bit, so scripts cannot set it this
    // way. That is why the test sets it directly before the erase.
    EXPECT_EQ(Eval("BMvEff.SetObjectFlags({ flags = _ObjFlags_NoRender | _ObjFlags_NoRenderOrderPlus })"), 1);
    EXPECT_EQ(e->object_flags, static_cast<uint32_t>(_ObjFlags_NoRender));
    e->object_flags |= _ObjFlags_NoRenderOrderPlus;
    EXPECT_EQ(Eval("BMvEff.EraseObjectFlags({ flags = 0x40000000 | _ObjFlags_NoRender })"), 1);
    EXPECT_EQ(e->object_flags, static_cast<uint32_t>(_ObjFlags_NoRenderOrderPlus));
  }
  EXPECT_EQ(Eval("BMvConst._ObjFlags_MoveTimeStopAll"), 0x10000000);
}

}  // namespace

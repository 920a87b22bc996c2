// Script phases and move changes: the priority rule of pending requests, "..."
// ending an object, move serials, the status stacks during a phase, finalize,
// and a phase that raises a script error.
#include "battle/objects/move_phase.h"

#include "battle/chara_update.h"
#include "battle_fixture.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace battle;

namespace {

using battle_test::BattleFixture;
using battle_test::g_printed;

const char* const kScript = R"(
TEST_MoveTable <- {
  Mv_Neutral = {
    function Init() { probe("Neutral.Init"); }
    function Update() { log.append("Neutral.Update"); }
    function FrameUpdate() { log.append("Neutral.FrameUpdate"); }
    function LastUpdate() { probe("Neutral.LastUpdate"); }
    function Finalize() { log.append("Neutral.Finalize"); }
    function HitInterrupt() { log.append("Neutral.HitInterrupt"); }
  }
  Mv_Walk = {
    function Init() { log.append("Walk.Init"); }
    function LastUpdate() { log.append("Walk.LastUpdate"); }
  }
  Mv_Dash = {
    function Finalize() { log.append("Dash.Finalize"); }
  }
  Mv_Loop = {
    function Update() { again(); }
  }
  Mv_Broken = {
    function Init() { log.append("Broken.Init"); }
    function Update() { log.append("Broken.Update"); throw "kaputt"; }
  }
}
)";

class MovePhaseTest : public BattleFixture {
 protected:
  const char* Script() const override { return kScript; }
};

TEST_F(MovePhaseTest, PendingRequestsKeepTheHigherPriority) {
  struct Case {
    int32_t first, second;
    const char* pending;
    int32_t second_taken;
  } cases[] = {{5, 3, "Mv_A", 0}, {3, 5, "Mv_B", 1}, {4, 4, "Mv_B", 1}, {0, 0, "Mv_B", 1}, {10, 0, "Mv_A", 0}};
  for (const Case& c : cases) {
    fighter_->next_move.Clear();
    EXPECT_EQ(Chara_ReserveMove(fighter_, "Mv_A", c.first), 1);
    EXPECT_EQ(Chara_ReserveMove(fighter_, "Mv_B", c.second), c.second_taken) << c.first << " then " << c.second;
    EXPECT_EQ(fighter_->next_move.name, c.pending) << c.first << " then " << c.second;
  }
}

TEST_F(MovePhaseTest, AMoveChangeRunsLastUpdateThenInitWithANewSerial) {
  fighter_->move.name = "Mv_Walk";
  Chara_ReserveMove(fighter_, "Mv_Neutral", 0);
  EXPECT_EQ(Chara_CallLastUpdate(fighter_, 0), 1) << "apply 0 only reports";
  EXPECT_EQ(fighter_->move.name, "Mv_Walk");
  EXPECT_EQ(Chara_CallLastUpdate(fighter_, 1), 1);
  // During Init the fighter is on its script's stack twice and once on the
  // global stack; afterwards both are empty.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Walk.LastUpdate", "Neutral.Init 2/1"}));
  EXPECT_EQ(fighter_->move.name, "Mv_Neutral");
  EXPECT_EQ(fighter_->last_move.name, "Mv_Walk");
  EXPECT_TRUE(fighter_->next_move.name.empty());
  EXPECT_EQ(Chara_GetMoveSerial(fighter_), 1u);
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
  EXPECT_EQ(Chara_CallLastUpdate(fighter_, 1), 0) << "nothing pending";
}

// A pending request with no move name is cleared whole at the object's
// update: every word back to a new request's.
TEST_F(MovePhaseTest, APendingRequestWithoutANameIsClearedWhole) {
  CBtlMoveRequest& r = fighter_->next_move;
  r.kind = 3;
  r.value = 4;
  for (int32_t i = 0; i < 8; ++i) r.move_codes[i] = 10 + i;
  r.priority = r.finalize_flag = r.finalize_code = r.keep_flag = r.reserved = 7;
  r.spark_disable_attack = r.spark_disable_move = r.action = 8;
  r.damage_rate = 55;
  EXPECT_EQ(Chara_CallLastUpdate(fighter_, 1), 0);
  const CBtlMoveRequest fresh;
  EXPECT_EQ(r.kind, fresh.kind);
  EXPECT_EQ(r.value, fresh.value);
  EXPECT_EQ(r.name, fresh.name);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(r.move_codes[i], fresh.move_codes[i]) << i;
  EXPECT_EQ(r.priority, fresh.priority);
  EXPECT_EQ(r.finalize_flag, fresh.finalize_flag);
  EXPECT_EQ(r.finalize_code, fresh.finalize_code);
  EXPECT_EQ(r.keep_flag, fresh.keep_flag);
  EXPECT_EQ(r.reserved, fresh.reserved);
  EXPECT_EQ(r.spark_disable_attack, fresh.spark_disable_attack);
  EXPECT_EQ(r.spark_disable_move, fresh.spark_disable_move);
  EXPECT_EQ(r.action, fresh.action);
  EXPECT_EQ(r.damage_rate, fresh.damage_rate);
}

TEST_F(MovePhaseTest, TheSameMoveAgainIsAFullChange) {
  fighter_->move.name = "Mv_Neutral";
  Chara_ReserveMove(fighter_, "Mv_Neutral", 0);
  Chara_CallLastUpdate(fighter_, 1);
  Chara_ReserveMove(fighter_, "Mv_Neutral", 0);
  Chara_CallLastUpdate(fighter_, 1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Neutral.LastUpdate 1/1", "Neutral.Init 2/1", "Neutral.LastUpdate 1/1",
                                                 "Neutral.Init 2/1"}));
  EXPECT_EQ(Chara_GetMoveSerial(fighter_), 2u);
}

TEST_F(MovePhaseTest, SerialsNeverGiveZero) {
  struct Case {
    uint32_t counter, serial;
  } cases[] = {{0, 1}, {41, 42}, {0xFFFFFFFEu, 0xFFFFFFFFu}, {0xFFFFFFFFu, 1}};
  for (const Case& c : cases) {
    BtlState().MoveSerialCounter = c.counter;
    Chara_ReserveMove(fighter_, "Mv_Walk", 0);
    Chara_CallLastUpdate(fighter_, 1);
    EXPECT_EQ(Chara_GetMoveSerial(fighter_), c.serial) << c.counter;
    EXPECT_EQ(BtlState().MoveSerialCounter, c.serial) << c.counter;
  }
  uint8_t image[4] = {};
  EXPECT_EQ(MoveSerial_Save(image), 4);
  EXPECT_EQ(image[3], 1);
  BtlState().MoveSerialCounter = 77;
  EXPECT_EQ(MoveSerial_Load(image), 4);
  EXPECT_EQ(BtlState().MoveSerialCounter, 1u);
}

TEST_F(MovePhaseTest, EllipsisEndsAnEffectObjectWithoutInit) {
  PL_EFFECT* effect = MakeEffect(3);
  effect->move.name = "Mv_Walk";
  Chara_ReserveMove(effect, "...", 0);
  EXPECT_EQ(Chara_CallLastUpdate(effect, 1), 1);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Walk.LastUpdate"});
  EXPECT_EQ(effect->exist, 0);
  EXPECT_EQ(Chara_GetMoveSerial(effect), 0u) << "no serial is given";
  EXPECT_EQ(BtlState().MoveSerialCounter, 0u);
  // An ended move calls no phase; the object no longer exists either.
  EXPECT_EQ(Chara_CallUpdate(effect), 0);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MovePhaseTest, EllipsisNeverEndsAFightersOwnObject) {
  fighter_->move.name = "Mv_Walk";
  Chara_ReserveMove(fighter_, "...", 0);
  Chara_CallLastUpdate(fighter_, 1);
  EXPECT_EQ(fighter_->exist, 1);
  EXPECT_NE(fighter_->move.keep_flag, 0);
  // Its phases stop while the move is ended.
  TakeLog();
  EXPECT_EQ(Chara_CallUpdate(fighter_), 1);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MovePhaseTest, PerFramePhasesAndFinalize) {
  fighter_->move.name = "Mv_Neutral";
  EXPECT_EQ(Chara_CallUpdate(fighter_), 1);
  EXPECT_EQ(Chara_CallFrameUpdate(fighter_), 1);
  EXPECT_EQ(Chara_CallHitInterrupt(fighter_), 1);
  EXPECT_EQ(fighter_->frame_update_calls, 1);
  // The script asked to finish: Finalize runs once, FrameUpdate no more.
  fighter_->move.finalize_flag = 1;
  Chara_CallUpdate(fighter_);
  Chara_CallFrameUpdate(fighter_);
  EXPECT_EQ(fighter_->move.finalize_flag, 255);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Neutral.Update", "Neutral.FrameUpdate", "Neutral.HitInterrupt",
                                                 "Neutral.Update", "Neutral.Finalize"}));
  EXPECT_EQ(fighter_->frame_update_calls, 1);
  // The next move starts unfinished.
  Chara_ReserveMove(fighter_, "Mv_Walk", 0);
  Chara_CallLastUpdate(fighter_, 1);
  EXPECT_EQ(fighter_->move.finalize_flag, 0);
}

// A phase the move lacks is answered from the kept lookups without a call;
// the answer must follow the script: a phase added later runs from the next
// frame on, and a Finalize asked for still runs.
TEST_F(MovePhaseTest, APhaseTheMoveLacksRunsOnceTheScriptAddsIt) {
  PL_EFFECT* effect = MakeEffect(9);
  for (CHARA_DATA* o : {static_cast<CHARA_DATA*>(fighter_), static_cast<CHARA_DATA*>(effect)}) {
    o->move.name = "Mv_Walk";
    o->frame_update_calls = 0;
  }
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(Chara_CallFrameUpdate(fighter_), 1);
    EXPECT_EQ(Chara_CallFrameUpdate(effect), 1);
    EXPECT_EQ(Chara_CallHitInterrupt(effect), 1);
  }
  EXPECT_EQ(fighter_->frame_update_calls, 3) << "a missing FrameUpdate still counts as called";
  EXPECT_EQ(effect->frame_update_calls, 3);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(list_.IsEmpty());

  const std::string add =
      "TEST_MoveTable.Mv_Walk.FrameUpdate <- function() { log.append(\"Walk.FrameUpdate\"); };\n"
      "TEST_MoveTable.Mv_Walk.HitInterrupt <- function() { log.append(\"Walk.HitInterrupt\"); };";
  ASSERT_TRUE(vm_->LoadScriptBuffer(add.c_str(), static_cast<int32_t>(add.size()), "add")) << g_printed;
  Chara_CallFrameUpdate(effect);
  Chara_CallHitInterrupt(fighter_);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Walk.FrameUpdate", "Walk.HitInterrupt"}));
  EXPECT_EQ(effect->frame_update_calls, 4);

  // A move without FrameUpdate whose script asked to finish: Finalize runs
  // once, after the frame the request was made in.
  fighter_->move.name = "Mv_Dash";
  Chara_CallFrameUpdate(fighter_);
  fighter_->move.finalize_flag = 1;
  Chara_CallFrameUpdate(fighter_);
  Chara_CallFrameUpdate(fighter_);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Dash.Finalize"});
  EXPECT_EQ(fighter_->move.finalize_flag, 255);
  EXPECT_EQ(fighter_->frame_update_calls, 4);

  // A move the table does not hold at all runs nothing and still counts.
  fighter_->move.name = "Mv_Nowhere";
  fighter_->move.finalize_flag = 0;
  Chara_CallFrameUpdate(fighter_);
  Chara_CallFrameUpdate(fighter_);
  EXPECT_EQ(fighter_->frame_update_calls, 6);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
}

// The kept lookups go straight to a move's Update once it was found: a
// script that replaces the function, or the whole move, is followed from
// the next call, and a move that gains an Update runs it.
TEST_F(MovePhaseTest, AnUpdateTheScriptReplacesRunsFromTheNextCall) {
  PL_EFFECT* effect = MakeEffect(9);
  fighter_->move.name = "Mv_Neutral";
  effect->move.name = "Mv_Neutral";
  for (int frame = 0; frame < 2; ++frame) {
    Chara_CallUpdate(fighter_);
    Chara_CallUpdate(effect);
  }
  EXPECT_EQ(TakeLog(), std::vector<std::string>(4, "Neutral.Update"));
  const auto load = [this](const std::string& text) {
    ASSERT_TRUE(vm_->LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "replace")) << g_printed;
  };
  load("TEST_MoveTable.Mv_Neutral.Update <- function() { log.append(\"Neutral.Update2\"); };");
  Chara_CallUpdate(effect);
  Chara_CallUpdate(fighter_);
  EXPECT_EQ(TakeLog(), std::vector<std::string>(2, "Neutral.Update2"));
  load("TEST_MoveTable.Mv_Neutral <- { function Update() { log.append(\"New.Update\"); } };");
  Chara_CallUpdate(fighter_);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"New.Update"});
  effect->move.name = "Mv_Walk";
  Chara_CallUpdate(effect);
  Chara_CallUpdate(effect);
  EXPECT_TRUE(TakeLog().empty());
  load("TEST_MoveTable.Mv_Walk.Update <- function() { log.append(\"Walk.Update\"); };");
  Chara_CallUpdate(effect);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Walk.Update"});
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
}

TEST_F(MovePhaseTest, AnEmptyMoveNameRunsNothing) {
  fighter_->move.name.clear();
  EXPECT_EQ(Chara_CallUpdate(fighter_), 1);
  EXPECT_TRUE(TakeLog().empty());
  // A finalize request without a move ends an effect object.
  PL_EFFECT* effect = MakeEffect(5);
  effect->move.finalize_flag = 1;
  EXPECT_EQ(Chara_CallFinalize(effect), 1);
  EXPECT_EQ(effect->exist, 0);
}

TEST_F(MovePhaseTest, AnEffectObjectRunsItsOwnersScript) {
  PL_EFFECT* effect = MakeEffect(7);
  effect->move.name = "Mv_Neutral";
  EXPECT_EQ(Chara_GetMoveList(effect), &list_);
  Chara_CallUpdate(effect);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Neutral.Update"});
}

TEST_F(MovePhaseTest, AFailingPhaseIsReportedOnceAndTheObjectStaysInItsMove) {
  fighter_->move.name = "Mv_Broken";
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Chara_CallUpdate(fighter_), 1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Broken.Update", "Broken.Update", "Broken.Update"}));
  EXPECT_EQ(fighter_->move.name, "Mv_Broken");
  EXPECT_EQ(list_.PhaseErrorCount(), 3);
  const std::string report = "Mv_Broken.Update";
  const size_t first = g_printed.find(report);
  ASSERT_NE(first, std::string::npos) << g_printed;
  EXPECT_EQ(g_printed.find(report, first + 1), std::string::npos) << "reported once: " << g_printed;
  EXPECT_EQ(g_printed.find("kaputt"), g_printed.rfind("kaputt")) << g_printed;
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
}

// A move whose "Update" asks for the same move again on every call: the
// move change and "Update" repeat 32 times in one step, then the loop is
// reported and the fighter sent back to neutral instead of holding the
// battle for good.
CHARA_DATA* g_loop_fighter = nullptr;
SQInteger AskForTheLoopAgain(HSQUIRRELVM) {
  Chara_ReserveMove(g_loop_fighter, "Mv_Loop", 0);
  return 0;
}

TEST_F(MovePhaseTest, AnUpdateThatAlwaysAsksForAMoveStopsAfter32Passes) {
  HSQUIRRELVM v = vm_->GetVM();
  sq_pushroottable(v);
  sq_pushstring(v, "again", -1);
  sq_newclosure(v, &AskForTheLoopAgain, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  g_loop_fighter = fighter_;
  fighter_->move.name = "Mv_Loop";
  const uint32_t serial = BtlState().MoveSerialCounter;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Chara_ApplyMoveAndUpdate(fighter_, 1), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(">>>> Chara_ApplyMoveAndUpdate() が無限ループしてそうです"), std::string::npos) << err;
  // The first pass only runs "Update"; each of the other 31 changes the move.
  EXPECT_EQ(BtlState().MoveSerialCounter, serial + 31);
  EXPECT_EQ(fighter_->move.name, "Mv_Loop");
  EXPECT_EQ(fighter_->next_move.name, "Mv_Neutral");
  g_loop_fighter = nullptr;
}

}  // namespace

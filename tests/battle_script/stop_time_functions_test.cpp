// The effect table's stop-time and slow-motion calls.
#include <gtest/gtest.h>

#include <string>

#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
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

struct BareChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

class StopTimeFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(Vm());
    // Both lists live in the battle state rather than in the VM, so a new VM does not empty them.
    StopTimeList_Clear(&BtlState().StopTimeList);
    SlowMotionList_Clear();
    BtlState().BtlStatusStack.Clear();
    // Player 3 and side 1 differ so that a test can tell which of the two an entry stored.
    chara.player_no = 3;
    chara.side = 1;
  }
  void TearDown() override {
    BtlState().BtlStatusStack.Clear();
    StopTimeList_Clear(&BtlState().StopTimeList);
    SlowMotionList_Clear();
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleVm(); }
  static int32_t Eval(const std::string& expr) { return EvalBattleScript(expr); }
  // Runs expr with the character on top of the status stack.
  int32_t As(const std::string& expr) {
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&chara, 0});
    return Eval(expr);
  }
  const std::vector<StopTimeEntry>& Entries() const { return BtlState().StopTimeList.entries; }

  BareChara chara;
};

TEST_F(StopTimeFunctionsTest, StopMeZeroKeepsTheCallerMoving) {
  EXPECT_EQ(As("BMvEff.SetStopTime({ time = 20 })"), 1);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(chara.stop_id, 1);  // a fresh id, stored on the character
  EXPECT_EQ(Entries()[0].id, 1);
  EXPECT_EQ(Entries()[0].player, 3);
  EXPECT_EQ(Entries()[0].frames, 20u);
  EXPECT_EQ(Entries()[0].is_new, 1);
  EXPECT_EQ(As("BMvEff.IsMyStopTime(0)"), 0);  // same frame: the entry is still new
  // The entry's id names who keeps moving: id 9 counts as stopped, the caller's own id does not.
  EXPECT_TRUE(Btl_IsObjectStopped(&BtlState().StopTimeList, 9, true));
  EXPECT_FALSE(Btl_IsObjectStopped(&BtlState().StopTimeList, chara.stop_id, true));

  // A second call keeps one entry with the second call's frames, settled.
  EXPECT_EQ(As("BMvEff.SetStopTime({ time = 35, bounderase = 4 })"), 1);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].frames, 35u);
  // Reusing the entry clears is_new at once, so IsMyStopTime(0) answers 1 without a list update in
  // between. The script's bounderase of 4 is stored as 1.
  EXPECT_EQ(Entries()[0].is_new, 0);
  EXPECT_EQ(Entries()[0].release, 1);
  EXPECT_EQ(As("BMvEff.IsMyStopTime(0)"), 1);
}

TEST_F(StopTimeFunctionsTest, StopMeOneAndTwo) {
  As("BMvEff.SetStopTime({ time = 20 })");
  const int16_t own = chara.stop_id;
  As("BMvEff.SetStopTime({ time = 10, stopme = 1 })");
  ASSERT_EQ(Entries().size(), 2u);
  EXPECT_NE(Entries()[1].id, own);  // nobody carries it: the requester stops too
  EXPECT_EQ(chara.stop_id, own);
  // One entry leaves and one arrives, so the count stays at 2 and cannot show the change by
  // itself; the loop below does, by finding the old id on neither entry.
  As("BMvEff.SetStopTime({ time = 10, stopme = 2 })");
  ASSERT_EQ(Entries().size(), 2u);  // the own entry went, a fresh one came
  for (const StopTimeEntry& e : Entries()) EXPECT_NE(e.id, own);
}

TEST_F(StopTimeFunctionsTest, WithoutTimeOrCharacter) {
  // The answer tells whether there was a current character, not whether a stop was made: without a
  // time it is 1 and the list stays empty, without a character it is 0.
  EXPECT_EQ(As("BMvEff.SetStopTime({ stopme = 1 })"), 1);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Eval("BMvEff.SetStopTime({ time = 5 })"), 0);  // no current character
  EXPECT_EQ(Eval("BMvEff.IsMyStopTime(1)"), 0);
  EXPECT_EQ(Eval("BMvEff.Slowmotion_Set({ time = 5, power = 5000 })"), 0);
  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(BtlState().SlowMotionList.entries.empty());
}

TEST_F(StopTimeFunctionsTest, StopTimeAllAndTheGlobalQuestion) {
  EXPECT_EQ(Eval("BMvEff.SetStopTimeAll({})"), 1);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Eval("BMvEff.SetStopTimeAll({ time = 15 })"), 1);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].id, -2);
  // A new entry is not yet counted, as the first test shows, so the list is updated before asking.
  // Argument 0 asks about the character's own id and 1 about any stop; once the character carries
  // -2, 0 answers 1 too.
  StopTimeList_Update(&BtlState().StopTimeList);
  EXPECT_EQ(As("BMvEff.IsMyStopTime(0)"), 0);
  EXPECT_EQ(As("BMvEff.IsMyStopTime(1)"), 1);
  chara.stop_id = -2;
  EXPECT_EQ(As("BMvEff.IsMyStopTime(0)"), 1);
}

TEST_F(StopTimeFunctionsTest, SlowMotionRequests) {
  struct Case {
    int32_t type;
    size_t entries_after;  // before: side 0 and side 1 running
  };
  // Two requests run before each case. Types 0 and 9 keep both and add one; 2 and 3 end with two,
  // both running; 1 also ends with two, but only one still has frames, hence the second count.
  const Case cases[] = {{0, 3}, {1, 2}, {2, 2}, {3, 2}, {9, 3}};
  for (const Case& c : cases) {
    SlowMotionList_Clear();
    SlowMotionList_Apply({0, 50, 3000, 0, 0, 0}, kSlowMotionKeepAll);
    SlowMotionList_Apply({1, 50, 3000, 0, 0, 0}, kSlowMotionKeepAll);
    EXPECT_EQ(As("BMvEff.Slowmotion_Set({ type = " + std::to_string(c.type) +
                 ", time = 40, power = 5000, power_minus = 10 })"),
              1);
    EXPECT_EQ(BtlState().SlowMotionList.entries.size(), c.entries_after) << "type " << c.type;
    int32_t running = 0;
    for (const SlowMotionEntry& e : BtlState().SlowMotionList.entries) running += e.frames > 0;
    const int32_t want_running[] = {3, 1, 2, 2, 3};
    // The index is the distance of c from the array's start, which works only while c is a
    // reference and not a copy.
    EXPECT_EQ(running, want_running[&c - cases]) << "type " << c.type;
  }
  SlowMotionList_Clear();
  // With the list emptied, entry 0 can only be this request; power and power_minus arrive as rate
  // and decay.
  As("BMvEff.Slowmotion_Set({ time = 40, power = 5000, power_minus = 10 })");
  const SlowMotionEntry& e = BtlState().SlowMotionList.entries[0];
  EXPECT_EQ(e.id, 1);  // the side
  EXPECT_EQ(e.frames, 40);
  EXPECT_EQ(e.rate, 5000);
  EXPECT_EQ(e.decay, 10);
}

}  // namespace

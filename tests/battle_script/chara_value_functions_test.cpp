// BMvTbl on the character's own values: the local words in both
// addressings, the owner's projectile parameters, the timed override set
// rule and the drawing angle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/objects/chara_data.h"
#include "battle/objects/pair_switch.h"
#include "battle/records/side_block.h"
#include "battle_script/battle_script.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

// A minimal character with fixed answers for its two overrides. Tests that need a fighter's own
// fields use PLAYER_DATA instead.
struct ValueChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

class CharaValueTest : public ::testing::Test {
 protected:
  // Any VM left by an earlier test is released first, so the tables are bound to a fresh one. The
  // status stack is global and is emptied so that no old character counts as the current one.
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    battle_script::BindBattleTables(Vm());
    BtlState().BtlStatusStack.Clear();
  }
  void TearDown() override {
    BtlState().BtlStatusStack.Clear();
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleVm(); }
  // The expression's integer value with the character as the current one.
  int32_t As(const std::string& expr) { return EvalBattleScriptAs(&chara_, expr); }
  ValueChara chara_;
};

TEST_F(CharaValueTest, LocalWordsReadTheSameInBothAddressings) {
  // The flat index runs through two rows of ten, so 13 is row 1, column 3, which is
  // work_list_b[3].
  As("BMvTbl.SetLP(13, 77)");
  EXPECT_EQ(As("BMvTbl.GetLPEx(1, 3)"), 77);
  EXPECT_EQ(As("BMvTbl.GetLP(13)"), As("BMvTbl.GetLPEx(1, 3)"));
  // The add calls return the new value. Row 0, column 4 is flat index 4, so the two adds hit the
  // same word: 0 + 5 = 5, then 5 - 7 = -2.
  EXPECT_EQ(As("BMvTbl.AddLPEx(0, 4, 5)"), 5);
  EXPECT_EQ(As("BMvTbl.AddLP(4, -7)"), -2);
  // Indexes outside the twenty words (or a column outside its row) read 0
  // and write nothing.
  for (const char* expr : {"BMvTbl.AddLP(20, 9)", "BMvTbl.AddLP(-1, 9)", "BMvTbl.AddLPEx(0, 10, 9)",
                           "BMvTbl.AddLPEx(2, 0, 9)", "BMvTbl.GetLP(99)"}) {
    EXPECT_EQ(As(expr), 0) << expr;
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(chara_.work_list_a[i], i == 4 ? -2 : 0) << i;
    EXPECT_EQ(chara_.work_list_b[i], i == 3 ? 77 : 0) << i;
  }
}

TEST_F(CharaValueTest, SideWordsBelongToTheOwnersSide) {
  // SetUp does not touch the side words, so this test clears them itself at both ends.
  BtlSideVars_Reset();
  ValueChara parent;
  parent.side = 1;
  chara_.side = 0;
  // The two sides differ on purpose: the object is on side 0 and its parent on side 1, so the
  // writes below show that the parent's side decides.
  chara_.parent = &parent;  // an effect object of side 1's fighter
  As("BMvTbl.SetSP(255, 12)");
  EXPECT_EQ(BtlState().BtlSideVars[1].values[255], 12);
  EXPECT_EQ(BtlState().BtlSideVars[0].values[255], 0);
  // 12 - 20 = -8. The parent then reads the same -8 through its own side.
  EXPECT_EQ(As("BMvTbl.AddSP(255, -20)"), -8);
  EXPECT_EQ(EvalBattleScriptAs(&parent, "BMvTbl.GetSP(255)"), -8);
  // The first add brings word 0 to 2147483647 and returns it; the second wraps it to -2147483648,
  // and the two results sum to -1.
  EXPECT_EQ(As("BMvTbl.AddSP(0, 0x7fffffff) + BMvTbl.AddSP(0, 1)"), -1) << "wraps as the 32-bit word it is";
  // Words outside the 256 read 0 and write nothing.
  const BtlSideVars before = BtlState().BtlSideVars[1];
  for (const char* expr : {"BMvTbl.AddSP(256, 5)", "BMvTbl.AddSP(-1, 5)", "BMvTbl.GetSP(999)"}) {
    EXPECT_EQ(As(expr), 0) << expr;
  }
  As("BMvTbl.SetSP(-1, 5)");
  EXPECT_EQ(std::memcmp(&before, &BtlState().BtlSideVars[1], sizeof before), 0);
  // Only a new battle clears them; the state image carries them.
  uint8_t image[kBtlSideVarsBytes];
  // Saved while word 255 still holds -8, so the reset followed by the load shows that the value
  // came from the image.
  ASSERT_EQ(BtlSideVars_Save(image), kBtlSideVarsBytes);
  BtlSideVars_Reset();
  EXPECT_EQ(As("BMvTbl.GetSP(255)"), 0);
  ASSERT_EQ(BtlSideVars_Load(image), kBtlSideVarsBytes);
  EXPECT_EQ(As("BMvTbl.GetSP(255)"), -8);
  // parent is a local and is destroyed before the fixture's chara_, so the pointer must not
  // outlive it.
  chara_.parent = nullptr;
  BtlSideVars_Reset();
}

TEST_F(CharaValueTest, ProjectileParametersRefuseSlotsOutsideTen) {
  const struct {
    const char* call;
    int32_t result;
    uint8_t slot2;
  } cases[] = {
      {"{ slot = 2, val = 5 }", 1, 5},
      {"{ slot = 2, type = 1 }", 5, 5},
      {"{ slot = 2, type = 2, val = -9 }", 1, 0},  // a negative sum is kept as 0
      {"{ slot = 2, val = 300 }", 1, 44},           // the low byte
      {"{ slot = 10, val = 1 }", -1, 44},
      {"{ slot = -1, val = 1 }", -1, 44},
      {"{ slot = 2, type = 3 }", 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(As(std::string("BMvTbl.TobiParam_Func(") + c.call + ")"), c.result) << c.call;
    EXPECT_EQ(chara_.fireball_limit[2], c.slot2) << c.call;
  }
}

TEST_F(CharaValueTest, TimedOverridesFollowTheSetRule) {
  const struct {
    const char* args;
    int32_t value, time;
    uint8_t mode;
  } cases[] = {
      {"{ val = 1, time = -1, flag = 1 }", 1, 9999, 1},  // until the move changes
      {"{ val = 1, time = -1 }", 1, -1, 0},             // no event: never active
      {"{ val = 300, time = 20 }", 44, 20, 0},           // a byte slot keeps the low byte
  };
  for (const auto& c : cases) {
    // Emptied before each row so that no row sees the slot the previous one left running.
    chara_.super_armor.Clear();
    EXPECT_EQ(As(std::string("BMvTbl.SetSuperArmorFlag(") + c.args + ")"), 1) << c.args;
    EXPECT_EQ(chara_.super_armor.value, c.value) << c.args;
    EXPECT_EQ(chara_.super_armor.time, c.time) << c.args;
    EXPECT_EQ(chara_.super_armor.mode, c.mode) << c.args;
  }
  // A setting with the keep bit leaves a running slot as it is.
  As("BMvTbl.SetSuperArmorFlag({ val = 2, time = 30 })");
  As("BMvTbl.SetSuperArmorFlag({ val = 3, time = 50, flag = 0x80 })");
  EXPECT_EQ(chara_.super_armor.value, 2);
  EXPECT_EQ(chara_.super_armor.time, 30);
  EXPECT_EQ(As("BMvTbl.GetSuperArmorFlag()"), 2);
  // The attack catch stores its flags every time, its box only when set.
  As("BMvTbl.SetAtkCatchFlag({ hantei = 1, time = 65535, catch_flags = 0x20, success_flags = 9, flag = 0x81 })");
  EXPECT_EQ(chara_.atk_catch.time, 9999) << "65535 cut to 16 bits is -1";
  EXPECT_EQ(chara_.atk_catch.kind, 1);
  // The slot is running now, so hantei 3 is refused and kind stays 1, while the catch and success
  // flags are still replaced.
  As("BMvTbl.SetAtkCatchFlag({ hantei = 3, time = 5, catch_flags = 0x40, success_flags = 2, flag = 0x80 })");
  EXPECT_EQ(chara_.atk_catch.kind, 1);
  EXPECT_EQ(chara_.atk_catch.value, 0x40u);
  EXPECT_EQ(chara_.atk_catch.words[0], 2);
}

TEST_F(CharaValueTest, DamageFlagWordOnlyWhileTheComboStateRuns) {
  // The top bit is clear, which means no damage state is running. Each mode must then return 0 and
  // leave the word at 5.
  chara_.timed_mask = 0x5;
  for (int mode = 0; mode <= 6; ++mode) {
    EXPECT_EQ(As("BMvTbl.DamageFlag_Func(0x10, " + std::to_string(mode) + ")"), 0) << mode;
  }
  EXPECT_EQ(chara_.timed_mask, 0x5u) << "not in a damage state: the word stays";
  EXPECT_EQ(As("BMvTbl.DamageFlag_IsBound({})"), 0);
  // The top bit marks the running state and survives each operation below. The rows build on each
  // other: set 0x12, add 1 to get 0x13, erase 2 to get 0x11, then test bits 0x10 and 0x4. The
  // clear removes the flags but leaves the top bit, so IsBound still answers 1 at the end.
  chara_.timed_mask = 0x80000000u;
  const struct {
    int32_t value, mode;
    uint32_t result, word;
  } cases[] = {
      {0x12, 0, 0x80000012u, 0x80000012u},  // _ValSet
      {0, 1, 0x80000012u, 0x80000012u},     // _ValGet
      {0x1, 2, 0x80000013u, 0x80000013u},   // _ValAdd
      {0x2, 4, 0x80000011u, 0x80000011u},   // _ValErase
      {0x10, 5, 1u, 0x80000011u},           // _ValCheck
      {0x4, 5, 0u, 0x80000011u},
      {0, 3, 0x80000000u, 0x80000000u},     // _ValClear
  };
  for (const auto& c : cases) {
    // The script result comes back as a signed 32-bit value, negative while the top bit is set, so
    // it is compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(As("BMvTbl.DamageFlag_Func(" + std::to_string(c.value) + ", " +
                                       std::to_string(c.mode) + ")")),
              c.result)
        << c.mode;
    EXPECT_EQ(chara_.timed_mask, c.word) << c.mode;
  }
  EXPECT_EQ(As("BMvTbl.DamageFlag_IsBound({})"), 1);
}

TEST_F(CharaValueTest, BlastMarkIsDecidedOnTheBoundsFirstFrame) {
  PLAYER_DATA fighter;
  fighter.pwork_1 = 0x100;  // an earlier bound's enemy forbade a blast
  // Outside a bound the earlier answer marks the move.
  EXPECT_EQ(EvalBattleScriptAs(&fighter, "BMvTbl.CheckBlast_BoundInit({})"), 1);
  // Bit 0x100 in pwork_1 is the remembered answer, and bit 0x800 in the move's first code word is
  // the mark made from it.
  EXPECT_EQ(fighter.move.move_codes[0] & 0x800, 0x800);
  // The first frame of a new bound asks again: no enemy forbids it now.
  fighter.move.move_codes[0] = 0;
  // A bound kind that is set together with a vector count of 0 is what makes this the first frame
  // of a bound. The call then drops the old 0x100, and with it gone the move gets no mark.
  fighter.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 1;
  fighter.guard_rec.words[CHARA_STATUS_REC::kVectorCount] = 0;
  EvalBattleScriptAs(&fighter, "BMvTbl.CheckBlast_BoundInit({})");
  EXPECT_EQ(fighter.pwork_1 & 0x100, 0);
  EXPECT_EQ(fighter.move.move_codes[0], 0);
}

TEST_F(CharaValueTest, RecoverStatusIsTheRecoveryStartPair) {
  PLAYER_DATA fighter;
  // The first element is read back as Type and the second as Stick.
  const int32_t pair[2] = {2, 4};
  fighter.SetStartPos(pair);
  EXPECT_EQ(EvalBattleScriptAs(&fighter, "BMvTbl.GetRecoverStatus().Type"), 2);
  EXPECT_EQ(EvalBattleScriptAs(&fighter, "BMvTbl.GetRecoverStatus().Stick"), 4);
  EXPECT_EQ(EvalBattleScript("BMvTbl.GetRecoverStatus().Type"), 0) << "no current character";
}

TEST_F(CharaValueTest, AngleStaysInOneTurn) {
  const struct {
    const char* args;
    int32_t angle;
  } cases[] = {
      {"{ angle = -1 }", 9999},        {"{ angle = 25000 }", 5000},
      {"{ angle_float = 0.5 }", 2500}, {"{ angle = 9000, flags = 1 }", 1500},
      {"{ cx = 4 }", 1500},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(As(std::string("BMvTbl.SetAngle(") + c.args + ")"), 1) << c.args;
    EXPECT_EQ(chara_.angle, c.angle) << c.args;
  }
  EXPECT_EQ(chara_.rot_cx, 4);
  // Flag 2 adds to the centre instead of setting it: 4 + 3 = 7 for cx and 0 + 2 = 2 for cy.
  As("BMvTbl.SetAngle({ cx = 3, cy = 2, flags = 2 })");
  EXPECT_EQ(chara_.rot_cx, 7);
  EXPECT_EQ(chara_.rot_cy, 2);
}

TEST_F(CharaValueTest, PushingAnEmptyHandleDuplicatesTheTopSoThePopMatches) {
  CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&chara_, 0});
  // Pushing the empty handle returns 0, but the stack still grows. GetLP runs between the push and
  // the pop, so it reads from whatever the push left on top.
  const std::string text =
      "_pushed <- BMvCore.PushCharaData(BMvCore.CCharaData());"
      "_depth_side <- BMvTbl.GetLP(0);"
      "BMvCore.PopCharaData();";
  chara_.work_list_a[0] = 42;
  ASSERT_TRUE(RunScriptBuffer(Vm(), text.c_str(), static_cast<int32_t>(text.size()), "test"));
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "_pushed", -1), 0);
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "_depth_side", -1), 42) << "the duplicate is the same character";
  // The scope's own entry is still there. Had the empty push added nothing, the script's pop would
  // have removed it.
  EXPECT_EQ(BtlState().BtlStatusStack.Size(), 1u);
  EXPECT_EQ(BtlState().BtlStatusStack.Top().chara, &chara_);
}

TEST(PairSwitch, OnlyASidesWaitingPartnerTakesOver) {
  PLAYER_DATA active, partner, other_side;
  active.side = partner.side = 0;
  other_side.side = 1;
  // other_side is waiting just like partner, so the refusal below can only come from its side.
  partner.player_flags = other_side.player_flags = kPairStandbyBit;
  // Values on the fighting character that the partner must hold after the switch.
  active.hp = 700;
  active.script_values[5] = 9;
  EXPECT_EQ(Chara_SwitchPairPartner(&active, &other_side), 0) << "across sides";
  EXPECT_EQ(other_side.player_flags, kPairStandbyBit);
  EXPECT_EQ(Chara_SwitchPairPartner(&partner, &active), 0) << "the partner is not the one fighting";
  EXPECT_EQ(active.pair_state, 0);
  EXPECT_EQ(other_side.pair_companion, 0) << "a refused switch changes nothing";
  // The accepted switch moves the standby bit from partner to active. pair_state ends as 0 for the
  // one now fighting and 1 for the one waiting, and both are marked as switched.
  EXPECT_EQ(Chara_SwitchPairPartner(&active, &partner), 1);
  EXPECT_EQ(partner.player_flags, 0);
  EXPECT_EQ(active.player_flags, kPairStandbyBit);
  EXPECT_EQ(partner.pair_state, 0);
  EXPECT_EQ(active.pair_state, 1);
  EXPECT_EQ(partner.pair_companion, kPairCompanionSwitched);
  EXPECT_EQ(active.pair_companion, kPairCompanionSwitched);
  EXPECT_EQ(partner.hp, 700);
  EXPECT_EQ(partner.script_values[5], 9);
  // After the switch active is the one waiting, so the same order is refused and only the reverse
  // order is accepted.
  EXPECT_EQ(Chara_SwitchPairPartner(&active, &partner), 0) << "the same order twice";
  EXPECT_EQ(Chara_SwitchPairPartner(&partner, &active), 1) << "and back";
  EXPECT_EQ(active.pair_state, 0);
  EXPECT_EQ(partner.pair_state, 1);
}

}  // namespace

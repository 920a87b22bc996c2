// BMvCore handles on the objects linked to the character, and the BMvTbl
// counters and combo values, driven through the battle VM as scripts call
// them: each case is an expression and the value it gives.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/hits/combo_disp.h"
#include "battle_script/battle_script.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

// Checks the script tables for linked characters, counters, combo values, timed flags, position
// and network mode by evaluating expressions as one character, `me_`, and reading the fields they
// change. Four further objects serve as its parent, owner, opponent or children, and a number in
// each one's first local word shows which of them a handle reached. Many tests are tables of
// expressions run in order on the same character, so a row may depend on the rows before it. The
// fixture resets only the VM, the status stack and one combo record, and tests that change other
// global state mostly put it back themselves.
struct FamilyChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
  // Lets a test make a linked object count as gone while the pointer to it stays in place.
  int32_t IsExist() const override { return alive; }
  int32_t alive = 1;
};

class ScriptFamilyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    battle_script::BindBattleTables(Vm());
    BtlState().BtlStatusStack.Clear();
    // Record 0 is the one `me_` uses, as its side stays 0 unless a test changes it.
    BtlState().BtlComboDisp[0].record.Reset();
    // Each object tells itself apart by its first local word.
    for (int i = 0; i < 4; ++i) objects_[i].work_list_a[0] = 100 + i;
  }
  void TearDown() override {
    // Player entries, session words and music are not covered here, so a test that alters them has
    // to restore them.
    BtlState().BtlStatusStack.Clear();
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleVm(); }
  int32_t As(const std::string& expr) { return EvalBattleScriptAs(&me_, expr); }
  // Which object a handle holds (its first local word), -1 for an empty one.
  int32_t Holds(const std::string& handle) {
    // Pushing the handle makes its object the current character, so GetLP(0) reads that object's
    // word and not the caller's. The pop has to come before the return, or the object would stay
    // on the stack above `me_`. An empty handle is caught first and gives -1.
    return As("(function(h) { if (h.isdone() == 0) return -1; h.push(); local v = BMvTbl.GetLP(0); h.pop(); "
              "return v; })(" + handle + ")");
  }
  FamilyChara me_;
  FamilyChara objects_[4];
};

TEST_F(ScriptFamilyTest, HandlesReachTheLinkedObjects) {
  // 7 tells the character itself from the objects, which carry 100 to 103.
  me_.work_list_a[0] = 7;
  me_.parent = &objects_[0];
  objects_[1].owner = &objects_[2];
  me_.last_damage_chara = &objects_[1];
  me_.last_hit_chara = &objects_[3];
  // The pointer to this object stays set, yet its handle must come out empty because the object no
  // longer exists.
  objects_[3].alive = 0;
  // The expected number is the first local word of the object reached. With argument 1 the last
  // damage handle goes on from objects_[1] to its owner, objects_[2], and so gives 102. -1 stands
  // for an empty handle.
  const struct {
    const char* handle;
    int32_t holds;
  } cases[] = {
      {"BMvCore.GetMyCharaData()", 7},
      {"BMvCore.GetParentCharaData()", 100},
      {"BMvCore.GetPlayerCharaData()", 7},          // no owner: itself
      {"BMvCore.GetLastDamageCharaData(0)", 101},   // the projectile
      {"BMvCore.GetLastDamageCharaData(1)", 102},   // its owner
      {"BMvCore.GetLastHitCharaData(0)", -1},       // gone
      {"BMvCore.GetLastCatchCharaData(0)", -1},     // none
      {"BMvCore.GetParamCharaData(1)", -1},
      {"BMvCore.GetCaptureCharaData()", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Holds(c.handle), c.holds) << c.handle;
  EXPECT_EQ(As("BMvCore.GetTagStatus()"), -1) << "a side that is not a pair";
  EXPECT_EQ(As("BMvCore.IsMrv6Squirrel()"), 0);
  EXPECT_EQ(As("BMvCore.CallEntryBCCachePreTransfer({pat = 3})"), 1);
  // Without a current character every handle is empty.
  const std::string text = "_empty <- BMvCore.GetMyCharaData().isdone();";
  // Run directly and not through As, so nobody is on the stack. The fallback of -1 keeps a slot
  // that was never written apart from the 0 of an empty handle.
  ASSERT_TRUE(RunScriptBuffer(Vm(), text.c_str(), static_cast<int32_t>(text.size()), "test"));
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "_empty", -1), 0);
}

TEST_F(ScriptFamilyTest, AProjectileThatHitsForItsOwnerIsRecordedAsTheOwner) {
  objects_[1].object_no = 240;
  objects_[1].owner = &objects_[2];
  objects_[1].object_flags = 0x8000;
  // The parent link only serves to give the script a handle on objects_[1].
  me_.parent = &objects_[1];
  As("BMvCore.SetLastDamageCharaData(BMvCore.GetParentCharaData())");
  // With bit 0x8000 set, the owner is stored in place of the object the handle holds.
  EXPECT_EQ(me_.last_damage_chara, &objects_[2]);
  // Number and owner stay as they were, so the flag alone decides that the object is now recorded
  // as itself.
  objects_[1].object_flags = 0;
  As("BMvCore.SetLastDamageCharaData(BMvCore.GetParentCharaData())");
  EXPECT_EQ(me_.last_damage_chara, &objects_[1]);
  As("BMvCore.SetLastDamageCharaData(BMvCore.CCharaData())");
  // The earlier link survives: an empty handle does not clear it.
  EXPECT_EQ(me_.last_damage_chara, &objects_[1]) << "an empty handle stores nothing";
}

TEST_F(ScriptFamilyTest, CountersKeepInsideTheirTables) {
  // The rows share one character, so each setter is checked by the getter after it. CalcHitValue
  // counts a negative number down from 100 and keeps the result within 0 and 100: -30 gives 70,
  // -300 gives 0 and 150 gives 100. The minimum is held to 255, so 400 reads back as 255, and a
  // base minimum of -4 reads back as 100.
  const struct {
    const char* expr;
    int32_t value;
  } cases[] = {
      {"BMvTbl.AddAirCount(3, 5)", 0},      // standing: unchanged
      {"BMvTbl.AddAirCount(20, 5)", 0},     // outside the twenty counters
      {"BMvTbl.AddAirCount(-1, 5)", 0},
      {"BMvTbl.SetWallCount(3)", 0},        // only a bound sets a count
      {"BMvTbl.CalcHitValue(150)", 100},
      {"BMvTbl.CalcHitValue(-30)", 70},
      {"BMvTbl.CalcHitValue(-300)", 0},
      {"BMvTbl.GetHoseiMinValue()", 100},   // 0 reads as 100
      {"BMvTbl.SetHoseiMinValue(400)", 1},
      {"BMvTbl.GetHoseiMinValue()", 255},
      {"BMvTbl.SetHoseiBaseMinValue(-4)", 1},
      {"BMvTbl.GetHoseiBaseMinValue()", 100},
      {"BMvTbl.GetComboInfo(0)", 0},        // no combo runs
      {"BMvTbl.GetComboInfo(3)", 100},
      {"BMvTbl.GetComboInfo(5)", -1},
      {"BMvTbl.BoundCorrect_Calc({num = 5})", 0},  // outside a bound
      {"BMvTbl.BoundCorrect_Calc(3)", 0},          // not a table
  };
  for (const auto& c : cases) EXPECT_EQ(As(c.expr), c.value) << c.expr;
  EXPECT_EQ(me_.start_correct[2], 0);
  // Slots 17 and 19 share the array with the ordinary air counters but have to survive the
  // clearing. Slot 15 stands for the ones that are wiped.
  me_.work_byte_19[17] = 2;
  me_.work_byte_19[19] = 1;
  me_.work_byte_19[15] = 9;
  As("BMvTbl.ClearAllAirCounts()");
  EXPECT_EQ(me_.work_byte_19[15], 0);
  EXPECT_EQ(me_.work_byte_19[17], 2) << "the air-jump count stays";
  EXPECT_EQ(me_.work_byte_19[19], 1) << "and its permission";
  As("BMvTbl.SetAirJumpOK(0x102)");
  // The permission is a single byte, so 0x102 leaves just its low part, 2.
  EXPECT_EQ(me_.work_byte_19[19], 2);
}

TEST_F(ScriptFamilyTest, ComboLimitsSetAndClearOnTheFightersSet) {
  PLAYER_DATA& p = BtlState().PlayerData[0];
  // The entry is shared by the whole program, so the set is emptied before any bits are checked.
  p.cmd_state.combo_limit_last = -1;
  std::fill(std::begin(p.cmd_state.combo_limit_bits), std::end(p.cmd_state.combo_limit_bits), 0u);
  me_.player = &p;
  // A number is split into a word and a bit: 40 is word 1, bit 8 (32 + 8), and 1023 is word 31,
  // bit 31 (31 * 32 + 31).
  As("BMvTbl.SetComboLimit(40)");
  As("BMvTbl.SetComboLimit(1023)");
  // One past the last bit of the 32 words. It is ignored, and the last number set stays 1023.
  As("BMvTbl.SetComboLimit(1024)");
  EXPECT_EQ(p.cmd_state.combo_limit_bits[1], 1u << 8);
  EXPECT_EQ(p.cmd_state.combo_limit_bits[31], 1u << 31);
  EXPECT_EQ(p.cmd_state.combo_limit_last, 1023);
  As("BMvTbl.ClearComboLimit(1023)");
  // 1023 was the last number set, so clearing it also resets that memory to -1. The number set
  // before it, 40, does not take its place, though its bit is still there.
  EXPECT_EQ(p.cmd_state.combo_limit_last, -1);
  EXPECT_EQ(p.cmd_state.combo_limit_bits[1], 1u << 8);
  // -1 names no single limit: it takes out the bit of 40, which the call before had left.
  As("BMvTbl.ClearComboLimit(-1)");
  EXPECT_EQ(p.cmd_state.combo_limit_bits[1], 0u);
  // The air-skill count of the same fighter.
  p.air_skill[1] = 9;
  As("BMvTbl.AirSkill_Begin()");
  EXPECT_EQ(p.air_skill[0], 1);
  EXPECT_EQ(p.air_skill[1], 0);
  As("BMvTbl.AirSkill_Check()");
  // Check multiplies nothing by the count: with the second field at 0, the 1 from Begin becomes
  // 10.
  EXPECT_EQ(p.air_skill[0], 10);
  // Returns the field to 0, because the player entry outlives this test.
  p.air_skill[0] = 0;
  EXPECT_EQ(As("BMvTbl.UseSkill_Check({})"), 0) << "no name";
  EXPECT_EQ(As("BMvTbl.UseSkill_Check(3)"), 0);
  me_.player = nullptr;
}

TEST_F(ScriptFamilyTest, ComboValuesOfTheSide) {
  ComboRecord& r = BtlState().BtlComboDisp[0].record;
  r.Reset();
  // Adding to the count is enough to make a combo run, and the calls below depend on that. After
  // the reset at the end the same calculation gives 100.
  As("BMvTbl.AddComboCount(3)");
  EXPECT_EQ(As("BMvTbl.GetComboInfo(0)"), 3);
  EXPECT_EQ(r.counted_hits, 0) << "no new hit is counted";
  // A negative number counts down from 100, so -30 gives 70.
  EXPECT_EQ(As("BMvTbl.ComboPoint_Calc({num = -30})"), 70);
  EXPECT_EQ(As("BMvTbl.ComboPoint_Calc({num = -10000})"), 1) << "the floor";
  // Still 70 after the call that answered 1, so the floored result did not replace it.
  EXPECT_EQ(r.last_combo_point, 70);
  As("BMvTbl.SetComboRateValue(50)");
  EXPECT_EQ(r.combo_rate_value, 50);
  r.Reset();
  EXPECT_EQ(As("BMvTbl.ComboPoint_Calc({num = -30})"), 100) << "no combo runs";
}

TEST_F(ScriptFamilyTest, TimedSettersFillTheirSlots) {
  // Order matters here. Type 1 starts with 5, the added 8 makes it 13, and erasing bit 1 leaves
  // 12. SetHitCheckFlag with type 2 answers 0 because types 0 and 1 are the only slots.
  const struct {
    const char* expr;
    int32_t result;
  } cases[] = {
      {"BMvTbl.SetHitCheckFlag({type = 2, val = 5, time = 3})", 0},  // no third slot
      {"BMvTbl.SetHitCheckFlag({type = 1, val = 5, time = 3})", 1},
      {"BMvTbl.SetHitCheckFlag({type = 1, addval = 8, time = 3})", 1},
      {"BMvTbl.GetHitCheckFlag(1)", 13},
      {"BMvTbl.GetHitCheckFlag(0)", 0},
      {"BMvTbl.AddHitCheckFlag(0, 4)", 0},        // not running: the bits wait
      {"BMvTbl.EraseHitCheckFlag(1, 1)", 12},
      {"BMvTbl.SetAsStatusFlag({normal = 2, special = 1, time = 5})", 1},
      {"BMvTbl.SetChipDamStatus({type = 2, value = 0x12345, time = 5})", 1},
      {"BMvTbl.SetMoveableFlagEx({move = 0, timeA = 3, timeB = 4})", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(As(c.expr), c.result) << c.expr;
  // Type 1 fills `hit_check_flag2` and type 0 fills `hit_check_flag`.
  EXPECT_EQ(me_.hit_check_flag2.time, 3);
  // The add to slot 0 answered 0, yet its 4 is stored: the answer covers running slots only.
  EXPECT_EQ(me_.hit_check_flag.value, 4);
  // The special value sits one byte above the normal one: 1 and 2 make 0x102.
  EXPECT_EQ(me_.as_status.value, 0x102);
  // The type takes the top byte and the value is cut to fit below it, so 0x12345 loses its leading
  // 1 and 0x2345 remains.
  EXPECT_EQ(me_.chip_dam_status.value, 0x02002345);
  EXPECT_EQ(me_.moveable.time, 3);
  EXPECT_EQ(me_.moveable_ex.value, 1);
  // The second slot lasts for both times together, 3 + 4 = 7, while the first lasts for timeA
  // alone.
  EXPECT_EQ(me_.moveable_ex.time, 7);
  // A slot kept while it runs loses no bits and takes no new setting.
  As("BMvTbl.SetHitCheckFlag({type = 0, val = 6, time = 9, flag = 0x80})");
  // Flag 0x80 is what keeps the slot. Without it, erasing 2 from 6 would leave 4.
  EXPECT_EQ(As("BMvTbl.EraseHitCheckFlag(0, 2)"), 6);
  As("BMvTbl.SetAsFlag({as_flags = 1, time = 9, flag = 0x80})");
  As("BMvTbl.SetAsFlag({as_flags = 2, time = 4, flag = 0x80})");
  // The second call came while the first setting still had time left, so its 2 was refused.
  EXPECT_EQ(me_.as_flags.value, 1);
  // The plain moveable setter clears the second slot.
  As("BMvTbl.SetMoveableFlag({move = 1, time = 2})");
  // Otherwise the 7 frames from the earlier extended call would go on after the plain setting.
  EXPECT_EQ(me_.moveable_ex.time, 0);
}

TEST_F(ScriptFamilyTest, HitStopAndVersusValues) {
  // The rows build on each other. Mode 0 sets the hit stop and keeps it from going below 0, so -5
  // gives 0. Mode 2 adds to what is there: 6 + 4 = 10.
  const struct {
    const char* expr;
    int32_t hit_stop;
  } cases[] = {{"BMvTbl.SetHitStop(-5, 0)", 0}, {"BMvTbl.SetHitStop(6, 0)", 6}, {"BMvTbl.SetHitStop(4, 2)", 10}};
  for (const auto& c : cases) {
    As(c.expr);
    EXPECT_EQ(me_.hit_stop, c.hit_stop) << c.expr;
  }
  EXPECT_EQ(As("BMvTbl.GetHitStop()"), 10);
  me_.hit_status = 0x12;
  As("BMvTbl.ClearHitStatus()");
  EXPECT_EQ(me_.hit_status, 0u);
  EXPECT_EQ(As("BMvTbl.GetVsValue_HP(0)"), 0) << "no status record";
  EXPECT_EQ(As("BMvTbl.CheckBlast_IsNGStatus({})"), 0) << "no enemy forbids it";
  me_.blast_ng = 1;
  EXPECT_EQ(As("BMvTbl.CheckBlast_IsNGStatus({})"), 1);
}

TEST_F(ScriptFamilyTest, PositionScaleAndLayers) {
  As("BMvTbl.SetPosition({x = 10, flags = 2})");
  // Flag 2 converts pixels at 128 units each: 10 * 128 = 1280.
  EXPECT_EQ(me_.pos_x, 1280) << "pixels to position units";
  me_.muki = 1;
  // Flags 4 and 8 together add to the position and turn x by the facing: 5 * 128 = 640 is taken
  // off. Facing does not affect y, where -3 * 128 = -384 is added to 0.
  As("BMvTbl.SetPosition({x = 5, y = -3, flags = 2 | 4 | 8})");
  EXPECT_EQ(me_.pos_x, 1280 - 640) << "facing left, added";
  EXPECT_EQ(me_.pos_y, -384);
  // Flag 1 addresses the opponent, and there is none yet, so the call answers 0.
  EXPECT_EQ(As("BMvTbl.SetPosition({x = 1, flags = 1})"), 0) << "set against no one";
  me_.opponent = &objects_[0];
  objects_[0].ofs_x = 300;
  As("BMvTbl.SetPosition({x = 40, flags = 1})");
  // The opponent moves and not the caller. Without flag 2 the 40 is stored as it is, with no
  // scaling.
  EXPECT_EQ(objects_[0].pos_x, 40);
  // A newly made record holds 0 for both axes and is applied in full.
  As("BMvTbl.SetPosition(BMvTbl.CCharaPosition())");
  EXPECT_EQ(me_.pos_x, 0);
  EXPECT_EQ(me_.pos_y, 0);
  As("BMvTbl.SetScale({x = 5000})");
  EXPECT_EQ(As("BMvTbl.GetScale().x"), 5000);
  // An axis the table does not give comes out as 10000, not as the 5000 given for x.
  EXPECT_EQ(As("BMvTbl.GetScale().y"), 10000);
  As("BMvTbl.SetAngle({angle = 25000})");
  // Angles wrap at 10000: 25000 less two full turns is 5000.
  EXPECT_EQ(As("BMvTbl.GetAngle()"), 5000);
  EXPECT_EQ(As("BMvTbl.SetMrv6LayerMask({val = 0x105})"), 1);
  // The mask keeps the low byte, so 0x105 becomes 5.
  EXPECT_EQ(me_.mrv6_layer_mask, 5);
  As("BMvTbl.SetSpPrio({prio = 2, priodef = 0})");
  EXPECT_EQ(me_.sp_prio, 150);
}

TEST_F(ScriptFamilyTest, ObjectWordsAndPalettes) {
  me_.object_flags = 0x44;
  // The answer is the matching bits themselves, 0x44 & 0x40, and not a plain 1.
  EXPECT_EQ(As("BMvEff.CheckObjectFlags({flags = 0x40})"), 0x40);
  As("BMvEff.ObjProcFlags_Set({flags = 0x13})");
  EXPECT_EQ(me_.proc_flags, 0x3u) << "only the four process bits";
  As("BMvEff.ObjProcFlags_Erase({flags = 0x1})");
  EXPECT_EQ(me_.proc_flags, 0x2u);
  EXPECT_EQ(As("BMvEff.ObjType_Set({type = 2})"), 0) << "a fighter has no object type";
  me_.object_no = 240;
  EXPECT_EQ(As("BMvEff.ObjType_Set({type = 2})"), 1);
  EXPECT_EQ(me_.object_type, 2);
  // Mode 1 adds the given bits, mode 2 removes them, mode 3 flips them (0x101 with 0x3 becomes
  // 0x102) and mode 5 replaces the whole word.
  const struct {
    int32_t mode;
    uint32_t before, level, after;
  } exist[] = {{1, 0x1, 0x100, 0x101}, {2, 0x101, 0x1, 0x100}, {3, 0x101, 0x3, 0x102}, {5, 0x101, 0x8, 0x8}};
  for (const auto& e : exist) {
    // Written before each row, since every mode but the last works on what is already there.
    me_.exist_level = e.before;
    As("BMvEff.SetExist({level = " + std::to_string(e.level) + ", mode = " + std::to_string(e.mode) + "})");
    EXPECT_EQ(me_.exist_level, e.after) << "mode " << e.mode;
  }
  EXPECT_EQ(As("BMvEff.GetPatternNum({pat = 12})"), 12) << "a number is taken as it is";
  // A float is not taken as a pattern number, not even rounded.
  EXPECT_EQ(As("BMvEff.GetPatternNum({pat = 1.5})"), -1);
  EXPECT_EQ(As("BMvEff.GetPatternNum(4)"), -1);
  // The character owns one object, which owns another; a third stands apart.
  me_.my_objects = {&objects_[0]};
  // The null entry comes first, so the walk has to step over it to reach objects_[1].
  objects_[0].my_objects = {nullptr, &objects_[1]};
  // The second argument, 1, carries the palette down through owned objects at every level: to
  // objects_[0] and from there to objects_[1].
  As("BMvEff.SetOtherPalette(3, 1)");
  EXPECT_EQ(me_.other_palette, 3);
  EXPECT_EQ(objects_[0].other_palette, 3);
  EXPECT_EQ(objects_[1].other_palette, 3);
  EXPECT_EQ(objects_[2].other_palette, 0);
  As("BMvEff.SetPaletteSlot(2, 0)");
  EXPECT_EQ(As("BMvEff.GetPaletteSlot()"), 2);
  EXPECT_EQ(objects_[0].palette_slot, 0) << "only the character without `all`";
  me_.my_objects.clear();
  objects_[0].my_objects.clear();
}

TEST_F(ScriptFamilyTest, VectorFromARecordWithNamedFlags) {
  me_.muki = 1;
  // A function expression, because the fields of the record are assigned one by one while the call
  // needs a single value as its argument.
  const std::string vec = "(function() { local v = BMvTbl.CCharaVector(); v.x = 500; v.y = -20; return v; })()";
  As("BMvTbl.SetVector_CCharaVector(" + vec + ", null)");
  // Facing turns x only: 500 becomes -500, while y stays at -20.
  EXPECT_EQ(me_.vec.words[0], -500) << "facing left";
  EXPECT_EQ(me_.vec.words[4], -500) << "the start speed too";
  EXPECT_EQ(me_.vec.words[2], -20);
  As("BMvTbl.SetVector_CCharaVector(" + vec + ", [\"add\", \"nomuki\"])");
  // "nomuki" keeps x at +500 and "add" puts it on the existing -500, giving 0. In the same way y
  // goes from -20 to -40.
  EXPECT_EQ(me_.vec.words[0], 0);
  EXPECT_EQ(me_.vec.words[2], -40);
  EXPECT_EQ(me_.vec.words[4], -500) << "an added speed leaves the start";
}

TEST_F(ScriptFamilyTest, FervorModeAndBattleMusic) {
  PLAYER_DATA& p = BtlState().PlayerData[1];
  me_.player = &p;
  EXPECT_EQ(As("BMvTbl.SetSolvaneFervorMode(-3)"), 1);
  // A negative mode is stored as 0, though the call itself answers 1.
  EXPECT_EQ(As("BMvTbl.GetSolvaneFervorMode()"), 0);
  As("BMvTbl.SetSolvaneFervorMode(2)");
  EXPECT_EQ(p.fervor_mode, 2);
  p.fervor_mode = 0;
  me_.player = nullptr;
  // The music number is global, so it is saved here and put back at the end.
  const int32_t before = BattleBgmNumber_Get();
  // -2 reads as muted and not automatic, while -1 reads as automatic.
  As("BMvTbl.SetBattleBgm(-2)");
  EXPECT_EQ(As("BMvTbl.IsBgmMute()"), 1);
  EXPECT_EQ(As("BMvTbl.IsBgmAuto()"), 0);
  As("BMvTbl.SetBattleBgm(-1)");
  EXPECT_EQ(As("BMvTbl.IsBgmAuto()"), 1);
  BattleBgmNumber_Set(before);
}

TEST_F(ScriptFamilyTest, NetworkInfoTellsModeAndControl) {
  // Copied by value, so the loop may overwrite the live words and the originals can be put back
  // afterwards.
  const BtlSessionWords session = BtlState().BtlSessionWords;
  const int32_t local = BtlState().BattleInput.local_side;
  me_.player = &BtlState().PlayerData[0];
  me_.side = 1;
  // Online, kind 1 is mode 0 and kind 2 is mode 1. Offline the same kinds give 2 and 3, and kind 0
  // gives -1. Control compares the local side with the caller's side, 1: equal gives 0, the other
  // side 1, a local side of -1 gives 2, and offline it is -1.
  const struct {
    uint8_t online;
    int32_t kind, local, mode, control;
  } cases[] = {
      {1, 1, 1, 0, 0}, {1, 2, 0, 1, 1}, {1, 2, -1, 1, 2}, {0, 1, 1, 2, -1}, {0, 2, 0, 3, -1}, {0, 0, 0, -1, -1},
  };
  for (const auto& c : cases) {
    BtlState().BtlSessionWords.online = c.online;
    BtlState().BtlSessionWords.network_kind = c.kind;
    BtlState().BattleInput.local_side = c.local;
    EXPECT_EQ(As("BMvTbl.GetMvNetworkInfo().NetworkVsMode"), c.mode) << int{c.online} << " " << c.kind;
    EXPECT_EQ(As("BMvTbl.GetMvNetworkInfo().NetworkVsControlType"), c.control) << int{c.online} << " " << c.local;
  }
  me_.player = nullptr;
  EXPECT_EQ(As("BMvTbl.GetMvNetworkInfo().NetworkVsMode"), -1) << "no owning player";
  BtlState().BtlSessionWords = session;
  BtlState().BattleInput.local_side = local;
}

// The scripts' network info tells the mode of the battle's own set-up: a
// matchmaking battle (ranked or casual) is mode 0, a room's battle mode 1.
TEST_F(ScriptFamilyTest, NetworkInfoTellsTheModeOfTheBattlesSetUp) {
  const BtlSessionWords session = BtlState().BtlSessionWords;
  const BtlMatchWords match = BtlState().BtlMatchWords;
  me_.player = &BtlState().PlayerData[0];
  me_.side = 0;
  const struct {
    int32_t network_kind, sub_kind, seat, mode;
  } cases[] = {{1, kNetMatchRanked, 0, 0}, {1, kNetMatchCasual, 0, 0}, {2, 0, 1, 1}, {2, 0, -1, 1}};
  for (const auto& c : cases) {
    BattleSetup setup;
    // Mode, rules and music are taken from the current state, so making the battle changes little
    // beyond the match settings under test.
    setup.mode = BattleSetup_CurrentMode();
    setup.rules = BtlSetting().start_param;
    setup.music = BtlState().battle_bgm_number;
    setup.match.network_kind = c.network_kind;
    setup.match.sub_kind = c.sub_kind;
    setup.match.room_seat = c.seat;
    // Made for its effect on the global state: nothing in the test itself writes the network kind,
    // so the mode below can only come from this set-up.
    const Battle made(setup, Battle::ProcessRecord{});
    // Set by hand once the battle is made. Offline, kind 1 would read as mode 2 and kind 2 as mode
    // 3.
    BtlState().BtlSessionWords.online = 1;
    EXPECT_EQ(As("BMvTbl.GetMvNetworkInfo().NetworkVsMode"), c.mode) << c.network_kind << " " << c.seat;
  }
  me_.player = nullptr;
  BtlState().BtlSessionWords = session;
  BtlState().BtlMatchWords = match;
  // The seat lies outside the two saved copies, so it is returned to 0 separately.
  BtlState().BtlProc.room_seat = 0;
}

}  // namespace

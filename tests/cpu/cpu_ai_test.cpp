// The CPU opponent's mechanics on small AI files in a VM of their own: how a
// file is read, how the decision step plays moves and draws skills, the
// script interface, the guard roll and the state blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_call_log.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/records/cpu_reader.h"
#include "battle/hits/guard_check.h"
#include "battle/records/battle_random.h"
#include "battle/hits/training_counters.h"
#include "battle_script/battle_script.h"
#include "battle_script/script_bindings.h"
#include "core/mode_words.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "cpu/btl_com.h"
#include "cpu/com_tables.h"
#include "cpu/cpu_controller.h"
#include "input/pad_input.h"
#include "training/training.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/view.h"

using namespace input;
using namespace chardata;
using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

using cpu::CBtlComDat_Reader;

class CpuAiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cpu::BtlCom_RegisterScriptApi(vm.GetVM()), 1);
    MasterRandSeed(7);
  }
  void TearDown() override { cpu::BtlCom_ReleaseAll(battle::BtlState()); }

  bool Load(const std::string& text) { return slot.LoadComFile(&vm, text.data(), static_cast<int32_t>(text.size())); }
  CBtlComDat_Reader& R() { return *slot.reader; }
  int32_t Step() { return R().Think(nullptr, view); }
  // Runs a line of script with the reader current, as a check or update
  // function would.
  void RunWithReader(const std::string& code) {
    cpu::CComStatusStack_Auto push(vm.GetVM(), &R());
    ASSERT_TRUE(RunScriptBuffer(vm.GetVM(), code.data(), static_cast<int32_t>(code.size())));
  }
  int32_t RootInt(const char* name) { return GetSlotInt(Sqrat::RootTable(vm.GetVM()), name, -999); }

  CSquirrel vm{1024};
  cpu::CBtlCom slot;  // declared after the VM: its closures go first
  cpu::ComFighterView view;
};

TEST_F(CpuAiTest, MoveWaitFormsAndTags) {
  ASSERT_TRUE(Load(R"(global_com_tmp <- { guardavg = 35, skill_list = [
      { tag = "ABCDEFGHIJKLMNOPQRST", checkfunc = 5, move_list = [
        { wait = 12 }, { wait = [12, 5] }, { wait = [12] }, { wait = "x" },
        { tag = "0123456789abcdefghij", stick = 6, button = 3, sp_skill = 2, flags = 0x41 } ] } ] };)"));
  const cpu::CBtlComDat_SkillSet* set = slot.GetFile()->GetSkillSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->guardavg, 35);
  ASSERT_EQ(set->skills.size(), 1u);
  const cpu::CBtlComDat_Skill& skill = *set->skills[0];
  EXPECT_EQ(skill.tag, "ABCDEFGHIJKLMNO");
  // An integer where a function belongs is no check function.
  EXPECT_TRUE(SqFunction_IsNull(skill.checkfunc));
  struct Case {
    int32_t base, spread;
  };
  const Case cases[] = {{12, 0}, {12, 5}, {12, 0}, {0, 0}, {0, 0}};
  ASSERT_EQ(skill.moves.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(skill.moves[i]->waitBase, cases[i].base);
    EXPECT_EQ(skill.moves[i]->waitSpread, cases[i].spread);
  }
  const cpu::CBtlComDat_Move& last = *skill.moves[4];
  EXPECT_EQ(last.tag, "0123456789abcde");
  EXPECT_EQ(last.stick, 6);
  EXPECT_EQ(last.button, 3);
  EXPECT_EQ(last.sp_skill, 2);
  EXPECT_EQ(last.flags, 0x41);
  EXPECT_EQ(skill.moves[0]->sp_skill, -1);
  // The temporary table is gone once read.
  EXPECT_EQ(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "global_com_tmp").GetType(), OT_NULL);
  // A skill without a check function is never drawn: only skill 0 comes.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(R().DrawSkill(0), 0);
}

// A file that fails, or leaves no table, gives an inactive CPU, never the
// skills of the file loaded before it.
TEST_F(CpuAiTest, FailedFileLeavesAnInactiveReader) {
  ASSERT_TRUE(Load("global_com_tmp <- { skill_list = [ { move_list = [ { stick = 6 } ] } ] };"));
  EXPECT_EQ(R().active, 1);
  EXPECT_FALSE(Load("global_com_tmp <- { skill_list = [ "));
  ASSERT_NE(slot.reader, nullptr);
  EXPECT_EQ(slot.loaded, 1);
  EXPECT_EQ(R().active, 0);
  EXPECT_TRUE(Load("local nothing = 1;"));
  EXPECT_EQ(R().active, 0);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(R().stickOut, 0);
  EXPECT_EQ(R().commandOut, -1);
}

// The idle skill ends with its move (MoveEnd), so the lottery runs again.
const char* kTwoMoveSkill = R"(global_com_tmp <- { skill_list = [
    { tag = "Idle", move_list = [ { wait = 0, flags = _eCMF_MoveEnd } ] },
    { tag = "Poke", checkfunc = function() { return 1; }, move_list = [
      { tag = "First", stick = 6, button = 1, wait = 0 },
      { tag = "Second", stick = 2, wait = -1 } ] } ] };)";

// Wait 0 presses the move's inputs for exactly one frame and advances on the
// next; wait -1 never runs out.
TEST_F(CpuAiTest, WaitZeroIsOneFrameAndWaitMinusOneNeverEnds) {
  ASSERT_TRUE(Load(kTwoMoveSkill));
  ASSERT_EQ(Step(), 1);
  EXPECT_EQ(R().skillIndex, 1);
  EXPECT_EQ(R().moveIndex, 0);
  EXPECT_EQ(R().stickOut, 6);
  EXPECT_EQ(R().buttonOut, 1);
  Step();
  EXPECT_EQ(R().moveIndex, 1);
  EXPECT_EQ(R().stickOut, 2);
  EXPECT_EQ(R().buttonOut, 0);
  for (int i = 0; i < 300; ++i) Step();
  EXPECT_EQ(R().skillIndex, 1);
  EXPECT_EQ(R().moveIndex, 1);
  EXPECT_EQ(R().stickOut, 0) << "a move's stick is pressed on its first frame only";
  EXPECT_EQ(R().moveTime, 301);
}

// At level 0 every move of the idle skill lasts 20 + draw(20) frames,
// whatever its own wait says.
TEST_F(CpuAiTest, LevelZeroIdleMovesWaitTwentyToForty) {
  ASSERT_TRUE(Load("global_com_tmp <- { skill_list = [ { move_list = [ { wait = 5 }, { wait = 5 } ] } ] };"));
  int begun = 0;
  for (int i = 0; i < 600; ++i) {
    R().level = 0;
    Step();
    if (R().moveTime == 1) {
      ++begun;
      EXPECT_GE(R().moveWait, 20);
      EXPECT_LT(R().moveWait, 40);
    }
  }
  EXPECT_GT(begun, 10);
}

TEST(CpuTables, ChainChanceByLevelAndStage) {
  struct Case {
    int32_t level, stage, chance;
  };
  const Case cases[] = {{1, 3, 60}, {4, -1, 145}, {3, 0, 65}, {0, -1, 70}, {0, 12, 60}, {7, -1, 100}, {4, 9, 145}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " stage " << c.stage);
    EXPECT_EQ(cpu::ComChainChance(c.level, c.stage), c.chance);
  }
}

// At 60 % a move's request for the next one is honoured about 60 times in 100.
TEST_F(CpuAiTest, ChainChanceCutsSkillsShort) {
  ASSERT_TRUE(Load(kTwoMoveSkill));
  R().level = 1;
  R().stageIndex = 3;
  int chained = 0, tries = 0;
  for (int i = 0; i < 3000 && tries < 300; ++i) {
    Step();
    if (R().skillIndex != 1 || R().moveIndex != 0 || R().moveTime != 1) continue;
    ++tries;
    Step();
    if (R().skillIndex == 1 && R().moveIndex == 1) ++chained;
    // The second move never ends by itself: back to the lottery.
    R().ClearRequests();
    R().skillEnd = 1;
  }
  ASSERT_GT(tries, 50);
  EXPECT_NEAR(static_cast<double>(chained) / tries, 0.6, 0.15);
}

TEST_F(CpuAiTest, AllWeightsZeroGiveSkillZero) {
  ASSERT_TRUE(Load(R"(global_com_tmp <- { skill_list = [
      { move_list = [ { wait = 3 } ] },
      { flags = _eComSkillType_Interrupt, checkfunc = function() { return 0; }, move_list = [ { stick = 6 } ] },
      { checkfunc = function() { return -4; }, move_list = [ { stick = 4 } ] } ] };)"));
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(R().DrawSkill(0), 0);
    EXPECT_EQ(R().DrawSkill(1), -1);
    Step();
    EXPECT_EQ(R().skillIndex, 0);
  }
}

// Without a move in skill 0 the position pass gives up each frame: no input,
// no hang.
TEST_F(CpuAiTest, EmptyIdleSkillNeverActs) {
  ASSERT_TRUE(Load(R"(global_com_tmp <- { skill_list = [
      { move_list = [] },
      { checkfunc = function() { return 9; }, move_list = [ { stick = 6, button = 1 } ] } ] };)"));
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(R().stickOut, 0);
    EXPECT_EQ(R().buttonOut, 0);
    EXPECT_EQ(R().commandOut, -1);
    EXPECT_EQ(R().skillIndex, 0);
  }
}

TEST_F(CpuAiTest, ScriptRequests) {
  ASSERT_TRUE(Load(R"(global_com_tmp <- { skill_list = [
      { tag = "Idle", move_list = [ { wait = 0 } ] },
      { tag = "", move_list = [ { wait = 0 } ] },
      { tag = "Punch", checkfunc = function() { return 1; }, move_list = [ { tag = "First" }, { tag = "Second" } ] } ] };)"));
  Step();
  ASSERT_EQ(R().skillIndex, 2);
  struct Case {
    const char* code;
    int32_t next_skill, next_move, skill_end;
  };
  const Case cases[] = {
      {"BCom.Move_End(\"Nope\")", -1, 7, 1},   // no such skill: the skill ends
      {"BCom.Move_End(\"Punch\")", 2, 7, 0},
      {"BCom.Move_End(\"\")", -1, 7, 1},       // untagged skills are not found by tag
      {"BCom.Move_End(1)", 1, 7, 0},
      {"BCom.Move_End(-3)", -1, 7, 1},
      {"BCom.Move_End(null)", -1, 7, 1},
      {"BCom.Move_Jump(-1)", -1, -1, 0},      // no request: the move goes on
      {"BCom.Move_Jump(\"Second\")", -1, 1, 0},
      {"BCom.Move_Jump(\"Third\")", -1, -1, 0},
      {"BCom.Move_Jump(4.5)", -1, -1, 0},
      {"BCom.Move_Next()", -1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    R().ClearRequests();
    R().nextMove = 7;
    RunWithReader(c.code);
    EXPECT_EQ(R().nextSkill, c.next_skill);
    EXPECT_EQ(R().nextMove, c.next_move);
    EXPECT_EQ(R().skillEnd, c.skill_end);
  }
  RunWithReader("::tag <- BCom.GetMoveTag(); ::tagged <- ::tag == \"First\" ? 1 : 0;");
  EXPECT_EQ(RootInt("tagged"), 1);
  RunWithReader("::a <- BCom.SetReversalID(105003); ::b <- BCom.SetReversalID(-1);");
  EXPECT_EQ(RootInt("a"), 105003);
  EXPECT_EQ(RootInt("b"), 105003);
  EXPECT_EQ(R().reversalCode, 105003);
  RunWithReader("::c <- BCom.SetReversalID(0);");
  EXPECT_EQ(RootInt("c"), 0);
  EXPECT_EQ(R().reversalCode, 0);
}

// Rules the scripts lean on: a reset puts the reader back on level 4 (the
// record's level word follows at the next refresh); the bound getter says
// 2 for a throw even while stun bits are set too; a tag jump of a reader
// that is not active finds nothing, while a number still jumps.
TEST_F(CpuAiTest, ResetLevelBoundGetterAndTagJumpsOfAnInactiveReader) {
  ASSERT_TRUE(Load(kTwoMoveSkill));
  R().level = 9;
  R().Reset();
  EXPECT_EQ(R().level, 4);
  R().UpdateSituation(nullptr);
  EXPECT_EQ(R().status.GetLevel(), 4);
  struct Bound {
    int16_t bits;
    int32_t want;
  };
  for (const Bound& b : {Bound{0, 0}, Bound{2, 1}, Bound{4, 1}, Bound{8, 2}, Bound{8 | 2, 2}, Bound{8 | 4, 2}}) {
    R().status.stateBits = b.bits;
    RunWithReader("::b <- BCom.GetStatus().IsPBound();");
    EXPECT_EQ(RootInt("b"), b.want) << b.bits;
  }
  // On the poke skill, whose second move is tagged "Second".
  for (int i = 0; i < 3 && R().skillIndex != 1; ++i) Step();
  ASSERT_EQ(R().skillIndex, 1);
  R().ClearRequests();
  RunWithReader("BCom.Move_Jump(\"Second\");");
  EXPECT_EQ(R().nextMove, 1) << "an active reader finds the tag";
  R().active = 0;
  R().ClearRequests();
  RunWithReader("BCom.Move_Jump(\"Second\");");
  EXPECT_EQ(R().nextMove, -1) << "an inactive reader finds no tag";
  RunWithReader("BCom.Move_Jump(1);");
  EXPECT_EQ(R().nextMove, 1);
  R().active = 1;
}

// Outside a check or update function there is no current reader: nothing
// changes, the answers are neutral.
TEST_F(CpuAiTest, ScriptCallsOutsideTheStepDoNothing) {
  ASSERT_TRUE(Load(kTwoMoveSkill));
  R().reversalCode = 9;
  const std::string code =
      "::hp <- BCom.GetStatus().GetHPP(); ::lv <- BCom.GetStatus().GetLevel(); ::r <- BCom.SetReversalID(4);"
      "::j <- BCom.Move_Jump(1); ::t <- BCom.GetMoveTag().len();";
  ASSERT_TRUE(RunScriptBuffer(vm.GetVM(), code.data(), static_cast<int32_t>(code.size())));
  EXPECT_EQ(RootInt("hp"), 100);
  EXPECT_EQ(RootInt("lv"), 0);
  EXPECT_EQ(RootInt("r"), 0);
  EXPECT_EQ(RootInt("j"), 0);
  EXPECT_EQ(RootInt("t"), 0);
  EXPECT_EQ(R().reversalCode, 9);
}

// A record a script makes for itself is all 0, while the one GetStatus gives
// outside an AI function shows full health. In the battle VM the CPU's
// functions join the BCom table the binding made, and UpdateSt is the class
// at the root as well as in BCom.
TEST_F(CpuAiTest, UpdateStRecordsAndTheBattleVmsBCom) {
  const std::string code =
      "::z <- BCom.UpdateSt().GetHPP(); ::y <- UpdateSt().GetHPP(); ::x <- BCom.GetStatus().GetHPP();";
  ASSERT_TRUE(RunScriptBuffer(vm.GetVM(), code.data(), static_cast<int32_t>(code.size())));
  EXPECT_EQ(RootInt("z"), 0);
  EXPECT_EQ(RootInt("y"), 0);
  EXPECT_EQ(RootInt("x"), 100);
  CSquirrel battle_vm{1024};
  battle_script::BindBattleTables(battle_vm.GetVM());
  const Sqrat::Object made = GetSlotObject(Sqrat::RootTable(battle_vm.GetVM()), "BCom");
  ASSERT_EQ(made.GetType(), OT_TABLE);
  ASSERT_EQ(cpu::BtlCom_RegisterScriptApi(battle_vm.GetVM()), 1);
  const Sqrat::Object filled = GetSlotObject(Sqrat::RootTable(battle_vm.GetVM()), "BCom");
  EXPECT_EQ(filled.GetObject()._unVal.pTable, made.GetObject()._unVal.pTable) << "BCom was replaced";
  const std::string check =
      "::n <- (\"Move_Jump\" in BCom && \"GetStatus\" in BCom) ? 1 : 0; ::m <- UpdateSt().GetHPP() + 1;";
  ASSERT_TRUE(RunScriptBuffer(battle_vm.GetVM(), check.data(), static_cast<int32_t>(check.size())));
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(battle_vm.GetVM()), "n", -1), 1);
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(battle_vm.GetVM()), "m", -1), 1);
}

// The 77 constants come from the battle VM's own binding, in registration
// order: 32 move flags, the same 32 again under the short prefix, then the
// skill kinds, buttons and state bits. The decision step tests the same bits.
TEST_F(CpuAiTest, CoreConstants) {
  const std::span<const battle_script::ScriptConstant> all = battle_script::kBMvCoreConstNames;
  ASSERT_EQ(all.size(), 77u);
  const std::pair<const char*, uint32_t> kFlags[] = {
      {"MoveEnd", cpu::cmf::MoveEnd}, {"ThroughEnd", cpu::cmf::ThroughEnd}, {"HitNext", cpu::cmf::HitNext},
      {"DamageNext", cpu::cmf::DamageNext}, {"HitObjNext", cpu::cmf::HitObjNext},
      {"DamageObjNext", cpu::cmf::DamageObjNext}, {"HitEnd", cpu::cmf::HitEnd}, {"DamageEnd", cpu::cmf::DamageEnd},
      {"AirNext", cpu::cmf::AirNext}, {"GroundNext", cpu::cmf::GroundNext},
      {"MoveableNext", cpu::cmf::MoveableNext}, {"MovedisableNext", cpu::cmf::MovedisableNext},
      {"AirEnd", cpu::cmf::AirEnd}, {"GroundEnd", cpu::cmf::GroundEnd}, {"MoveableEnd", cpu::cmf::MoveableEnd},
      {"MovedisableEnd", cpu::cmf::MovedisableEnd}, {"NmCancelEnd", cpu::cmf::NmCancelEnd},
      {"SpCancelEnd", cpu::cmf::SpCancelEnd}, {"CancelEnd", cpu::cmf::NmCancelEnd | cpu::cmf::SpCancelEnd},
      {"NmCancelNext", cpu::cmf::NmCancelNext}, {"SpCancelNext", cpu::cmf::SpCancelNext},
      {"CancelNext", cpu::cmf::NmCancelNext | cpu::cmf::SpCancelNext}, {"EnemyBoundNext", cpu::cmf::EnemyBoundNext},
      {"GuardNext", cpu::cmf::GuardNext}, {"GuardEnd", cpu::cmf::GuardEnd}, {"EnemyAirNext", cpu::cmf::EnemyAirNext},
      {"EnemyGroundNext", cpu::cmf::EnemyGroundNext}, {"EnemyAirEnd", cpu::cmf::EnemyAirEnd},
      {"EnemyGroundEnd", cpu::cmf::EnemyGroundEnd}, {"NoHitstopNext", cpu::cmf::NoHitstopNext},
      {"StickHold", cpu::cmf::StickHold}, {"ButtonHold", cpu::cmf::ButtonHold},
  };
  ASSERT_EQ(std::size(kFlags), 32u);
  for (size_t i = 0; i < 32; ++i) {
    SCOPED_TRACE(kFlags[i].first);
    EXPECT_EQ(std::string(all[i].name), std::string("_eComMoveFlag_") + kFlags[i].first);
    EXPECT_EQ(std::string(all[32 + i].name), std::string("_eCMF_") + kFlags[i].first);
    EXPECT_EQ(static_cast<uint32_t>(all[i].value), kFlags[i].second);
    EXPECT_EQ(all[32 + i].value, all[i].value);
  }
  const std::pair<const char*, int32_t> kRest[] = {
      {"_eComSkillType_Interrupt", cpu::kSkillInterrupt}, {"_eComSkillType_NoInterrupt", cpu::kSkillNoInterrupt},
      {"_eComButton_A", 1}, {"_eComButton_B", 2}, {"_eComButton_C", 4}, {"_eComButton_D", 8},
      {"_eComState_MoveAble", 1}, {"_eComState_Guard", 2}, {"_eComState_Damage", 4}, {"_eComState_Grapped", 8},
      {"_eComState_Bound", 6}, {"_eComState_Chance", 128}, {"_eComState_Attack", 256},
  };
  for (size_t i = 0; i < std::size(kRest); ++i) {
    EXPECT_STREQ(all[64 + i].name, kRest[i].first);
    EXPECT_EQ(all[64 + i].value, kRest[i].second);
  }
  // Every one reaches a script bare and as a member of BMvCoreConst, in a VM
  // of AI files alone and in the battle VM as its binding sets it up.
  std::string code = "::all <- [";
  for (const battle_script::ScriptConstant& c : all) code += std::string(c.name) + ", BMvCoreConst." + c.name + ", ";
  code += "];";
  CSquirrel battle_vm{1024};
  battle_script::BindBattleTables(battle_vm.GetVM());
  for (CSquirrel* v : {&vm, &battle_vm}) {
    ASSERT_TRUE(RunScriptBuffer(v->GetVM(), code.data(), static_cast<int32_t>(code.size())));
    SQ_ObjectArray got(GetSlotObject(Sqrat::RootTable(v->GetVM()), "all"));
    ASSERT_EQ(got.GetLength(), 154);
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(all[i].name);
      for (int32_t k = 0; k < 2; ++k) {
        Sqrat::Object element;
        ASSERT_TRUE(got.GetAt(&element, static_cast<int32_t>(2 * i) + k));
        EXPECT_EQ(ObjectGetInt(element, 0), all[i].value);
      }
    }
  }
  const std::string signs = "::hold <- _eCMF_ButtonHold; ::cancel <- BMvCoreConst._eComMoveFlag_CancelNext;";
  ASSERT_TRUE(RunScriptBuffer(vm.GetVM(), signs.data(), static_cast<int32_t>(signs.size())));
  EXPECT_LT(RootInt("hold"), 0);
  EXPECT_EQ(RootInt("cancel"), 0xC0000);
}

// The guard roll's threshold: x = draw(100) guards when below it.
TEST(CpuGuardRoll, ThresholdByLevelStageAndMisses) {
  struct Case {
    int32_t guardavg, level, stage, roll, misses, threshold;
  };
  const Case cases[] = {
      {100, 0, -1, 1, 0, 100},  // 100 or more: always, whatever the level
      {150, 0, 2, 2, 0, 100},
      {0, 4, -1, 2, 30, 0},     // 0: never through the roll
      {60, 0, -1, 2, 0, 40},    // 60 x 50 % = 30, a hit adds a third: 40
      {60, 0, -1, 2, 7, 47},
      {60, 0, -1, 1, 0, 30},
      {60, 4, -1, 1, 0, 72},
      {60, 4, -1, 2, 0, 96},
      {60, 2, 0, 1, 0, 35},     // stage 0 takes 25
      {90, 4, -1, 2, 0, 108},   // 108 is 100 or more: no third added
      {20, 0, 1, 1, 0, 0},      // 10 - 20 is below 0
      {60, 2, 9, 1, 0, 65},     // the tenth stage adds 5
      {60, 2, 12, 1, 0, 70},    // every stage past it 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "guardavg " << c.guardavg << " level " << c.level << " stage " << c.stage
                                    << " roll " << c.roll << " misses " << c.misses);
    cpu::CBtlComDat_SkillSet set;
    set.guardavg = c.guardavg;
    CBtlComDat_Reader r;
    r.SetSkillSet(&set);
    for (int32_t seed = 0; seed < 150; ++seed) {
      MasterRandSeed(seed);
      const int32_t x = MasterRandDraw(100);
      MasterRandSeed(seed);
      r.level = c.level;
      r.stageIndex = c.stage;
      r.guardRoll = c.roll;
      r.guardMissCount = c.misses;
      r.GuardRoll();
      ASSERT_EQ(r.guardDecision, x < c.threshold ? 1 : 0) << "x " << x;
      EXPECT_EQ(r.guardRoll, 0);
      EXPECT_EQ(r.guardMissCount, c.guardavg <= 0 || x < c.threshold ? 0 : c.misses + 1);
    }
  }
}

// Up to level 2 the air and landing recoveries are always chosen, at level
// 4 nine times in ten; the quick get-up half as often.
TEST(CpuRecovery, RerollOddsByLevel) {
  struct Case {
    int32_t level;
    double air, quick;
  };
  const Case cases[] = {{0, 1.0, 0.5}, {2, 1.0, 0.5}, {4, 0.9, 0.45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    CBtlComDat_Reader r;
    MasterRandSeed(c.level + 1);
    int air = 0, quick = 0;
    constexpr int kRolls = 2000;
    for (int i = 0; i < kRolls; ++i) {
      r.level = c.level;
      r.recoveryReroll = 1;
      r.airRecoveryDelay = 5;
      r.RecoveryReroll();
      EXPECT_EQ(r.recoveryReroll, 0);
      EXPECT_EQ(r.airRecoveryDelay, 0) << "a new choice waits for a new timer";
      ASSERT_GE(r.airRecoveryChoice, 0);
      ASSERT_LE(r.airRecoveryChoice, 3);
      ASSERT_LE(r.quickRecoveryChoice, 2);
      air += r.airRecoveryChoice != 0;
      quick += r.quickRecoveryChoice != 0;
    }
    EXPECT_NEAR(static_cast<double>(air) / kRolls, c.air, 0.04);
    EXPECT_NEAR(static_cast<double>(quick) / kRolls, c.quick, 0.05);
  }
}

TEST(CpuStatus, Percentages) {
  EXPECT_EQ(cpu::ComHealthPercent(1, 10000), 1);
  EXPECT_EQ(cpu::ComHealthPercent(0, 10000), 0);
  EXPECT_EQ(cpu::ComHealthPercent(5050, 10000), 50);
  EXPECT_EQ(cpu::ComHealthPercent(12000, 10000), 100);
  EXPECT_EQ(cpu::ComHealthPercent(5, 0), 0);
  EXPECT_EQ(cpu::ComGaugePercent(30000, 30000, 0), 100);
  EXPECT_EQ(cpu::ComGaugePercent(10, 30000, 1), 200);
  EXPECT_EQ(cpu::ComGaugePercent(10, 30000, 0), 1);
  EXPECT_EQ(cpu::ComGaugePercent(10, 0, 0), 0);
  CBtlComDat_Reader r;
  r.status.enemyDistX = 5;
  r.Reset();
  const cpu::CComUpdateSt& s = r.status;
  EXPECT_EQ(s.GetHPP(), 100);
  for (int32_t v : {s.GetLevel(), s.GetSkill(), s.GetMove(), s.GetSkillTime(), s.GetMoveTime(), s.GetELenX(),
                    s.GetELenY(), s.GetEXM(), s.IsPMoveable(), s.IsPBound(), s.CheckPosState(0xFFFF),
                    s.CheckPosState_Enemy(0xFFFF), s.CheckPState(0xFFFF), s.CheckEState(0xFFFF), s.GetTobiTime(),
                    s.GetComJumpLen(), s.GetPlayerMuteki(0), s.GetPlayerMuteki(1)})
    EXPECT_EQ(v, 0);
}

// Attacking is an active attack with an attack box; open to a punish is a
// hurt box with no invulnerability of any kind; invulnerability follows the
// battle scripts' rule.
TEST(CpuStatus, StateBitsFromTheFramesBoxesAndInvulnerability) {
  PLAYER_DATA& c = BtlState().PlayerData[2];
  c.Reset(0);
  Mrv6StateBlock state;
  Mrv6AttackBlock attack;
  Mrv6HitRect box{-10, -10, 10, 10, 0};
  Mrv6Frame frame;
  frame.state = &state;
  frame.body_rects = {&box};
  frame.body_count = 1;
  c.frame = &frame;
  constexpr int32_t kChance = 0x80, kAttack = 0x100, kHitStop = 0x200;
  const auto bits = [&c] { return cpu::ComStateBits(&c) & (kChance | kAttack | kHitStop); };
  EXPECT_EQ(bits(), kChance);
  for (uint8_t kind : {3, 4, 5}) {
    state.asys = kind;
    EXPECT_EQ(bits(), 0) << "invulnerability kind " << int{kind};
  }
  state.asys = 1;
  EXPECT_EQ(bits(), kChance);
  c.muteki_nage = 2;
  EXPECT_EQ(bits(), 0) << "throw-invulnerable for the moment";
  c.muteki_nage = 0;
  frame.body_rects = {nullptr};
  EXPECT_EQ(bits(), 0) << "no hurt box";
  frame.body_rects = {&box};
  // An attack counts only while it is active and the frame has a box for it.
  c.attack_active = 1;
  EXPECT_EQ(bits(), kChance) << "no attack data";
  frame.attack = &attack;
  frame.attack_rects = {&box};
  frame.attack_rect_count = 1;
  EXPECT_EQ(bits(), kAttack);
  c.attack_active = 0;
  EXPECT_EQ(bits(), kChance);
  c.hit_stop = 4;
  EXPECT_EQ(bits(), kChance | kHitStop);
  c.hit_stop = 0;

  EXPECT_EQ(cpu::ComInvulnerability(&c, 0), 0);
  c.muteki_dage = 3;
  EXPECT_EQ(cpu::ComInvulnerability(&c, 0), 1);
  EXPECT_EQ(cpu::ComInvulnerability(&c, 1), 0);
  state.asys = 4;
  EXPECT_EQ(cpu::ComInvulnerability(&c, 1), 10);
  state.asys = 0;
  c.wall_count = 3;
  EXPECT_EQ(cpu::ComInvulnerability(&c, 1), 10) << "pinned past the wall limit";
  c.hit_limit_cancel = 1;
  EXPECT_EQ(cpu::ComInvulnerability(&c, 1), 0);
  c.exist_level |= 0x200;
  EXPECT_EQ(cpu::ComInvulnerability(&c, 0), 0) << "no hurt boxes for the moment";
  c.exist_level = 0;
  c.out_flag = 1;
  EXPECT_EQ(cpu::ComInvulnerability(&c, 0), 0) << "out of the fight";
  c.frame = nullptr;
  c.Reset(0);
}

std::string SkillsScript(int n) {
  std::string s = "global_com_tmp <- { skill_list = [";
  for (int i = 0; i < n; ++i) s += "{ move_list = [ { wait = 2 } ], lotwait = 4 },";
  return s + "] };";
}

TEST_F(CpuAiTest, StateBlockSizesAndRoundTrip) {
  cpu::CBtlCom* a = cpu::BtlCom_GetSlot(battle::BtlState(), 0);
  cpu::CBtlCom* b = cpu::BtlCom_GetSlot(battle::BtlState(), 1);
  const std::string five = SkillsScript(5), three = SkillsScript(3);
  ASSERT_TRUE(a->LoadComFile(&vm, five.data(), static_cast<int32_t>(five.size())));
  ASSERT_TRUE(b->LoadComFile(&vm, three.data(), static_cast<int32_t>(three.size())));
  std::vector<uint8_t> block(1024);
  EXPECT_EQ(a->reader->SaveState(block.data(), block.size()), 235);
  EXPECT_EQ(b->reader->SaveState(block.data(), block.size()), 211);
  for (int i = 0; i < 40; ++i) a->reader->Think(nullptr, view);
  a->stickOut = 6;
  ASSERT_EQ(cpu::BtlCom_SaveState(battle::BtlState(), block.data(), block.size()), 476);
  EXPECT_EQ(cpu::BtlCom_SaveState(battle::BtlState(), block.data(), 475), 0) << "a save that does not fit writes nothing";
  std::vector<uint8_t> before(block.begin(), block.begin() + 476);

  for (int i = 0; i < 25; ++i) a->reader->Think(nullptr, view);
  a->stickOut = 0;
  b->loadedOnce = 0;
  EXPECT_EQ(cpu::BtlCom_CheckState(battle::BtlState(), before.data(), 475), 0);
  EXPECT_EQ(cpu::BtlCom_LoadState(battle::BtlState(), before.data(), 475), 0) << "a short image is refused";
  ASSERT_EQ(cpu::BtlCom_LoadState(battle::BtlState(), before.data(), before.size()), 476);
  std::vector<uint8_t> again(1024);
  ASSERT_EQ(cpu::BtlCom_SaveState(battle::BtlState(), again.data(), again.size()), 476);
  EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + 476), before);
  EXPECT_EQ(a->stickOut, 6);
  EXPECT_EQ(b->loadedOnce, 1);
}

// Two battles side by side: each keeps its own twelve slots, and the CPU
// block of one is saved and loaded without a word of the other's.
TEST_F(CpuAiTest, EachBattleKeepsItsOwnSlots) {
  const auto first = std::make_unique<BattleState>(HeadlessHosts());
  const auto second = std::make_unique<BattleState>(HeadlessHosts());
  ASSERT_NE(cpu::BtlCom_GetSlot(*first, 0), cpu::BtlCom_GetSlot(*second, 0));
  EXPECT_EQ(cpu::BtlCom_GetSlot(*first, 12), nullptr);
  const std::string five = SkillsScript(5);
  ASSERT_TRUE(cpu::BtlCom_GetSlot(*first, 0)->LoadComFile(&vm, five.data(), static_cast<int32_t>(five.size())));
  EXPECT_EQ(cpu::BtlCom_GetSlot(*second, 0)->loaded, 0) << "the other battle's slot took the file";
  std::vector<uint8_t> block(1024);
  EXPECT_EQ(cpu::BtlCom_SaveState(*first, block.data(), block.size()), 1 + 13 + 235 + 3);
  EXPECT_EQ(cpu::BtlCom_SaveState(*second, block.data(), block.size()), 4) << "four unloaded slots, a byte each";
  // The first battle's block does not fit the second's slots (no reader
  // to take the skills): refused, nothing changed.
  ASSERT_EQ(cpu::BtlCom_SaveState(*first, block.data(), block.size()), 252);
  cpu::CBtlCom& next = *cpu::BtlCom_GetSlot(*second, 1);
  next.stickOut = 2;
  EXPECT_EQ(cpu::BtlCom_CheckState(*second, block.data(), 252), 0);
  EXPECT_EQ(cpu::BtlCom_LoadState(*second, block.data(), 252), 0);
  EXPECT_EQ(cpu::BtlCom_GetSlot(*second, 0)->loaded, 0);
  EXPECT_EQ(next.stickOut, 2) << "the reader's bytes were read as the next slot's";
  cpu::BtlCom_ReleaseAll(*first);
  cpu::BtlCom_ReleaseAll(*second);
}


// A save only reads: the battle's redrawn air-recovery timer goes into the
// image without being written back into the CPU's reader, and the load
// hands it back to the battle's record.
TEST_F(CpuAiTest, SavingLeavesTheCpuAsItWasAndKeepsTheBattlesRedrawnTimer) {
  cpu::CBtlCom* a = cpu::BtlCom_GetSlot(battle::BtlState(), 0);
  const std::string five = SkillsScript(5);
  ASSERT_TRUE(a->LoadComFile(&vm, five.data(), static_cast<int32_t>(five.size())));
  a->reader->airRecoveryChoice = 2;
  a->reader->airRecoveryDelay = 1;
  cpu::BtlCom_PushRecoveryChoices(battle::BtlState(), 0);
  battle::CBtlComDat_Reader* mirror = Btl_GetComDatReader(0);
  ASSERT_NE(mirror, nullptr);
  ASSERT_EQ(mirror->air_recover_choice, 1);
  // The battle settles the undecided recovery in its own record.
  mirror->air_recover_choice = -7;

  std::vector<uint8_t> reader_before(1024), first(1024), second(1024);
  const int32_t reader_size = a->reader->SaveState(reader_before.data(), reader_before.size());
  const int32_t size = cpu::BtlCom_SaveState(battle::BtlState(), first.data(), first.size());
  ASSERT_GT(size, 0);
  EXPECT_EQ(a->reader->airRecoveryDelay, 1) << "the save wrote into the CPU's reader";
  std::vector<uint8_t> reader_after(1024);
  ASSERT_EQ(a->reader->SaveState(reader_after.data(), reader_after.size()), reader_size);
  EXPECT_EQ(reader_after, reader_before) << "the save changed the CPU's state";
  ASSERT_EQ(cpu::BtlCom_SaveState(battle::BtlState(), second.data(), second.size()), size);
  EXPECT_EQ(second, first);

  // Stepped on, then loaded: the battle's record holds the redrawn timer again.
  mirror->air_recover_choice = 4;
  a->reader->airRecoveryDelay = 9;
  ASSERT_EQ(cpu::BtlCom_LoadState(battle::BtlState(), first.data(), static_cast<size_t>(size)), size);
  EXPECT_EQ(mirror->air_recover_choice, -7);
  EXPECT_EQ(a->reader->airRecoveryDelay, -7);
  mirror->Reset();
}

TEST(CpuDirections, MirrorDirection) {
  const int32_t cases[][2] = {{3, 1}, {5, 0}, {255, 255}, {6, 4}, {4, 6}, {7, 9}, {0, 0}, {10, 10}};
  for (const auto& c : cases) EXPECT_EQ(MirrorDirection(BtlState(), c[0]), c[1]) << c[0];
}

// ---- Training dummy, lessons and the quick get-up ------------------------------

// A skill that keeps pressing forward and B, so that what the overrides
// leave of the step's outputs shows.
const char* kPushSkill = R"(global_com_tmp <- { guardavg = 0, skill_list = [
    { tag = "Push", move_list = [ { stick = 6, button = 2, wait = -1,
      flags = _eCMF_StickHold | _eCMF_ButtonHold } ] } ] };)";

// The reader the script functions act on is the one current in the VM
// whose script runs: guards nest as a stack, and each VM has its own.
TEST_F(CpuAiTest, TheCurrentReaderIsTheVmsOwnAndNests) {
  ASSERT_TRUE(Load(kPushSkill));
  cpu::CBtlCom other;
  ASSERT_TRUE(other.LoadComFile(&vm, kPushSkill, static_cast<int32_t>(std::strlen(kPushSkill))));
  CSquirrel second_vm{1024};
  EXPECT_EQ(cpu::BtlCom_CurrentReader(vm.GetVM()), nullptr);
  EXPECT_EQ(cpu::BtlCom_CurrentReader(nullptr), nullptr);
  {
    cpu::CComStatusStack_Auto outer(vm.GetVM(), &R());
    EXPECT_EQ(cpu::BtlCom_CurrentReader(vm.GetVM()), &R());
    EXPECT_EQ(cpu::BtlCom_CurrentReader(second_vm.GetVM()), nullptr) << "another VM's scripts act on no reader";
    {
      cpu::CComStatusStack_Auto inner(vm.GetVM(), other.reader.get());
      EXPECT_EQ(cpu::BtlCom_CurrentReader(vm.GetVM()), other.reader.get());
    }
    EXPECT_EQ(cpu::BtlCom_CurrentReader(vm.GetVM()), &R()) << "the inner guard puts the outer reader back";
    // A script run now acts on the current reader.
    const std::string code = "reversal_seen <- BCom.SetReversalID(7);";
    ASSERT_TRUE(RunScriptBuffer(vm.GetVM(), code.data(), static_cast<int32_t>(code.size())));
    EXPECT_EQ(R().reversalCode, 7);
    EXPECT_EQ(RootInt("reversal_seen"), 7);
  }
  EXPECT_EQ(cpu::BtlCom_CurrentReader(vm.GetVM()), nullptr);
  // Outside the AI's own calls the functions act on nothing.
  const std::string code = "reversal_seen <- BCom.SetReversalID(9);";
  ASSERT_TRUE(RunScriptBuffer(vm.GetVM(), code.data(), static_cast<int32_t>(code.size())));
  EXPECT_EQ(RootInt("reversal_seen"), 0);
  EXPECT_EQ(R().reversalCode, 7);
  other.Release();
}

// Training's stance replaces the step's outputs, and its guard setting the
// roll's decision ("jump" and "always guard": the dummy holds up and guards).
TEST_F(CpuAiTest, TrainingStanceAndGuardOverrideTheStep) {
  ASSERT_TRUE(Load(kPushSkill));
  struct Case {
    int32_t status, defense, stick, buttons, guard;
  };
  // 3: the CPU's own skills play and its guard decision stands as it was.
  const Case cases[] = {{0, 0, 0, 0, 0}, {1, 1, 8, 0, 1}, {2, 2, 2, 0, 2}, {3, 1, 6, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    slot.dummySettings[cpu::dummy::kEnabled] = 1;
    slot.dummySettings[cpu::dummy::kStatus] = c.status;
    slot.dummySettings[cpu::dummy::kDefense] = c.defense;
    Step();
    EXPECT_EQ(R().stickOut, c.stick);
    EXPECT_EQ(R().buttonOut, c.buttons);
    EXPECT_EQ(R().commandOut, -1);
    EXPECT_EQ(R().guardDecision, c.guard);
  }
  // "Guard only after a hit": no guard until the stun has just ended.
  slot.dummySettings[cpu::dummy::kStatus] = 0;
  slot.dummySettings[cpu::dummy::kDefense] = 1;
  slot.dummySettings[cpu::dummy::kDefenseType] = 1;
  Step();
  EXPECT_EQ(R().guardDecision, 0);
  view.in_stun = true;
  Step();
  view.in_stun = false;
  Step();
  EXPECT_EQ(R().afterStunState, 2);
  EXPECT_EQ(R().guardDecision, 1);
  for (int i = 0; i < 61; ++i) Step();
  EXPECT_EQ(R().afterStunState, 0);
  EXPECT_EQ(R().guardDecision, 0);
  // Outside training nothing is overridden.
  slot.dummySettings[cpu::dummy::kEnabled] = 0;
  Step();
  EXPECT_EQ(R().stickOut, 6);
}

// Outside training a fighter held in a throw counts its held frames, and
// its escape delay counts down with them: A and D go out on the frame it
// reaches 1, once.
TEST_F(CpuAiTest, AHeldFighterEscapesAsItsDelayReachesOne) {
  ASSERT_TRUE(Load(kPushSkill));
  Step();
  R().throwEscapeDelay = 3;
  view.held_in_throw = true;
  std::vector<int32_t> pressed;
  for (int32_t frame = 1; frame <= 6; ++frame) {
    Step();
    if ((R().buttonOut & 9) == 9) pressed.push_back(frame);
  }
  EXPECT_EQ(pressed, std::vector<int32_t>{2});
  EXPECT_EQ(R().grabbedFrames, 6);
  view.held_in_throw = false;
  Step();
  EXPECT_EQ(R().grabbedFrames, 0);
  EXPECT_EQ(R().throwEscapeDelay, 0);
}

// The throw escape after a random delay: A and D are pressed on the grabbed
// frame equal to the delay drawn on the first one (1 to 14), once.
TEST_F(CpuAiTest, TrainingThrowEscapeComesOnTheDrawnFrame) {
  ASSERT_TRUE(Load(kPushSkill));
  slot.dummySettings[cpu::dummy::kEnabled] = 1;
  slot.dummySettings[cpu::dummy::kThrowRecovery] = 3;
  Step();  // the first step draws the recoveries (settings 0: no draws)
  for (int32_t seed : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(seed);
    RandSeed(1, seed);
    const int32_t delay = 1 + RandDraw(1, 14);
    RandSeed(1, seed);
    view.held_in_throw = true;
    std::vector<int32_t> pressed;
    for (int32_t frame = 1; frame <= 20; ++frame) {
      Step();
      if ((R().buttonOut & 9) == 9) pressed.push_back(frame);
    }
    EXPECT_EQ(pressed, std::vector<int32_t>{delay});
    view.held_in_throw = false;
    Step();
    EXPECT_EQ(R().grabbedFrames, 0);
  }
  // Setting 0 never escapes, even holding A and D in the skill.
  slot.dummySettings[cpu::dummy::kThrowRecovery] = 0;
  view.held_in_throw = true;
  for (int i = 0; i < 20; ++i) {
    Step();
    EXPECT_NE(R().buttonOut & 9, 9);
  }
}

// Training's recovery settings replace the draw: "now and then" in the air
// starts the air timer at 0 or below; one choice may stand for all three.
TEST_F(CpuAiTest, TrainingRecoverySettings) {
  ASSERT_TRUE(Load(kPushSkill));
  slot.dummySettings[cpu::dummy::kEnabled] = 1;
  slot.dummySettings[cpu::dummy::kDownRecovery] = 2;
  slot.dummySettings[cpu::dummy::kAirRecovery] = 5;
  slot.quickRecoverySetting = 1;
  for (int i = 0; i < 30; ++i) {
    R().recoveryReroll = 1;
    R().RecoveryReroll();
    EXPECT_EQ(R().downRecoveryChoice, 2);
    EXPECT_EQ(R().groundRecoveryChoice, 2);
    EXPECT_EQ(R().quickRecoveryChoice, 1);
    EXPECT_LE(R().airRecoveryDelay, 0);
    EXPECT_GE(R().airRecoveryDelay, -15);
  }
  // The battle's copy: nothing outside training; in training the all-
  // recoveries choice stands for all three, "forward" meaning neutral for a
  // quick get-up.
  const CBtlSetting saved_mode = g_BtlSetting;
  training::TrainingSettingsBlock& t = training::TrainingSetting().block;
  const training::TrainingSettingsBlock saved = t;
  g_BtlSetting.game_mode = 1;
  cpu::BtlCom_CopyDummySettings(&slot);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kEnabled], 0);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kDownRecovery], 0);
  g_BtlSetting.game_mode = 3;
  t.allBoundRecovery = 3;
  t.dummyStatus = 2;
  t.enemyDefTypeRate = 30;
  t.throwRecoveryRate = 70;
  cpu::BtlCom_CopyDummySettings(&slot);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kEnabled], 1);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kStatus], 2);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kGuardSwitchFail], 30);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kThrowEscapePercent], 70);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kAirRecovery], 3);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kDownRecovery], 3);
  EXPECT_EQ(slot.quickRecoverySetting, 1);
  // Without the master choice each recovery keeps its own.
  t.allBoundRecovery = -1;
  t.airRecovery = 2;
  t.downRecovery = 5;
  t.quickRecovery = 3;
  cpu::BtlCom_CopyDummySettings(&slot);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kAirRecovery], 2);
  EXPECT_EQ(slot.dummySettings[cpu::dummy::kDownRecovery], 5);
  EXPECT_EQ(slot.quickRecoverySetting, 3);
  t = saved;
  g_BtlSetting = saved_mode;
}

// In a lesson the entry's stance goes through the tutorial manager's words;
// a stance that names a level stores it and leaves the outputs alone;
// without an entry the stored words play.
TEST_F(CpuAiTest, LessonOrdersOverrideTheStep) {
  ASSERT_TRUE(Load(kPushSkill));
  cpu::ComDummyWords words;
  int32_t level = -1;
  view.tutorial = true;
  view.lesson_words = &words;
  view.lesson_level = &level;
  view.lesson.entry = true;
  view.lesson.enemytype = 2;
  view.lesson.enemyguard = 1;
  Step();
  EXPECT_EQ(R().stickOut, 2);
  EXPECT_EQ(R().buttonOut, 0);
  EXPECT_EQ(R().guardDecision, 1);
  EXPECT_EQ(words.stick, 2);
  view.lesson.enemytype = 12;
  Step();
  EXPECT_EQ(level, 1);
  EXPECT_EQ(R().stickOut, 6);
  EXPECT_EQ(R().buttonOut, 2);
  view.lesson.enemytype = 255;
  view.lesson.enemyguard = 0;
  Step();
  EXPECT_EQ(R().stickOut, 2) << "255 keeps the words";
  view.lesson.entry = false;
  words = cpu::ComDummyWords{7, 9, 4, 0};
  Step();
  EXPECT_EQ(R().commandOut, 7);
  EXPECT_EQ(R().stickOut, 9);
  EXPECT_EQ(R().buttonOut, 4);
  // A lesson's recoveries: none without an entry.
  R().recoveryReroll = 1;
  R().RecoveryReroll(view);
  EXPECT_EQ(R().airRecoveryChoice, 0);
  EXPECT_EQ(R().quickRecoveryChoice, 0);
}

// In a lesson the controller plays the manager's current entry: its stance
// goes into the manager's control words and out as the fighter's stick,
// and its guard order decides what the opponent guards. No entry: the
// stored words play and everything is guarded.
TEST_F(CpuAiTest, TheControllerPlaysTheLessonManagersEntry) {
  ASSERT_TRUE(cpu::BtlCom_GetSlot(battle::BtlState(), 0)->LoadComFile(&vm, kPushSkill, static_cast<int32_t>(std::strlen(kPushSkill))));
  const CBtlSetting saved_mode = g_BtlSetting;
  tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  PLAYER_DATA& body = BtlState().PlayerData[0];
  body.Reset(0);
  body.control_kind = 1;
  g_BtlSetting.game_mode = 4;
  tutorial::TutorialLessonEntry entry;
  entry.enemytype = 1;  // jump
  entry.enemyguard = 2;
  manager.SetCurrentEntry(&entry);
  cpu::CpuController controller{battle::BtlState()};
  int32_t direction = 0, buttons = 0;
  controller.Think(&body, &direction, &buttons);
  EXPECT_EQ(direction, 8);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(manager.dummyControl.stick, 8);
  EXPECT_EQ(manager.dummyControl.guard, 1);
  // By the jumping stance only what can be guarded in the air is.
  PLAYER_DATA& attacker = BtlState().PlayerData[1];
  attacker.Reset(0);
  Mrv6AttackBlock attack;
  Mrv6Frame attack_frame;
  attack_frame.attack = &attack;
  attacker.frame = &attack_frame;
  attack.atgd = 0x1;
  EXPECT_FALSE(controller.FilterGuard(&body, &attacker));
  attack.atgd = 0x2;
  EXPECT_TRUE(controller.FilterGuard(&body, &attacker));
  manager.Reset();
  manager.dummyControl = tutorial::TutorialDummyControl{-1, 2, 4, 0};
  controller.Think(&body, &direction, &buttons);
  EXPECT_EQ(direction, 2) << "no entry: the stored words";
  EXPECT_EQ(buttons, 4);
  attack.atgd = 0x1;
  EXPECT_TRUE(controller.FilterGuard(&body, &attacker));
  manager.dummyControl = tutorial::TutorialDummyControl{};
  attacker.frame = nullptr;
  attacker.Reset(0);
  body.Reset(0);
  g_BtlSetting = saved_mode;
}

// The controller reads the mode of the battle it plays, not the menus'
// words: in a lesson fought in a record of its own, while the menus' words
// say versus, the lesson's jumping stance still decides what the opponent
// guards (only what can be guarded in the air).
TEST_F(CpuAiTest, TheControllerReadsTheModeOfTheBattleItPlays) {
  const CBtlSetting saved_mode = g_BtlSetting;
  g_BtlSetting.game_mode = 1;
  tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  tutorial::TutorialLessonEntry entry;
  entry.enemytype = 1;  // jump
  entry.enemyguard = 2;
  manager.SetCurrentEntry(&entry);
  {
    const auto own = std::make_unique<BattleState>(HeadlessHosts());
    ASSERT_TRUE(cpu::BtlCom_GetSlot(*own, 0)->LoadComFile(&vm, kPushSkill, static_cast<int32_t>(std::strlen(kPushSkill))));
    PLAYER_DATA& body = own->PlayerData[0];
    body.Reset(0);
    body.control_kind = 1;
    PLAYER_DATA& attacker = own->PlayerData[1];
    attacker.Reset(0);
    Mrv6AttackBlock attack{};
    Mrv6Frame attack_frame{};
    attack_frame.attack = &attack;
    attacker.frame = &attack_frame;
    attack.atgd = 0x1;
    cpu::CpuController controller{*own};
    EXPECT_TRUE(controller.FilterGuard(&body, &attacker)) << "a versus battle: no lesson rules";
    BtlSetting(*own).game_mode = 4;
    EXPECT_FALSE(controller.FilterGuard(&body, &attacker)) << "the lesson's stance guards only in the air";
    attack.atgd = 0x2;
    EXPECT_TRUE(controller.FilterGuard(&body, &attacker));
    attacker.frame = nullptr;
    attacker.Reset(0);
    body.Reset(0);
    cpu::BtlCom_ReleaseAll(*own);
  }
  manager.Reset();
  g_BtlSetting = saved_mode;
}

// A controller built for one battle reads that battle's settings while
// another battle is the process's: the lesson rules follow its own mode.
TEST_F(CpuAiTest, TheControllerReadsTheSettingsOfTheBattleItIsBuiltFor) {
  tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  tutorial::TutorialLessonEntry entry;
  entry.enemytype = 1;  // jump
  entry.enemyguard = 2;
  manager.SetCurrentEntry(&entry);
  const int32_t saved_mode = BtlSetting().game_mode;
  BtlSetting().game_mode = 1;
  const auto lesson = std::make_unique<BattleState>(HeadlessHosts());
  BtlSetting(*lesson).game_mode = 4;
  // Each battle's CPU slots are its own: both load the AI.
  for (BattleState* battle : {&BtlState(), lesson.get()})
    ASSERT_TRUE(cpu::BtlCom_GetSlot(*battle, 0)->LoadComFile(&vm, kPushSkill, static_cast<int32_t>(std::strlen(kPushSkill))));
  PLAYER_DATA& body = BtlState().PlayerData[0];
  body.Reset(0);
  body.control_kind = 1;
  PLAYER_DATA& attacker = BtlState().PlayerData[1];
  attacker.Reset(0);
  Mrv6AttackBlock attack{};
  Mrv6Frame attack_frame{};
  attack_frame.attack = &attack;
  attacker.frame = &attack_frame;
  attack.atgd = 0x1;
  cpu::CpuController in_lesson{*lesson};
  cpu::CpuController in_versus{BtlState()};
  EXPECT_FALSE(in_lesson.FilterGuard(&body, &attacker)) << "its battle is a lesson: only what can be guarded in the air";
  EXPECT_TRUE(in_versus.FilterGuard(&body, &attacker)) << "the process's battle is versus: no lesson rules";
  attacker.frame = nullptr;
  attacker.Reset(0);
  body.Reset(0);
  cpu::BtlCom_ReleaseAll(battle::BtlState());
  cpu::BtlCom_ReleaseAll(*lesson);
  BtlSetting().game_mode = saved_mode;
  manager.Reset();
}

// The reversal: on a frame the computer's fighter may act, the code its
// scripts set (or, in a lesson, the opponent's waiting reversal) becomes
// its command output, once; the battle's forced-command step then enters
// the entry with its direction. While the fighter may not act it waits; a
// code that names no command is dropped.
TEST_F(CpuAiTest, TheReversalIsEnteredOnAFreeFrameOnce) {
  cpu::CBtlCom& slot0 = *cpu::BtlCom_GetSlot(battle::BtlState(), 0);
  ASSERT_TRUE(slot0.LoadComFile(&vm, kPushSkill, static_cast<int32_t>(std::strlen(kPushSkill))));
  const CBtlSetting saved_mode = g_BtlSetting;
  PLAYER_DATA& body = BtlState().PlayerData[0];
  body.Reset(0);
  body.control_kind = 1;
  cpu::CpuController controller{battle::BtlState()};
  int32_t direction = 0, buttons = 0;
  const auto think = [&] { controller.Think(&body, &direction, &buttons); };
  constexpr int32_t kLunge = 1 * 100000 + (6 + 1) * 1000;
  slot0.reader->reversalCode = kLunge;
  think();
  EXPECT_NE(slot0.commandOut, kLunge) << "reeling: not yet";
  EXPECT_EQ(slot0.reader->reversalCode, kLunge);
  Mrv6Frame free_frame;
  body.frame = &free_frame;
  body.moveable.time = 9999;
  body.moveable.value = 1;
  think();
  EXPECT_EQ(slot0.commandOut, kLunge);
  EXPECT_EQ(slot0.reader->reversalCode, 0);
  think();
  EXPECT_NE(slot0.commandOut, kLunge) << "once";
  slot0.reader->reversalCode = 7;
  think();
  EXPECT_NE(slot0.commandOut, 7);
  EXPECT_EQ(slot0.reader->reversalCode, 0);

  // A lesson: the opponent's waiting reversal gives the lesson's command.
  g_BtlSetting.game_mode = 4;
  g_BtlSetting.SetMainSide(0);
  tutorial::CTutorialChara set;
  set.Info().lessons.emplace_back();
  set.Info().lessons[0].reversal_bound = kLunge;
  tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  manager.Reset(&set, tutorial::kLessonKindTutorial);
  manager.MarkReversalBound();
  think();
  EXPECT_NE(slot0.commandOut, kLunge) << "the player's own side takes no lesson reversal";
  EXPECT_EQ(manager.Round().pending_reversal, 1);
  body.side = 1;
  think();
  EXPECT_EQ(slot0.commandOut, kLunge);
  EXPECT_EQ(manager.Round().pending_reversal, 0);
  manager.Reset();
  body.frame = nullptr;
  body.Reset(0);
  g_BtlSetting = saved_mode;
}

// Lesson AI files ask which step the lesson is at; outside their own
// functions, and after the manager's reset, the answer is 0.
TEST_F(CpuAiTest, LessonAiFilesReadTheLessonsStep) {
  ASSERT_TRUE(Load(kPushSkill));
  tutorial::TutorialManager().SetStepIndex(3);
  RunWithReader("::sp <- BCom.Tutorial_GetSkillPos();");
  EXPECT_EQ(RootInt("sp"), 3);
  const std::string outside = "::sp <- BCom.Tutorial_GetSkillPos();";
  ASSERT_TRUE(RunScriptBuffer(vm.GetVM(), outside.data(), static_cast<int32_t>(outside.size())));
  EXPECT_EQ(RootInt("sp"), 0);
  tutorial::TutorialManager().Reset();
  RunWithReader("::sp <- BCom.Tutorial_GetSkillPos();");
  EXPECT_EQ(RootInt("sp"), 0);
}

// Resetting the training settings writes the defaults over the block but
// keeps the choices a reset leaves alone.
TEST(TrainingSettings, ResetWritesTheDefaultsAndKeepsTheKeptChoices) {
  training::CBtlTrainingSetting setting;
  training::TrainingSettingsBlock& b = setting.block;
  b.tag = 0;
  b.dummyStatus = 2;
  b.allBoundRecovery = 4;
  b.cpuLevel = 4;
  b.enemyDefTypeRate = 10;
  b.work[100] = 7;
  b.slotEnable[9] = 1;
  b.gaugeValue[1] = 5;
  b.changeBgm = 12;
  b.rankMatchStandbyStop = 1;
  b.fervorMode = 2;
  setting.menuContext = 2;
  setting.menuCursor = 6;
  setting.guardReactionChoice[2] = 1;
  setting.ResetSettings();
  EXPECT_EQ(b.version, 5);
  EXPECT_EQ(b.tag, 512);
  EXPECT_EQ(b.dummyStatus, 0);
  EXPECT_EQ(b.allBoundRecovery, -1);
  EXPECT_EQ(b.cpuLevel, 2);
  EXPECT_EQ(b.guardGaugeMode, 3);
  EXPECT_EQ(b.enemyDefTypeRate, 50);
  EXPECT_EQ(b.guardShieldHitRate, 100);
  EXPECT_EQ(b.quickRestartSet, 1);
  EXPECT_EQ(b.work[100], 0);
  EXPECT_EQ(b.slotEnable[9], 0);
  EXPECT_EQ(b.gaugeValue[1], 5) << "kept";
  EXPECT_EQ(b.changeBgm, 12) << "kept";
  EXPECT_EQ(b.rankMatchStandbyStop, 1) << "kept";
  EXPECT_EQ(b.fervorMode, 2) << "kept";
  EXPECT_EQ(setting.menuContext, 2) << "kept";
  EXPECT_EQ(setting.menuCursor, 0);
  EXPECT_EQ(setting.guardReactionChoice[2], 0);
}

TEST(TrainingMenu, NamesListTextsAndPageLengths) {
  const struct {
    std::string text;
    const char* name;
    bool differs;
  } names[] = {{"Mv_Neppa", "Mv_Neppa", false}, {"Mv_Neppa", "Mv_Nepp", true}, {"", "", false},
               {"", nullptr, false},            {"a", nullptr, true},         {std::string("a\0b", 3), "a", true}};
  for (const auto& n : names) EXPECT_EQ(training::NameDiffers(n.text, n.name), n.differs) << n.text;

  training::CBtlTrainingMenu menu;
  EXPECT_EQ(menu.GetListText(0), nullptr) << "no table yet";
  menu.SetListTexts({"STAND", "", "A TEXT MUCH LONGER THAN TWENTY-THREE BYTES"});
  menu.SetListTexts2({"JUMP"});
  EXPECT_STREQ(menu.GetListText(0), "STAND");
  EXPECT_EQ(menu.GetListText(1), nullptr) << "an empty text";
  EXPECT_STREQ(menu.GetListText(2), "A TEXT MUCH LONGER THAN");
  EXPECT_EQ(menu.GetListText(3), nullptr);
  EXPECT_EQ(menu.GetListText(-1), nullptr);
  EXPECT_STREQ(menu.GetListText2(0), "JUMP");
  EXPECT_EQ(menu.GetListText2(1), nullptr);
  menu.pageItems[3].resize(12);
  menu.pageItems[0].resize(18);
  menu.page = 3;
  EXPECT_EQ(menu.GetListCount(-1), 12) << "the current page";
  EXPECT_EQ(menu.GetListCount(0), 18);
  EXPECT_EQ(menu.GetListCount(7), 0);
}

// The picker starts closed with no default entry and "cancelled" set; it
// opens with the current entry as the sixth of 13 rows when it can, and not
// at all on an empty list.
TEST(TrainingMenu, ValuePickerStartsClosedAndOpensAroundTheCurrentEntry) {
  training::TrainingValuePicker picker;
  EXPECT_EQ(picker.state, 0);
  EXPECT_EQ(picker.firstFrame, 1);
  EXPECT_EQ(picker.isOpen, 0);
  EXPECT_EQ(picker.defaultIndex, -1);
  EXPECT_EQ(picker.cancelled, 1);
  EXPECT_EQ(picker.mode, 0);
  picker.Open(0, 1);
  EXPECT_EQ(picker.isOpen, 0) << "an empty list";
  picker.SetTitle("DELAY");
  const struct {
    int32_t count, current, top;
  } cases[] = {{30, 20, 15}, {30, 28, 17}, {30, 2, 0}, {10, 7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << "/" << c.current);
    picker.Clear();
    picker.isOpen = 0;
    picker.SetEntries(std::vector<std::string>(static_cast<size_t>(c.count), "x"));
    picker.Open(c.current, 1);
    EXPECT_EQ(picker.isOpen, 1);
    EXPECT_EQ(picker.state, 1);
    EXPECT_EQ(picker.cursor, c.current);
    EXPECT_EQ(picker.result, c.current);
    EXPECT_EQ(picker.mode, 1);
    EXPECT_EQ(picker.top, c.top);
  }
  picker.Open(3, 0);
  EXPECT_EQ(picker.cursor, 7) << "already open";
  picker.Clear();
  EXPECT_TRUE(picker.title.empty());
  EXPECT_TRUE(picker.entries.empty());
  EXPECT_EQ(&training::ValuePicker(), &training::ValuePicker());
}

// Opening fades in over seven frames; the cursor wraps at both ends (a page
// move stops on the first or last entry, so the next one wraps), scrolls to
// keep the cursor shown, and decide or cancel fade the picker out with its
// result ready.
TEST(TrainingMenu, ValuePickerMovesWrapsAndClosesWithItsResult) {
  training::TrainingValuePicker picker;
  audio::SoundCallLog sounds;
  picker.SetEntries(std::vector<std::string>(20, "x"));
  picker.Open(0, 0);
  int32_t frames = 0;
  while (picker.state == 1 && frames < 20) {
    picker.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(picker.alpha, 255);
  EXPECT_TRUE(sounds.Elements(audio::SoundCall::kStartAtOnce).empty()) << "no sound while opening";
  struct Step {
    const char* what;
    int32_t direction;
    int32_t cursor;
    int32_t top;  // -1: not checked
  };
  const Step steps[] = {
      {"up on the first entry: the last, with the last 13 shown", 8, 19, 7},
      {"right on the last entry wraps to the first in one step", 6, 0, 0},
      {"a page down: 13 entries, the cursor shown (top raised to cursor - 11)", 6, 13, 2},
      {"left stops on the first entry", 4, 0, -1},
      {"left again wraps to the last", 4, 19, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    picker.inputDirection = step.direction;
    picker.Update();
    EXPECT_EQ(picker.cursor, step.cursor);
    if (step.top >= 0) {
      EXPECT_EQ(picker.top, step.top);
    }
  }
  EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce),
            std::vector<int32_t>(5, training::TrainingValuePicker::kSeMove));
  // Button 0 walks to the default entry.
  picker.defaultIndex = 4;
  picker.inputDefault = 1;
  picker.Update();
  EXPECT_EQ(picker.cursor, 4);
  // Cancel keeps the starting index as the result.
  picker.inputCancel = 1;
  picker.Update();
  EXPECT_EQ(picker.state, 3);
  EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce).back(), training::TrainingValuePicker::kSeCancel);
  for (int32_t i = 0; i < 10 && picker.isOpen != 0; ++i) picker.Update();
  EXPECT_EQ(picker.isOpen, 0);
  EXPECT_EQ(picker.resultReady, 1);
  EXPECT_EQ(picker.cancelled, 1);
  EXPECT_EQ(picker.result, 0);
  // Decide takes the cursor.
  picker.Open(2, 0);
  while (picker.state == 1) picker.Update();
  picker.inputDirection = 2;
  picker.Update();
  picker.inputDecide = 1;
  picker.Update();
  EXPECT_EQ(picker.cancelled, 0);
  EXPECT_EQ(picker.result, 3);
  EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce).back(), training::TrainingValuePicker::kSeDecide);
}

// A character's entry with a common entry's key replaces its text or, as
// "del", removes it (a second "del" does nothing); new keys follow the
// common ones. The command code packs the key and decodes it back.
TEST(TrainingMenu, CommandListMergesByKeyAndCodesRoundTrip) {
  training::TrainingCommandList& list = training::CommandList();
  list = training::TrainingCommandList{};
  EXPECT_EQ(list.owner, -1);
  EXPECT_EQ(training::TrainingCommandList_IndexOfText("guard"), 0) << "empty list";
  EXPECT_EQ(training::TrainingCommandList_FindByText(nullptr), nullptr);
  training::TrainingCommandList_Merge({10, "jab", -1, 0});
  training::TrainingCommandList_Merge({11, "guard", 4, 2});
  training::TrainingCommandList_Merge({12, "throw", -1, 0});
  training::TrainingCommandList_Merge({11, "back guard", 4, 2});
  training::TrainingCommandList_Merge({12, "del", -1, 0});
  training::TrainingCommandList_Merge({12, "del", -1, 0});
  training::TrainingCommandList_Merge({13, "del", -1, 0});
  training::TrainingCommandList_Merge({14, "special", 6, 1});
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[1].text, "back guard");
  EXPECT_EQ(list.entries[2].cmdnum, 14);
  EXPECT_EQ(training::CommandList_Find(12, -1, 0), nullptr);
  ASSERT_NE(training::CommandList_Find(11, 4, 2), nullptr);
  EXPECT_EQ(training::TrainingCommandList_IndexOfText("special"), 2);
  EXPECT_EQ(training::TrainingCommandList_IndexOfText("missing"), 0);
  EXPECT_EQ(training::TrainingCommandList_FindByText("jab"), &list.entries[0]);
  const int32_t code = training::TrainingCommand_Code(11, 4, 2);
  EXPECT_EQ(code, 1105002);
  int32_t cmdnum = 0, stick = 0, flags = 0;
  training::TrainingCommand_Decode(code, &cmdnum, &stick, &flags);
  EXPECT_EQ(training::CommandList_Find(cmdnum, stick, flags), training::CommandList_Find(11, 4, 2));
  training::TrainingCommand_Decode(training::TrainingCommand_Code(11, 4, 1000), &cmdnum, &stick, &flags);
  EXPECT_NE(flags, 1000) << "flags of 1000 or more do not survive the packing";
  list = training::TrainingCommandList{};
}

TEST(TrainingMenu, StateSlotRequestsWaitForTheOnePending) {
  training::Training_ClearStateRequest();
  training::Training_RequestStateSave();
  training::Training_RequestStateLoad();
  EXPECT_EQ(training::StateSlot().stateRequest, 1) << "a save is pending";
  EXPECT_EQ(training::StateSlot().stateRequestNew, 1);
  EXPECT_FALSE(training::Training_HasStoredState(battle::BtlState()));
  EXPECT_FALSE(training::Training_IsStateBusy());
  training::Training_ClearStateRequest();
  training::Training_RequestStateLoad();
  EXPECT_EQ(training::StateSlot().stateRequest, 2);
  training::Training_ClearStateRequest();
  EXPECT_EQ(training::StateSlot().stateRequest, 0);
}

// Lying at the end of a knock-down, the quick get-up presses A (backwards
// for choice 2) once its timer reads 1; no chance, no press.
TEST_F(CpuAiTest, QuickGetUpPressesAOnItsTimer) {
  ASSERT_TRUE(Load(kPushSkill));
  Step();
  R().quickRecoveryChoice = 2;
  R().quickRecoveryDelay = 0;
  Step();
  EXPECT_EQ(R().quickRecoveryDelay, 0);
  EXPECT_EQ(R().stickOut, 6);
  view.quick_recovery_chance = true;
  int32_t pair[2] = {-1, -1};
  bool handed = false;
  view.get_up_pair = pair;
  view.get_up_pair_set = &handed;
  Step();
  EXPECT_EQ(R().quickRecoveryDelay, 1);
  EXPECT_EQ(R().buttonOut & 1, 1);
  EXPECT_EQ(R().stickOut, 4);
  EXPECT_TRUE(handed);
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 4);
  // Choice 3 waits a drawn time: 2 or 3 frames counting down, or -1 to -3
  // counting up to a new draw.
  R().quickRecoveryChoice = 3;
  R().quickRecoveryDelay = 0;
  Step();
  EXPECT_TRUE((R().quickRecoveryDelay >= 2 && R().quickRecoveryDelay <= 3) ||
              (R().quickRecoveryDelay >= -3 && R().quickRecoveryDelay <= -1))
      << R().quickRecoveryDelay;
}

// Resetting the CPUs also lets go of what they held in the players' input
// records: nothing pressed, no direction pressed or released.
TEST(CpuSlots, ResetAllReadersLetsGoOfThePlayersInput) {
  uint8_t* rec = BtlState().PlayerData[1].input_a;
  InputRecord_SetDirection(rec, 6);
  InputRecord_SetButtons(rec, 3);
  cpu::BtlCom_GetSlot(battle::BtlState(), 1)->stickOut = 6;
  BtlState().PlayerData[1].guard_work2 = 1;
  cpu::BtlCom_ResetAllReaders(battle::BtlState());
  EXPECT_EQ(BtlState().PlayerData[1].guard_work2, 0) << "the byte a guard or bound status clears";
  EXPECT_EQ(InputRecord_Word(rec, 0), 0u);
  EXPECT_EQ(InputRecord_Word(rec, 1), 0u);
  EXPECT_EQ(InputRecord_Word(rec, 2) >> 24, 255u);
  EXPECT_EQ(InputRecord_Word(rec, 3) >> 24, 255u);
  EXPECT_EQ(cpu::BtlCom_GetSlot(battle::BtlState(), 1)->stickOut, 0);
  EXPECT_EQ(cpu::BtlCom_GetSlot(battle::BtlState(), 1)->commandOut, -1);
  InputRecord_Reset(rec);
}

// The training dummy's guard filter: guarding by height lets only what the
// dummy's stance can guard through (the shield widens it); the random guard
// lets its rate of attacks through; outside training everything passes.
TEST(CpuGuardFilters, TrainingDummyByHeightAndAtRandom) {
  int32_t settings[12] = {};
  cpu::ComFighterView free_view;
  free_view.moveable = true;
  EXPECT_TRUE(cpu::TrainingDummy_FilterGuard(settings, free_view, 0, 0, 0, 0)) << "not in training";
  settings[cpu::dummy::kEnabled] = 1;
  settings[cpu::dummy::kDefense] = 2;
  struct Case {
    int32_t status, pos_kind, shield;
    uint32_t bits;
    bool guards;
  };
  const Case cases[] = {
      {0, 2, 0, 0x1, true},   // standing stance: a crouching fighter is taken as standing
      {0, 0, 0, 0x4, false},  // a low-only attack against the standing stance
      {2, 0, 0, 0x4, true},   // the crouching stance guards it
      {2, 0, 0, 0x1, false},
      {1, 1, 0, 0x2, true},   // in the air, by the air bit
      {0, 0, 1, 0x10, true},  // the shield's standing bit
      {3, 0, 0, 0x0, true},   // stance 3: the CPU's own choice, no filter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.bits);
    settings[cpu::dummy::kStatus] = c.status;
    settings[cpu::dummy::kGuardShield] = c.shield;
    EXPECT_EQ(cpu::TrainingDummy_FilterGuard(settings, free_view, c.pos_kind, c.bits, 0, 0), c.guards);
  }
  settings[cpu::dummy::kDefense] = 1;
  settings[cpu::dummy::kStatus] = 0;
  settings[cpu::dummy::kDefenseType] = 2;
  for (int32_t rate : {0, 30, 100}) {
    SCOPED_TRACE(rate);
    settings[cpu::dummy::kGuardSwitchFail] = rate;
    RandSeed(1, 9);
    int passed = 0;
    for (int i = 0; i < 1000; ++i) passed += cpu::TrainingDummy_FilterGuard(settings, free_view, 0, 1, 0, 0);
    EXPECT_NEAR(passed / 1000.0, rate / 100.0, 0.05);
  }
  // In guard stun only a switch between high and low can fail, two times in
  // three at a rate of 0.
  cpu::ComFighterView guarding;
  guarding.in_stun = guarding.in_guard_stun = true;
  settings[cpu::dummy::kGuardSwitchFail] = 0;
  int kept_high = 0, kept_low = 0;
  for (int i = 0; i < 1000; ++i) {
    kept_high += cpu::TrainingDummy_FilterGuard(settings, guarding, 0, 1, 0, 1);
    kept_low += cpu::TrainingDummy_FilterGuard(settings, guarding, 0, 1, 0, 2);
  }
  EXPECT_EQ(kept_high, 1000);
  EXPECT_NEAR(kept_low / 1000.0, 0.34, 0.05);
}

// In the battle the filter is handed the guard the attack allows: a dummy
// standing in guard stun against a low-only attack would have to switch to
// a crouching guard, which fails two times in three at a switch-failure
// setting of 0; against an attack it can block standing it never fails.
TEST_F(CpuAiTest, TrainingGuardSwitchIsTheGuardTheAttackAllows) {
  const std::string empty_file = "global_com_tmp <- {};";
  ASSERT_TRUE(cpu::BtlCom_GetSlot(battle::BtlState(), 0)->LoadComFile(&vm, empty_file.data(), static_cast<int32_t>(empty_file.size())));
  PLAYER_DATA& dummy = BtlState().PlayerData[0];
  PLAYER_DATA& attacker = BtlState().PlayerData[1];
  dummy.Reset(0);
  attacker.Reset(0);
  dummy.control_kind = 1;
  dummy.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 1;
  dummy.guard_rec.words[CHARA_STATUS_REC::kGuardMarker] = 1;
  Mrv6StateBlock standing;
  Mrv6Frame dummy_frame;
  dummy_frame.state = &standing;
  dummy.frame = &dummy_frame;
  Mrv6AttackBlock attack;
  Mrv6Frame attack_frame;
  attack_frame.attack = &attack;
  attacker.frame = &attack_frame;
  int32_t* settings = cpu::BtlCom_GetSlot(battle::BtlState(), 0)->dummySettings;
  settings[cpu::dummy::kEnabled] = 1;
  settings[cpu::dummy::kDefenseType] = 2;
  cpu::CpuController controller{battle::BtlState()};
  RandSeed(1, 11);  // the training draws' generator, as the game seeds it at start-up
  struct Case {
    int32_t guard_bits;
    int32_t kind;
    double guarded;
  };
  const Case cases[] = {{0x4, kGuardCrouch, 0.34}, {0x1, kGuardStand, 1.0}, {0x5, kGuardStand, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guard_bits);
    attack.atgd = c.guard_bits;
    ASSERT_EQ(Chara_GetGuardKindForAttack(BtlState(), &dummy, 0, Chara_GetFrameAttrFlags(&attacker)), c.kind);
    int guarded = 0;
    for (int i = 0; i < 600; ++i) guarded += controller.FilterGuard(&dummy, &attacker);
    EXPECT_NEAR(guarded / 600.0, c.guarded, 0.06);
  }
  dummy.frame = attacker.frame = nullptr;
  dummy.Reset(0);
  attacker.Reset(0);
}

// Small helpers: a fighter on the ground (or without frame data) passes the
// posture check; a cleared pad snapshot reads as nobody at the pad; the move
// name reads "" for no move.
TEST(CpuHelpers, PostureCheckAndClearedSnapshot) {
  PLAYER_DATA& c = BtlState().PlayerData[2];
  c.Reset(0);
  EXPECT_TRUE(Chara_CheckPosKind(&c)) << "no frame data";
  c.as_pos_status.value = 1;
  c.as_pos_status.time = 5;
  EXPECT_TRUE(Chara_CheckPosKind(&c)) << "no frame data, whatever the override";
  c.as_pos_status.Clear();
  Mrv6StateBlock state;
  Mrv6Frame frame;
  frame.state = &state;
  c.frame = &frame;
  const struct {
    uint8_t posture;
    bool ground;
  } postures[] = {{0, true}, {1, false}, {2, true}, {3, false}};
  for (const auto& p : postures) {
    state.posture = p.posture;
    EXPECT_EQ(Chara_CheckPosKind(&c), p.ground) << int{p.posture};
  }
  // A running posture override wins over the frame's.
  c.as_pos_status.value = 1;
  c.as_pos_status.time = 5;
  state.posture = 0;
  EXPECT_FALSE(Chara_CheckPosKind(&c));
  c.frame = nullptr;
  c.Reset(0);

  CPadSnapshot snap;
  snap.source = &MainPadInput();
  snap.dir = snap.dir2 = 0x16;
  snap.buttons[3] = 1;
  snap.analogue[2] = 9;
  EXPECT_EQ(ClearPadSnapshot(&snap), &snap);
  EXPECT_EQ(snap.source, nullptr);
  EXPECT_EQ(snap.dir, 0xFFFF00u);
  EXPECT_EQ(snap.dir2, 0xFFFF00u);
  EXPECT_EQ(snap.buttons[3], 0);
  EXPECT_EQ(snap.analogue[2], 0);
  EXPECT_EQ(ClearPadSnapshot(nullptr), nullptr);

  c.move.name = "Mv_Neppa";
  EXPECT_STREQ(Chara_GetMoveName(&c), "Mv_Neppa");
  c.move.name.clear();
  EXPECT_STREQ(Chara_GetMoveName(&c), "");
  EXPECT_STREQ(Chara_GetMoveName(nullptr), "");
  c.Reset(0);
}

TEST(CpuGuardFilters, LessonGuardsWhatItsStanceCan) {
  cpu::ComLessonOrders lesson;
  cpu::ComFighterView view;
  EXPECT_TRUE(cpu::LessonDummy_CheckGuard(lesson, view, 0, 0)) << "no entry";
  lesson.entry = true;
  lesson.enemyguard = 2;
  lesson.enemytype = 2;
  EXPECT_TRUE(cpu::LessonDummy_CheckGuard(lesson, view, 0x4, 0));
  EXPECT_FALSE(cpu::LessonDummy_CheckGuard(lesson, view, 0x1, 0));
  EXPECT_TRUE(cpu::LessonDummy_CheckGuard(lesson, view, 0x1, 0x4));
  lesson.enemytype = 7;
  EXPECT_TRUE(cpu::LessonDummy_CheckGuard(lesson, view, 0, 0));
  lesson.enemyguard = 3;
  MasterRandSeed(4);
  int passed = 0;
  for (int i = 0; i < 400; ++i) passed += cpu::LessonDummy_CheckGuard(lesson, view, 0, 0);
  EXPECT_NEAR(passed / 400.0, 0.5, 0.08);
  view.in_guard_stun = true;
  EXPECT_TRUE(cpu::LessonDummy_CheckGuard(lesson, view, 0, 0)) << "a guard under way goes on";
}

}  // namespace

namespace {

// In training the battle's redraw of an undecided air recovery is one of
// the training's draws (indexed generator 1): the battle's own generator
// goes on as it would have. Outside training it is the battle's draw.
TEST_F(CpuAiTest, TheBattlesAirRecoveryRedrawIsATrainingDrawInTraining) {
  cpu::CBtlCom* a = cpu::BtlCom_GetSlot(battle::BtlState(), 0);
  const std::string five = SkillsScript(5);
  ASSERT_TRUE(a->LoadComFile(&vm, five.data(), static_cast<int32_t>(five.size())));
  battle::CBtlComDat_Reader* mirror = Btl_GetComDatReader(0);
  ASSERT_NE(mirror, nullptr);
  for (const int32_t training : {1, 0}) {
    a->dummySettings[0] = training;
    cpu::BtlCom_PushRecoveryChoices(battle::BtlState(), 0);
    EXPECT_EQ(mirror->settings[0], training) << "the battle's record follows the dummy's settings";
    std::vector<uint8_t> before(kRandStateImageSize), after(kRandStateImageSize);
    ASSERT_GT(SaveMasterRandState(before.data(), before.size()), 0);
    ComDat_DecideAirRecover(BtlState(), mirror);
    ASSERT_GT(SaveMasterRandState(after.data(), after.size()), 0);
    EXPECT_EQ(before == after, training == 1) << (training ? "a training draw" : "the battle's draw");
    EXPECT_NE(mirror->air_recover_choice, 0);
  }
  a->dummySettings[0] = 0;
  mirror->Reset();
}

// A fighter's quick get-up waits out the hold of the battle it fights in,
// not the current battle's.
TEST(CpuView, TheQuickGetUpWaitsOutTheHoldOfTheFightersBattle) {
  struct Getting : CHARA_DATA {
    uint8_t GetExist() const override { return 1; }
    int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
  } body;
  body.move.name = "Mv_Neppa";
  const auto own = std::make_unique<BattleState>(HeadlessHosts());
  const BtlHoldWords kept = BtlState().BtlHoldWords;
  BtlState().BtlHoldWords.replay_seek = 1;
  ASSERT_NE(BattleView(BtlState()).HoldKind(), 0);
  EXPECT_TRUE(cpu::ComViewOf(BattleView(*own), &body).quick_recovery_chance) << "the current battle is held";
  BtlState().BtlHoldWords = kept;
  own->BtlHoldWords.replay_seek = 1;
  EXPECT_FALSE(cpu::ComViewOf(BattleView(*own), &body).quick_recovery_chance) << "its battle is held";
}

}  // namespace

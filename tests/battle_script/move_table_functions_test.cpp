// The move table's move values, facing, and input and command checks, called
// from script with a fighter as the current character.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/battle_setup.h"
#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/input/command_check.h"
#include "battle/objects/effect_object.h"
#include "battle/objects/move_phase.h"
#include "battle/pc_gauge.h"
#include "battle_script/battle_script.h"
#include "battle_script/script_bindings.h"
#include "chardata/mrv6_file.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "core/script_handle.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

using namespace battle_script;

// Calls the move table and command table functions from script as one fighter and checks their
// answers and the fields they leave behind. SetUp makes a new battle VM, clears the shared stop
// list and status stack, and resets the fighter to side 0 with a full-sized input history. As
// evaluates an expression with that fighter as the current character, and Hold pushes frames of
// stick and button input for the command checks to search. Tests that need another current
// character push it themselves. A test that points the fighter or the shared state at a local
// object has to undo that before it ends, since TearDown runs after its locals are gone.
class MoveTableFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(Vm());
    StopTimeList_Clear(&BtlState().StopTimeList);
    BtlState().BtlStatusStack.Clear();
    fighter = std::make_unique<PLAYER_DATA>();
    fighter->Reset(0);
    fighter->input_history.entries.resize(InputHistory::kEntries);
  }
  void TearDown() override {
    // The stack is emptied before the fighter is destroyed, so no entry is left pointing at it.
    BtlState().BtlStatusStack.Clear();
    fighter.reset();
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleVm(); }
  int32_t As(const std::string& expr) { return EvalBattleScriptAs(fighter.get(), expr); }
  // Frames of input as the fighter's own (6 forward), pushed into its history.
  void Hold(int dir, uint32_t buttons, int frames) {
    // Each pass is one frame in the history, so the order of the Hold calls in a test is the order
    // of the command, oldest first.
    for (int i = 0; i < frames; ++i) {
      InputRecord_SetDirection(fighter->input_a, dir);
      InputRecord_SetButtons(fighter->input_a, buttons);
      InputHistory_Push(fighter.get(), 0);
    }
  }
  std::unique_ptr<PLAYER_DATA> fighter;
};

// Mode 0 sets the frame and mode 2 adds to it, and the answer is the frame afterwards. The calls
// build on each other: 5 - 3 gives 2, then 7 is set and stays through the calls that change
// nothing.
TEST_F(MoveTableFunctionsTest, FrameProcMovesFromTheCurrentFrame) {
  fighter->anim.frame = 5;
  EXPECT_EQ(As("BMvTbl.Frame_Proc(0, 2)"), 5);   // mode 2 with 0: no change
  EXPECT_EQ(As("BMvTbl.Frame_Proc(-3, 2)"), 2);
  EXPECT_EQ(As("BMvTbl.Frame_Proc(7, 0)"), 7);
  EXPECT_EQ(As("BMvTbl.Frame_Proc(-1, 0)"), 7);  // a negative frame stays
  EXPECT_EQ(As("BMvTbl.Frame_Proc(3, 1)"), 7);   // other modes change nothing
}

// SetVector writes the x value mirrored while the fighter faces left, and the flags choose which
// vector records receive it. Without a record flag it writes the normal one. Flags may be a number
// or an array of names.
TEST_F(MoveTableFunctionsTest, VectorsGoToTheRecordsTheFlagsName) {
  PLAYER_DATA& f = *fighter;
  f.muki = 1;  // facing left: x values are mirrored
  As("BMvTbl.SetVector({ x = 500 })");
  EXPECT_EQ(f.vec.words[0], -500);
  EXPECT_EQ(f.vec.words[4], -500) << "the x start";
  As("BMvTbl.SetVector({ x = 300, flags = 0x20000000 })");
  EXPECT_EQ(f.vec_c.words[0], -300);
  EXPECT_EQ(f.vec.words[0], -500) << "a named record alone";
  // 0xA0000000 is 0x80000000, the normal record, together with 0x20000000, the one that vec_c
  // holds, so both get -200.
  As("BMvTbl.SetVector({ x = 200, flags = 0xA0000000 })");
  EXPECT_EQ(f.vec_c.words[0], -200);
  EXPECT_EQ(f.vec.words[0], -200) << "with the normal bit too";
  // Done twice to show that "add" accumulates: 64 + 64 gives 128 in the bound record.
  As("BMvTbl.SetVector({ y = 64, flags = [\"add\", \"vec_Bound\"] })");
  As("BMvTbl.SetVector({ y = 64, flags = [\"add\", \"vec_Bound\"] })");
  EXPECT_EQ(f.vec_b.words[2], 128);
  EXPECT_EQ(f.vec_b.words[0], 0) << "x not given";
  As("BMvTbl.SetVector({ x = 7, flags = 0x18000002 })");  // kept and divided kept, not mirrored
  EXPECT_EQ(f.vec_d.words[0], 7);
  EXPECT_EQ(f.vec_e.words[0], 7);
  EXPECT_EQ(As("BMvTbl.GetVector({ flags = [\"vec_Bound\"] }).y"), 128);
  // Reading mirrors back, so the stored -200 is given as 200. With bit 0x2 set the value is read
  // as it is stored, just as the same bit kept the 7 unmirrored when writing.
  EXPECT_EQ(As("BMvTbl.GetVector({ flags = 0x20000000 }).x"), 200) << "read as the character faces";
  EXPECT_EQ(As("BMvTbl.GetVector({ flags = 0x20000002 }).x"), -200);
  EXPECT_EQ(As("BMvTbl.GetVector({}).x"), 200);
}

// Flag 1 asks for the opponent's position. It answers 0 while no opponent is set, and no flags
// means the fighter's own position.
TEST_F(MoveTableFunctionsTest, PositionsOfTheCharacterAndItsOpponent) {
  PLAYER_DATA& f = *fighter;
  PLAYER_DATA other;
  f.pos_x = 1280;
  other.pos_x = -640;
  other.pos_y = -128;
  EXPECT_EQ(As("BMvTbl.GetPosition({ flags = 1 }).x"), 0) << "set against nobody";
  f.opponent = &other;
  EXPECT_EQ(As("BMvTbl.GetPosition({}).x"), 1280);
  EXPECT_EQ(As("BMvTbl.GetPosition({ flags = 1 }).y"), -128);
  f.side = 1;
  // The start is the status record's StartPosition from the centre.
  f.status = new CHARA_STATUS{};
  f.status->words[CHARA_STATUS::kStartPosition] = 160;
  // The start distance is scaled by 128 to match the position units: 160 becomes 20480 for side 1.
  // Asking for it does not move the fighter.
  EXPECT_EQ(As("BMvTbl.MoveStartPosition()"), 160 * 128);
  EXPECT_EQ(f.pos_y, 0);
  // The opponent is a local of this test and is destroyed before the fighter, so the pointer is
  // taken back here.
  f.opponent = nullptr;
}

// A record handed out is an instance of this VM's record class, carrying its
// own copy: it reads, writes, clones and goes back in as any instance does,
// in a VM made again as in the first. A wrong argument still names itself.
TEST_F(MoveTableFunctionsTest, RecordsHandedOutAreInstancesOfTheirVmsClass) {
  // Each part that holds adds its own bit, so the sum also tells which one failed: 11 instead of
  // 15 would mean that the part worth 4, the copies being independent, did not hold. The bound
  // name has 44 characters, which the last part counts.
  const std::string script =
      "(function() { local p = BMvTbl.GetPosition({}); local q = BMvTbl.GetPosition({ flags = 0 });"
      "local c = clone p; c.x = 5; p.y = 3;"
      "local s = BtlMvStd.GetBoundStatus(); s.Name = \"a bound name long enough to live on the heap\";"
      "return (p instanceof BMvTbl.CCharaPosition ? 1 : 0) + (q instanceof BMvTbl.CCharaPosition ? 2 : 0)"
      " + (p.x == 1280 && q.x == 1280 && c.x == 5 && c.y == -64 && p.y == 3 && q.y == -64 ? 4 : 0)"
      " + (s.Name.len() == 44 ? 8 : 0); })()";
  // The second pass runs in a VM made at the end of the first, so a class object remembered from
  // the old VM would show up as a failure there.
  for (int vm = 0; vm < 2; ++vm) {
    fighter->pos_x = 1280;
    fighter->pos_y = -64;
    EXPECT_EQ(As(script), 15) << "VM " << vm;
    fighter->vec.words[0] = 0;
    // Hands a record that came from GetVector back to the setter, to show that a handed-out record
    // is accepted as an argument.
    As("BMvTbl.SetVector_CCharaVector(BMvTbl.GetVector({}), null)");
    EXPECT_EQ(As("(BMvTbl.SetVector({ x = 9 }), BMvTbl.GetVector({}).x)"), 9);
    // A record made by a script holds its own object; one handed out refuses a second.
    EXPECT_EQ(As("BMvTbl.CCharaPosition().x"), 0);
    // Calling the constructor again on a record that already carries its copy must be a script
    // error.
    EXPECT_EQ(As("BMvTbl.GetPosition({}).constructor()"), kScriptEvalFailed);
    EXPECT_EQ(As("BMvTbl.GetPosition(5).x"), kScriptEvalFailed);
    // sq_getlasterror pushes the error onto the VM stack, and sq_getstring only gives a pointer to
    // text the VM owns. The comparison therefore has to come before the pop.
    sq_getlasterror(Vm());
    const SQChar* error = "";
    sq_getstring(Vm(), -1, &error);
    EXPECT_STREQ(error, "GetPosition: argument 1: table expected, got integer");
    sq_pop(Vm(), 1);
    // The new VM has none of the tables, so they are bound again before the next pass, and the
    // status stack starts empty.
    BtlState().BtlStatusStack.Clear();
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(Vm());
  }
}

TEST_F(MoveTableFunctionsTest, MoveValues) {
  // The comma runs the setter first and gives the getter's value, so one expression both writes
  // and reads back. A rate of 10001 is out of range and reads back as 100, while 0 is accepted.
  EXPECT_EQ(As("(BMvTbl.SetMvDamageRateCorrect(10001), BMvTbl.GetMvDamageRateCorrect())"), 100);
  EXPECT_EQ(As("(BMvTbl.SetMvDamageRateCorrect(0), BMvTbl.GetMvDamageRateCorrect())"), 0);
  // Slot 7 is the last one that is kept; writing slot 8 does nothing and reading it gives 0.
  EXPECT_EQ(As("(BMvTbl.SetMoveCodeEx(7, 9), BMvTbl.GetMoveCodeEx(7))"), 9);
  EXPECT_EQ(As("(BMvTbl.SetMoveCodeEx(8, 9), BMvTbl.GetMoveCodeEx(8))"), 0);  // outside: nothing
  EXPECT_EQ(As("(BMvTbl.SetFinalize(4), BMvTbl.GetFinalizeCode())"), 4);
  EXPECT_EQ(fighter->move.finalize_flag, 1);
  EXPECT_EQ(As("BMvTbl.FromFinalize()"), 0);
  As("BMvTbl.SetDeleteMoveTable()");
  EXPECT_EQ(fighter->next_move.name, "...");
  EXPECT_EQ(fighter->next_move.keep_flag, 1);
  // The active fighter keeps its command serial; another character takes it.
  BtlState().BtlActiveFighter[0] = fighter.get();
  EXPECT_EQ(As("BMvTbl.SetCmdUniqueID(7)"), 0);
  // Outside the active slot the same call does take the 7. Emptying the slot also leaves no
  // pointer to this fighter in the shared state.
  BtlState().BtlActiveFighter[0] = nullptr;
  EXPECT_EQ(As("BMvTbl.SetCmdUniqueID(7)"), 7);
  // After -1 the next serial is 1, so 0 is not handed out.
  fighter->cmd_unique_id = -1;
  EXPECT_EQ(As("BMvTbl.GenarateCmdUniqueID()"), 1);
}

TEST_F(MoveTableFunctionsTest, PlayerValuesAndTheSpecialGauge) {
  // SetPP and AddPP work on script_values, and AddPP answers the new value: 40 - 15 is 25. Indexes
  // 64 and -1 are outside, so nothing is stored and 0 comes back.
  EXPECT_EQ(As("(BMvTbl.SetPP(2, 40), BMvTbl.GetPP(2))"), 40);
  EXPECT_EQ(As("BMvTbl.AddPP(2, -15)"), 25);
  EXPECT_EQ(fighter->script_values[2], 25);
  EXPECT_EQ(As("(BMvTbl.SetPP(64, 1), BMvTbl.GetPP(64))"), 0);  // outside: nothing
  EXPECT_EQ(As("BMvTbl.AddPP(-1, 3)"), 0);

  EXPECT_EQ(As("BMvTbl.PcGauge_Set(3)"), 0);  // not a table
  EXPECT_EQ(fighter->pc_gauge, nullptr);
  // The side is set before the gauge is made, so that the check on the gauge's own side below has
  // something other than 0 to find.
  fighter->side = 1;
  EXPECT_EQ(As("BMvTbl.PcGauge_Set({ type = _PCGaugeType_Marvek })"), 1);
  // The cast checks which kind of gauge was made. The object belongs to the fighter, and the
  // pointer must not be used after the next PcGauge_Set replaces it.
  auto* gauge = dynamic_cast<CBtlPCGauge_Marvek*>(fighter->pc_gauge);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->owner, fighter.get());
  EXPECT_EQ(gauge->side, 1);
  EXPECT_EQ(gauge->priority, 321);  // one above the cockpit
  // The update fetches the 25 that AddPP left in player value 2.
  gauge->Update();
  EXPECT_EQ(gauge->value, 25);
  // Any other type takes the gauge away.
  EXPECT_EQ(As("BMvTbl.PcGauge_Set({})"), 1);
  EXPECT_EQ(fighter->pc_gauge, nullptr);
}

// A turn also mirrors the stored directions left to right, so a held 3 becomes a 1. Setting the
// facing the fighter already has must not mirror again, and 10 turns it round whichever way it
// faces.
TEST_F(MoveTableFunctionsTest, SetMukiTurnsAndMirrorsTheStoredStick) {
  InputRecord_SetDirection(fighter->input_a, 3);
  InputRecord_SetDirection(fighter->input_b, 5);
  EXPECT_EQ(As("(BMvTbl.SetMuki(1), BMvTbl.GetMuki())"), 1);
  EXPECT_EQ(As("(BMvTbl.SetMuki(0), BMvTbl.GetMuki())"), -1);
  EXPECT_EQ(InputRecord_Word(fighter->input_a, 0) >> 24, 1u);  // mirrored once
  As("BMvTbl.SetMuki(0)");
  EXPECT_EQ(InputRecord_Word(fighter->input_a, 0) >> 24, 1u);  // no turn, no mirror
  As("BMvTbl.SetMuki(10)");
  // The second turn undoes the first: the 1 becomes a 3 and then a 1 again, and the facing is back
  // at -1. A neutral 5 does not survive this and reads 0 afterwards.
  As("BMvTbl.SetMuki(10)");
  EXPECT_EQ(As("BMvTbl.GetMuki()"), -1);
  EXPECT_EQ(InputRecord_Word(fighter->input_a, 0) >> 24, 1u);  // twice: restored
  EXPECT_EQ(InputRecord_Word(fighter->input_b, 0) >> 24, 0u);  // except a 5, now 0
}

// The answer grades the match: 255 when exactly the asked buttons are held, 100 when others are
// held as well, 1 when only some of them are, and 0 when none is. Asking for 0 means no button at
// all, so an empty hand gives 255 and any held button 100.
TEST_F(MoveTableFunctionsTest, CheckButtonHoldTable) {
  const struct {
    uint32_t held;
    int ask;
    int want;
  } cases[] = {
      {1 | 2, 3, 255}, {1 | 2 | 4, 3, 100}, {1, 3, 1}, {4, 3, 0}, {0, 0, 255}, {1, 0, 100},
  };
  for (const auto& c : cases) {
    InputRecord_SetButtons(fighter->input_a, c.held);
    EXPECT_EQ(As("BMvTbl.CheckButtonHold(" + std::to_string(c.ask) + ")"), c.want) << c.held << " " << c.ask;
  }
  // A stopped fighter reads nothing.
  InputRecord_SetButtons(fighter->input_a, 3);
  // Buttons 3 are held and asked for, which would answer 255; the stop alone makes it 0.
  fighter->stop_id = 5;
  Btl_SetStopTimeAll(&BtlState().StopTimeList, 30);
  StopTimeList_Update(&BtlState().StopTimeList);
  EXPECT_EQ(As("BMvTbl.CheckButtonHold(3)"), 0);
}

// Facing left (for the command checks, which need a pattern table), the
// list's directions are the fighter's own: it holds its own back (4), which
// the history keeps as the screen's 6, and "4" finds it. Facing right the
// list is taken as it stands.
TEST_F(MoveTableFunctionsTest, CheckLastStickMirrorsTheListWhenFacingLeft) {
  // An empty pattern table is enough for the check to run. It is a local, so the pointer to it is
  // cleared at the end of the test.
  chardata::Mrv6DataList patterns;
  fighter->anim.patterns = &patterns;
  fighter->muki = fighter->muki_req = 1;
  Hold(4, 0, 1);
  EXPECT_EQ(As("BMvTbl.CheckLastStick(\"4\")"), 0);
  EXPECT_EQ(As("BMvTbl.CheckLastStick(\"6\")"), -1);
  // Only the facing changes and no new input is pushed. The same history entry, the screen's 6,
  // now has to match "6" and no longer "4".
  fighter->muki = fighter->muki_req = 0;
  EXPECT_EQ(As("BMvTbl.CheckLastStick(\"6\")"), 0) << "facing right nothing is mirrored";
  EXPECT_EQ(As("BMvTbl.CheckLastStick(\"4\")"), -1);
  fighter->anim.patterns = nullptr;
}

// While the stop list stops everyone, a fighter reads no input; an effect
// object that moves through stops (its object flags) still reads its own.
TEST_F(MoveTableFunctionsTest, AStopExemptEffectObjectStillReadsItsInput) {
  // The effect and the fighter hold the same buttons under the same stop, so the object flag is
  // the only thing that changes between the two checks of the effect. Setting it on the fighter
  // must make no difference.
  auto effect = std::make_unique<PL_EFFECT>();
  effect->object_no = 1;
  effect->stop_id = 6;
  InputRecord_SetButtons(effect->input_a, 3);
  fighter->stop_id = 5;
  Btl_SetStopTimeAll(&BtlState().StopTimeList, 30);
  StopTimeList_Update(&BtlState().StopTimeList);
  EXPECT_EQ(EvalBattleScriptAs(effect.get(), "BMvTbl.CheckButtonHold(3)"), 0) << "stopped like everyone";
  effect->object_flags = 0x10000000u;
  EXPECT_EQ(EvalBattleScriptAs(effect.get(), "BMvTbl.CheckButtonHold(3)"), 255);
  InputRecord_SetButtons(fighter->input_a, 3);
  fighter->object_flags = 0x10000000u;
  EXPECT_EQ(As("BMvTbl.CheckButtonHold(3)"), 0) << "a fighter is never exempt";
  StopTimeList_Clear(&BtlState().StopTimeList);
}

// Ten neutral frames and then 2, 3 and 6 with the A button make up 236A. The tests after it ask
// the same history in different ways.
TEST_F(MoveTableFunctionsTest, CommandChecksReadTheHistory) {
  Hold(5, 0, 10);
  Hold(2, 0, 1);
  Hold(3, 0, 1);
  Hold(6, 1, 1);
  EXPECT_EQ(As("BMvTbl.CheckCommandString(\"236A\")"), 1);
  // The command check answers the place in the list counted from 1, with 0 for no match, so the
  // second entry gives 2.
  EXPECT_EQ(As("BMvTbl.CheckCommandString([\"214A\", \"236A\"])"), 2);
  EXPECT_EQ(As("BMvTbl.CheckCommandString({ command = \"214A\" })"), 0);
  // The stick check counts from 0 instead and answers -1 for no match, so here the second entry
  // gives 1. A single stick that is found gives 0, as the 2 from two frames ago does below.
  EXPECT_EQ(As("BMvTbl.CheckLastStick([\"3\", \"6\"])"), 1);
  EXPECT_EQ(As("BMvTbl.CheckLastStick({ stick = \"2\" })"), 0);
  EXPECT_EQ(As("BMvTbl.CheckLastStick(\"8\")"), -1);
  EXPECT_EQ(As("BMvTbl.CheckStickHoldFrameKeyBuffer(0x8, 1)"), 1);  // the 3 of a frame ago
  EXPECT_EQ(As("BMvTbl.CheckStickHoldFrameKeyBuffer(0x4, 2)"), 1);  // the 2 before it
  EXPECT_EQ(As("BMvTbl.CheckButtonHoldFrame(1, 0)"), 255);

  fighter->cmd_table = std::make_unique<CmdCheckTable>();
  CBtlCmdRecord fire;
  fire.name = "fire";
  fire.number = 7;
  fire.commands.emplace_back();
  ASSERT_TRUE(fire.commands.back().Parse("236A"));
  fire.commands.back().result = 1;
  // The copy keeps the result of 1 and is then given a command the history does not contain, so it
  // is a record that exists but fails to match.
  CBtlCmdRecord other = fire;
  other.name = "other";
  other.number = 8;
  ASSERT_TRUE(other.commands.back().Parse("623A"));
  // "fire" stands second, so finding it by name or by number 7 cannot come from taking the first
  // record.
  fighter->cmd_table->records = {other, fire};
  EXPECT_EQ(As("BMvTbl.CheckCommand(\"fire\")"), 1);
  EXPECT_EQ(As("BMvTbl.CheckCommand(7)"), 1);
  EXPECT_EQ(As("BMvTbl.CheckCommand([\"other\", 7])"), 2);
  EXPECT_EQ(As("BMvTbl.CheckCommand(\"none\")"), 0);
  // The fail time is set by number and asked by name, and both have to reach the same record
  // without touching "other".
  EXPECT_EQ(As("BMvTbl.SetCommandFailTime({ time = 3, command = [7] })"), 1);
  EXPECT_EQ(As("BMvTbl.CheckCommandFailTime({ command = \"fire\" })"), 1);
  EXPECT_EQ(As("BMvTbl.CheckCommandFailTime({ command = \"other\" })"), 0);
  // A cleared history holds no command.
  EXPECT_EQ(As("BMvTbl.ClearCommand()"), 1);
  EXPECT_EQ(As("BMvTbl.CheckCommandString(\"236A\")"), 0);
  fighter->cmd_table.reset();
}

// cmd_long_delay holds the kind of delay that was set, 2 for a short one and 1 for a long one, and
// not its length. The length of a short delay is in cmd_short_delay. A long delay of 0 clears
// both.
TEST_F(MoveTableFunctionsTest, CommandDelayKinds) {
  As("BMvTbl.SetCommandShortDelay(5)");
  EXPECT_EQ(fighter->cmd_long_delay, 2);
  EXPECT_EQ(fighter->cmd_short_delay, 5);
  As("BMvTbl.SetCommandLongDelay(9)");
  EXPECT_EQ(fighter->cmd_long_delay, 1);
  As("BMvTbl.SetCommandLongDelay(0)");
  EXPECT_EQ(fighter->cmd_long_delay, 0);
  EXPECT_EQ(fighter->cmd_short_delay, 0);
}

TEST_F(MoveTableFunctionsTest, CommandTableQueries) {
  EXPECT_EQ(As("BCMDTbl.CheckSeedCost(5)"), 0);
  fighter->move.name = "Mv_A";
  EXPECT_EQ(As("BCMDTbl.CheckMoveName([\"Mv_B\", \"Mv_A\"])"), 1);
  EXPECT_EQ(As("BCMDTbl.CheckMoveName(\"Mv_B\")"), 0);
  EXPECT_EQ(As("BCMDConst._SkillType_ExSpecial"), 6);
  fighter->cmd_table = std::make_unique<CmdCheckTable>();
  // The value is stored in the fighter's command table, so the table has to exist first. An
  // argument that is not a table answers 0.
  EXPECT_EQ(As("BCMDTbl.SetSpUseBufferTmp({ value = 12 })"), 1);
  EXPECT_EQ(fighter->cmd_table->step_word, 12);
  EXPECT_EQ(As("BCMDTbl.SetSpUseBufferTmp(3)"), 0);
  fighter->cmd_table.reset();
}

// One block of words holds the current snapshot at its start and the previous one from
// kTrainPrevious on. GetNum and GetLastButton take 0 for the current and 1 for the previous. The
// cancel words are written only into the previous snapshot, so GetCancel and GetCancelFlag have to
// read from there.
TEST_F(MoveTableFunctionsTest, CmdInfoCopiesTheFightersCommandSnapshots) {
  int32_t* a = fighter->train_a.words;
  a[kSnapNumber] = 12;
  a[kSnapLastButton] = 0x1;
  a[kTrainPrevious + kSnapNumber] = 11;
  a[kTrainPrevious + kSnapMoveable] = 255;
  a[kTrainPrevious + kSnapCancel1 + 4] = 1;  // mask 6
  a[kTrainPrevious + kSnapCancelData1] = 9;
  a[kTrainPrevious + kSnapLastButton] = 0x2;
  a[kTrainFrames] = 40;
  // This second block is the one GetCmdInfoEx(1) answers from.
  fighter->train_b.words[kSnapNumber] = 7;
  const struct {
    const char* expr;
    int32_t want;
  } cases[] = {
      {"BCMDTbl.GetCmdInfo().GetNum(0)", 12},
      {"BCMDTbl.GetCmdInfo().GetNum(1)", 11},
      {"BCMDTbl.GetCmdInfo().GetLastButton(0)", 1},
      {"BCMDTbl.GetCmdInfo().GetLastButton(1)", 2},
      {"BCMDTbl.GetCmdInfo().GetCancel(3)", 255},  // any other kind: moveable
      {"BCMDTbl.GetCmdInfo().GetCancel(6)", 1},
      {"BCMDTbl.GetCmdInfo().GetCancel(1)", 0},
      {"BCMDTbl.GetCmdInfo().GetCancelFlag(1)", 9},
      {"BCMDTbl.GetCmdInfo().GetFrame()", 40},
      {"BCMDTbl.GetCmdInfoEx(1).GetNum(0)", 7},
      {"BCMDTbl.GetCmdInfoEx(2).GetNum(0)", 0},  // outside: an empty record
      {"BCMDTbl.CmdInfo().GetNum(0)", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(As(c.expr), c.want) << c.expr;
  // An effect object has no player: an empty record.
  PL_EFFECT effect;
  // The effect names the fighter as its player, yet its command info must still be empty rather
  // than the fighter's 12.
  effect.player = fighter.get();
  // As would push the fighter, so the effect is pushed here and the script leaves its answer in a
  // root table slot. The default of -1 for a missing slot keeps a script that stored nothing apart
  // from the expected 0.
  CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&effect, 0});
  const std::string text = "_result <- BCMDTbl.GetCmdInfo().GetNum(0);";
  ASSERT_TRUE(RunScriptBuffer(Vm(), text.c_str(), static_cast<int32_t>(text.size()), "test"));
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "_result", -1), 0);
}

TEST_F(MoveTableFunctionsTest, CommandTableGaugeGuardAirAndComboQueries) {
  fighter->sp_gauge.value = 300;
  fighter->sp_gauge.maximum = 1000;
  // More is pending than the gauge holds: 300 - 500 would be -200, which the query answers as 0.
  fighter->sp_gauge.pending = 500;
  fighter->guard_state = 1;
  fighter->work_short_4 = 12;
  // The limit is read as a signed byte, so 0xFF comes back as -1.
  fighter->fireball_limit[2] = 0xFF;
  fighter->user_params[3] = 77;
  fighter->combo_limit_level = 5;
  // Each word holds 32 limits, so bit 3 of the second word is number 32 + 3 = 35. Number 5 has no
  // bit set and answers 255 because it equals combo_limit_level.
  fighter->cmd_state.combo_limit_bits[1] = 1u << 3;  // bit 35
  fighter->cmd_state.sp_command_flags[1] = 4;
  fighter->work_byte_19[18] = 6;  // the dash byte
  const struct {
    const char* expr;
    int32_t want;
  } cases[] = {
      {"BCMDTbl.GetComboGauge()", 300},
      {"BCMDTbl.GetComboGaugeEx()", 0},  // less the pending amount, not below 0
      {"BCMDTbl.GetSpUseBufferTmp()", 500},
      {"BCMDTbl.CheckState(BCMDConst._State_Guard)", 2},
      {"BCMDTbl.CheckState(BCMDConst._State_GuardCancel)", 0},  // 12 frames into the guard
      {"BCMDTbl.CheckFireballLimit(2)", -1},
      {"BCMDTbl.CheckFireballLimit(10)", 0},
      {"BCMDTbl.CheckUserParam(3)", 77},
      {"BCMDTbl.CheckUserParam(-1)", 0},
      {"BCMDTbl.CheckComboLimit(5)", 255},
      {"BCMDTbl.CheckComboLimit(35)", 1},
      {"BCMDTbl.CheckComboLimit(36)", 0},
      {"BCMDTbl.CheckComboLimit(5000)", 0},
      {"BCMDTbl.GetComboLimitLevel()", 5},
      {"BCMDTbl.GetSpCommandFlag(BCMDConst._SpCommandFlag_BC)", 4},
      {"BCMDTbl.GetSpCommandFlag(2)", 0},
      {"BCMDTbl.CheckAirJump(2)", 0},  // air jumps not allowed yet
      {"(BCMDTbl.ResetAirJump(), BCMDTbl.CheckAirJump(2))", 1},
      {"(BMvTbl.SetPattern(0), BCMDTbl.CheckAirJump(0))", 0},  // none left
      {"(BCMDTbl.SetAirJump(0), BCMDTbl.CheckAirJump(2))", 0},
      {"BCMDTbl.CheckDash(10, 0)", 6},  // no frame data: the dash byte
      {"BCMDTbl.CheckCancelFlag(0)", 0},
      {"BCMDTbl.GetCancelFlagData(1)", 0},
      {"BCMDTbl.GetHPRatio()", 100},  // no status record
  };
  // The rows run in order on one fighter, and the air jump rows change its state: a jump is
  // refused until ResetAirJump has been called, and refused again after SetAirJump(0).
  for (const auto& c : cases) EXPECT_EQ(As(c.expr), c.want) << c.expr;
  fighter->sp_gauge.state = 1;  // locked: reads full
  EXPECT_EQ(As("BCMDTbl.GetComboGauge()"), 1000);
  // Three frames into the guard the cancel is still open, while the 12 set at first was too late.
  fighter->work_short_4 = 3;
  EXPECT_EQ(As("BCMDTbl.CheckState(BCMDConst._State_GuardCancel)"), 2);
}

// Flag 0x1000 makes an object follow the fighter's turns, and 0x800 with it makes it face the
// other way. The facing is taken from the fighter and not flipped: the opposite one stays at 0
// when the fighter goes to 1, and goes to 1 when the fighter returns to 0.
TEST_F(MoveTableFunctionsTest, SetMukiTurnsTheFollowersThatTurnWithIt) {
  PL_EFFECT follows;  // turns with the fighter
  follows.object_flags = 0x1000;
  PL_EFFECT opposite;  // turns the other way
  opposite.object_flags = 0x1000 | 0x800;
  PL_EFFECT keeps;  // does not turn
  fighter->my_objects = {&follows, &opposite, &keeps};
  As("BMvTbl.SetMuki(10)");
  EXPECT_EQ(fighter->muki, 1);
  EXPECT_EQ(follows.muki, 1);
  EXPECT_EQ(opposite.muki, 0);
  EXPECT_EQ(keeps.muki, 0);
  EXPECT_EQ(fighter->cmd_state.facing_changed, 1);
  As("BMvTbl.SetMuki(10)");
  EXPECT_EQ(fighter->muki, 0);
  EXPECT_EQ(follows.muki, 0);
  EXPECT_EQ(opposite.muki, 1);
  // The list holds pointers to locals of this test, so it is emptied before they are destroyed.
  fighter->my_objects.clear();
}

// The lock is checked at both levels. CmdRecord_MatchInput answers the index of the matching
// command from 0, so -1 is its refusal, while the script call answers 1 for the match and 0 for
// none.
TEST_F(MoveTableFunctionsTest, TheInputLockStopsEveryCommandMatch) {
  Hold(2, 0, 1);
  Hold(3, 0, 1);
  Hold(6, 1, 1);
  EXPECT_EQ(As("BMvTbl.CheckCommandString(\"236A\")"), 1);
  CBtlCmdRecord record;
  record.commands.emplace_back();
  ASSERT_TRUE(record.commands[0].Parse("236A"));
  record.commands[0].result = 1;
  EXPECT_EQ(CmdRecord_MatchInput(fighter.get(), record, -1, nullptr), 0);
  fighter->cmd_state.input_lock = 1;
  EXPECT_EQ(As("BMvTbl.CheckCommandString(\"236A\")"), 0);
  EXPECT_EQ(CmdRecord_MatchInput(fighter.get(), record, -1, nullptr), -1);
}

// IsStartSide compares the fighter's side with the local side. IsActivePlayer with 0 asks whether
// the fighter is the one in its side's active slot, and with 1 whether it is still present and
// alive.
TEST_F(MoveTableFunctionsTest, IdentityQueries) {
  fighter->side = 1;
  BtlState().BattleInput.local_side = 1;
  EXPECT_EQ(As("BMvTbl.IsStartSide()"), 1);
  BtlState().BattleInput.local_side = 0;
  EXPECT_EQ(As("BMvTbl.IsStartSide()"), 0);
  EXPECT_EQ(As("BMvTbl.IsActivePlayer(0)"), 0);
  BtlState().BtlActiveFighter[1] = fighter.get();
  EXPECT_EQ(As("BMvTbl.IsActivePlayer(0)"), 1);
  BtlState().BtlActiveFighter[1] = nullptr;
  EXPECT_EQ(As("BMvTbl.IsActivePlayer(1)"), 1);
  fighter->ko_state[0] = 1;
  EXPECT_EQ(As("BMvTbl.IsActivePlayer(1)"), 0);
  // The knocked-out state stays set from here on, so the answers of 1 below depend on this
  // override.
  fighter->alive_flag.time = 5;  // the alive override decides while it runs
  fighter->alive_flag.value = 1;
  EXPECT_EQ(As("BMvTbl.IsActivePlayer(1)"), 1);
  // A fighter taken out of the fight by any of the three removal levels is
  // not present, alive or not.
  for (uint32_t level : {0x1u, 0x2u, 0x4u}) {
    fighter->exist_level = level;
    EXPECT_EQ(As("BMvTbl.IsActivePlayer(1)"), 0) << level;
  }
  // Level 0x8 is none of the three removal levels, so the fighter counts as present again.
  fighter->exist_level = 0x8;
  EXPECT_EQ(As("BMvTbl.IsActivePlayer(1)"), 1);
  fighter->exist_level = 0;
  EXPECT_EQ(As("BMvTbl.IsStartTrigger()"), 0);
  Hold(5, 0, 1);
  // The word is written straight into the record after Hold has set the neutral frame, so the push
  // itself is the only thing that changed since the 0 above.
  InputRecord_SetWord(fighter->input_a, 2, 0x2);  // B pushed this step
  EXPECT_EQ(As("BMvTbl.IsStartTrigger()"), 1);
  EXPECT_EQ(As("BMvTbl.IsMissionSample()"), 0);
}

// With setid the effect stores its parent's current move serial and still answers 0 that first
// time. It holds 9 against the parent's 5 at the start, then takes the 5 and answers 1 until the
// parent moves on to 6.
TEST_F(MoveTableFunctionsTest, CheckMvUniqueIdRemembersTheParentsMove) {
  PL_EFFECT effect;
  effect.parent = fighter.get();
  effect.mv_unique[3] = 9;
  fighter->mv_unique[3] = 5;
  // Runs the call with the effect as the current character, which As cannot do, and reads the
  // answer back from the root table.
  auto check = [&](const char* args) {
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&effect, 0});
    const std::string text = std::string("_result <- BMvTbl.CheckMvUniqueID(") + args + ");";
    EXPECT_TRUE(RunScriptBuffer(Vm(), text.c_str(), static_cast<int32_t>(text.size()), "test"));
    return GetSlotInt(Sqrat::RootTable(Vm()), "_result", -1);
  };
  EXPECT_EQ(check("{ datatype = 1 }"), 0);
  EXPECT_EQ(check("{ datatype = 1, setid = 1 }"), 0);  // first time: remembered
  EXPECT_EQ(check("{ datatype = 1, setid = 1 }"), 1);
  fighter->mv_unique[3] = 6;  // the parent changed move
  EXPECT_EQ(check("{ datatype = 1 }"), 0);
  EXPECT_EQ(check("{ datatype = 2 }"), 0);  // no capture partner
  EXPECT_EQ(check("5"), 0);
}

}  // namespace

namespace {

// Kind 0 answers the setting itself for 1 and 2 and 0 for 3. Kind 1 only tells on from off, so 1,
// 2 and 3 all give 1. Kind 2 gives 0 for 2 and 3, and settings of 4 and -1 count as off.
TEST_F(MoveTableFunctionsTest, RapidBeatSettingByKind) {
  fighter->side = 1;
  struct Case {
    int32_t setting, kind, want;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 0}, {0, 1, 0}, {1, 1, 1},
                        {2, 1, 1}, {3, 1, 1}, {2, 2, 0}, {3, 2, 0}, {4, 0, 0}, {-1, 1, 0}};
  for (const Case& c : cases) {
    BtlState().BtlPcInfo[1].rapid_beat = c.setting;
    EXPECT_EQ(As("BMvTbl.GetRapidBeatType(" + std::to_string(c.kind) + ")"), c.want)
        << "setting " << c.setting << " kind " << c.kind;
  }
  // Setting 2 with kind 0 answers 2, so each 0 that follows comes from the game mode or the
  // control kind alone. The last check shows that the 2 returns once both are put back.
  BtlState().BtlPcInfo[1].rapid_beat = 2;
  g_BtlSetting.game_mode = 4;  // lessons beat for nobody
  EXPECT_EQ(As("BMvTbl.GetRapidBeatType(0)"), 0);
  g_BtlSetting.game_mode = 0;
  fighter->control_kind = 1;
  EXPECT_EQ(As("BMvTbl.GetRapidBeatType(0)"), 0);
  fighter->control_kind = 0;
  EXPECT_EQ(As("BMvTbl.GetRapidBeatType(0)"), 2);
  BtlState().BtlPcInfo[1].rapid_beat = 0;
}

// The boss word is read from the current stage of the local side's route, here 7 at index 2. It is
// given only to a computer fighter, and single play kinds 1 and 6 and game mode 2 turn it off.
TEST_F(MoveTableFunctionsTest, TheBossWordIsTheArcadeStagesForAComputerOnly) {
  CBtlPcInfo::ArcadeRoute& route = BtlState().BtlPcInfo[0].route;
  route.stages = {{0}, {0}, {7}};
  route.current = 2;
  BtlState().BattleInput.local_side = 0;
  g_BtlSetting.SetMode(0, 0);
  EXPECT_EQ(As("BMvTbl.GetBoss()"), 0);  // a human fighter
  fighter->control_kind = 1;
  EXPECT_EQ(As("BMvTbl.GetBoss()"), 7);
  for (int32_t sub : {1, 6}) {
    g_BtlSetting.single_play_kind = sub;
    EXPECT_EQ(As("BMvTbl.GetBoss()"), 0) << sub;
  }
  g_BtlSetting.SetMode(2, 0);
  EXPECT_EQ(As("BMvTbl.GetBoss()"), 0);
  g_BtlSetting.SetMode(0, 5);
  // The route has three stages, so index 3 has nothing to read and the answer is 0.
  route.current = 3;  // past the route's end
  EXPECT_EQ(As("BMvTbl.GetBoss()"), 0);
  route = CBtlPcInfo::ArcadeRoute{};
  g_BtlSetting.SetMode(0, 0);
}

TEST_F(MoveTableFunctionsTest, PositionBufferRowZeroIsTheSlotOrder) {
  fighter->player_no = 5;
  EXPECT_EQ(As("BMvTbl.GetPositionBuffer(0)"), 5);
  EXPECT_EQ(As("BMvTbl.GetPositionBuffer(1)"), 0);
  EXPECT_EQ(As("BMvTbl.GetPositionBuffer(-1)"), 0);
}

// The first half reads the live status and the second half the copies taken when the move changes.
// Each source field has its own value, so a getter that read a wrong one would mostly show it.
TEST_F(MoveTableFunctionsTest, MoveStatusNowAndAtTheMoveChange) {
  fighter->mv_unique[0] = 12;
  fighter->mv_unique[1] = 9;
  fighter->frame_step_count = 2;
  fighter->frame_update_calls = 1;
  fighter->work_byte_17 = 1;
  fighter->work_byte_4 = 3;  // the third status byte
  fighter->anim.pattern = 4;
  fighter->anim.frame = 1;
  fighter->anim.duration = 4;
  fighter->anim.elapsed = 1;
  // Half a frame: with one whole frame elapsed this makes 1.5 of 4, or 0.375, which the status
  // gives in ten-thousandths as 3750.
  fighter->anim.ticks = 64;
  EXPECT_EQ(As("BMvTbl.GetMvStatus().MvCount"), 12);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().GetMvCountFrame()"), 9);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().CallCount"), 2);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().FrameCallCount"), 1);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().IsLanding()"), 1);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().GetFlags()"), 4);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().DataPattern"), 4);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().DataFrame"), 1);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().DataDelay"), 4);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().DataDelayVal"), 3750);  // 1.5 of 4 frames
  EXPECT_EQ(As("BMvTbl.GetMvStatus().IsFrameUpdate()"), 1);
  // No frame data: no frame id and no parameters.
  EXPECT_EQ(As("BMvTbl.GetMvStatus().FrameID"), 0);
  EXPECT_EQ(As("BMvTbl.GetMvStatus().Param0"), 0);
  EXPECT_EQ(As("BMvTbl.GetFrameParam(0)"), 0);
  // The snapshots are the move change's: a later change of the record
  // does not reach them.
  EXPECT_EQ(As("BMvTbl.GetMvStatusBF().MvCount"), 0);
  fighter->hit_status = 0x2 | 0x4;
  fighter->hit_stop = 5;
  fighter->next_move.name = "Mv_Next";
  // This call takes the snapshots, so the values to be kept have to be in place before it. The
  // serial and hit status are cleared right afterwards, so the 12 and the 6, which is 0x2 | 0x4,
  // can only come from the copies.
  ASSERT_EQ(Chara_CallLastUpdate(fighter.get(), 1), 1);
  fighter->mv_unique[0] = 0;
  fighter->hit_status = 0;
  EXPECT_EQ(As("BMvTbl.GetMvStatusBF().MvCount"), 12);
  EXPECT_EQ(As("BMvTbl.GetMvStatusBF().GetFlags()"), 4);
  EXPECT_EQ(As("BMvTbl.GetMvHitStatusBF().Type"), 6);
  EXPECT_EQ(As("BMvTbl.GetMvHitStatusBF().Count"), 5);
  EXPECT_EQ(As("BMvTbl.GetMvHitStatus().Type"), 0);
  // An effect object keeps no snapshot.
  PL_EFFECT effect;
  effect.Reset(battle::BtlState(), 240);
  CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&effect, 0});
  // Both counts are added, so one answer of 0 covers the two snapshots.
  const std::string text = "_result <- BMvTbl.GetMvStatusBF().MvCount + BMvTbl.GetMvHitStatusBF().Count;";
  ASSERT_TRUE(RunScriptBuffer(Vm(), text.c_str(), static_cast<int32_t>(text.size()), "test"));
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "_result", -1), 0);
}

// The byte at index 0 is the lowest, so 0x80FF0201 reads as 01, 02, FF, 80. The bytes are
// unsigned, which keeps 0xFF at 255 rather than -1. Indexes 4 to 8 and a negative index are
// outside the four kept bytes and give 0.
TEST(FrameParamTest, ParameterBytesLowestFirstAndTheUnkeptOnesZero) {
  const uint32_t params = 0x80FF0201u;
  const int32_t want[9] = {0x01, 0x02, 0xFF, 0x80, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(Mrv6Frame_ParamByte(params, i), want[i]) << i;
  EXPECT_EQ(Mrv6Frame_ParamByte(params, -1), 0);
}

}  // namespace

/*
 * Drives the battle script VM from its creation to the calls the engine makes into a character's
 * move table. The loading tests put scripts into a scratch data root; later ones bind the native
 * tables without loading scripts and run short texts, whose results come back through a root slot.
 * Native handlers learn whom they act on from the top of BtlStatusStack, so a test pushes an
 * object there or lets CBtlMoveList do it, and the stack must be empty again when the test ends.
 * Script output and errors collect in one shared string, which tests clear before looking for a
 * message. The VM has to exist before tables are bound, and the shared constants must be
 * registered before a script that uses their bare names is compiled.
 */
#include "battle_script/battle_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "support/script_print_capture.h"
#include "battle/objects/chara_data.h"
#include "battle_script/script_bindings.h"
#include "constant_cases.h"
#include "core/archive.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "core/pack_index.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

using namespace battle_script;

// A reference to the capture's own string, so what a script prints shows here without fetching it
// again.
std::string& g_printed = test_support::CapturedScriptOutput();

// The demo set's own scripts, put into a scratch data root.
void PutDemoScripts(const TempGameFolder& root) {
  // A failed ASSERT returns from this helper only; the calling test goes on with the scripts put
  // so far.
  for (const char* name : {"Battle_Init.txt", "Battle_Std.txt"}) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/data/battle_script/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << name;
    root.Put(std::string("script/") + name, text);
  }
}

// The battle VM made afresh for each test, its output captured.
class BattleVmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creating a VM while one exists keeps the old one, so a VM left by an earlier test has to go
    // first or its tables and root slots would carry over.
    BattleScript_Release();
    BattleScript_CreateVM();
    ASSERT_NE(BattleScript_GetVM(), nullptr);
    // The print function belongs to the VM, so it can be set only once the VM has been made, and
    // again for each new one.
    sq_setprintfunc(Vm(), &test_support::CaptureScriptPrint);
    g_printed.clear();
    BtlState().BtlStatusStack.Clear();
  }
  void TearDown() override {
    // Guards inside a test body have already popped their entries by now; anything still here was
    // pushed without its pop.
    EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
    BattleScript_Release();
    SetScriptPrintHandler(previous_);
  }
  static HSQUIRRELVM Vm() { return BattleScript_GetVM()->GetVM(); }
  bool Loaded(const char* name) const { return BattleScript_GetVM()->FindScript(name) >= 0; }

  // Runs a script; false when it fails to compile or throws.
  static bool Run(const std::string& text) {
    return RunScriptBuffer(Vm(), text.c_str(), static_cast<int32_t>(text.size()), "test");
  }
  // The integer a script expression gives (stored in a root slot).
  static int32_t Eval(const std::string& expr) {
    // The arrow creates the slot or overwrites it. A script that fails returns before the slot is
    // read, so an older _result is never taken for the answer. -999999 stands for a failed script
    // as well as for a missing integer, so no test should expect it as a value.
    if (!Run("_result <- (" + expr + ");")) return -999999;
    return GetSlotInt(Sqrat::RootTable(Vm()), "_result", -999999);
  }
  static std::string EvalString(const std::string& expr) {
    // Two different fallbacks tell a script that failed from one that ran but left no string.
    if (!Run("_result <- (" + expr + ");")) return "<failed>";
    return GetSlotString(Sqrat::RootTable(Vm()), "_result", "<null>");
  }
  // Binds the tables into the battle VM without loading any script.
  static void BindOnly() {
    BindBattleTables(Vm());
    RegisterVConst(Vm());
  }

  TempGameFolder root_;
  // Read while the fixture is constructed, before SetUp makes the VM and redirects its output.
  SQPRINTFUNCTION previous_ = GetScriptPrintHandler();
};

const char* const kRootTables[] = {"BtlMvStd", "BMvTbl",   "BMvConst", "BMvIf",   "BMvEff",       "BMvCore",
                                   "BSound",   "tDDC",     "BCom",     "UpdateSt", "BMvCoreConst", "debuglog",
                                   "debugfont", "debugfontL", "BCMDTbl", "BCMDConst", "BMvDeb",   "sqfunc",
                                   "BtlTrainingMenu"};

// ---- Loading ------------------------------------------------------------------

TEST(BattleScriptLoadTest, LoadAllBeforeTheVmExistsDoesNothing) {
  // This test has no fixture, so it drops any VM left over first. Neither call below may create
  // one on its own.
  BattleScript_Release();
  BattleScript_LoadAll();
  BattleScript_RegisterVConst();
  EXPECT_EQ(BattleScript_GetVM(), nullptr);
}

TEST_F(BattleVmTest, CreatingTwiceKeepsOneVm) {
  CSquirrel* vm = BattleScript_GetVM();
  BattleScript_CreateVM();
  EXPECT_EQ(BattleScript_GetVM(), vm);
}

TEST_F(BattleVmTest, DemoScriptsLoadAndAnswerTheEngine) {
  PutDemoScripts(root_);
  BattleScript_LoadAll();
  BattleScript_RegisterVConst();
  EXPECT_TRUE(Loaded("BattleInit")) << g_printed;
  EXPECT_TRUE(Loaded("BattleScript")) << g_printed;
  // The scratch root holds only the two demo scripts, so the third script of the chain has nothing
  // to load, and this must not print anything either.
  EXPECT_FALSE(Loaded("_com_base_"));
  EXPECT_EQ(Eval("Battle_Std.GetWallBoundVector()"), 40);
  EXPECT_TRUE(Run("stage_bgm.initround();")) << g_printed;
  // The shared helpers read vConst only when they run, after it exists.
  EXPECT_EQ(Eval("Battle_Common.AllGuardFlags()"), 7);
  EXPECT_EQ(g_printed, "");
}

TEST_F(BattleVmTest, MissingStdScriptLoadsInitOnlyWithEveryTableBound) {
  root_.Put("script/Battle_Init.txt", "init_ran <- 1;");
  root_.Put("data/_combase.txt", "combase_ran <- 1;");
  // The chain stops at the missing Battle_Std: _combase.txt is present but must not run, while the
  // native tables are bound no matter which scripts were found.
  BattleScript_LoadAll();
  EXPECT_TRUE(Loaded("BattleInit"));
  EXPECT_FALSE(Loaded("BattleScript"));
  EXPECT_FALSE(Loaded("_com_base_"));
  EXPECT_EQ(Eval("init_ran"), 1);
  // Asked with "in" because reading an absent root slot throws, and Eval would then give its
  // failure value instead of a clean 0.
  EXPECT_EQ(Eval("\"combase_ran\" in getroottable() ? 1 : 0"), 0);
  for (const char* table : kRootTables) EXPECT_EQ(Eval(std::string("typeof ") + table + " == \"table\" ? 1 : 0"), 1) << table;
}

TEST_F(BattleVmTest, EachScriptLoadsOnlyAfterTheOneBefore) {
  root_.Put("script/Battle_Std.txt", "std_ran <- 1;");
  root_.Put("data/_combase.txt", "combase_ran <- 1;");
  // Without Battle_Init nothing after it may load, although both later files are there. Once it is
  // added, a second LoadAll on the same VM runs all three.
  BattleScript_LoadAll();
  EXPECT_FALSE(Loaded("BattleInit"));
  EXPECT_FALSE(Loaded("BattleScript"));
  EXPECT_EQ(Eval("\"std_ran\" in getroottable() ? 1 : 0"), 0);

  root_.Put("script/Battle_Init.txt", "x <- 1;");
  BattleScript_LoadAll();
  EXPECT_TRUE(Loaded("BattleInit"));
  EXPECT_TRUE(Loaded("BattleScript"));
  EXPECT_TRUE(Loaded("_com_base_"));
}

TEST_F(BattleVmTest, SyntaxErrorInStdScriptNamesFileAndLineAndTheGameGoesOn) {
  root_.Put("script/Battle_Init.txt", "x <- 1;\n");
  root_.Put("script/Battle_Std.txt", "Battle_Std <- {\n  function GetWallBoundVector() {\n    return -1\n  }\n  oops oops\n}\n");
  BattleScript_LoadAll();
  EXPECT_TRUE(Loaded("BattleInit"));
  EXPECT_FALSE(Loaded("BattleScript"));
  EXPECT_NE(g_printed.find("Battle_Std.txt"), std::string::npos) << g_printed;
  EXPECT_NE(g_printed.find("line = (5)"), std::string::npos) << g_printed;
  // The VM still runs scripts.
  EXPECT_EQ(Eval("1 + 2"), 3);
}

TEST_F(BattleVmTest, ReloadingRebindsTablesAndKeepsTheClasses) {
  PutDemoScripts(root_);
  BattleScript_LoadAll();
  ASSERT_TRUE(Run("keep <- BMvTbl.MvHitStatus(); keep.Count = 3;"));
  // keep was made from the class as first bound. Its Count must still read 3 after the second
  // load, while a newly built record starts at 0, so rebinding may not invalidate instances that
  // scripts hold.
  BattleScript_LoadAll();
  EXPECT_TRUE(Loaded("BattleInit"));
  EXPECT_EQ(BattleScript_GetVM()->FindScript("BattleInit"), 0);
  EXPECT_EQ(Eval("keep.Count"), 3);
  EXPECT_EQ(Eval("BMvTbl.MvHitStatus().Count"), 0);
}

TEST_F(BattleVmTest, EndlessLoopWhileLoadingEndsWithAnError) {
  root_.Put("script/Battle_Init.txt", "while (true) {}\n");
  // The script never ends by itself, so LoadAll returning at all is part of what is tested.
  BattleScript_LoadAll();
  EXPECT_FALSE(Loaded("BattleInit"));
  EXPECT_NE(g_printed.find("instruction budget exhausted"), std::string::npos) << g_printed;
  // The budget is lifted afterwards: a long loop outside a battle call runs.
  EXPECT_EQ(Eval("(function() { local n = 0; for (local i = 0; i < 2000000; ++i) n++; return n; })()"), 2000000);
}

// ---- Constants ----------------------------------------------------------------

TEST_F(BattleVmTest, EveryMoveTableConstantHasItsValue) {
  BindOnly();
  const Sqrat::Object table = GetSlotObject(Sqrat::RootTable(Vm()), "BMvConst");
  for (const ConstantCase& c : kMoveTableConstantCases) {
    // The fallback is a value that the table is not expected to hold, so a constant missing from
    // the table fails the comparison instead of passing as 0.
    EXPECT_EQ(GetSlotInt(table, c.name, 12345678), c.value) << c.name;
    // Scripts compiled afterwards read it as a bare constant.
    EXPECT_EQ(Eval(c.name), c.value) << c.name;
  }
}

TEST_F(BattleVmTest, EverySharedConstantHasItsValue) {
  BindOnly();
  const Sqrat::Object table = GetSlotObject(Sqrat::RootTable(Vm()), "vConst");
  for (const ConstantCase& c : kSharedConstantCases) {
    EXPECT_EQ(GetSlotInt(table, c.name, 12345678), c.value) << c.name;
    EXPECT_EQ(Eval(c.name), c.value) << c.name;
  }
}

TEST_F(BattleVmTest, TheConstantAliasesAreOneTable) {
  BindOnly();
  // Bit 31 alone, 0x80000000, reads as INT32_MIN in a signed 32-bit integer. Scripts see the
  // negative number.
  EXPECT_EQ(Eval("BMvConst._Vector_Normal"), INT32_MIN);
  EXPECT_EQ(Eval("vConst._StatusFlag1_GuardRev"), INT32_MIN);
  EXPECT_EQ(Eval("BMvConst._Status_Air"), 1);
  EXPECT_EQ(Eval("BCMDConst._PosState_Air"), 2);
  // Squirrel compares tables by identity, so 1 means the two names reach one table, not two with
  // equal contents.
  EXPECT_EQ(Eval("BMvCoreConst == vConst ? 1 : 0"), 1);
  EXPECT_EQ(Eval("_HitCheckFlag_Dive == _HitCheckFlag_FlagEx01 && _HitCheckFlag_Dive == 64 ? 1 : 0"), 1);
  // Gives the shared value when the two names agree and -1 when they do not, so one comparison
  // checks both the alias and its number.
  EXPECT_EQ(Eval("_Position_CaptureShift == _Position_ToolShift ? _Position_ToolShift : -1"), 2);
}

TEST_F(BattleVmTest, VConstNamesAreNotConstantsForScriptsCompiledBeforeIt) {
  BindBattleTables(Vm());
  // Squirrel puts constants in while compiling. Before RegisterVConst the name is neither a
  // constant nor a root slot, so the script throws when it runs; the same name compiled afterwards
  // gives 1.
  EXPECT_FALSE(Run("x <- _Status_Air;"));
  RegisterVConst(Vm());
  EXPECT_EQ(Eval("_Status_Air"), 1);
}

// ---- Record classes -----------------------------------------------------------

TEST_F(BattleVmTest, ScriptBuiltRecordsStartAsTheirConstructorsSay) {
  BindOnly();
  EXPECT_EQ(Eval("BMvTbl.MvNetworkInfo().NetworkVsMode"), -1);
  EXPECT_EQ(Eval("BMvTbl.MvNetworkInfo().NetworkVsControlType"), -1);
  for (const char* expr : {"BMvTbl.CCharaVector().addy", "BMvTbl.CCharaPosition().y", "BMvTbl.CCharaRect().ey",
                           "BMvTbl.CCharaPoint4().y3", "BMvTbl.MvStatus().Param3", "BMvTbl.MvHitStatus().Type",
                           "BMvTbl.MvHitImpactInfo().flags", "BMvTbl.MvHitEffectInfo().vectortype",
                           "BMvTbl.MvInterruptInfo().Param4", "BMvTbl.MvRecoverStatus().Stick",
                           "BMvTbl.MvRoundStatus().CharaMoveMode", "BMvTbl.MvStageStatus().GetCpuChara()"})
    EXPECT_EQ(Eval(expr), 0) << expr;
}

TEST_F(BattleVmTest, MembersReadAndAssignWithTheirKinds) {
  BindOnly();
  ASSERT_TRUE(Run("v <- BMvTbl.CCharaVector(); v.x = 300; v.addy = -7;"
                  "h <- BMvTbl.MvHitStatus(); h.Type = 70000; h.Count = -1;"
                  "s <- BMvTbl.MvStatus(); s.MvCount = 100000; s.DataPattern = 12;"))
      << g_printed;
  EXPECT_EQ(Eval("v.x"), 300);
  EXPECT_EQ(Eval("v.addy"), -7);
  EXPECT_EQ(Eval("h.Type"), 70000 - 65536);  // 16 bits: truncated on the way in
  EXPECT_EQ(Eval("h.Count"), -1);            // and sign-extended on the way out
  // 100000 needs more than 16 bits and comes back whole, while 70000 in the 16-bit Type above is
  // cut to 4464.
  EXPECT_EQ(Eval("s.GetMvCount()"), 100000);
  EXPECT_EQ(Eval("s.GetDataPattern()"), 12);
  EXPECT_EQ(Eval("h.IsDown()"), 0);
}

TEST_F(BattleVmTest, UnknownMemberIsAScriptError) {
  BindOnly();
  // Reads and writes are both tried. story is a real field of the C++ record, yet scripts cannot
  // reach it by name.
  for (const char* text : {"BMvTbl.MvHitStatus().Typo", "BMvTbl.MvHitStatus().Typo = 1",
                           "BMvTbl.MvStageStatus().story", "BMvTbl.CCharaVector().z = 1"}) {
    g_printed.clear();
    EXPECT_FALSE(Run(std::string(text) + ";")) << text;
    EXPECT_NE(g_printed.find("Member Variable not found"), std::string::npos) << text << ": " << g_printed;
  }
}

// Type is a set of bits gathered from the word. For 0x406, bit 0x2 gives 2, 0x4 gives 4, and 0x400
// adds 16 because 0x4 is set too: 22 in all. 0x4 without 0x2 gives 4 and also the guard's 1, so 5.
// PosState is no bit set: 0x30 gives 2 but 0x10 alone gives 5.
TEST(MvHitStatusTest, DecodesTheHitStateWord) {
  struct Case {
    uint32_t h;
    int16_t type, pos, down, first, catch_flag, moveable;
  } cases[] = {
      {0x0, 0, 0, 0, 0, 0, 0},
      {0x2, 2, 0, 0, 0, 0, 0},
      {0x1, 1, 0, 0, 0, 0, 0},
      {0x8, 1, 0, 0, 0, 0, 0},
      {0x6, 6, 0, 0, 0, 0, 0},
      {0x406, 22, 0, 0, 0, 0, 0},
      {0x400, 0, 0, 0, 0, 0, 0},  // flag sousai only together with sousai
      {0x4, 5, 0, 0, 0, 0, 0},    // sousai alone counts as a guard
      {0x80 | 0x10000 | 0x20000, 8 | 32 | 64, 0, 0, 0, 0, 0},
      {0x30, 0, 2, 0, 0, 0, 0},
      {0x10, 0, 5, 0, 0, 0, 0},
      {0x100 | 0x2000 | 0x1000, 0, 0, 1, 1, 0, 1},
      {0x8000, 0, 0, 0, 0, 1, 0},
      {0xC000, 0, 0, 0, 0, 3, 0},
  };
  for (const Case& c : cases) {
    const BtlMvFunc::MvHitStatus s = MakeMvHitStatus(c.h, 9);
    EXPECT_EQ(s.Type, c.type) << std::hex << c.h;
    EXPECT_EQ(s.PosState, c.pos) << std::hex << c.h;
    EXPECT_EQ(s.isDown, c.down) << std::hex << c.h;
    EXPECT_EQ(s.isFirstUpdate, c.first) << std::hex << c.h;
    EXPECT_EQ(s.isCatchFlag, c.catch_flag) << std::hex << c.h;
    EXPECT_EQ(s.isMoveable, c.moveable) << std::hex << c.h;
    EXPECT_EQ(s.Count, 9) << "the hit stop is reported even when the word is 0";
  }
}

// Seconds are frames / 60 + 1, capped at 999: 3599 gives 59 + 1 = 60, and 59940 would give 1000
// but stays at 999. Exactly 0 gives 0, while -30 divides to 0 and so gives 1. Kind 4 answers -1
// whatever the frames are.
TEST(MvRoundStatusTest, TimeInSeconds) {
  struct Case {
    int32_t kind, frames;
    int16_t seconds;
  } cases[] = {{0, 59, 1}, {0, 60, 2}, {0, 1, 1}, {0, 3599, 60}, {0, 59939, 999}, {0, 59940, 999},
               {0, 1000000, 999}, {0, 0, 0}, {0, -30, 1}, {4, 600, -1}, {4, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(RoundTimeSeconds(c.kind, c.frames), c.seconds) << c.kind << " " << c.frames;
}

TEST(MvStatusStateTest, BlocksAreBigEndianAndRoundTrip) {
  BtlMvFunc::MvStatus s;
  s.CharaNo = 3;
  s.CallCount = -2;
  s.MvCount = 0x01020304;
  s.MvCountFrame = -1;
  s.DataDelayVal = 9999;
  s.Param3 = 255;
  // One byte longer than the block: the 0xAB behind it must survive, which shows that the writer
  // stays within its 40 bytes.
  uint8_t block[kMvStatusStateSize + 1] = {};
  block[kMvStatusStateSize] = 0xAB;
  ASSERT_EQ(MvStatus_WriteState(s, block), 40);
  EXPECT_EQ(block[kMvStatusStateSize], 0xAB);
  EXPECT_EQ(block[0], 0x00);
  EXPECT_EQ(block[1], 0x03);
  EXPECT_EQ(block[2], 0xFF);
  EXPECT_EQ(block[3], 0xFE);
  // MvCount takes bytes 6 to 9 with the highest byte first, so 0x01020304 puts 0x01 at 6 and 0x04
  // at 9. Moving a field shifts these offsets and makes blocks saved before unreadable.
  EXPECT_EQ(block[6], 0x01);
  EXPECT_EQ(block[9], 0x04);
  EXPECT_EQ(block[38], 0x00);
  EXPECT_EQ(block[39], 0xFF);
  BtlMvFunc::MvStatus back;
  ASSERT_EQ(MvStatus_ReadState(&back, block), 40);
  uint8_t again[kMvStatusStateSize] = {};
  MvStatus_WriteState(back, again);
  // Writing the read-back record again and comparing the whole block also covers the fields that
  // have no check of their own.
  EXPECT_EQ(0, std::memcmp(block, again, kMvStatusStateSize));
  EXPECT_EQ(back.CallCount, -2);
  EXPECT_EQ(back.MvCountFrame, -1);

  // 0x406 decodes to type 22 and 0x30 to position 2, which land in the low bytes 1 and 3. The
  // count -5 is 0xFFFB, so bytes 6 and 7 are 0xFF and 0xFB.
  BtlMvFunc::MvHitStatus h = MakeMvHitStatus(0x406 | 0x30, -5);
  uint8_t hb[kMvHitStatusStateSize] = {};
  ASSERT_EQ(MvHitStatus_WriteState(h, hb), 14);
  EXPECT_EQ(hb[1], 22);
  EXPECT_EQ(hb[3], 2);
  EXPECT_EQ(hb[6], 0xFF);
  EXPECT_EQ(hb[7], 0xFB);
  BtlMvFunc::MvHitStatus hback;
  ASSERT_EQ(MvHitStatus_ReadState(&hback, hb), 14);
  EXPECT_EQ(hback.Type, 22);
  EXPECT_EQ(hback.Count, -5);
}

// ---- Native functions and the status stack --------------------------------------

TEST_F(BattleVmTest, HandlersGiveNeutralAnswersOnAnEmptyStack) {
  BindOnly();
  EXPECT_EQ(EvalString("BMvTbl.GetMvName()"), "");
  EXPECT_EQ(EvalString("BMvTbl.ChangeMv_GetMvName()"), "");
  EXPECT_EQ(Eval("BMvTbl.GetMvHitStatus().Type"), 0);
  EXPECT_EQ(Eval("BMvTbl.GetMvHitStatus().Count"), 0);
  // Setting with no current object is accepted and does nothing; it must not become a script
  // error.
  EXPECT_TRUE(Run("local h = BMvTbl.MvHitStatus(); h.Count = 5; BMvTbl.SetMvHitStatus(h);"));
  EXPECT_EQ(Eval("BtlTrainingMenu.CheckTrainingDummyReplayMoveEnemy()"), 0);
}

TEST_F(BattleVmTest, HandlersActOnTheTopOfTheStack) {
  BindOnly();
  PL_EFFECT a, b;
  a.move.name = "Mv_A";
  b.move.name = "Mv_B";
  b.last_move.name = "Mv_Left";
  b.hit_status = 0x406;
  b.hit_stop = 4;
  // The guard pushes its entry now and pops it when its scope ends. It is declared after the two
  // objects, so it is destroyed before them and the stack never points at a dead one.
  CBtlStatusStack_Auto first(&BtlState().BtlStatusStack, {&a, 0});
  {
    CBtlStatusStack_Auto second(&BtlState().BtlStatusStack, {&b, 0});
    EXPECT_EQ(EvalString("BMvTbl.GetMvName()"), "Mv_B");
    EXPECT_EQ(EvalString("BMvTbl.ChangeMv_GetMvName()"), "Mv_Left");
    EXPECT_EQ(Eval("BMvTbl.GetMvHitStatus().Type"), 22);
    EXPECT_EQ(Eval("BMvTbl.GetMvHitStatus().Count"), 4);
    // A queried record is a copy: changing it changes nothing...
    ASSERT_TRUE(Run("q <- BMvTbl.GetMvHitStatus(); q.Count = 30; q.Type = 1;"));
    EXPECT_EQ(b.hit_stop, 4);
    // ...until it goes back through the setter, which takes Count only.
    ASSERT_TRUE(Run("BMvTbl.SetMvHitStatus(q);")) << g_printed;
    EXPECT_EQ(b.hit_stop, 30);
    // q.Type was set to 1, yet the hit state word is as before: of the script's record only Count
    // went back, as 30.
    EXPECT_EQ(b.hit_status, 0x406u);
  }
  EXPECT_EQ(EvalString("BMvTbl.GetMvName()"), "Mv_A");
  // Takes the entry that the first guard pushed, so that the next pop meets an empty stack.
  BtlState().BtlStatusStack.Pop();
  EXPECT_FALSE(BtlState().BtlStatusStack.Pop()) << "a pop on an empty stack is refused";
  BtlState().BtlStatusStack.Push({&a, 0});  // for the guard's own pop
}

TEST_F(BattleVmTest, WrongArgumentsAreScriptErrorsNamingTheFunction) {
  BindOnly();
  PL_EFFECT a;
  a.hit_stop = 2;
  CBtlStatusStack_Auto on(&BtlState().BtlStatusStack, {&a, 0});
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"BMvTbl.GetMvName(1)", "GetMvName: wrong number of arguments (0 expected, 1 given)"},
      {"BMvTbl.SetMvHitStatus()", "SetMvHitStatus: wrong number of arguments (1 expected, 0 given)"},
      {"BMvTbl.SetMvHitStatus(12)", "SetMvHitStatus: argument 1:"},
      {"BMvTbl.SetMvHitStatus(BMvTbl.CCharaVector())", "SetMvHitStatus: argument 1:"},
      {"BMvTbl.SetMvHitStatus(null)", "SetMvHitStatus: argument 1:"},
      {"debugfont.setprio(\"high\")", "setprio: argument 1: integer expected"},
      {"debugfont.draw(1, 2)", "draw: wrong number of arguments"},
  };
  for (const Case& c : cases) {
    g_printed.clear();
    EXPECT_FALSE(Run(std::string(c.call) + ";")) << c.call;
    EXPECT_NE(g_printed.find(c.message), std::string::npos) << c.call << ": " << g_printed;
    // Arguments are checked before anything is written, so a refused SetMvHitStatus leaves the hit
    // stop at 2.
    EXPECT_EQ(a.hit_stop, 2) << c.call;
  }
  // The refused setprio("high") may not touch the priority. This value outlives a VM, so the check
  // also relies on the debug table test putting 1256 back when it has finished.
  EXPECT_EQ(DebugFontPriority(), 1256);
  // The battle goes on: the next call works.
  EXPECT_EQ(Eval("BMvTbl.GetMvHitStatus().Count"), 2);
}

// Uses both ways of defaulting: x is compared with the absent marker and replaced by 1000, while y
// gets its default of 7 straight from the lookup.
int32_t ReadArgs(battle_script::ScriptTable args) {
  const int32_t x = GetSlotInt(args, "x", kSlotAbsent);
  const int32_t y = GetSlotInt(args, "y", 7);
  return (x == kSlotAbsent ? 1000 : x) + y;
}

TEST_F(BattleVmTest, TableArgumentsReadByKeyWithDefaults) {
  Sqrat::Table table(Vm());
  Sqrat::RootTable(Vm()).Bind("T", table);
  const ScriptFunction fn = Fn("ReadArgs", &ReadArgs);
  BindSqFunction(table, fn.name, fn.handler, fn.dispatcher);
  EXPECT_EQ(Eval("T.ReadArgs({x = 1, y = 2})"), 3);
  // A null slot counts as absent, so x becomes 1000 and y 7, giving 1007.
  EXPECT_EQ(Eval("T.ReadArgs({x = null, y = null})"), 1007);
  // This number is the absent marker itself. A script that passes it is treated as having left x
  // out, so it cannot be used as a real value.
  EXPECT_EQ(Eval("T.ReadArgs({x = -7654321})"), 1007);
  EXPECT_EQ(Eval("T.ReadArgs({})"), 1007);
  EXPECT_FALSE(Run("T.ReadArgs([1, 2]);"));
  EXPECT_NE(g_printed.find("ReadArgs: argument 1: table expected"), std::string::npos) << g_printed;
}

// ---- Debug tables -----------------------------------------------------------

TEST_F(BattleVmTest, DebugTablesAcceptEveryCallAndOnlyDebugFontDraws) {
  BindOnly();
  (void)TakeDebugFontTexts();
  ASSERT_TRUE(Run("debuglog.write(\"a\"); debuglog.write_r(\"b\");"
                  "local f = debuglog._LogsFile(); f.open(\"x\"); f.opennew(\"x\"); f.write(\"x\"); f.write_r(\"x\");"
                  "f.writeD(\"x\"); f.writeD_r(\"x\"); f.close();"
                  "debugfontL.setprio(3); debugfontL.setcolor(5); debugfontL.draw(1, 2, \"x\");"
                  "debugfontL.draw_message(\"x\");"))
      << g_printed;
  // debugfontL takes the same calls as debugfont but neither queues text nor changes the priority
  // and colour the two checks below read.
  EXPECT_TRUE(TakeDebugFontTexts().empty());
  EXPECT_EQ(DebugFontPriority(), 1256);
  EXPECT_EQ(DebugFontColor(), 0xFFFFFFFFu);

  ASSERT_TRUE(Run("debugfont.setcolor(0xFF00FF00); debugfont.setprio(40); debugfont.draw(10, 20, \"hp\");"));
  // A number is accepted as text and arrives as "12". Each queued text carries the colour and
  // priority that were set when it was drawn.
  ASSERT_TRUE(Run("debugfont.draw(0, 0, 12);"));
  const std::vector<DebugFontText> texts = TakeDebugFontTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].x, 10);
  EXPECT_EQ(texts[0].y, 20);
  EXPECT_EQ(texts[0].text, "hp");
  EXPECT_EQ(texts[0].color, 0xFF00FF00u);
  EXPECT_EQ(texts[0].priority, 40);
  EXPECT_EQ(texts[1].text, "12");
  // Kept for later battles until changed.
  BindOnly();
  EXPECT_EQ(DebugFontPriority(), 40);
  EXPECT_EQ(DebugFontColor(), 0xFF00FF00u);
  // Puts the defaults back for other tests: -1 as 32 bits is 0xFFFFFFFF, the white read at the
  // start.
  ASSERT_TRUE(Run("debugfont.setcolor(-1); debugfont.setprio(1256);"));
}

// ---- Calls from the engine --------------------------------------------------

const char* const kMoveScript = R"(
DEMO_MoveTable <- {
  function GetEntranceMvName() { return "Mv_Neutral"; }
  function KoCheck() { return 100; }
  function CheckSousai() { return true; }
  function GeneralInterrupt(info) {
    info.Param2 = info.Param0 + info.Param1;
    ::kept_info <- info;
  }
  Mv_Neutral = {
    function Init() { ::seen_name <- BMvTbl.GetMvName(); }
    function Update() { local h = BMvTbl.MvHitStatus(); h.Count = 6; BMvTbl.SetMvHitStatus(h); }
    function FrameUpdate() { throw "broken frame"; }
  }
  Mv_Loop = {
    function Update() { while (true) {} }
    function LastUpdate() { return recurse(); }
  }
}
function recurse() { return recurse(); }
)";

// Adds a compiled move table, a list bound to it and a fighter whose current move is Mv_Neutral.
// The script has to run before the list is bound, because Bind fails when the named table does not
// exist.
class MoveListTest : public BattleVmTest {
 protected:
  void SetUp() override {
    BattleVmTest::SetUp();
    BindOnly();
    ASSERT_TRUE(Run(kMoveScript)) << g_printed;
    ASSERT_TRUE(list_.Bind(BattleScript_GetVM(), "DEMO_MoveTable"));
    fighter_.move.name = "Mv_Neutral";
  }
  void TearDown() override {
    // The list keeps what it looked up in the VM, so it lets go before the base class releases
    // that VM.
    list_.Release();
    BattleVmTest::TearDown();
  }
  CBtlMoveList list_{BtlState()};
  PL_EFFECT fighter_;
};

TEST_F(MoveListTest, PhasesRunForTheObjectAndLeaveBothStacksEmpty) {
  EXPECT_TRUE(list_.CallMovePhase(&fighter_, "Mv_Neutral", "Init"));
  // The script got this name from BMvTbl.GetMvName, so the call must have put the fighter on the
  // status stack before Init ran.
  EXPECT_EQ(EvalString("seen_name"), "Mv_Neutral");
  EXPECT_TRUE(list_.CallMovePhase(&fighter_, "Mv_Neutral", "Update"));
  EXPECT_EQ(fighter_.hit_stop, 6);
  // The result says whether the phase was found: a move without that function and a move that does
  // not exist both give false.
  EXPECT_FALSE(list_.CallMovePhase(&fighter_, "Mv_Neutral", "Finalize"));
  EXPECT_FALSE(list_.CallMovePhase(&fighter_, "Mv_Missing", "Init"));
  EXPECT_TRUE(list_.CallMovePhase(&fighter_, "", "Init")) << "an empty move name counts as found";
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());

  CBtlMoveList unbound{BtlState()};
  EXPECT_FALSE(unbound.CallMovePhase(&fighter_, "Mv_Neutral", "Init"));
  EXPECT_FALSE(unbound.Bind(BattleScript_GetVM(), "NO_MoveTable"));
}

// The list keeps what it looked up while the script's tables stay as they
// were: a move or a phase the script adds, replaces or removes is what the
// next call finds, even one a phase changes while it runs, and a move table
// with a delegate finds its phases through it.
TEST_F(MoveListTest, MovesAndPhasesTheScriptChangesAreFoundFromTheNextCall) {
  // Clears ::seen before each call, so a number left by an earlier phase cannot pass for a new
  // one. -1 means that the phase was not found.
  auto seen_after = [this](const char* move, const char* phase) {
    EXPECT_TRUE(Run("::seen <- 0;"));
    if (!list_.CallMovePhase(&fighter_, move, phase)) return -1;
    return Eval("::seen");
  };
  // Both lookups miss on purpose before the script adds the functions; a remembered miss must not
  // hide them afterwards.
  EXPECT_EQ(seen_after("Mv_New", "Update"), -1);
  EXPECT_EQ(seen_after("Mv_Loop", "Init"), -1);
  ASSERT_TRUE(Run("DEMO_MoveTable.Mv_New <- { function Update() { ::seen <- 1; } }\n"
                  "DEMO_MoveTable.Mv_Loop.Init <- function() { ::seen <- 2; };"))
      << g_printed;
  EXPECT_EQ(seen_after("Mv_New", "Update"), 1);
  EXPECT_EQ(seen_after("Mv_Loop", "Init"), 2);
  ASSERT_TRUE(Run("DEMO_MoveTable.Mv_New.Update = function() { ::seen <- 3; };"));
  EXPECT_EQ(seen_after("Mv_New", "Update"), 3);
  // Update replaces itself while it runs. The bare name resolves because a phase runs with its
  // move's table as "this". The running call still finishes with 4, and the next one finds the new
  // function and gives 5.
  ASSERT_TRUE(Run("DEMO_MoveTable.Mv_New.Update = function() { ::seen <- 4; Update = function() { ::seen <- 5; }; };"));
  EXPECT_EQ(seen_after("Mv_New", "Update"), 4);
  EXPECT_EQ(seen_after("Mv_New", "Update"), 5);
  // Here the whole move table is replaced, not just a function in it, so a kept reference to the
  // old table would still answer 4 or 5.
  ASSERT_TRUE(Run("DEMO_MoveTable.Mv_New = { function Update() { ::seen <- 6; } };"));
  EXPECT_EQ(seen_after("Mv_New", "Update"), 6);
  ASSERT_TRUE(Run("delete DEMO_MoveTable.Mv_New.Update;"));
  EXPECT_EQ(seen_after("Mv_New", "Update"), -1);
  ASSERT_TRUE(Run("delete DEMO_MoveTable.Mv_New;"));
  EXPECT_EQ(seen_after("Mv_New", "Init"), -1);

  ASSERT_TRUE(Run("::base_moves <- { function Update() { ::seen <- 7; } }\n"
                  "DEMO_MoveTable.Mv_Derived <- delegate ::base_moves : {};"));
  // Mv_Derived is an empty table, so Update can come only from its delegate. The change to the
  // delegate further down must be noticed too, although Mv_Derived itself stays as it was.
  EXPECT_EQ(seen_after("Mv_Derived", "Update"), 7);
  ASSERT_TRUE(Run("::base_moves.Update = function() { ::seen <- 8; };"));
  EXPECT_EQ(seen_after("Mv_Derived", "Update"), 8);

  // More moves than the list keeps at once, each called in turn.
  ASSERT_TRUE(Run("for (local i = 0; i < 12; ++i) {"
                  "  DEMO_MoveTable[\"Mv_\" + i] <- { n = 10 + i, function Update() { ::seen <- n; } };"
                  "}"));
  // The second round calls moves that may have been pushed out by later ones in the first. Each
  // must still answer with its own n, such as 13 for Mv_3.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(seen_after(("Mv_" + std::to_string(i)).c_str(), "Update"), 10 + i);
  }
  EXPECT_TRUE(list_.IsEmpty());
}

TEST_F(MoveListTest, CharacterFunctionsGiveTheirResults) {
  int32_t ko = 0;
  EXPECT_TRUE(list_.CallInt(&fighter_, "KoCheck", &ko));
  EXPECT_EQ(ko, 100);
  int32_t sousai = 0;
  // The script returns the boolean true, which CallInt hands over as 1.
  EXPECT_TRUE(list_.CallInt(&fighter_, "CheckSousai", &sousai));
  EXPECT_EQ(sousai, 1);
  std::string name;
  EXPECT_TRUE(list_.CallString(&fighter_, "GetEntranceMvName", &name));
  EXPECT_EQ(name, "Mv_Neutral");
  EXPECT_FALSE(list_.CallString(&fighter_, "GetResultMvName", &name));
  // name held "Mv_Neutral" from the call before, so a failed call empties the result instead of
  // leaving the old text.
  EXPECT_EQ(name, "");
  EXPECT_TRUE(list_.HasFunction("KoCheck"));
  EXPECT_FALSE(list_.HasFunction("CheckAttackCatch"));
  // Mv_Neutral is in the table, but as a table of phases and not as a function.
  EXPECT_FALSE(list_.HasFunction("Mv_Neutral"));
}

TEST_F(MoveListTest, RecordArgumentIsTheEnginesOwnForTheCallOnly) {
  BtlMvFunc::MvInterruptInfo info;
  info.type = 1;
  info.Param0 = 1;
  info.Param1 = 5;
  EXPECT_TRUE(list_.CallWithRecord(&fighter_, "GeneralInterrupt", &info)) << g_printed;
  // The script worked on the engine's record itself: 1 + 5 was written to Param2 and is visible
  // here without copying back.
  EXPECT_EQ(info.Param2, 6);
  // The script kept the instance: it no longer reaches the engine's record.
  g_printed.clear();
  // info is a local that a script could otherwise outlive. When the call ends, the instance is cut
  // off from it, so this write throws instead of reaching the record.
  EXPECT_FALSE(Run("kept_info.Param2 = 99;"));
  EXPECT_NE(g_printed.find("holds no object"), std::string::npos) << g_printed;
  EXPECT_EQ(info.Param2, 6);
}

TEST_F(MoveListTest, ScriptErrorsEndTheCallAndTheBattleGoesOn) {
  // Still true although the phase throws: the result tells that the phase was found, not that it
  // ran to its end.
  EXPECT_TRUE(list_.CallMovePhase(&fighter_, "Mv_Neutral", "FrameUpdate"));
  EXPECT_NE(g_printed.find("broken frame"), std::string::npos) << g_printed;
  EXPECT_NE(g_printed.find("FrameUpdate"), std::string::npos) << "the report names the function: " << g_printed;
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_TRUE(list_.CallMovePhase(&fighter_, "Mv_Neutral", "Init"));
  EXPECT_EQ(EvalString("seen_name"), "Mv_Neutral");
}

TEST_F(MoveListTest, AScriptThatNeverReturnsEndsWithAnError) {
  // Update loops without end, and LastUpdate calls itself without end. Only for the loop is the
  // reason pinned to the instruction budget; for the recursion any reported error will do.
  for (const char* phase : {"Update", "LastUpdate"}) {
    g_printed.clear();
    EXPECT_TRUE(list_.CallMovePhase(&fighter_, "Mv_Loop", phase));
    EXPECT_NE(g_printed.find("AN ERROR HAS OCCURED"), std::string::npos) << phase << ": " << g_printed;
    if (std::string(phase) == "Update") {
      EXPECT_NE(g_printed.find("instruction budget exhausted"), std::string::npos) << g_printed;
    }
    EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
    // The next frame's calls run with a fresh budget.
    fighter_.hit_stop = 0;
    EXPECT_TRUE(list_.CallMovePhase(&fighter_, "Mv_Neutral", "Update"));
    // The hit stop was set to 0 just before, so the 6 can come only from this new call.
    EXPECT_EQ(fighter_.hit_stop, 6) << phase;
  }
}

}  // namespace

namespace {

TEST(MvStageStatusTest, ModeQueriesReadTheGameModeNotTheInstance) {
  const CBtlSetting saved = g_BtlSetting;
  struct Case {
    int32_t mode, sub;
    int32_t story, training;
  } cases[] = {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 1, 0}, {1, 0, 0, 0}, {3, 0, 0, 1},
               {3, 1, 0, 1}, {4, 0, 0, 2}, {5, 0, 0, 3}, {6, 1, 0, 0}};
  battle_script::BtlMvFunc::MvStageStatus a, b;
  b.story = 1;
  b.startSide = 1;
  b.chara0 = 4;
  b.chara1 = 9;
  // The two records differ in every field set above, yet must answer alike, since only the mode
  // words count. Mode 0 with kind 1 is both a story and a training battle, while modes 3, 4 and 5
  // give training values 1, 2 and 3.
  for (const Case& c : cases) {
    g_BtlSetting.game_mode = c.mode;
    g_BtlSetting.single_play_kind = c.sub;
    EXPECT_EQ(a.IsStoryBattle(), c.story) << c.mode << "/" << c.sub;
    EXPECT_EQ(b.IsStoryBattle(), c.story) << c.mode << "/" << c.sub;
    EXPECT_EQ(a.IsTrainingBattle(), c.training) << c.mode << "/" << c.sub;
    EXPECT_EQ(b.IsTrainingBattle(), c.training) << c.mode << "/" << c.sub;
  }
  // The start side picks the player's character: with startSide 1 that is chara1, 9, and the
  // opponent is chara0, 4.
  EXPECT_EQ(b.GetPcChara(), 9);
  EXPECT_EQ(b.GetCpuChara(), 4);
  EXPECT_EQ(a.GetPcChara(), 0);
  g_BtlSetting = saved;
}

}  // namespace

// A fighter's command list read from its script array: keys, defaults, flag
// words, command strings, and what a broken file still loads.
#include <gtest/gtest.h>

#include <string>

#include "battle/objects/chara_data.h"
#include "battle/input/command_check.h"
#include "battle_script/battle_script.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

using namespace battle_script;

// Script text is run in a fresh battle VM, its T_CommandTable entry goes through ReadCommandList,
// and the tests look at the records that come back and at what was printed to stderr. Read does
// both steps and leaves its results in the fixture, where table owns the records and report holds
// the messages of the latest call. A reference from Read is good until the next Read or the end of
// the test. The last test leaves Read out and goes through LoadCommandList and ReleaseCommandList
// with a fighter that owns the table.
class CommandListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(Vm());
  }
  void TearDown() override {
    // The records' checks run script functions of this VM, so the table is dropped while the VM
    // still exists.
    table.reset();
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleScript_GetVM()->GetVM(); }
  // Runs the text and reads root entry T_CommandTable.
  const CmdCheckTable& Read(const std::string& text) {
    const std::string script = "T_CommandTable <- " + text + ";";
    EXPECT_TRUE(RunScriptBuffer(Vm(), script.c_str(), static_cast<int32_t>(script.size()), "test"));
    // Capturing starts after the script has run, so report holds the reader's own messages and no
    // output of the script run.
    testing::internal::CaptureStderr();
    table = ReadCommandList(Sqrat::RootTable(Vm()).GetSlot("T_CommandTable"), "T_CommandTable");
    report = testing::internal::GetCapturedStderr();
    return *table;
  }
  std::unique_ptr<CmdCheckTable> table;
  std::string report;
};

TEST_F(CommandListTest, KeysAndDefaults) {
  const CmdCheckTable& t = Read(R"([
    { name = "first", command = "236A", UpdateTable = { name = "Mv_A", cmdparam = 3, code0 = 4, code1 = 5,
      sparkdisableattack = 6, sparkdisablemove = 7 } },
    { num = 40, commandcheckmuki = 2, posstatus = 2, flags = ["airskill", "x", "lastdelay", 3] },
  ])");
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(t.loaded, 1);
  const CBtlCmdRecord& a = t.records[0];
  EXPECT_EQ(a.number, 0);  // its position without "num"
  EXPECT_EQ(a.name, "first");
  // Without "posstatus" the mask has its three low bits set, 1 + 2 + 4 = 7.
  EXPECT_EQ(a.posture_mask, 7);
  EXPECT_EQ(a.flags, 0);
  ASSERT_EQ(a.commands.size(), 1u);
  EXPECT_EQ(a.commands[0].final_buttons, 1u);
  EXPECT_EQ(a.move_template.name, "Mv_A");
  EXPECT_EQ(a.move_template.value, 3);
  EXPECT_EQ(a.move_template.move_codes[0], 4);
  EXPECT_EQ(a.move_template.move_codes[1], 5);
  EXPECT_EQ(a.move_template.spark_disable_attack, 6);
  EXPECT_EQ(a.move_template.spark_disable_move, 7);
  EXPECT_FALSE(a.check);  // no Check: never taken by the frame's search
  const CBtlCmdRecord& b = t.records[1];
  // "num" replaces the position: this record is at index 1 but carries number 40.
  EXPECT_EQ(b.number, 40);
  EXPECT_EQ(b.word2, 2);
  EXPECT_EQ(b.posture_mask, 2);
  EXPECT_EQ(b.flags, 0xC);  // the unknown word and the number are skipped
  EXPECT_TRUE(b.commands.empty());
  EXPECT_NE(report.find("unknown flag \"x\""), std::string::npos) << report;
}

TEST_F(CommandListTest, CommandArraysAndNumbers) {
  const CmdCheckTable& t = Read(R"([
    { command = [236, "214B"] },
    { command = 236 },
    { command = ["@@@", "6"] },
  ])");
  ASSERT_EQ(t.records.size(), 3u);
  ASSERT_EQ(t.records[0].commands.size(), 2u);
  // A number inside a command array is turned into text, so 236 and "236" give the same source.
  EXPECT_EQ(t.records[0].commands[0].source, "236");
  EXPECT_EQ(t.records[0].commands[1].source, "214B");
  EXPECT_TRUE(t.records[1].commands.empty());  // a bare number is no command
  ASSERT_EQ(t.records[2].commands.size(), 1u);  // what does not parse is dropped
  EXPECT_EQ(t.records[2].commands[0].source, "6");
}

TEST_F(CommandListTest, ChecksRunWithTheFighterAsTheCurrentCharacter) {
  const CmdCheckTable& t = Read(R"([
    { command = "A", Check = function() { return BMvTbl.GetMvName() == "Mv_X" ? 5 : 0; },
      CheckAlive = function() { return 0; } },
  ])");
  ASSERT_EQ(t.records.size(), 1u);
  // The test makes no fighter current itself; the check has to do so before its function asks
  // BMvTbl for the move name. Changing the name between two calls turns the answer from 5 to 0, so
  // the name is read at each call.
  PLAYER_DATA fighter;
  fighter.move.name = "Mv_X";
  ASSERT_TRUE(t.records[0].check);
  EXPECT_EQ(t.records[0].check(&fighter), 5);
  fighter.move.name = "Mv_Y";
  EXPECT_EQ(t.records[0].check(&fighter), 0);
  EXPECT_EQ(t.records[0].check_alive(&fighter), 0);
}

TEST_F(CommandListTest, ABrokenFileLoadsWhatIsValidAndReportsTheRest) {
  const CmdCheckTable& t = Read(R"([
    { name = "good", command = "6A", Check = function() { return 1; } },
    "not a table",
    { num = "seven", name = 3, command = {}, flags = "lastdelay", posstatus = "air", Check = 1,
      UpdateTable = 5, colour = 2 },
    null,
    { name = "also good", command = "A" },
  ])");
  // Five entries go in, and the string and the null give no record, which leaves three. A table
  // with bad values still gives one, with defaults in their place.
  ASSERT_EQ(t.records.size(), 3u);
  EXPECT_EQ(t.records[0].name, "good");
  const CBtlCmdRecord& bad = t.records[1];
  // The position used as the number is that in the script array, counted before the bad entries
  // are dropped: the third entry gets 2 although it is record 1.
  EXPECT_EQ(bad.number, 2);
  EXPECT_EQ(bad.flags, 0);
  EXPECT_EQ(bad.posture_mask, 7);
  EXPECT_TRUE(bad.commands.empty());
  EXPECT_FALSE(bad.check);
  EXPECT_EQ(t.records[2].name, "also good");
  for (const char* what : {"not a table", "\"num\" is not a number", "unknown key \"colour\"", "\"flags\" is not",
                           "\"Check\" is not a function", "\"UpdateTable\" is not a table"}) {
    EXPECT_NE(report.find(what), std::string::npos) << what << "\n" << report;
  }
  // Not an array at all: an empty list.
  EXPECT_TRUE(Read("{ a = 1 }").records.empty());
}

TEST_F(CommandListTest, TenThousandRecordsKeepTheFirstThousand) {
  // The script's array function puts the same table in all its slots, so the long list costs
  // little to build. Of its 10000 entries 1000 are kept, and the report counts the other 9000.
  const CmdCheckTable& t = Read("array(10000, { command = \"A\" })");
  EXPECT_EQ(t.records.size(), 1000u);
  EXPECT_NE(report.find("9000 records past the first 1000 ignored"), std::string::npos) << report;
}

TEST_F(CommandListTest, AFileThatDoesNotRunLeavesAnEmptyUnloadedTable) {
  PLAYER_DATA fighter;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadCommandList(&fighter, BattleScript_GetVM(), "./data/none/none_cmd_0.txt", "NONE_CommandTable"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("does not load"), std::string::npos);
  // A failed load still gives the fighter a table, so code that walks the records finds an empty
  // list and not a null pointer; loaded tells the two outcomes apart.
  ASSERT_NE(fighter.cmd_table, nullptr);
  EXPECT_EQ(fighter.cmd_table->loaded, 0);
  EXPECT_TRUE(fighter.cmd_table->records.empty());
  ReleaseCommandList(&fighter, BattleScript_GetVM());
  EXPECT_EQ(fighter.cmd_table, nullptr);
}

}  // namespace

// The win demo's script object: which message and voice a win gets, the
// marks the gallery reads, the reveal the script drives, and the status
// record the scripts see.
#include "menus/win_demo.h"

#include <gtest/gtest.h>

#include <string>

#include "../core/temp_game_folder.h"
#include "core/main_script_vm.h"
#include "save/sys_save_data.h"
#include "squirrel/bind/sqrat.h"

using namespace menus;

namespace {

class WinDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    save::sysdata::Reset();
    WinDemoStatus() = CSceneWinDemo_St{};
    core::BattleScript_CreateVM();
    RegisterScriptSceneWinDemo(core::BattleScript_GetVM()->GetVM());
  }
  void TearDown() override {
    WinDemoScene_Finalize(false);
    WinDemo().message_kind = 0;
    WinDemoStatus() = CSceneWinDemo_St{};
    core::BattleScript_Release();
    save::sysdata::Reset();
  }
  // A winner and a loser of the table's kind.
  static void Pair(const char* winner, int32_t win, int32_t lose, int32_t preset) {
    CSceneWinDemo_St& s = WinDemoStatus();
    s.Winner = winner;
    s.WinnerNum = win;
    s.loser = lose;
    s.message_preset = preset;
  }
  TempGameFolder folder_;
};

TEST_F(WinDemoTest, EachKindGetsItsVoiceNumber) {
  struct Case {
    int32_t kind, number, voice;
  };
  const Case cases[] = {{0, 3, 1003}, {1, 7, 1100}, {2, 7, 1200}, {3, 12, 1512}, {4, 2, 1602}, {9, 5, 1000}};
  CScene_WinDemo& d = WinDemo();
  Pair("demo_a", 0, 1, -1);
  for (const Case& c : cases) {
    d.message_kind = c.kind;
    d.message_number = c.number;
    EXPECT_EQ(d.GetVoiceNumber(), c.voice) << c.kind;
  }
  d.message_kind = 3;
  d.message_number = 12;
  EXPECT_EQ(d.MakeVoicePath(), "se/winner_message/demo_a/demo_a_00_1512");
  d.message_number = -1;
  EXPECT_EQ(d.MakeVoicePath(), "");  // no message, no voice
}

TEST_F(WinDemoTest, ASinglePlayWinReadsTheLosersMessageAndAMissingOneFallsBackToTheVersusOnes) {
  folder_.Put("BattleRes/win_mes/script/demo_a/winmes.txt",
              "WinMesScript a\nWinMes00:\nchara_type 4\nversus zero\n\\e\n"
              "WinMesArcadeWin12:\nchara_type 2\nchara_type_sub1 7\narcade twelve\n\\e\n");
  CScene_WinDemo& d = WinDemo();
  Pair("demo_a", 0, 12, 12);
  EXPECT_EQ(d.Setup(kWinDemoSinglePlay, false), kWinMesTextFormat);
  EXPECT_EQ(d.message_kind, kWinDemoSinglePlay);
  EXPECT_EQ(d.message_number, 12);
  EXPECT_EQ(d.message.text_lines, std::vector<std::string>{"arcade twelve"});
  EXPECT_EQ(WinDemoStatus().WinnerNumType, 2);
  EXPECT_EQ(WinDemoStatus().WinnerNumTypeSub1, 7);
  EXPECT_EQ(WinDemoStatus().WinnerNumTypeSub0, 0);
  EXPECT_EQ(d.GetVoiceNumber(), 1512);
  // No message for loser 5: a versus message, chosen by the table (none
  // here: message 0).
  Pair("demo_a", 0, 5, 5);
  EXPECT_EQ(d.Setup(kWinDemoSinglePlay, false), kWinMesTextFormat);
  EXPECT_EQ(d.message_kind, kWinDemoNormal);
  EXPECT_EQ(d.message.text_lines, std::vector<std::string>{"versus zero"});
  EXPECT_EQ(WinDemoStatus().WinnerNumType, 4);
  // A winner without a name reads the shared messages, under that name.
  Pair("", 0, 5, 3);
  d.Setup(kWinDemoStory, false);
  EXPECT_EQ(WinDemoStatus().Winner, "chr000");
  // Nobody won: nothing is read.
  Pair("demo_a", -1, 5, 3);
  EXPECT_EQ(d.Setup(kWinDemoSinglePlay, false), 0);
}

TEST_F(WinDemoTest, AVersusMessageShownIsMarkedSeenForTheGallery) {
  CScene_WinDemo& d = WinDemo();
  Pair("demo_b", 12, 3, 70);
  d.message_given = 1;  // the number is given, no lottery
  d.Setup(kWinDemoNormal, false);
  EXPECT_EQ(d.message_number, 70);
  EXPECT_EQ(*save::sysdata::FlagTableEntry(12, 70), 1);
  EXPECT_EQ(*save::sysdata::FlagTableEntry(12, 69), 0);
  // A single-play win marks nothing.
  Pair("demo_b", 12, 3, 71);
  d.Setup(kWinDemoSinglePlay, false);
  EXPECT_EQ(*save::sysdata::FlagTableEntry(12, 71), 0);
}

TEST_F(WinDemoTest, TheScriptDrivesTheRevealAndReadsTheLiveStatus) {
  folder_.Put("grpdat/Winner/winner_demo.txt",
              "ends <- 0;\n"
              "Scene_WinDemoFunc <- {\n"
              "  IsMessageStart = 0\n"
              "  function Initialize() { tSceneWinDemo.GetStatus().Player = 1; }\n"
              "  function Update() { ::Scene_WinDemoFunc.IsMessageStart = tSceneWinDemo.GetStatus().WinnerNum + 2; }\n"
              "  function SetMessageEnd() { ::ends += 1; }\n"
              "}\n");
  CScene_WinDemo& d = WinDemo();
  Pair("demo_a", 3, 1, -1);
  d.Setup(kWinDemoNormal, true);
  EXPECT_EQ(WinDemoStatus().Player, 1);  // the script wrote the live record
  // No text to reveal here: the script asked for all of it at once.
  d.Update();
  EXPECT_EQ(d.GetRevealStart(), 5);
  EXPECT_EQ(d.reveal_count, 5);
  d.Update();
  squirrel::HSQUIRRELVM vm = core::BattleScript_GetVM()->GetVM();
  Sqrat::Object ends = Sqrat::RootTable(vm).GetSlot("ends");
  EXPECT_EQ(core::GetObjectInt(ends), 2);  // every frame once the text is all out
  // Ended: the reveal stays where it was whatever the script says.
  d.EndMessage(false);
  WinDemoStatus().WinnerNum = 10;
  d.Update();
  EXPECT_EQ(d.GetRevealStart(), 12);
  EXPECT_EQ(d.reveal_count, 0);  // the end shows the whole text: none here
}

}  // namespace

// The win demo's script object: which message and voice a win gets, the
// marks the gallery reads, the reveal the script drives, and the status
// record the scripts see.
#include "menus/win_demo.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_game_folder.h"
#include "core/main_script_vm.h"
#include "gfx/dx_device.h"
#include "menus/unlock_message.h"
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
  // Number 70 is past the 64-bit set: no bit. A message below 64 gets its
  // bit, and the bits come back from the flag rows after a load.
  for (int32_t n = 0; n < 64; ++n) EXPECT_FALSE(save::sysdata::IsWinMessageSeenBit(12, n)) << n;
  Pair("demo_b", 12, 3, 9);
  d.message_given = 1;
  d.Setup(kWinDemoNormal, false);
  EXPECT_EQ(save::sysdata::WinMessageSeenBits(12)[1], 0x02);
  save::sysdata::WinMessageSeenBits(12)[1] = 0;
  save::sysdata::RebuildWinMessageSeenBits(&save::sysdata::Get());
  EXPECT_TRUE(save::sysdata::IsWinMessageSeenBit(12, 9));
  EXPECT_EQ(save::sysdata::WinMessageSeenBits(40), nullptr);
}

// The status record after a match: who won, the message kind a streak
// gives, single play's route and preset, the network words and ratings.
TEST_F(WinDemoTest, TheFillTellsTheScriptsHowTheMatchWasWon) {
  WinDemoOutcome o;
  o.winner_side = 1;
  o.active_side = 0;
  o.game_mode = 1;
  o.chara[0] = 4;
  o.chara[1] = 7;
  o.winner_name = "demo_b";
  o.streak[1] = 3;
  o.player_lost = 1;
  o.rating_of = [](int32_t side, int32_t chara) { return side * 1000 + chara * 10; };
  o.rating_change[0] = 5;
  o.rating_change[1] = -5;
  WinDemoFill fill = WinDemoStatus_Fill(false, o);
  const CSceneWinDemo_St& s = WinDemoStatus();
  EXPECT_EQ(fill.message_kind, kWinDemoStreak3);
  EXPECT_EQ(fill.end_counter, 0);
  EXPECT_EQ(s.Player, 1);
  EXPECT_EQ(s.Stage, -1);
  EXPECT_EQ(s.WinStreak, 3);
  EXPECT_EQ(s.Winner, "demo_b");
  EXPECT_EQ(s.WinnerNum, 7);
  EXPECT_EQ(s.loser, 4);
  EXPECT_TRUE(s.IsStageBG);
  EXPECT_EQ(s.NetworkBattleMode, kNetworkBattleOffline);
  EXPECT_EQ(s.NetworkWinDemoType, 1);
  // The player (side 0) lost: side 0 played the loser's character.
  EXPECT_EQ(s.RipAfter0, 40);
  EXPECT_EQ(s.RipBefore0, 35);
  EXPECT_EQ(s.RipAfter1, 1070);
  EXPECT_EQ(s.RipBefore1, 1075);
  o.streak[1] = 10;
  EXPECT_EQ(WinDemoStatus_Fill(true, o).message_kind, kWinDemoStreak10);
  o.streak[1] = 4;
  fill = WinDemoStatus_Fill(true, o);
  EXPECT_EQ(fill.message_kind, kWinDemoNormal);
  EXPECT_EQ(fill.end_counter, 1111111);

  // Single play: the player won stage 2 of a route that goes on; the
  // loser's character is the message.
  o = WinDemoOutcome{};
  o.game_mode = 0;
  o.single_play_kind = 2;
  o.winner_side = 0;
  o.chara[0] = 1;
  o.chara[1] = 12;
  o.route_step[0] = 2;
  o.route_last[0] = false;
  o.online = true;
  o.online_mode = 1;
  o.ranked = true;
  fill = WinDemoStatus_Fill(false, o);
  EXPECT_EQ(fill.message_kind, kWinDemoSinglePlay);
  EXPECT_EQ(s.Player, 0);
  EXPECT_EQ(s.Stage, 2);
  EXPECT_EQ(s.NextStage, 1);
  EXPECT_EQ(s.message_preset, 12);
  EXPECT_EQ(s.single_play_kind, 2);
  EXPECT_EQ(s.NetworkBattleMode, kNetworkBattleRank);
  // The computer won: no player, no next stage.
  o.winner_side = 1;
  WinDemoStatus_Fill(false, o);
  EXPECT_EQ(s.Player, -1);
  EXPECT_EQ(s.NextStage, 0);
  // A room's spectator sees the observer's demo.
  o.online_mode = 2;
  o.spectator = true;
  WinDemoStatus_Fill(false, o);
  EXPECT_EQ(s.NetworkWinDemoType, 2);
  EXPECT_EQ(s.NetworkBattleMode, kNetworkBattlePlayer);
  // Nobody won: no winner, and nothing is indexed by a side.
  o.winner_side = -1;
  WinDemoStatus_Fill(false, o);
  EXPECT_EQ(s.WinnerNum, -1);
  EXPECT_EQ(s.Player, -1);
  // From the gallery only the kind changes: its record stays.
  WinDemoStatus().WinnerNum = 33;
  WinDemo().gallery = 1;
  WinDemo().gallery_kind = kWinDemoStory;
  fill = WinDemoStatus_Fill(false, o);
  WinDemo().gallery = 0;
  EXPECT_EQ(fill.message_kind, kWinDemoStory);
  EXPECT_EQ(s.WinnerNum, 33);
}

// A device reset redraws the message from the copy kept when it was made;
// a released demo leaves the hook empty.
TEST_F(WinDemoTest, SetUpHooksTheReRenderIntoTheDeviceResetAndReleaseUnhooksIt) {
  CScene_WinDemo& d = WinDemo();
  Pair("demo_a", 0, 1, -1);
  d.Setup(kWinDemoNormal, false);
  ASSERT_NE(gfx::GetDeviceResetHook(), nullptr);
  gfx::GetDeviceResetHook()();  // no texture yet: nothing to redraw, no harm
  d.Release();
  EXPECT_EQ(gfx::GetDeviceResetHook(), nullptr);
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
  d.Update();
  EXPECT_EQ(d.GetRevealStart(), 5);
  EXPECT_EQ(d.reveal_count, 5);
  d.Update();
  // The message's picture is not made yet (the demo's first frames): the
  // script is not told that all of it is out, which would end the reveal
  // before anything was typed.
  squirrel::HSQUIRRELVM vm = core::BattleScript_GetVM()->GetVM();
  Sqrat::Object ends = Sqrat::RootTable(vm).GetSlot("ends");
  EXPECT_EQ(core::GetObjectInt(ends), 0);
  // Ended: the reveal stays where it was whatever the script says.
  d.EndMessage(false);
  WinDemoStatus().WinnerNum = 10;
  d.Update();
  EXPECT_EQ(d.GetRevealStart(), 12);
  EXPECT_EQ(d.reveal_count, 0);  // the end shows the whole text: none here
}

// The unlock announcement's scripts read, and may change, the live record
// of the announced character.
TEST_F(WinDemoTest, TheUnlockScriptsReadTheAnnouncedCharacter) {
  core::CSquirrel* vm = core::BattleScript_GetVM();
  RegisterScriptOpenSecChar(vm->GetVM());
  OpenSecCharScene().status.OpenChar = 2;
  const std::string text =
      "got <- tSceneOpenSecChar.GetStatus().OpenChar;\n"
      "tSceneOpenSecChar.GetStatus().OpenChar = 5;\n"
      "made <- tSceneOpenSecChar.CStatus().OpenChar;\n";
  ASSERT_TRUE(vm->LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "OpenSecCharTest"));
  EXPECT_EQ(core::GetObjectInt(Sqrat::RootTable(vm->GetVM()).GetSlot("got")), 2);
  EXPECT_EQ(core::GetObjectInt(Sqrat::RootTable(vm->GetVM()).GetSlot("made")), 0);
  EXPECT_EQ(OpenSecCharScene().status.OpenChar, 5);
  OpenSecChar_Reset();
}

}  // namespace

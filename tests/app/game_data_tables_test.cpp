// The game-data-tables start-up step makes the main script VM before any
// table loader runs a script, and loads the battle scripts into it.
#include <gtest/gtest.h>

#include "app/shell_steps.h"
#include "app/text_services.h"
#include "content/dlc_system.h"
#include "core/search_path_setup.h"
#include "core/settings.h"
#include "customize/title_words.h"
#include "menus/boot_sequence.h"
#include "scene/scene_context.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/update_scene.h"
#include "battle/records/battle_info.h"
#include "core/main_script_vm.h"
#include "core/script_host.h"
#include "squirrel/bind/sqrat.h"
#include "support/temp_game_folder.h"
#include "support/scene_context_fixture.h"
#include "battle/battle_state.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"

using namespace squirrel;
using namespace core;
using namespace battle;

// The shell under test.
using namespace app;

TEST(MainScriptVmTest, TheGameDataTablesStepCreatesIt) {
  TempGameFolder folder;
  const SQPRINTFUNCTION previous = GetScriptPrintHandler();
  // Any VM left by an earlier test in this process is dropped first, so the one found after the
  // step can only have been made by the step itself.
  BattleScript_Release();
  app::LoadGameDataTables();
  ASSERT_NE(BattleScript_GetVM(), nullptr);
  // Two layers are checked: the CSquirrel wrapper above and the Squirrel handle it holds, which
  // the script call below runs on.
  EXPECT_NE(BattleScript_GetVM()->GetVM(), nullptr);
  // The talks' companion scripts find their callback table in it.
  const char kCall[] = "TalkSqCallback.UseFileInSquirrel({ type = 1, file_name = \"a\" });";
  // kCall is an array, so sizeof counts its terminating null too; the minus one passes the
  // script's characters alone.
  EXPECT_TRUE(RunScriptBuffer(BattleScript_GetVM()->GetVM(), kCall, static_cast<int32_t>(sizeof(kCall) - 1)));
  BattleScript_Release();
  SetScriptPrintHandler(previous);
}

TEST(MainScriptVmTest, TheGameDataTablesStepLoadsTheBattleScripts) {
  TempGameFolder folder;
  // This line reads BMvConst as the script runs, so the constant tables have to be in the VM
  // before the script is loaded. The function in the next file looks up vConst only when it is
  // called.
  folder.Put("script/Battle_Init.txt", "init_air <- BMvConst._PosState_Air;\n");
  folder.Put("script/Battle_Std.txt", "Battle_Std <- { function GetWallBoundVector() { return vConst._Status_Air; } }\n");
  const SQPRINTFUNCTION previous = GetScriptPrintHandler();
  BattleScript_Release();
  app::LoadGameDataTables();
  CSquirrel* vm = BattleScript_GetVM();
  ASSERT_NE(vm, nullptr);
  // Scripts are looked up by the names they have in the VM, which are not the file names put
  // above; a result of 0 or more counts as found.
  EXPECT_GE(vm->FindScript("BattleInit"), 0);
  EXPECT_GE(vm->FindScript("BattleScript"), 0);
  // One number covers three things: the init script's global, the function in Battle_Std and the
  // presence of tPAni. With tPAni there to add 100, the other two terms must make 21, as 2 * 10 +
  // 1 does.
  const char kCheck[] = "check <- init_air * 10 + Battle_Std.GetWallBoundVector() + (\"tPAni\" in getroottable() ? 100 : 0);";
  ASSERT_TRUE(RunScriptBuffer(vm->GetVM(), kCheck, static_cast<int32_t>(sizeof(kCheck) - 1)));
  Sqrat::Object check = Sqrat::RootTable(vm->GetVM()).GetSlot("check");
  // If the slot holds no number, sq_getinteger leaves this 0 in place and the comparison with 121
  // fails.
  SQInteger value = 0;
  sq_pushobject(vm->GetVM(), check.GetObject());
  sq_getinteger(vm->GetVM(), -1, &value);
  // Takes off the value pushed above, so the VM's stack is as deep as it was before the read.
  sq_pop(vm->GetVM(), 1);
  // The handle refers to an object inside this VM, so it has to let go before BattleScript_Release
  // below.
  check.Release();
  EXPECT_EQ(value, 121);
  BattleScript_Release();
  SetScriptPrintHandler(previous);
}

TEST(MainScriptVmTest, TheGameDataTablesStepLoadsTheBattleRules) {
  TempGameFolder folder;
  folder.Put("data/BattleInfo.txt", "BattleInfo <- { DamageVal_Down = 42 };\n");
  const SQPRINTFUNCTION previous = GetScriptPrintHandler();
  BattleScript_Release();
  // The rules are global state. Starting from a default BattleInfo means that the loaded mark and
  // the 42 come from this run of the step.
  BtlState().BattleInfo = BattleInfo{};
  app::LoadGameDataTables();
  EXPECT_EQ(BtlState().BattleInfo.loaded, 1);
  EXPECT_EQ(BtlState().BattleInfo.damage_val_down, 42);
  BtlState().BattleInfo = BattleInfo{};
  BattleScript_Release();
  SetScriptPrintHandler(previous);
}

// The language reload reads the chosen language's own copies of what the
// start-up read (its folder first on the search path, the base folder's
// files for the rest): here the content dialog's words and the logo list.
TEST(LanguageReloadSteps, TheLanguagesFolderGivesTheDialogWordsAndTheLogos) {
  TempGameFolder folder;
  // Row 5 is the one row that names a folder. The paths set up for 1 below therefore read the base
  // copies, and language 5 later reads those under lang_fr.
  folder.Put("System/LanguageFirstPathList.csv",
             "0,\r\n1,\r\n2,\r\n3,\r\n4,\r\n5,lang_fr/\r\n6,\r\n7,\r\n8,\r\n");
  folder.Put("System/str_jp/DLC.csv", "Checking\r\n");
  folder.Put("lang_fr/System/str_jp/DLC.csv", "Verification\r\n");
  folder.Put("grpdat/BootLogo/boot_logo.csv", "lang,picture\r\njp,grpdat/BootLogo/logo00,150,20,65565,-1\r\n,-1\r\n");
  folder.Put("lang_fr/grpdat/BootLogo/boot_logo.csv",
             "lang,picture\r\njp,grpdat/BootLogo/logo_fr,150,20,65565,-1\r\n,-1\r\n");
  folder.Put("System/BtlCharaTbl_str.ini", "[data]\r\n001=Second\r\n");
  folder.Put("lang_fr/System/BtlCharaTbl_str.ini", "[data]\r\n001=Deuxieme\r\n");
  core::SetUpStartSearchPaths(1);
  content::DLCSystem().LoadText();
  menus::BootLogoList_Load();
  ASSERT_STREQ(content::DLCSystem().GetMessage(), "Checking");
  // A fighter of the table: its shown name is the language's too.
  battle::CBtlCharaTable& charas = battle::BtlCharaTable();
  // The fighter table is shared by the process, so its entries are copied here and put back at the
  // end. The test's own table has two entries because the names file's key 001 is matched with
  // fighter 1, which stands at index 1.
  const std::vector<battle::CBtlCharaTableEntry> kept_charas = charas.entries;
  charas.entries.assign(2, battle::CBtlCharaTableEntry{});
  charas.entries[1].valid = 1;
  charas.entries[1].chara_no = 1;
  ASSERT_TRUE(battle::BtlCharaTbl_LoadNames());
  ASSERT_EQ(charas.entries[1].name_display, "Second");
  // And a stage's.
  folder.Put("bg/BgList_str.txt", "[data]\r\n003=Hall\r\n");
  folder.Put("lang_fr/bg/BgList_str.txt", "[data]\r\n003=Salle\r\n");
  // The list script calls stage 3 "three", but the name expected is "Hall": the text file's entry
  // 003 takes the place of the script's name.
  battle::BgList_LoadText("BgList <- { Bg_003 = { Name=\"three\" } };");
  ASSERT_EQ(battle::BtlBg_GetData(3)->name, "Hall");
  // And the title picker's words.
  const std::string title_header = "no,word,a,mark,key,5,6,7,8,9,10,11,12,13,14,15,16,list\r\n";
  folder.Put("System/str_jp/TitleList.csv", title_header + "3,Brave,x,normal,aa,,,,,,,,,,,,,-1\r\n");
  folder.Put("lang_fr/System/str_jp/TitleList.csv", title_header + "3,Hardi,x,normal,aa,,,,,,,,,,,,,-1\r\n");
  ASSERT_EQ(customize::CustomizeTitleList_Load(), 1u);
  ASSERT_EQ(customize::TitleWords().slots[0].text, "Brave");
  const uint8_t language = core::GetSystemSettings().Language;
  // Changing the setting reloads nothing by itself. The words change when the language reload
  // scene runs below and reads the files again for language 5.
  core::GetSystemSettings().Language = 5;
  scene::ResetSceneGlobals();
  app::InstallLanguageReload(app::ScreensContext().save_flow, app::ScreensContext().replay_store);
  test_support::SceneContextFixture screens;
  scene::g_SceneControl.ChangeTo(scene::scene_no::kLanguageReload);
  // The frame limit makes a reload that never moves on fail at the scene check below instead of
  // hanging the test.
  for (int32_t f = 0; f < 10 && scene::g_SceneControl.scene_no == scene::scene_no::kLanguageReload; ++f)
    screens.dispatcher.Update(1);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
  EXPECT_STREQ(content::DLCSystem().GetMessage(), "Verification");
  EXPECT_STREQ(menus::BootLogoList_Entry(0).name, "grpdat/BootLogo/logo_fr");
  EXPECT_EQ(charas.entries[1].name_display, "Deuxieme");
  EXPECT_EQ(battle::BtlBg_GetData(3)->name, "Salle");
  // Still one word after the second load: the new list replaces the old one and is not added to
  // it.
  ASSERT_EQ(customize::TitleWords().slots.size(), 1u);
  EXPECT_EQ(customize::TitleWords().slots[0].text, "Hardi");
  charas.entries = kept_charas;
  battle::BtlBg_FreeList();
  core::GetSystemSettings().Language = language;
  // The setting and the search paths are separate state, so putting the language back does not
  // take lang_fr off the path; the paths are set up again for that.
  core::SetUpStartSearchPaths(1);
  content::DLCSystem().FreeText();
  menus::BootLogoList_Load("grpdat/BootLogo/none.csv");
  customize::TitleWords_Set(customize::TitleWordTable{});
  scene::ClearRegisteredScenes();
  scene::ResetSceneGlobals();
}

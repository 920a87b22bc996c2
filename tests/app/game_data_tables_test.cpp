// The game-data-tables start-up step makes the main script VM before any
// table loader runs a script, and loads the battle scripts into it.
#include <gtest/gtest.h>

#include "app/shell_steps.h"
#include "battle/records/battle_info.h"
#include "core/main_script_vm.h"
#include "core/script_host.h"
#include "squirrel/bind/sqrat.h"
#include "../core/temp_game_folder.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

// The shell under test.
using namespace app;

TEST(MainScriptVmTest, TheGameDataTablesStepCreatesIt) {
  TempGameFolder folder;
  const SQPRINTFUNCTION previous = GetScriptPrintHandler();
  BattleScript_Release();
  app::LoadGameDataTables();
  ASSERT_NE(BattleScript_GetVM(), nullptr);
  EXPECT_NE(BattleScript_GetVM()->GetVM(), nullptr);
  BattleScript_Release();
  SetScriptPrintHandler(previous);
}

TEST(MainScriptVmTest, TheGameDataTablesStepLoadsTheBattleScripts) {
  TempGameFolder folder;
  folder.Put("script/Battle_Init.txt", "init_air <- BMvConst._PosState_Air;\n");
  folder.Put("script/Battle_Std.txt", "Battle_Std <- { function GetWallBoundVector() { return vConst._Status_Air; } }\n");
  const SQPRINTFUNCTION previous = GetScriptPrintHandler();
  BattleScript_Release();
  app::LoadGameDataTables();
  CSquirrel* vm = BattleScript_GetVM();
  ASSERT_NE(vm, nullptr);
  EXPECT_GE(vm->FindScript("BattleInit"), 0);
  EXPECT_GE(vm->FindScript("BattleScript"), 0);
  const char kCheck[] = "check <- init_air * 10 + Battle_Std.GetWallBoundVector() + (\"tPAni\" in getroottable() ? 100 : 0);";
  ASSERT_TRUE(RunScriptBuffer(vm->GetVM(), kCheck, static_cast<int32_t>(sizeof(kCheck) - 1)));
  Sqrat::Object check = Sqrat::RootTable(vm->GetVM()).GetSlot("check");
  SQInteger value = 0;
  sq_pushobject(vm->GetVM(), check.GetObject());
  sq_getinteger(vm->GetVM(), -1, &value);
  sq_pop(vm->GetVM(), 1);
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
  BtlState().BattleInfo = BattleInfo{};
  app::LoadGameDataTables();
  EXPECT_EQ(BtlState().BattleInfo.loaded, 1);
  EXPECT_EQ(BtlState().BattleInfo.damage_val_down, 42);
  BtlState().BattleInfo = BattleInfo{};
  BattleScript_Release();
  SetScriptPrintHandler(previous);
}

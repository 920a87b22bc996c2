// The game-data-tables start-up step makes the main script VM before any
// table loader runs a script.
#include <gtest/gtest.h>

#include "app/shell_steps.h"
#include "core/main_script_vm.h"
#include "core/script_host.h"
#include "../core/temp_game_folder.h"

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

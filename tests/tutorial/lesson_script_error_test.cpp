// A lesson script that fails when the game calls it, long after its file
// ran: the report names the file and the line, so that whoever wrote the
// lesson finds the fault without a debugger.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_state.h"
#include "core/main_script_vm.h"
#include "support/temp_game_folder.h"
#include "tutorial/lesson_set.h"

using namespace tutorial;

namespace {

TEST(LessonScriptError, ASuccessFunctionThatFailsWhenCalledNamesItsFileAndLine) {
  TempGameFolder folder;
  folder.Put("grpdat/tutorial/_timeattack/_successfunc.txt",
             "Tutorial_SuccesFuncTable.successfunclist <- [\n"
             "\tnull,\n"
             "\tfunction() {\n"
             "\t\treturn DEMO_A + 1;\n"
             "\t},\n"
             "];\n"
             "Tutorial_SuccesFuncTable.successfunccount <- Tutorial_SuccesFuncTable.successfunclist.len();\n");
  core::BattleScript_CreateVM();
  {
    CTutorialChara set;
    ASSERT_TRUE(set.LoadSuccessFuncs(Tutorial_MakeFolderPath(-3, "")));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(set.CallSuccessFunc(1, &battle::BtlState().PlayerData[0]));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the index 'DEMO_A' does not exist"), std::string::npos) << err;
    EXPECT_NE(err.find("lessons: success function 1 of ./grpdat/tutorial/_timeattack/_successfunc.txt stopped at ./grpdat/tutorial/_timeattack/_successfunc.txt line 4"), std::string::npos) << err;
    set.ReleaseSuccessFuncs();
  }
  core::BattleScript_Release();
}

}  // namespace

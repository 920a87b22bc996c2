// The table the companion scripts call into: present once registered, and
// a call with or without its slots runs on.
#include <gtest/gtest.h>

#include <string>

#include "core/script_handle.h"
#include "core/script_host.h"
#include "squirrel/bind/sqrat.h"
#include "talk/talk.h"

namespace {

// Returns whether the text ran, so a script error comes back as false, which the tests check in
// both directions.
bool RunText(core::CSquirrel& vm, const std::string& text) {
  return core::RunScriptBuffer(vm.GetVM(), text.c_str(), static_cast<int32_t>(text.size()), "SqCallbackTest");
}

// Reads a result the script left in the root table; a script's locals cannot be reached this way.
int32_t RootInt(core::CSquirrel& vm, const char* name) {
  return core::GetObjectInt(Sqrat::RootTable(vm.GetVM()).GetSlot(name));
}

TEST(TalkSqCallback, CompanionScriptsCallItWithTheirFiles) {
  core::CSquirrel vm(1024, core::ScriptLibraries::kBattle);
  talk::RegisterTalkSqCallback(&vm);
  struct Case {
    const char* call;
  };
  const Case cases[] = {
      {"TalkSqCallback.UseFileInSquirrel({ type = 3, file_name = \"BattleRes/talk/st_grp/x\" })"},
      {"TalkSqCallback.UseFileInSquirrel({})"},
      // Slots of the wrong kind read as their defaults.
      {"TalkSqCallback.UseFileInSquirrel({ type = \"3\", file_name = 7 })"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The machine is shared by all cases, so done is reset to 0 first and a 1 from the case before
    // cannot pass for this one. It ends as 1 when the call returns null and 2 for any other value.
    ASSERT_TRUE(RunText(vm, std::string("done <- 0; local r = ") + c.call + "; done = r == null ? 1 : 2;"));
    EXPECT_EQ(RootInt(vm, "done"), 1);
  }
}

TEST(TalkSqCallback, AnythingButATableIsAScriptError) {
  core::CSquirrel vm(1024, core::ScriptLibraries::kBattle);
  talk::RegisterTalkSqCallback(&vm);
  EXPECT_FALSE(RunText(vm, "TalkSqCallback.UseFileInSquirrel(\"file\");"));
  EXPECT_FALSE(RunText(vm, "TalkSqCallback.UseFileInSquirrel();"));
}

// Nothing is asserted: the test passes if the call returns without crashing.
TEST(TalkSqCallback, ANullMachineIsLeftAlone) { talk::RegisterTalkSqCallback(nullptr); }

}  // namespace

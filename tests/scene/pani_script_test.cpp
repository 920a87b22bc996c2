// Part animations built and played from scripts through tPAni.
#include "scene/pani_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/pat_file.h"
#include "support/pani_recorder.h"
#include "scene/part_anime_manager.h"
#include "squirrel/bind/sqrat.h"

using namespace gfx;
using namespace squirrel;
using namespace scene;

namespace {


// Runs small Squirrel scripts against the bindings set up by RegisterScriptPAni and checks what
// they leave behind. Each test gets a new VM with the bindings registered; Run compiles and calls
// a script, the script stores results in root-table slots with <-, and RootInt reads them back as
// integers. Draws are read from rec, which is not handed to the script. Engine data reaches a
// script only where a test puts shared into the root table itself.
class PaniScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = sq_open(1024);
    RegisterScriptPAni(vm);
    shared.Adopt(pani_test::MakeCells({"cell0", "cell1", "cell2"}));
  }
  void TearDown() override {
    // The VM closes before the fixture's members are destroyed, so script objects that still point
    // at shared are released while it exists.
    sq_close(vm);
  }
  // Runs a script; true when it compiled and ran.
  bool Run(const std::string& src) {
    const SQInteger top = sq_gettop(vm);
    bool ok = SQ_SUCCEEDED(sq_compilebuffer(vm, src.c_str(), static_cast<SQInteger>(src.size()), "test", SQTrue));
    if (ok) {
      // The root table becomes the script's this object, so slots made with <- land where RootInt
      // looks for them.
      sq_pushroottable(vm);
      ok = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
    }
    // Success and failure leave different things on the stack; going back to the saved top keeps
    // repeated runs level either way.
    sq_settop(vm, top);
    return ok;
  }
  SQInteger RootInt(const char* name) {
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    // A missing slot returns this number, which no test expects, so a failed lookup cannot pass
    // for a real 0.
    SQInteger value = -12345;
    if (SQ_SUCCEEDED(sq_get(vm, -2))) sq_getinteger(vm, -1, &value);
    sq_settop(vm, top);
    return value;
  }
  HSQUIRRELVM vm = nullptr;
  pani_test::Recorder rec;
  CPaniData shared;
};

TEST_F(PaniScriptTest, ConstantsCompileAndReadThroughTheTable) {
  ASSERT_TRUE(Run("a <- _PAniFlag_JpLess; b <- tPAniConst._PAniFlag_JpLess; c <- _PAniFrame_IpNone;"
                  "d <- _PAniFlag_JpGrater; e <- _PAniFrame_IpAtoD;"));
  EXPECT_EQ(RootInt("a"), 3);
  EXPECT_EQ(RootInt("b"), 3);
  EXPECT_EQ(RootInt("c"), 7);
  EXPECT_EQ(RootInt("d"), 2);
  EXPECT_EQ(RootInt("e"), 5);
}

TEST_F(PaniScriptTest, ScriptBuildsAndPlaysAnAnimation) {
  ASSERT_TRUE(Run(
      "mgr <- tPAni.CAniManager();"
      "dat <- tPAni.CDat();"
      "a <- mgr.Add(null, \"main\");"
      "a.AddTag(\"Loop\");"
      "a.AddFrame(\"cell0\", 2.0 / 60);"
      "a.AddFrameEx(\"cell1\", 2.0 / 60, _PAniFrame_IpNone);"
      "a.AddModeTagJump(\"Loop\", 0, 0);"
      "a.SetPrio(40);"
      "a.AddMode(5); a.AddMode(-2);"
      "mode <- a.GetMode();"
      "nullBefore <- a.IsNull();"
      "missing <- mgr.GetCAnime(\"nothing\").IsNull();"
      "same <- mgr.GetCAnime(\"main\").GetMode();"
      "updated <- mgr.Update();"
      "loaded <- dat.Load(\"no/such/file\");"));
  // AddMode adds to the current mode: 5 and then -2 give 3. Looking up main again reads the same
  // 3, so GetCAnime reaches the animation that Add made.
  EXPECT_EQ(RootInt("mode"), 3);
  EXPECT_EQ(RootInt("nullBefore"), 1);
  EXPECT_EQ(RootInt("missing"), 1);
  EXPECT_EQ(RootInt("same"), 3);
  EXPECT_EQ(RootInt("updated"), 1);
  EXPECT_EQ(RootInt("loaded"), 0);
}

TEST_F(PaniScriptTest, ScriptAnimationDrawsItsThirdFrame) {
  // The script binds to engine data through an engine-owned instance.
  const SQInteger top = sq_gettop(vm);
  sq_pushroottable(vm);
  sq_pushstring(vm, "shared", -1);
  ASSERT_TRUE(Sqrat::PushInstance<CPaniData>(vm, &shared, false));
  sq_newslot(vm, -3, SQFalse);
  sq_settop(vm, top);
  ASSERT_TRUE(Run(
      "mgr <- tPAni.CAniManager();"
      "a <- mgr.Add(shared, \"main\");"
      "a.AddFrame(\"cell0\", 1.0 / 60);"
      "a.AddFrame(\"cell1\", 1.0 / 60);"
      "a.AddFrame(\"cell2\", 1.0 / 60);"
      "a.SetPrio(40);"
      "function Frame() { mgr.Update(); return mgr.Render(); }"
      "Frame(); Frame();"));
  // Each item lasts one update, so the first Frame call moves on to cell1 and the second to cell2.
  ASSERT_EQ(rec.Draws().size(), 2u);
  EXPECT_EQ(rec.Draws()[1].cell(), 2);
  EXPECT_EQ(rec.Draws()[1].priority, 40);
  // The part drawn is the shared data's own.
  EXPECT_FLOAT_EQ(rec.Draws()[1].width, static_cast<float>(shared.cut_data->parts[2]->draw_w));
}

TEST_F(PaniScriptTest, RegisteringTwiceLeavesOneWorkingTable) {
  RegisterScriptPAni(vm);
  ASSERT_TRUE(Run("m <- tPAni.CAniManager(); x <- m.GetCAnime(\"none\").IsNull(); y <- _PAniFlag_JpEqual;"));
  EXPECT_EQ(RootInt("x"), 1);
  EXPECT_EQ(RootInt("y"), 1);
}

TEST_F(PaniScriptTest, ScriptOwnedManagerGoesWithItsInstance) {
  // Under the address sanitizer a leak or a double delete of the manager or
  // of the animations it handed out fails this test.
  ASSERT_TRUE(Run("local m = tPAni.CAniManager(); local a = m.Add(null, \"x\"); a.AddFrame(\"cell0\", 1.0);"
                  "kept <- m.GetCAnime(\"x\"); m = null; a = null;"));
  // The script let go of its manager variable while kept still held an animation handle; clearing
  // kept in a second run tests release in that order.
  ASSERT_TRUE(Run("kept = null;"));
}

}  // namespace

// The script host: loading by name, unloading, root-table deletion, the two
// natives, file access from scripts, and error reports that name the script.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "packindex/pack_index_writer.h"
#include "core/pack_index.h"
#include "support/temp_game_folder.h"
#include "support/script_print_capture.h"

using namespace squirrel;
using namespace core;

namespace {

// The print handler is a plain function with no fixture to write to, so captured output lands in
// one shared string that SetUp empties.
std::string& g_printed = test_support::CapturedScriptOutput();

// Installs the capturing print handler for the VMs a test creates.
class ScriptHostTest : public testing::Test {
 protected:
  void SetUp() override {
    g_printed.clear();
    // The handler is process-wide, so the earlier one is kept and put back in TearDown; otherwise
    // later tests would go on printing into the capture.
    previous_ = GetScriptPrintHandler();
    SetScriptPrintHandler(&test_support::CaptureScriptPrint);
  }
  void TearDown() override { SetScriptPrintHandler(previous_); }

  // Passes the text's exact length and files the script under `name`, which is also the name that
  // error reports print.
  static bool Run(CSquirrel& vm, const std::string& text, const char* name = "test") {
    return vm.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), name);
  }
  // A missing slot reads as `def`. Tests for absence pass a value the script never assigns, so
  // that "not defined" cannot be mistaken for a result.
  static int32_t RootInt(CSquirrel& vm, const char* name, int32_t def = -1) {
    return GetSlotInt(Sqrat::RootTable(vm.GetVM()), name, def);
  }
  static std::string RootString(CSquirrel& vm, const char* name) {
    const char* s = GetSlotString(Sqrat::RootTable(vm.GetVM()), name, "<none>");
    return s ? s : "<null>";
  }

  SQPRINTFUNCTION previous_ = nullptr;
  TempGameFolder folder_;
};

TEST_F(ScriptHostTest, MissingFileFailsAndFilesNothing) {
  CSquirrel vm(1024);
  ASSERT_NE(vm.GetVM(), nullptr);
  ASSERT_TRUE(Run(vm, "a <- 1;", "first"));
  EXPECT_FALSE(vm.LoadScriptFile("./script/missing.txt", "missing"));
  // Only "first" is on file: a failed load must leave no record behind.
  EXPECT_EQ(vm.GetScriptCount(), 1u);
  EXPECT_EQ(vm.FindScript("missing"), -1);
  // The VM is still usable.
  EXPECT_TRUE(Run(vm, "b <- a + 1;", "second"));
  EXPECT_EQ(RootInt(vm, "b"), 2);
}

TEST_F(ScriptHostTest, TwoLoadsUnderOneNameKeepOneRecordAndBothRan) {
  CSquirrel vm(1024);
  folder_.Put("script/one.txt", "count <- 1; first <- true;");
  folder_.Put("script/two.txt", "count <- count + 10;");
  ASSERT_TRUE(Run(vm, "x <- 0;", "other"));
  ASSERT_TRUE(vm.LoadScriptFile("./script/one.txt", "shared"));
  // Kept only for comparing addresses. The next load replaces this record, so the pointer must not
  // be followed after it.
  const CSq_Script* first = vm.GetScriptAt(1);
  // The same folder written with a backslash and without "./"; both spellings must reach the
  // script folder.
  ASSERT_TRUE(vm.LoadScriptFile("script\\two.txt", "shared"));
  ASSERT_EQ(vm.GetScriptCount(), 2u);
  EXPECT_EQ(vm.FindScript("shared"), 1);  // replaced in place
  EXPECT_NE(vm.GetScriptAt(1), first);
  EXPECT_TRUE(vm.GetScriptAt(1)->IsLoaded());
  EXPECT_EQ(vm.GetScriptAt(1)->GetName(), "shared");
  // The second script adds 10 to the 1 set by the first, so replacing the record neither undid nor
  // repeated the first run.
  EXPECT_EQ(RootInt(vm, "count"), 11);
}

// A holder's unload takes out the script record and the root entry of its
// name, and nothing else; a holder of nothing unloads nothing.
TEST_F(ScriptHostTest, ScriptRefUnloadTakesOutItsScriptAndRootEntry) {
  CSquirrel vm(1024);
  ASSERT_TRUE(Run(vm, "X_MoveTable <- { n = 4 };", "X_MoveTable"));
  ASSERT_TRUE(Run(vm, "keep <- 1;", "keep"));
  CSqScriptRef empty;
  empty.Unload();
  // Filled by hand with name, VM and loaded flag, as a holder would stand after a successful load.
  CSqScriptRef ref{"X_MoveTable", &vm, true};
  ref.Unload();
  EXPECT_EQ(vm.FindScript("X_MoveTable"), -1);
  // "keep" was filed at 1 and moves up to 0 once the record before it is gone, so indexes do not
  // survive an unload.
  EXPECT_EQ(vm.FindScript("keep"), 0);
  // Asks from inside the VM with `in`, which tells a deleted slot from one that merely holds null.
  ASSERT_TRUE(Run(vm, "gone <- (\"X_MoveTable\" in getroottable()) ? 0 : 1;", "probe"));
  EXPECT_EQ(RootInt(vm, "gone"), 1);
  EXPECT_EQ(RootInt(vm, "keep"), 1);
  // The unload also empties the holder, so unloading it again would find nothing to take out.
  EXPECT_EQ(ref.vm, nullptr);
  EXPECT_TRUE(ref.name.empty());
  EXPECT_FALSE(ref.loaded);
}

TEST_F(ScriptHostTest, FindScriptComparesWholeNamesExactly) {
  CSquirrel vm(1024);
  ASSERT_TRUE(Run(vm, "a <- 1;", "Battle"));
  ASSERT_TRUE(Run(vm, "a <- 2;", ""));
  struct {
    const char* name;
    int32_t found;
  } const cases[] = {{"Battle", 0}, {"battle", -1}, {"Batt", -1}, {"BattleX", -1}, {"", 1}, {nullptr, -2}};
  for (const auto& c : cases) EXPECT_EQ(vm.FindScript(c.name), c.found) << (c.name ? c.name : "null");
}

TEST_F(ScriptHostTest, UnloadDeletesRecordsButNotWhatTheyDefined) {
  CSquirrel vm(1024);
  ASSERT_TRUE(Run(vm, "function Hello() { return 7; }", "a"));
  ASSERT_TRUE(Run(vm, "b <- 1;", "b"));
  ASSERT_TRUE(Run(vm, "c <- 1;", "c"));
  EXPECT_EQ(vm.UnloadScript("nothing"), -1);
  EXPECT_EQ(vm.GetScriptCount(), 3u);
  EXPECT_EQ(vm.UnloadScript(nullptr), -2);
  vm.UnloadScript("a");
  ASSERT_EQ(vm.GetScriptCount(), 2u);
  EXPECT_EQ(vm.GetScriptAt(0)->GetName(), "b");  // order kept
  EXPECT_EQ(vm.GetScriptAt(1)->GetName(), "c");
  // The function defined by "a" stays in the root table after its record is deleted, so scripts
  // loaded later can still call it.
  ASSERT_TRUE(Run(vm, "r <- Hello();", "call"));
  EXPECT_EQ(RootInt(vm, "r"), 7);
}

TEST_F(ScriptHostTest, DeleteRootEntry) {
  CSquirrel vm(1024);
  ASSERT_TRUE(Run(vm, "gone <- 5; kept <- 6;", "defs"));
  // Taken before the deletions, to show that deleting root entries leaves the list of script
  // records as it was.
  const size_t records = vm.GetScriptCount();
  EXPECT_TRUE(vm.DeleteRootEntry("gone"));
  EXPECT_EQ(RootInt(vm, "gone", -99), -99);
  EXPECT_EQ(RootInt(vm, "kept"), 6);
  // Deleting a name that was never defined counts as success; only an empty or null name is
  // refused.
  EXPECT_TRUE(vm.DeleteRootEntry("never_defined"));
  EXPECT_FALSE(vm.DeleteRootEntry(""));
  EXPECT_FALSE(vm.DeleteRootEntry(nullptr));
  // The deletion must leave nothing of its own under this name, neither a script record nor a root
  // entry.
  EXPECT_EQ(vm.FindScript("__DeleteRootInTable"), -1);
  EXPECT_EQ(vm.GetScriptCount(), records);
  EXPECT_TRUE(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "__DeleteRootInTable").IsNull());
}

TEST_F(ScriptHostTest, CompileErrorNamesTheScriptAndLine) {
  CSquirrel vm(1024);
  // The unfinished expression is on the third line. Squirrel compiles the whole text before
  // running it, so a syntax error stops the load before the first statement.
  EXPECT_FALSE(Run(vm, "a <- 1;\nb <- 2;\nc <- ( ;\n", "broken_table"));
  EXPECT_NE(g_printed.find("broken_table"), std::string::npos) << g_printed;
  EXPECT_NE(g_printed.find("line = (3)"), std::string::npos) << g_printed;
  EXPECT_EQ(vm.FindScript("broken_table"), -1);
}

TEST_F(ScriptHostTest, RunTimeErrorNamesTheFileAndLineAndKeepsWhatRan) {
  CSquirrel vm(1024);
  folder_.Put("script/throws.txt", "done <- 1;\n\nthrow \"boom\";\nafter <- 1;\n");
  EXPECT_FALSE(vm.LoadScriptFile("./script/throws.txt", "throws"));
  EXPECT_NE(g_printed.find("boom"), std::string::npos) << g_printed;
  EXPECT_NE(g_printed.find("./script/throws.txt line [3]"), std::string::npos) << g_printed;
  EXPECT_EQ(RootInt(vm, "done"), 1);
  EXPECT_EQ(RootInt(vm, "after", -5), -5);
  EXPECT_EQ(vm.GetScriptCount(), 0u);
}

TEST_F(ScriptHostTest, FailingFunctionsDoNotStopTheFrameLoop) {
  CSquirrel vm(1024);
  ASSERT_TRUE(Run(vm,
                  "frames <- 0;\n"
                  "Scene <- {\n"
                  "  function Update() { frames++; }\n"
                  "  function Throw() { throw \"bad frame\"; }\n"
                  "  function CallsMissing() { NoSuchFunction(); }\n"
                  "  function Loops() { foreach (i, v in [1, 2, 3]) { try { throw i; } catch (e) { frames += 0; } } nothing.x = 1; }\n"
                  "  NotAFunction = 3\n"
                  "}\n",
                  "scene"));
  CSqScriptHandle handle;
  folder_.Put("script/empty.txt", "empty <- 1;");
  // The handle loads an unrelated script. CallFunction looks up "Scene" in the VM's root table, so
  // it reaches tables that other scripts defined.
  ASSERT_TRUE(handle.Load(&vm, "script/empty.txt", "handle"));
  // Every call, failing or not, must leave the Squirrel stack at this height. One slot left behind
  // per call would add up to 840 over 120 frames of seven calls.
  const SQInteger top = sq_gettop(vm.GetVM());
  for (int frame = 0; frame < 120; ++frame) {
    // The result tells only whether the table was found. A throwing, missing or non-function
    // member still gives 1, and an unknown table gives 0.
    EXPECT_EQ(handle.CallFunction("Scene", "Throw"), 1);
    EXPECT_EQ(handle.CallFunction("Scene", "CallsMissing"), 1);
    EXPECT_EQ(handle.CallFunction("Scene", "Loops"), 1);
    EXPECT_EQ(handle.CallFunction("Scene", "NotAFunction"), 1);
    EXPECT_EQ(handle.CallFunction("Scene", "Missing"), 1);
    EXPECT_EQ(handle.CallFunction("NoTable", "Update"), 0);
    EXPECT_EQ(handle.CallFunction("Scene", "Update"), 1);
  }
  EXPECT_EQ(sq_gettop(vm.GetVM()), top);
  // Only the Update calls raise the counter, once per frame; the failures around them neither add
  // to it nor hold it back.
  EXPECT_EQ(RootInt(vm, "frames"), 120);
  EXPECT_NE(g_printed.find("bad frame"), std::string::npos);
  EXPECT_NE(g_printed.find("NoSuchFunction"), std::string::npos);
  // CallsMissing stands on the fifth line of the text, and the report names the script by its load
  // name.
  EXPECT_NE(g_printed.find("scene line [5]"), std::string::npos) << g_printed.substr(0, 2000);
}

TEST_F(ScriptHostTest, ScriptHandleLifecycle) {
  CSquirrel vm(1024);
  folder_.Put("script/a.txt", "A <- { function Set() { ::set <- \"a\"; } }");
  folder_.Put("script/b.txt", "B <- 2;");
  CSqScriptHandle h;
  // With no VM bound, calls return 0 and lookups give a null object.
  EXPECT_EQ(h.CallFunction("A", "Set"), 0);  // unbound
  EXPECT_TRUE(h.GetRootSlot("A").IsNull());
  h.Release();  // safe when unbound
  ASSERT_TRUE(h.Load(&vm, "./script/a.txt", "first"));
  EXPECT_TRUE(h.IsLoaded());
  EXPECT_EQ(h.GetTableMember("A", "Set").GetType(), OT_CLOSURE);
  EXPECT_TRUE(h.GetTableMember("A", "Nope").IsNull());
  EXPECT_TRUE(h.GetTableMember("Missing", "Set").IsNull());
  EXPECT_EQ(h.CallFunction("A", "Set"), 1);
  EXPECT_EQ(RootString(vm, "set"), "a");
  // A second load releases the first script's record.
  ASSERT_TRUE(h.Load(&vm, "./script/b.txt", "second"));
  EXPECT_EQ(vm.FindScript("first"), -1);
  // Index 0 shows that the first record was released, not merely joined by a second one.
  EXPECT_EQ(vm.FindScript("second"), 0);
  EXPECT_EQ(GetObjectInt(h.GetRootSlot("B")), 2);
  EXPECT_FALSE(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "A").IsNull());  // still defined
  // A failed load leaves the handle unbound.
  EXPECT_FALSE(h.Load(&vm, "./script/none.txt", "third"));
  EXPECT_FALSE(h.IsLoaded());
  EXPECT_EQ(h.GetSquirrel(), nullptr);
  EXPECT_EQ(vm.GetScriptCount(), 0u);
}

TEST_F(ScriptHostTest, DoFileRunsInTheVmThatLoadedLast) {
  // Counts its own runs per VM: the first sets 1 and each further run adds 1, so the tests below
  // can tell where it ran.
  folder_.Put("script/inc.txt", "included <- (\"included\" in getroottable()) ? included + 1 : 1;");
  CSquirrel a(1024);
  CSquirrel b(1024);
  ASSERT_TRUE(Run(a, "ok <- __dofile__(\"script/inc.txt\"); function Later() { return __dofile__(\"script/inc.txt\"); }", "a"));
  EXPECT_EQ(RootInt(a, "ok"), 1);
  EXPECT_EQ(RootInt(a, "included"), 1);
  EXPECT_EQ(a.FindScript("script/inc.txt"), -1);  // no record for a file run this way
  ASSERT_TRUE(Run(b, "x <- 1;", "b"));
  EXPECT_EQ(GetCurrentLoadVM(), b.GetVM());
  // The loads alternate so that b is the last to load, although a has loaded more scripts.
  ASSERT_TRUE(Run(a, "x <- 1;", "a2"));
  ASSERT_TRUE(Run(b, "y <- 1;", "b2"));
  // Called later from a, the file runs in b, which loaded last.
  SqFunction later;
  ASSERT_TRUE(SqFunction_FromSlot(&later, Sqrat::RootTable(a.GetVM()), "Later"));
  EXPECT_EQ(SqFunction_CallInt(&later), 1);
  EXPECT_EQ(RootInt(b, "included"), 1);
  // Still 1: had the later call run the file in a, this would be 2.
  EXPECT_EQ(RootInt(a, "included"), 1);
  // Released while a is still open, because the function belongs to that VM.
  SqFunction_Release(&later);
  EXPECT_TRUE(SqFunction_IsNull(later));
}

TEST_F(ScriptHostTest, DoFileAfterTheLoadingVmIsGoneReturnsZero) {
  folder_.Put("script/inc.txt", "v <- 1;");
  CSquirrel keep(1024);
  ASSERT_TRUE(Run(keep, "function Later() { return __dofile__(\"script/inc.txt\"); }", "keep"));
  {
    CSquirrel gone(1024);
    ASSERT_TRUE(Run(gone, "z <- 1;", "gone"));
  }
  // Closing the VM that loaded last leaves no current one. It does not fall back to `keep`, so
  // __dofile__ has nowhere to run and returns 0.
  EXPECT_EQ(GetCurrentLoadVM(), nullptr);
  SqFunction later;
  ASSERT_TRUE(SqFunction_FromSlot(&later, Sqrat::RootTable(keep.GetVM()), "Later"));
  EXPECT_EQ(SqFunction_CallInt(&later), 0);
  SqFunction_Release(&later);
}

TEST_F(ScriptHostTest, LoadStringReadsTextUpToItsFirstZero) {
  CSquirrel vm(1024);
  // The zero byte ends the text, so the 'x' after it never reaches the script. A missing file
  // reads as an empty string.
  folder_.PutBytes("text/a.txt", {'h', 'i', 0, 'x'});
  ASSERT_TRUE(Run(vm, "s <- SQ_LoadString(\"text/a.txt\"); m <- SQ_LoadString(\"text/none.txt\");", "s"));
  EXPECT_EQ(RootString(vm, "s"), "hi");
  EXPECT_EQ(RootString(vm, "m"), "");
}

TEST_F(ScriptHostTest, ScriptPathsStayBelowTheRoots) {
  // ".." is refused only as a whole path part, so "a..b" passes. Backslashes count as separators,
  // and rooted, drive, empty and null paths are refused.
  struct {
    const char* path;
    bool allowed;
  } const cases[] = {{"script/a.txt", true},    {"./script/a.txt", true}, {"a..b/c.txt", true},
                     {"..", false},             {"../a.txt", false},      {"script/../../a.txt", false},
                     {"script\\..\\a.txt", false}, {"/etc/passwd", false}, {"\\a.txt", false},
                     {"C:/a.txt", false},       {"", false},              {nullptr, false}};
  for (const auto& c : cases) EXPECT_EQ(IsScriptPathAllowed(c.path), c.allowed) << (c.path ? c.path : "null");

  // A file beside the data root that a script must not reach.
  folder_.Put("data/inner.txt", "inner <- 1;");
  folder_.Put("outside.txt", "outside <- 1;");
  // Both roots are moved into the data subfolder, which puts outside.txt one level above anything
  // a script may open.
  SetDataRoot(folder_.root() + "/data");
  SetSaveRoot(folder_.root() + "/data");
  CSquirrel vm(1024);
  // __dofile__ and SQ_LoadString report a refusal with 0 or an empty text, while the standard
  // dofile throws, so its calls sit in try blocks. The inner.txt lines show that permitted paths
  // still work through both routes.
  ASSERT_TRUE(Run(vm,
                  "a <- __dofile__(\"../outside.txt\");\n"
                  "b <- SQ_LoadString(\"../outside.txt\");\n"
                  "c <- __dofile__(\"inner.txt\");\n"
                  "try { dofile(\"../outside.txt\"); d <- 1; } catch (err) { d <- 0; }\n"
                  "try { dofile(\"" + folder_.root() + "/outside.txt\"); e <- 1; } catch (err) { e <- 0; }\n"
                  "try { dofile(\"inner.txt\"); f <- 1; } catch (err) { f <- 0; }\n",
                  "paths"));
  EXPECT_EQ(RootInt(vm, "a"), 0);
  EXPECT_EQ(RootString(vm, "b"), "");
  EXPECT_EQ(RootInt(vm, "c"), 1);
  EXPECT_EQ(RootInt(vm, "d"), 0);
  EXPECT_EQ(RootInt(vm, "e"), 0);
  EXPECT_EQ(RootInt(vm, "f"), 1);
  EXPECT_EQ(RootInt(vm, "outside", -1), -1);
}

TEST_F(ScriptHostTest, ScriptsGetTheLibrariesButNoShell) {
  CSquirrel vm(1024);
  // The standard system library normally brings both `system` and `clock`; here only `clock` may
  // be present. The other lines touch the math, string and blob libraries, with m = 2 + 3.
  ASSERT_TRUE(Run(vm,
                  "has_system <- (\"system\" in getroottable()) ? 1 : 0;\n"
                  "m <- floor(2.5).tointeger() + abs(-3);\n"
                  "s <- format(\"%03d\", 7);\n"
                  "bl <- blob(4).len();\n"
                  "c <- (\"clock\" in getroottable()) ? 1 : 0;\n"
                  "rx <- regexp(\"a+\").match(\"aaa\") ? 1 : 0;\n",
                  "libs"));
  EXPECT_EQ(RootInt(vm, "has_system"), 0);
  EXPECT_EQ(RootInt(vm, "m"), 5);
  EXPECT_EQ(RootString(vm, "s"), "007");
  EXPECT_EQ(RootInt(vm, "bl"), 4);
  EXPECT_EQ(RootInt(vm, "c"), 1);
  EXPECT_EQ(RootInt(vm, "rx"), 1);
}

TEST_F(ScriptHostTest, EmptyOrNullTextsFailWithoutTouchingTheVm) {
  CSquirrel vm(1024);
  const SQInteger top = sq_gettop(vm.GetVM());
  // A null text, a zero length and a negative length are each refused before anything is compiled,
  // so the stack height and the record count stay put.
  EXPECT_FALSE(vm.LoadScriptBuffer(nullptr, 5, "n"));
  EXPECT_FALSE(vm.LoadScriptBuffer("a <- 1;", 0, "n"));
  EXPECT_FALSE(vm.LoadScriptBuffer("a <- 1;", -3, "n"));
  EXPECT_FALSE(RunScriptBuffer(nullptr, "a <- 1;", 7));
  EXPECT_FALSE(RunScriptFile(nullptr, "x.txt"));
  EXPECT_EQ(vm.GetScriptCount(), 0u);
  EXPECT_EQ(sq_gettop(vm.GetVM()), top);
  // Only `length` bytes are run.
  EXPECT_TRUE(vm.LoadScriptBuffer("a <- 1; b <- 2;", 7, "cut"));
  EXPECT_EQ(RootInt(vm, "a"), 1);
  EXPECT_EQ(RootInt(vm, "b", -1), -1);
}

// Data loaders run their short-lived VMs on loader threads while the game
// thread uses its own: separate VMs must not share anything unguarded.
TEST_F(ScriptHostTest, VmsOnSeveralThreadsAtOnce) {
  folder_.Put("data/list.txt",
              "List <- [];\n"
              "for (local i = 0; i < 200; i++) List.append({ id = i, name = format(\"n%d\", i), v = i * 0.5 });\n");
  constexpr int kThreads = 4;
  // Sized before the threads start, and each thread writes only its own element, so the sums need
  // no lock.
  std::vector<int> sums(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &sums] {
      for (int round = 0; round < 10; ++round) {
        CSquirrel vm(1024);
        // A failed load ends the thread early and leaves its sum short, which the check after the
        // join reports.
        if (!vm.LoadScriptFile("data/list.txt", "list")) return;
        SQ_ObjectArray list(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "List"));
        for (int32_t i = 0; i < list.GetLength(); ++i) {
          Sqrat::Object o;
          if (!list.GetAt(&o, i)) continue;
          const char* name = GetSlotString(o, "name", "");
          // The id counts only if the formatted name matches, so text mixed up between VMs would
          // lower the sum.
          if (std::string(name) == "n" + std::to_string(i)) sums[t] += GetSlotInt(o, "id", 0);
        }
        std::string text;
        FormatString(text, "%d-%d", t, round);
        // -1 spoils the sum for good: later rounds add at most 19900 each, and -1 plus multiples
        // of that never equals 199000.
        if (text != std::to_string(t) + "-" + std::to_string(round)) sums[t] = -1;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  // Ids 0 to 199 add up to 19900 per round, so ten rounds give 199000.
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(sums[t], 10 * 199 * 200 / 2) << "thread " << t;
}

TEST(FormatStringTest, LongTextsComeBackWhole) {
  std::string out;
  FormatString(out, "%s-%d", "x", 5);
  EXPECT_EQ(out, "x-5");
  EXPECT_GE(FormatStringBufferSize(), 2048u);
  std::string longText(5000, 'q');
  // 5002 characters need a larger buffer than the 2048 bytes asked for above. The text must come
  // back uncut and the buffer is expected to have grown to at least 8192.
  FormatString(out, "[%s]", longText.c_str());
  EXPECT_EQ(out, "[" + longText + "]");
  EXPECT_GE(FormatStringBufferSize(), 8192u);
  // An empty result after the long one shows that nothing of the earlier text is left in `out`.
  FormatString(out, "%s", "");
  EXPECT_EQ(out, "");
}

TEST(MainScriptVmTest, CreatedOnceWithTheConsoleHandler) {
  // Creating the main VM installs the console handler for the whole process, so the earlier one is
  // saved here and put back at the end.
  const SQPRINTFUNCTION previous = GetScriptPrintHandler();
  BattleScript_CreateVM();
  CSquirrel* vm = BattleScript_GetVM();
  ASSERT_NE(vm, nullptr);
  // A second create must keep the existing VM; a new one would leave pointers such as `vm`
  // dangling.
  BattleScript_CreateVM();
  EXPECT_EQ(BattleScript_GetVM(), vm);
  EXPECT_EQ(GetScriptPrintHandler(), &ScriptPrintToConsole);
  // The handler is checked twice: once as the process-wide setting and once on the VM itself.
  EXPECT_EQ(sq_getprintfunc(vm->GetVM()), &ScriptPrintToConsole);
  BattleScript_CollectGarbage();
  BattleScript_Release();
  EXPECT_EQ(BattleScript_GetVM(), nullptr);
  SetScriptPrintHandler(previous);
}

// A data file written as a table of tables, as the battle data files are,
// read from a pack through the file layer and turned back into records.
TEST_F(ScriptHostTest, DemoDataTableFromAPack) {
  // The records differ on purpose: the second has no scale, and the third has no kind, a null
  // member and only two coordinates.
  const std::string script =
      "// stage objects\n"
      "StageTable <- {\n"
      "  name = \"Demo\",\n"
      "  objects = [\n"
      "    { id = 1, kind = \"lamp\", pos = [ 10, 20.5, -3 ], scale = 1.5 },\n"
      "    { id = 2, kind = \"tree\", pos = [ -40, 0, 8 ] },\n"
      "    { id = 3, pos = [ 1, 2 ], hidden = null },\n"
      "  ],\n"
      "};\n";
  std::vector<uint8_t> index, data;
  std::string error;
  ASSERT_TRUE(packtool::BuildPack({{"data/stage/stage_table.txt", std::vector<uint8_t>(script.begin(), script.end())}},
                                  "stage.dat", 1, &index, &data, &error))
      << error;
  // The data file is put in place under "d" before its index is registered, so the entry can be
  // read as soon as it is known.
  folder_.PutBytes("d/stage.dat", data);
  ASSERT_TRUE(RegisterPackIndex(index, &error)) << error;
  // No loose copy exists, so the load below can succeed only through the pack.
  ASSERT_FALSE(folder_.Exists("data/stage/stage_table.txt"));

  CSquirrel vm(1024);
  ASSERT_TRUE(vm.LoadScriptFile("./data/stage/stage_table.txt", "stage")) << g_printed;
  Sqrat::Object table = GetSlotObject(Sqrat::RootTable(vm.GetVM()), "StageTable");
  ASSERT_EQ(table.GetType(), OT_TABLE);
  EXPECT_STREQ(GetSlotString(table, "name", ""), "Demo");
  SQ_ObjectArray objects(GetSlotObject(table, "objects"));
  ASSERT_EQ(objects.GetLength(), 3);
  struct Record {
    int32_t id;
    std::string kind;
    int32_t pos[4];
    int32_t count;
  };
  std::vector<Record> records;
  for (int32_t i = 0; i < objects.GetLength(); ++i) {
    Sqrat::Object o;
    ASSERT_TRUE(objects.GetAt(&o, i));
    // -7 marks untouched elements, and "none" stands in for a missing kind.
    Record r{GetSlotInt(o, "id", -1), GetSlotString(o, "kind", "none"), {-7, -7, -7, -7}, 0};
    // Returns how many numbers it read and leaves the rest of the four alone. For [ 10, 20.5, -3 ]
    // that is 3, with 20.5 cut to 20 and the last element still -7.
    r.count = ReadIntArray4(GetSlotObject(o, "pos"), r.pos);
    records.push_back(r);
  }
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].id, 1);
  EXPECT_EQ(records[0].kind, "lamp");
  EXPECT_EQ(records[0].count, 3);
  EXPECT_EQ(records[0].pos[1], 20);
  EXPECT_EQ(records[0].pos[2], -3);
  EXPECT_EQ(records[0].pos[3], -7);
  EXPECT_EQ(records[1].kind, "tree");
  EXPECT_EQ(records[1].pos[0], -40);
  EXPECT_EQ(records[2].kind, "none");
  EXPECT_EQ(records[2].count, 2);
  EXPECT_EQ(records[2].pos[2], -7);
  float scale[2] = {0, 0};
  SQ_ObjectArray first_pos(GetSlotObject(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "StageTable"), "objects"));
  Sqrat::Object first;
  ASSERT_TRUE(first_pos.GetAt(&first, 0));
  SQ_ObjectArray pos(GetSlotObject(first, "pos"));
  // Copies two values, as the buffer has room for no more, yet returns the array's full length of
  // 3. The buffer named `scale` receives coordinates, and as floats they keep the 20.5.
  EXPECT_EQ(pos.GetValues(2, scale), 3);
  EXPECT_FLOAT_EQ(scale[0], 10.0f);
  EXPECT_FLOAT_EQ(scale[1], 20.5f);
}

}  // namespace

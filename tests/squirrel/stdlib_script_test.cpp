// The standard library seen from scripts: error reports with script name and
// line, the script reader hook, the shell function only on request, and the
// library classes round-tripping data.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/script_vm_fixture.h"

using namespace squirrel;

namespace {

using StdlibScript = ScriptVm;

TEST_F(StdlibScript, RuntimeErrorReportNamesScriptLineAndLocals) {
  EXPECT_FALSE(Run("local answer = 42;\nlocal t = {};\nlocal x = t.missing;\n", "report.nut"));
  // The locals are listed newest first, ending with the implicit this. x is absent because its
  // initializer failed before the variable came into being.
  EXPECT_EQ(Output(),
            "\nAN ERROR HAS OCCURED [the index 'missing' does not exist]\n"
            "\nCALLSTACK\n"
            "*FUNCTION [main()] report.nut line [3]\n"
            "\nLOCALS\n"
            "[t] TABLE\n"
            "[answer] 42\n"
            "[this] TABLE\n");
}

TEST_F(StdlibScript, ThrownNonStringsAreShownInTheReport) {
  EXPECT_FALSE(Run("throw 17;\n", "thrown.nut"));
  // rfind with position 0 can only match at the start, so this is a prefix test; the locals that
  // follow are left unchecked.
  EXPECT_EQ(Output().rfind("\nAN ERROR HAS OCCURED [17]\n\nCALLSTACK\n*FUNCTION [main()] thrown.nut line [1]\n", 0), 0u)
      << Output();
}

TEST_F(StdlibScript, CompileErrorReportNamesScriptLineAndColumn) {
  EXPECT_FALSE(Run("local a = 1;\nlocal b = (a + ;\n", "broken.nut"));
  // The semicolon is character 16 of the second line, and the reported column is the one just
  // after it. Nothing has run yet, so there is no call stack.
  EXPECT_EQ(Output(), "broken.nut line = (2) column = (17) : error expression expected\n");
}

TEST_F(StdlibScript, ShellCommandsAreNotOffered) {
  // Finding getenv shows that the system library itself is registered, so the absence of system is
  // not just a missing library.
  ASSERT_TRUE(Run("print((\"system\" in getroottable()) + \" \" + (\"getenv\" in getroottable()));"));
  EXPECT_EQ(Output(), "false true");
}

TEST_F(StdlibScript, ShellCommandsOnRequest) {
  // Registration adds its functions to the table on top of the stack, so the root table is pushed
  // first and popped afterwards. The SQTrue argument is what brings in system.
  sq_pushroottable(vm_);
  sqstd_register_systemlib_ex(vm_, SQTrue);
  sq_pop(vm_, 1);
  ASSERT_TRUE(Run("print((\"system\" in getroottable()) + \"\");"));
  EXPECT_EQ(Output(), "true");
}

// The map lives for the whole process and is not cleared between tests, so each test adds its
// script under a path of its own, and the paths meant to be missing must never be added.
std::map<std::string, std::string>& FakeFiles() {
  static std::map<std::string, std::string> files;
  return files;
}

// Returning false is how a reader says that the path cannot be opened; the script then sees
// "cannot open the file". On success the previous contents of bytes are replaced.
bool FakeReader(void*, const SQChar* path, std::vector<unsigned char>* bytes) {
  auto it = FakeFiles().find(path);
  if (it == FakeFiles().end()) return false;
  bytes->assign(it->second.begin(), it->second.end());
  return true;
}

TEST_F(StdlibScript, ScriptFilesGoThroughTheReaderHook) {
  FakeFiles()["virtual/answer.nut"] = "return base + 2;";
  sqstd_setscriptreader(&FakeReader, nullptr);
  // base is made with <- so that it lands in the root table, where the loaded script can find it;
  // a local would be invisible there. loadfile only returns a function, hence the extra call, and
  // both ways give 40 + 2.
  bool ok = Run(
      "base <- 40;\n"
      "print(dofile(\"virtual/answer.nut\") + \" \" + loadfile(\"virtual/answer.nut\")() + \"\\n\");\n"
      "try { dofile(\"virtual/none.nut\"); } catch (e) { print(e); }\n");
  // The hook is set without naming a VM, so it outlives this test unless reset. That happens
  // before the assertion, because a failing ASSERT returns at once.
  sqstd_setscriptreader(nullptr, nullptr);
  ASSERT_TRUE(ok) << Output();
  EXPECT_EQ(Output(), "42 42\ncannot open the file");
}

TEST_F(StdlibScript, ScriptErrorsInsideDofileNameThatScript) {
  // v holds an integer, which cannot take a new slot, so the second line of the inner script
  // fails. The error is not caught, and the report must show both the inner frame and the outer
  // one that called dofile.
  FakeFiles()["inner.nut"] = "local v = 1;\nv.field <- 2;\n";
  sqstd_setscriptreader(&FakeReader, nullptr);
  bool ok = Run("dofile(\"inner.nut\");\n", "outer.nut");
  sqstd_setscriptreader(nullptr, nullptr);
  EXPECT_FALSE(ok);
  EXPECT_NE(Output().find("inner.nut line [2]"), std::string::npos) << Output();
  EXPECT_NE(Output().find("outer.nut line [1]"), std::string::npos) << Output();
}

// Some results need working out. Storing 0x141 in a blob keeps the low byte 0x41, which is 65.
// swap2 uses only the low 16 bits: 0x3344 becomes 0x4433, or 17459. Capture ends are exclusive, so
// "me" is 6-8. In the clone row the lengths 2 and 3 are joined to a string, giving "23" rather
// than 5.
TEST_F(StdlibScript, LibraryResultsFromScripts) {
  struct Case {
    const char* script;
    const char* output;
  } cases[] = {
      {"local b = blob(0); b.writen(-2, 's'); b.writen(2.5, 'f'); b.seek(0); print(b.readn('s') + \" \" + b.readn('f'));",
       "-2 2.5"},
      {"local b = blob(2); b[0] = 0x141; print(b[0] + \" \" + b.len() + \" \" + typeof b);", "65 2 blob"},
      {"local b = blob(3); try { b[3] = 1; } catch (e) { print(e); }", "the index '3' does not exist"},
      {"local b = blob(0); try { b.readn('q'); } catch (e) { print(e); }", "invalid format"},
      {"print(format(\"%05.1f|%-4s|%x\", 3.14159, \"ab\", -1));", "003.1|ab  |ffffffff"},
      {"try { format(\"%d\"); } catch (e) { print(e); }", "not enough paramters for the given format string"},
      {"local r = regexp(\"(\\\\w+)@(\\\\w+)\"); local c = r.capture(\"mail: me@host!\");"
       " print(c[1].begin + \"-\" + c[1].end + \" \" + c[2].begin + \"-\" + c[2].end);",
       "6-8 9-13"},
      {"try { regexp(\"[z-a]\"); } catch (e) { print(e); }", "invalid range"},
      {"try { regexp(\"a\").search(\"abc\", 9); } catch (e) { print(e); }", "invalid starting position"},
      {"local r = regexp(\"(a*)*b\"); local s = \"\"; for (local i = 0; i < 3000; i++) s += \"a\";"
       " try { r.match(s); } catch (e) { print(e); }",
       "regular expression too complex"},
      {"local a = split(\"a;;b;\", \";\"); print(a.len() + a[0] + a[1] + \"[\" + strip(\" \\t x \\n\") + \"]\");",
       "2ab[x]"},
      {"print(abs(-2147483647 - 1) + \" \" + floor(-0.5) + \" \" + swap2(0x11223344));", "-2147483648 -1 17459"},
      {"local d = date(0, 'u'); print(d.year + \" \" + d.yday);", "1970 0"},
      {"try { date(0, 'x'); } catch (e) { print(e); }", "invalid date format"},
      // Constructors called on something that is not their instance are refused.
      {"local t = { f = blob.constructor }\ntry { t.f(4); } catch (e) { print(e); }",
       "parameter 0 has an invalid type 'table' ; expected: 'instance'"},
      {"local t = { f = regexp.constructor }\ntry { t.f(\"a\"); } catch (e) { print(e); }", "invalid type tag"},
      // Script classes derived from library classes keep working.
      {"class MyBlob extends blob { function extra() { return len() * 10; } }"
       " local b = MyBlob(3); b[2] = 5; print(b.extra() + \" \" + b[2] + \" \" + typeof b);",
       "30 5 blob"},
      {"class Rx extends regexp { function twice(s) { return match(s + s); } } print(Rx(\"(ab)+\").twice(\"ab\") + \"\");",
       "true"},
      // A cloned blob has bytes of its own.
      {"local b = blob(2); b[0] = 1; local c = clone b; c[0] = 9; c.seek(0, 'e'); c.writen(7, 'b'); print(b[0] + \" \" + c[0] + \" \" + b.len() + c.len());",
       "1 9 23"},
  };
  for (const Case& c : cases) {
    // All rows run in the same VM and share one output string, so it is emptied before each run;
    // otherwise a row would be compared with the text of those before it.
    Output().clear();
    ASSERT_TRUE(Run(c.script)) << c.script << "\n" << Output();
    EXPECT_EQ(Output(), c.output) << c.script;
  }
}

TEST_F(StdlibScript, BlobsFromCode) {
  SQInteger top = sq_gettop(vm_);
  // The call returns a pointer to the bytes and leaves the blob on the stack, where index -1 finds
  // it below. The null check has to come before the write through the pointer.
  auto* bytes = static_cast<unsigned char*>(sqstd_createblob(vm_, 4));
  ASSERT_NE(bytes, nullptr);
  bytes[0] = 7;
  EXPECT_EQ(sqstd_getblobsize(vm_, -1), 4);
  SQUserPointer p = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getblob(vm_, -1, &p)));
  // Reading back the 7 shows that both pointers reach the same storage and that no copy was handed
  // out.
  EXPECT_EQ(static_cast<unsigned char*>(p)[0], 7);
  sq_pushinteger(vm_, 1);
  // The integer now on top is not a blob, and the size query answers -1, which cannot be mistaken
  // for a length, not even that of an empty blob.
  EXPECT_EQ(sqstd_getblobsize(vm_, -1), -1);
  // This drops the blob together with the integer. From here on the stack no longer keeps the blob
  // alive, so bytes and p must not be used.
  sq_settop(vm_, top);
}

}  // namespace

namespace {

TEST_F(StdlibScript, RegistrationLeavesTheStackAsFound) {
  // A fresh table receives the libraries, so a name found below must come from these calls and not
  // from what the fixture set up in the root table.
  sq_newtable(vm_);
  SQInteger top = sq_gettop(vm_);
  EXPECT_TRUE(SQ_SUCCEEDED(sqstd_register_bloblib(vm_)));
  EXPECT_TRUE(SQ_SUCCEEDED(sqstd_register_iolib(vm_)));
  EXPECT_TRUE(SQ_SUCCEEDED(sqstd_register_mathlib(vm_)));
  EXPECT_TRUE(SQ_SUCCEEDED(sqstd_register_stringlib(vm_)));
  EXPECT_TRUE(SQ_SUCCEEDED(sqstd_register_systemlib(vm_)));
  EXPECT_EQ(sq_gettop(vm_), top);
  // A few names from each library.
  for (const char* name : {"blob", "file", "regexp", "format", "sqrt", "PI", "date", "stdout", "swap4"}) {
    sq_pushstring(vm_, name, -1);
    // With the name pushed, the table is at -2. A found value takes the place of the name, and a
    // failed lookup may leave a different height, so the next line restores the stack to the table
    // either way.
    EXPECT_TRUE(SQ_SUCCEEDED(sq_rawget(vm_, -2))) << name;
    sq_settop(vm_, top);
  }
  sq_pop(vm_, 1);
}

TEST_F(StdlibScript, DofileFromCodeReturnsTheResult) {
  // this is the table on top of the stack when dofile is called, so the script reads the 21 stored
  // there and returns 42.
  FakeFiles()["calc.nut"] = "return this.base * 2;";
  sqstd_setscriptreader(&FakeReader, nullptr);
  SQInteger top = sq_gettop(vm_);
  sq_newtable(vm_);
  sq_pushstring(vm_, "base", -1);
  sq_pushinteger(vm_, 21);
  // Key and value lie above the table, which puts it at -3. The call takes both off, leaving the
  // table on top as dofile needs it.
  sq_newslot(vm_, -3, SQFalse);
  // The first flag asks for the script's return value, which is pushed above the table; that is
  // why the stack ends two higher than it began.
  ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(vm_, "calc.nut", SQTrue, SQFalse)));
  SQInteger result = 0;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(vm_, -1, &result)));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(sq_gettop(vm_), top + 2);  // the table and the result
  sq_settop(vm_, top);
  // Without a result only the table stays; a missing file fails cleanly.
  sq_newtable(vm_);
  // The reader does not know this path and returns false. On failure nothing may be pushed, so
  // only the table is left above the old top.
  EXPECT_TRUE(SQ_FAILED(sqstd_dofile(vm_, "absent.nut", SQFalse, SQFalse)));
  EXPECT_EQ(LastError(), "cannot open the file");
  EXPECT_EQ(sq_gettop(vm_), top + 1);
  sq_settop(vm_, top);
  sqstd_setscriptreader(nullptr, nullptr);
}

// Objects with no order of their own (tables, instances whose _cmp fails)
// compare by creation order, not by address: a table made after others were
// freed (and its memory reused) still sorts after every older one, on every run.
TEST_F(StdlibScript, ObjectsWithoutAnOrderSortByCreation) {
  // Dropping the even tags frees 32 of the first 64 tables, and 32 new ones follow, so 64 are
  // live. insert(0, ...) puts them in reverse order, which leaves the sort real work to do. Tags
  // rise with creation, so strictly rising tags after the sort prove the order.
  ASSERT_TRUE(Run(R"(
local all = [];
for (local i = 0; i < 64; i++) all.append({tag = i});
for (local i = 0; i < 64; i += 2) all[i] = null;
for (local i = 64; i < 96; i++) all.append({tag = i});
local live = [];
foreach (t in all) if (t != null) live.insert(0, t);
live.sort();
local ok = true;
for (local i = 1; i < live.len(); i++) ok = ok && live[i - 1].tag < live[i].tag;
class K { v = 0; constructor(x) { v = x; } function _cmp(o) { return v - o; } }
local k = K(5);
print(ok + " " + live.len() + " " + (k < K(6)) + " " + (k > K(6)) + "\n");
)"));
  // _cmp subtracts an instance from an integer, which raises an error as K defines no arithmetic.
  // The comparison then falls back to creation order: k is older than either temporary K(6), so
  // less-than is true and greater-than is false.
  EXPECT_EQ(Output(), "true 64 true false\n");
}

// 'resume' runs the generator in the resumer's own interpreter loop: values,
// the final return, dead and active generators, traps kept across yields,
// generators resuming generators, var-args, and errors caught by the resumer.
TEST_F(StdlibScript, ResumeRunsGeneratorsInTheResumersLoop) {
  // The generators named me and those functions are slots of the root table, which lets selfish
  // refer to the generator it is running in. The repeated resumes go on purpose to the end of each
  // body or one past it, so that the final return value is seen as well as the yields.
  ASSERT_TRUE(Run(R"(
function count(n) { for (local i = 0; i < n; i++) yield i; return "done"; }
print(resume count(5) + "\n");
local g = count(3);
local out = "";
for (local i = 0; i < 4; i++) out += resume g + ",";
print(out + "\n");
try { resume g; } catch (e) { print("caught: " + e + "\n"); }
function selfish() { yield resume me; }
me <- selfish();
try { resume me; } catch (e) { print("caught: " + e + "\n"); }
function bad(n) { yield 1; local x = null; yield x.foo; }
local b = bad(1);
print(resume b + "\n");
try { resume b; } catch (e) { print("caught: " + e + " " + b.getstatus() + "\n"); }
function trapper() {
  for (local i = 0; i < 3; i++) {
    try { yield i; throw "t" + i; } catch (e) { yield e; }
  }
}
local t = trapper();
out = "";
for (local i = 0; i < 7; i++) out += resume t + " ";
print(out + t.getstatus() + "\n");
function outer() { local inner = count(3); local v; while ((v = resume inner) != "done") yield v * 10; yield v; }
local o = outer();
out = "";
for (local i = 0; i < 5; i++) out += resume o + " ";
print(out + "\n");
function va(...) { for (local i = 0; i < vargc; i++) yield vargv[i]; yield vargc; }
local vg = va(7, 8, 9);
out = "";
for (local i = 0; i < 4; i++) out += resume vg + " ";
print(out + "\n");
function where() { local s = ""; for (local i = 1; i < 4; i++) s += getstackinfos(i).func + " "; return s; }
function gen() { yield where(); }
function user() { local w = gen(); return resume w; }
print(user() + "\n");
)"));
  // A return value arrives like a yielded one: the fourth resume of count(3) gives "done", and
  // only the fifth is an error. A body that ends without return gives null, as after t2 and after
  // done. An uncaught error leaves the generator dead. In the last line the stack reads where,
  // gen, user, so the resumer is directly beneath the generator.
  EXPECT_EQ(Output(),
            "0\n0,1,2,done,\ncaught: resuming dead generator\ncaught: resuming active generator\n1\n"
            "caught: the index 'foo' does not exist dead\n0 t0 1 t1 2 t2 null dead\n0 10 20 done null \n"
            "7 8 9 3 \nwhere gen user \n");
}

// foreach runs a generator in its own interpreter loop too: keys and values,
// pipelines, break and a second loop over the rest, errors and traps inside
// the generator, a generator iterating itself, and the frames a report shows.
TEST_F(StdlibScript, ForeachRunsGeneratorsInTheLoopsOwnInterpreterLoop) {
  // count returns "r" to show that foreach delivers only yielded values: the return value ends the
  // loop and is never an element. squares iterates another generator while being iterated itself,
  // so values pass through two suspended frames.
  ASSERT_TRUE(Run(R"(
function count(n) { for (local i = 0; i < n; i++) yield i; return "r"; }
function squares(g) { foreach (v in g) yield v * v; }
local out = "";
foreach (k, v in squares(count(6))) out += k + "=" + v + " ";
print(out + "\n");
local g = count(10); out = "";
foreach (v in g) { out += v; if (v == 3) break; }
foreach (i, v in g) out += "," + i + ":" + v;
print(out + " " + g.getstatus() + "\n");
foreach (v in g) print("never\n");
function thrower() { yield 1; throw "bad"; }
try { foreach (v in thrower()) print("got " + v + "\n"); } catch (e) { print("caught " + e + "\n"); }
function trapgen() { for (local i = 0; i < 2; i++) { try { yield i; throw i; } catch (e) { yield "c" + e; } } }
out = "";
foreach (v in trapgen()) out += v + " ";
print(out + "\n");
function selfloop() { foreach (v in me) yield v; }
me <- selfloop();
try { foreach (v in me) print(v); } catch (e) { print("caught " + e + "\n"); }
function nested() { foreach (a in count(2)) foreach (b in count(2)) yield a * 10 + b; }
out = "";
foreach (v in nested()) out += v + " ";
print(out + "\n");
function where() { local s = ""; for (local i = 1; i < 4; i++) s += getstackinfos(i).func + " "; return s; }
function wg() { yield where(); }
function user() { foreach (w in wg()) return w; }
print(user() + "\n");
)"));
  // After the break at 3 the generator stays suspended, and the second loop goes on with 4. Its
  // key counts the steps of that loop and starts again at 0, giving 0:4 up to 5:9. A loop over the
  // now dead generator runs zero times without an error, unlike resume.
  EXPECT_EQ(Output(),
            "0=0 1=1 2=4 3=9 4=16 5=25 \n0123,0:4,1:5,2:6,3:7,4:8,5:9 dead\ngot 1\ncaught bad\n"
            "0 c0 1 c1 \ncaught resuming active generator\n0 1 10 11 \nwhere wg user \n");
}

}  // namespace

namespace {

// An uncaught error deep in a recursion reports the innermost frames and the
// outermost ones, and counts those between: a runaway recursion's report is
// a screen, not megabytes.
struct DeepReport {
  int depth;             // frames of f() under main()
  bool cut;              // whether frames are left out
  const char* left_out;  // the count line
};

TEST_F(StdlibScript, DeepCallStacksAreReportedByTheirEnds) {
  // A report lists at most 30 frames. f at the given depth plus main() makes depth + 1, so depth
  // 30 has 31 frames and leaves out 1, and depth 5000 leaves out 5001 - 30 = 4971. The first two
  // rows sit on either side of the limit.
  const DeepReport kCases[] = {
      {29, false, ""},  // with main(): 30 frames, all listed
      {30, true, "*... 1 frames left out ...\n"},
      {5000, true, "*... 4971 frames left out ...\n"},
  };
  for (const DeepReport& c : kCases) {
    Output().clear();
    // The + 1 after the call matters: a bare return f(n - 1) would be a tail call that reuses its
    // frame, and the stack would never get deep.
    EXPECT_FALSE(Run("function f(n) { if (n == 1) throw \"bottom\"; return f(n - 1) + 1; }\nf(" + std::to_string(c.depth) +
                         ");\n",
                     "deep.nut"));
    const std::string& out = Output();
    // Only the part before the locals is searched, so nothing printed there can add to the frame
    // count. If that heading were absent, substr would take the whole output.
    const std::string stack = out.substr(0, out.find("\nLOCALS\n"));
    size_t frames = 0;
    for (size_t at = stack.find("*FUNCTION"); at != std::string::npos; at = stack.find("*FUNCTION", at + 1)) ++frames;
    // Once frames are cut the count stays at 30 whatever the depth; the line about the omitted
    // ones does not begin with *FUNCTION and is not counted.
    EXPECT_EQ(frames, c.cut ? 30u : static_cast<size_t>(c.depth) + 1) << c.depth;
    EXPECT_EQ(stack.find("*FUNCTION [f()] deep.nut line [1]"), stack.find("*FUNCTION")) << c.depth;
    EXPECT_NE(stack.find("*FUNCTION [main()] deep.nut line [2]\n"), std::string::npos) << c.depth;
    EXPECT_EQ(stack.find("left out") != std::string::npos, c.cut) << c.depth;
    if (c.cut) {
      EXPECT_NE(stack.find(c.left_out), std::string::npos) << stack;
    }
  }
}

TEST_F(StdlibScript, RunawayRecursionReportStaysSmall) {
  // There is no end condition, so the recursion runs until the VM raises its own stack overflow
  // error, which is reported like any other. The + 1 again keeps every call on the stack.
  EXPECT_FALSE(Run("function f(n) { return f(n + 1) + 1; }\nf(0);\n", "runaway.nut"));
  EXPECT_NE(Output().find("AN ERROR HAS OCCURED [stack overflow]"), std::string::npos) << Output().substr(0, 300);
  // A frame line here takes 37 bytes, so 30 of them need about 1100, and the bound leaves ample
  // room for the locals while still failing if every frame were printed.
  EXPECT_LT(Output().size(), 8000u);
  EXPECT_NE(Output().find("frames left out"), std::string::npos);
}

}  // namespace

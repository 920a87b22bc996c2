// The interpreter keeps the stack's top and the frame's first slot in
// registers. Whatever runs outside the loop (a metamethod, a native calling
// back into a script, a generator) may recurse deep enough to move the
// thread's whole stack; each script here does that inside one such call, on a
// fresh thread whose stack is still small, and then goes on using its locals
// and the values it had pushed. A register left pointing at the old stack
// reads freed memory (the sanitized build stops there) or gives a wrong sum.
#include <gtest/gtest.h>

#include <string>

#include "support/script_vm_fixture.h"

namespace {

using StackGrowth = ScriptVm;

// Deep enough to grow a new thread's stack several times over.
const char* const kDeep = R"nut(function deep(n) {
  if (n == 0) return 0;
  local a = n, b = n + 1;
  return deep(n - 1) + (b - a);
}
class Num {
  v = 0;
  constructor(x) { v = x; }
  function _cmp(o) { ::deep(3000); local w = typeof o == "integer" ? o : o.v; return v < w ? -1 : v > w ? 1 : 0; }
  function _add(o) { ::deep(3000); return ::Num(v + (typeof o == "integer" ? o : o.v)); }
  function _unm() { ::deep(3000); return ::Num(-v); }
  function _get(k) { ::deep(3000); return k + "!"; }
  function _tostring() { ::deep(3000); return "Num(" + v + ")"; }
  function _call(self, x) { ::deep(3000); return v * x; }
  function _nexti(i) { ::deep(3000); return i == null ? 0 : i < 2 ? i + 1 : null; }
}
)nut";

struct GrowthCase {
  const char* name;
  const char* script;
  const char* output;
};

const GrowthCase kGrowthCases[] = {
    // the comparison's result goes to the stack, or straight to a jump
    {"compare", "local k = 7, a = Num(1), b = Num(2);\nlocal r = a < b;\nprint(r + \" \" + k + \" \" + a.v + \"\\n\");",
     "true 7 1\n"},
    {"compare_jump", "local k = 7, a = Num(3), b = Num(2);\nif (a < b) k = 1; else k += a.v;\nprint(k + \"\\n\");",
     "10\n"},
    {"arith", "local k = 5, a = Num(1), b = Num(2);\nlocal c = a + b;\nprint(c.v + k + \"\\n\");", "8\n"},
    {"arith_const", "local k = 5, a = Num(1);\nlocal c = a + 40;\nprint(c.v + k + \"\\n\");", "46\n"},
    {"increment", "local k = 5, a = Num(1);\na++;\nprint(a.v + k + \"\\n\");", "7\n"},
    {"negate", "local k = 5, a = Num(4);\nlocal c = -a;\nprint(c.v + k + \"\\n\");", "1\n"},
    {"get", "local k = 5, a = Num(4);\nlocal s = a.zz;\nprint(s + k + \"\\n\");", "zz!5\n"},
    {"tostring", "local k = 5, a = Num(4);\nlocal s = \"<\" + a + \">\";\nprint(s + k + \"\\n\");", "<Num(4)>5\n"},
    {"call", "local k = 5, a = Num(4);\nlocal s = a(3) + k;\nprint(s + \"\\n\");", "17\n"},
    {"foreach", "local k = 0, a = Num(4);\nforeach (i, x in a) k += i;\nprint(k + \"\\n\");", "3\n"},
    // a native that calls back into the script
    {"native", "local k = 5, arr = [3, 1, 2];\narr.sort(function(x, y) { ::deep(3000); return x < y ? -1 : x > y ? 1 : 0; });\n"
               "print(arr[0] + \" \" + arr[2] + \" \" + k + \"\\n\");",
     "1 3 5\n"},
    // a generator resumed, its frame deep in the stack
    {"generator", "function gen() { yield deep(3000); yield 2; }\nlocal k = 5, g = gen();\n"
                  "local s = resume g;\ns += resume g;\nprint(s + k + \"\\n\");",
     "3007\n"},
};

TEST_F(StackGrowth, CallsOutOfTheLoopThatMoveTheStackLeaveTheFrameIntact) {
  for (const GrowthCase& c : kGrowthCases) {
    // a fresh thread each time: its stack starts small
    TearDown();
    SetUp();
    Output().clear();
    const bool ok = Run(std::string(kDeep) + c.script, c.name);
    EXPECT_TRUE(ok) << c.name << ": " << LastError();
    EXPECT_EQ(Output(), c.output) << c.name;
  }
}

}  // namespace

// A script that fills memory gets an "out of memory" script error, never a
// process abort: a try/catch catches it, an uncaught one ends the call with
// that error, and the same VM runs the next script. Memory is capped for the
// process by capped_allocator (a real machine's exhaustion, without
// exhausting the machine).
#include <gtest/gtest.h>

#include <string>

#include "support/script_vm_fixture.h"
#include "capped_allocator.h"

namespace {

constexpr std::size_t kCeiling = 16u << 20;

struct Filler {
  const char* name;
  const char* body;  // the statements of fill(), which never returns
};

// Each grows memory a different way until none is left.
const Filler kFillers[] = {
    {"strings in an array", "local a = []; for (local i = 0;; i++) a.append(\"v\" + i);"},
    {"integer keys in a table", "local t = {}; for (local i = 0;; i++) t[i] <- i;"},
    {"string keys in a table", "local t = {}; for (local i = 0;; i++) t[\"key\" + i] <- i;"},
    {"a doubling string", "local s = \"0123456789abcdef\"; for (;;) s = s + s;"},
    {"instances", "local a = []; for (;;) a.append(Pair());"},
    {"closures", "local a = []; for (local i = 0;; i++) a.append(function() { return i; });"},
    {"recursion", "return deep(0);"},
    {"array resizes", "local a = []; for (local n = 1024;; n += 1024) a.resize(n, n);"},
};

const char* const kSetUp =
    "class Pair { a = null; b = null; constructor() { a = [1]; b = {}; } }\n"
    "function deep(n) { local x = [n]; return deep(n + 1) + x[0]; }\n";

class OutOfMemory : public ScriptVm, public ::testing::WithParamInterface<Filler> {
 protected:
  std::string Fill() const { return std::string("function fill() { ") + GetParam().body + " }\n"; }
};

TEST_P(OutOfMemory, IsACatchableScriptErrorAndTheVmGoesOn) {
  ASSERT_TRUE(Run(kSetUp));
  Output().reserve(1 << 16);
  {
    oom_test::AllocationCeiling cap(kCeiling);
    EXPECT_TRUE(Run(Fill() +
                    "try { fill(); print(\"returned\\n\"); } catch (e) { print(\"caught: \" + e + \"\\n\"); }\n"
                    "print(\"after\\n\");\n"))
        << LastError();
    EXPECT_GT(oom_test::RefusedAllocations(), 0u);
  }
  EXPECT_EQ(Output(), "caught: out of memory\nafter\n");
  Output().clear();
  ASSERT_TRUE(Run("local a = []; for (local i = 0; i < 1000; i++) a.append(\"w\" + i); print(a.len() + \"\\n\");"));
  EXPECT_EQ(Output(), "1000\n");
}

TEST_P(OutOfMemory, UncaughtEndsTheCallWithTheError) {
  ASSERT_TRUE(Run(kSetUp));
  Output().reserve(1 << 16);  // the report is printed while memory is still full
  {
    oom_test::AllocationCeiling cap(kCeiling);
    EXPECT_FALSE(Run(Fill() + "fill();\n"));
  }
  EXPECT_EQ(LastError(), "out of memory");
  // the error handler reported it, memory full or not
  EXPECT_NE(Output().find("AN ERROR HAS OCCURED [out of memory]"), std::string::npos) << Output().substr(0, 400);
  Output().clear();
  ASSERT_TRUE(Run("print(\"still here\\n\");"));
  EXPECT_EQ(Output(), "still here\n");
}

INSTANTIATE_TEST_SUITE_P(Fillers, OutOfMemory, ::testing::ValuesIn(kFillers),
                         [](const ::testing::TestParamInfo<Filler>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += (*c == ' ') ? '_' : *c;
                           return name;
                         });

// The report names the line of the instruction whose allocation failed,
// though nothing else on the way there saved the frame's place: each loop
// fills memory on its own line and saves nothing before it.
TEST_F(ScriptVm, OutOfMemoryIsReportedAtTheLineThatFailed) {
  const char* const kChains[] = {
      "keep = function() : (keep) { return keep; };",
      "keep = [keep];",
      "keep = {next = keep};",
  };
  for (const char* chain : kChains) {
    Output().clear();
    Output().reserve(1 << 16);
    {
      oom_test::AllocationCeiling cap(kCeiling);
      EXPECT_FALSE(Run(std::string("function fill() {\n  local keep = null;\n  for (;;)\n    ") + chain +
                       "\n}\nfill();\n"));
    }
    EXPECT_EQ(LastError(), "out of memory") << chain;
    EXPECT_NE(Output().find("*FUNCTION [fill()] test.nut line [4]"), std::string::npos)
        << chain << "\n" << Output().substr(0, 400);
  }
}

// A compile that runs out of memory fails with a compile error.
TEST_F(ScriptVm, CompileOutOfMemoryIsAnError) {
  std::string text = "local a = [";
  for (int i = 0; i < 200000; ++i) text += "\"s" + std::to_string(i) + "\", ";
  text += "];";
  bool ok = true;
  {
    oom_test::AllocationCeiling cap(1u << 20);
    ok = Run(text);
  }
  EXPECT_FALSE(ok);
  ASSERT_TRUE(Run("print(\"compiled\\n\");"));
  EXPECT_NE(Output().find("compiled\n"), std::string::npos);
}

}  // namespace

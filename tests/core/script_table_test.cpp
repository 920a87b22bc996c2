// Data files written as script tables: what the writer makes, the script
// host runs and the reader gives back unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/script_handle.h"
#include "script_table_writer.h"

using namespace core;

namespace {

using sqtable::Value;

// Writes v as the root slot Data, runs that text in a fresh VM and reads the slot back. The VM is
// gone when the result reaches the caller, so the tree must own its strings. Failures are recorded
// but do not stop the run.
Value RoundTrip(const Value& v, std::string* text_out = nullptr) {
  std::string text, error;
  EXPECT_TRUE(sqtable::WriteScriptTable("Data", v, &text, &error)) << error;
  // Handed out before the script runs, so a caller can print the text even when loading or reading
  // fails.
  if (text_out) *text_out = text;
  CSquirrel vm(1024);
  EXPECT_TRUE(vm.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "data")) << text;
  Value back;
  EXPECT_TRUE(sqtable::ReadScriptValue(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "Data"), &back));
  return back;
}

TEST(ScriptTableTest, ScalarsRoundTrip) {
  // Values whose text form is easy to get wrong. 3.0f written as plain 3 would come back as an
  // integer, 0.1f needs enough digits to give the same float, and the smallest integer has no
  // positive counterpart. The five-byte string is split in the source so that the 7 and the F do
  // not become part of the hex escapes before them.
  const Value cases[] = {
      Value::Int(0),
      Value::Int(-1),
      Value::Int(std::numeric_limits<int32_t>::max()),
      Value::Int(std::numeric_limits<int32_t>::min()),
      Value::Float(0.1f),
      Value::Float(-2.5f),
      Value::Float(1e10f),
      Value::Float(3.0f),
      Value::Float(1.17549435e-38f),
      Value::Float(-3.40282347e38f),
      Value::Bool(true),
      Value::Bool(false),
      Value::String(""),
      Value::String("quote \" back \\ tab\t line\n cr\r"),
      Value::String(std::string("\x01\x1F" "7\x7F" "F", 5)),  // a digit right after an escape
      Value::String("\x82\xA0\x82\xA2 code-page bytes"),
      Value::String("// not a comment /* nor this */"),
  };
  for (const Value& v : cases) {
    std::string text;
    const Value back = RoundTrip(Value::Table({{"v", v}}), &text);
    EXPECT_EQ(back, Value::Table({{"v", v}})) << text << " came back as " << sqtable::Describe(back);
  }
}

TEST(ScriptTableTest, NestedTablesAndArraysRoundTrip) {
  // Keys such as function, two words, 9lives and the empty one cannot stand as bare names in a
  // script table, so the writer needs another form for them. The null slot must come back as a
  // slot, not vanish.
  const Value v = Value::Table({
      {"name", Value::String("Demo")},
      {"objects", Value::Array({
                      Value::Table({{"id", Value::Int(1)}, {"pos", Value::Array({Value::Int(10), Value::Float(20.5f)})}}),
                      Value::Table({{"id", Value::Int(2)}, {"hidden", Value::Bool(true)}}),
                      Value::Array({}),
                      Value::Table({}),
                  })},
      {"function", Value::Int(3)},      // a keyword as key
      {"two words", Value::Int(4)},     // not an identifier
      {"9lives", Value::Int(5)},
      {"", Value::Int(6)},
      {"nothing", Value::Null()},
  });
  std::string text;
  const Value back = RoundTrip(v, &text);
  EXPECT_EQ(back, v) << text << "\ncame back as " << sqtable::Describe(back);
}

TEST(ScriptTableTest, WriterRefusesWhatScriptTextCannotCarry) {
  // The starting text is a marker: the refused writes below must leave it as it is.
  std::string out = "unchanged", error;
  EXPECT_FALSE(sqtable::WriteScriptValue(Value::Float(std::numeric_limits<float>::infinity()), &out, &error));
  EXPECT_FALSE(sqtable::WriteScriptValue(Value::Float(std::nanf("")), &out, &error));
  // A script table holds one value per key, so a repeated key would silently lose one of the two.
  EXPECT_FALSE(sqtable::WriteScriptValue(Value::Table({{"a", Value::Int(1)}, {"a", Value::Int(2)}}), &out, &error));
  EXPECT_NE(error.find("twice"), std::string::npos);
  Value deep = Value::Int(1);
  // Wraps the integer in 70 arrays, which is deeper than the writer accepts.
  for (int i = 0; i < 70; ++i) deep = Value::Array({deep});
  EXPECT_FALSE(sqtable::WriteScriptValue(deep, &out, &error));
  EXPECT_EQ(out, "unchanged");
  // The name is written bare before the arrow, so it must be an identifier and not a keyword.
  for (const char* bad : {"", "1a", "a b", "while", "x-y"})
    EXPECT_FALSE(sqtable::WriteScriptTable(bad, Value::Int(1), &out, &error)) << bad;
  EXPECT_TRUE(sqtable::WriteScriptTable("_ok1", Value::Int(1), &out, &error));
  EXPECT_EQ(out, "_ok1 <- 1;\n");
}

TEST(ScriptTableTest, ReaderRefusesWhatTheTreeCannotHold) {
  CSquirrel vm(1024);
  const std::string text =
      "Fn <- { f = function() {} };\n"
      "IntKey <- { [1] = 2 };\n"
      "Cycle <- { a = 1 }\nCycle.self <- Cycle;\n"
      "Ok <- { a = [1, 2, { b = \"c\" }] };\n";
  ASSERT_TRUE(vm.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "reader"));
  Sqrat::RootTable root(vm.GetVM());
  Value out;
  EXPECT_FALSE(sqtable::ReadScriptValue(GetSlotObject(root, "Fn"), &out));
  EXPECT_FALSE(sqtable::ReadScriptValue(GetSlotObject(root, "IntKey"), &out));
  // Cycle holds itself under self, so a reader that followed it without a limit would never
  // finish.
  EXPECT_FALSE(sqtable::ReadScriptValue(GetSlotObject(root, "Cycle"), &out));
  ASSERT_TRUE(sqtable::ReadScriptValue(GetSlotObject(root, "Ok"), &out));
  // out has been through three failed reads by now, and nothing from them may remain in the
  // result.
  EXPECT_EQ(out, Value::Table({{"a", Value::Array({Value::Int(1), Value::Int(2),
                                                   Value::Table({{"b", Value::String("c")}})})}}));
}

}  // namespace

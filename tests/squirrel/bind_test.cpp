// Binding templates: a C++ class with methods, a property and a constant
// used from scripts; wrong arguments are script errors naming the function;
// instances a script creates delete their object.
#include <gtest/gtest.h>

#include <string>

#include "support/script_vm_fixture.h"
#include "squirrel/bind/sqrat.h"

using namespace squirrel;

namespace {

int g_live_counters = 0;

class Counter {
 public:
  Counter() { ++g_live_counters; }
  Counter(const Counter& o) : step(o.step), total_(o.total_) { ++g_live_counters; }
  ~Counter() { --g_live_counters; }
  void Add(int n) { total_ += n * step; }
  int Total() const { return total_; }
  float Scale(float f, const char* label) {
    last_label_ = label;
    return static_cast<float>(total_) * f;
  }
  std::string LastLabel() const { return last_label_; }
  int GetLimit() const { return limit_; }
  void SetLimit(int v) { limit_ = v; }

  int step = 1;

 private:
  int total_ = 0;
  int limit_ = 10;
  std::string last_label_;
};

Counter g_engine_counter;

Counter* EngineCounter() { return &g_engine_counter; }
int Twice(int x) { return 2 * x; }
std::string Join(std::string a, std::string b) { return a + "+" + b; }

enum class Mode { Idle = 0, Run = 3 };

class BindTest : public ScriptVm {
 protected:
  void SetUp() override {
    ScriptVm::SetUp();
    Sqrat::Class<Counter> cls(vm_);
    cls.Func("Add", &Counter::Add)
        .Func("Total", &Counter::Total)
        .Func("Scale", &Counter::Scale)
        .Func("LastLabel", &Counter::LastLabel)
        .Var("step", &Counter::step)
        .Prop("limit", &Counter::GetLimit, &Counter::SetLimit)
        .Prop("total", &Counter::Total)
        .SetStaticValue("MAX_STEP", 100);
    Sqrat::RootTable root(vm_);
    root.Bind("Counter", cls);
    root.Func("Twice", &Twice).Func("Join", &Join).Func("EngineCounter", &EngineCounter);
    Sqrat::Enumeration modes(vm_);
    modes.Const("Idle", static_cast<SQInteger>(Mode::Idle)).Const("Run", static_cast<SQInteger>(Mode::Run));
    Sqrat::ConstTable(vm_).Const("COUNTER_VERSION", 7).Enum("Mode", modes);
  }
};

TEST_F(BindTest, ClassWithMethodsPropertyAndConstant) {
  ASSERT_TRUE(Run(
      "local c = Counter();\n"
      "c.step = 3;\n"
      "c.Add(2); c.Add(5);\n"
      "print(c.Total() + \" \" + c.total + \" \" + c.step + \" \" + Counter.MAX_STEP + \" \" + COUNTER_VERSION + \"\\n\");\n"
      "c.limit = 42;\n"
      "print(c.limit + \" \" + c.Scale(0.5, 12) + \" \" + c.LastLabel() + \" \" + Mode.Run + \"\\n\");\n"
      "print(typeof c + \" \" + (c instanceof Counter) + \"\\n\");\n"))
      << Output();
  EXPECT_EQ(Output(), "21 21 3 100 7\n42 10.5 12 3\ninstance true\n");
}

TEST_F(BindTest, ScriptClassesDerivedFromABoundClass) {
  ASSERT_TRUE(Run("class Doubler extends Counter { function AddTwice(n) { Add(n); Add(n); } }\n"
                  "local d = Doubler(); d.AddTwice(4); d.step = 2; d.Add(1);\n"
                  "print(d.Total() + \" \" + d.total + \" \" + (d instanceof Counter) + \"\\n\");\n"))
      << Output();
  EXPECT_EQ(Output(), "10 10 true\n");
}

TEST_F(BindTest, FreeFunctionsConvertArguments) {
  ASSERT_TRUE(Run("print(Twice(21) + \" \" + Twice(2.9) + \" \" + Join(\"a\", 5) + \"\\n\");")) << Output();
  EXPECT_EQ(Output(), "42 4 a+5\n");
}

TEST_F(BindTest, WrongArgumentsAreScriptErrorsNamingTheFunction) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"Counter().Add(\"x\");", "Add: argument 1: integer expected, got string"},
      {"Counter().Add();", "Add: wrong number of arguments (1 expected, 0 given)"},
      {"Counter().Scale(1.0, 2, 3);", "Scale: wrong number of arguments (2 expected, 3 given)"},
      {"Twice(null);", "Twice: argument 1: integer expected, got null"},
      {"Twice([]);", "Twice: argument 1: integer expected, got array"},
      {"Counter().step = \"big\";", "step: integer expected, got string"},
      {"Counter().total = 1;", "the index 'total' is read-only"},
      {"local x = Counter().nothing;", "the index 'nothing' does not exist"},
      // A method taken from its class and called on something else.
      {"local t = { f = Counter.Add }\nt.f(1);", "Add: called on a value that is not an instance of its class"},
      {"local t = { f = Counter.constructor }\nt.f();", "constructor: called on a value that is not an instance of its class"},
      {"local c = Counter(); c.constructor();", "constructor: the instance already holds an object"},
  };
  for (const Case& c : cases) {
    Output().clear();
    std::string script = std::string("try { ") + c.script + " print(\"no error\"); } catch (e) { print(e); }";
    ASSERT_TRUE(Run(script)) << c.script << "\n" << Output();
    EXPECT_EQ(Output(), c.error) << c.script;
  }
}

TEST_F(BindTest, UncaughtBindingErrorReportsScriptAndLine) {
  EXPECT_FALSE(Run("local c = Counter();\nc.Add(\"x\");\n", "binding_error.nut"));
  EXPECT_NE(Output().find("AN ERROR HAS OCCURED [Add: argument 1: integer expected, got string]"), std::string::npos)
      << Output();
  EXPECT_NE(Output().find("binding_error.nut line [2]"), std::string::npos) << Output();
}

TEST_F(BindTest, ScriptOwnedInstancesDeleteTheirObject) {
  int before = g_live_counters;
  ASSERT_TRUE(Run("local a = Counter(); local b = clone a; b.Add(1);"));
  sq_collectgarbage(vm_);
  EXPECT_EQ(g_live_counters, before);
}

TEST_F(BindTest, EngineObjectsAreReferencedNotOwned) {
  int before = g_live_counters;
  g_engine_counter.step = 1;
  ASSERT_TRUE(Run("local e = EngineCounter(); e.Add(4); e = null;")) << Output();
  sq_collectgarbage(vm_);
  EXPECT_EQ(g_live_counters, before);
  EXPECT_EQ(g_engine_counter.Total(), 4);
}

TEST_F(BindTest, RebindingReusesTheClassAndLeavesTheStackAlone) {
  SQInteger top = sq_gettop(vm_);
  Sqrat::Class<Counter> again(vm_);
  EXPECT_EQ(sq_gettop(vm_), top);
  Sqrat::RootTable root(vm_);
  Sqrat::Object bound = root.GetSlot("Counter");
  EXPECT_EQ(bound.GetType(), OT_CLASS);
  EXPECT_EQ(bound.GetObject()._unVal.pClass, again.GetObject()._unVal.pClass);
  EXPECT_TRUE(root.GetSlot("NoSuchThing").IsNull());
  EXPECT_EQ(sq_gettop(vm_), top);
}

}  // namespace

namespace {

int SumOfTable(Sqrat::Object t) {
  Sqrat::Object a = t.GetSlot("a");
  Sqrat::Object b = t.GetSlot("b");
  return sq_objtointeger(&a.GetObject()) + sq_objtointeger(&b.GetObject());
}

TEST_F(BindTest, ScriptFunctionsCalledFromCode) {
  Sqrat::RootTable root(vm_);
  root.Func("SumOfTable", &SumOfTable);
  ASSERT_TRUE(Run("function Mul(x, y) { return x * y; }\n"
                  "function Fails() { throw \"nope\"; }\n"
                  "print(SumOfTable({ a = 2, b = 40 }) + \"\\n\");\n"))
      << Output();
  EXPECT_EQ(Output(), "42\n");
  SQInteger top = sq_gettop(vm_);
  Sqrat::Function mul(root, root.GetSlot("Mul"));
  int product = 0;
  ASSERT_TRUE(mul.Evaluate(&product, 6, 7));
  EXPECT_EQ(product, 42);
  float fproduct = 0;
  ASSERT_TRUE(mul.Evaluate(&fproduct, 1.5f, 3));
  EXPECT_EQ(fproduct, 4.5f);
  Sqrat::Function fails(root, root.GetSlot("Fails"));
  Output().clear();
  EXPECT_FALSE(fails.Execute());
  EXPECT_NE(Output().find("AN ERROR HAS OCCURED [nope]"), std::string::npos) << Output();
  Sqrat::Function missing(root, root.GetSlot("NoSuchFunction"));
  EXPECT_TRUE(missing.IsNull());
  EXPECT_FALSE(missing.Execute(1));
  EXPECT_EQ(sq_gettop(vm_), top);
}

}  // namespace

namespace {

// A native's view of its table argument holds no reference; what it keeps
// past the call is a copy, which must hold one of its own.
Sqrat::Object g_kept_table;

SQInteger KeepTableArgument(HSQUIRRELVM v) {
  Sqrat::Object view;
  view.ViewStack(v, 2);
  Sqrat::Object copy_of_view(view);
  g_kept_table = copy_of_view;
  return 0;
}

TEST_F(BindTest, ACopyOfAnArgumentsViewOutlivesTheCall) {
  Sqrat::RootTable(vm_).SquirrelFunc("Keep", &KeepTableArgument);
  ASSERT_TRUE(Run("Keep({ answer = 42 });")) << Output();
  // Nothing of the script holds the table any more.
  sq_collectgarbage(vm_);
  Sqrat::Object answer = g_kept_table.GetSlot("answer");
  g_kept_table.Release();
  EXPECT_EQ(answer.GetType(), OT_INTEGER);
  EXPECT_EQ(sq_objtointeger(&answer.GetObject()), 42);
}

}  // namespace

namespace {

// Number members of every width a record may have, read by scripts per
// object and frame (the VM reads them in place rather than calling the
// getter): each reads as the getter would give it.
struct Widths {
  int32_t i32 = -70000;
  int16_t i16 = -300;
  uint8_t u8 = 250;
  uint32_t u32 = 0xFFFFFFF0u;
  float f = 1.25f;
  double d = -2.5;
  bool flag = true;
};

Widths g_engine_widths;
Widths* EngineWidths() { return &g_engine_widths; }

TEST_F(BindTest, NumberMembersOfEveryWidthReadAsTheirGettersGiveThem) {
  Sqrat::Class<Widths> cls(vm_);
  cls.Var("i32", &Widths::i32)
      .Var("i16", &Widths::i16)
      .Var("u8", &Widths::u8)
      .ConstVar("u32", &Widths::u32)
      .Var("f", &Widths::f)
      .Var("d", &Widths::d)
      .Var("flag", &Widths::flag);
  Sqrat::RootTable root(vm_);
  root.Bind("Widths", cls);
  root.Func("EngineWidths", &EngineWidths);
  ASSERT_TRUE(Run("class Sub extends Widths {}\n"
                  "foreach (w in [Widths(), EngineWidths(), Sub()]) {\n"
                  "  w.i16 = -301;\n"
                  "  print(w.i32 + \" \" + w.i16 + \" \" + w.u8 + \" \" + w.u32 + \" \" + w.f + \" \" + w.d + \" \" +\n"
                  "        w.flag + \" \" + typeof w.i32 + \" \" + typeof w.f + \"\\n\");\n"
                  "}\n"))
      << Output();
  const std::string line = std::to_string(static_cast<SQInteger>(0xFFFFFFF0u)) + " 1.25 -2.5 true integer float\n";
  EXPECT_EQ(Output(), "-70000 -301 250 " + line + "-70000 -301 250 " + line + "-70000 -301 250 " + line);
  EXPECT_EQ(g_engine_widths.i16, -301);

  // An instance whose object is gone answers with its getter's error.
  Output().clear();
  ASSERT_TRUE(Sqrat::PushInstance<Widths>(vm_, nullptr, false));
  sq_pushroottable(vm_);
  sq_pushstring(vm_, "gone", -1);
  sq_push(vm_, -3);
  sq_newslot(vm_, -3, SQFalse);
  sq_pop(vm_, 2);
  ASSERT_TRUE(Run("try { print(gone.i32); } catch (e) { print(e); }")) << Output();
  EXPECT_EQ(Output(), "i32: the instance holds no object");
}

// A field read in place comes after the instance's own members: a script
// class that declares a member of a bound field's name reads its own, from a
// local and from a value alike; the other bound fields still read in place.
TEST_F(BindTest, AnOwnMemberAnswersBeforeABoundFieldOfItsName) {
  Sqrat::Class<Widths> cls(vm_);
  cls.Var("i32", &Widths::i32).Var("u8", &Widths::u8);
  Sqrat::RootTable(vm_).Bind("Widths", cls);
  ASSERT_TRUE(Run("class Shadow extends Widths { i32 = \"own\"; function u8() { return 0; } }\n"
                  "local s = Shadow();\n"
                  "print(s.i32 + \" \" + Shadow().i32 + \" \" + typeof s.u8 + \" \" + Widths().i32 + \" \" +\n"
                  "      (function(w) { return w.i32; })(Widths()) + \"\\n\");\n"))
      << Output();
  EXPECT_EQ(Output(), "own own function -70000 -70000\n");
}

// What a field read in place went through is kept for the next read by the
// same instruction: a getter replaced in its table, a script getter, a
// getter removed and put back, a getter table that grows, and instances of
// other classes (one with a member of the field's name) read by the same
// instruction all read as the general path reads them.
TEST_F(BindTest, AFieldReadAgainFollowsItsGetterTable) {
  Sqrat::Class<Widths> cls(vm_);
  cls.Var("i32", &Widths::i32).Var("u8", &Widths::u8);
  Sqrat::RootTable(vm_).Bind("Widths", cls);
  sq_pushroottable(vm_);
  sq_pushstring(vm_, "getters", -1);
  ASSERT_TRUE(Sqrat::detail::PushRecordField(vm_, Sqrat::ClassTag<Widths>::Get(), "get"));
  sq_newslot(vm_, -3, SQFalse);
  sq_pop(vm_, 1);
  ASSERT_TRUE(Run("class Own { i32 = \"own\"; }\n"
                  "class Shadow extends Widths { i32 = \"shadow\"; }\n"
                  "local w = Widths();\n"
                  "function read(x) { return x.i32; }\n"
                  "local out = read(w) + \" \" + read(w);\n"
                  "local keep = getters.i32;\n"
                  "getters.i32 = getters.u8;\n"
                  "out += \" \" + read(w);\n"
                  "getters.i32 = function() { return \"script\"; };\n"
                  "out += \" \" + read(w);\n"
                  "delete getters.i32;\n"
                  "try { read(w); } catch (e) { out += \" [\" + e + \"]\"; }\n"
                  "getters.i32 <- keep;\n"
                  "out += \" \" + read(w) + \" \" + read(w);\n"
                  "for (local i = 0; i < 100; i++) getters[\"extra\" + i] <- i;\n"
                  "out += \" \" + read(w);\n"
                  "out += \" \" + read(Own()) + \" \" + read(Shadow()) + \" \" + read(w);\n"
                  "print(out + \"\\n\");\n"))
      << Output();
  EXPECT_EQ(Output(), "-70000 -70000 250 script [the index 'i32' does not exist] -70000 -70000 -70000 own shadow -70000\n");
}

}  // namespace

// Slot getters, SQ_ObjectArray and stored closures over a small script table.
#include <gtest/gtest.h>

#include <string>

#include "core/script_handle.h"
#include "core/system_text.h"

using namespace squirrel;
using namespace core;

namespace {

// Each test gets its own VM and its own table T, so it may change i or delete T freely. vm_ is
// declared before table_, so the handle is destroyed while the VM still exists.
class ScriptSlotTest : public testing::Test {
 protected:
  void SetUp() override {
    // Several slots exist for one edge case: big does not fit 16 bits, n is present but null, arr5
    // has a float at index 1, and sparse has no key 1 between 0 and 2.
    const std::string text =
        "T <- {\n"
        "  i = 7, f = 2.9, nf = -2.9, s = \"text\", n = null, b = true, big = 70000,\n"
        "  arr5 = [1, 2.5, 3, 4, 5], empty = [], mixed = [1, \"x\", null, 4.75],\n"
        "  sub = { k = 1 }, sparse = { [0] = 10, [2] = 30 },\n"
        "  function Twice() { return i * 2; }\n"
        "  function Add(n) { i += n; }\n"
        "  function Fail() { throw \"no\"; }\n"
        "  function Self() { return this; }\n"
        "}\n";
    ASSERT_TRUE(vm_.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "slots"));
    table_ = GetSlotObject(Sqrat::RootTable(vm_.GetVM()), "T");
    ASSERT_EQ(table_.GetType(), OT_TABLE);
    // The baseline is taken after the script has run and T has been fetched, so only what the test
    // body leaves behind counts.
    top_ = sq_gettop(vm_.GetVM());
  }
  // Runs after each test, so a getter or call that leaves a value on the stack, even on a failing
  // path, is reported here.
  void TearDown() override { EXPECT_EQ(sq_gettop(vm_.GetVM()), top_) << "the VM stack moved"; }

  CSquirrel vm_{1024};
  Sqrat::Object table_;
  SQInteger top_ = 0;
};

TEST_F(ScriptSlotTest, GetSlotIntWithDefaultsAndWrongTypes) {
  // Floats are cut toward zero: -2.9 gives -2, where rounding down would give -3. Missing and null
  // slots give the default -55, but a string, bool or table gives 0.
  struct {
    const char* name;
    int32_t expected;
  } const cases[] = {
      {"i", 7},     {"f", 2},         {"nf", -2},      {"missing", -55}, {"n", -55},
      {"s", 0},     {"b", 0},         {"sub", 0},      {"big", 70000},
  };
  for (const auto& c : cases) EXPECT_EQ(GetSlotInt(table_, c.name, -55), c.expected) << c.name;
  // With kSlotAbsent as the default, a caller can tell a missing slot from an ordinary number.
  EXPECT_EQ(GetSlotInt(table_, "missing", kSlotAbsent), kSlotAbsent);
  // 70000 wraps to 70000 - 65536 = 4464 in 16 bits. The default 3 plays no part because the slot
  // exists.
  EXPECT_EQ(GetSlotShort(table_, "big", 3), static_cast<int16_t>(70000));
  EXPECT_EQ(GetSlotShort(table_, "missing", 3), 3);
  EXPECT_EQ(GetSlotByte(table_, "i"), 7);
  EXPECT_EQ(GetSlotByte(table_, "missing"), 0);
  // A handle on something that is not a table gives defaults.
  EXPECT_EQ(GetSlotInt(GetSlotObject(table_, "i"), "x", 9), 9);
  EXPECT_EQ(GetSlotInt(Sqrat::Object(), "i", 9), 9);
}

TEST_F(ScriptSlotTest, GetSlotStringConvertsAndDefaults) {
  EXPECT_STREQ(GetSlotString(table_, "s", "d"), "text");
  EXPECT_STREQ(GetSlotString(table_, "missing", "d"), "d");
  // A null slot counts as missing here, just as it does for GetSlotInt.
  EXPECT_STREQ(GetSlotString(table_, "n", "d"), "d");
  // FindSlotString takes no default and returns nullptr instead, so absence cannot be confused
  // with real text.
  EXPECT_EQ(FindSlotString(table_, "missing"), nullptr);
  EXPECT_EQ(FindSlotString(table_, "n"), nullptr);
  const char* seven = GetSlotString(table_, "i", "d");
  ASSERT_NE(seven, nullptr);
  // No slot of T holds the text made from the integer 7, so this collection checks that the
  // returned pointer does not depend on one.
  sq_collectgarbage(vm_.GetVM());
  EXPECT_STREQ(seven, "7");  // the converted text stays readable
  EXPECT_STREQ(GetSlotString(table_, "b", "d"), "true");
}

TEST_F(ScriptSlotTest, ObjectInt) {
  EXPECT_EQ(GetObjectInt(GetSlotObject(table_, "f")), 2);
  EXPECT_EQ(GetObjectInt(GetSlotObject(table_, "s")), 0);
  // The default replaces null only; a real value such as 7 passes through.
  EXPECT_EQ(ObjectGetInt(GetSlotObject(table_, "n"), 12), 12);
  EXPECT_EQ(ObjectGetInt(GetSlotObject(table_, "i"), 12), 7);
}

TEST_F(ScriptSlotTest, ArrayLengthAndElements) {
  SQ_ObjectArray arr(GetSlotObject(table_, "arr5"));
  EXPECT_EQ(arr.GetLength(), 5);
  Sqrat::Object e;
  ASSERT_TRUE(arr.GetAt(&e, 1));
  EXPECT_EQ(e.GetType(), OT_FLOAT);
  EXPECT_EQ(GetObjectInt(e), 2);
  // Valid indexes for five elements are 0 to 4. An index of -1 fails and does not count from the
  // end.
  EXPECT_FALSE(arr.GetAt(&e, 5));
  EXPECT_FALSE(arr.GetAt(&e, -1));

  SQ_ObjectArray none(GetSlotObject(table_, "missing"));
  // Something without a length reports kUnknownLength, which keeps it apart from the empty array
  // below with its length of 0.
  EXPECT_EQ(none.GetLength(), SQ_ObjectArray::kUnknownLength);
  for (int32_t i : {-1, 0, 1, 1000}) EXPECT_FALSE(none.GetAt(&e, i));
  float f[2] = {9, 9};
  EXPECT_EQ(none.GetValues(0, f), 0);

  SQ_ObjectArray num(GetSlotObject(table_, "i"));
  EXPECT_EQ(num.GetLength(), SQ_ObjectArray::kUnknownLength);
  SQ_ObjectArray str(GetSlotObject(table_, "s"));
  // A string's length is its character count and a table's is its slot count, so a known length
  // does not prove that the object is an array.
  EXPECT_EQ(str.GetLength(), 4);
  SQ_ObjectArray sub(GetSlotObject(table_, "sub"));
  EXPECT_EQ(sub.GetLength(), 1);
  SQ_ObjectArray empty(GetSlotObject(table_, "empty"));
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_EQ(empty.GetValues(0, f), 0);

  // A table with integer keys: a missing key is a failed GetAt.
  SQ_ObjectArray sparse(GetSlotObject(table_, "sparse"));
  // The length counts slots, not the highest key plus one. A loop over indexes 0 and 1 would
  // therefore miss the 30 stored under key 2.
  EXPECT_EQ(sparse.GetLength(), 2);
  ASSERT_TRUE(sparse.GetAt(&e, 0));
  EXPECT_EQ(GetObjectInt(e), 10);
  EXPECT_FALSE(sparse.GetAt(&e, 1));
}

TEST_F(ScriptSlotTest, GetValuesStoresAtMostTheMaximumButCountsAll) {
  SQ_ObjectArray arr(GetSlotObject(table_, "arr5"));
  float out[6] = {-1, -1, -1, -1, -1, -1};
  // The return value is the array's full length, 5, though only three values are stored. It must
  // not be used as the number of filled entries; out[3] keeps its -1.
  EXPECT_EQ(arr.GetValues(3, out), 5);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 2.5f);
  EXPECT_FLOAT_EQ(out[2], 3.0f);
  EXPECT_FLOAT_EQ(out[3], -1.0f);
  // A maximum of 0 means no limit, so the buffer must have room for the whole array. The sixth
  // entry shows that nothing is written past the fifth.
  EXPECT_EQ(arr.GetValues(0, out), 5);
  EXPECT_FLOAT_EQ(out[4], 5.0f);
  EXPECT_FLOAT_EQ(out[5], -1.0f);
  SQ_ObjectArray mixed(GetSlotObject(table_, "mixed"));
  float m[4] = {-1, -1, -1, -1};
  EXPECT_EQ(mixed.GetValues(0, m), 4);
  // The string "x" is stored as 0 and so overwrites the -1. ReadIntArray4 differs: it leaves such
  // an entry alone.
  EXPECT_FLOAT_EQ(m[1], 0.0f);
  EXPECT_FLOAT_EQ(m[3], 4.75f);
}

TEST_F(ScriptSlotTest, ReadIntArray4) {
  int32_t out[4] = {-1, -1, -1, -1};
  // Reading stops at four although arr5 has five elements, and 2.5 is cut to 2.
  EXPECT_EQ(ReadIntArray4(GetSlotObject(table_, "arr5"), out), 4);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[3], 4);
  int32_t keep[4] = {-1, -1, -1, -1};
  EXPECT_EQ(ReadIntArray4(GetSlotObject(table_, "empty"), keep), 0);
  EXPECT_EQ(ReadIntArray4(GetSlotObject(table_, "missing"), keep), 0);
  // The count covers positions looked at, not numbers stored: it is 4 although only elements 0 and
  // 3 are numbers.
  EXPECT_EQ(ReadIntArray4(GetSlotObject(table_, "mixed"), keep), 4);
  EXPECT_EQ(keep[0], 1);
  EXPECT_EQ(keep[1], -1);  // not a number: the default stays
  EXPECT_EQ(keep[3], 4);
}

TEST_F(ScriptSlotTest, StoredClosures) {
  SqFunction fn;
  // A function that was never filled can be called without harm: the call fails, and the integer
  // form gives 0.
  EXPECT_FALSE(SqFunction_Call(&fn));
  EXPECT_EQ(SqFunction_CallInt(&fn), 0);
  EXPECT_FALSE(SqFunction_FromSlot(&fn, table_, "i"));  // not callable
  EXPECT_FALSE(SqFunction_FromSlot(&fn, table_, "missing"));
  ASSERT_TRUE(SqFunction_FromSlot(&fn, table_, "Twice"));
  // Twice finds i through its environment, so 7 * 2 = 14 shows that the call runs with the table
  // as this.
  EXPECT_EQ(SqFunction_CallInt(&fn), 14);
  SqFunction add;
  ASSERT_TRUE(SqFunction_FromSlot(&add, table_, "Add"));
  EXPECT_TRUE(SqFunction_CallWithInt(&add, 5));
  // Add changes the table itself, 7 + 5 = 12, and the next call of Twice sees the new value: 12 *
  // 2 = 24.
  EXPECT_EQ(GetSlotInt(table_, "i", 0), 12);
  EXPECT_EQ(SqFunction_CallInt(&fn), 24);
  EXPECT_FALSE(SqFunction_Call(&add));  // wrong argument count is a script error
  SqFunction fail;
  ASSERT_TRUE(SqFunction_FromSlot(&fail, table_, "Fail"));
  EXPECT_FALSE(SqFunction_Call(&fail));
  // A thrown error also gives 0, so this form cannot tell failure from a real 0; SqFunction_Call
  // can.
  EXPECT_EQ(SqFunction_CallInt(&fail), 0);
  SqFunction self;
  ASSERT_TRUE(SqFunction_FromSlot(&self, table_, "Self"));
  Sqrat::Object env = SqFunction_CallObject(&self);
  EXPECT_EQ(env.GetType(), OT_TABLE);
  EXPECT_EQ(GetSlotInt(env, "i", 0), 12);
  // An assigned copy keeps the closure alive after the original is released.
  SqFunction copy;
  SqFunction_Assign(&copy, fn);
  // Assigning a function to itself must not drop the closure before taking it again.
  SqFunction_Assign(&copy, copy);
  SqFunction_Release(&fn);
  ASSERT_TRUE(vm_.DeleteRootEntry("T"));
  table_.Release();
  sq_collectgarbage(vm_.GetVM());
  // Twice now runs without fn, the root slot or table_. Since i is still 12, the result is 24
  // again.
  EXPECT_EQ(SqFunction_CallInt(&copy), 24);
  // Assigning an empty function clears the target.
  SqFunction_Assign(&copy, SqFunction{});
  EXPECT_TRUE(SqFunction_IsNull(copy));
  for (SqFunction* f : {&fn, &add, &fail, &self}) {
    SqFunction_Release(f);
    EXPECT_TRUE(SqFunction_IsNull(*f));
  }
  SqFunction_Release(&fn);  // twice is fine
}

TEST_F(ScriptSlotTest, CallFunctionObjectsWithIntegers) {
  const std::string text =
      "Talk <- { waits = 0, function Wait(n) { waits += n; return waits >= 3 ? 1 : 0; }\n"
      "          function Render(dx, dy) { return dx * 100 + dy; } }\n";
  ASSERT_TRUE(vm_.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "talk"));
  Sqrat::Object talk = GetSlotObject(Sqrat::RootTable(vm_.GetVM()), "Talk");
  Sqrat::Object wait = GetSlotObject(talk, "Wait");
  int32_t r = -1;
  // Wait adds to waits and reports 1 from 3 on: 0 + 1 = 1 gives 0, then 1 + 2 = 3 gives 1. The
  // count lasts between calls because talk is passed as this.
  ASSERT_TRUE(SqObject_CallInt(wait, talk, {1}, &r));
  EXPECT_EQ(r, 0);
  ASSERT_TRUE(SqObject_CallInt(wait, talk, {2}, &r));
  EXPECT_EQ(r, 1);
  ASSERT_TRUE(SqObject_CallInt(GetSlotObject(talk, "Render"), talk, {3, -4}, &r));
  // 3 * 100 + (-4) = 296, which also shows that the arguments arrive in order and keep their sign.
  EXPECT_EQ(r, 296);
  // Missing functions, wrong argument counts and non-functions fail with result 0.
  EXPECT_FALSE(SqObject_CallInt(GetSlotObject(talk, "Missing"), talk, {1}, &r));
  // r still held 296 from the call before, so the failed call has to write the 0 itself.
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(SqObject_CallInt(wait, talk, {}, &r));
  EXPECT_FALSE(SqObject_CallInt(GetSlotObject(talk, "waits"), talk, {1}, &r));
}

namespace {
// Counts entries into Bound, so the test can tell that the script reached the native function
// exactly once.
int32_t g_bound_calls = 0;
int32_t Bound(int32_t a) {
  ++g_bound_calls;
  return a * 3;
}
}  // namespace

TEST_F(ScriptSlotTest, BindSqFunctionCreatesAndReplacesSlots) {
  Sqrat::RootTable root(vm_.GetVM());
  BindSqFunction(root, "Triple", &Bound, &Sqrat::DispatchFree<int32_t, int32_t>);
  // Binding the same name again must replace the slot without an error.
  BindSqFunction(root, "Triple", &Bound, &Sqrat::DispatchFree<int32_t, int32_t>);
  const std::string text = "tripled <- Triple(4);";
  ASSERT_TRUE(vm_.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "bind"));
  EXPECT_EQ(GetSlotInt(root, "tripled", 0), 12);
  EXPECT_EQ(g_bound_calls, 1);
  EXPECT_EQ(GetSlotObject(root, "Triple").GetType(), OT_NATIVECLOSURE);
}

TEST(SystemTextTest, TableLookups) {
  // The text table is shared by the whole process. Without one, each number tried gives an empty
  // string, while a number past the end of a real table gives nullptr, so callers can meet both.
  SetSystemTextTable(nullptr, 0);
  for (uint32_t n : {0u, 4u, 5u, 0xFFFFFFFFu}) EXPECT_STREQ(GetSystemText(n), "") << n;
  static const char* const kTexts[5] = {"a", "b", "c", "d", "e"};
  SetSystemTextTable(kTexts, 5);
  EXPECT_STREQ(GetSystemText(0), "a");
  EXPECT_STREQ(GetSystemText(4), "e");
  EXPECT_EQ(GetSystemText(5), nullptr);
  EXPECT_EQ(GetSystemText(0xFFFFFFFFu), nullptr);
  // Clears the shared table so that later tests do not see these texts.
  SetSystemTextTable(nullptr, 0);
}

}  // namespace

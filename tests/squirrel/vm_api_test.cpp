// The VM through its public C API: stack discipline, tables and iteration,
// classes with type tags and release hooks, native closures with free
// variables, references held from C, errors and limits, serialization.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "squirrel/squirrel.h"
#include "squirrel/sqvm.h"

using namespace squirrel;

namespace {

std::string g_out;

void capture_print(HSQUIRRELVM, const SQChar* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_out += buf;
}

class Vm : public ::testing::Test {
 protected:
  void SetUp() override {
    v = sq_open(1024);
    g_out.clear();
    sq_setprintfunc(v, capture_print);
  }
  void TearDown() override {
    if (v) sq_close(v);
  }

  // Compiles and runs src with the root table as 'this'; returns the result
  // left on the stack top (and pops nothing else).
  SQRESULT Run(const std::string& src, bool retval = true) {
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "test", SQFalse))) return SQ_ERROR;
    sq_pushroottable(v);
    SQRESULT r = sq_call(v, 1, retval ? SQTrue : SQFalse, SQFalse);
    if (SQ_FAILED(r)) {
      sq_settop(v, top);
      return r;
    }
    if (retval) sq_remove(v, -2);  // the closure
    else sq_pop(v, 1);
    return r;
  }

  std::string LastError() {
    sq_getlasterror(v);
    const SQChar* s = "";
    if (sq_gettype(v, -1) == OT_STRING) sq_getstring(v, -1, &s);
    std::string r = s;
    sq_pop(v, 1);
    return r;
  }

  SQInteger TopInt() {
    SQInteger i = -12345;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &i)));
    return i;
  }

  HSQUIRRELVM v = nullptr;
};

TEST_F(Vm, StackDisciplineOfPushPopSettopRemove) {
  EXPECT_EQ(sq_gettop(v), 0);
  sq_pushinteger(v, 1);
  sq_pushfloat(v, 2.5f);
  sq_pushstring(v, "three", -1);
  sq_pushbool(v, SQTrue);
  sq_pushnull(v);
  EXPECT_EQ(sq_gettop(v), 5);
  EXPECT_EQ(sq_gettype(v, 1), OT_INTEGER);
  EXPECT_EQ(sq_gettype(v, -4), OT_FLOAT);
  EXPECT_EQ(sq_gettype(v, 3), OT_STRING);
  EXPECT_EQ(sq_gettype(v, -2), OT_BOOL);
  EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
  sq_remove(v, 2);
  EXPECT_EQ(sq_gettop(v), 4);
  EXPECT_EQ(sq_gettype(v, 2), OT_STRING);
  sq_push(v, 1);
  EXPECT_EQ(TopInt(), 1);
  sq_settop(v, 2);
  EXPECT_EQ(sq_gettop(v), 2);
  sq_settop(v, 4);
  EXPECT_EQ(sq_gettype(v, 4), OT_NULL);
  sq_pop(v, 4);
  EXPECT_EQ(sq_gettop(v), 0);
  // popping more than the frame holds stops at the frame
  sq_pop(v, 3);
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(Vm, GettersConvertNumbersAndRejectOtherTypes) {
  sq_pushfloat(v, 2.9f);
  SQInteger i = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &i)));
  EXPECT_EQ(i, 2);
  sq_pushinteger(v, -7);
  SQFloat f = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, -1, &f)));
  EXPECT_EQ(f, -7.0f);
  sq_pushstring(v, "abc", 2);
  const SQChar* s = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
  EXPECT_STREQ(s, "ab");
  EXPECT_EQ(sq_getsize(v, -1), 2);
  EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, -1, &i)));
  EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 1, &s)));
}

TEST_F(Vm, UserPointersAndUserDataKeepAll64Bits) {
  void* p = reinterpret_cast<void*>(uintptr_t(0x123456789ABCDEF0ull));
  sq_pushuserpointer(v, p);
  SQUserPointer back = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserpointer(v, -1, &back)));
  EXPECT_EQ(back, p);
  SQUserPointer ud = sq_newuserdata(v, 24);
  ASSERT_NE(ud, nullptr);
  memset(ud, 0xAB, 24);
  SQUserPointer data = nullptr, tag = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_settypetag(v, -1, p)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserdata(v, -1, &data, &tag)));
  EXPECT_EQ(data, ud);
  EXPECT_EQ(tag, p);
  EXPECT_EQ(sq_getsize(v, -1), 24);
}

TEST_F(Vm, CallLeavesTheClosureAndPushesTheResult) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("function add(a, b) { return a + b; }", false)));
  sq_pushroottable(v);
  sq_pushstring(v, "add", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  sq_pushinteger(v, 40);
  sq_pushinteger(v, 2);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse)));
  EXPECT_EQ(TopInt(), 42);
  sq_pop(v, 1);
  EXPECT_EQ(sq_gettype(v, -1), OT_CLOSURE);
  sq_pop(v, 2);
  EXPECT_EQ(sq_gettop(v), 0);
}

// A host's call of a script function gets the function's own rules for its
// argument count: defaults fill the missing, var-args take the extra, and
// any other count is refused before the function runs, the stack as found.
TEST_F(Vm, AHostCallGetsTheArgumentCountRulesOfAScriptCall) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("ran <- 0;"
                               "function two(a, b) { ::ran++; return a * 10 + b; }"
                               "function dflt(a, b = 7) { ::ran++; return a * 10 + b; }"
                               "function va(a, ...) { ::ran++; return a * 10 + vargc; }",
                               false)));
  struct Case {
    const char* fn;
    std::vector<SQInteger> args;
    bool ok;
    SQInteger result;
  };
  const Case cases[] = {
      {"two", {4, 2}, true, 42},  {"two", {4}, false, 0},     {"two", {4, 2, 9}, false, 0},
      {"two", {}, false, 0},      {"dflt", {4}, true, 47},    {"dflt", {4, 1}, true, 41},
      {"dflt", {}, false, 0},     {"va", {4}, true, 40},      {"va", {4, 1, 1, 1}, true, 43},
  };
  SQInteger ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fn) + " with " + std::to_string(c.args.size()) + " arguments");
    const SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, c.fn, -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_remove(v, -2);
    sq_pushroottable(v);
    for (SQInteger a : c.args) sq_pushinteger(v, a);
    const SQRESULT r = sq_call(v, (SQInteger)c.args.size() + 1, SQTrue, SQFalse);
    ASSERT_EQ(SQ_SUCCEEDED(r), c.ok);
    if (c.ok) {
      ++ran;
      EXPECT_EQ(TopInt(), c.result);
      sq_pop(v, 1);
    } else {
      EXPECT_EQ(LastError(), "wrong number of parameters");
    }
    sq_settop(v, top);
    sq_pushroottable(v);
    sq_pushstring(v, "ran", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    EXPECT_EQ(TopInt(), ran);  // a refused call ran nothing
    sq_settop(v, top);
  }
}

TEST_F(Vm, TableSlotsAndIterationWithNext) {
  sq_newtable(v);
  for (int i = 0; i < 5; i++) {
    sq_pushinteger(v, i);
    sq_pushinteger(v, i * 10);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
  }
  EXPECT_EQ(sq_getsize(v, -1), 5);
  sq_pushinteger(v, 3);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_deleteslot(v, -2, SQTrue)));
  EXPECT_EQ(TopInt(), 30);
  sq_pop(v, 1);
  sq_pushinteger(v, 3);
  EXPECT_TRUE(SQ_FAILED(sq_rawget(v, -2)));
  sq_pushinteger(v, 4);
  sq_pushinteger(v, 99);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_set(v, -3)));
  sq_pushstring(v, "missing", -1);
  sq_pushinteger(v, 1);
  EXPECT_TRUE(SQ_FAILED(sq_set(v, -3)));
  EXPECT_EQ(sq_gettop(v), 1);
  int sum_keys = 0, sum_vals = 0, n = 0;
  sq_pushnull(v);
  while (SQ_SUCCEEDED(sq_next(v, -2))) {
    SQInteger k, val;
    sq_getinteger(v, -2, &k);
    sq_getinteger(v, -1, &val);
    sum_keys += k;
    sum_vals += val;
    n++;
    sq_pop(v, 2);
  }
  sq_pop(v, 1);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(sum_keys, 0 + 1 + 2 + 4);
  EXPECT_EQ(sum_vals, 0 + 10 + 20 + 99);
  EXPECT_EQ(sq_gettop(v), 1);
}

// Empty tables take their storage with their first slot: every way into an
// empty table (read, delete, iterate, clone, clear) answers as for any other,
// and filling one keeps the order its slots were made in.
TEST_F(Vm, EmptyTablesAnswerEveryOperationAndKeepTheirOrderWhenFilled) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run(
      "local t = {};\n"
      "local out = [t.len(), (\"a\" in t), t.rawin(1), typeof t.rawget];\n"
      "try { local x = t.missing; } catch (e) { out.append(e); }\n"
      "try { delete t.missing; } catch (e) { out.append(\"no slot\"); }\n"
      "foreach (k, v in t) out.append(k);\n"
      "local c = clone t; c.clear(); t.clear();\n"
      "for (local i = 0; i < 20; ++i) t[\"k\" + i] <- i;\n"
      "delete t.k3;\n"
      "local order = \"\";\n"
      "foreach (k, v in t) order += v + \",\";\n"
      "out.append(order); out.append(c.len());\n"
      "local s = \"\"; foreach (x in out) s += x + \" \";\n"
      "return s;")))
      << LastError();
  const SQChar* s = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
  EXPECT_STREQ(s, "0 false false function the index 'missing' does not exist no slot "
                  "0,1,2,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19, 0 ");
  sq_pop(v, 1);
}

// A host keeps what it found in watched tables while the watch stamp stays:
// every change of a watched table's slots or delegate moves it, whichever
// way the script or the host makes it; other tables and reads never do.
TEST_F(Vm, EveryChangeOfAWatchedTableMovesTheWatchStamp) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("::w <- { a = 1, b = 2, f = function() {} }\n::other <- {}\n"
                               "::d <- { x = 1 }\n::withd <- delegate d : {}\nreturn 0;")))
      << LastError();
  sq_pop(v, 1);
  sq_pushroottable(v);
  sq_pushstring(v, "w", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  EXPECT_EQ(sq_watchtable(v, -1), SQTrue);
  sq_pushstring(v, "withd", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -3)));
  EXPECT_EQ(sq_watchtable(v, -1), SQFalse) << "a table with a delegate is not kept";
  sq_pop(v, 1);
  sq_pushinteger(v, 5);
  EXPECT_EQ(sq_watchtable(v, -1), SQFalse);
  sq_pop(v, 1);

  const char* const unchanged[] = {
      "local x = w.a + w.b; w.f(); foreach (k, v in w) x += 0; return 0;",
      "other.a <- 1; other.a = 2; other.a += 3; delete other.a; other.clear(); return 0;",
      "local t = {}\nt.n <- 1; return 0;",
  };
  const char* const changes[] = {
      "w.a = w.a; return 0;",  // a write counts even when the value is the same
      "w.a = 5; return 0;",
      "w.a += 1; return 0;",
      "w.b++; return 0;",
      "w.c <- 3; return 0;",
      "delete w.c; return 0;",
      "w.f = function() { return 1; }\nreturn 0;",
      "w.rawset(\"g\", 1); return 0;",
      "w.rawdelete(\"g\"); return 0;",
      "local x = delegate d : w; return 0;",
      "local x = delegate null : w; return 0;",
      "::w.clear(); return 0;",
  };
  for (const char* script : unchanged) {
    const uint64_t before = sq_getwatchstamp(v);
    ASSERT_TRUE(SQ_SUCCEEDED(Run(script))) << script << ": " << LastError();
    sq_pop(v, 1);
    EXPECT_EQ(sq_getwatchstamp(v), before) << script;
  }
  for (const char* change : changes) {
    const uint64_t before = sq_getwatchstamp(v);
    ASSERT_TRUE(SQ_SUCCEEDED(Run(change))) << change << ": " << LastError();
    sq_pop(v, 1);
    EXPECT_NE(sq_getwatchstamp(v), before) << change;
  }
  // The host's own writes count too.
  const uint64_t before = sq_getwatchstamp(v);
  sq_pushstring(v, "h", -1);
  sq_pushinteger(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_rawset(v, -3)));
  EXPECT_NE(sq_getwatchstamp(v), before);
  sq_pop(v, 2);
  EXPECT_EQ(sq_gettop(v), 0);
}

// Host code pushes the same key from the same address over and over, and the
// VM keeps the string it made from an address: a buffer that holds other
// characters by now, a string with a NUL inside and an explicit length
// must each still give the string the characters make.
TEST_F(Vm, StringsPushedFromOneAddressFollowItsCharacters) {
  auto top_string = [this] {
    const SQChar* s = nullptr;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
    std::string r(s, (size_t)sq_getsize(v, -1));
    sq_pop(v, 1);
    return r;
  };
  char buf[16] = "alpha";
  for (int i = 0; i < 2; i++) {
    sq_pushstring(v, buf, -1);
    EXPECT_EQ(top_string(), "alpha");
  }
  std::snprintf(buf, sizeof buf, "alp");
  sq_pushstring(v, buf, -1);
  EXPECT_EQ(top_string(), "alp");
  std::snprintf(buf, sizeof buf, "alphabet");
  sq_pushstring(v, buf, -1);
  EXPECT_EQ(top_string(), "alphabet");
  sq_pushstring(v, buf, 5);
  EXPECT_EQ(top_string(), "alpha");
  sq_pushstring(v, buf, -1);
  EXPECT_EQ(top_string(), "alphabet");
  const char nul[] = "ab\0cd";
  sq_pushstring(v, nul, 5);
  EXPECT_EQ(top_string(), std::string("ab\0cd", 5));
  sq_pushstring(v, nul, -1);
  EXPECT_EQ(top_string(), "ab");
  sq_pushstring(v, nul, 5);
  EXPECT_EQ(top_string(), std::string("ab\0cd", 5));
}

// A native reading an optional slot misses every call; each miss still
// names its own key, whichever keys missed before.
TEST_F(Vm, AMissedReadNamesItsKeyEveryTime) {
  sq_newtable(v);
  for (int round = 0; round < 2; round++) {
    for (int k = 0; k < 100; k++) {
      const std::string key = "key" + std::to_string(k);
      sq_pushstring(v, key.c_str(), -1);
      ASSERT_TRUE(SQ_FAILED(sq_get(v, -2)));
      ASSERT_EQ(LastError(), "the index '" + key + "' does not exist");
    }
  }
  sq_pushinteger(v, 7);
  ASSERT_TRUE(SQ_FAILED(sq_get(v, -2)));
  EXPECT_EQ(LastError(), "the index '7' does not exist");
  EXPECT_EQ(sq_gettop(v), 1);
}

// An optional read finds what sq_get finds (the table's slot, else its
// default delegate's) and leaves a miss without an error: the last error
// stays the one raised before.
TEST_F(Vm, AnOptionalReadFindsWhatGetFindsAndRaisesNothingOnAMiss) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local t = {}\nlocal r = { x = 4, w = t.weakref(), t = t }\nreturn r;"))) << LastError();
  ASSERT_TRUE(SQ_FAILED(Run("return nothing_here;")));
  const std::string before = LastError();
  ASSERT_EQ(before, "the index 'nothing_here' does not exist");
  const struct {
    const char* key;
    SQObjectType type;  // OT_NULL: missing
  } cases[] = {{"x", OT_INTEGER}, {"flags", OT_NULL}, {"len", OT_NATIVECLOSURE}};
  for (const auto& c : cases) {
    sq_pushstring(v, c.key, -1);
    const bool found = SQ_SUCCEEDED(sq_getoptional(v, -2));
    EXPECT_EQ(found, c.type != OT_NULL) << c.key;
    if (found) {
      EXPECT_EQ(sq_gettype(v, -1), c.type) << c.key;
      sq_pop(v, 1);
    }
    EXPECT_EQ(sq_gettop(v), 1) << c.key;
    EXPECT_EQ(LastError(), before) << c.key;
  }
  sq_pushinteger(v, 3);
  EXPECT_TRUE(SQ_FAILED(sq_getoptional(v, -2)));
  EXPECT_EQ(LastError(), before);
  // a weak reference in a slot reads as what it refers to, as with sq_get
  sq_pushstring(v, "w", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getoptional(v, -2)));
  EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
  sq_pop(v, 2);
  // a table with a delegate and any other value take sq_get's way, errors and all
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local r = { a = 1 }\nreturn r;")));
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local d = { b = 2 }\nreturn d;")));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setdelegate(v, -2)));
  sq_pushstring(v, "b", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getoptional(v, -2)));
  EXPECT_EQ(TopInt(), 2);
  sq_pop(v, 1);
  sq_pushstring(v, "c", -1);
  EXPECT_TRUE(SQ_FAILED(sq_getoptional(v, -2)));
  EXPECT_EQ(LastError(), "the index 'c' does not exist");
  sq_pop(v, 1);
  EXPECT_EQ(sq_gettop(v), 0);
}

// A slot read in place answers what an optional read finds: the table's
// own slot (a weak reference read through), else the default delegate's, a
// miss as a miss; it leaves the stack and the last error alone, and says it
// cannot answer where a delegate of the table's own (or no table) decides.
TEST_F(Vm, APeekedSlotIsWhatAnOptionalReadFinds) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local t = {}\nlocal r = { x = 4, s = \"a\", n = null, w = t.weakref(), t = t }\nreturn r;")))
      << LastError();
  ASSERT_TRUE(SQ_FAILED(Run("return nothing_here;")));
  const std::string before = LastError();
  HSQOBJECT table;
  sq_getstackobj(v, -1, &table);
  for (const char* key : {"x", "s", "n", "w", "t", "flags", "len", "weakref", ""}) {
    HSQOBJECT peeked;
    const SQInteger answer = sq_peekoptional(v, &table, key, &peeked);
    sq_pushstring(v, key, -1);
    const bool found = SQ_SUCCEEDED(sq_getoptional(v, -2));
    ASSERT_EQ(answer, found ? 1 : 0) << key;
    if (found) {
      HSQOBJECT read;
      sq_getstackobj(v, -1, &read);
      EXPECT_EQ(peeked._type, read._type) << key;
      EXPECT_EQ(peeked._unVal.raw, read._unVal.raw) << key;
      sq_pop(v, 1);
    }
    EXPECT_EQ(sq_gettop(v), 1) << key;
    EXPECT_EQ(LastError(), before) << key;
  }
  // The same address holding another key by the next read.
  char key[8] = "x";
  HSQOBJECT peeked;
  ASSERT_EQ(sq_peekoptional(v, &table, key, &peeked), 1);
  std::strcpy(key, "y");
  EXPECT_EQ(sq_peekoptional(v, &table, key, &peeked), 0);
  std::strcpy(key, "s");
  ASSERT_EQ(sq_peekoptional(v, &table, key, &peeked), 1);
  EXPECT_EQ(peeked._type, OT_STRING);
  // ... a longer text that starts with the last one, and back
  std::strcpy(key, "sx");
  EXPECT_EQ(sq_peekoptional(v, &table, key, &peeked), 0);
  std::strcpy(key, "s");
  EXPECT_EQ(sq_peekoptional(v, &table, key, &peeked), 1);
  std::strcpy(key, "len");
  ASSERT_EQ(sq_peekoptional(v, &table, key, &peeked), 1);
  key[2] = '\0';
  EXPECT_EQ(sq_peekoptional(v, &table, key, &peeked), 0) << "the shorter \"le\"";
  sq_pop(v, 1);

  ASSERT_TRUE(SQ_SUCCEEDED(Run("local r = { a = 1 }\nreturn r;")));
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local d = { b = 2 }\nreturn d;")));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setdelegate(v, -2)));
  sq_getstackobj(v, -1, &table);
  EXPECT_EQ(sq_peekoptional(v, &table, "a", &peeked), -1);
  EXPECT_EQ(sq_peekoptional(v, &table, "b", &peeked), -1);
  sq_pushinteger(v, 5);
  HSQOBJECT number;
  sq_getstackobj(v, -1, &number);
  EXPECT_EQ(sq_peekoptional(v, &number, "a", &peeked), -1);
  sq_pop(v, 2);
  EXPECT_EQ(sq_gettop(v), 0);
}

// An optional read on an empty table asks the default delegate, and what
// it learnt of a missing key goes when the delegate gains the key; a short
// key is compared as a word, never past its page's end.
TEST_F(Vm, APeekedKeyMissingFromTheDefaultDelegateIsFoundOnceAdded) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return {};"))) << LastError();
  HSQOBJECT empty;
  sq_getstackobj(v, -1, &empty);
  HSQOBJECT peeked;
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(sq_peekoptional(v, &empty, "flags", &peeked), 0);
    EXPECT_EQ(sq_peekoptional(v, &empty, "len", &peeked), 1);
    EXPECT_EQ(peeked._type, OT_NATIVECLOSURE);
  }
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getdefaultdelegate(v, OT_TABLE)));
  sq_pushstring(v, "flags", -1);
  sq_pushinteger(v, 7);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
  ASSERT_EQ(sq_peekoptional(v, &empty, "flags", &peeked), 1);
  EXPECT_EQ(peeked._type, OT_INTEGER);
  EXPECT_EQ(peeked._unVal.nInteger, 7);
  sq_pushstring(v, "flags", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_deleteslot(v, -2, SQFalse)));
  sq_pop(v, 1);
  EXPECT_EQ(sq_peekoptional(v, &empty, "flags", &peeked), 0);

  // seven characters and eight, changed in their last one at one address
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return { abcdefg = 1, abcdefgh = 2 };"))) << LastError();
  HSQOBJECT table;
  sq_getstackobj(v, -1, &table);
  char key[16] = "abcdefg";
  for (int i = 0; i < 2; i++) {
    std::strcpy(key, "abcdefg");
    ASSERT_EQ(sq_peekoptional(v, &table, key, &peeked), 1);
    EXPECT_EQ(peeked._unVal.nInteger, 1);
    std::strcpy(key, "abcdefh");
    EXPECT_EQ(sq_peekoptional(v, &table, key, &peeked), 0);
    std::strcpy(key, "abcdefgh");
    ASSERT_EQ(sq_peekoptional(v, &table, key, &peeked), 1);
    EXPECT_EQ(peeked._unVal.nInteger, 2);
  }

  // a key in the last bytes of a page whose next page cannot be read
  const long page = sysconf(_SC_PAGESIZE);
  void* pages = mmap(nullptr, (size_t)page * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, (size_t)page, PROT_NONE), 0);
  char* at_end = static_cast<char*>(pages) + page - 4;
  std::strcpy(at_end, "abc");
  for (int i = 0; i < 2; i++) EXPECT_EQ(sq_peekoptional(v, &table, at_end, &peeked), 0);
  std::strcpy(at_end - 4, "abcdefg");
  for (int i = 0; i < 2; i++) EXPECT_EQ(sq_peekoptional(v, &table, at_end - 4, &peeked), 1);
  munmap(pages, (size_t)page * 2);
  sq_pop(v, 2);
  EXPECT_EQ(sq_gettop(v), 0);
}

// A call from handles gives the function its `this`, reports a failure,
// and leaves the stack as it was; the call itself keeps the function alive
// when the script lets go of every other reference to it mid-call.
TEST_F(Vm, ACallFromHandlesLeavesTheStackAsItFoundIt) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("::seen <- [];\n"
                               "::f <- function() { ::seen.append(n); delete ::f; collectgarbage(); ::seen.append(n + 1); }\n"
                               "::g <- function() { throw \"no\"; }\n"
                               "return { n = 5 };")))
      << LastError();
  HSQOBJECT env;
  sq_getstackobj(v, -1, &env);
  auto root_function = [this](const char* name) {
    HSQOBJECT fn;
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_getstackobj(v, -1, &fn);
    sq_pop(v, 2);
    return fn;
  };
  sq_pushinteger(v, 1);
  const HSQOBJECT f = root_function("f");
  ASSERT_EQ(f._type, OT_CLOSURE);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_callwith(v, f, env, SQTrue)));
  EXPECT_EQ(sq_gettop(v), 2);
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return ::seen.len() * 100 + ::seen[0] * 10 + ::seen[1];")));
  EXPECT_EQ(TopInt(), 256);
  sq_pop(v, 1);
  const HSQOBJECT g = root_function("g");
  EXPECT_TRUE(SQ_FAILED(sq_callwith(v, g, env, SQFalse)));
  EXPECT_EQ(LastError(), "no");
  EXPECT_EQ(sq_gettop(v), 2);
  EXPECT_EQ(g_out, "") << "a quiet call leaves the error handler out";
}

TEST_F(Vm, ArrayOperations) {
  sq_newarray(v, 0);
  for (int i = 1; i <= 3; i++) {
    sq_pushinteger(v, i);
    sq_arrayappend(v, -2);
  }
  sq_pushinteger(v, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayinsert(v, -2, 0)));
  EXPECT_EQ(sq_getsize(v, -1), 4);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayreverse(v, -1)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arraypop(v, -1, SQTrue)));
  EXPECT_EQ(TopInt(), 0);
  sq_pop(v, 1);
  EXPECT_TRUE(SQ_FAILED(sq_arrayremove(v, -1, 7)));
  EXPECT_TRUE(SQ_FAILED(sq_arrayresize(v, -1, -1)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayresize(v, -1, 10)));
  EXPECT_EQ(sq_getsize(v, -1), 10);
}

struct Thing {
  int* released;
  int value;
};

SQInteger release_thing(SQUserPointer p, SQInteger) {
  Thing* t = static_cast<Thing*>(p);
  (*t->released)++;
  delete t;
  return 1;
}

int g_tag_a, g_tag_b;

SQInteger thing_ctor(HSQUIRRELVM v) {
  static int* counter = nullptr;
  SQInteger val = 0;
  sq_getinteger(v, 2, &val);
  HSQOBJECT fv;
  sq_getstackobj(v, -1, &fv);  // free variable: the counter's address as user pointer
  counter = static_cast<int*>(fv._unVal.pUserPointer);
  sq_setinstanceup(v, 1, new Thing{counter, (int)val});
  sq_setreleasehook(v, 1, release_thing);
  return 0;
}

SQInteger thing_value(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &g_tag_a))) return sq_throwerror(v, "not a Thing");
  sq_pushinteger(v, static_cast<Thing*>(p)->value);
  return 1;
}

TEST_F(Vm, InstancesWithTypeTagsAndReleaseHooks) {
  int released = 0;
  sq_pushroottable(v);
  sq_pushstring(v, "Thing", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v, SQFalse)));
  sq_settypetag(v, -1, &g_tag_a);
  sq_pushstring(v, "constructor", -1);
  sq_pushuserpointer(v, &released);
  sq_newclosure(v, thing_ctor, 1);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "value", -1);
  sq_newclosure(v, thing_value, 0);
  sq_newslot(v, -3, SQFalse);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);

  ASSERT_TRUE(SQ_SUCCEEDED(Run("local t = Thing(7); local u = Thing(8); return t.value() * 10 + u.value();")));
  EXPECT_EQ(TopInt(), 78);
  sq_pop(v, 1);
  EXPECT_EQ(released, 2);  // both instances died with their frame

  // a derived class keeps the base's tag reachable; an unrelated tag fails
  ASSERT_TRUE(SQ_SUCCEEDED(Run("class Sub extends Thing {} return Sub(5).value();")));
  EXPECT_EQ(TopInt(), 5);
  sq_pop(v, 1);
  EXPECT_EQ(released, 3);
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return Thing(1);")));
  SQUserPointer up = nullptr;
  EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &up, &g_tag_b)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &up, &g_tag_a)));
  EXPECT_EQ(static_cast<Thing*>(up)->value, 1);
  SQUserPointer tag = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_gettypetag(v, -1, &tag)));
  EXPECT_EQ(tag, &g_tag_a);
  sq_pop(v, 1);
  EXPECT_EQ(released, 4);
  // calling the method on something else is an error, not a crash
  EXPECT_TRUE(SQ_FAILED(Run("local f = Thing(2).value; return f.call({});")));
  EXPECT_EQ(LastError(), "not a Thing");
  // an instance kept alive until the VM closes is released by sq_close
  ASSERT_TRUE(SQ_SUCCEEDED(Run("kept <- Thing(3);", false)));
  int before = released;
  sq_close(v);
  v = nullptr;
  EXPECT_EQ(released, before + 1);
}

// An instance whose user data comes with it: zeroed, at the user pointer,
// 8-byte aligned, alive as long as the instance, for the class's methods as
// for any instance; refused for a class that keeps user data of its own.
TEST_F(Vm, AnInstanceCarriesItsOwnUserData) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("class P { a = 1; b = 2; function sum() { return a + b; } } return P;")));
  HSQOBJECT cls;
  sq_getstackobj(v, -1, &cls);
  sq_settypetag(v, -1, &g_tag_a);
  SQUserPointer data = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newinstancedata(v, &cls, 24, &data)));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 8, 0u);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(static_cast<unsigned char*>(data)[i], 0) << i;
  std::memset(data, 0x5a, 24);
  SQUserPointer up = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &up, &g_tag_a)));
  EXPECT_EQ(up, data);
  EXPECT_EQ(sq_getsize(v, -1), 0);  // as for any instance of a class without a user data size
  sq_pushroottable(v);
  sq_pushstring(v, "kept", -1);
  sq_push(v, -3);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 2);
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return kept.sum() * 10 + (kept instanceof P ? 1 : 0);")));
  EXPECT_EQ(TopInt(), 31);
  sq_pop(v, 1);
  EXPECT_EQ(static_cast<unsigned char*>(data)[23], 0x5a);
  // refused: no class, a class with a user data size
  HSQOBJECT number;
  sq_resetobject(&number);
  EXPECT_TRUE(SQ_FAILED(sq_newinstancedata(v, &number, 8, &data)));
  ASSERT_TRUE(SQ_SUCCEEDED(Run("class Q {} return Q;")));
  sq_setclassudsize(v, -1, 16);
  sq_getstackobj(v, -1, &cls);
  EXPECT_TRUE(SQ_FAILED(sq_newinstancedata(v, &cls, 8, &data)));
  EXPECT_EQ(sq_gettop(v), 2);
}

SQInteger counter_fn(HSQUIRRELVM v) {
  // free variables follow the arguments: an integer step and a label
  SQInteger step = 0;
  const SQChar* label = nullptr;
  sq_getinteger(v, -2, &step);
  sq_getstring(v, -1, &label);
  SQInteger x = 0;
  sq_getinteger(v, 2, &x);
  std::string s = std::string(label) + std::to_string(x + step);
  sq_pushstring(v, s.c_str(), -1);
  return 1;
}

TEST_F(Vm, NativeClosuresWithFreeVariablesAndParamChecks) {
  sq_pushroottable(v);
  sq_pushstring(v, "stepper", -1);
  sq_pushinteger(v, 5);
  sq_pushstring(v, "n=", -1);
  sq_newclosure(v, counter_fn, 2);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, 2, ".n")));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setnativeclosurename(v, -1, "stepper")));
  SQUnsignedInteger np = 0, nf = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getclosureinfo(v, -1, &np, &nf)));
  EXPECT_EQ(nf, 2u);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return stepper(10);")));
  const SQChar* s = nullptr;
  sq_getstring(v, -1, &s);
  EXPECT_STREQ(s, "n=15");
  sq_pop(v, 1);
  struct Case {
    const char* src;
    const char* error;
  } cases[] = {
      {"return stepper();", "wrong number of parameters"},
      {"return stepper(1, 2);", "wrong number of parameters"},
      {"return stepper(\"x\");", "parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SQ_FAILED(Run(c.src))) << c.src;
    EXPECT_EQ(LastError(), c.error) << c.src;
  }
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(Vm, ScriptClosuresSeeFreeVariablesFrozenAtCreation) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local x = 1; local f = function() : (x) { return x; }\nx = 2; return f() * 10 + x;")));
  EXPECT_EQ(TopInt(), 12);
  sq_pop(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local k = 3; return function(a) : (k) { return a * k; };")));
  const SQChar* name = sq_getfreevariable(v, -1, 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "k");
  EXPECT_EQ(TopInt(), 3);
  sq_pop(v, 1);
  sq_pushinteger(v, 4);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setfreevariable(v, -2, 0)));
  sq_pushroottable(v);
  sq_pushinteger(v, 5);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQFalse)));
  EXPECT_EQ(TopInt(), 20);
}

TEST_F(Vm, ReferencesHeldFromCSurviveCollectionUntilReleased) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local t = { v = 9 }\nt.self <- t; return t;")));
  HSQOBJECT h;
  sq_resetobject(&h);
  sq_getstackobj(v, -1, &h);
  sq_addref(v, &h);
  sq_addref(v, &h);
  sq_weakref(v, -1);
  HSQOBJECT w;
  sq_getstackobj(v, -1, &w);
  sq_addref(v, &w);
  sq_pop(v, 2);
  sq_collectgarbage(v);
  sq_pushobject(v, h);
  sq_pushstring(v, "v", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  EXPECT_EQ(TopInt(), 9);
  sq_pop(v, 2);
  EXPECT_FALSE(sq_release(v, &h));
  EXPECT_TRUE(sq_release(v, &h));
  // only the cycle keeps the table now: the collector frees it and the weak
  // reference goes null
  EXPECT_GE(sq_collectgarbage(v), 1);
  sq_pushobject(v, w);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getweakrefval(v, -1)));
  EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
  sq_pop(v, 2);
  sq_release(v, &w);
}

TEST_F(Vm, HandlesOnManyObjectsLetGoInAnyOrderKeepEachObjectExactlyUntilItsLast) {
  // Some objects held twice, let go in an order unlike the taking: each
  // lives until its last handle goes and no longer. The weak references'
  // own handles are still held when the VM closes, which lets them go.
  constexpr int kObjects = 300;
  std::vector<HSQOBJECT> objs(kObjects), weak(kObjects);
  for (int i = 0; i < kObjects; i++) {
    sq_newtable(v);
    sq_getstackobj(v, -1, &objs[i]);
    sq_addref(v, &objs[i]);
    if (i % 3 == 0) sq_addref(v, &objs[i]);
    sq_weakref(v, -1);
    sq_getstackobj(v, -1, &weak[i]);
    sq_addref(v, &weak[i]);
    sq_pop(v, 2);
  }
  auto alive = [&](int i) {
    sq_pushobject(v, weak[i]);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getweakrefval(v, -1)));
    bool a = sq_gettype(v, -1) != OT_NULL;
    sq_pop(v, 2);
    return a;
  };
  for (int k = 0; k < kObjects; k++) {
    const int i = (k * 7919) % kObjects;  // a prime step: every object once
    if (i % 3 == 0) {
      EXPECT_FALSE(sq_release(v, &objs[i])) << i;
      EXPECT_TRUE(alive(i)) << i;
    }
    EXPECT_TRUE(sq_release(v, &objs[i])) << i;
    EXPECT_FALSE(alive(i)) << i;
    if (k == kObjects / 2) {
      int left = 0;
      for (int j = 0; j < kObjects; j++) left += alive(j) ? 1 : 0;
      EXPECT_EQ(left, kObjects - k - 1);
    }
  }
  sq_newtable(v);
  HSQOBJECT never;
  sq_getstackobj(v, -1, &never);
  EXPECT_TRUE(sq_release(v, &never));  // no handle: nothing to let go
  sq_pop(v, 1);
}

// A thread-local made before the VM's own per-thread state is destroyed
// after it: releasing a nest of arrays from there frees objects inside
// objects once the list of pending frees is gone (as a static holding a
// battle's scripts does at process exit).
struct HeldAtThreadExit {
  HSQUIRRELVM vm = nullptr;
  HSQOBJECT held;
  ~HeldAtThreadExit() {
    if (vm != nullptr) sq_release(vm, &held);
  }
};

TEST_F(Vm, AReferenceReleasedAtThreadExitFreesWhatItHolds) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return [[[1], [2]], [[3]]];")));
  HSQOBJECT nest;
  sq_resetobject(&nest);
  sq_getstackobj(v, -1, &nest);
  sq_addref(v, &nest);
  sq_pop(v, 1);
  std::thread([&] {
    thread_local HeldAtThreadExit holder;
    holder.vm = v;
    holder.held = nest;
    // Frees one object on this thread, which sets up its pending list after
    // the holder, so the list goes first at thread exit.
    ASSERT_TRUE(SQ_SUCCEEDED(Run("local a = [[0]]; a = null;", false)));
  }).join();
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return [[4]].len();")));
  EXPECT_EQ(sq_gettop(v), 1);
}

TEST_F(Vm, RuntimeErrorsFailTheCallAndKeepTheVmUsable) {
  struct Case {
    const char* src;
    const char* error;
  } cases[] = {
      {"local n = null; return n.x;", "the index 'x' does not exist"},
      {"return {} + 1;", "arith op + on between 'table' and 'integer'"},
      {"local n = 5; n();", "attempt to call 'integer'"},
      {"return 1 / 0;", "division by zero"},
      {"return -2147483647 - 1 / -1;", nullptr},  // wraps, no trap
      {"return (-2147483647 - 1) % -1;", nullptr},
      {"function f(n) { return 1 + f(n + 1); } return f(0);", "stack overflow"},
      {"local t = delegate { _get = function(k) { return this[k + \"x\"]; } } : {}\nreturn t.a;", "stack overflow"},
      {"throw \"custom\";", "custom"},
      {"return [1, 2][5];", "the index '5' does not exist"},
  };
  for (const Case& c : cases) {
    SQRESULT r = Run(c.src);
    if (c.error) {
      EXPECT_TRUE(SQ_FAILED(r)) << c.src;
      EXPECT_EQ(LastError(), c.error) << c.src;
    } else {
      EXPECT_TRUE(SQ_SUCCEEDED(r)) << c.src;
      sq_pop(v, 1);
    }
    EXPECT_EQ(sq_gettop(v), 0) << c.src;
  }
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return 6 * 7;")));
  EXPECT_EQ(TopInt(), 42);
}

TEST_F(Vm, LongChainsAreFreedWithoutDeepRecursion) {
  const char* cases[] = {
      "local l = null; for (local i = 0; i < 200000; i++) l = { next = l }\nl = null; return 1;",
      "local a = [], cur = a; for (local i = 0; i < 200000; i++) { local n = []; cur.append(n); cur = n; } return 1;",
      "class N { next = null; } local l = null; for (local i = 0; i < 200000; i++) { local n = N(); n.next = l; l = n; } return 1;",
  };
  for (const char* src : cases) {
    ASSERT_TRUE(SQ_SUCCEEDED(Run(src))) << src;
    EXPECT_EQ(TopInt(), 1);
    sq_pop(v, 1);
  }
}

TEST_F(Vm, DeeplyNestedSourceIsACompileErrorNotACrash) {
  for (const char* unit : {"(", "-", "{", "[", "return function(){", "{a="}) {
    std::string src;
    for (int i = 0; i < 20000; i++) src += unit;
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "deep", SQFalse))) << unit;
    EXPECT_EQ(LastError(), "expression or block nested too deeply") << unit;
  }
  std::string ok = "return " + std::string(100, '(') + "1" + std::string(100, ')') + ";";
  ASSERT_TRUE(SQ_SUCCEEDED(Run(ok)));
  EXPECT_EQ(TopInt(), 1);
}

TEST_F(Vm, TwoThousandLevelsOfNestingCompileAndRun) {
  auto nest = [](const char* open, const char* inner, const char* close, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += open;
    s += inner;
    for (int i = 0; i < n; i++) s += close;
    return s;
  };
  struct Case {
    std::string src;
    SQInteger result;
  } cases[] = {
      {"return " + nest("(", "7", ")", 2000) + ";", 7},
      {"return " + nest("(1+", "7", ")", 2000) + ";", 2007},
      {"local n = 0; " + nest("{", "n = 5;", "}", 2000) + " return n;", 5},
      {"function f(a) { return a + 1; } return " + nest("f(", "0", ")", 2000) + ";", 2000},
      {"local a = " + nest("[", "3", "]", 2000) + "; local d = 0; while (typeof a == \"array\") { a = a[0]; d++; } return d;", 2000},
      {"local t = " + nest("{a=", "1", "}", 2000) + "\nlocal d = 0; while (typeof t == \"table\") { t = t.a; d++; } return d;", 2000},
      {"return " + nest("function() { return ", "4", "; }()", 2000) + ";", 4},
      {"local x = 1999, r = 0; " + [] {
         std::string s;
         for (int i = 0; i < 2000; i++) s += "if (x == " + std::to_string(i) + ") r = " + std::to_string(i) + "; else ";
         return s;
       }() + "r = -1;\nreturn r;", 1999},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SQ_SUCCEEDED(Run(c.src))) << c.src.substr(0, 40) << ": " << LastError();
    EXPECT_EQ(TopInt(), c.result) << c.src.substr(0, 40);
    sq_pop(v, 1);
  }
  // far beyond the limit: the same clean error, and the VM goes on
  std::string deep = "return " + nest("(", "1", ")", 100000) + ";";
  EXPECT_TRUE(SQ_FAILED(Run(deep)));
  EXPECT_EQ(LastError(), "expression or block nested too deeply");
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return 2 + 3;")));
  EXPECT_EQ(TopInt(), 5);
}

TEST_F(Vm, AllocationBeyondTheMemoryLimitIsAnError) {
  sq_setmemorylimit(v, 8u << 20);
  const char* cases[] = {
      "local a = []; while (true) a.append([1, 2, 3]);",
      "local t = {}\nfor (local i = 0; ; i++) t[i] <- i;",
      "local s = \"x\"; while (true) s += s;",
      "local b = []; b.resize(100000000);",
      "local l = null; while (true) l = { next = l };",
      "local a = array(100000000);",
  };
  for (const char* src : cases) {
    EXPECT_TRUE(SQ_FAILED(Run(src))) << src;
    EXPECT_EQ(LastError(), "out of memory") << src;
    EXPECT_EQ(sq_gettop(v), 0);
  }
  ASSERT_TRUE(SQ_SUCCEEDED(Run("return [1, 2, 3].len();")));
  EXPECT_EQ(TopInt(), 3);
}

// Only a real allocation failure shows this: the address space of a forked
// child is capped a little above what it uses. The sanitizers reserve far
// more address space than any cap allows, so the test runs without them.
#if !defined(__SANITIZE_ADDRESS__)
// Calls the closure on the stack top with the address space capped 64 MiB
// above what the process uses; prints the result and exits.
[[noreturn]] void RunWithCappedMemory(HSQUIRRELVM v) {
  long pages = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    if (fscanf(f, "%ld", &pages) != 1) pages = 0;
    fclose(f);
  }
  rlim_t cap = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (rlim_t(64) << 20);
  rlimit lim{cap, cap};
  if (pages == 0 || setrlimit(RLIMIT_AS, &lim) != 0) _exit(2);
  sq_pushroottable(v);
  bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse));
  const SQChar* s = "(failed)";
  if (ok) sq_getstring(v, -1, &s);
  fprintf(stderr, "result: %s\n", s);
  _exit(ok ? 0 : 1);
}

TEST_F(Vm, FailedAllocationIsCaughtInTheSameFunction) {
  const std::string src =
      "local caught = null, grown = 0;\n"
      "try { local t = {}; for (local i = 0; ; i++) { t[i] <- i; grown = i; } } catch (e) caught = e;\n"
      "local after = {}\nafter.x <- [1, 2, 3];\n"
      "return caught + \" \" + (grown > 1000) + \" \" + after.x.len();";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "oom", SQFalse)));
  EXPECT_EXIT(RunWithCappedMemory(v), ::testing::ExitedWithCode(0), "result: out of memory true 3");
}
#endif

TEST_F(Vm, ClassesAndClosuresAreReleasedAfterCalls) {
  // every call path (plain, method, constructor, through a table, tail
  // call, generator) must drop what it held once the call is over
  const char* cases[] = {
      "local C = class { v = 0; constructor(x) { v = x; } function get() { return v; } }\n"
      "local w = C.weakref(), s = 0;\n"
      "for (local i = 0; i < 10; i++) s += C(i).get();\n"
      "C = null;\n"
      "return (w.ref() == null) + \" \" + s;",
      "local f = function(n) { return n + 1; }\n"
      "local w = f.weakref(), t = { g = f }, s = 0;\n"
      "for (local i = 0; i < 10; i++) s += f(i) + t.g(0);\n"
      "f = null; t = null;\n"
      "return (w.ref() == null) + \" \" + s;",
      "local g = function(n) { for (local i = 0; i < n; i++) yield i; }\n"
      "local w = g.weakref(), s = 0;\n"
      "foreach (v in g(10)) s += v;\n"
      "g = null;\n"
      "return (w.ref() == null) + \" \" + s;",
  };
  const char* expected[] = {"true 45", "true 65", "true 45"};
  for (size_t i = 0; i < std::size(cases); i++) {
    ASSERT_TRUE(SQ_SUCCEEDED(Run(cases[i]))) << cases[i] << ": " << LastError();
    const SQChar* s = "";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
    EXPECT_STREQ(s, expected[i]) << cases[i];
    sq_pop(v, 1);
  }
}

TEST_F(Vm, InstructionBudgetStopsEndlessLoops) {
  sq_setinstructionlimit(v, 100000);
  EXPECT_TRUE(SQ_FAILED(Run("while (true) {}")));
  EXPECT_EQ(LastError(), "instruction budget exhausted");
  sq_setinstructionlimit(v, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local n = 0; for (local i = 0; i < 200000; i++) n++; return n;")));
  EXPECT_EQ(TopInt(), 200000);
}

struct CompileReport {
  std::string desc, source;
  SQInteger line = 0, column = 0;
};
CompileReport g_report;

void on_compile_error(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column) {
  g_report = {desc, source, line, column};
}

TEST_F(Vm, CompileErrorsReachTheHandlerWithPosition) {
  sq_setcompilererrorhandler(v, on_compile_error);
  struct Case {
    const char* src;
    const char* desc;
    SQInteger line, column;
  } cases[] = {
      {"local b = (1 + ;", "expression expected", 1, 17},
      {"\n\nreturn 1 2;", "end of statement expected (; or lf)", 3, 11},
      {"local = 5;", "expected 'IDENTIFIER'", 1, 8},
      {"if (1 { }", "expected ')'", 1, 8},
  };
  for (const Case& c : cases) {
    g_report = {};
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, c.src, (SQInteger)strlen(c.src), "unit.nut", SQTrue))) << c.src;
    EXPECT_EQ(g_report.desc, c.desc) << c.src;
    EXPECT_EQ(g_report.source, "unit.nut");
    EXPECT_EQ(g_report.line, c.line) << c.src;
    EXPECT_EQ(g_report.column, c.column) << c.src;
    EXPECT_EQ(LastError(), c.desc);
  }
  EXPECT_EQ(sq_gettop(v), 0);
}

SQInteger record_error(HSQUIRRELVM v) {
  const SQChar* s = "?";
  sq_getstring(v, 2, &s);
  SQStackInfos si;
  std::string where = SQ_SUCCEEDED(sq_stackinfos(v, 1, &si)) ? std::string(si.funcname) + ":" + std::to_string(si.line) : "";
  g_out += std::string("handler(") + s + ") at " + where + "\n";
  return 0;
}

TEST_F(Vm, ErrorHandlerSeesTheFailingFrameBeforeUnwinding) {
  sq_newclosure(v, record_error, 0);
  sq_seterrorhandler(v);
  const char* src = "function inner() {\n  local x = null;\n  return x.y;\n}\ninner();\n";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "h.nut", SQTrue)));
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)));
  EXPECT_EQ(g_out, "handler(the index 'y' does not exist) at inner:3\n");
  sq_pop(v, 1);
}

TEST_F(Vm, CaughtErrorsReachTheHandlerOnlyWhenAllExceptionsAreNotified) {
  sq_newclosure(v, record_error, 0);
  sq_seterrorhandler(v);
  const char* src = "function thrower() { throw \"inside\"; }\ntry { thrower(); } catch (e) {}\nreturn 1;";
  for (SQBool notify : {SQFalse, SQTrue}) {
    g_out.clear();
    sq_notifyallexceptions(v, notify);
    ASSERT_TRUE(SQ_SUCCEEDED(Run(src)));
    EXPECT_EQ(TopInt(), 1);
    sq_pop(v, 1);
    EXPECT_EQ(g_out, notify ? "handler(inside) at thrower:1\n" : "") << notify;
  }
}

TEST_F(Vm, DebugHookReportsCallsLinesAndReturnsButNotItself) {
  const char* src =
      "local events = [];\n"
      "function f(a) {\n"
      "  local b = a + 1;\n"
      "  return b * 2;\n"
      "}\n"
      "setdebughook(function(type, src, line, name) : (events) { events.append(type.tochar() + \":\" + name + \":\" + line); });\n"
      "local x = f(3);\n"
      "setdebughook(null);\n"
      "f(4);\n"
      "local s = \"\";\n"
      "foreach (e in events) s += e + \" \";\n"
      "return s + x;";
  ASSERT_TRUE(SQ_SUCCEEDED(Run(src)));
  const SQChar* s = nullptr;
  sq_getstring(v, -1, &s);
  EXPECT_STREQ(s, "l:main:6 l:main:7 c:f:3 l:f:3 l:f:4 r:f:4 l:main:8 8");
}

struct Buffer {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  size_t limit = SIZE_MAX;
};

SQInteger buf_write(SQUserPointer up, SQUserPointer p, SQInteger n) {
  Buffer* b = static_cast<Buffer*>(up);
  b->bytes.insert(b->bytes.end(), static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
  return n;
}

SQInteger buf_read(SQUserPointer up, SQUserPointer p, SQInteger n) {
  Buffer* b = static_cast<Buffer*>(up);
  size_t end = std::min(b->bytes.size(), b->limit);
  if (end - b->pos < (size_t)n) return -1;
  memcpy(p, b->bytes.data() + b->pos, (size_t)n);
  b->pos += (size_t)n;
  return n;
}

TEST_F(Vm, CompiledClosuresRoundTripAndTruncatedStreamsAreRejected) {
  const char* src =
      "function fact(n) { return n < 2 ? 1 : n * fact(n - 1); }\n"
      "local parts = [\"a\", 1.5, true, null];\n"
      "return fact(6) + \":\" + parts.len() + \":\" + parts[1];";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "rt.nut", SQFalse)));
  Buffer b;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, buf_write, &b)));
  sq_pop(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, buf_read, &b)));
  EXPECT_EQ(b.pos, b.bytes.size());
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
  const SQChar* s = nullptr;
  sq_getstring(v, -1, &s);
  EXPECT_STREQ(s, "720:4:1.5");
  sq_settop(v, 0);
  for (size_t cut : {size_t(0), size_t(1), size_t(7), b.bytes.size() / 2, b.bytes.size() - 1}) {
    Buffer t = b;
    t.pos = 0;
    t.limit = cut;
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v, buf_read, &t))) << cut;
    EXPECT_EQ(sq_gettop(v), 0);
  }
}

TEST_F(Vm, ClosureReaderRejectsCodeThatBreaksTheFrame) {
  // "return 12345;" compiles to LOADINT 12345, RETURN: find that record and
  // rewrite it into instructions that would misuse the stack
  const char* src = "return 12345;";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "m.nut", SQFalse)));
  Buffer good;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, buf_write, &good)));
  sq_settop(v, 0);
  const uint8_t pattern[8] = {OP_LOADINT, 0, 0, 0, 0x39, 0x30, 0, 0};
  auto it = std::search(good.bytes.begin(), good.bytes.end(), pattern, pattern + 8);
  ASSERT_NE(it, good.bytes.end());
  size_t at = (size_t)(it - good.bytes.begin());
  struct Mutation {
    const char* what;
    uint8_t op, b;
    int32_t arg;
  } mutations[] = {
      {"pop below the frame", OP_POP, 0, 5},
      {"jump outside the code", OP_JMP, 0, 9999},
      {"local slot above the stack", OP_LOADLOCAL, 0, 40},
      {"trap popped that was never pushed", OP_POPTRAP, 0, 0},
      {"unknown opcode", 250, 0, 0},
      {"literal index out of range", OP_LOADLIT, 0, 3},
      {"constant key out of range", OP_GETK, 0, 3},
      {"pair of locals above the stack", OP_LOADLOCAL2, 0, 40},
      {"constant key of a local out of range", OP_GETLOCALK, 0, 3},
      {"constant call key of a local out of range", OP_PREPCALLLOCALK, 0, 3},
      {"constant call key out of range", OP_PREPCALLK, 0, -1},
      {"constant arithmetic with a comparison", OP_ARITHK, OP_LT, 1},
      {"constant comparison with an arithmetic operator", OP_CMPK, OP_ADD, 1},
  };
  for (const Mutation& m : mutations) {
    Buffer bad = good;
    bad.bytes[at] = m.op;
    bad.bytes[at + 1] = m.b;
    for (int k = 0; k < 4; k++) bad.bytes[at + 4 + k] = (uint8_t)((uint32_t)m.arg >> (8 * k));
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v, buf_read, &bad))) << m.what;
    EXPECT_EQ(sq_gettop(v), 0) << m.what;
  }
  Buffer again = good;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, buf_read, &again)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
  EXPECT_EQ(TopInt(), 12345);
}

TEST_F(Vm, SuspendedGeneratorsKeepTheirFramesAndLetGoWhenDropped) {
  // Frames holding tables, strings and a trap move out at each yield and
  // back at each resume, interleaved; a generator dropped while suspended
  // releases what its frame held.
  ASSERT_TRUE(SQ_SUCCEEDED(Run(
      "function walk(t, tag) {\n"
      "  local seen = \"\", extra = [tag];\n"
      "  foreach (k in [\"a\", \"b\", \"c\"]) { seen += t[k]; extra.append(seen); yield tag + seen + extra.len(); }\n"
      "  return \"end\";\n"
      "}\n"
      "function mark(n) { try { for (local i = 0; i < n; i++) yield i; throw \"stop\"; } catch (e) { yield e; } }\n"
      "local box = { a = \"x\", b = \"y\", c = \"z\" };\n"
      "local g1 = walk(box, \"g1:\"), g2 = walk({ a = 1, b = 2, c = 3 }, \"g2:\");\n"
      "local out = [resume g1, resume g2, resume g1];\n"
      "foreach (v in mark(2)) out.append(v);\n"
      "out.append(resume g2);\n"
      "local held = { v = 1 };\n"
      "local w = held.weakref();\n"
      "local g3 = walk({ a = held, b = 0, c = 0 }, \"g3:\");\n"
      "held = null;\n"
      "out.append(typeof resume g3);\n"
      "out.append(w.ref() != null);\n"
      "g3 = null;\n"
      "out.append(w.ref() == null);\n"
      "local s = \"\";\n"
      "foreach (x in out) s += x + \" \";\n"
      "return s;\n")))
      << LastError();
  const SQChar* s = "";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
  EXPECT_STREQ(s, "g1:x2 g2:12 g1:xy3 0 1 stop g2:123 string true true ");
}

TEST_F(Vm, GeneratorsAndThreadsThroughTheApi) {
  ASSERT_TRUE(SQ_SUCCEEDED(Run("function g() { yield 1; yield 2; } return g();")));
  EXPECT_EQ(sq_gettype(v, -1), OT_GENERATOR);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_resume(v, SQTrue, SQFalse)));
  EXPECT_EQ(TopInt(), 1);
  sq_pop(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_resume(v, SQTrue, SQFalse)));
  EXPECT_EQ(TopInt(), 2);
  sq_settop(v, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local t = newthread(function(a) { local b = ::suspend(a + 1); return b * 2; }); "
                               "local x = t.call(1); local y = t.wakeup(10); return x * 100 + y;")));
  EXPECT_EQ(TopInt(), 220);
}

}  // namespace

namespace {

// A concatenation is looked up from its two pieces: every split of a text
// must find the one string of that text.
TEST_F(Vm, ConcatenationsFindTheStringOfTheirTextWhereverTheySplit) {
  // long enough for several of the 32-byte blocks long strings are hashed in
  ASSERT_TRUE(SQ_SUCCEEDED(Run("local whole = \"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOP\";\n"
                               "whole = whole + whole;\n"
                               "local n = 0;\n"
                               "for (local i = 0; i <= whole.len(); i++) {\n"
                               "  local t = {}; t[whole] <- 1;\n"
                               "  if ((whole.slice(0, i) + whole.slice(i)) in t) n++;\n"
                               "}\n"
                               "return n;")));
  SQInteger n = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &n)));
  EXPECT_EQ(n, 105);
}

// Strings of one long stem that differ only in their last bytes (keys made
// from a path or a prefix): each must find its own bucket, or every intern
// compares the whole stem against all the others and building N of them
// costs N squared.
TEST(StringInterning, LongStringsWithASharedPrefixSpreadOverTheBuckets) {
  HSQUIRRELVM v = sq_open(1024);
  SQSharedState* ss = v->_sharedstate;
  const std::string stem(8192, 'x');
  constexpr int kStrings = 2000;
  for (int i = 0; i < kStrings; ++i) {
    const std::string s = stem + std::to_string(i);
    sq_pushstring(v, s.c_str(), (SQInteger)s.size());
    sq_pushstring(v, s.c_str(), (SQInteger)s.size());
    ASSERT_TRUE(sq_cmp(v) == 0);  // the same text is the same string
  }
  size_t longest = 0;
  for (SQString* head : ss->_strings) {
    size_t n = 0;
    for (SQString* s = head; s; s = s->_nextintern) ++n;
    longest = std::max(longest, n);
  }
  EXPECT_LE(longest, 12u) << "of " << ss->_strings.size() << " buckets";
  sq_close(v);
}

}  // namespace

// The memory of tables, arrays, instances and closures is kept for the next
// object of its size class when one dies. A kept block must serve any object
// of its class whole, hand out no block twice, and come back as a new object
// with nothing of the old one in it; in the sanitized build a kept block
// still reads as freed memory.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "squirrel/sqobject.h"
#include "squirrel/squirrel.h"
#include "squirrel/sqvm.h"

using namespace squirrel;

namespace {

// Freed at the smallest size of its class, the block comes back for the
// largest, and all of it may be written (a block made at the size first
// asked for would be overrun here, which the sanitized build reports).
TEST(BlockReuse, AKeptBlockServesEveryObjectOfItsClass) {
  for (size_t small : {size_t{1}, size_t{17}, size_t{40}, size_t{369}}) {
    const size_t large = (small + 15) / 16 * 16;
    void* p = sq_block_alloc(small);
    sq_block_free(p, small);
    void* q = sq_block_alloc(large);
    EXPECT_EQ(q, p) << small;
    std::memset(q, 0xab, large);
    sq_block_free(q, large);
  }
  // past the largest class: straight from and to the heap
  void* big = sq_block_alloc(4000);
  std::memset(big, 1, 4000);
  sq_block_free(big, 4000);
}

// Blocks alive at once are distinct, also after a burst of frees larger
// than what is kept, and whatever they come back as.
TEST(BlockReuse, NoBlockIsHandedOutTwice) {
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> live;
    for (int i = 0; i < 100; ++i) live.push_back(sq_block_alloc(48));
    EXPECT_EQ(std::set<void*>(live.begin(), live.end()).size(), live.size());
    for (void* p : live) std::memset(p, round, 48);
    for (void* p : live) sq_block_free(p, 48);
  }
}

// Runs a script that returns a class and takes the class from the top of
// the stack, where it stays.
bool RunClass(HSQUIRRELVM v, const char* src, HSQOBJECT* cls) {
  if (!SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)std::strlen(src), "t", SQFalse))) return false;
  sq_pushroottable(v);
  if (!SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse))) return false;
  sq_getstackobj(v, -1, cls);
  return true;
}

// An instance's own data comes zeroed even in a block where the last one
// of its class left its bytes.
TEST(BlockReuse, AnInstanceInAKeptBlockStartsZeroed) {
  HSQUIRRELVM v = sq_open(1024);
  HSQOBJECT cls;
  ASSERT_TRUE(RunClass(v, "class R { a = 1; b = null; } return R;", &cls));
  for (int i = 0; i < 4; ++i) {
    SQUserPointer data = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newinstancedata(v, &cls, 40, &data)));
    for (int k = 0; k < 40; ++k) ASSERT_EQ(static_cast<unsigned char*>(data)[k], 0) << i << " " << k;
    std::memset(data, 0x5a, 40);
    sq_poptop(v);
  }
  sq_close(v);
}

// Runs src (the root table as this) and returns its integer result, or
// -1 with the error in *err.
SQInteger RunInt(HSQUIRRELVM v, const std::string& src, std::string* err) {
  const SQInteger top = sq_gettop(v);
  SQInteger r = -1;
  if (SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "t", SQFalse))) {
    sq_pushroottable(v);
    if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse))) {
      sq_getinteger(v, -1, &r);
    } else {
      sq_getlasterror(v);
      const SQChar* s = "";
      sq_getstring(v, -1, &s);
      *err = s;
    }
  } else {
    sq_getlasterror(v);
    const SQChar* s = "does not compile";
    sq_getstring(v, -1, &s);
    *err = s;
  }
  sq_settop(v, top);
  return r;
}

// An instance or an empty table that dies as it was made waits for the next
// one of its kind: that one comes back as new, with its class's field
// values, a new place in the creation order, and nothing seen through a weak
// reference to the old one. Objects with a weak reference or cycles end in
// full; a class that ends frees its waiting instance (the leak checker
// watches).
TEST(BlockReuse, AnObjectMadeAgainFromTheLastOneIsNew) {
  HSQUIRRELVM v = sq_open(1024);
  std::string err;
  const struct {
    const char* what;
    const char* src;
    SQInteger want;
  } cases[] = {
      {"fields start at the class's values",
       "class R { a = 1; b = null; }\n"
       "local r = R(); r.a = 7; r.b = {}\nr = null;\n"
       "local s = R(); return s.a * 10 + (s.b == null ? 1 : 0);",
       11},
      {"an instance with a weak reference is not made again",
       "class W { a = 1; }\n"
       "local r = W(); local w = r.weakref(); r = null;\n"
       "local s = W(); return w.ref() == null ? 1 : 0;",
       1},
      {"an empty table with a weak reference is not made again",
       "local t = {}\nlocal w = t.weakref(); t = null;\n"
       "local u = {}\nreturn w.ref() == null ? 1 : 0;",
       1},
      {"a table made again is empty and its own",
       "local t = {}\nt = null;\nlocal u = {}\nu.x <- 1;\nlocal k = {}\n"
       "return u.len() * 10 + k.len();",
       10},
      {"creation order: an object made later sorts later",
       "class S {}\n"
       "local a = S(); local keep = S(); a = null; local b = S();\n"
       "local l = [b, keep]; l.sort(); return l[0] == keep ? 1 : 0;",
       1},
      {"an instance in a cycle is collected",
       "class C { me = null; }\n"
       "local c = C(); c.me = c; local w = c.weakref(); c = null; collectgarbage();\n"
       "local d = C(); return (w.ref() == null ? 1 : 0) + (d.me == null ? 10 : 0);",
       11},
      {"a class that ends takes its waiting instance with it",
       "class G { a = 2; }\n"
       "local g = G(); g = null; G = null; return 1;",
       1},
  };
  for (const auto& c : cases) {
    err.clear();
    EXPECT_EQ(RunInt(v, c.src, &err), c.want) << c.what << ": " << err;
  }
  sq_close(v);
}

// Made and let go over and over, record instances and argument tables cost
// the memory count nothing.
TEST(BlockReuse, ObjectsMadeAgainKeepTheMemoryCountSteady) {
  HSQUIRRELVM v = sq_open(1024);
  HSQOBJECT cls;
  ASSERT_TRUE(RunClass(v, "class R { a = 1; } return R;", &cls));
  const size_t before = v->_sharedstate->_memused;
  for (int i = 0; i < 50; ++i) {
    SQUserPointer data = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newinstancedata(v, &cls, 8, &data)));
    sq_newtable(v);
    EXPECT_EQ(v->_sharedstate->_memused, before + 128) << i;
    sq_pop(v, 2);
    EXPECT_EQ(v->_sharedstate->_memused, before) << i;
  }
  sq_close(v);
}

#if defined(__SANITIZE_ADDRESS__)
// Kept blocks read as freed memory, and the leak checker reads no words
// there: what keeps them must be where it looks, or a leak check in the
// middle of a run (a fuzzer's, after each input) takes every kept block of
// a class but one for a leak. Tables a script made and dropped, and blocks
// of several classes, filled past what is kept.
TEST(BlockReuse, KeptBlocksAreNotTakenForLeaks) {
  HSQUIRRELVM v = sq_open(1024);
  std::string err;
  EXPECT_EQ(RunInt(v, "local n = 0; for (local i = 0; i < 40; i++) { local t = {a = i, b = {}}; n += t.a; } return n;",
                   &err),
            780)
      << err;
  sq_close(v);
  for (size_t size : {size_t{16}, size_t{48}, size_t{144}, size_t{384}}) {
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) blocks.push_back(sq_block_alloc(size));
    for (void* p : blocks) sq_block_free(p, size);
  }
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}

TEST(BlockReuseDeathTest, AKeptBlockReadsAsFreed) {
  EXPECT_DEATH(
      {
        char* p = static_cast<char*>(sq_block_alloc(40));
        sq_block_free(p, 40);
        volatile char c = p[8];
        (void)c;
      },
      "use-after-poison");
}
#endif

}  // namespace

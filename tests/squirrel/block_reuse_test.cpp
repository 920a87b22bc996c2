// The memory of tables, arrays, instances and closures is kept for the next
// object of its size class when one dies. A kept block must serve any object
// of its class whole, hand out no block twice, and come back as a new object
// with nothing of the old one in it; in the sanitized build a kept block
// still reads as freed memory.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "squirrel/sqobject.h"
#include "squirrel/squirrel.h"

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

// An instance's own data comes zeroed even in a block where the last one
// of its class left its bytes.
TEST(BlockReuse, AnInstanceInAKeptBlockStartsZeroed) {
  HSQUIRRELVM v = sq_open(1024);
  const char* src = "class R { a = 1; b = null; } return R;";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)std::strlen(src), "t", SQFalse)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
  HSQOBJECT cls;
  sq_getstackobj(v, -1, &cls);
  for (int i = 0; i < 4; ++i) {
    SQUserPointer data = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newinstancedata(v, &cls, 40, &data)));
    for (int k = 0; k < 40; ++k) ASSERT_EQ(static_cast<unsigned char*>(data)[k], 0) << i << " " << k;
    std::memset(data, 0x5a, 40);
    sq_poptop(v);
  }
  sq_close(v);
}

#if defined(__SANITIZE_ADDRESS__)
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

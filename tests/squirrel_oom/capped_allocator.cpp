// The replaced global allocation functions of this test executable (see
// capped_allocator.h). They sit on malloc, so the sanitizers still see
// every block.
#include "capped_allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Gates the accounting: Take and Give touch g_room only while this is true, so with no ceiling set
// they are plain malloc and free.
std::atomic<bool> g_capped{false};
// Bytes still free under the ceiling. It is signed because a reservation is subtracted first and
// checked afterwards, which may take it below zero for a moment.
std::atomic<long long> g_room{0};
std::atomic<std::size_t> g_refused{0};

// Returns null on failure, leaving it to the caller to throw or not. An align of 0 means the
// default alignment, which malloc already gives.
void* Take(std::size_t n, std::size_t align) {
  // malloc(0) may return null, which would read as a failure, while operator new owes a non-null
  // pointer even for zero bytes.
  if (n == 0) n = 1;
  void* p = nullptr;
  if (g_capped.load(std::memory_order_relaxed)) {
    // reserve before allocating, so the ceiling holds for the request
    const long long want = static_cast<long long>(n);
    // fetch_sub returns the room before the subtraction. With 100 left and 150 wanted it returns
    // 100, so the request is refused and the 150 is put back.
    if (g_room.fetch_sub(want) < want) {
      g_room.fetch_add(want);
      g_refused.fetch_add(1);
      return nullptr;
    }
    // aligned_alloc is given a size rounded up to a multiple of the alignment: 100 bytes at 64
    // become (100 + 63) / 64 * 64 = 128.
    p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n);
    if (!p) {
      g_room.fetch_add(want);
      return nullptr;
    }
    // the block may be larger than asked: count what it really holds
    g_room.fetch_sub(static_cast<long long>(malloc_usable_size(p)) - want);
    return p;
  }
  return align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n);
}

void Give(void* p) {
  if (!p) return;
  // The size has to be read before free, since the block can't be asked afterwards.
  if (g_capped.load(std::memory_order_relaxed)) g_room.fetch_add(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}

void* TakeOrThrow(std::size_t n, std::size_t align) {
  void* p = Take(n, align);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace oom_test {

void SetAllocationCeiling(std::size_t bytes) {
  g_room.store(static_cast<long long>(bytes));
  g_refused.store(0);
  g_capped.store(true);
}

void ClearAllocationCeiling() { g_capped.store(false); }

std::size_t RefusedAllocations() { return g_refused.load(); }

}  // namespace oom_test

void* operator new(std::size_t n) { return TakeOrThrow(n, 0); }
void* operator new[](std::size_t n) { return TakeOrThrow(n, 0); }
// The nothrow forms hand Take's null straight to the caller; throwing from a noexcept function
// would end the process.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Take(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Take(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return TakeOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return TakeOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Take(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Take(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }

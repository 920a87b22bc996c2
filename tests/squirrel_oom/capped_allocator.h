// A ceiling on the memory that operator new hands out, for the cases that
// fill memory on purpose: past it every allocation fails as on a machine
// whose memory is gone (std::bad_alloc, or null for the nothrow forms) until
// enough is freed. Off unless a case sets it. Counted in usable block sizes,
// so a block freed while the ceiling is on gives its room back.
#pragma once

#include <cstddef>

namespace oom_test {

// Starts counting from zero with room for `bytes` more.
void SetAllocationCeiling(std::size_t bytes);
void ClearAllocationCeiling();
// Allocations refused since the ceiling was set.
std::size_t RefusedAllocations();

// Holds the ceiling for a scope.
struct AllocationCeiling {
  explicit AllocationCeiling(std::size_t bytes) { SetAllocationCeiling(bytes); }
  ~AllocationCeiling() { ClearAllocationCeiling(); }
  AllocationCeiling(const AllocationCeiling&) = delete;
  AllocationCeiling& operator=(const AllocationCeiling&) = delete;
};

}  // namespace oom_test

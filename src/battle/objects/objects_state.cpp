#include "battle/objects/objects_state.h"

#include <cstdio>
#include <cstdlib>

namespace battle::detail {

BtlObjectsState* g_current_objects = nullptr;
void (*g_make_process_record_current)() = nullptr;

BtlObjectsState& ProcessObjects() {
  if (g_make_process_record_current == nullptr) {
    // A program of the battle's parts alone has no whole record to make: its
    // code runs in a part of its own (a BtlObjectsScope).
    std::fprintf(stderr, "battle: no battle record is current and none can be made here\n");
    std::abort();
  }
  g_make_process_record_current();
  return *g_current_objects;
}

}  // namespace battle::detail

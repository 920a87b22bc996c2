#include "battle/hits/hits_state.h"

#include <cstdio>
#include <cstdlib>

namespace battle::detail {

BtlHitsState* g_current_hits = nullptr;

BtlHitsState& ProcessHits() {
  if (g_make_process_record_current == nullptr) {
    // A program of the battle's parts alone has no whole record to make: its
    // code runs in a part of its own (a BtlHitsScope).
    std::fprintf(stderr, "battle: no battle record is current and none can be made here\n");
    std::abort();
  }
  g_make_process_record_current();
  return *g_current_hits;
}

}  // namespace battle::detail

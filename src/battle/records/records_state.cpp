#include "battle/records/records_state.h"

#include <cstdio>
#include <cstdlib>

namespace battle::detail {

BtlRecordsState* g_current_records = nullptr;
void (*g_make_process_record_current)() = nullptr;

BtlRecordsState& ProcessRecords() {
  if (g_make_process_record_current == nullptr) {
    // A program of the battle's parts alone has no whole record to make: its
    // code runs in a record of its own (a BtlRecordsScope).
    std::fprintf(stderr, "battle: no battle record is current and none can be made here\n");
    std::abort();
  }
  g_make_process_record_current();
  return *g_current_records;
}

}  // namespace battle::detail

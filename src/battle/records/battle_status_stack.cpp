/*
 * Pops the script character stack, refusing when it is empty, and hands out the stack the records
 * hold.
 */
#include "battle/records/battle_status_stack.h"

#include "battle/records/records_state.h"

namespace battle {

bool CBtlStatusStack::Pop() {
  if (entries_.empty()) return false;
  entries_.pop_back();
  return true;
}
CBtlStatusStack& Btl_GlobalStatusStack(BtlRecordsState& records) { return records.BtlStatusStack; }

}  // namespace battle

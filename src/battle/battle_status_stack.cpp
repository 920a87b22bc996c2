/*
 * Pops a status stack's newest entry, false when empty, and reaches the battle state's stack.
 */
#include "battle/battle_status_stack.h"

#include "battle/battle_state.h"

namespace battle {

bool CBtlStatusStack::Pop() {
  if (entries_.empty()) return false;
  entries_.pop_back();
  return true;
}
CBtlStatusStack& Btl_GlobalStatusStack() { return BtlState().BtlStatusStack; }

}  // namespace battle

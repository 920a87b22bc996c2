#include "battle/battle_status_stack.h"

namespace battle {

CBtlStatusStack g_BtlStatusStack;

bool CBtlStatusStack::Pop() {
  if (entries_.empty()) return false;
  entries_.pop_back();
  return true;
}

}  // namespace battle

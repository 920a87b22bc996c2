/*
 * Rewinds a command table's running state while leaving its list of records loaded.
 */
#include "battle/objects/command_table.h"

namespace battle {

void CmdCheckTable::ResetState() {
  delay_kind = short_delay = step_word = 0;
  cpu_command = -1;
  for (CBtlCmdRecord& r : records) r.cooldown = 0;
}

}  // namespace battle

#include "app/battle_state_blocks.h"

#include "battle/battle_stats.h"
#include "save/achievement_queue.h"

using namespace battle;

namespace app {

void InstallBattleActivityKeeper() {
  // The battle's counters and awards are this machine's save data's; the
  // battle holds their changes back in its own queue while a network
  // session or a replay recording runs.
  static save::BattleActivityKeeper activity_keeper;
  Btl_SetActivityCounters(&activity_keeper);
}

}  // namespace app

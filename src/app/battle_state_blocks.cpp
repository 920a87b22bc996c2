#include "app/battle_state_blocks.h"

#include "battle/battle_state_image.h"
#include "battle/battle_stats.h"
#include "hud/battle_cockpit.h"
#include "save/achievement_queue.h"

using namespace battle;

namespace app {

void InstallBattleStateHostBlocks() {
  // The battle's counters and awards are this machine's save data's; the
  // battle holds their changes back in its own queue while a network
  // session or a replay recording runs.
  static save::BattleActivityKeeper activity_keeper;
  Btl_SetActivityCounters(&activity_keeper);
  // Each battle and each next round bring the display in again.
  BtlState_SetHostBlock(kBtlBlockCockpit, {hud::Cockpit_SaveBlock, hud::Cockpit_LoadBlock, hud::Cockpit_CheckBlock,
                                           hud::Cockpit_StartBattle});
}

}  // namespace app

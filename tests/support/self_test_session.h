// The rollback self-test over one process, as the battle tests run it: side
// 0 local, side 1 a remote fed by the same process, each frame checked
// against a replay `options.check_distance` frames back.
#pragma once

#include "battle/net_battle.h"
#include "rollback/rollback.h"

inline bool StartSelfTestSession(battle::NetBattleStartOptions options) {
  options.both_sides_local = true;
  rollback::RollbackPlayer players[2];
  for (int32_t i = 0; i < 2; ++i) {
    players[i].type = i == 0 ? rollback::kPlayerLocal : rollback::kPlayerRemote;
    players[i].player_num = i + 1;
  }
  return battle::StartRollbackSession(0, players, 0, true, 0, options);
}

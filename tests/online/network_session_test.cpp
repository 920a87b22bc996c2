// Leaving the network session: the rollback session closes once, and the
// leaving flag stays until the online state is reset.
#include "online/network_session.h"

#include <gtest/gtest.h>

#include "battle/net_battle.h"
#include "online/online_state.h"

using namespace battle;

namespace {

TEST(NetworkSessionLeave, ClosesTheRollbackSessionOnce) {
  online::ResetNetOnlineState();
  rollback::RollbackPlayer players[2];
  players[0].type = rollback::kPlayerLocal;
  players[0].player_num = 1;
  players[1].type = rollback::kPlayerRemote;
  players[1].player_num = 2;
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, NetBattleStartOptions{}));
  online::NetSessionRunning = 1;
  EXPECT_EQ(online::LeaveNetworkSession(), 0);
  EXPECT_TRUE(online::NetworkSessionLeaving());
  EXPECT_EQ(NetBattle_Session(), nullptr);
  EXPECT_FALSE(NetBattle_SessionActive());
  EXPECT_EQ(NetBattle_BattleFrame(), -1);
  EXPECT_EQ(online::NetSessionRunning, 0);
  EXPECT_EQ(online::LeaveNetworkSession(), 1) << "a second leave while leaving";
  online::ResetNetOnlineState();
  EXPECT_FALSE(online::NetworkSessionLeaving());
}

}  // namespace

// Leaving the network session: the rollback session closes once, and the
// leaving flag stays until the online state is reset. The scenes' broken-
// session check answers only while a scene allows it, and leaving a broken
// session leaves it once and goes to the title.
#include "online/network_session.h"

#include <gtest/gtest.h>

#include "battle/battle_words.h"
#include "battle/net_battle.h"
#include "online/match_flow.h"
#include "online/online_state.h"
#include "scene/scene_control.h"
#include "scene/update_scene.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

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

rollback::RollbackPlayer Player(int32_t type, int32_t number) {
  rollback::RollbackPlayer p;
  p.type = type;
  p.player_num = number;
  return p;
}

TEST(NetworkSessionBroken, TheScenesAskOnlyWhileTheSceneAllowsIt) {
  struct Case {
    int32_t check_switch, broken;
    bool expected;
  } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}, {0, 0, false}};
  for (const Case& c : cases) {
    online::ResetNetOnlineState();
    scene::NetSessionCheckSwitch = c.check_switch;
    online::NetSessionBroken = c.broken;
    EXPECT_EQ(online::SceneSessionProvider().IsNetworkSessionBroken(), c.expected) << c.check_switch << c.broken;
    // The session's own word, as the training wait reads it, knows no switch.
    EXPECT_EQ(online::IsNetworkSessionBroken(), c.broken != 0);
  }
  online::ResetNetOnlineState();
  scene::ResetSceneGlobals();
}

// Through the dispatcher's check, as every scene runs it: the battle's
// rollback session closes, the start-up destination is dropped, the game
// goes to the title, and the next frame's check finds nothing to leave.
TEST(NetworkSessionBroken, TheScenesCheckLeavesOnceForTheTitle) {
  online::ResetNetOnlineState();
  scene::ResetSceneGlobals();
  scene::SceneSessionProvider& session = online::SceneSessionProvider();
  rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, NetBattleStartOptions{}));
  online::NetSessionRunning = 1;
  online::NetOnlineMode = 1;
  scene::g_SceneControl.scene_no = scene::scene_no::kBattle;
  scene::g_SceneControl.startup_option = 2;
  EXPECT_FALSE(scene::SceneBrokenSessionCheck(session, 1)) << "not broken yet";
  online::NetSessionBroken = 1;
  EXPECT_FALSE(scene::SceneBrokenSessionCheck(session, 0)) << "the scene holds the check off";
  EXPECT_EQ(NetBattle_Session() != nullptr, true);
  EXPECT_TRUE(scene::SceneBrokenSessionCheck(session, 1));
  EXPECT_EQ(NetBattle_Session(), nullptr);
  EXPECT_TRUE(online::NetworkSessionLeaving());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
  EXPECT_EQ(core::SceneEntryCode, 1);
  EXPECT_EQ(scene::g_SceneControl.startup_option, 0);
  EXPECT_FALSE(scene::SceneBrokenSessionCheck(session, 1)) << "left once";
  online::ResetNetOnlineState();
  scene::ResetSceneGlobals();
}

// A peer the rollback session gives up is the online battle's own to end:
// the drop state names it by the online mode (the session tick's problem
// code reads it), but the scenes' check finds no broken session, so it
// takes nobody to the title: a matchmaking battle goes back through its END
// exchange and a room's player or watcher back into the room. Only the
// session workers' mark breaks the session, and leaving clears it.
TEST(NetworkSessionBroken, ALostPeerIsTheBattlesToEndNotTheScenes) {
  struct Case {
    int32_t online_mode;
    int32_t drop_state;
  } cases[] = {{1, 1}, {2, 2}, {0, 0}};
  for (const Case& c : cases) {
    online::ResetNetOnlineState();
    scene::ResetSceneGlobals();
    storefront::LocalHub hub;
    storefront::Client client(hub.MakeBackend(0x100));
    ASSERT_TRUE(client.Init({}));
    NetBattleStartOptions options;
    options.environment.storefront = &client;
    options.environment.now_ms = [&hub] { return hub.Now(); };
    options.environment.random = [] { return 4u; };
    rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
    players[1].user_id = 0x200;
    ASSERT_TRUE(StartRollbackSession(kNetBattleDefaultPort, players, 0, false, 0, options));
    online::NetSessionRunning = 1;
    if (c.online_mode != 0) online::NetOnline_BeginBattle(c.online_mode, c.online_mode == 1 ? kNetMatchRanked : 0, 0);
    EXPECT_EQ(NetBattle_GetPeerDropState(online::NetOnlineMode), 0) << "the peer is there";
    // The local player dropping out disconnects the remote queue, as a
    // silent peer's time-out does; the session, no longer waiting for the
    // peer's handshake, then runs, and the peer stays lost.
    ASSERT_EQ(NetBattle_Session()->DropPlayer(NetBattle_LocalHandle()), rollback::kOk);
    EXPECT_EQ(NetBattle_GetPeerDropState(online::NetOnlineMode), c.drop_state) << c.online_mode;
    EXPECT_FALSE(online::IsNetworkSessionBroken()) << c.online_mode;
    scene::NetSessionCheckSwitch = 1;
    scene::g_SceneControl.scene_no = scene::scene_no::kBattle;
    EXPECT_FALSE(scene::SceneBrokenSessionCheck(online::SceneSessionProvider(), 1)) << c.online_mode;
    EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kBattle) << "the battle stays to end itself";
    EXPECT_NE(NetBattle_Session(), nullptr) << "its session is the battle's to close";
    // The workers' mark does break it, and leaving clears the mark.
    online::NetSessionBroken = 1;
    EXPECT_TRUE(online::IsNetworkSessionBroken());
    EXPECT_EQ(online::LeaveBrokenNetworkSession(), scene::SceneChange::EnterTitle(1)) << "the way out is the title";
    EXPECT_EQ(NetBattle_Session(), nullptr);
    EXPECT_FALSE(online::IsNetworkSessionBroken()) << "left with the session";
    CloseRollbackSession();
  }
  online::ResetNetOnlineState();
  scene::ResetSceneGlobals();
}

// A lobby to join holds the start-up destination back only when the
// command line's id names a lobby.
TEST(PendingLobby, OnlyALobbyIdCounts) {
  constexpr uint64_t kLobby = 0x0184000000001234ull;       // universe 1, chat, lobby flag
  constexpr uint64_t kChat = 0x0180000000001234ull;        // chat without the flag
  constexpr uint64_t kPerson = 0x0110000100001234ull;      // an individual
  constexpr uint64_t kNoUniverse = 0x0084000000001234ull;  // universe 0
  constexpr uint64_t kBadType = 0x01F4000000001234ull;     // type 15
  const struct {
    uint64_t id;
    bool valid, lobby;
  } cases[] = {{kLobby, true, true},       {kChat, true, false},     {kPerson, true, false},
               {kNoUniverse, false, false}, {kBadType, false, false}, {0, false, false},
               {0x0110000200001234ull, false, false},  // an individual's instance must be 1
               {0x0110000100000000ull, false, false},  // and its account nonzero
               {0x0170000000001234ull, true, false},   // a clan
               {0x0170000100001234ull, false, false}};  // a clan's instance must be 0
  for (const auto& c : cases) {
    EXPECT_EQ(storefront::IsValidStorefrontId(c.id), c.valid) << std::hex << c.id;
    EXPECT_EQ(storefront::IsLobbyIdValue(c.id), c.lobby) << std::hex << c.id;
    online::SetPendingLobbyId(c.id);
    EXPECT_EQ(online::SceneSessionProvider().IsLobbyId(), c.lobby) << std::hex << c.id;
  }
  online::SetPendingLobbyId(0);
}

}  // namespace

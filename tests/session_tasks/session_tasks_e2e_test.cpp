// The session tasks against a vrkgame-server this test starts on loopback:
// two players sign in (each a client and a layer of its own in this
// process, with its own save folder); one hosts a player-match room
// through the set-up flow and invites the other through the server; the
// invitation becomes the lobby connection's id, whose player-session route
// joins the room; leaving through the tasks takes the guest out again.
// And a game process started with "+connect_lobby <id>" while a room made
// through the tasks is up joins that room from its start-up.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "session_tasks/service_player.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace session_tasks_e2e {

namespace fs = std::filesystem;

using session_tasks_support::ServicePlayer;

TEST(SessionTasksEndToEnd, AnInvitationThroughTheServerJoinsTheRoomAndTheGuestLeaves) {
  const fs::path root = fs::temp_directory_path() / ("vrk-tasks-e2e-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    testsupport::VrkgameServerProcess server(root / "server");
    VRK_REQUIRE_SERVER(server);
    ServicePlayer owner(server, root / "owner", "Owner");
    ServicePlayer guest(server, root / "guest", "Guest");
    ASSERT_TRUE(owner.signed_in);
    ASSERT_TRUE(guest.signed_in);

    IntAttributes ints;
    ints.set[0] = true;
    ints.value[0] = 161;
    owner.tasks->StartHostFlow(PlayerMatchPublication(4, ints, "Evening room", RoomGlobals()));
    ASSERT_TRUE(owner.Frames([&] { return !owner.tasks->UpdateFlow(); }));
    ASSERT_EQ(owner.tasks->flow_state(), SessionTasks::kFlowSucceeded)
        << owner.tasks->failed_step() << " " << owner.tasks->failure_code();
    const uint64_t lobby = owner.layer->sessions().GetCurrentLobby();
    ASSERT_TRUE(storefront::IsLobbyIdValue(lobby));

    // The invitation arrives; nothing is joined until the guest accepts
    // it, and the accepted invitation is the storefront's stored lobby id.
    bool invited = false;
    const storefront::SubscriptionId heard = guest.client->Subscribe(
        storefront::kLobbyInvite, [&](const storefront::CallbackData& d) { invited = d.lobby_id == lobby; });
    ASSERT_TRUE(owner.client->lobbies().InviteUserToLobby(lobby, guest.client->UserId()));
    ASSERT_TRUE(guest.Frames([&] { return invited; }));
    guest.client->Unsubscribe(heard);
    EXPECT_FALSE(guest.layer->sessions().IsConnectLobbyPending());
    guest.client->AcceptLobbyInvite(lobby, owner.client->UserId());
    ASSERT_TRUE(guest.Frames([&] { return guest.layer->sessions().IsConnectLobbyPending(); }));
    guest.tasks->lobby_connect().Start(1);
    EXPECT_EQ(guest.tasks->lobby_connect().lobby_id_text(), std::to_string(lobby));
    guest.tasks->StartJoinFlow(SessionTasks::kJoinByPlayerSession);
    ASSERT_TRUE(guest.Frames([&] {
      owner.network->session().Update();
      return !guest.tasks->UpdateFlow();
    }));
    ASSERT_EQ(guest.tasks->flow_state(), SessionTasks::kFlowSucceeded)
        << guest.tasks->failed_step() << " " << guest.tasks->failure_code() << " " << guest.tasks->join().detail;
    EXPECT_EQ(guest.tasks->joined_room_version(), 12);
    EXPECT_EQ(guest.layer->sessions().GetCurrentLobby(), lobby);
    ASSERT_TRUE(owner.Frames([&] { return owner.layer->sessions().LobbyGetMemberCount(lobby) == 2; }));

    // The guest leaves in the background; the busy check settles.
    EXPECT_TRUE(guest.tasks->LeaveNetworkSession());
    ASSERT_TRUE(guest.Frames([&] { return !guest.tasks->IsNetworkTaskBusy(); }));
    EXPECT_FALSE(guest.network->session().HasGameSession());
    ASSERT_TRUE(owner.Frames([&] { return owner.layer->sessions().LobbyGetMemberCount(lobby) == 1; }));
  }
  fs::remove_all(root);
}

TEST(SessionTasksEndToEnd, AGameStartedWithConnectLobbyJoinsTheRoomFromItsStartUp) {
  const fs::path root = fs::temp_directory_path() / ("vrk-tasks-connect-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "game" / "Save");
  {
    testsupport::VrkgameServerProcess server(root / "server");
    VRK_REQUIRE_SERVER(server);
    ServicePlayer owner(server, root / "owner", "Owner");
    ASSERT_TRUE(owner.signed_in);
    owner.tasks->StartHostFlow(PlayerMatchPublication(4, IntAttributes(), "Open room", RoomGlobals()));
    ASSERT_TRUE(owner.Frames([&] { return !owner.tasks->UpdateFlow(); }));
    ASSERT_EQ(owner.tasks->flow_state(), SessionTasks::kFlowSucceeded);
    const uint64_t lobby = owner.layer->sessions().GetCurrentLobby();
    ASSERT_TRUE(storefront::IsLobbyIdValue(lobby));

    // The game trusts the server by the fingerprint in its settings file.
    const std::string dir = (root / "game").string();
    std::ofstream(root / "game" / "Save" / "zavpw.ini") << "[Online]\nFingerprint=" << server.fingerprint
                                                        << "\nName=Kaede\n";
    // The join is asked before the first frame; the run is ended once the
    // owner has seen it (a frame count only bounds a run that never joins).
    RunningGame game({"--runtime-dir", dir, "--save", dir, "--headless", "--server", server.address, "--frames",
                      "3600", "+connect_lobby", std::to_string(lobby)});
    uint64_t visitor = 0;
    const bool entered = owner.Frames(
        [&] {
          if (owner.layer->sessions().LobbyGetMemberCount(lobby) != 2) return false;
          for (int32_t i = 0; i < 2; ++i) {
            const uint64_t m = owner.layer->sessions().LobbyGetMemberByIndex(lobby, i);
            if (m != owner.client->UserId()) visitor = m;
          }
          return true;
        },
        60000);
    game.Signal(SIGTERM);
    const GameRun run = game.Wait();
    EXPECT_TRUE(entered) << run.out << run.err;
    EXPECT_NE(visitor, 0u);
  }
  fs::remove_all(root);
}

}  // namespace session_tasks_e2e
}  // namespace online

// The channel-0 pings end to end through a vrkgame-server this test starts
// on loopback: two players in one lobby, each with the game's channel (its
// receive thread reading channel 0 beside the frame that pings and runs
// the connection update). While the peer answers, every period of 30 pings
// gives its figures with nothing lost; once the peer's receive thread
// stops, the 300th ping in a row without an answer reports the host lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "online/net_channel.h"
#include "rollback/peer_message.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace channel_ping_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Player {
  Player(const testsupport::VrkgameServerProcess& server, const fs::path& save, const std::string& name) {
    storefront::ServiceConfig config;
    config.address = server.address;
    config.fingerprint = server.fingerprint;
    config.persona_name = name;
    client = std::make_unique<storefront::Client>(storefront::MakeServiceBackend(config));
    client->Subscribe(storefront::kP2PSessionRequest, [this](const storefront::CallbackData& d) {
      client->AcceptP2PSessionWithUser(d.user_id);
    });
    fs::create_directories(save);
    storefront::Config c;
    c.save_dir = save.string();
    signed_in = client->Init(c) && Pump([&] { return client->friends().BLoggedOn(); }, 20000);
    channel = std::make_unique<NetChannel>(*client, nullptr, peers);
  }
  ~Player() {
    channel.reset();
    client->Shutdown();
  }
  bool Pump(const std::function<bool()>& done, int ms) { return testsupport::PumpCallbacks(*client, done, ms); }

  std::unique_ptr<storefront::Client> client;
  rollback::PeerTable peers;
  std::unique_ptr<NetChannel> channel;
  bool signed_in = false;
};

TEST(ChannelPingEndToEnd, FiguresPerThirtyThenASilentPeerIsLostAtThreeHundred) {
  const fs::path root = fs::temp_directory_path() / ("vrk-ping-e2e-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } cleanup{root};
  testsupport::VrkgameServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  Player a(server, root / "Ann", "Ann");
  Player b(server, root / "Ben", "Ben");
  ASSERT_TRUE(a.signed_in);
  ASSERT_TRUE(b.signed_in);
  storefront::CallbackData created;
  created.id = -1;
  a.client->OnCallResult(a.client->lobbies().CreateLobby(storefront::LobbyType::kPublic, 2),
                         [&](const storefront::CallbackData& d) { created = d; });
  ASSERT_TRUE(a.Pump([&] { return created.id != -1; }, 10000));
  ASSERT_EQ(created.result, storefront::kResultOk);
  storefront::CallbackData joined;
  joined.id = -1;
  b.client->OnCallResult(b.client->lobbies().JoinLobby(created.lobby_id),
                         [&](const storefront::CallbackData& d) { joined = d; });
  ASSERT_TRUE(b.Pump([&] { return joined.id != -1; }, 10000));
  ASSERT_EQ(joined.value, storefront::kEnterSuccess);
  ASSERT_TRUE(a.Pump([&] { return a.client->lobbies().GetNumLobbyMembers(created.lobby_id) == 2; }, 10000));

  ASSERT_EQ(a.channel->StartReceiveThread(), 0);
  ASSERT_EQ(b.channel->StartReceiveThread(), 0);
  const uint64_t to_b = b.client->UserId();

  // One frame: the storefront's callbacks, a ping to the peer, the
  // connection update; a frame's pause for the answer to come back.
  auto frame = [&] {
    a.client->RunCallbacks();
    b.client->RunCallbacks();
    a.channel->SendPing(to_b);
    a.channel->UpdateNetworkConnection();
    b.channel->UpdateNetworkConnection();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // The first answer opens the peer path; then three periods answered, so
  // the last figures cover none of the pings sent before it opened.
  const auto first_end = Clock::now() + std::chrono::seconds(20);
  while (a.channel->ping_stats().no_answer != 0 || a.channel->ping_stats().average_us < 0) {
    ASSERT_LT(Clock::now(), first_end) << "the peer never answered";
    frame();
  }
  for (int f = 0; f < 90; ++f) frame();
  NetPingStats s = a.channel->ping_stats();
  EXPECT_EQ(s.loss_percent, 0) << "every ping of the last period was answered";
  EXPECT_GT(s.average_us, 0);
  EXPECT_LT(s.average_us, 999'999);
  EXPECT_GE(s.jitter_us, 0);
  EXPECT_FALSE(s.host_lost);

  // The peer goes silent: answers still on their way may come in, then
  // the 300th unanswered ping in a row is a lost host, and not before.
  b.channel->StopReceiveThread();
  // The last pings may still be unanswered when it stops: they count.
  const int32_t unanswered_at_stop = a.channel->ping_stats().no_answer;
  int32_t frames = 0;
  while (!a.channel->ping_stats().host_lost && frames < 600) {
    frame();
    ++frames;
  }
  s = a.channel->ping_stats();
  EXPECT_TRUE(s.host_lost);
  EXPECT_GE(frames + unanswered_at_stop, kChannelPingSilenceLimit) << "not before the 300th";
  EXPECT_LE(frames, kChannelPingSilenceLimit + 30) << "only answers already on their way may delay it";
  EXPECT_EQ(s.no_answer, kChannelPingSilenceLimit);
  EXPECT_EQ(s.loss_percent, 100) << "a whole period unanswered";
  a.channel->StopReceiveThread();
}

}  // namespace channel_ping_e2e
}  // namespace online

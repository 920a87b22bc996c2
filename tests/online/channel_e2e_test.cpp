// Channel 0 end to end through a vrkgame-server this test starts on
// loopback: three players in one lobby, each over a client of its own in
// this process, reach one another on the server's peer path. Every player
// keeps a member queue to each of the other two, with a receive thread of
// its own reading channel 0 beside the frame loop that pushes, ticks and
// pops; every packet a player sends is lost, sent twice or held back
// behind later ones, one in ten each. 10,000 payloads in all, each
// delivered once and in order. Then two of them swap a whole bulk block
// while a fifth of every packet is lost both ways.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/net_bulk_transfer.h"
#include "online/net_packet_queue.h"
#include "online/net_receive_control.h"
#include "online/peer_packet.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace channel_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The sending side of a poor network in front of the storefront's link:
// what it holds back goes out a few frames later, behind what followed.
class PoorLink : public PeerPacketLink {
 public:
  PoorLink(PeerPacketLink& inner, uint64_t seed) : inner_(inner), random_(seed | 1) {}
  uint64_t LocalId() const override { return inner_.LocalId(); }
  int32_t SendPeerPacket(uint64_t peer, const uint8_t* data, uint32_t length) override {
    if (data == nullptr) return kPeerSendNoData;
    std::lock_guard<std::mutex> lock(mutex_);
    ++sent_;
    if (Roll() < loss_) return kPeerSendOk;
    const int copies = Roll() < duplicate_ ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
      if (Roll() < reorder_) {
        held_.push_back(Held{peer, std::vector<uint8_t>(data, data + length), 1 + Roll() % 3});
      } else {
        inner_.SendPeerPacket(peer, data, length);
      }
    }
    return kPeerSendOk;
  }
  void Shape(int32_t loss, int32_t duplicate, int32_t reorder) {
    std::lock_guard<std::mutex> lock(mutex_);
    loss_ = loss;
    duplicate_ = duplicate;
    reorder_ = reorder;
  }
  // Once a frame.
  void Step() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < held_.size();) {
      if (--held_[i].frames <= 0) {
        inner_.SendPeerPacket(held_[i].to, held_[i].bytes.data(), static_cast<uint32_t>(held_[i].bytes.size()));
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  int32_t sent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }

 private:
  struct Held {
    uint64_t to;
    std::vector<uint8_t> bytes;
    int32_t frames;
  };
  int32_t Roll() {
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    return static_cast<int32_t>(((random_ * 2685821657736338717ull) >> 33) % 100);
  }
  PeerPacketLink& inner_;
  mutable std::mutex mutex_;
  uint64_t random_;
  int32_t loss_ = 0, duplicate_ = 0, reorder_ = 0;
  int32_t sent_ = 0;
  std::vector<Held> held_;
};

constexpr int32_t kPeers = 2;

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
    store_link = std::make_unique<StorefrontPeerLink>(*client);
    link = std::make_unique<PoorLink>(*store_link, std::hash<std::string>{}(name));
    bulk.Init(link.get());
  }
  ~Player() {
    receiver.Stop();
    client->Shutdown();
  }
  bool Pump(const std::function<bool()>& done, int ms) { return testsupport::PumpCallbacks(*client, done, ms); }
  // The receive thread: every channel-0 packet handed to the queue of its
  // sender or to the bulk transfer; anything else counted and dropped.
  void StartReceiving() {
    receiver.set_routine([this](NetReceiveThreadControl& control) {
      uint8_t buffer[kMaxGamePacketBytes];
      while (!control.IsStopRequested()) {
        uint64_t sender = 0;
        const uint32_t n = ReadPeerPacket(*client, &sender, buffer, sizeof buffer);
        if (n == 0) {
          std::this_thread::sleep_for(std::chrono::microseconds(500));
          continue;
        }
        PeerSource from;
        from.sender = sender;
        QueuePacketHeader h;
        BulkPacket b;
        bool taken = false;
        if (ParseQueuePacket(buffer, n, sender, &h) && h.queue_id == kMemberQueueId) {
          for (auto& q : queues) {
            if (h.kind == kPacketKindData ? q->OnData(from, h) : q->OnAck(from, h)) {
              taken = true;
              break;
            }
          }
        } else if (ParseBulkPacket(buffer, n, sender, &b)) {
          taken = b.kind == kPacketKindBulkChunk ? bulk.OnChunk(from, b) : bulk.OnAnswer(from, b);
        }
        if (!taken) ++dropped;
      }
    });
    receiver.SetEndpoints(0, kPeerRecordPort, kPeerRecordPort);
    ASSERT_EQ(receiver.Start(), 0);
  }

  std::unique_ptr<storefront::Client> client;
  std::unique_ptr<StorefrontPeerLink> store_link;
  std::unique_ptr<PoorLink> link;
  std::vector<std::unique_ptr<CNetPacketQueue>> queues;
  NetBulkTransfer bulk;
  NetReceiveThreadControl receiver;
  std::atomic<int32_t> dropped{0};
  bool signed_in = false;
};

TEST(ChannelEndToEnd, ThreePlayersDeliverEveryPayloadOnceInOrderAndSwapABulkBlock) {
  const fs::path root = fs::temp_directory_path() / ("vrk-channel-e2e-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // The folder goes however the case ends.
  struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } cleanup{root};
  {
    testsupport::VrkgameServerProcess server(root / "server");
    VRK_REQUIRE_SERVER(server);
    std::vector<std::unique_ptr<Player>> players;
    for (const char* name : {"Ann", "Ben", "Cy"}) {
      players.push_back(std::make_unique<Player>(server, root / name, name));
      ASSERT_TRUE(players.back()->signed_in) << name;
    }
    Player& host = *players[0];
    storefront::CallbackData created;
    created.id = -1;
    host.client->OnCallResult(host.client->lobbies().CreateLobby(storefront::LobbyType::kPublic, 4),
                              [&](const storefront::CallbackData& d) { created = d; });
    ASSERT_TRUE(host.Pump([&] { return created.id != -1; }, 10000));
    ASSERT_EQ(created.result, storefront::kResultOk);
    const uint64_t lobby = created.lobby_id;
    for (int i = 1; i < 3; ++i) {
      storefront::CallbackData joined;
      joined.id = -1;
      players[i]->client->OnCallResult(players[i]->client->lobbies().JoinLobby(lobby),
                                       [&](const storefront::CallbackData& d) { joined = d; });
      ASSERT_TRUE(players[i]->Pump([&] { return joined.id != -1; }, 10000));
      ASSERT_EQ(joined.value, storefront::kEnterSuccess);
    }
    for (auto& p : players) {
      ASSERT_TRUE(p->Pump([&] { return p->client->lobbies().GetNumLobbyMembers(lobby) == 3; }, 10000));
    }

    // Each player's queues, one per other player, in player order.
    std::vector<uint64_t> ids;
    for (auto& p : players) ids.push_back(p->client->UserId());
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (i == j) continue;
        auto q = std::make_unique<CNetPacketQueue>();
        q->Configure(kMemberQueueId, kMemberQueueSlotBytes, kMemberQueueResendTicks, players[i]->link.get());
        q->ResetForPeer(PeerInfoForId(ids[j]));
        players[i]->queues.push_back(std::move(q));
      }
      players[i]->link->Shape(10, 10, 10);
      players[i]->StartReceiving();
    }

    // 10,000 payloads over the six directions: [u16 type][u32 count]
    // [u64 sender] and a tail whose length varies with the count.
    constexpr uint32_t kPerDirection = 1667;
    uint32_t pushed[3][kPeers] = {}, popped[3][kPeers] = {};
    auto payload = [](uint64_t from, uint32_t n, uint8_t* out) {
      uint32_t len = 0;
      out[len++] = 0;
      out[len++] = 7;
      for (int s = 24; s >= 0; s -= 8) out[len++] = static_cast<uint8_t>(n >> s);
      for (int s = 56; s >= 0; s -= 8) out[len++] = static_cast<uint8_t>(from >> s);
      const uint32_t tail = n % 97;
      for (uint32_t k = 0; k < tail; ++k) out[len++] = static_cast<uint8_t>(n + k);
      return len;
    };
    bool in_order = true;
    const auto end = Clock::now() + std::chrono::seconds(120);
    auto all_done = [&] {
      for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < kPeers; ++k) {
          if (popped[i][k] < kPerDirection) return false;
        }
      }
      return true;
    };
    while (!all_done() && in_order && Clock::now() < end) {
      for (int i = 0; i < 3; ++i) {
        Player& p = *players[i];
        p.client->RunCallbacks();
        p.link->Step();
        for (int k = 0; k < kPeers; ++k) {
          CNetPacketQueue& q = *p.queues[k];
          // A frame's worth of messages, as the room sends them.
          for (int m = 0; m < 8 && pushed[i][k] < kPerDirection; ++m) {
            uint8_t out[kMemberQueueSlotBytes];
            const uint32_t len = payload(ids[i], pushed[i][k], out);
            if (!q.PushSend(out, len)) break;
            ++pushed[i][k];
          }
          q.TickResend();
          uint8_t got[kMemberQueueSlotBytes];
          int32_t n;
          const uint64_t from = q.peer().peer_id;
          while ((n = q.PopReceived(got, sizeof got)) >= 0) {
            uint8_t want[kMemberQueueSlotBytes];
            const uint32_t want_len = payload(from, popped[i][k], want);
            if (static_cast<uint32_t>(n) != want_len || std::memcmp(got, want, want_len) != 0) in_order = false;
            ++popped[i][k];
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(in_order) << "a payload came out of order, twice or changed";
    uint32_t total = 0;
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < kPeers; ++k) {
        EXPECT_EQ(popped[i][k], kPerDirection) << "player " << i << " from its peer " << k;
        total += popped[i][k];
      }
    }
    EXPECT_GE(total, 10000u);
    // Nothing more comes out: each once.
    for (auto& p : players) {
      uint8_t got[kMemberQueueSlotBytes];
      for (auto& q : p->queues) EXPECT_EQ(q->PopReceived(got, sizeof got), -1);
    }

    // The bulk block, Ann and Ben both ways at once, a fifth lost.
    Player& a = *players[0];
    Player& b = *players[1];
    for (auto* p : {&a, &b}) {
      p->link->Shape(20, 0, 0);
      p->bulk.ResetNetSendState();
      p->bulk.SetSessionNumber(3);
      p->bulk.SetSendSource();
      p->bulk.SetReceiveTarget();
    }
    a.bulk.SetPeer(PeerInfoForId(ids[1]));
    b.bulk.SetPeer(PeerInfoForId(ids[0]));
    for (uint32_t i = 0; i < kBulkBlockBytes; ++i) {
      a.bulk.send_block()[i] = static_cast<uint8_t>(i * 31 + 3);
      b.bulk.send_block()[i] = static_cast<uint8_t>(i * 17 + 11);
    }
    for (auto* p : {&a, &b}) p->bulk.StartReceive();
    for (auto* p : {&a, &b}) p->bulk.StartSend();
    const auto bulk_end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < bulk_end &&
           (a.bulk.send_state() == kBulkRunning || b.bulk.send_state() == kBulkRunning)) {
      for (auto* p : {&a, &b}) {
        p->client->RunCallbacks();
        p->link->Step();
        p->bulk.Tick();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(a.bulk.send_state(), kBulkDone);
    EXPECT_EQ(b.bulk.send_state(), kBulkDone);
    EXPECT_EQ(a.bulk.receive_state(), kBulkDone);
    EXPECT_EQ(b.bulk.receive_state(), kBulkDone);
    std::vector<uint8_t> got(kBulkBlockBytes);
    ASSERT_EQ(b.bulk.CopyReceived(got.data(), kBulkBlockBytes), kBulkBlockBytes);
    EXPECT_EQ(std::memcmp(got.data(), a.bulk.send_block(), kBulkBlockBytes), 0);
    ASSERT_EQ(a.bulk.CopyReceived(got.data(), kBulkBlockBytes), kBulkBlockBytes);
    EXPECT_EQ(std::memcmp(got.data(), b.bulk.send_block(), kBulkBlockBytes), 0);
    for (auto& p : players) p->receiver.Stop();
    players.clear();
  }
}

}  // namespace channel_e2e
}  // namespace online

// A test's own signed-in client of a vrkgame-server, over a save folder
// (its device key is the account a game over the same folder signs in
// with): it keeps and reads the account's online record and reads board
// rows, and the player-match rooms the service lists. And the earlier
// standing two accounts are given before their games meet (a member the
// lobby's scan cannot grade is never linked), and two accounts made
// friends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/leaderboards.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_record_store.h"
#include "online/online_standing.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/vrkgame_server_process.h"

namespace testsupport {

struct AccountClient {
  // An empty name keeps the account's own.
  AccountClient(const std::string& address, const std::string& fingerprint, const std::filesystem::path& save,
                const std::string& persona_name = "") {
    storefront::ServiceConfig config;
    config.address = address;
    config.fingerprint = fingerprint;
    config.persona_name = persona_name;
    client = std::make_unique<storefront::Client>(storefront::MakeServiceBackend(config));
    storefront::Config c;
    c.save_dir = save.string();
    signed_in = client->Init(c) && Pump([&] { return client->friends().BLoggedOn(); }, 20000);
    layer = std::make_unique<online::OnlineLayer>(*client);
    layer->set_wait_timeout_ms(10000);
  }
  AccountClient(const VrkgameServerProcess& server, const std::filesystem::path& save,
                const std::string& persona_name = "")
      : AccountClient(server.address, server.fingerprint, save, persona_name) {}
  ~AccountClient() {
    layer.reset();
    client->Shutdown();
  }
  AccountClient(const AccountClient&) = delete;
  AccountClient& operator=(const AccountClient&) = delete;

  bool Pump(const std::function<bool()>& done, int ms) { return PumpCallbacks(*client, done, ms); }
  int32_t Run(online::CNpCppWebApiBase& r) {
    if (!r.Start(layer.get())) return r.result();
    Pump([&] { return !r.Poll(); }, 30000);
    return r.result();
  }
  // The account's record as its cloud data.
  int32_t Store(const online::OnlinePlayerRecord& record) {
    online::OnlineRecordTransfer t;
    if (!t.StartUpload(layer.get(), record, client->ServerRealTime())) return t.result();
    Pump([&] { return !t.Poll(); }, 30000);
    return t.result();
  }
  // And read back; false when there is none or it is refused.
  bool Load(online::OnlinePlayerRecord* record) {
    online::OnlineRecordTransfer t;
    if (!t.StartDownload(layer.get())) return false;
    Pump([&] { return !t.Poll(); }, 30000);
    const std::vector<uint8_t> bytes = t.DownloadedBytes();
    return t.result() == online::kNpOk && !bytes.empty() && record->Deserialize(bytes.data(), bytes.size());
  }
  // The player-match rooms the service lists now: each one's lobby, its
  // owner's account and its members.
  struct ListedRoom {
    uint64_t lobby = 0;
    uint64_t owner = 0;
    int32_t members = 0;
  };
  std::vector<ListedRoom> PlayerMatchRooms() {
    storefront::Lobbies& lobbies = client->lobbies();
    lobbies.AddRequestLobbyListStringFilter("RoomSearchKey_RoomType", "PLAYER_MATCH",
                                            storefront::LobbyComparison::kEqual);
    lobbies.AddRequestLobbyListDistanceFilter(storefront::LobbyDistance::kWorldwide);
    int32_t found = -1;
    client->OnCallResult(lobbies.RequestLobbyList(), [&](const storefront::CallbackData& d) { found = d.value; });
    Pump([&] { return found >= 0; }, 20000);
    std::vector<ListedRoom> rooms;
    for (int32_t i = 0; i < found; ++i) {
      ListedRoom room;
      room.lobby = lobbies.GetLobbyByIndex(i);
      room.owner = std::strtoull(lobbies.GetLobbyData(room.lobby, "RoomPropertyKey_OwnerId").c_str(), nullptr, 10);
      room.members = lobbies.GetNumLobbyMembers(room.lobby);
      rooms.push_back(room);
    }
    return rooms;
  }
  online::LeaderboardRow BoardRowOf(int32_t board, uint64_t user) {
    online::CNpCppWebApiLeaderboardsGetRanking g;
    g.SetBoardId(board);
    g.RankingBuffer_SetUserList({user});
    g.RankingBuffer_Allocate(1);
    online::LeaderboardRow row;
    if (Run(g) == online::kNpOk && !g.Rows().empty()) row = g.Rows()[0];
    g.Terminate();
    return row;
  }
  std::unique_ptr<storefront::Client> client;
  std::unique_ptr<online::OnlineLayer> layer;
  bool signed_in = false;
};

class AnyGameData : public online::StandingGameData {
 public:
  bool GetCustomColorEntry(int32_t, int32_t, int32_t[online::kColourWords]) override { return false; }
  bool IsCharaSelectable(int32_t) override { return true; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  void UnlockItemsByPoints(int32_t, int32_t) override {}
  uint32_t LocalPanelFigure(int32_t) override { return 0; }
};

// The standing a player earned before: class 8 (a rank match between two
// such players is rated), and with every character twelve rated games at
// 1600 and 20,000 ranking points.
inline std::unique_ptr<online::OnlinePlayerRecord> EarlierStanding(uint64_t id, const std::string& name) {
  using namespace online;
  auto own = std::make_unique<OnlinePlayerRecord>();
  own->ResetStats();
  own->SetClass(8, 1, 50);
  for (int32_t c = 0; c < kNetCharas; ++c) {
    own->entries[c].w[kWGames] = 12;
    own->SetCharaRating(c, 1600);
    own->SetRankingPoints(c, 20000);
    own->entries[c].w[kWMatches + kEntryAll] = 12;
  }
  own->entries[kEntryAll].w[kWMatches + kEntryAll] = 12;
  AnyGameData data;
  LocalCardSettings card;
  card.user_id = id;
  card.name = name;
  BuildLocalSummary(card, &data, own.get());
  return own;
}

// Two accounts, signed in from save folders root/<prefix>0 and 1, keep
// their earlier standings on the server, named first and second. Called
// under ASSERT_NO_FATAL_FAILURE.
inline void GiveTwoAccountsEarlierStandings(const std::string& address, const std::string& fingerprint,
                                            const std::filesystem::path& root, const std::string& prefix,
                                            const char* first, const char* second) {
  for (int32_t k = 0; k < 2; ++k) {
    AccountClient p(address, fingerprint, root / (prefix + std::to_string(k)));
    ASSERT_TRUE(p.signed_in);
    ASSERT_EQ(p.Store(*EarlierStanding(p.client->UserId(), k == 0 ? first : second)), online::kNpOk);
  }
}
inline void GiveTwoAccountsEarlierStandings(const VrkgameServerProcess& server, const std::filesystem::path& root,
                                            const std::string& prefix, const char* first, const char* second) {
  GiveTwoAccountsEarlierStandings(server.address, server.fingerprint, root, prefix, first, second);
}

// The two accounts of the save folders, named as given, made friends on
// the service (each asks for the other).
inline bool MakeFriends(const std::string& address, const std::string& fingerprint, const std::string& a_dir,
                        const char* a_name, const std::string& b_dir, const char* b_name) {
  auto client = [&](const std::string& dir, const char* name) {
    storefront::ServiceConfig config;
    config.address = address;
    config.fingerprint = fingerprint;
    config.persona_name = name;
    auto c = std::make_unique<storefront::Client>(storefront::MakeServiceBackend(config));
    storefront::Config sc;
    sc.save_dir = dir;
    if (!c->Init(sc) || !PumpCallbacks(*c, [&] { return c->friends().BLoggedOn(); }, 20000))
      return std::unique_ptr<storefront::Client>();
    return c;
  };
  std::unique_ptr<storefront::Client> a = client(a_dir, a_name);
  std::unique_ptr<storefront::Client> b = client(b_dir, b_name);
  const bool made = a != nullptr && b != nullptr && a->friends().AddFriend(b->UserId()) &&
                    b->friends().AddFriend(a->UserId()) &&
                    PumpCallbacks(*a, [&] { return a->friends().GetFriendCount() == 1; }, 10000);
  if (a != nullptr) a->Shutdown();
  if (b != nullptr) b->Shutdown();
  return made;
}
inline bool MakeFriends(const VrkgameServerProcess& server, const std::string& a_dir, const char* a_name,
                        const std::string& b_dir, const char* b_name) {
  return MakeFriends(server.address, server.fingerprint, a_dir, a_name, b_dir, b_name);
}

}  // namespace testsupport

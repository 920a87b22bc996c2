// The room's calls out of its protocol as the network services answer
// them: the room's sounds and messages reach the services' host and shared
// dialog, its attribute refresh is the session's room property update (an
// offline session that this machine did not make refuses it, and the room
// fails as it must), the battle link is the host's, a member's direct link
// closes in the peer table, and the members counted are the session's.
#include "online/services_room_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_file.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "rollback/peer_message.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace services_room_host_test {
namespace {

struct Host : NetServicesHost {
  int32_t SetupLeaderboardRequests() override { return 0; }
  void CancelLeaderboardRequests() override {}
  void PlaySystemSound(int32_t cue) override { sounds.push_back(cue); }
  void OnCloudDataDownloaded(const std::vector<uint8_t>&, uint16_t) override {}
  void CloseRollbackSession() override {}
  int32_t RoomBattleLinkState() override { return link_state; }
  std::vector<int32_t> sounds;
  int32_t link_state = 0;
};

struct Machine {
  Machine() : client(storefront::MakeOfflineBackend()) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    network = std::make_unique<CNetwork>(*layer);
    services = std::make_unique<NetworkServices>(*network, host, &peers);
    core::SetDataRoot(GAME_DATA_ROOT);
    EXPECT_TRUE(services->dialog().NetDialogTable_Load());
  }
  ~Machine() {
    services.reset();
    network.reset();
    layer.reset();
    client.Shutdown();
  }
  // The local player in the session's member table, as a session joined
  // or made here has it.
  void AddMember(uint64_t id, bool self) {
    char name[kNameBlockBytes] = {};
    RoomMemberInfo info;
    info.user = CNpUserId::FromU64(id);
    SessionMemberTable& table = network->session().table();
    if (self) table.SetSelf(info, name);
    ASSERT_TRUE(table.Add(info, name));
  }
  storefront::Client client;
  Host host;
  rollback::PeerTable peers;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<NetworkServices> services;
};

TEST(ServicesRoomHost, TheRoomsSoundsDialogLinkPeersAndMembersAreTheServices) {
  Machine m;
  ServicesRoomHost& host = m.services->room_host();
  host.PlaySound(kRoomSoundNotice);
  EXPECT_EQ(m.host.sounds, std::vector<int32_t>{kRoomSoundNotice});

  host.OpenNetworkDialog(kRoomDrainMessage, 7);
  EXPECT_TRUE(m.services->dialog().IsActive());
  EXPECT_EQ(m.services->dialog().current_message(), kRoomDrainMessage);
  EXPECT_EQ(m.services->dialog().layer(), 7);

  m.host.link_state = kBattleLinkFailed;
  EXPECT_EQ(host.BattleLinkState(), kBattleLinkFailed);
  m.host.link_state = kBattleLinkInSession;
  EXPECT_EQ(host.BattleLinkState(), kBattleLinkInSession);

  constexpr uint64_t kMember = 0x0110000100000E02ull;
  const int32_t entry = m.peers.FindOrAdd(kMember);
  ASSERT_GE(entry, 0);
  EXPECT_EQ(m.peers.entry(entry).closed, 0);
  host.ClosePeerLink(kMember);
  EXPECT_EQ(m.peers.entry(entry).closed, 1);

  EXPECT_EQ(host.SessionMemberCount(), 0);
  m.AddMember(m.client.UserId(), true);
  m.AddMember(kMember, false);
  EXPECT_EQ(host.SessionMemberCount(), 2);
}

TEST(ServicesRoomHost, TheMembersPropertyIsEachSlotsIdAndCharacterBigEndian) {
  CNetMemberId ids[kRoomSlots];
  int32_t characters[kRoomSlots];
  for (int32_t& c : characters) c = -1;
  const int32_t words[kColourWords] = {0x0102, 3, 4, 5, 6, 0x7FFF};
  ids[0].Set(44, words);
  characters[0] = 12;
  ids[1].Set(2, words);
  characters[1] = 0;
  uint8_t out[kRoomMembersPropertyBytes + 1];
  ASSERT_EQ(WriteRoomMembersProperty(ids, characters, out, sizeof out), kRoomMembersPropertyBytes);
  const std::vector<uint8_t> first(out, out + 16);
  EXPECT_EQ(first, (std::vector<uint8_t>{0, 44, 0x01, 0x02, 0, 3, 0, 4, 0, 5, 0, 6, 0x7F, 0xFF, 0, 12}));
  // A free slot: no colour, no character.
  EXPECT_EQ(out[16 * 2 + 14], 0xFF);
  EXPECT_EQ(out[16 * 2 + 15], 0xFF);
  EXPECT_EQ(WriteRoomMembersProperty(ids, characters, out, kRoomMembersPropertyBytes - 1), 0u);
}

TEST(ServicesRoomHost, ARefreshTheSessionCannotTakeFailsTheRoomThatWaitsForIt) {
  Machine m;
  m.AddMember(m.client.UserId(), true);
  RoomLayer& room = m.services->room();
  ASSERT_TRUE(room.OpenAsOwner(2));
  ASSERT_EQ(room.phase(), kRoomPhaseIdle);
  // The rest press is the room's own notice sound, through the host.
  RoomPadInput rest;
  rest.rest = true;
  room.StepPlayerPad(rest);
  EXPECT_EQ(m.host.sounds, std::vector<int32_t>{kRoomSoundNotice});
  // No game session was made here: the room property update refuses to
  // start, and a room waiting on it gives up with the refresh's error.
  room.EnterAttributeWait();
  EXPECT_EQ(room.phase(), kRoomPhaseFailed);
  EXPECT_EQ(room.error_code(), kRoomErrorAttributes);
  EXPECT_EQ(m.services->room_host().refresh().state(), RoomPropertyTask::kFailed);
  EXPECT_EQ(m.services->room_host().refresh().result(), kTaskCannotStart);
  EXPECT_EQ(m.services->room_host().last_members_property().size(), kRoomMembersPropertyBytes);
}

}  // namespace
}  // namespace services_room_host_test
}  // namespace online

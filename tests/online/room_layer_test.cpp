// A player-match room on three machines over the in-process hub: the join
// handshake, the receive pass and the member information exchange, what a
// room does with a member that goes, and with messages and join packets
// from the wrong sender.
#include "online/room_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <memory>
#include <vector>

#include "online/net_channel.h"
#include "online/online_hooks.h"
#include "online/online_state.h"
#include "online/room_launch.h"
#include "online/room_sets.h"
#include "online/select_pick_message.h"
#include "rollback/peer_message.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace room_layer_test {
namespace {

constexpr uint64_t kOwner = 0x0110000100000D01ull;
constexpr uint64_t kGuest1 = 0x0110000100000D02ull;
constexpr uint64_t kGuest2 = 0x0110000100000D03ull;
constexpr uint64_t kIds[3] = {kOwner, kGuest1, kGuest2};

// The session tasks, dialog and sounds as a room sees them.
struct FakeHost : RoomHost {
  bool StartAttributeRefresh(const CNetMemberId (&ids)[kRoomSlots], const int32_t (&characters)[kRoomSlots]) override {
    ++starts;
    for (int32_t s = 0; s < kRoomSlots; ++s) {
      last_ids[s] = ids[s];
      last_characters[s] = characters[s];
    }
    running = start_ok;
    return start_ok;
  }
  bool PollAttributeRefresh() override { return running && --frames_left > 0; }
  int32_t AttributeRefreshResult() override { return result; }
  void ClearAttributeRefresh() override {
    running = false;
    ++clears;
  }
  void OpenNetworkDialog(int32_t message, int32_t argument) override { dialogs.push_back({message, argument}); }
  void PlaySound(int32_t id) override { sounds.push_back(id); }
  int32_t BattleLinkState() override { return link_state; }
  bool BeginBattleLink(int32_t side, uint64_t opponent, uint32_t serial) override {
    links.push_back({side, opponent, serial});
    return link_ok;
  }
  void ClosePeerLink(uint64_t member) override { closed_links.push_back(member); }
  int32_t SessionMemberCount() override { return session_members; }

  bool start_ok = true;
  bool running = false;
  int32_t frames_left = 3;
  int32_t result = 0;
  int32_t starts = 0;
  int32_t clears = 0;
  CNetMemberId last_ids[kRoomSlots];
  int32_t last_characters[kRoomSlots] = {};
  std::vector<std::pair<int32_t, int32_t>> dialogs;
  std::vector<int32_t> sounds;
  int32_t link_state = kBattleLinkInSession;
  struct Link {
    int32_t side;
    uint64_t opponent;
    uint32_t serial;
  };
  std::vector<Link> links;
  bool link_ok = true;
  std::vector<uint64_t> closed_links;
  int32_t session_members = 3;
};

// The fighters a room's picks are checked against: 0 to 29.
struct FighterCheck : SelectPickCheck {
  bool IsFighter(int32_t chara) override { return chara >= 0 && chara < 30; }
};

struct Machine {
  Machine(storefront::LocalHub& hub, uint64_t own_id) : id(own_id), client(hub.MakeBackend(own_id)) {
    EXPECT_TRUE(client.Init({}));
    channel = std::make_unique<NetChannel>(client, nullptr, peers);
    channel->receive().set_sleep([] {});
    char name[kNameBlockBytes] = {};
    RoomMemberInfo self;
    self.user = CNpUserId::FromU64(id);
    members.Add(self, name);
    members.SetSelf(self, name);
    for (uint64_t other : kIds) {
      if (other != id) AddLive(other);
    }
    profile.grade = 3;
    profile.value1 = static_cast<uint32_t>(id & 0xFF);
    profile.value2 = 1;
    std::snprintf(profile.name, sizeof profile.name, "player %llx", static_cast<unsigned long long>(id & 0xFFF));
    for (int i = 0; i < 9; ++i) profile.item_values[i] = static_cast<uint32_t>((id & 0xF) * 100 + i);
    selection.valid = 1;
    selection.chara = static_cast<int32_t>(id & 0xF);
    selection.colour = 1;
    RoomProviders p;
    p.host = &host;
    p.hold = [this] { return hold; };
    p.skip_load = [this] { return skip_load; };
    p.members = &members;
    p.link = &channel->link();
    p.local_id = id;
    p.local_profile = [this] { return profile; };
    p.local_selection = [this] { return selection; };
    p.refused = [this](uint64_t who) { return who == refused_id; };
    p.member_lost = [this](uint64_t who, uint64_t) { lost.push_back(who); };
    p.remove_member = [this](uint64_t who, uint64_t) { removed_ids.push_back(who); };
    p.removed = [this] { return removed_here; };
    p.leave_session = [this](int32_t reason) { left_reason = reason; };
    p.record_member_cloud = [this](uint64_t who) { cloud_writes.push_back(who); };
    p.other_message = [this](uint16_t, const uint8_t* m, size_t) { other_types.push_back(m[0] << 8 | m[1]); };
    p.set_local_selection = [this](const VsSelectEntry& e) { selection = e; };
    p.member_id = [this](int32_t i) { return ids[i]; };
    p.set_member_id = [this](int32_t i, const CNetMemberId& id) { ids[i] = id; };
    p.rebuild_rating = [this] { ++rating_rebuilds; };
    // Each machine's room keeps its two words where this machine's battle
    // hooks would read them.
    p.words = {&phase_word, &session_word, &member_list};
    room = std::make_unique<RoomLayer>(std::move(p));
    room->set_pick_check(&check);
    channel->AttachRoom(room.get());
  }
  ~Machine() {
    channel->AttachRoom(nullptr);
    room.reset();
    channel.reset();
    client.Shutdown();
  }
  void AddLive(uint64_t other) {
    char name[kNameBlockBytes] = {};
    RoomMemberInfo info;
    info.user = CNpUserId::FromU64(other);
    ASSERT_TRUE(members.Add(info, name));
    SessionMemberInfo& m = members.members()[members.FindById(other)];
    m.peer.state = kPeerConnected;
    m.peer.line.ready = true;
  }
  // Reads everything waiting and throws it away: lost packets.
  void DropAll() {
    uint8_t buf[kReceiveBufferBytes];
    uint64_t from = 0;
    while (ReadPeerPacket(client, &from, buf, sizeof buf) != 0) {
    }
  }
  void PollAll() {
    while (channel->receive().PollOnce()) {
    }
  }
  // A raw room message from this machine to slot s.
  bool Push(uint16_t s, std::vector<uint8_t> bytes) { return room->SendToSlot(s, bytes.data(), bytes.size()); }

  uint64_t id;
  FighterCheck check;
  FakeHost host;
  bool hold = false;
  bool skip_load = false;
  storefront::Client client;
  rollback::PeerTable peers;
  std::unique_ptr<NetChannel> channel;
  SessionMemberTable members;
  NetRoomMemberInfo profile;
  VsSelectEntry selection;
  uint64_t refused_id = 0;
  std::vector<uint64_t> lost;
  std::vector<uint64_t> removed_ids;
  bool removed_here = false;
  std::vector<uint64_t> cloud_writes;
  std::vector<int32_t> other_types;
  int32_t left_reason = 0;
  CNetMemberId ids[kNetEntries];
  int32_t rating_rebuilds = 0;
  int32_t phase_word = -99;
  int32_t session_word = -99;
  NetRoomState member_list;
  std::unique_ptr<RoomLayer> room;
};

struct Room {
  Room() {
    for (uint64_t id : kIds) machines.push_back(std::make_unique<Machine>(hub, id));
    for (auto& a : machines) {
      for (uint64_t id : kIds) {
        if (id != a->id) a->client.AcceptP2PSessionWithUser(id);
      }
    }
  }
  Machine& owner() { return *machines[0]; }
  Machine& guest1() { return *machines[1]; }
  Machine& guest2() { return *machines[2]; }
  void Frames(int n) {
    for (int f = 0; f < n; ++f) {
      for (auto& m : machines) m->PollAll();
      for (auto& m : machines) m->room->UpdateFrame();
    }
  }
  // The owner opens a room of three and both guests join it.
  void Fill() {
    ASSERT_TRUE(owner().room->OpenAsOwner(3));
    ASSERT_TRUE(guest1().room->JoinAsGuest(kOwner, 3));
    Frames(20);
    ASSERT_TRUE(guest2().room->JoinAsGuest(kOwner, 3));
    Frames(30);
  }
  storefront::LocalHub hub;
  std::vector<std::unique_ptr<Machine>> machines;
};

TEST(RoomLayer, AnOwnerAndTwoGuestsReachTheIdleRoomInSlotsZeroToTwoWithEqualOrders) {
  Room room;
  room.Fill();
  const std::vector<uint16_t> order{0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    RoomLayer& r = *room.machines[i]->room;
    EXPECT_EQ(r.phase(), kRoomPhaseIdle) << "machine " << i << " error " << r.error_code();
    EXPECT_EQ(r.local_index(), i);
    EXPECT_EQ(r.owner_index(), 0);
    EXPECT_EQ(r.member_order(), order) << "machine " << i;
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(r.link_state(s), kRoomMemberConnected) << "machine " << i << " slot " << s;
      // Every machine holds every member's information, names included.
      const NetRoomMemberInfo info = r.member_info(s);
      EXPECT_EQ(info.state, 3) << "machine " << i << " slot " << s;
      EXPECT_STREQ(info.name, room.machines[s]->profile.name) << "machine " << i << " slot " << s;
      EXPECT_EQ(info.value3, 5u);
      EXPECT_EQ(r.selection(s).chara, room.machines[s]->selection.chara) << "machine " << i << " slot " << s;
    }
    EXPECT_EQ(r.counters().wrong_sender, 0);
    EXPECT_EQ(r.counters().malformed, 0);
    EXPECT_EQ(r.request_pairs(), 0) << "every ask answered";
  }
  // The owner admitted both guests; each guest knows itself admitted.
  EXPECT_TRUE(room.owner().room->slot(1).admitted);
  EXPECT_TRUE(room.owner().room->slot(2).admitted);
  EXPECT_TRUE(room.guest1().room->slot(1).admitted);
  EXPECT_TRUE(room.guest2().room->slot(2).admitted);
  // Every link that came up in a room of more than two was recorded; the
  // first one went out at once in a report, the second waits for the next.
  EXPECT_EQ(room.owner().room->recent_players().reports(), 1);
  EXPECT_EQ(room.owner().room->recent_count(), 1);
  EXPECT_EQ(room.owner().room->recent_players().entry(0).user_id, kGuest2);
  EXPECT_EQ(room.guest1().room->recent_count(), 1);
  // The owner queued a cloud write for each joining member.
  EXPECT_EQ(room.owner().cloud_writes, (std::vector<uint64_t>{kGuest1, kGuest2}));
}

// What the owner set of its watchers' view goes with the room's settings
// to every guest it admits; a room that set nothing offers nothing.
TEST(RoomLayer, TheOwnersWatchModeReachesEveryGuestItAdmits) {
  for (const bool set : {true, false}) {
    SCOPED_TRACE(set);
    Room room;
    ASSERT_TRUE(room.owner().room->OpenAsOwner(3));
    if (set) room.owner().room->set_watch_mode(kRoomWatchInputDisplay);
    ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 3));
    room.Frames(20);
    ASSERT_TRUE(room.guest2().room->JoinAsGuest(kOwner, 3));
    room.Frames(30);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(room.machines[i]->room->phase(), kRoomPhaseIdle) << i;
      EXPECT_EQ(room.machines[i]->room->room_settings().words[kRoomRuleWordWatch] == kRoomWatchInputDisplay, set)
          << i;
    }
    EXPECT_EQ(room.guest2().room->counters().malformed, 0);
  }
}

TEST(RoomLayer, AnAnnouncementTheOwnersQueueRefusedGoesOutOnceItsLinkIsUp) {
  Room room;
  // The guest's session has the owner as a member whose peer link is not
  // up yet: the owner's member queue here takes nothing.
  Machine& guest = room.guest1();
  SessionMemberInfo& owner_record = guest.members.members()[guest.members.FindById(kOwner)];
  owner_record.peer.state = kPeerNone;
  owner_record.peer.line.ready = false;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(3));
  ASSERT_TRUE(guest.room->JoinAsGuest(kOwner, 3));
  room.Frames(20);
  // The answer came over the join packets; the announcement could not go.
  EXPECT_EQ(guest.room->phase(), kRoomPhaseAnnounced);
  EXPECT_EQ(guest.room->local_index(), 1);
  EXPECT_EQ(room.owner().room->member_order(), (std::vector<uint16_t>{0}));
  owner_record.peer.state = kPeerConnected;
  owner_record.peer.line.ready = true;
  room.Frames(30);
  EXPECT_EQ(guest.room->phase(), kRoomPhaseIdle) << guest.room->error_code();
  EXPECT_EQ(room.owner().room->member_order(), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(guest.room->member_order(), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(room.owner().room->slot(1).step, 3);
}

TEST(RoomLayer, ALostJoinAnswerIsGivenAgainWithTheSameSlotAndARefusedJoinFails) {
  Room room;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(3));
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 3));
  // Frame 1 sends the request, frame 2 answers it; the answer is lost.
  room.Frames(2);
  room.guest1().DropAll();
  room.Frames(5);
  EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseJoinSent);
  room.Frames(80);
  EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseIdle);
  EXPECT_EQ(room.guest1().room->local_index(), 1);
  EXPECT_EQ(room.owner().room->member_order(), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(room.owner().room->counters().join_dropped, 0);

  room.owner().refused_id = kGuest2;
  ASSERT_TRUE(room.guest2().room->JoinAsGuest(kOwner, 3));
  room.Frames(5);
  EXPECT_EQ(room.guest2().room->phase(), kRoomPhaseFailed);
  EXPECT_EQ(room.guest2().room->error_code(), kRoomErrorRefused);
  EXPECT_EQ(room.owner().room->link_state(2), kRoomMemberFree) << "a refused member takes no slot";
}

TEST(RoomLayer, AFullRoomGivesNoAnswerAndTheGuestGivesUpAfterTenResends) {
  Room room;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(2));
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 2));
  room.Frames(20);
  ASSERT_EQ(room.guest1().room->phase(), kRoomPhaseIdle);
  ASSERT_TRUE(room.guest2().room->JoinAsGuest(kOwner, 2));
  int frames = 0;
  while (room.guest2().room->phase() == kRoomPhaseJoinSent || frames == 0) {
    room.Frames(1);
    if (++frames > 2000) break;
  }
  EXPECT_EQ(room.guest2().room->error_code(), kRoomErrorJoin);
  // A room that failed is not up: its battle reads no room session.
  EXPECT_EQ(room.guest2().session_word, 0);
  EXPECT_EQ(room.guest2().phase_word, kRoomPhaseFailed);
  // The first request and ten resends, 60 frames apart.
  EXPECT_EQ(frames, 1 + 11 * 60);
  EXPECT_EQ(room.owner().room->counters().join_dropped, 11);
  // A room of two records nobody.
  EXPECT_EQ(room.owner().room->recent_count(), 0);
}

TEST(RoomLayer, TheOwnersOwnStepHoldsFromTheNextPassAndAFlaggedStepKeepsSteps) {
  Room room;
  room.Fill();
  RoomLayer& owner = *room.owner().room;
  EXPECT_FALSE(owner.SetMemberStep(2, false));
  EXPECT_EQ(owner.slot(0).step, 3) << "not at once";
  room.Frames(1);
  EXPECT_EQ(owner.slot(0).step, 2);
  // Guests are still at 3: no agreement yet.
  EXPECT_FALSE(owner.SetMemberStep(2, false));
  EXPECT_TRUE(room.guest1().room->SetMemberStep(2, false) == false);
  EXPECT_FALSE(room.guest2().room->SetMemberStep(2, false));
  room.Frames(2);
  EXPECT_EQ(owner.slot(1).step, 2);
  EXPECT_EQ(owner.slot(2).step, 2);
  EXPECT_TRUE(owner.SetMemberStep(2, false)) << "every admitted member at 2";
  room.Frames(2);
  EXPECT_TRUE(room.guest1().room->SetMemberStep(2, false)) << "the guest sees the owner's step";

  // A pending step travels with the flag set: the steps stay.
  EXPECT_FALSE(owner.SetMemberStep(4, true));
  room.Frames(1);
  EXPECT_EQ(owner.pending_step(), 4);
  EXPECT_EQ(owner.slot(0).step, 2);
}

TEST(RoomLayer, TheProfileSendClampsWhatTheOwnerCannotShow) {
  Room room;
  room.guest1().profile.grade = 12;
  room.guest1().profile.value2 = 7;
  room.guest1().profile.words[0] = static_cast<uint16_t>(-5);
  room.guest1().profile.words[1] = 9;
  room.Fill();
  const NetRoomMemberInfo seen = room.owner().room->member_info(1);
  EXPECT_EQ(seen.state, 3);
  EXPECT_EQ(seen.grade, 0);
  EXPECT_EQ(seen.value2, 0u);
  EXPECT_EQ(seen.words[0], 0);
  EXPECT_EQ(seen.words[1], 9);
  // Guest 2 got guest 1's entry forwarded as the owner holds it.
  EXPECT_EQ(room.guest2().room->member_info(1).grade, 0);
}

TEST(RoomLayer, HostileRoomMessagesAreDroppedAndCounted) {
  Room room;
  room.Fill();
  RoomLayer& g1 = *room.guest1().room;
  RoomLayer& owner = *room.owner().room;
  const RoomCounters before_g1 = g1.counters();
  const RoomCounters before_owner = owner.counters();

  // Guest 2 passes itself off as the owner to guest 1: a room status that
  // empties the room, and a close notice.
  RoomStatusMessage fake;
  for (int k = 0; k < kRoomSlots; ++k) fake.order[k] = fake.second[k] = kRoomNoSlot;
  uint8_t buf[kRoomMessageMax];
  size_t n = EncodeRoomStatus(fake, buf, sizeof buf);
  ASSERT_TRUE(room.guest2().Push(1, std::vector<uint8_t>(buf, buf + n)));
  ASSERT_TRUE(room.guest2().Push(1, {0, kRoomClose}));
  // Guest 2 sends the owner a profile naming guest 1's slot.
  RoomMemberProfile spoof;
  spoof.slot = 1;
  spoof.requested = 0;
  std::strcpy(spoof.info.name, "not guest one");
  n = EncodeRoomMemberProfile(spoof, buf, sizeof buf);
  ASSERT_TRUE(room.guest2().Push(0, std::vector<uint8_t>(buf, buf + n)));
  // A status block with 200 item bytes, to the owner.
  std::vector<uint8_t> n200(4 + 200 + 84, 0);
  n200[1] = kRoomReturnWithSelection;
  n200[3] = 200;
  ASSERT_TRUE(room.guest2().Push(0, n200));
  // The owner's own side: a status of slot 9 and settings one byte too long.
  std::vector<uint8_t> k9(6 + 84, 0);
  k9[1] = kRoomMemberStatusOf;
  k9[3] = 9;
  ASSERT_TRUE(room.owner().Push(1, k9));
  std::vector<uint8_t> long114(kRoomMessageMax, 0);
  long114[1] = kRoomSettings;
  long114[10] = 0x01, long114[11] = 0xE6;  // 486 bytes said, 485 follow
  ASSERT_TRUE(room.owner().Push(1, long114));
  // And a type the room never takes.
  ASSERT_TRUE(room.guest2().Push(0, {0, 102}));
  room.Frames(3);

  EXPECT_EQ(g1.counters().wrong_sender - before_g1.wrong_sender, 2) << "status and close from a guest";
  EXPECT_EQ(g1.counters().malformed - before_g1.malformed, 2) << "slot 9, long settings";
  EXPECT_EQ(owner.counters().wrong_sender - before_owner.wrong_sender, 1) << "a profile for another slot";
  EXPECT_EQ(owner.counters().malformed - before_owner.malformed, 1) << "200 item bytes";
  EXPECT_EQ(owner.counters().dropped_types - before_owner.dropped_types, 1);
  // Nothing changed.
  EXPECT_EQ(g1.member_order(), (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(g1.link_state(2), kRoomMemberConnected);
  EXPECT_STREQ(owner.member_info(1).name, room.guest1().profile.name);
  EXPECT_EQ(g1.phase(), kRoomPhaseIdle);
}

TEST(RoomLayer, JoinPacketsCountOnlyFromTheirRightfulSenders) {
  Room room;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(3));
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 3));
  room.Frames(1);
  ASSERT_EQ(room.guest1().room->phase(), kRoomPhaseJoinSent);
  // Guest 2 answers guest 1 as if it were the owner.
  uint8_t b[kRoomJoinResponseBytes];
  EncodeRoomJoinResponse(RoomJoinResponse{kJoinRefusedListed, kGuest2, 0, 1}, b);
  room.guest2().channel->link().SendPeerPacket(kGuest1, b, sizeof b);
  // A join request whose body names another machine than its sender.
  uint8_t j[kRoomJoinRequestBytes];
  EncodeRoomJoinRequest(RoomJoinRequest{kGuest1, kGuest1, 0}, j);
  room.guest2().channel->link().SendPeerPacket(kOwner, j, sizeof j);
  room.Frames(1);
  EXPECT_EQ(room.guest1().room->counters().join_dropped, 1);
  EXPECT_NE(room.guest1().room->phase(), kRoomPhaseFailed);
  EXPECT_GE(room.owner().channel->receive().counters().dropped, 1) << "the spoofed request never reached the room";
  room.Frames(20);
  EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseIdle);
  EXPECT_EQ(room.owner().room->member_order(), (std::vector<uint16_t>{0, 1}));

  // A slot outside the room from the owner itself, late, in the idle
  // phase: ignored.
  EncodeRoomJoinResponse(RoomJoinResponse{kJoinAccepted, kOwner, 0, 5}, b);
  room.owner().channel->link().SendPeerPacket(kGuest1, b, sizeof b);
  room.Frames(1);
  EXPECT_EQ(room.guest1().room->counters().join_dropped, 2);
  EXPECT_EQ(room.guest1().room->local_index(), 1);
  // The owner's late second answer to a resent request, naming the slot
  // taken: dropped without a count, and nothing changes.
  EncodeRoomJoinResponse(RoomJoinResponse{kJoinAccepted, kOwner, 0, 1}, b);
  room.owner().channel->link().SendPeerPacket(kGuest1, b, sizeof b);
  room.Frames(1);
  EXPECT_EQ(room.guest1().room->counters().join_dropped, 2);
  EXPECT_EQ(room.guest1().room->local_index(), 1);
  EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseIdle);
  // From anyone else it still counts.
  EncodeRoomJoinResponse(RoomJoinResponse{kJoinAccepted, kGuest2, 0, 1}, b);
  room.guest2().channel->link().SendPeerPacket(kGuest1, b, sizeof b);
  room.Frames(1);
  EXPECT_EQ(room.guest1().room->counters().join_dropped, 3);
}

// The owner's settings are the room's: a guest has them with the room's
// name, and the owner's change reaches every guest with a new version; a
// guest changes nothing.
TEST(RoomLayer, TheOwnersSettingsAndItsChangeReachEveryGuest) {
  Room room;
  room.Fill();
  CNetLobbyInfo info;
  std::snprintf(info.name, sizeof info.name, "%s", "evening room");
  info.words[15] = 2;
  room.owner().room->SetOwnSettings(info);
  EXPECT_FALSE(room.guest1().room->ChangeSettings(info)) << "a guest's change is nobody's";
  info.words[15] = 3;
  ASSERT_TRUE(room.owner().room->ChangeSettings(info));
  room.Frames(3);
  for (Machine* m : {&room.guest1(), &room.guest2()}) {
    EXPECT_EQ(m->room->room_settings().words[15], 3) << m->id;
    EXPECT_STREQ(m->room->room_settings().name, "evening room") << m->id;
    EXPECT_EQ(m->room->flow_flags().settings_serial, 1u) << m->id;
  }
  EXPECT_EQ(room.owner().room->room_settings().words[15], 3);
}

// A member's chosen message reaches every member of the room, the sender
// too, in the ring of the sender's slot.
TEST(RoomLayer, AChosenMessageGoesToEveryMemberAndBackToItsSender) {
  Room room;
  room.Fill();
  room.guest1().room->SendRoomChoice(2, 3);
  room.Frames(3);
  for (Machine* m : {&room.owner(), &room.guest1(), &room.guest2()}) {
    uint32_t value = 0, entry = 0;
    ASSERT_TRUE(m->room->TakeRoomChoice(1, &value, &entry)) << m->id;
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(entry, 3u);
    EXPECT_FALSE(m->room->TakeRoomChoice(1, &value, &entry)) << "once";
    EXPECT_FALSE(m->room->TakeRoomChoice(0, &value, &entry)) << "from the sender's slot only";
  }
}

// The owner offers its role to guest 2 alone: only the owner can, only to
// the member still in that slot, never to itself; a guest's forged offer is
// not taken, nor a second while the first is shown.
TEST(RoomLayer, TheOwnersOfferOfItsRoleReachesThatMemberAloneAndOnlyFromTheOwner) {
  Room room;
  room.Fill();
  EXPECT_FALSE(room.guest1().room->OfferOwnerRole(2, kGuest2)) << "a guest offers nothing";
  EXPECT_FALSE(room.owner().room->OfferOwnerRole(0, kOwner)) << "nor the owner to itself";
  EXPECT_FALSE(room.owner().room->OfferOwnerRole(2, kGuest1)) << "the slot holds someone else";
  // A guest's word dressed as the offer: dropped by guest 1.
  const uint8_t forged[2] = {0, 123};
  ASSERT_TRUE(room.guest2().room->SendToSlot(1, forged, sizeof forged));
  room.Frames(3);
  EXPECT_EQ(room.guest1().room->owner_offer(), -1);
  ASSERT_TRUE(room.owner().room->OfferOwnerRole(2, kGuest2));
  room.Frames(3);
  EXPECT_EQ(room.guest2().room->owner_offer(), 0);
  EXPECT_EQ(room.guest1().room->owner_offer(), -1) << "to that member alone";
  EXPECT_EQ(room.owner().room->owner_offer(), -1) << "never looped back";
  // Shown until its notice is over; then the next offer counts again.
  room.guest2().room->EndOwnerOffer();
  EXPECT_EQ(room.guest2().room->owner_offer(), -1);
  ASSERT_TRUE(room.owner().room->OfferOwnerRole(1, kGuest1));
  room.Frames(3);
  EXPECT_EQ(room.guest1().room->owner_offer(), 0);
}

// The owner takes guest 2 out: only the owner can, only the member still in
// that slot, never itself. Guest 2 is told (the session's word), and its
// room ends with the removal once the word has come; asking to join again
// it is refused, while another player still gets a slot.
TEST(RoomLayer, ARemovedMemberIsToldAndItsNextJoinIsRefused) {
  Room room;
  room.Fill();
  ASSERT_EQ(room.owner().room->member_order(), (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_FALSE(room.guest1().room->RemoveMember(2, kGuest2)) << "a guest removes nobody";
  EXPECT_FALSE(room.owner().room->RemoveMember(0, kOwner)) << "nor the owner itself";
  EXPECT_FALSE(room.owner().room->RemoveMember(2, kGuest1)) << "the slot holds someone else";
  EXPECT_TRUE(room.owner().removed_ids.empty());
  ASSERT_TRUE(room.owner().room->RemoveMember(2, kGuest2));
  EXPECT_EQ(room.owner().removed_ids, (std::vector<uint64_t>{kGuest2}));
  EXPECT_TRUE(room.owner().room->IsRefused(kGuest2));
  EXPECT_FALSE(room.owner().room->IsRefused(kGuest1));

  room.guest2().removed_here = true;
  room.Frames(1);
  EXPECT_EQ(room.guest2().room->phase(), kRoomPhaseFailed);
  EXPECT_EQ(room.guest2().room->error_code(), kRoomErrorRemoved);
  // The owner's own machine never takes that word for itself.
  room.owner().removed_here = true;
  room.Frames(1);
  EXPECT_EQ(room.owner().room->phase(), kRoomPhaseIdle);
  room.owner().removed_here = false;

  // Guest 2 leaves the session, and comes back asking for a slot.
  ASSERT_TRUE(room.owner().members.RemoveById(kGuest2));
  ASSERT_TRUE(room.guest1().members.RemoveById(kGuest2));
  room.Frames(3);
  ASSERT_EQ(room.owner().room->member_order(), (std::vector<uint16_t>{0, 1}));
  room.owner().AddLive(kGuest2);
  room.guest2().removed_here = false;
  ASSERT_TRUE(room.guest2().room->JoinAsGuest(kOwner, 3));
  room.Frames(5);
  EXPECT_EQ(room.guest2().room->phase(), kRoomPhaseFailed);
  EXPECT_EQ(room.guest2().room->error_code(), kRoomErrorRefused);
  EXPECT_EQ(room.owner().room->link_state(2), kRoomMemberFree);

  // A room made afresh forgets whom the last one refused.
  room.owner().room->ResetRoomState();
  EXPECT_FALSE(room.owner().room->IsRefused(kGuest2));
}

TEST(RoomLayer, AMemberThatLeavesTheSessionLeavesTheRoomEverywhere) {
  Room room;
  room.Fill();
  // Guest 2's session record goes on the owner's and guest 1's machines.
  ASSERT_TRUE(room.owner().members.RemoveById(kGuest2));
  ASSERT_TRUE(room.guest1().members.RemoveById(kGuest2));
  room.Frames(5);
  EXPECT_EQ(room.owner().lost, (std::vector<uint64_t>{kGuest2}));
  EXPECT_EQ(room.owner().room->link_state(2), kRoomMemberFree);
  EXPECT_EQ(room.owner().room->member_order(), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(room.owner().room->member_info(2).state, 0);
  EXPECT_EQ(room.guest1().room->member_order(), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(room.guest1().room->link_state(2), kRoomMemberFree);

  // The owner goes while guest 1 waits in the room: the room fails.
  ASSERT_TRUE(room.guest1().members.RemoveById(kOwner));
  room.Frames(3);
  EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseFailed);
  EXPECT_EQ(room.guest1().room->error_code(), kRoomErrorOwnerLost);
  EXPECT_EQ(room.guest1().left_reason, 0);
}

TEST(RoomLayer, PicksAndNoticesGoToTheOwnerAndComeBackToEveryone) {
  Room room;
  room.Fill();
  // Guest 1, player 2, picks for its side 1 and, a frame later, the
  // shared block. Guest 2 waits for a seat: its pick for side 1 is
  // refused.
  uint8_t buf[16];
  size_t n = EncodeRoomVsPick(RoomVsPick{0, 1, 6, 9, 0}, buf, sizeof buf);
  ASSERT_TRUE(room.guest2().room->SendToSlot(0, buf, n));
  room.Frames(3);
  EXPECT_EQ(room.owner().room->counters().refused_picks, 1);
  n = EncodeRoomVsPick(RoomVsPick{0, 1, 4, 5, 1}, buf, sizeof buf);
  ASSERT_TRUE(room.guest1().room->SendToSlot(0, buf, n));
  room.Frames(3);
  for (auto& m : room.machines) {
    const RoomVsBlock b = m->room->vs_block();
    EXPECT_EQ(b.side[1][0], 1);
    EXPECT_EQ(b.side[1][1], 4);
    EXPECT_EQ(b.side[1][2], 5);
  }
  n = EncodeRoomVsPick(RoomVsPick{1, 0, 7, 8, 0}, buf, sizeof buf);
  ASSERT_TRUE(room.guest1().room->SendToSlot(0, buf, n));
  room.Frames(3);
  EXPECT_EQ(room.guest2().room->vs_block().shared[1], 7);
  EXPECT_EQ(room.guest2().room->vs_block().shared[2], 8);

  // Guest 1 is player 2 (the owner is first in the order). It marks itself
  // ready and asks to rest: the owner answers both notices in one message
  // and tells the room.
  const RoomCounters before = room.guest1().room->counters();
  ASSERT_TRUE(room.guest1().Push(0, {0, kRoomSideNotice, 1}));
  ASSERT_TRUE(room.guest1().Push(0, {0, kRoomRestNotice}));
  room.Frames(3);
  EXPECT_EQ(room.guest1().room->counters().messages - before.messages, 2) << "the answer and a room status";
  EXPECT_EQ(room.owner().room->slot(1).notice_bits, 0u) << "answered";
  // A waiting member's side notice changes no side.
  ASSERT_TRUE(room.guest2().Push(0, {0, kRoomSideNotice, 1}));
  room.Frames(3);
  EXPECT_EQ(room.owner().room->slot(2).notice_bits, 0u);
  EXPECT_EQ(room.guest2().room->counters().wrong_sender, 0);
}

TEST(RoomLayer, APickChangedInTheIdleRoomReachesEveryoneButNotFromAReadyPlayer) {
  Room room;
  room.Fill();
  // Guest 2, in line, and the owner, player 1, pick again: the owner passes
  // each pick on, its own through its own queue.
  room.guest2().selection.chara = 12;
  ASSERT_TRUE(room.guest2().room->AnnounceSelection());
  room.owner().selection.chara = 11;
  ASSERT_TRUE(room.owner().room->AnnounceSelection());
  room.Frames(5);
  for (auto& m : room.machines) {
    EXPECT_EQ(m->room->selection(2).chara, 12) << std::hex << m->id;
    EXPECT_EQ(m->room->selection(0).chara, 11) << std::hex << m->id;
  }
  // Guest 1, player 2, readies: its pick stays the one it readied with.
  ASSERT_TRUE(room.guest1().Push(0, {0, kRoomSideNotice, 1}));
  room.Frames(5);
  ASSERT_TRUE(room.guest1().room->order().side_flag(1));
  const int32_t readied = room.guest1().selection.chara;
  room.guest1().selection.chara = 13;
  EXPECT_FALSE(room.guest1().room->AnnounceSelection());
  room.Frames(5);
  for (auto& m : room.machines) EXPECT_EQ(m->room->selection(1).chara, readied) << std::hex << m->id;
}

TEST(RoomLayer, TheRoomFillsWithTheReceiveThreadsRunning) {
  Room room;
  for (auto& m : room.machines) {
    m->channel->receive().set_sleep([] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
    ASSERT_EQ(m->channel->StartReceiveThread(), 0);
  }
  ASSERT_TRUE(room.owner().room->OpenAsOwner(3));
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 3));
  ASSERT_TRUE(room.guest2().room->JoinAsGuest(kOwner, 3));
  // Frames on this thread while the receive threads take every packet;
  // every guest resends until its answer comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto filled = [&] {
    for (auto& m : room.machines) {
      if (m->room->phase() != kRoomPhaseIdle || m->room->member_order().size() != 3) return false;
      for (int s = 0; s < 3; ++s) {
        if (m->room->member_info(s).state != 3) return false;
      }
    }
    return true;
  };
  while (!filled() && std::chrono::steady_clock::now() < deadline) {
    for (auto& m : room.machines) m->room->UpdateFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto& m : room.machines) m->channel->StopReceiveThread();
  ASSERT_TRUE(filled());
  EXPECT_EQ(room.guest1().room->member_order(), room.owner().room->member_order());
  EXPECT_EQ(room.guest2().room->member_order(), room.owner().room->member_order());
}

TEST(RoomLayer, AMemberRepeatingAnAskHoldsOnePlaceInTheOwnersList) {
  Room room;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(4));
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 4));
  room.Frames(20);
  ASSERT_EQ(room.guest1().room->phase(), kRoomPhaseIdle);
  ASSERT_EQ(room.owner().room->request_pairs(), 0);
  // Slot 3 holds nobody: an ask for it waits until somebody comes.
  RoomMemberProfile ask;
  ask.slot = 1;
  ask.requested = 3;
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomMemberProfile(ask, buf, sizeof buf);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(room.guest1().room->SendToSlot(0, buf, n));
  room.Frames(3);
  EXPECT_EQ(room.owner().room->request_pairs(), 1);
}

TEST(RoomLayer, NoticeMarksStayUpUntilTheOwnerAnswers) {
  Room room;
  room.Fill();
  RoomLayer& g1 = *room.guest1().room;
  g1.SendSideNotice(1);
  g1.SendRestNotice();
  EXPECT_TRUE(g1.side_notice_sent());
  EXPECT_TRUE(g1.rest_notice_sent());
  room.Frames(1);  // the owner reads both
  EXPECT_TRUE(g1.side_notice_sent()) << "no answer yet";
  room.Frames(1);
  EXPECT_FALSE(g1.side_notice_sent());
  EXPECT_FALSE(g1.rest_notice_sent());
  // The owner's own notices go round its receive ring.
  RoomLayer& owner = *room.owner().room;
  owner.SendSideNotice(0);
  EXPECT_TRUE(owner.side_notice_sent());
  room.Frames(1);
  EXPECT_FALSE(owner.side_notice_sent());
}

TEST(RoomLayer, TheInfoTableStartsFromTheOwnersOwnProfile) {
  Room room;
  room.Fill();
  room.owner().profile.value4 = 4242;
  room.owner().profile.table_value = 1600;
  room.owner().room->SendInfoTable();
  room.Frames(2);
  for (auto* g : {&room.guest1(), &room.guest2()}) {
    EXPECT_EQ(g->room->member_info(0).value4, 4242u);
    EXPECT_EQ(g->room->member_info(0).table_value, 1600u);
    EXPECT_STREQ(g->room->member_info(0).name, room.owner().profile.name) << "type 8 leaves names alone";
  }
  EXPECT_EQ(room.guest1().room->counters().malformed, 0);
}

TEST(RoomLayer, ACommittedSelectionIsTakenBackWithItsMemberIds) {
  Room room;
  Machine& g = room.guest1();
  RoomLayer& r = *g.room;
  // No pending selection: the marked ids still change and the hold rises.
  r.MarkPendingMemberId(7, 4);
  r.CommitPendingSelection();
  EXPECT_EQ(g.ids[7].number, 4);
  EXPECT_EQ(g.ids[7].valid, 1);
  EXPECT_TRUE(r.info_hold());
  EXPECT_EQ(g.selection.chara, 2);
  EXPECT_EQ(g.rating_rebuilds, 0);

  const int32_t no_words[kColourWords] = {};
  g.ids[5].Set(1, no_words);
  VsSelectEntry pending;
  pending.valid = 1;
  pending.chara = 9;
  pending.colour = 2;
  pending.option_bits = 77;  // not a leading field: it does not move
  r.SetPendingSelection(pending);
  r.MarkPendingMemberId(5, 3);
  r.CommitPendingSelection();
  EXPECT_EQ(g.selection.chara, 9);
  EXPECT_EQ(g.selection.option_bits, 0u);
  EXPECT_EQ(g.ids[5].number, 3);
  EXPECT_EQ(g.rating_rebuilds, 1);

  r.RevertLocalSelection();
  EXPECT_EQ(g.selection.chara, 2) << "the selection before the commit";
  EXPECT_EQ(g.ids[5].number, 1);
  EXPECT_FALSE(r.info_hold());
  EXPECT_EQ(g.rating_rebuilds, 2);
}

TEST(RecentPlayersTest, EachUserOnceAndAFullListDropsTheFirstWhoLeft) {
  RecentPlayers list;
  RecentPlayer a;
  a.user_id = 1;
  a.session_value = 7;
  EXPECT_TRUE(list.Add(a, nullptr));
  EXPECT_FALSE(list.Add(a, nullptr));
  EXPECT_EQ(list.count(), 1);
  RecentPlayer a_other_session = a;
  a_other_session.session_value = 8;
  EXPECT_TRUE(list.Add(a_other_session, nullptr));
  list.Clear();

  for (uint64_t id = 1; id <= 16; ++id) {
    RecentPlayer p;
    p.user_id = id;
    ASSERT_TRUE(list.Add(p, nullptr));
  }
  auto all_but_fifth = [](const RecentPlayer& p) { return p.user_id != 5; };
  RecentPlayer newcomer;
  newcomer.user_id = 99;
  EXPECT_TRUE(list.Add(newcomer, all_but_fifth));
  EXPECT_EQ(list.count(), 16);
  EXPECT_EQ(list.entry(4).user_id, 6u) << "the fifth went";
  EXPECT_EQ(list.entry(15).user_id, 99u) << "the newcomer at the end";
  // Everybody still here: a seventeenth is refused.
  RecentPlayer late;
  late.user_id = 100;
  EXPECT_FALSE(list.Add(late, [](const RecentPlayer&) { return true; }));
  EXPECT_EQ(list.entry(15).user_id, 99u);
}

TEST(RecentPlayersTest, AReportEveryFiftyFourHundredFramesOnceThereIsSomeone) {
  RecentPlayers list;
  for (int f = 0; f < 100; ++f) list.Tick();
  EXPECT_EQ(list.reports(), 0) << "nobody to report";
  RecentPlayer p;
  p.user_id = 3;
  list.Add(p, nullptr);
  list.Tick();
  EXPECT_EQ(list.reports(), 1);
  list.Tick();
  EXPECT_EQ(list.count(), 0) << "the reported users leave the list";
  EXPECT_EQ(list.report_wait(), kRecentReportFrames);
  list.Add(p, nullptr);
  for (int f = 0; f < kRecentReportFrames; ++f) list.Tick();
  EXPECT_EQ(list.reports(), 1);
  list.Tick();
  EXPECT_EQ(list.reports(), 2);
}

TEST(RoomLayer, TheOwnerRefreshesTheSessionAttributesFromEveryMembersSelection) {
  Room room;
  room.Fill();
  FakeHost& host = room.owner().host;
  ASSERT_GE(host.starts, 1);
  room.Frames(5);
  EXPECT_FALSE(room.owner().room->attribute_refresh_running());
  EXPECT_GE(host.clears, 1) << "an ended refresh is forgotten";
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(host.last_characters[s], static_cast<int32_t>(kIds[s] & 0xF)) << "slot " << s;
    EXPECT_EQ(host.last_ids[s].number, 1);
  }
  for (int s = 3; s < kRoomSlots; ++s) EXPECT_EQ(host.last_characters[s], -1);
  EXPECT_EQ(room.guest1().host.starts, 0) << "only the owner refreshes";

  // A member whose selection is unknown holds the refresh back.
  const int before = host.starts;
  room.guest2().selection.valid = 0;
  room.guest2().room->SendStartReply();
  room.Frames(3);
  EXPECT_EQ(host.starts, before);
  EXPECT_TRUE(room.owner().room->selection_changed());
  room.guest2().selection.valid = 1;
  room.guest2().room->SendStartReply();
  room.Frames(3);
  EXPECT_EQ(host.starts, before + 1);
}

TEST(RoomLayer, TheAttributeWaitEndsIdleOrFailsWithItsCode) {
  struct Case {
    bool start_ok;
    int32_t result;
    int32_t phase;
    int32_t error;
  };
  for (const Case& c : {Case{true, 0, kRoomPhaseIdle, 0}, Case{true, -5, kRoomPhaseFailed, kRoomErrorAttributes},
                        Case{false, 0, kRoomPhaseFailed, kRoomErrorAttributes}}) {
    Room room;
    ASSERT_TRUE(room.owner().room->OpenAsOwner(3));
    room.Frames(10);
    room.owner().host.start_ok = c.start_ok;
    room.owner().host.result = c.result;
    room.owner().host.frames_left = 5;
    room.owner().room->EnterAttributeWait();
    room.Frames(1);
    if (c.start_ok) {
      EXPECT_EQ(room.owner().room->phase(), kRoomPhaseAttributeWait);
    }
    room.Frames(8);
    EXPECT_EQ(room.owner().room->phase(), c.phase);
    EXPECT_EQ(room.owner().room->error_code(), c.error);
  }
}

TEST(RoomLayer, TheDrainCheckOpensTheDialogWhileAMemberOwesAnAcknowledgement) {
  Room room;
  room.Fill();
  room.Frames(10);
  EXPECT_TRUE(room.owner().room->CheckQueuesDrained(7));
  EXPECT_FALSE(room.owner().room->OthersOweAcknowledgements());
  EXPECT_TRUE(room.owner().host.dialogs.empty());
  EXPECT_TRUE(room.owner().room->QueuesBelowPressure());
  // Guest 2 loses everything the owner sends from here.
  ASSERT_TRUE(room.owner().Push(2, {0, kRoomSideNotice, 1}));
  room.guest2().DropAll();
  EXPECT_FALSE(room.owner().room->CheckQueuesDrained(7));
  EXPECT_EQ(room.owner().host.dialogs, (std::vector<std::pair<int32_t, int32_t>>{{kRoomDrainMessage, 7}}));
  // The same owing, asked without a dialog (the room's chat asks it), and
  // only of the one that sent: guest 2 owes nothing.
  EXPECT_TRUE(room.owner().room->OthersOweAcknowledgements());
  EXPECT_FALSE(room.guest1().room->OthersOweAcknowledgements());
  EXPECT_EQ(room.owner().host.dialogs.size(), 1u);
  // Forty unacknowledged messages are more than 60 % of the resend list.
  for (int i = 0; i < 40; ++i) room.owner().Push(2, {0, kRoomSideNotice, 1});
  EXPECT_FALSE(room.owner().room->QueuesBelowPressure());
}

TEST(RoomLayer, TheStartMarksAndEntryChecksFollowOwnershipAndOptionBits) {
  Room room;
  room.Fill();
  RoomLayer& owner = *room.owner().room;
  RoomLayer& guest = *room.guest1().room;
  owner.set_training_wait(true);
  owner.ResetStartMarks();
  EXPECT_FALSE(owner.training_wait());
  EXPECT_EQ(owner.start_marks(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  for (int s = 0; s < 3; ++s) EXPECT_EQ(owner.member_info(s).refresh, 1);
  owner.set_options(kRoomOptionOwner | kRoomOptionNoDefaults);
  room.owner().hold = true;
  owner.ResetStartMarks();
  EXPECT_EQ(owner.start_marks(), (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0}));
  guest.ResetStartMarks();
  EXPECT_EQ(guest.start_marks(), (std::vector<uint8_t>{1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0}));

  struct Case {
    uint32_t options;
    int32_t variant;
    bool extra, forced;
    bool owner_result, guest_result;
  };
  for (const Case& c : {Case{0, 0, false, false, true, false}, Case{0, 1, true, true, true, true},
                        Case{0, 2, true, false, false, false}, Case{kRoomOptionWaitOpen, 0, false, false, false, false},
                        Case{kRoomOptionWaitOpen, 1, false, false, true, false},
                        Case{kRoomOptionNoDefaults, 2, true, true, false, false}}) {
    owner.set_options(c.options);
    guest.set_options(c.options);
    EXPECT_EQ(owner.EntryCheck(c.variant, c.extra, c.forced), c.owner_result) << c.options << "/" << c.variant;
    EXPECT_EQ(guest.EntryCheck(c.variant, c.extra, c.forced), c.guest_result) << c.options << "/" << c.variant;
  }
}

TEST(RoomLayer, AnOwnerAwayFromTheRoomStillGathersThePendingStep) {
  Room room;
  room.Fill();
  RoomLayer& owner = *room.owner().room;
  owner.SetAsideFlags(0, false, true, true);
  room.Frames(3);
  EXPECT_TRUE(owner.slot(0).leaving) << "no pending step, nothing to gather";
  // A guest's step echo names the step to gather.
  const std::vector<uint8_t> echo{0, kRoomStepEcho, 0, 3};
  ASSERT_TRUE(room.guest1().Push(0, echo));
  room.Frames(4);
  EXPECT_EQ(owner.pending_step_mark(), 0) << "the agreement clears the mark";
  EXPECT_FALSE(owner.slot(0).leaving);
  EXPECT_FALSE(owner.slot(0).queued);
}

TEST(RoomLayer, TheLastMemberBackFromABattleLetsTheSeatsTurn) {
  Room room;
  room.Fill();
  for (auto& m : room.machines) m->room->SetMemberStep(4, false);
  room.Frames(3);
  for (auto& m : room.machines) m->room->SetMemberStep(4, false);
  room.Frames(3);
  EXPECT_TRUE(room.owner().room->order().IsBattleStatePresent());
  // The set ended with player 1 to give up the seat.
  room.owner().room->set_side_marks(1, 0);
  room.owner().room->set_rotation_pending(true);
  room.guest1().room->SetMemberStep(3, false);
  room.guest2().room->SetMemberStep(3, false);
  room.Frames(3);
  EXPECT_EQ(room.owner().room->rotations(), 0) << "the owner still plays";
  room.owner().room->SetMemberStep(3, false);
  room.Frames(4);
  EXPECT_EQ(room.owner().room->rotations(), 1);
  for (auto& m : room.machines) EXPECT_EQ(m->room->member_order(), (std::vector<uint16_t>{2, 1, 0}));
}

// A member back from a battle it stood out of withdraws: the owner takes
// it out of the battle's seats and answers, the others fight on; an owner
// that stood out hears its own withdrawal as received.
TEST(RoomLayer, AMemberWhoStoodOutOfABattleWithdrawsThroughTheOwner) {
  Room room;
  room.Fill();
  for (auto& m : room.machines) m->room->SetMemberStep(4, false);
  room.Frames(3);
  ASSERT_EQ(room.owner().room->slot(1).step, 4);
  ASSERT_TRUE(room.owner().room->slot(1).admitted);
  room.guest1().room->LeaveBattleFlow();
  EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseWithdrawn);
  room.Frames(3);
  EXPECT_EQ(room.owner().room->slot(1).step, 3);
  EXPECT_FALSE(room.owner().room->slot(1).admitted);
  EXPECT_EQ(room.guest1().room->slot(1).step, 3) << "the owner's answer came back";
  EXPECT_EQ(room.owner().room->slot(2).step, 4) << "the other guest fights on";
  EXPECT_EQ(room.owner().room->counters().wrong_sender, 0);
  room.owner().room->LeaveBattleFlow();
  EXPECT_EQ(room.owner().room->phase(), kRoomPhaseWithdrawn);
  room.Frames(3);
  EXPECT_EQ(room.owner().room->slot(0).step, 3);
}

TEST(RoomLayer, AMemberMessageGoesOnlyForTheRecordItsTagNames) {
  Room room;
  room.Fill();
  Machine& owner = room.owner();
  const uint16_t tag = owner.members.members()[owner.members.FindById(kGuest1)].generation;
  ASSERT_NE(tag, 0);
  owner.lost.clear();
  EXPECT_FALSE(owner.room->PostMemberMessage(1, 0));
  EXPECT_FALSE(owner.room->PostMemberMessage(1, static_cast<uint16_t>(tag + 1)));
  EXPECT_FALSE(owner.room->PostMemberMessage(9, tag));
  owner.hold = true;
  EXPECT_FALSE(owner.room->PostMemberMessage(1, tag));
  owner.hold = false;
  EXPECT_TRUE(owner.room->PostMemberMessage(1, tag));
  EXPECT_EQ(owner.lost, (std::vector<uint64_t>{kGuest1}));
}

// Both players press decide; the room settles.
void BothReady(Room& room) {
  RoomPadInput decide;
  decide.decide = true;
  const std::vector<uint16_t> order = room.owner().room->member_order();
  for (auto& m : room.machines) {
    const uint16_t local = m->room->local_index();
    if (local == order[0] || local == order[1]) m->room->StepPlayerPad(decide);
  }
  room.Frames(3);
}

void ExpectPhaseEverywhere(Room& room, int32_t phase, const char* what) {
  for (size_t i = 0; i < room.machines.size(); ++i) {
    RoomLayer& r = *room.machines[i]->room;
    EXPECT_EQ(r.phase(), phase) << what << ": machine " << i << " error " << r.error_code();
  }
}

// From the idle room to the running battle (phase 24).
void IntoBattle(Room& room) {
  BothReady(room);
  room.Frames(40);
  ExpectPhaseEverywhere(room, kRoomPhaseSetup, "set-up");
  for (auto& m : room.machines) m->room->SendReadyInState21();
  // The versus select moves on.
  for (auto& m : room.machines) m->room->SetPhase(kRoomPhaseStarting);
  room.Frames(20);
  ExpectPhaseEverywhere(room, kRoomPhaseBattle, "battle");
}

// Every machine's picks of both sides, as the owner's one block says them.
std::string PicksEverywhere(Room& room) {
  std::string all;
  for (auto& m : room.machines) {
    for (int32_t side = 0; side < 2; ++side) {
      SelectPick p;
      all += m->room->VsSidePick(side, &p) ? std::to_string(p.chara) + "/" + std::to_string(p.color) + "/" +
                                                 std::to_string(p.decided)
                                           : std::string("-");
      all += side == 0 ? " " : "; ";
    }
  }
  return all;
}

// Before the battle the two seated players pick on the versus select: each
// pick goes to the owner, whose one block reaches every machine, the
// watcher's too. The owner takes a side's pick only from its seat and
// within bounds, nothing after a side's final pick, and parts two final
// picks on one fighter in one colour by the order it heard them in.
TEST(RoomLayer, TheSeatedPlayersPicksReachEveryMachineAsTheOwnersOneBlock) {
  Room room;
  room.Fill();
  room.Frames(10);
  BothReady(room);
  room.Frames(40);
  ExpectPhaseEverywhere(room, kRoomPhaseSetup, "set-up");
  for (auto& m : room.machines) m->room->SendReadyInState21();
  EXPECT_EQ(PicksEverywhere(room), "- -; - -; - -; ") << "the battle start reset the block";
  // The owner is player 1 (side 0), guest 1 player 2 (side 1). The first
  // fighter in the first colour is a pick like any other, not the block's
  // reset.
  ASSERT_TRUE(room.owner().room->SendVsPick(0, SelectPick{0, 0, 0}));
  room.Frames(3);
  EXPECT_EQ(PicksEverywhere(room), "0/0/0 -; 0/0/0 -; 0/0/0 -; ");
  // Cursors move, one onto the random cell.
  ASSERT_TRUE(room.owner().room->SendVsPick(0, SelectPick{7, 0, 0}));
  ASSERT_TRUE(room.guest1().room->SendVsPick(1, SelectPick{kSelectPickRandomCell, 2, 0}));
  room.Frames(3);
  EXPECT_EQ(PicksEverywhere(room), "7/0/0 99/2/0; 7/0/0 99/2/0; 7/0/0 99/2/0; ");
  SelectPick agreed[2];
  EXPECT_FALSE(room.guest2().room->AgreedVsPicks(agreed));
  // Refused, each changing nothing: a watcher's pick, a player's for the
  // other side, a colour not offered, no such fighter, a decided word of
  // 2, the random cell as a final pick, no fighter at all.
  const RoomCounters before = room.owner().room->counters();
  struct Case {
    int machine;
    RoomVsPick pick;
  };
  // (The fighter byte is the fighter plus 1: 0 names none.)
  const Case refused[] = {
      {2, RoomVsPick{0, 1, 0, 3, 0}},  {1, RoomVsPick{0, 0, 0, 3, 0}},  {1, RoomVsPick{0, 1, 47, 3, 0}},
      {1, RoomVsPick{0, 1, 0, 31, 0}}, {1, RoomVsPick{0, 1, 0, 3, 2}},  {1, RoomVsPick{0, 1, 0, 100, 1}},
      {1, RoomVsPick{0, 1, 0, 0, 0}},
  };
  for (const Case& c : refused) {
    uint8_t buf[16];
    const size_t n = EncodeRoomVsPick(c.pick, buf, sizeof buf);
    ASSERT_TRUE(room.machines[static_cast<size_t>(c.machine)]->room->SendToSlot(0, buf, n));
  }
  room.Frames(3);
  EXPECT_EQ(room.owner().room->counters().refused_picks - before.refused_picks, 7);
  EXPECT_EQ(PicksEverywhere(room), "7/0/0 99/2/0; 7/0/0 99/2/0; 7/0/0 99/2/0; ");
  // Both decide fighter 7 in colour 0, guest 1 first: the owner, second,
  // gives way and fights in colour 1, on every machine alike.
  ASSERT_TRUE(room.guest1().room->SendVsPick(1, SelectPick{7, 0, 1}));
  room.Frames(3);
  ASSERT_TRUE(room.owner().room->SendVsPick(0, SelectPick{7, 0, 1}));
  room.Frames(3);
  EXPECT_EQ(PicksEverywhere(room), "7/1/1 7/0/1; 7/1/1 7/0/1; 7/1/1 7/0/1; ");
  for (auto& m : room.machines) {
    ASSERT_TRUE(m->room->AgreedVsPicks(agreed));
    EXPECT_EQ(agreed[0].chara, 7);
    EXPECT_EQ(agreed[0].color, 1);
    EXPECT_EQ(agreed[1].color, 0);
  }
  // A final pick is final: a later one for the side changes nothing.
  ASSERT_TRUE(room.guest1().room->SendVsPick(1, SelectPick{3, 5, 0}));
  room.Frames(3);
  EXPECT_EQ(PicksEverywhere(room), "7/1/1 7/0/1; 7/1/1 7/0/1; 7/1/1 7/0/1; ");
}

// A player's cursor moves give way while the owner owes it more than a
// quarter of its resend list; its final pick goes whatever the queue holds.
TEST(RoomLayer, ACrowdedQueueHoldsACursorMoveBackButNotAFinalPick) {
  Room room;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(2));
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 2));
  room.Frames(30);
  room.guest1().DropAll();
  room.owner().DropAll();
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(room.guest1().Push(0, {0, kRoomChangeRequest}));
  EXPECT_TRUE(room.guest1().room->SendVsPick(1, SelectPick{4, 0, 0})) << "16 of 62 held";
  ASSERT_TRUE(room.guest1().Push(0, {0, kRoomChangeRequest}));
  EXPECT_FALSE(room.guest1().room->SendVsPick(1, SelectPick{5, 0, 0})) << "18 of 62 held";
  EXPECT_TRUE(room.guest1().room->SendVsPick(1, SelectPick{5, 0, 1}));
  EXPECT_FALSE(room.guest1().room->SendVsPick(2, SelectPick{5, 0, 1})) << "no side 2";
  EXPECT_FALSE(room.guest1().room->SendVsPick(1, SelectPick{255, 0, 1})) << "no fighter the block cannot hold";
}

// The words the battle's hooks read of the room: its phase (the network
// scene kind) and whether a room is up. They follow the room from its
// entry through its battle to its end, and a hook's write of the phase is
// the room's own.
TEST(RoomLayer, EachMachinesRoomKeepsItsPhaseAndRoomUpWordWhereItsBattleReadsThem) {
  Room room;
  for (auto& m : room.machines) {
    // Made: no room yet.
    EXPECT_EQ(m->session_word, 0);
    EXPECT_EQ(m->phase_word, kRoomPhaseNone);
  }
  ASSERT_TRUE(room.owner().room->OpenAsOwner(3));
  EXPECT_EQ(room.owner().session_word, 1);
  EXPECT_EQ(room.owner().phase_word, kRoomPhaseIdle);
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 3));
  // Joining is being in a room already.
  EXPECT_EQ(room.guest1().session_word, 1);
  EXPECT_EQ(room.guest1().phase_word, kRoomPhaseFindOwner);
  EXPECT_EQ(room.guest2().session_word, 0);
  room.Frames(20);
  ASSERT_TRUE(room.guest2().room->JoinAsGuest(kOwner, 3));
  room.Frames(30);
  for (auto& m : room.machines) {
    EXPECT_EQ(m->session_word, 1);
    EXPECT_EQ(m->phase_word, kRoomPhaseIdle);
  }
  room.Frames(10);
  IntoBattle(room);
  for (auto& m : room.machines) EXPECT_EQ(m->phase_word, kRoomPhaseBattle);
  // The end-of-battle check writes the scene kind: the room takes it as its
  // phase.
  room.owner().phase_word = kRoomPhaseReturn;
  EXPECT_EQ(room.owner().room->phase(), kRoomPhaseReturn);
  EXPECT_EQ(room.owner().session_word, 1);
  // Left, and reset: no room any more, nothing for a later battle to take
  // for a room's.
  room.guest2().room->SetPhase(kRoomPhaseLeft);
  EXPECT_EQ(room.guest2().session_word, 0);
  EXPECT_EQ(room.guest2().phase_word, kRoomPhaseLeft);
  room.guest1().room->ResetRoomState();
  EXPECT_EQ(room.guest1().session_word, 0);
  EXPECT_EQ(room.guest1().phase_word, kRoomPhaseNone);
}

// The member list the battle's hooks read: every machine's room writes the
// member order (slots by position), its length and its own slot, so that in
// the room's battle the one in the waiting line knows itself a watcher and
// the players do not; a reset room lists no one.
TEST(RoomLayer, EachMachinesRoomWritesItsMemberListWhereItsBattleReadsIt) {
  Room room;
  for (auto& m : room.machines) EXPECT_EQ(m->member_list.member_count, 0);
  room.Fill();
  room.Frames(10);
  IntoBattle(room);
  const NetRoomState saved = g_NetRoom;
  const int32_t saved_kind = NetSceneKind;
  for (int i = 0; i < 3; ++i) {
    const NetRoomState& list = room.machines[i]->member_list;
    const std::vector<uint16_t> order = room.machines[i]->room->member_order();
    ASSERT_EQ(list.member_count, 3) << "machine " << i;
    EXPECT_EQ(list.local_member_id, i);
    for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(list.member_ids[k], order[k]) << i << " " << k;
    for (int32_t k = 3; k < NetRoomState::kMemberIdCapacity; ++k) EXPECT_EQ(list.member_ids[k], kRoomNoSlot);
    // That machine's battle reads the list: only the member in the line
    // watches.
    g_NetRoom = list;
    NetSceneKind = kRoomPhaseBattle;
    // (The owner and the first guest sit, the second guest waits.)
    EXPECT_EQ(NetRoom_IsSelfListed(), i == 2) << "machine " << i;
  }
  g_NetRoom = saved;
  NetSceneKind = saved_kind;
  room.guest2().room->ResetRoomState();
  EXPECT_EQ(room.guest2().member_list.member_count, 0);
  EXPECT_EQ(room.guest2().member_list.member_ids[0], kRoomNoSlot);
}

TEST(RoomLayer, AnOwnerASecondPlayerAndASpectatorPlayASetAndComeBackEachTime) {
  Room room;
  room.Fill();
  room.Frames(10);
  room.owner().room->set_set_rules(1, 0, 0);  // two wins, the loser leaves
  IntoBattle(room);
  const uint32_t first_serial = room.owner().room->battle_serial();
  EXPECT_NE(first_serial, 0u);
  for (auto& m : room.machines) EXPECT_EQ(m->room->battle_serial(), first_serial);
  // The players linked each other for it, seeded by the serial; the
  // spectator links to nobody.
  ASSERT_EQ(room.owner().host.links.size(), 1u);
  EXPECT_EQ(room.owner().host.links[0].side, 0);
  EXPECT_EQ(room.owner().host.links[0].opponent, kGuest1);
  EXPECT_EQ(room.owner().host.links[0].serial, first_serial);
  ASSERT_EQ(room.guest1().host.links.size(), 1u);
  EXPECT_EQ(room.guest1().host.links[0].side, 1);
  EXPECT_EQ(room.guest1().host.links[0].opponent, kOwner);
  EXPECT_EQ(room.guest1().host.links[0].serial, first_serial);
  EXPECT_TRUE(room.guest2().host.links.empty());

  // Each machine starts the session its seat asks for.
  struct Seen {
    int32_t index;
    uint64_t remote;
    int32_t spectators;
  };
  std::vector<Seen> seen;
  for (auto& m : room.machines) {
    NetplayStarterSet starters;
    EXPECT_TRUE(LaunchRoomBattle(*m->room, &m->members, starters, 1, [&seen](battle::RollbackSessionConfig* c) {
      seen.push_back({c->info->local_index, c->info->host.UserId(), c->info->spectator_count});
      return true;
    }));
    EXPECT_EQ(starters.block(1).info, nullptr);
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].index, 0);
  EXPECT_EQ(seen[0].remote, kGuest1);
  EXPECT_EQ(seen[0].spectators, 1);
  EXPECT_EQ(seen[1].index, 1);
  EXPECT_EQ(seen[1].remote, kOwner);
  EXPECT_EQ(seen[1].spectators, 0);
  EXPECT_EQ(seen[2].index, 2) << "the spectator watches player 1";
  EXPECT_EQ(seen[2].remote, kOwner);

  // Player 1 wins; everybody returns at once (no member event wait).
  room.owner().room->SendBattleResult(kBattlePlayer1Won);
  room.owner().room->SendMatchSetupRequest();
  for (auto& m : room.machines) m->room->ReturnToRoomAfterBattle(2);
  room.Frames(40);
  ExpectPhaseEverywhere(room, kRoomPhaseIdle, "back in the room");
  for (auto& m : room.machines) {
    EXPECT_EQ(m->room->member_info(0).set_wins, 1);
    EXPECT_EQ(m->room->member_info(1).set_losses, 1);
    EXPECT_EQ(m->room->member_order(), (std::vector<uint16_t>{0, 1, 2})) << "the set goes on";
  }

  // The second battle of the set, with a new serial.
  IntoBattle(room);
  EXPECT_NE(room.owner().room->battle_serial(), first_serial);
  room.owner().room->SendBattleResult(kBattlePlayer1Won);
  room.owner().room->SendMatchSetupRequest();
  for (auto& m : room.machines) m->room->ReturnToRoomAfterBattle(2);
  room.Frames(40);
  ExpectPhaseEverywhere(room, kRoomPhaseIdle, "back after the set");
  for (auto& m : room.machines) {
    EXPECT_TRUE(m->room->set_over_arrived());
    EXPECT_EQ(m->room->last_set_result(), 0) << "player 1 took the set";
    EXPECT_EQ(m->room->set_result(0), 1);
    EXPECT_EQ(m->room->set_result(1), 2);
    // The loser gives its seat to the spectator.
    EXPECT_EQ(m->room->member_order(), (std::vector<uint16_t>{0, 2, 1}));
  }
  EXPECT_EQ(room.owner().room->member_info(0).set_wins, 0) << "a new pair starts a new set";
  ASSERT_EQ(room.owner().host.links.size(), 2u);
  EXPECT_EQ(room.owner().host.links[1].serial, room.owner().room->battle_serial());
}

// Each machine says a set's score once it is idle again. The owner turns
// the seats (and zeroes the live counts) as soon as everyone is back, while
// a member's live counts are the ended set's until the owner's next table
// comes: only the set's end record reads alike everywhere, whichever comes
// first.
TEST(RoomLayer, EveryMachineKeepsTheEndedSetsScoreAlikeWhenTheSeatsHaveTurned) {
  Room room;
  room.Fill();
  room.Frames(10);
  room.owner().room->set_set_rules(0, 0, 0);  // one battle a set, the loser leaves
  IntoBattle(room);
  room.owner().room->SendBattleResult(kBattlePlayer1Won);
  room.owner().room->SendMatchSetupRequest();
  for (auto& m : room.machines) m->room->ReturnToRoomAfterBattle(2);
  // Frame by frame, what each machine holds when it is first idle again.
  RoomSetScore at_idle[3];
  NetRoomMemberInfo live_at_idle[3];
  bool idle[3] = {};
  for (int f = 0; f < 80; ++f) {
    room.Frames(1);
    for (int i = 0; i < 3; ++i) {
      if (idle[i] || room.machines[i]->room->phase() != kRoomPhaseIdle) continue;
      idle[i] = true;
      at_idle[i] = room.machines[i]->room->last_set();
      live_at_idle[i] = room.machines[i]->room->member_info(0);
    }
  }
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(idle[i]) << i;
  EXPECT_EQ(room.owner().room->rotations(), 1);
  // The race this guards against: the owner was idle with the next set's
  // zeros while a member still had the ended set's win.
  EXPECT_EQ(live_at_idle[0].set_wins, 0);
  EXPECT_EQ(live_at_idle[1].set_wins, 1);
  for (int i = 0; i < 3; ++i) {
    const RoomSetScore& set = at_idle[i];
    EXPECT_EQ(set.number, 1) << i;
    EXPECT_EQ(set.wins[0], 1) << i;
    EXPECT_EQ(set.losses[0], 0) << i;
    EXPECT_EQ(set.wins[1], 0) << i;
    EXPECT_EQ(set.losses[1], 1) << i;
    EXPECT_EQ(set.battles[0], 1) << i;
    EXPECT_EQ(set.battles[1], 1) << i;
    EXPECT_EQ(set.wins[2] + set.losses[2] + set.battles[2], 0) << i;
  }
  // The next table zeroes the members' live counts; the record stays.
  room.owner().room->SendInfoTable();
  room.Frames(5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(room.machines[i]->room->member_info(0).set_wins, 0) << i;
    EXPECT_EQ(room.machines[i]->room->last_set().wins[0], 1) << i;
  }

  // The second set: the watcher took the loser's seat and wins it.
  for (auto& m : room.machines) EXPECT_EQ(m->room->member_order(), (std::vector<uint16_t>{0, 2, 1}));
  IntoBattle(room);
  room.owner().room->SendBattleResult(kBattlePlayer2Won);
  room.owner().room->SendMatchSetupRequest();
  for (auto& m : room.machines) m->room->ReturnToRoomAfterBattle(2);
  room.Frames(80);
  ExpectPhaseEverywhere(room, kRoomPhaseIdle, "back after the second set");
  for (int i = 0; i < 3; ++i) {
    const RoomSetScore set = room.machines[i]->room->last_set();
    EXPECT_EQ(set.number, 2) << i;
    EXPECT_EQ(set.wins[2], 1) << i;
    EXPECT_EQ(set.losses[0], 1) << i;
    EXPECT_EQ(set.wins[0] + set.wins[1] + set.losses[1] + set.losses[2], 0) << i;
  }
}

// A player whose battle link cannot even begin fails the hand-over as a
// link that broke: it tells the others, and everyone goes back to the room.
TEST(RoomLayer, ABattleLinkThatCannotBeginReturnsEveryMemberToTheRoom) {
  Room room;
  room.Fill();
  room.Frames(10);
  room.guest1().host.link_ok = false;
  BothReady(room);
  room.Frames(40);
  EXPECT_EQ(room.guest1().host.links.size(), 1u);
  ExpectPhaseEverywhere(room, kRoomPhaseAfterLinkFailure, "the link failed");
  for (auto& m : room.machines) m->room->SetMemberEventDone();
  room.Frames(400);
  ExpectPhaseEverywhere(room, kRoomPhaseIdle, "back after the failed link");
  for (auto& m : room.machines) EXPECT_EQ(m->room->counters().wrong_sender, 0);
}

// A battle that broke off on every machine (each comes back by return kind
// 18): every machine takes the abort's way back (phase 11) with notice kind
// 6 up and unanswered, and is idle again once its room screen is back,
// with nothing scored and nobody moved: the next battle is the same two
// players'. The notice keeps the player's answer until a battle's end
// takes it down; a notice set anew waits for its answer again.
TEST(RoomLayer, ABattleThatBrokeOffTakesEveryMachineBackWithItsNoticeAndScoresNothing) {
  Room room;
  room.Fill();
  room.Frames(10);
  room.owner().room->set_set_rules(0, 0, 0);  // one battle a set, the loser leaves
  const std::vector<uint16_t> before = room.owner().room->member_order();
  IntoBattle(room);
  for (auto& m : room.machines) m->room->ReturnAfterBrokenBattle();
  for (size_t i = 0; i < room.machines.size(); ++i) {
    RoomLayer& r = *room.machines[i]->room;
    EXPECT_EQ(r.phase(), kRoomPhaseAfterAbort) << i;
    EXPECT_EQ(r.member_event_step(), 6) << i;
    EXPECT_EQ(r.notice_kind(), kRoomNoticeBattleBroken) << i;
    EXPECT_EQ(r.notice_answer(), -1) << i;
  }
  for (auto& m : room.machines) m->room->AnswerNotice(1);
  // Frame by frame: each machine goes back once its screen is open again.
  for (auto& m : room.machines) m->room->SetMemberEventDone();
  bool idle[3] = {};
  for (int f = 0; f < 500; ++f) {
    room.Frames(1);
    for (int i = 0; i < 3; ++i) idle[i] = idle[i] || room.machines[i]->room->phase() == kRoomPhaseIdle;
  }
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(idle[i]) << i;
  ExpectPhaseEverywhere(room, kRoomPhaseIdle, "back after the battle that broke off");
  for (size_t i = 0; i < room.machines.size(); ++i) {
    RoomLayer& r = *room.machines[i]->room;
    EXPECT_EQ(r.member_order(), before) << i;
    EXPECT_EQ(r.last_set().number, 0) << i;
    EXPECT_EQ(r.member_info(0).set_wins + r.member_info(1).set_wins + r.member_info(2).set_wins, 0) << i;
    EXPECT_EQ(r.notice_kind(), kRoomNoticeBattleBroken) << i;
    EXPECT_EQ(r.notice_answer(), 1) << i;
    EXPECT_EQ(r.counters().wrong_sender, 0) << i;
  }
  EXPECT_EQ(room.owner().room->rotations(), 0);
  // Taken down, and set anew: unanswered again; a kind out of range is none.
  RoomLayer& guest = *room.guest1().room;
  guest.SetNotice(0);
  EXPECT_EQ(guest.notice_kind(), 0);
  guest.AnswerNotice(1);
  EXPECT_EQ(guest.notice_answer(), -1) << "no notice, no answer";
  guest.SetNotice(1);
  EXPECT_EQ(guest.notice_answer(), -1);
  guest.AnswerNotice(0);
  EXPECT_EQ(guest.notice_answer(), 0);
  guest.SetNotice(10);
  EXPECT_EQ(guest.notice_kind(), 0);
  // The same two players fight the next battle.
  IntoBattle(room);
  EXPECT_EQ(room.owner().room->member_order(), before);
}

// A guest holding an older copy of the room settings than the owner's asks
// for the owner's version, then for the settings, before its battle can
// start; the owner's own copy is the reference and waits for nothing.
TEST(RoomLayer, AGuestTakesTheOwnersNewerSettingsBeforeTheBattleStarts) {
  Room room;
  room.Fill();
  room.Frames(10);
  // The owner's settings move on to version 5 (its own copy, through its
  // own ring); the guests still hold version 0.
  RoomSettingsMessage settings;
  settings.version = 5;
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomSettings(settings, buf, sizeof buf);
  ASSERT_TRUE(room.owner().Push(0, std::vector<uint8_t>(buf, buf + n)));
  room.Frames(3);
  ASSERT_EQ(room.owner().room->flow_flags().settings_serial, 5u);
  EXPECT_EQ(room.guest1().room->flow_flags().settings_serial, 0u);
  EXPECT_FALSE(room.guest1().room->settings_current());
  IntoBattle(room);
  for (auto& m : room.machines) {
    EXPECT_EQ(m->room->flow_flags().settings_serial, 5u);
    EXPECT_TRUE(m->room->settings_current());
  }
  EXPECT_EQ(room.guest2().room->flow_flags().settings_answer, 5u) << "the owner announced its version";
}

// The way back waits for the owner's word on the set of the battle just
// fought; a word that never comes (no result was reported) holds the room
// no longer than an unanswered notice would.
TEST(RoomLayer, TheWayBackWaitsForTheSetWordAtMostSixHundredFrames) {
  Room room;
  room.Fill();
  room.Frames(10);
  room.owner().room->set_set_rules(1, 0, 0);
  IntoBattle(room);
  for (auto& m : room.machines) m->room->ReturnToRoomAfterBattle(2);
  room.Frames(60);
  ExpectPhaseEverywhere(room, kRoomPhasePrepare, "waiting for the set word");
  room.Frames(600);
  ExpectPhaseEverywhere(room, kRoomPhaseIdle, "back without it");
  for (auto& m : room.machines) EXPECT_EQ(m->room->set_result(0), -1);
}

// What only the owner or a seated player may say, said by the member who
// watches, and indices out of range: refused and counted, nothing changes.
TEST(RoomLayer, HostileBattleFlowMessagesAreDroppedAndCounted) {
  Room room;
  room.Fill();
  room.Frames(10);
  room.owner().room->set_set_rules(1, 0, 0);
  RoomLayer& owner = *room.owner().room;
  RoomLayer& g1 = *room.guest1().room;
  const RoomCounters before_owner = owner.counters();
  const RoomCounters before_g1 = g1.counters();
  // The watcher (guest 2, no seat) claims a win for player 1 and asks for
  // the next set-up as only player 1 may.
  ASSERT_TRUE(room.guest2().Push(0, {0, kRoomBattleResult, 0, 0}));
  ASSERT_TRUE(room.guest2().Push(0, {0, kRoomRequestB}));
  // It starts the battle at guest 1 as if it were the owner.
  ASSERT_TRUE(room.guest2().Push(1, {0, kRoomStartSignal}));
  // A set standing for slot 9 and a side value for side 2, each from a
  // sender that may send its type.
  ASSERT_TRUE(room.owner().Push(1, {0, kRoomSetStanding, 0, 9, 0, 1}));
  ASSERT_TRUE(room.guest1().Push(0, {0, kRoomSideValue, 0, 0, 0, 2, 0, 0, 0, 7}));
  // A link failure for a battle that is not this room's.
  ASSERT_TRUE(room.guest2().Push(1, {0, kRoomLinkFailure, 0, 0, 0x12, 0x34, 0x56, 0x78}));
  room.Frames(5);
  EXPECT_EQ(owner.counters().wrong_sender - before_owner.wrong_sender, 2) << "the watcher's result and set-up ask";
  EXPECT_EQ(owner.counters().malformed - before_owner.malformed, 1) << "side 2";
  EXPECT_EQ(g1.counters().wrong_sender - before_g1.wrong_sender, 1) << "a start from a guest";
  EXPECT_EQ(g1.counters().malformed - before_g1.malformed, 1) << "slot 9";
  for (auto& m : room.machines) {
    EXPECT_EQ(m->room->phase(), kRoomPhaseIdle) << "no battle, no way back";
    EXPECT_EQ(m->room->member_info(0).set_wins, 0);
    EXPECT_EQ(m->room->member_order(), (std::vector<uint16_t>{0, 1, 2}));
  }
  EXPECT_EQ(g1.set_result(0), -1);
}

// The ask to train while the room waits: answered yes, the member trains
// and withdraws its ready word; unanswered, it ends as a no at its limit;
// a player whose seat is ready does not leave it for training.
TEST(RoomLayer, TheStartTrainingWaitTrainsOnAYesAndGivesUpUnanswered) {
  Room room;
  room.Fill();
  room.Frames(10);
  RoomLayer& watcher = *room.guest2().room;
  RoomPadInput ask;
  ask.training = true;
  watcher.StepPlayerPad(ask);
  EXPECT_TRUE(watcher.training_wait_active());
  room.Frames(5);
  watcher.AnswerTrainingWait(true);
  room.Frames(1);
  EXPECT_FALSE(watcher.training_wait_active());
  EXPECT_TRUE(watcher.training_wait());
  EXPECT_TRUE(watcher.side_notice_sent()) << "the ready word is withdrawn at the owner";
  room.Frames(5);
  EXPECT_FALSE(watcher.side_notice_sent()) << "and the owner answered";

  RoomLayer& player2 = *room.guest1().room;
  player2.StartTrainingWait();
  room.Frames(kRoomTrainingWaitFrames - 2);
  EXPECT_TRUE(player2.training_wait_active());
  room.Frames(2);
  EXPECT_FALSE(player2.training_wait_active());
  EXPECT_FALSE(player2.training_wait()) << "no answer is a no";

  BothReady(room);
  room.owner().room->StartTrainingWait();
  room.owner().room->AnswerTrainingWait(true);
  room.Frames(1);
  EXPECT_FALSE(room.owner().room->training_wait()) << "a ready player keeps its seat";
}

// With the network menu keeping its resources through the battle, the
// owner's idle room starts the next battle directly and says so; a guest
// of a room that does not continue a match is not closed by it.
TEST(RoomLayer, SkippedLoadingStartsTheNextBattleDirectly) {
  Room room;
  room.Fill();
  room.Frames(10);
  room.owner().skip_load = true;
  room.Frames(3);
  EXPECT_EQ(room.owner().room->phase(), kRoomPhaseDirectStart);
  EXPECT_FALSE(room.owner().room->IsBattleRequested()) << "no training and no match continuing";
  EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseIdle);
  EXPECT_EQ(room.guest1().room->counters().wrong_sender, 0) << "the owner's word is heard";
  room.guest1().skip_load = true;
  room.Frames(3);
  EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseDirectStart);
}

TEST(RoomLayer, AMemberWhoseBattleIsHandledByOthersWaitsThreeHundredFramesBeforeGoingBack) {
  Room room;
  room.Fill();
  room.Frames(10);
  IntoBattle(room);
  // Player 1 reports the battle as every played battle is reported.
  room.owner().room->SendBattleResult(kBattleDraw);
  room.owner().room->SendMatchSetupRequest();
  for (auto& m : room.machines) m->room->ReturnToRoomAfterBattle(0);
  room.Frames(5);
  ExpectPhaseEverywhere(room, kRoomPhaseReturn, "waiting for the battle's end");
  for (auto& m : room.machines) m->room->SetMemberEventDone();
  room.Frames(250);
  ExpectPhaseEverywhere(room, kRoomPhaseReturn, "still waiting");
  room.Frames(100);
  ExpectPhaseEverywhere(room, kRoomPhaseIdle, "back");
}

TEST(RoomLayer, UnansweredNoticesAndAStuckStartFailTheRoom) {
  {
    Room room;
    room.Fill();
    room.Frames(10);
    // A seat swap from a member without a seat is dropped by the owner, so
    // its notice is never answered.
    room.guest2().room->SendSideSwap();
    ASSERT_TRUE(room.guest2().room->side_swap_sent());
    room.Frames(kRoomNoticeWaitFrames);
    EXPECT_EQ(room.guest2().room->phase(), kRoomPhaseIdle);
    room.Frames(1);
    EXPECT_EQ(room.guest2().room->phase(), kRoomPhaseFailed);
    EXPECT_EQ(room.guest2().room->error_code(), kRoomErrorUnanswered);
    EXPECT_EQ(room.guest1().room->phase(), kRoomPhaseIdle);
  }
  {
    Room room;
    room.Fill();
    room.Frames(10);
    // A start kind the room has no use for: both stay ready, nothing starts.
    RoomFields request;
    request.type = kRoomSubStateRequest;
    request.count = 7;
    request.field[0] = 4;
    uint8_t buf[32];
    const size_t n = EncodeRoomFields(request, buf, sizeof buf);
    ASSERT_EQ(n, 30u);
    ASSERT_TRUE(room.guest1().room->SendToSlot(0, buf, n));
    room.Frames(3);
    EXPECT_EQ(room.guest2().room->sub_state(), 4);
    BothReady(room);
    room.Frames(kRoomBothReadyFrames - 3);
    EXPECT_EQ(room.owner().room->phase(), kRoomPhaseIdle);
    room.Frames(2);
    ExpectPhaseEverywhere(room, kRoomPhaseFailed, "stuck start");
    EXPECT_EQ(room.owner().room->error_code(), kRoomErrorUnanswered);
  }
}

TEST(RoomLayer, AnOwnerLeftAloneInARoomItOpenedFails) {
  Room room;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(3));
  room.owner().room->set_options(kRoomOptionOwner | kRoomOptionWaitOpen);
  room.Frames(5);
  EXPECT_EQ(room.owner().room->phase(), kRoomPhaseIdle);
  room.owner().host.session_members = 1;
  room.Frames(1);
  EXPECT_EQ(room.owner().room->phase(), kRoomPhaseFailed);
  EXPECT_EQ(room.owner().room->error_code(), kRoomErrorAlone);
  // A phase the room does not know.
  ASSERT_TRUE(room.guest1().room->OpenAsOwner(2));
  room.guest1().room->SetPhase(3);
  room.Frames(1);
  EXPECT_EQ(room.guest1().room->error_code(), kRoomErrorPhase);
}

TEST(RoomLayer, APendingRestNoticeHoldsTheNextPress) {
  Room room;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(2));
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 2));
  room.Frames(30);
  ASSERT_EQ(room.guest1().room->phase(), kRoomPhaseIdle);
  RoomPadInput rest;
  rest.rest = true;
  RoomPadInput decide;
  decide.decide = true;
  room.guest1().room->StepPlayerPad(rest);
  EXPECT_TRUE(room.guest1().room->rest_notice_sent());
  room.guest1().room->StepPlayerPad(decide);
  room.Frames(3);
  EXPECT_FALSE(room.owner().room->order().side_flag(1)) << "the press waited for the answer";
  EXPECT_FALSE(room.guest1().room->rest_notice_sent());
  room.guest1().room->StepPlayerPad(rest);  // rest no more
  room.Frames(3);
  room.guest1().room->StepPlayerPad(decide);
  room.Frames(3);
  EXPECT_TRUE(room.owner().room->order().side_flag(1));
}

TEST(RoomLayer, ANoticeRefusedByAFullQueueRaisesNoMarkAndGoesOnTheNextPress) {
  Room room;
  ASSERT_TRUE(room.owner().room->OpenAsOwner(2));
  ASSERT_TRUE(room.guest1().room->JoinAsGuest(kOwner, 2));
  room.Frames(30);
  // Sixty-two messages the owner has not acknowledged fill the resend list.
  int pushed = 0;
  while (room.guest1().Push(0, {0, kRoomChangeRequest}) && pushed < 100) ++pushed;
  ASSERT_EQ(pushed, 62);
  RoomPadInput decide;
  decide.decide = true;
  room.guest1().room->StepPlayerPad(decide);
  EXPECT_FALSE(room.guest1().room->side_notice_sent()) << "no mark for a notice never sent";
  room.Frames(5);
  room.guest1().room->StepPlayerPad(decide);
  EXPECT_TRUE(room.guest1().room->side_notice_sent());
  room.Frames(5);
  EXPECT_TRUE(room.owner().room->order().side_flag(1));
}

TEST(RoomLayer, TheLeaveStepKeepsABreakReasonAlreadySet) {
  Room room;
  room.Fill();
  room.Frames(10);
  // Guest 1 is in a battle when the owner's record goes: outside the
  // room's active phases the session ends with its own reason.
  room.guest1().room->SetPhase(kRoomPhaseBattle);
  ASSERT_TRUE(room.guest1().members.RemoveById(kOwner));
  room.Frames(3);
  EXPECT_EQ(room.guest1().room->break_reason(), kBreakOwnerLost);
  room.guest1().room->RequestLeave();
  EXPECT_EQ(room.guest1().room->break_reason(), kBreakOwnerLost);
}

TEST(RoomLayer, TheLeaveStepEndsWithTheOwnersWord) {
  Room room;
  room.Fill();
  room.Frames(10);
  // The spectator leaves: player 1 lets go of its link, then the owner
  // lets it go.
  room.guest2().room->RequestLeave();
  EXPECT_TRUE(room.guest2().room->leave_waiting());
  EXPECT_EQ(room.guest2().room->break_reason(), kBreakRoomLeft);
  room.Frames(5);
  EXPECT_FALSE(room.guest2().room->leave_waiting());
  EXPECT_EQ(room.owner().host.closed_links, (std::vector<uint64_t>{kGuest2}));
}

TEST(RoomLayer, SettingsChoicesAndSetUpMarksReachTheirRecords) {
  Room room;
  room.Fill();
  room.Frames(10);
  // The owner's settings with their version.
  CNetLobbyInfo info;
  std::snprintf(info.name, sizeof info.name, "%s", "evening room");
  RoomSettingsMessage settings;
  settings.word = 1;
  settings.version = 7;
  settings.length = static_cast<uint32_t>(
      RoomSettings_WritePacket(info, kRoomPacketName, 3, settings.bytes, sizeof settings.bytes));
  ASSERT_GT(settings.length, 0u);
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomSettings(settings, buf, sizeof buf);
  ASSERT_TRUE(room.owner().room->SendToSlot(1, buf, n));
  // The same from a guest is not the owner's word.
  ASSERT_TRUE(room.guest2().room->SendToSlot(1, buf, n));
  room.Frames(3);
  EXPECT_EQ(room.guest1().room->flow_flags().settings_serial, 7u);
  EXPECT_STREQ(room.guest1().room->room_settings().name, "evening room");
  EXPECT_GE(room.guest1().room->counters().wrong_sender, 1);

  // Room choices queue per slot until the screens take them.
  ASSERT_TRUE(room.guest2().Push(0, {0, kRoomChoice, 0, 0, 0, 5, 0, 0, 0, 9}));
  ASSERT_TRUE(room.guest2().Push(0, {0, kRoomChoice, 0, 0, 0, 6, 0, 0, 0, 1}));
  room.Frames(3);
  uint32_t value = 0, entry = 0;
  ASSERT_TRUE(room.owner().room->TakeRoomChoice(2, &value, &entry));
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(entry, 9u);
  ASSERT_TRUE(room.owner().room->TakeRoomChoice(2, &value, &entry));
  EXPECT_EQ(value, 6u);
  EXPECT_FALSE(room.owner().room->TakeRoomChoice(2, &value, &entry));
  EXPECT_FALSE(room.owner().room->TakeRoomChoice(9, &value, &entry));

  // Player 1's select start is answered to player 1.
  ASSERT_TRUE(room.owner().Push(0, {0, kRoomVsStartRequest}));
  room.Frames(3);
  EXPECT_EQ(room.owner().room->flow_flags().select_start, 1);
  EXPECT_EQ(room.owner().room->flow_flags().select_start_answer, 1);
  // A waiting member counts the players' set-up acks per side; a side
  // past the two changes nothing.
  ASSERT_TRUE(room.owner().Push(2, {0, kRoomSetupAck1, 0, 1}));
  ASSERT_TRUE(room.owner().Push(2, {0, kRoomSetupAck2, 0, 5}));
  room.Frames(3);
  const RoomFlowFlags spectator = room.guest2().room->flow_flags();
  EXPECT_EQ(spectator.side_first[1], 1);
  EXPECT_EQ(spectator.side_first[0], 0);
  EXPECT_EQ(spectator.side_second[0] + spectator.side_second[1], 0);
  EXPECT_EQ(spectator.setup_first, 0);
}

}  // namespace
}  // namespace room_layer_test
}  // namespace online

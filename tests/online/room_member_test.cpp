#include "online/room_member.h"

#include <gtest/gtest.h>

#include <vector>

#include "online/channel_test_link.h"

namespace online {
namespace room_member_test {
namespace {

constexpr uint64_t kSelf = 0x0110000100000C01ull;
constexpr uint64_t kGuest = 0x0110000100000C02ull;
constexpr uint64_t kOther = 0x0110000100000C03ull;

struct Room {
  Room() : link(kSelf), table(&link) {
    context.members = &members;
    context.link = &link;
    RoomMemberInfo self;
    self.user = CNpUserId::FromU64(kSelf);
    members.Add(self, name);
    members.SetSelf(self, name);
    AddLive(kGuest);
    AddLive(kOther);
  }
  // A member the session table holds connected and measured.
  void AddLive(uint64_t id) {
    RoomMemberInfo info;
    info.user = CNpUserId::FromU64(id);
    ASSERT_TRUE(members.Add(info, name));
    SessionMemberInfo& m = members.members()[members.FindById(id)];
    m.peer.state = kPeerConnected;
    m.peer.line.ready = true;
  }
  int32_t PlainPacketsSent() {
    int32_t n = 0;
    for (const channeltest::SentPacket& p : link.sent) n += p.bytes.size() == kPlainHeaderBytes && p.bytes[0] == 80;
    return n;
  }
  char name[kNameBlockBytes] = {};
  channeltest::RecordingLink link;
  SessionMemberTable members;
  RoomMemberContext context;
  RoomMemberTable table;
};

TEST(RoomMemberTest, ConnectsOnceTheSessionMemberIsLiveAndMeasured) {
  Room room;
  RoomMember& m = room.table.entry(1);
  SessionMemberInfo& record = room.members.members()[room.members.FindById(kGuest)];
  record.peer.line.ready = false;
  ASSERT_TRUE(m.BeginConnect(room.context, kGuest));
  EXPECT_EQ(m.state(), kRoomMemberConnecting);
  EXPECT_TRUE(m.Step(room.context) == false);
  record.peer.line.ready = true;
  EXPECT_TRUE(m.Step(room.context));
  EXPECT_EQ(m.state(), kRoomMemberConnected);
  EXPECT_EQ(m.connected_flag(), 1);
  EXPECT_EQ(room.context.member_connected, 1);
  EXPECT_EQ(m.queue().peer().peer_id, kGuest);
  // Not free any more: a second begin changes nothing.
  EXPECT_FALSE(m.BeginConnect(room.context, kOther));
  EXPECT_EQ(m.handle().id, kGuest);
  EXPECT_EQ(m.state(), kRoomMemberConnected);
  EXPECT_TRUE(m.Matches(room.context, kGuest));
  EXPECT_FALSE(m.Matches(room.context, kOther));
}

TEST(RoomMemberTest, AReplacedOrLeftSessionRecordLosesTheMember) {
  Room room;
  RoomMember& m = room.table.entry(1);
  ASSERT_TRUE(m.BeginConnect(room.context, kGuest));
  ASSERT_TRUE(m.Poll(room.context));
  // The record is filled again for the same player: a new generation.
  ASSERT_TRUE(room.members.RemoveById(kGuest));
  room.AddLive(kGuest);
  EXPECT_FALSE(m.Poll(room.context));
  EXPECT_EQ(m.state(), kRoomMemberLost);

  RoomMember& other = room.table.entry(2);
  ASSERT_TRUE(other.BeginConnect(room.context, kOther));
  room.context.left_joined_room = [](uint64_t id) { return id == kOther; };
  EXPECT_FALSE(other.Poll(room.context));
}

TEST(RoomMemberTest, KeepAlivesEverySixtyOneCallsAndATimeOutThatLosesALiveMember) {
  Room room;
  RoomMember& m = room.table.entry(1);
  ASSERT_TRUE(m.BeginConnect(room.context, kGuest));
  room.link.sent.clear();
  int32_t result = 0;
  int32_t calls = 0;
  while (result == 0 && calls < 1000) {
    result = m.KeepAliveStep();
    ++calls;
  }
  // The time-out counts 480 down and times out on the call after.
  EXPECT_EQ(calls, kMemberTimeOutFrames + 1);
  EXPECT_EQ(room.PlainPacketsSent(), 7);  // calls 61, 122, ... 427
  EXPECT_EQ(m.KeepAliveStep(), 1);
  EXPECT_EQ(room.PlainPacketsSent(), 7);
  // Its session record is still live, yet it is lost.
  EXPECT_FALSE(m.Poll(room.context));
  EXPECT_EQ(m.state(), kRoomMemberLost);
}

TEST(RoomMemberTest, OnlyTheSendersOwnEntryIsRefreshed) {
  Room room;
  room.table.set_own_index(0);
  ASSERT_TRUE(room.table.entry(0).SetOwn(room.context));
  ASSERT_TRUE(room.table.entry(1).BeginConnect(room.context, kGuest));
  ASSERT_TRUE(room.table.entry(2).BeginConnect(room.context, kOther));
  for (int i = 0; i < 100; ++i) {
    for (int e = 0; e < 3; ++e) room.table.entry(e).KeepAliveStep();
  }
  // Any packet while the room is up: the first connected entry is the
  // guest's, yet only the sender's own entry is refreshed.
  room.table.OnPacketFrom(room.context, kOther);
  EXPECT_EQ(room.table.entry(1).time_out(), kMemberTimeOutFrames - 100);
  EXPECT_EQ(room.table.entry(2).time_out(), kMemberTimeOutFrames);
  room.table.OnKeepAlive(room.context, kGuest);
  EXPECT_EQ(room.table.entry(1).time_out(), kMemberTimeOutFrames);
  // The local entry is never refreshed by a packet that names it.
  room.table.OnPacketFrom(room.context, kSelf);
  EXPECT_EQ(room.table.entry(0).time_out(), kMemberTimeOutFrames - 100);
}

TEST(RoomMemberTest, QueuePacketsGoToTheSendersQueueAndLocalMessagesPopWithTheirType) {
  Room room;
  ASSERT_TRUE(room.table.entry(1).BeginConnect(room.context, kGuest));
  ASSERT_TRUE(room.table.entry(2).BeginConnect(room.context, kOther));
  // A data packet from the guest: [255][id][u16 1][u32 0][type 121, u16 1].
  std::vector<uint8_t> packet = {255};
  for (int shift = 56; shift >= 0; shift -= 8) packet.push_back(static_cast<uint8_t>(kGuest >> shift));
  packet.insert(packet.end(), {0, 1, 0, 0, 0, 0, 0, 121, 0, 1});
  room.link.sent.clear();
  EXPECT_FALSE(room.table.OnQueuePacket(kOther, packet.data(), static_cast<uint32_t>(packet.size())));
  ASSERT_TRUE(room.table.OnQueuePacket(kGuest, packet.data(), static_cast<uint32_t>(packet.size())));
  ASSERT_EQ(room.link.sent.size(), 1u);  // its acknowledgement, to the guest
  EXPECT_EQ(room.link.sent[0].to, kGuest);
  EXPECT_FALSE(room.table.entry(2).HasMessage());
  uint8_t buf[kMemberQueueSlotBytes];
  uint16_t type = 0;
  uint32_t at = 0;
  EXPECT_EQ(room.table.entry(1).PopMessage(buf, sizeof buf, &type, &at), 4);
  EXPECT_EQ(type, 121);
  EXPECT_EQ(at, 2u);
  EXPECT_EQ(room.table.entry(1).PopMessage(buf, sizeof buf, &type, &at), -1);
  // A message to the local member goes through its receive side.
  const uint8_t own[] = {0, 112};
  ASSERT_TRUE(room.table.entry(1).queue().PushReceived(own, sizeof own));
  EXPECT_EQ(room.table.entry(1).PopMessage(buf, sizeof buf, &type, &at), 2);
  EXPECT_EQ(type, 112);
  EXPECT_TRUE(room.table.entry(1).ResendListEmpty());
  EXPECT_EQ(room.table.entry(1).ResendFillPercent(), 0);
}

}  // namespace
}  // namespace room_member_test
}  // namespace online

// The start of a room battle's session from the member list: who is the
// remote, which spectators a player registers, and the starter block that
// must not keep pointing at the configuration once the start is over.
#include "online/room_launch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace online {
namespace {

// Checks how a room's member list becomes the configuration of a battle session. List builds the
// member list and AddressOf stands in for the address lookup, so the expected peer follows from a
// member's number alone. Three tests read what BuildPlayerMatchConfig fills in; the last goes
// through StartRoomBattle, whose callback sees the block picked for the local member. The order of
// ids matters: position 0 is player 1 and the owner, position 1 is player 2.
NetplayMemberList List(std::initializer_list<uint16_t> ids, uint16_t local) {
  NetplayMemberList l;
  int32_t k = 0;
  for (uint16_t id : ids) l.ids[k++] = id;
  l.count = static_cast<uint16_t>(k);
  l.local = local;
  l.owner = ids.size() != 0 ? *ids.begin() : kRoomNoSlot;
  return l;
}

// Member m lives at 10.0.0.m, port 27000 + m, id 0x1100000000 + m; member
// 13 has no current record.
bool AddressOf(uint16_t m, NetplayPeerAddress* out) {
  if (m == 13) return false;
  // The first octet sits in the lowest byte: member 5 gives 0x0500000A, which reads as 10.0.0.5.
  out->ipv4 = 10u | static_cast<uint32_t>(m) << 24;
  out->port = static_cast<uint16_t>(27000 + m);
  out->id = 0x1100000000ull + m;
  return true;
}

TEST(RoomLaunch, PlayerOneRegistersTheSpectatorsInListOrder) {
  NetplayMemberList l = List({0, 1, 2, 3, 4, 5}, 0);
  // kind goes by list position, not by member id. Position 4 keeps its default, so member 4 is
  // passed over and three spectators remain.
  l.kind[2] = l.kind[3] = l.kind[5] = kLaunchSpectatorKind;
  battle::CNetSessionInfo info;
  BuildPlayerMatchConfig(l, AddressOf, 2, &info);
  EXPECT_EQ(info.local_index, 0);
  EXPECT_EQ(info.local_port, 3658);
  EXPECT_EQ(info.frame_delay, 2);
  EXPECT_STREQ(info.host.address, "10.0.0.1");
  EXPECT_EQ(info.host.port, 27001);
  EXPECT_EQ(info.host.UserId(), 0x1100000001ull);
  ASSERT_EQ(info.spectator_count, 3);
  EXPECT_STREQ(info.spectators[0].address, "10.0.0.2");
  EXPECT_STREQ(info.spectators[1].address, "10.0.0.3");
  EXPECT_STREQ(info.spectators[2].address, "10.0.0.5");
}

TEST(RoomLaunch, AtMostSevenSpectatorsAndNoneAfterAMemberWithoutAnAddress) {
  NetplayMemberList l = List({0, 1, 2, 3, 4, 5, 6, 7, 8}, 0);
  for (int k = 2; k < 9; ++k) l.kind[k] = kLaunchSpectatorKind;
  battle::CNetSessionInfo info;
  BuildPlayerMatchConfig(l, AddressOf, 0, &info);
  EXPECT_EQ(info.spectator_count, 7);
  // Member 13 at position 3 has no address and ends the walk: member 2 is registered, member 4 is
  // not, although its own lookup would succeed.
  NetplayMemberList cut = List({0, 1, 2, 13, 4}, 0);
  for (int k = 2; k < 5; ++k) cut.kind[k] = kLaunchSpectatorKind;
  BuildPlayerMatchConfig(cut, AddressOf, 0, &info);
  EXPECT_EQ(info.spectator_count, 1);
}

TEST(RoomLaunch, PlayerTwoPlaysPlayerOneAndRegistersNobody) {
  // Local id 6 stands at position 1, hence local_index 1 and member 4 from position 0 as the
  // remote.
  NetplayMemberList l = List({4, 6, 2}, 6);
  l.kind[2] = kLaunchSpectatorKind;
  battle::CNetSessionInfo info;
  BuildPlayerMatchConfig(l, AddressOf, 9, &info);
  EXPECT_EQ(info.local_index, 1);
  EXPECT_EQ(info.host.UserId(), 0x1100000004ull);
  EXPECT_EQ(info.spectator_count, 0);
  EXPECT_EQ(info.frame_delay, 4) << "the delay setting is clamped";
  // A stale opponent leaves the remote cleared.
  NetplayMemberList stale = List({13, 6}, 6);
  // info still holds member 4's address from the build above, so these values show that a failed
  // lookup clears the remote.
  BuildPlayerMatchConfig(stale, AddressOf, 0, &info);
  EXPECT_EQ(info.host.port, -1);
  EXPECT_EQ(info.host.address[0], '\0');
}

TEST(RoomLaunch, TheStarterBlockForgetsTheConfigurationAfterTheStart) {
  struct Case {
    uint16_t local;
    int32_t block;
    int32_t index;
    uint64_t remote;
  };
  // Locals 0 and 1 play each other from block 1. Local 2 watches player 1 from block 2, and so
  // does local 7, which is not in the list and gets index -1.
  for (const Case& c : {Case{0, 1, 0, 0x1100000001ull}, Case{1, 1, 1, 0x1100000000ull},
                        Case{2, 2, 2, 0x1100000000ull}, Case{7, 2, -1, 0x1100000000ull}}) {
    NetplayMemberList l = List({0, 1, 2}, c.local);
    NetplayStarterSet set;
    int32_t seen_block = -1;
    battle::CNetSessionInfo seen;
    const bool started = set.StartRoomBattle(l, AddressOf, 1, [&](battle::RollbackSessionConfig* config) {
      for (int32_t b = 0; b < NetplayStarterSet::kBlocks; ++b) {
        if (&set.block(b) == config) seen_block = b;
      }
      EXPECT_NE(config->info, nullptr);
      // Copied while the callback runs, because each block's info pointer is null again once
      // StartRoomBattle returns.
      if (config->info) seen = *config->info;
      return true;
    });
    EXPECT_TRUE(started);
    EXPECT_EQ(seen_block, c.block) << "local " << c.local;
    EXPECT_EQ(seen.local_index, c.index) << "local " << c.local;
    EXPECT_EQ(seen.host.UserId(), c.remote) << "local " << c.local;
    for (int32_t b = 0; b < NetplayStarterSet::kBlocks; ++b) EXPECT_EQ(set.block(b).info, nullptr);
  }
  // A refused start is reported.
  NetplayStarterSet set;
  EXPECT_FALSE(set.StartRoomBattle(List({0, 1}, 0), AddressOf, 0, [](battle::RollbackSessionConfig*) { return false; }));
}

}  // namespace
}  // namespace online

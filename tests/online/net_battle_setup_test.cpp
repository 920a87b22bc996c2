// The set-up handshake before an online battle, the series answer, and the
// session words the battle state image carries.
#include "online/net_battle_setup.h"

#include <gtest/gtest.h>

#include <vector>

#include "online/net_packet_queue.h"

namespace online {
namespace battle_setup_test {

// Every packet the queue sends, kept whole.
struct Wire : PeerPacketLink {
  uint64_t LocalId() const override { return 0x1111; }
  // Copies the bytes so that they outlive the call, and reports success: the queue meets no failed
  // send in these tests.
  int32_t SendPeerPacket(uint64_t, const uint8_t* data, uint32_t length) override {
    packets.emplace_back(data, data + length);
    return kPeerSendOk;
  }
  // The session messages sent: the first payload byte of each data packet.
  std::vector<uint8_t> Types() const {
    std::vector<uint8_t> t;
    for (const auto& p : packets) {
      // The size check comes first, since a packet that is all header has no message byte to read
      // at kQueueHeaderBytes. Packets of another kind are left out, so the tests compare session
      // messages alone.
      if (p.size() > kQueueHeaderBytes && p[0] == kPacketKindData) t.push_back(p[kQueueHeaderBytes]);
    }
    return t;
  }
  std::vector<std::vector<uint8_t>> packets;
};

// A queue set up for one peer over the recording link. The queue is given the address of wire, so
// wire is declared first and is destroyed after it.
struct Session {
  Session() {
    queue.Configure(kSessionQueueId, kSessionQueueSlotBytes, kSessionQueueResendTicks, &wire);
    NetPeerInfo peer;
    peer.peer_id = peer.send_to = 0x2222;
    queue.ResetForPeer(peer);
  }
  Wire wire;
  CNetPacketQueue queue;
};

struct Room : NetRoomMessageSender {
  int32_t MemberCount() const override { return 4; }
  // With four slots, slot 2 empty and slot 1 the local one, a message to the others must reach 0
  // and 3.
  bool IsMemberInUse(int32_t slot) const override { return slot != 2; }
  int32_t LocalMemberSlot() const override { return 1; }
  uint16_t LocalPosition() const override { return 0x0102; }
  bool SendRoomMessage(int32_t slot, const uint8_t* m, uint32_t n) override {
    sent.push_back({slot, std::vector<uint8_t>(m, m + n)});
    return true;
  }
  struct Sent {
    int32_t slot;
    std::vector<uint8_t> bytes;
  };
  std::vector<Sent> sent;
};

TEST(OnlineBattleSetup, TwoPhasesEachWaitForTheOtherSide) {
  Session s;
  NetBattleSetup r;
  EXPECT_FALSE(NetBattleSetup_Update(&r, &s.queue, nullptr)) << "idle";
  r.Start(kSetUpRoleSession);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(NetBattleSetup_Update(&r, &s.queue, nullptr));
  EXPECT_EQ(r.state, 1) << "nothing until the screen lets it go";
  EXPECT_TRUE(s.wire.Types().empty());
  r.start = 1;
  NetBattleSetup_Update(&r, &s.queue, nullptr);
  EXPECT_EQ(s.wire.Types(), std::vector<uint8_t>{kMsgSetUpPhase1});
  NetBattleSetup_Update(&r, &s.queue, nullptr);
  EXPECT_EQ(r.state, 2) << "waits for the other side's phase 1";
  // Set early on purpose: it has no effect until first_answer is set as well, so the phases cannot
  // overtake each other.
  r.second_step = 1;
  NetBattleSetup_Update(&r, &s.queue, nullptr);
  EXPECT_EQ(r.state, 2) << "phase 2 never goes before phase 1 is answered";
  r.first_answer = 1;
  NetBattleSetup_Update(&r, &s.queue, nullptr);
  NetBattleSetup_Update(&r, &s.queue, nullptr);
  EXPECT_EQ(r.state, 4);
  EXPECT_EQ(s.wire.Types(), (std::vector<uint8_t>{kMsgSetUpPhase1, kMsgSetUpPhase2}));
  NetBattleSetup_Update(&r, &s.queue, nullptr);
  EXPECT_EQ(r.done, 0);
  r.second_answer = 1;
  NetBattleSetup_Update(&r, &s.queue, nullptr);
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.state, 5);
  // Finished is not idle: the update goes on returning true until Clear, so the end has to be read
  // from done.
  EXPECT_TRUE(NetBattleSetup_Update(&r, &s.queue, nullptr));
  r.Clear();
  EXPECT_FALSE(NetBattleSetup_Update(&r, &s.queue, nullptr));
}

TEST(OnlineBattleSetup, ARoomTellsEveryOtherMemberItsPosition) {
  Room room;
  NetBattleSetup r;
  r.Start(kSetUpRoleRoom);
  r.start = 1;
  NetBattleSetup_Update(&r, nullptr, &room);
  ASSERT_EQ(room.sent.size(), 2u) << "slots 0 and 3: not itself, not the empty one";
  EXPECT_EQ(room.sent[0].slot, 0);
  EXPECT_EQ(room.sent[1].slot, 3);
  // LocalPosition is 0x0102, so the closing 1 and 2 show that it is sent high byte first.
  EXPECT_EQ(room.sent[0].bytes, (std::vector<uint8_t>{0, 147, 1, 2}));
  // A role of neither kind moves on without sending.
  NetBattleSetup other;
  other.Start(7);
  other.start = 1;
  NetBattleSetup_Update(&other, nullptr, &room);
  EXPECT_EQ(other.state, 2);
  EXPECT_EQ(room.sent.size(), 2u);
}

TEST(OnlineBattleSetup, TheHostWaitsForBothMembersEachPhase) {
  NetBattleSetupHost h;
  EXPECT_FALSE(NetBattleSetupHost_Update(&h));
  h.Start();
  h.phase1[0] = 1;
  NetBattleSetupHost_Update(&h);
  EXPECT_EQ(h.state, 1);
  h.phase1[1] = 1;
  NetBattleSetupHost_Update(&h);
  EXPECT_EQ(h.state, 2);
  // Member 1 comes first this time: the order within a phase does not matter, but both flags are
  // needed.
  h.phase2[1] = 1;
  NetBattleSetupHost_Update(&h);
  EXPECT_EQ(h.done, 0);
  h.phase2[0] = 1;
  NetBattleSetupHost_Update(&h);
  EXPECT_EQ(h.done, 1);
  // Unlike the member's side, the host returns false once it is done.
  EXPECT_FALSE(NetBattleSetupHost_Update(&h));
}

TEST(OnlineSeriesAnswer, TheFortyFifthHeldFrameSendsItOnce) {
  Session s;
  SeriesAnswerState a;
  const int32_t two_up[2] = {2, 0};
  for (int i = 0; i < 44; ++i) WatchSeriesAnswerHold(&a, true, two_up, 1u << 3, &s.queue);
  EXPECT_TRUE(s.wire.Types().empty());
  // One frame with nothing held clears the count. Had the 44 been kept, the next held frame would
  // have been the 45th and sent the answer.
  WatchSeriesAnswerHold(&a, true, two_up, 0, &s.queue);  // let go: counted again
  for (int i = 0; i < 44; ++i) WatchSeriesAnswerHold(&a, true, two_up, 1u, &s.queue);
  EXPECT_TRUE(s.wire.Types().empty());
  WatchSeriesAnswerHold(&a, true, two_up, 1u, &s.queue);
  EXPECT_EQ(s.wire.Types(), std::vector<uint8_t>{kMsgSeriesAnswer});
  for (int i = 0; i < 100; ++i) WatchSeriesAnswerHold(&a, true, two_up, 1u, &s.queue);
  EXPECT_EQ(s.wire.Types().size(), 1u) << "once per series";

  // No watch below two wins, outside matchmaking; negatives count as 0.
  struct Case {
    int32_t wins[2];
    bool matchmaking;
    bool sends;
  };
  // One win each adds up to two but does not start the watch. In the second case -3 counts as 0
  // and the other side's 2 is enough. The third has the wins but is not matchmaking.
  for (const Case& c : {Case{{1, 1}, true, false}, Case{{-3, 2}, true, true}, Case{{2, 0}, false, false}}) {
    Session t;
    SeriesAnswerState b;
    for (int i = 0; i < 45; ++i) WatchSeriesAnswerHold(&b, c.matchmaking, c.wins, 1u, &t.queue);
    EXPECT_EQ(b.sent != 0, c.sends) << c.wins[0] << "," << c.wins[1];
  }
  EXPECT_EQ(SeriesLead(std::vector<int32_t>{-3, -1}.data()), 0);
}

TEST(OnlineBattleSetup, SideWordsAndTheStateImageBlock) {
  NetSideStatus w;
  w.SetA(1, 7);
  // Only sides 0 and 1 exist. Writes to 2 and -1 are dropped, a read of 2 gives 0, and GetB(0)
  // shows that the write at -1 did not land in side 0.
  w.SetA(2, 9);
  w.SetB(-1, 9);
  EXPECT_EQ(w.GetA(1), 7);
  EXPECT_EQ(w.GetA(2), 0);
  EXPECT_EQ(w.GetB(0), 0);

  const uint32_t words[3] = {0x01020304u, 0xFFFFFFFEu, 5};
  uint8_t block[kStatusTileBytes];
  // Three words of four bytes, high byte first: 0x01020304 puts 1 in block[0] and 4 in block[3],
  // and the 5 ends up in block[11]. Saving and loading both return the 12 bytes they covered.
  EXPECT_EQ(NetStatusTile_SaveState(words, block), 12);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[3], 4);
  EXPECT_EQ(block[11], 5);
  uint32_t back[3] = {};
  EXPECT_EQ(NetStatusTile_LoadState(back, block), 12);
  EXPECT_EQ(back[0], words[0]);
  EXPECT_EQ(back[1], words[1]);
  EXPECT_EQ(back[2], words[2]);
}

}  // namespace battle_setup_test
}  // namespace online

// The peer message table: the wire layout of messages and acknowledgements,
// the resend tick, acknowledgements that free messages and groups, and the
// receiving side that acknowledges only what it could take.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rollback/peer_message.h"

namespace rollback {
namespace {

// One packet as the table handed it to the sender callback, with the user it was addressed to.
struct SentPacket {
  uint64_t user = 0;
  std::vector<uint8_t> bytes;
};

// Both callbacks capture `this`, so an instance must stay at its address: a copied or moved one
// would still record into the old object.
struct TableWithWire {
  PeerTable table;
  std::vector<SentPacket> sent;
  int32_t offered = 0;
  TableWithWire() {
    // The bytes are copied out, so a test can look at them after the call without relying on the
    // table's own buffer.
    table.SetSender([this](uint64_t user, const uint8_t* data, size_t size) {
      sent.push_back({user, std::vector<uint8_t>(data, data + size)});
    });
    // This receiver takes every message. It reports the message's id through `last`, which the
    // table keeps as the peer's last_accepted_id, and returns true to have it acknowledged.
    table.SetReceiver([this](uint64_t, const PeerMessage& msg, int32_t* last) {
      ++offered;
      *last = msg.message_id;
      return true;
    });
  }
};

// A message is always 222 bytes: kind, a zero byte, five 4-byte fields (id, sequence, accepted id,
// length, extra), then 200 payload bytes. An acknowledgement has the same first two bytes, then id
// and sequence, 10 bytes in all.
TEST(PeerMessageWire, MessageAndAckLayoutsAreBigEndian) {
  PeerMessage msg;
  msg.message_id = 0x01020304;
  msg.sequence = 0x0A0B0C0D;
  msg.accepted_id = 7;
  msg.length = 3;
  msg.extra = -1;
  // The fourth character lies beyond the length of 3. It is set so that the check on byte 25 can
  // tell whether the encoder clears the rest of the payload or copies it along.
  msg.payload[0] = 'a', msg.payload[1] = 'b', msg.payload[2] = 'c', msg.payload[3] = 'z';
  uint8_t out[kPeerMsgBytes];
  ASSERT_EQ(EncodePeerMessage(msg, out), 222u);
  const uint8_t head[22] = {160, 0, 1, 2, 3, 4, 10, 11, 12, 13, 0, 0, 0, 7, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(out, head, sizeof head), 0);
  EXPECT_EQ(out[22], 'a');
  EXPECT_EQ(out[25], 0) << "bytes past the length are zero";
  uint8_t ack[kPeerAckBytes];
  ASSERT_EQ(EncodePeerAck({5, 6}, ack), 10u);
  const uint8_t ack_bytes[10] = {161, 0, 0, 0, 0, 5, 0, 0, 0, 6};
  EXPECT_EQ(std::memcmp(ack, ack_bytes, 10), 0);
  PeerMessage back;
  PeerAck back_ack;
  ASSERT_EQ(DecodePeerPacket(out, sizeof out, &back, &back_ack), PeerPacketKind::kMessage);
  EXPECT_EQ(back.message_id, msg.message_id);
  // Minus one travels as four 0xFF bytes and must come back signed.
  EXPECT_EQ(back.extra, -1);
  EXPECT_EQ(back.length, 3);
  ASSERT_EQ(DecodePeerPacket(ack, sizeof ack, &back, &back_ack), PeerPacketKind::kAck);
  EXPECT_EQ(back_ack.message_id, 5);
  EXPECT_EQ(back_ack.sequence, 6);
}

// A length of 200 fills the payload exactly, so the good packet sits on the upper limit and 201 is
// the first value beyond it.
TEST(PeerMessageWire, DecoderTakesOnlyExactWellFormedPackets) {
  PeerMessage msg;
  msg.length = 200;
  uint8_t good[kPeerMsgBytes];
  ASSERT_EQ(EncodePeerMessage(msg, good), kPeerMsgBytes);
  PeerMessage out;
  PeerAck ack;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    PeerPacketKind expected;
  };
  std::vector<uint8_t> too_long(good, good + kPeerMsgBytes);
  // The length occupies bytes 14 to 17 with the high byte first, so byte 17 is its lowest byte and
  // turns 200 into 201.
  too_long[17] = 201;
  std::vector<uint8_t> second_byte(good, good + kPeerMsgBytes);
  second_byte[1] = 1;
  std::vector<uint8_t> alt(good, good + kPeerMsgBytes);
  // The alternate kind gives kDropped and not kRefused, so callers can tell it from a malformed
  // packet.
  alt[0] = kPeerMsgReliableAlt;
  std::vector<uint8_t> short_ack = {161, 0, 0, 0, 0, 1, 0, 0, 0};
  const std::vector<Case> cases = {
      {"whole message", std::vector<uint8_t>(good, good + kPeerMsgBytes), PeerPacketKind::kMessage},
      {"one byte short", std::vector<uint8_t>(good, good + kPeerMsgBytes - 1), PeerPacketKind::kRefused},
      {"length 201", too_long, PeerPacketKind::kRefused},
      {"second byte set", second_byte, PeerPacketKind::kRefused},
      {"kind 162", alt, PeerPacketKind::kDropped},
      {"short ack", short_ack, PeerPacketKind::kRefused},
      {"other kind", {5, 0, 1, 2}, PeerPacketKind::kRefused},
      {"empty", {}, PeerPacketKind::kRefused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodePeerPacket(c.bytes.data(), c.bytes.size(), &out, &ack), c.expected) << c.what;
  }
  msg.length = 201;
  // The encoder holds to the same limit as the decoder and reports a refusal by returning 0 bytes.
  EXPECT_EQ(EncodePeerMessage(msg, good), 0u);
}

// Increment returns true only on the step that wraps. From 647999998 it goes to 647999999 and
// returns false, then to 0 and returns true. A stopped counter returns false as well, so only
// `value`, still -1, shows that it did not move.
TEST(PeerMessageIds, CounterWrapsAt648Million) {
  MessageIdCounter ids;
  EXPECT_FALSE(ids.Increment()) << "stopped counters do not move";
  EXPECT_EQ(ids.value, -1);
  ids.Start();
  ids.value = kMessageIdWrap - 2;
  EXPECT_FALSE(ids.Increment());
  EXPECT_EQ(ids.value, 647999999);
  EXPECT_TRUE(ids.Increment());
  EXPECT_EQ(ids.value, 0);
}

// Enqueue sends at once, which is the first packet. Thirty ticks at one resend per ten add three
// more, hence 4.
TEST(PeerMessageTable, UnacknowledgedMessageIsSentAgainEveryTenFramesUntilAcked) {
  TableWithWire t;
  const uint8_t payload[4] = {1, 2, 3, 4};
  ASSERT_TRUE(t.table.Enqueue(0x77, payload, 4, 9, 0));
  ASSERT_EQ(t.sent.size(), 1u);
  for (int32_t f = 0; f < 30; ++f) t.table.TickResends();
  EXPECT_EQ(t.sent.size(), 4u);
  PeerMessage msg;
  PeerAck ack;
  ASSERT_EQ(DecodePeerPacket(t.sent.back().bytes.data(), t.sent.back().bytes.size(), &msg, &ack),
            PeerPacketKind::kMessage);
  EXPECT_EQ(t.sent.back().user, 0x77u);
  EXPECT_EQ(msg.message_id, 1);
  EXPECT_EQ(msg.sequence, 9);
  t.table.AckEntry(0x77, 1, 9);
  // `e` is a copy taken at this moment, so the check after the second ack has to ask the table for
  // the entry again.
  const PeerMessageEntry e = t.table.entry(0);
  ASSERT_EQ(e.groups.size(), 1u);
  EXPECT_EQ(e.groups[0].in_use, 0) << "the ack freed the group's last message";
  EXPECT_EQ(e.free_groups, std::vector<int32_t>{0});
  t.table.AckEntry(0x77, 1, 9);
  // Listing group 0 as free twice would let two later messages be given the same group.
  EXPECT_EQ(t.table.entry(0).free_groups, std::vector<int32_t>{0}) << "a second ack changes nothing";
  for (int32_t f = 0; f < 30; ++f) t.table.TickResends();
  EXPECT_EQ(t.sent.size(), 4u);
  // The 201 bytes are one more than a payload holds; Enqueue must refuse on the size, since the
  // array passed here has only 4.
  EXPECT_FALSE(t.table.Enqueue(0x77, payload, 201, 1, 0));
}

// The accepted id frees whatever lies strictly below it: with 2 stored, message 1 is released
// while message 2 stays in use until its own ack. This covers acknowledgements that were lost on
// the way.
TEST(PeerMessageTable, GroupsThePeerAcceptedPastAreReleasedByTheTick) {
  TableWithWire t;
  const uint8_t payload[1] = {1};
  ASSERT_TRUE(t.table.Enqueue(0x55, payload, 1, 1, 0));
  ASSERT_TRUE(t.table.Enqueue(0x55, payload, 1, 2, 0));
  // The last argument is the id the peer says he has accepted, the figure the tick compares with
  // the messages still held.
  t.table.StoreIds(0x55, 0, 2);
  t.table.TickResends();
  const PeerMessageEntry e = t.table.entry(0);
  ASSERT_EQ(e.groups.size(), 2u);
  EXPECT_EQ(e.groups[0].in_use, 0) << "id 1 is below the peer's accepted 2";
  EXPECT_EQ(e.groups[1].in_use, 1);
}

// Entries are handed out in order, so users 1 to 8 get 0 to 7. The ninth gets -1, and closing a
// peer does not give his entry back; only Reset starts the count over.
TEST(PeerMessageTable, EightPeersAtMostAndResetStartsAgainAtEntryZero) {
  PeerTable table;
  for (uint64_t user = 1; user <= 8; ++user) EXPECT_EQ(table.FindOrAdd(user), static_cast<int32_t>(user - 1));
  EXPECT_EQ(table.FindOrAdd(3), 2) << "a known user keeps his entry";
  EXPECT_EQ(table.FindOrAdd(9), -1);
  table.ClosePeerById(4);
  EXPECT_EQ(table.entry(3).closed, 1);
  EXPECT_EQ(table.Find(4), 3) << "a closed entry stays in the table";
  table.Reset();
  EXPECT_EQ(table.handed_out(), 0);
  // User 9, refused while the table was full, now gets the first entry.
  EXPECT_EQ(table.FindOrAdd(9), 0);
}

// Nothing adds user 0x99 beforehand: receiving his first message is enough to give him an entry.
// The ack echoes the message's id 42 and sequence 3, while the accepted id 17 is stored for
// releasing our own messages.
TEST(PeerMessageTable, ReceivedMessageIsAcknowledgedAndItsIdsStored) {
  TableWithWire t;
  PeerMessage msg;
  msg.message_id = 42;
  msg.sequence = 3;
  msg.accepted_id = 17;
  msg.length = 2;
  uint8_t packet[kPeerMsgBytes];
  EncodePeerMessage(msg, packet);
  ASSERT_TRUE(t.table.Receive(0x99, packet, sizeof packet));
  EXPECT_EQ(t.offered, 1);
  ASSERT_EQ(t.sent.size(), 1u);
  const uint8_t ack[10] = {161, 0, 0, 0, 0, 42, 0, 0, 0, 3};
  ASSERT_EQ(t.sent[0].bytes.size(), 10u);
  EXPECT_EQ(std::memcmp(t.sent[0].bytes.data(), ack, 10), 0);
  EXPECT_EQ(t.sent[0].user, 0x99u);
  const PeerMessageEntry e = t.table.entry(t.table.Find(0x99));
  EXPECT_EQ(e.last_accepted_id, 42);
  EXPECT_EQ(e.peer_accepted_id, 17);
  // A length the message cannot hold is neither offered nor acknowledged.
  packet[17] = 201;
  EXPECT_FALSE(t.table.Receive(0x99, packet, sizeof packet));
  EXPECT_EQ(t.offered, 1);
  // Still one packet, the ack of the good message; an ack here would make the peer stop resending
  // something that was never taken.
  EXPECT_EQ(t.sent.size(), 1u);
}

// The one packet is the send made by Enqueue before the close. Twenty ticks would bring two
// resends for an open peer, so a count that stays at 1 shows the close took effect.
TEST(PeerMessageTable, ClosedPeerIgnoresAcksAndIsNotResent) {
  TableWithWire t;
  const uint8_t payload[1] = {1};
  ASSERT_TRUE(t.table.Enqueue(0x31, payload, 1, 1, 0));
  t.table.CloseByAddress(0x31);
  t.table.AckEntry(0x31, 1, 1);
  for (int32_t f = 0; f < 20; ++f) t.table.TickResends();
  EXPECT_EQ(t.sent.size(), 1u);
  EXPECT_FALSE(t.table.Enqueue(0x31, payload, 1, 2, 0));
}

}  // namespace
}  // namespace rollback

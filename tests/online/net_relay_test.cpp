/*
 * Drives the relay with packets encoded in the tests and a clock they move by hand. Side holds one
 * relay with its clock and a link that records what it sends: Take decodes a packet and passes it
 * to the matching handler, Values empties the list of consumed records, and Requests picks the
 * control packets out of what was sent. The test itself plays the other end, until the last one
 * joins two relays over lossy links and lets their own requests and resends repair the line.
 */
#include "online/net_relay.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "online/channel_test_link.h"

namespace online {
namespace net_relay_test {
namespace {

constexpr uint64_t kA = 0x0110000100000B01ull;
constexpr uint64_t kB = 0x0110000100000B02ull;
constexpr uint8_t kTag = 9;

using Bytes = std::vector<uint8_t>;
using channeltest::RecordingLink;

// A clock the test moves: 6,000 counts a second.
class TestClock : public NetClock {
 public:
  uint64_t Now() const override { return now; }
  uint64_t Frequency() const override { return 6000; }
  bool Available() const override { return true; }
  uint64_t now = 1;
};

Bytes Record(uint32_t sequence, uint32_t value) {
  RelayEntry e{{value, sequence, 0}, 1};
  uint8_t buf[kRelayRecordMaxBytes];
  return Bytes(buf, buf + EncodeRelayEntries(sequence, 0, &e, 1, buf, sizeof buf));
}

Bytes Batch(uint8_t kind, uint64_t sender, uint8_t tag, const std::vector<Bytes>& records) {
  // Header of 11 bytes: kind, the sender's eight bytes high byte first, tag and record count. The
  // count is one byte, so a batch holds at most 255 records.
  Bytes b = {kind};
  for (int shift = 56; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(sender >> shift));
  b.push_back(tag);
  b.push_back(static_cast<uint8_t>(records.size()));
  for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}

struct Side {
  explicit Side(uint64_t self, uint64_t other) : link(self), relay(&link, clock) {
    relay.SetOpponent(PeerInfoForId(other), 0);
    relay.set_session_tag(kTag);
    relay.set_online_battle(true);
  }
  // Hands a packet from `from` to the relay as the receive step would.
  bool Take(const Bytes& packet, uint64_t from) {
    RelayBatch batch;
    RelayControl control;
    if (DecodeRelayBatch(packet.data(), packet.size(), from, &batch)) return relay.OnData(batch);
    if (DecodeRelayControl(packet.data(), packet.size(), from, &control)) {
      // A control packet that is not a resend request goes to OnMissing. False comes back when
      // neither decoder takes the packet or the relay turns it down.
      return control.kind == NET_REQUEST_TYPE__RELAY_RESEND_REQUEST ? relay.OnResendRequest(control)
                                                                    : relay.OnMissing(control);
    }
    return false;
  }
  std::vector<uint32_t> Values() {
    std::vector<uint32_t> out;
    for (const RelayListEntry& e : relay.TakeEntries()) out.push_back(e.words[0]);
    return out;
  }
  // The sequences of the kind-4 requests sent since the last call.
  std::vector<uint32_t> Requests(uint8_t kind = NET_REQUEST_TYPE__RELAY_RESEND_REQUEST) {
    std::vector<uint32_t> out;
    for (const channeltest::SentPacket& p : link.sent) {
      RelayControl c;
      // These packets left through this side's own link, so its own id is the sender the decoder
      // is given.
      if (DecodeRelayControl(p.bytes.data(), p.bytes.size(), link.LocalId(), &c) && c.kind == kind)
        out.push_back(c.sequence);
    }
    link.sent.clear();
    return out;
  }
  TestClock clock;
  RecordingLink link;
  NetRelay relay;
};

TEST(NetRelayTest, RecordsAreConsumedInOrderAndGapsAskedForOnce) {
  Side b(kB, kA);
  ASSERT_TRUE(b.Take(Batch(2, kA, kTag, {Record(0, 100)}), kA));
  EXPECT_EQ(b.Values(), (std::vector<uint32_t>{100}));
  // 3 and 4 before 1 and 2: the gap is asked for once, nothing consumed.
  ASSERT_TRUE(b.Take(Batch(2, kA, kTag, {Record(3, 103), Record(4, 104)}), kA));
  EXPECT_EQ(b.Requests(), (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(b.Values().empty());
  // Record 2 closes half the gap; 1 is still the one waited for, so it is requested again.
  ASSERT_TRUE(b.Take(Batch(3, kA, kTag, {Record(2, 102)}), kA));
  EXPECT_EQ(b.Requests(), (std::vector<uint32_t>{1}));
  ASSERT_TRUE(b.Take(Batch(3, kA, kTag, {Record(1, 101)}), kA));
  EXPECT_EQ(b.Values(), (std::vector<uint32_t>{101, 102, 103, 104}));
  EXPECT_EQ(b.relay.expected_sequence(), 5u);
  // A repeat of a consumed record is not taken again.
  ASSERT_TRUE(b.Take(Batch(2, kA, kTag, {Record(3, 103)}), kA));
  EXPECT_TRUE(b.Values().empty());
}

TEST(NetRelayTest, OnlyTheOpponentsPacketsWithTheSessionTagAreTaken) {
  Side b(kB, kA);
  EXPECT_FALSE(b.Take(Batch(2, kA, kTag + 1, {Record(0, 1)}), kA));
  constexpr uint64_t kStranger = 0x0110000100000B03ull;
  // The packet names its real sender, so it decodes, and it is the relay that turns it down for
  // not coming from the opponent.
  EXPECT_FALSE(b.Take(Batch(2, kStranger, kTag, {Record(0, 1)}), kStranger));
  EXPECT_TRUE(b.Values().empty());
  EXPECT_EQ(b.relay.expected_sequence(), 0u);
}

TEST(NetRelayTest, CheckedBatchesStopAtTheFirstRecordOutsideTheWindow) {
  Side b(kB, kA);
  // 30 lies past the window's 23.
  ASSERT_TRUE(b.Take(Batch(3, kA, kTag, {Record(30, 130), Record(0, 100)}), kA));
  EXPECT_TRUE(b.Values().empty());
  // The same records in a kind-2 batch: 30 is passed over and 0 is taken. In the kind-3 batch
  // above, 30 ended the reading before 0 was reached, so 0 is still the one expected.
  ASSERT_TRUE(b.Take(Batch(2, kA, kTag, {Record(30, 130), Record(0, 100)}), kA));
  EXPECT_EQ(b.Values(), (std::vector<uint32_t>{100}));
}

TEST(NetRelayTest, AResendRequestIsAnsweredFromTheSendRing) {
  Side a(kA, kB);
  for (uint32_t s = 0; s < 3; ++s) {
    const Bytes r = Record(s, 200 + s);
    ASSERT_TRUE(a.relay.SendOne(NET_REQUEST_TYPE__RELAY_DATA, r.data(), r.size()));
  }
  a.link.sent.clear();
  auto request = [&](uint32_t sequence) {
    RelayControl c;
    c.sender = kB;
    c.tag = kTag;
    c.sequence = sequence;
    uint8_t p[kRelayControlBytes];
    EncodeRelayControl(c, p);
    return a.Take(Bytes(p, p + sizeof p), kB);
  };
  // Held: sent again as a checked batch of that record.
  ASSERT_TRUE(request(1));
  ASSERT_EQ(a.link.sent.size(), 1u);
  RelayBatch batch;
  ASSERT_TRUE(DecodeRelayBatch(a.link.sent[0].bytes.data(), a.link.sent[0].bytes.size(), kA, &batch));
  EXPECT_EQ(batch.kind, NET_REQUEST_TYPE__RELAY_DATA_CHECKED);
  RelayRecord rec;
  ASSERT_TRUE(RelayBatch_Record(batch, 0, &rec));
  EXPECT_EQ(rec.sequence, 1u);
  a.link.sent.clear();
  // Inside the window but not sent yet: missing.
  ASSERT_TRUE(request(5));
  EXPECT_EQ(a.Requests(NET_REQUEST_TYPE__RELAY_RESEND_MISSING), (std::vector<uint32_t>{5}));
  // Outside the window: no answer.
  ASSERT_TRUE(request(3 + 24));
  // 3 - 25 is -22, which becomes 4294967274 as a uint32_t: 25 behind the next sequence once
  // wrap-around is counted. The line before tries the other side, 27, which is 24 ahead.
  ASSERT_TRUE(request(3 - 25));
  EXPECT_TRUE(a.link.sent.empty());
}

TEST(NetRelayTest, AStallAsksForTheHeadOncePerTwentySixtiethsOfASecond) {
  Side b(kB, kA);
  ASSERT_TRUE(b.Take(Batch(2, kA, kTag, {Record(2, 102)}), kA));
  EXPECT_EQ(b.Requests(), (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(b.relay.stalled());
  b.clock.now += 1999;  // short of 20/60 s (2,000 counts)
  b.relay.StallTick();
  EXPECT_TRUE(b.Requests().empty());
  // 1,999 + 2 is 2,001 counts, past the wait. Only the head, 0, is asked for, not the whole gap
  // again.
  b.clock.now += 2;
  b.relay.StallTick();
  EXPECT_EQ(b.Requests(), (std::vector<uint32_t>{0}));
  // Five waits' worth of time brings no second request: after asking once, the stall clock rests
  // until a missing answer starts it.
  b.clock.now += 10000;
  b.relay.StallTick();
  EXPECT_TRUE(b.Requests().empty());
  // A missing answer restarts it; only while the online battle runs.
  RelayControl missing;
  missing.kind = NET_REQUEST_TYPE__RELAY_RESEND_MISSING;
  missing.sender = kA;
  missing.tag = kTag;
  ASSERT_TRUE(b.relay.OnMissing(missing));
  b.relay.set_online_battle(false);
  b.clock.now += 5000;
  b.relay.StallTick();
  EXPECT_TRUE(b.Requests().empty());
  b.relay.set_online_battle(true);
  // The clock has not moved since the 5,000 counts above, so that time counted while the battle
  // was off and the request goes out at once.
  b.relay.StallTick();
  EXPECT_EQ(b.Requests(), (std::vector<uint32_t>{0}));
}

TEST(NetRelayTest, SeedsOfTheSmallerSideAndTheirTwelveBytes) {
  Side a(kA, kB);
  a.relay.SetSeeds(5, 9);
  // The second seed, 9, belongs to side 0 here; swapping the sides makes it the first seed, 5.
  a.relay.SetSides(1, 0);
  EXPECT_EQ(a.relay.match_seed(), 9u);
  a.relay.SetSides(0, 1);
  EXPECT_EQ(a.relay.match_seed(), 5u);
  uint8_t block[kRelaySeedBytes];
  ASSERT_EQ(a.relay.SaveSeeds(block), kRelaySeedBytes);
  // Three 32-bit words, high byte first: the match seed 5 and the two seeds, 5 and 9.
  EXPECT_EQ(Bytes(block, block + 12), (Bytes{0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 9}));
  Side c(kB, kA);
  ASSERT_EQ(c.relay.LoadSeeds(block), kRelaySeedBytes);
  EXPECT_EQ(c.relay.match_seed(), 5u);
}

// Two relays over a poor line both ways: every record arrives once, in
// order, through the gap requests, the resends and the stall clock.
TEST(NetRelayTest, ALossyLineDeliversEveryRecordOnceInOrder) {
  TestClock clock;
  channeltest::LossyLink a_out(kA, 11, 10, 10, 10);
  channeltest::LossyLink b_out(kB, 12, 10, 10, 10);
  NetRelay a(&a_out, clock);
  NetRelay b(&b_out, clock);
  for (NetRelay* r : {&a, &b}) {
    r->set_session_tag(kTag);
    r->set_online_battle(true);
  }
  a.SetOpponent(PeerInfoForId(kB), 0);
  b.SetOpponent(PeerInfoForId(kA), 0);
  auto deliver = [](channeltest::LossyLink& out, NetRelay& to, uint64_t from) {
    out.Step();
    std::deque<channeltest::SentPacket> wire;
    wire.swap(out.wire);
    for (const channeltest::SentPacket& p : wire) {
      RelayBatch batch;
      RelayControl control;
      if (DecodeRelayBatch(p.bytes.data(), p.bytes.size(), from, &batch)) {
        to.OnData(batch);
      } else if (DecodeRelayControl(p.bytes.data(), p.bytes.size(), from, &control)) {
        control.kind == NET_REQUEST_TYPE__RELAY_RESEND_REQUEST ? to.OnResendRequest(control) : to.OnMissing(control);
      }
    }
  };
  constexpr uint32_t kRecords = 400;
  std::vector<uint32_t> got;
  uint32_t next = 0;
  // The step limit turns a line that never recovers into a failed size check, not an endless loop.
  for (int step = 0; step < 20000 && got.size() < kRecords; ++step) {
    // The producer keeps within the window the peer's ring can still repair.
    if (next < kRecords && next - b.expected_sequence() < 16) {
      const Bytes r = Record(next, 1000 + next);
      a.SendOne(NET_REQUEST_TYPE__RELAY_DATA, r.data(), r.size());
      ++next;
    }
    deliver(a_out, b, kA);
    deliver(b_out, a, kB);
    clock.now += 100;  // a frame of 6,000 counts a second
    // The stall ticks come after both deliveries, so a gap mended in this step is not asked for
    // again.
    a.StallTick();
    b.StallTick();
    for (const RelayListEntry& e : b.TakeEntries()) got.push_back(e.words[0]);
  }
  ASSERT_EQ(got.size(), kRecords);
  for (uint32_t i = 0; i < kRecords; ++i) ASSERT_EQ(got[i], 1000 + i) << i;
}

}  // namespace
}  // namespace net_relay_test
}  // namespace online

// The bulk transfer: a whole block in 1,024-byte chunks over a poor link,
// the answers to probes and old transfers, and the chunks it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "channel_test_link.h"
#include "online/net_bulk_transfer.h"

namespace online {
namespace bulktest {

using channeltest::LossyLink;
using channeltest::RecordingLink;

constexpr uint64_t kA = 0x0110000100000A01ull;
constexpr uint64_t kB = 0x0110000100000B02ull;
constexpr uint16_t kSession = 0x1234;

PeerSource From(uint64_t id) {
  PeerSource s;
  s.sender = id;
  return s;
}

// Hands a packet to the transfer as the receive thread would.
bool Deliver(NetBulkTransfer& t, const std::vector<uint8_t>& bytes, uint64_t sender) {
  BulkPacket p;
  if (!ParseBulkPacket(bytes.data(), static_cast<uint32_t>(bytes.size()), sender, &p)) return false;
  return p.kind == kPacketKindBulkChunk ? t.OnChunk(From(sender), p) : t.OnAnswer(From(sender), p);
}

void Prepare(NetBulkTransfer& t, PeerPacketLink* link, uint64_t peer) {
  t.Init(link);
  t.ResetNetSendState();
  t.SetPeer(PeerInfoForId(peer));
  t.SetSessionNumber(kSession);
  t.SetSendSource();
  t.SetReceiveTarget();
}

// Both machines send a block to each other at once over links that lose a
// fifth of their packets (and duplicate and reorder some): both arrive whole.
TEST(NetBulkTransfer, AWholeBlockCrossesBothWaysUnderTwentyPercentLoss) {
  LossyLink ab(kA, 21, 20, 5, 5), ba(kB, 22, 20, 5, 5);
  NetBulkTransfer a, b;
  Prepare(a, &ab, kB);
  Prepare(b, &ba, kA);
  for (uint32_t i = 0; i < kBulkBlockBytes; ++i) {
    a.send_block()[i] = static_cast<uint8_t>(i * 7 + 1);
    b.send_block()[i] = static_cast<uint8_t>(i * 13 + 5);
  }
  a.StartReceive();
  b.StartReceive();
  a.StartSend();
  b.StartSend();
  int chunks_a = 0;
  auto carry = [&](LossyLink& link, NetBulkTransfer& to, int* chunks) {
    link.Step();
    while (!link.wire.empty()) {
      const auto p = link.wire.front();
      link.wire.pop_front();
      if (chunks != nullptr && p.bytes[0] == kPacketKindBulkChunk && p.bytes.size() > 15) ++*chunks;
      Deliver(to, p.bytes, link.LocalId());
    }
  };
  int frames = 0;
  for (; frames < 100000; ++frames) {
    a.Tick();
    b.Tick();
    carry(ab, b, &chunks_a);
    carry(ba, a, nullptr);
    if (a.send_state() == kBulkDone && b.send_state() == kBulkDone) break;
  }
  ASSERT_EQ(a.send_state(), kBulkDone);
  ASSERT_EQ(b.send_state(), kBulkDone);
  EXPECT_EQ(a.receive_state(), kBulkDone);
  EXPECT_EQ(b.receive_state(), kBulkDone);
  std::vector<uint8_t> got(kBulkBlockBytes);
  ASSERT_EQ(b.CopyReceived(got.data(), kBulkBlockBytes), kBulkBlockBytes);
  EXPECT_EQ(std::memcmp(got.data(), a.send_block(), kBulkBlockBytes), 0);
  ASSERT_EQ(a.CopyReceived(got.data(), kBulkBlockBytes), kBulkBlockBytes);
  EXPECT_EQ(std::memcmp(got.data(), b.send_block(), kBulkBlockBytes), 0);
  EXPECT_GE(chunks_a, 60) << "at least the 60 chunks of 1,024 bytes";
}

// The sender's packets as the recording link saw them, one step at a time.
struct OneWay {
  OneWay() : out(kA), back(kB) {
    Prepare(sender, &out, kB);
    Prepare(receiver, &back, kA);
  }
  // Carries everything either side sent so far to the other.
  void Exchange(int rounds = 1) {
    for (int r = 0; r < rounds; ++r) {
      auto a = out.sent;
      out.sent.clear();
      for (const auto& p : a) Deliver(receiver, p.bytes, kA);
      auto b = back.sent;
      back.sent.clear();
      for (const auto& p : b) Deliver(sender, p.bytes, kB);
    }
  }
  RecordingLink out, back;
  NetBulkTransfer sender, receiver;
};

TEST(NetBulkTransfer, TheFullBlockGoesInSixtyChunksOfOneKilobyte) {
  OneWay w;
  w.receiver.StartReceive();
  w.sender.StartSend();
  w.sender.Tick();  // the first probe asks where to begin
  int chunks = 0;
  for (int i = 0; i < 200 && w.sender.send_state() == kBulkRunning; ++i) {
    for (const auto& p : w.out.sent) {
      if (p.bytes.size() > 15) {
        ++chunks;
        EXPECT_EQ(p.bytes.size(), 15u + 4u + (chunks == 1 ? 4u : 0u) + 2u + 1024u);
      }
    }
    w.Exchange();
  }
  EXPECT_EQ(chunks, 60);
  EXPECT_EQ(w.sender.send_state(), kBulkDone);
  EXPECT_EQ(w.receiver.received(), kBulkBlockBytes);
  EXPECT_EQ(w.receiver.expected_total(), kBulkBlockBytes);
}

TEST(NetBulkTransfer, AChunkThatComesAgainIsNotTakenAgain) {
  OneWay w;
  w.receiver.StartReceive();
  w.sender.StartSend();
  w.sender.Tick();
  w.Exchange();  // probe -> progress 0 -> the first chunk
  ASSERT_EQ(w.out.sent.size(), 1u);
  const std::vector<uint8_t> first = w.out.sent[0].bytes;
  Deliver(w.receiver, first, kA);
  EXPECT_EQ(w.receiver.received(), 1024u);
  w.back.sent.clear();
  Deliver(w.receiver, first, kA);
  EXPECT_EQ(w.receiver.received(), 1024u) << "the repeat is not taken";
  EXPECT_TRUE(w.back.sent.empty()) << "a chunk at the wrong position gets no answer";
}

TEST(NetBulkTransfer, AProbeBeforeTheReceiverStartsIsAnsweredNotReady) {
  OneWay w;
  w.sender.StartSend();
  for (int i = 0; i < 25; ++i) w.sender.Tick();
  EXPECT_EQ(w.sender.retry_count(), 3) << "a probe on the first tick, then every 11";
  w.out.sent.erase(w.out.sent.begin(), w.out.sent.end() - 1);
  w.Exchange();
  EXPECT_EQ(w.sender.retry_count(), 0) << "not ready resets the count";
  EXPECT_EQ(w.sender.send_state(), kBulkRunning);
}

TEST(NetBulkTransfer, ATotalLargerThanTheBlockFailsBothSides) {
  OneWay w;
  w.receiver.StartReceive();
  w.sender.SetSendSource();
  w.sender.StartSend();
  // A chunk at 0 announcing 61,441 bytes, as a peer could send it.
  std::vector<uint8_t> chunk = {kPacketKindBulkChunk};
  for (int s = 56; s >= 0; s -= 8) chunk.push_back(static_cast<uint8_t>(kA >> s));
  for (uint16_t v : {kSession, uint16_t{0}, uint16_t{1}}) {
    chunk.push_back(static_cast<uint8_t>(v >> 8));
    chunk.push_back(static_cast<uint8_t>(v));
  }
  for (uint32_t v : {0u, kBulkBlockBytes + 1}) {
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<uint8_t>(v >> s));
  }
  chunk.push_back(0);
  chunk.push_back(4);
  for (int i = 0; i < 4; ++i) chunk.push_back(0xEE);
  ASSERT_TRUE(Deliver(w.receiver, chunk, kA));
  EXPECT_EQ(w.receiver.receive_state(), kBulkFailed);
  w.Exchange();
  EXPECT_EQ(w.sender.send_state(), kBulkFailed) << "status 2 fails the sender";

  // Its length field naming more bytes than came, fewer, or more than a
  // chunk: not parsed at all.
  std::vector<uint8_t> short_chunk = chunk;
  short_chunk.pop_back();
  BulkPacket p;
  EXPECT_FALSE(ParseBulkPacket(short_chunk.data(), static_cast<uint32_t>(short_chunk.size()), kA, &p));
  std::vector<uint8_t> long_chunk = chunk;
  long_chunk.push_back(0);
  EXPECT_FALSE(ParseBulkPacket(long_chunk.data(), static_cast<uint32_t>(long_chunk.size()), kA, &p));
  std::vector<uint8_t> huge = chunk;
  huge[23] = 0x04;
  huge[24] = 0x01;  // 1,025 bytes announced
  huge.resize(25 + 1025, 0);
  EXPECT_FALSE(ParseBulkPacket(huge.data(), static_cast<uint32_t>(huge.size()), kA, &p));
  EXPECT_FALSE(ParseBulkPacket(chunk.data(), static_cast<uint32_t>(chunk.size()), kB, &p))
      << "a header sender that is not the transport's";

  // A first chunk longer than the total it announces overruns it: the
  // receive side fails and takes none of it.
  OneWay x;
  x.receiver.StartReceive();
  std::vector<uint8_t> over = chunk;
  over[22] = 3;  // total 3
  over[19] = over[20] = over[21] = 0;
  ASSERT_TRUE(Deliver(x.receiver, over, kA));
  EXPECT_EQ(x.receiver.receive_state(), kBulkFailed);
  EXPECT_EQ(x.receiver.received(), 0u);
}

TEST(NetBulkTransfer, AfterCompletionOldChunksAreAnsweredComplete) {
  OneWay w;
  w.receiver.StartReceive();
  w.sender.SetSendSource(3000);
  w.sender.StartSend();
  w.sender.Tick();
  std::vector<std::vector<uint8_t>> chunks;
  for (int i = 0; i < 20 && w.sender.send_state() == kBulkRunning; ++i) {
    for (const auto& p : w.out.sent) {
      if (p.bytes.size() > 15) chunks.push_back(p.bytes);
    }
    w.Exchange();
  }
  ASSERT_EQ(w.receiver.receive_state(), kBulkDone);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks.back().size(), 15u + 4u + 2u + 952u) << "the last chunk is shorter";
  // A duplicate of the last chunk after completion.
  Deliver(w.receiver, chunks.back(), kA);
  ASSERT_EQ(w.back.sent.size(), 1u);
  const std::vector<uint8_t>& answer = w.back.sent[0].bytes;
  ASSERT_EQ(answer.size(), 21u);
  EXPECT_EQ(answer[0], kPacketKindBulkAnswer);
  EXPECT_EQ(std::vector<uint8_t>(answer.end() - 4, answer.end()), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  w.back.sent.clear();

  // The receiver moves to the next transfer; the old one's chunk is still
  // answered complete, and the first chunk of a transfer it has not reached
  // is answered not ready.
  w.receiver.NextReceive();
  Deliver(w.receiver, chunks.front(), kA);
  ASSERT_EQ(w.back.sent.size(), 1u);
  EXPECT_EQ(w.back.sent[0].bytes.size(), 21u);
  EXPECT_EQ(w.back.sent[0].bytes[20], 0xFF);
  w.back.sent.clear();
  std::vector<uint8_t> ahead = chunks.front();
  ahead[12] = 2;  // transfer id 2 against the receiver's 1
  Deliver(w.receiver, ahead, kA);
  ASSERT_EQ(w.back.sent.size(), 1u);
  EXPECT_EQ(w.back.sent[0].bytes.size(), 17u);
  EXPECT_EQ(w.back.sent[0].bytes[16], kBulkNotReady);
  w.back.sent.clear();
  ahead[12] = 9;
  Deliver(w.receiver, ahead, kA);
  EXPECT_TRUE(w.back.sent.empty()) << "a transfer id far off gets no answer";
}

TEST(NetBulkTransfer, PacketsOfAnotherSenderOrSessionAreNotTheTransfers) {
  OneWay w;
  w.receiver.StartReceive();
  w.sender.StartSend();
  w.sender.Tick();
  const std::vector<uint8_t> probe = w.out.sent[0].bytes;
  ASSERT_EQ(probe.size(), 15u);
  BulkPacket p;
  ASSERT_TRUE(ParseBulkPacket(probe.data(), 15, kA, &p));
  EXPECT_FALSE(w.receiver.OnChunk(From(kB), p)) << "the transport's sender is not the peer";
  p.session = kSession + 1;
  EXPECT_FALSE(w.receiver.OnChunk(From(kA), p)) << "another session";
  EXPECT_TRUE(w.back.sent.empty());
  std::vector<uint8_t> tail = probe;
  tail.push_back(0);
  EXPECT_FALSE(ParseBulkPacket(tail.data(), 16, kA, &p)) << "a probe with a tail";
}

}  // namespace bulktest
}  // namespace online

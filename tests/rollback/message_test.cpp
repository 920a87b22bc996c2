// The channel-1 wire format: exact sizes, the bit-packed input stream, and
// every malformed packet refused before anything in it is used.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rollback/message.h"

namespace rollback {
namespace {

// The buffer starts at kReceiveBufferBytes and is cut to the count EncodeMessage returns, so the
// vector's size is the exact packet length the tests compare.
std::vector<uint8_t> Encode(const UdpProtocolMsg& msg) {
  std::vector<uint8_t> out(kReceiveBufferBytes);
  out.resize(EncodeMessage(msg, out.data(), out.size()));
  return out;
}

// Bits are numbered through the whole input, not per byte: with size 2 the valid numbers are 0 to
// 15, and bit 9 lies in the second byte.
FrameInput InputWithBits(int32_t frame, int32_t size, std::initializer_list<int> bits) {
  FrameInput input;
  input.frame = frame;
  input.size = size;
  for (int b : bits) input.SetBit(b, true);
  return input;
}

// Builds an input message carrying `frames` against an all-zero reference.
UdpProtocolMsg InputMessage(const std::vector<FrameInput>& frames) {
  // `frames` must hold at least one entry, because the start frame and the input size are both
  // read from the front one. The message carries a single size, so all the frames need to share
  // it.
  UdpProtocolMsg msg;
  msg.type = kMsgInput;
  msg.magic = 0x1234;
  msg.sequence = 7;
  msg.start_frame = frames.front().frame;
  msg.input_size = static_cast<uint8_t>(frames.front().size);
  msg.ack_frame = -1;
  // The writer's limit is given in bits, hence the factor of 8.
  BitWriter writer(msg.bits, kMaxSendBitBytes * 8);
  FrameInput reference;
  reference.size = frames.front().size;
  for (const FrameInput& f : frames) {
    EXPECT_TRUE(EncodeFrame(writer, reference, f));
    // Each frame is coded as its difference from the one before it, so an input that repeats costs
    // a single bit. Without this step every frame would be coded against zero.
    reference = f;
  }
  msg.num_bits = static_cast<uint16_t>(writer.position());
  return msg;
}

// The first frame takes 2 leading bits, 16 index bits and 1 closing bit, 19 in all; the equal
// second frame adds 1, which makes 20. Those round up to 3 bytes behind a 52-byte header, giving
// 55.
TEST(RollbackMessage, TwoFramesWithOneBitSetPackInto20BitsAnd55Bytes) {
  const UdpProtocolMsg msg = InputMessage({InputWithBits(10, 16, {3}), InputWithBits(11, 16, {3})});
  EXPECT_EQ(msg.num_bits, 20);
  // 1, 1, index 3 in 16 bits, end of frame, then the equal frame's lone 0.
  EXPECT_EQ(msg.bits[0], 0x0F);  // bits 0,1 = 1,1; bits 2,3 = index bits 0,1 (3 = 0b11)
  const std::vector<uint8_t> bytes = Encode(msg);
  EXPECT_EQ(bytes.size(), 55u);

  UdpProtocolMsg back;
  int32_t frames = 0;
  ASSERT_EQ(DecodeMessage(bytes.data(), bytes.size(), &back, &frames), DecodeError::kNone);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(back.start_frame, 10);
  EXPECT_EQ(back.num_bits, 20);
  EXPECT_EQ(back.input_size, 16);
  EXPECT_EQ(back.ack_frame, -1);
  EXPECT_EQ(back.magic, 0x1234);
  EXPECT_EQ(back.sequence, 7);
}

// Every length includes the common 5 bytes: magic in 0 and 1, sequence in 2 and 3, type in 4. A
// keep-alive is nothing but those 5, and a sync request adds 7 of its own.
TEST(RollbackMessage, EveryTypeHasItsExactSizeAndRoundTrips) {
  struct Case {
    uint8_t type;
    size_t length;
  };
  const Case cases[] = {{kMsgSyncRequest, 12}, {kMsgSyncReply, 9}, {kMsgQualityReport, 10},
                        {kMsgQualityReply, 9}, {kMsgKeepAlive, 5},  {kMsgInputAck, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    UdpProtocolMsg msg;
    msg.type = c.type;
    msg.magic = 0xBEEF;
    msg.sequence = 0xFFFF;
    msg.random = 0xABCD;
    msg.frame_advantage = -5;
    msg.ping = 0x01020304;
    msg.ack_frame = 77;
    const std::vector<uint8_t> bytes = Encode(msg);
    ASSERT_EQ(bytes.size(), c.length);
    // The high byte of 0xBEEF comes first, so this pins the byte order as well as the position of
    // the magic.
    EXPECT_EQ(bytes[0], 0xBE);
    EXPECT_EQ(bytes[4], c.type);
    UdpProtocolMsg back;
    int32_t frames = 0;
    ASSERT_EQ(DecodeMessage(bytes.data(), bytes.size(), &back, &frames), DecodeError::kNone);
    // Each type carries only some of the fields set above, so comparing field by field would fail
    // on those that never travel. Encoding the decoded message again compares exactly what the
    // type does carry.
    EXPECT_EQ(Encode(back), bytes);
  }
}

TEST(RollbackMessage, InputHeaderCarriesStatusesAndDisconnectRequest) {
  UdpProtocolMsg msg = InputMessage({InputWithBits(0, 2, {0, 15})});
  // Both flag and frame differ between the two peers, so swapped entries or swapped fields would
  // show after decoding.
  msg.peer_connect_status[1].set(true, 41);
  msg.peer_connect_status[0].set(false, 40);
  msg.disconnect_requested = true;
  msg.ack_frame = 39;
  const std::vector<uint8_t> bytes = Encode(msg);
  // Byte 44 holds the disconnect request, just ahead of the ack frame in bytes 45 to 48; a set
  // request is written as 0xFF.
  EXPECT_EQ(bytes[44], 0xFF);
  EXPECT_EQ(bytes[16], 1);  // peer 1 disconnected, last byte of its word
  UdpProtocolMsg back;
  int32_t frames = 0;
  ASSERT_EQ(DecodeMessage(bytes.data(), bytes.size(), &back, &frames), DecodeError::kNone);
  EXPECT_TRUE(back.disconnect_requested);
  EXPECT_TRUE(back.peer_connect_status[1].disconnected());
  EXPECT_EQ(back.peer_connect_status[1].last_frame(), 41);
  EXPECT_FALSE(back.peer_connect_status[0].disconnected());
  EXPECT_EQ(back.peer_connect_status[0].last_frame(), 40);
  EXPECT_EQ(back.ack_frame, 39);
}

// The checksum report and the set-up digests go out and come back whole.
TEST(RollbackMessage, ChecksumAndSetupRoundTrip) {
  UdpProtocolMsg sum;
  sum.type = kMsgChecksum;
  sum.checksum_frame = 304;
  // All eight bytes differ, so a misplaced or swapped byte changes the value.
  sum.checksum = 0x8877665544332211ull;
  UdpProtocolMsg setup;
  setup.type = kMsgSetup;
  setup.setup_count = 3;
  setup.setup[0] = 1;
  setup.setup[1] = 0xFFFFFFFFFFFFFFFFull;
  setup.setup[2] = 0x0123456789ABCDEFull;
  for (const UdpProtocolMsg* msg : {&sum, &setup}) {
    const std::vector<uint8_t> bytes = Encode(*msg);
    // The checksum report is 5 common bytes, a 4-byte frame and an 8-byte checksum, 17 in all. The
    // set-up message is 5 bytes, a count byte and 3 digests of 8 bytes, 30 in all.
    EXPECT_EQ(bytes.size(), msg == &sum ? 17u : 30u);
    UdpProtocolMsg back;
    int32_t frames = 0;
    ASSERT_EQ(DecodeMessage(bytes.data(), bytes.size(), &back, &frames), DecodeError::kNone);
    EXPECT_EQ(back.type, msg->type);
    EXPECT_EQ(back.checksum_frame, msg->checksum_frame);
    EXPECT_EQ(back.checksum, msg->checksum);
    EXPECT_EQ(back.setup_count, msg->setup_count);
    // The loop covers the unused slots too: past the count of 3, the decoded message must hold the
    // same values as a fresh one.
    for (int i = 0; i < kMaxSetupDigests; ++i) EXPECT_EQ(back.setup[i], msg->setup[i]) << i;
  }
}

TEST(RollbackMessage, MalformedPacketsAreRefused) {
  // The first frame sets bit 9 and the second clears it, so both contain a change record: 19 bits
  // each, 38 together, 5 bytes after the header.
  const std::vector<uint8_t> good = Encode(InputMessage({InputWithBits(5, 2, {9}), InputWithBits(6, 2, {})}));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    DecodeError error;
  };
  // The bytes are taken by value, so `good` stays intact for the next case, and calls can be
  // nested to patch several bytes.
  auto with = [&](std::vector<uint8_t> b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
  };
  std::vector<uint8_t> keep_alive = {0, 1, 0, 2, kMsgKeepAlive};
  // Each entry pairs a packet with the error it must give. The nine-digest packet has the 78 bytes
  // its count calls for, so only the count can refuse it. Patching byte 51 to 1 shrinks the input
  // to 8 bits, which leaves the recorded index 9 outside it.
  std::vector<Case> cases = {
      {"empty", {}, DecodeError::kShort},
      {"four bytes", {0, 1, 0, 2}, DecodeError::kShort},
      {"type 0", {0, 1, 0, 2, 0}, DecodeError::kBadType},
      {"type 10", {0, 1, 0, 2, 10}, DecodeError::kBadType},
      {"checksum report cut short", {0, 1, 0, 2, kMsgChecksum, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, DecodeError::kBadLength},
      {"checksum of frame -1", {0, 1, 0, 2, kMsgChecksum, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0},
       DecodeError::kBadFrame},
      {"set-up of no digest", {0, 1, 0, 2, kMsgSetup, 0}, DecodeError::kBadLength},
      {"set-up of nine digests", with(with(std::vector<uint8_t>(6 + 72, 0), 4, kMsgSetup), 5, 9), DecodeError::kBadLength},
      {"set-up shorter than its count", {0, 1, 0, 2, kMsgSetup, 2, 0, 0, 0, 0, 0, 0, 0, 1}, DecodeError::kBadLength},
      {"keep-alive with a tail", {0, 1, 0, 2, kMsgKeepAlive, 0}, DecodeError::kBadLength},
      {"sync request cut short", {0, 1, 0, 2, kMsgSyncRequest, 0, 0, 0, 1}, DecodeError::kBadLength},
      {"input shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 40), DecodeError::kBadLength},
      {"input shorter than its bits", std::vector<uint8_t>(good.begin(), good.end() - 1), DecodeError::kBadLength},
      {"bit count beyond the packet", with(good, 50, 0xFF), DecodeError::kBadLength},
      {"input size 35", with(good, 51, 35), DecodeError::kBadInputSize},
      {"bits without an input size", with(good, 51, 0), DecodeError::kBadInputSize},
      {"index past the input", with(good, 51, 1), DecodeError::kBadBits},
      {"negative start frame", with(good, 37, 0xFF), DecodeError::kBadFrame},
      {"ack frame -2", with(with(with(with(good, 45, 0xFF), 46, 0xFF), 47, 0xFF), 48, 0xFE), DecodeError::kBadFrame},
      {"last frame 2^30", with(good, 9, 0x40), DecodeError::kBadFrame},
  };
  // A change record whose index runs past the stream's end.
  {
    UdpProtocolMsg msg = InputMessage({InputWithBits(0, 2, {9})});
    // Ten bits are the 2 leading bits and only 8 of the 16 index bits. Encoding after the change
    // keeps the packet length in step with the count, so the refusal comes from the bit stream and
    // not from the length.
    msg.num_bits = 10;  // cut inside the record
    cases.push_back({"record cut short", Encode(msg), DecodeError::kBadBits});
  }
  // A frame that never ends (no closing 0 bit).
  {
    UdpProtocolMsg msg = InputMessage({InputWithBits(0, 2, {9})});
    // Eighteen bits hold the whole record, 2 plus 16, and leave out just the closing bit, the
    // nineteenth.
    msg.num_bits = 18;
    cases.push_back({"frame left open", Encode(msg), DecodeError::kBadBits});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UdpProtocolMsg msg;
    int32_t frames = -7;
    EXPECT_EQ(DecodeMessage(c.bytes.data(), c.bytes.size(), &msg, &frames), c.error);
  }
  UdpProtocolMsg msg;
  int32_t frames = 0;
  // The unpatched packets must still decode; otherwise a decoder that refused everything would
  // pass the table above.
  EXPECT_EQ(DecodeMessage(good.data(), good.size(), &msg, &frames), DecodeError::kNone);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(DecodeMessage(keep_alive.data(), keep_alive.size(), &msg, &frames), DecodeError::kNone);
}

// One such frame needs 136 records of 18 bits and a closing bit, 2449 bits or about 307 bytes, so
// the writer's limit is reached long before 127 frames.
TEST(RollbackMessage, EncoderStopsAtTheSendLimitInsteadOfBuildingAnUndeliverablePacket) {
  // 127 frames each flipping every bit of a 17-byte input: far more than one
  // packet carries.
  UdpProtocolMsg msg;
  msg.type = kMsgInput;
  BitWriter writer(msg.bits, kMaxSendBitBytes * 8);
  FrameInput reference;
  reference.size = 17;
  int encoded = 0;
  for (int f = 0; f < 127; ++f) {
    FrameInput next = reference;
    next.frame = f;
    // Inverting the previous input, not a fixed one, makes every bit differ in each frame, the
    // costliest case for difference coding.
    for (int i = 0; i < 17; ++i) next.bits[i] = static_cast<uint8_t>(~reference.bits[i]);
    // EncodeFrame reports a full writer by returning false. The reference moves on only after a
    // success, so `encoded` counts just the frames that went in.
    if (!EncodeFrame(writer, reference, next)) break;
    reference = next;
    ++encoded;
  }
  EXPECT_GT(encoded, 0);
  // Fewer than 127 shows that the loop ended by the refusal and not by running out of frames.
  EXPECT_LT(encoded, 127);
  msg.num_bits = static_cast<uint16_t>(writer.position());
  msg.input_size = 17;
  EXPECT_LE(PacketLength(msg), kMaxSendPacketBytes);
}

}  // namespace
}  // namespace rollback

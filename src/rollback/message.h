// Public header of src/rollback (namespace rollback).
// The messages two rollback sessions exchange on storefront channel 1, and
// their wire form: big-endian fields, one unreliable packet per message.
//
//   0:2 sender's magic   2:2 sequence   4:1 type   5: body
//   1 sync request   5:4 random (16-bit value), 9:2 + 11:1 zero       12 bytes
//   2 sync reply     5:4 the request's random                          9
//   3 input          5+8i:4 peer i disconnected, 9+8i:4 its last frame
//                    (i = 0..3); 37:4 start frame; 41:4 disconnect
//                    requested (0 or FF FF FF FF); 45:4 ack frame;
//                    49:2 bit count; 51:1 input size; 52: the bits     52 + ceil(bits / 8)
//   4 quality report 5:1 frame advantage (signed), 6:4 ping            10
//   5 quality reply  5:4 pong                                          9
//   6 keep-alive     -                                                 5
//   7 input ack      5:4 ack frame                                     9
//   8 checksum       5:4 a confirmed frame, 9:8 the state checksum      17
//                    at its start
//   9 set-up         5:1 count n (1 to 8), 6: n digests of 8 bytes      6 + 8n
//                    of what the battle is set up from, in an order
//                    both sides agree on
//
// The input bits, least significant bit of each byte first: per frame from
// the start frame, change records {1, new value, 16-bit index} then a 0.
// The first frame is encoded against the last input the peer acknowledged,
// each later one against the frame before it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rollback/frame_input.h"

namespace rollback {

enum MessageType : uint8_t {
  kMsgInvalid = 0,
  kMsgSyncRequest = 1,
  kMsgSyncReply = 2,
  kMsgInput = 3,
  kMsgQualityReport = 4,
  kMsgQualityReply = 5,
  kMsgKeepAlive = 6,
  kMsgInputAck = 7,
  kMsgChecksum = 8,
  kMsgSetup = 9,
};

// Digests a set-up message carries at most.
constexpr int32_t kMaxSetupDigests = 8;

constexpr size_t kHeaderBytes = 5;
constexpr size_t kInputHeaderBytes = 52;
// What one read on channel 1 takes; anything longer is dropped unread.
constexpr size_t kReceiveBufferBytes = 4096;
constexpr size_t kMaxReceiveBitBytes = kReceiveBufferBytes - kInputHeaderBytes;
// What a sender puts in one packet: small enough for any datagram path, so a
// backlog of unacknowledged inputs goes out over several messages instead of
// one that can never arrive.
constexpr size_t kMaxSendPacketBytes = 1200;
constexpr size_t kMaxSendBitBytes = kMaxSendPacketBytes - kInputHeaderBytes;
// Frame numbers travel as 31-bit signed values.
constexpr int32_t kMaxWireFrame = 0x3FFFFFFF;

struct UdpProtocolMsg {
  uint16_t magic = 0;
  uint16_t sequence = 0;
  uint8_t type = kMsgInvalid;

  uint32_t random = 0;  // sync request and reply

  // Input.
  ConnectStatus peer_connect_status[kStatusEntries];
  int32_t start_frame = 0;
  bool disconnect_requested = false;
  int32_t ack_frame = 0;  // also the input ack's
  uint16_t num_bits = 0;
  uint8_t input_size = 0;
  uint8_t bits[kMaxReceiveBitBytes] = {};

  int8_t frame_advantage = 0;  // quality report
  uint32_t ping = 0;           // quality report; the reply's pong

  int32_t checksum_frame = 0;  // checksum report
  uint64_t checksum = 0;

  uint8_t setup_count = 0;     // set-up
  uint64_t setup[kMaxSetupDigests] = {};
};

// Bytes of the message on the wire.
size_t PacketLength(const UdpProtocolMsg& msg);
// Writes the wire form into out (capacity bytes); returns its length, or 0
// when it does not fit.
size_t EncodeMessage(const UdpProtocolMsg& msg, uint8_t* out, size_t capacity);

enum class DecodeError {
  kNone,
  kShort,        // not even a header
  kBadType,
  kBadLength,    // not the exact length of its type
  kBadInputSize, // more than 34 bytes, or bits without an input size
  kBadFrame,     // a frame number outside 0..2^30-1 (-1 where allowed)
  kBadBits,      // a change record cut short, naming a bit past the input, or a frame left open
};

// Reads a packet from a peer. Every length, count, index and frame number is
// checked against the bytes that arrived before anything is used; on success
// *frames is the number of frames the input bits hold.
DecodeError DecodeMessage(const uint8_t* data, size_t length, UdpProtocolMsg* msg, int32_t* frames);

// Bit stream helpers for input messages.
class BitWriter {
 public:
  BitWriter(uint8_t* bytes, size_t capacity_bits) : bytes_(bytes), capacity_(capacity_bits) {}
  bool Write(bool bit);
  bool WriteNibblet(uint32_t value, int bits);  // least significant first
  size_t position() const { return position_; }
  void Rewind(size_t position) { position_ = position; }

 private:
  uint8_t* bytes_;
  size_t capacity_;
  size_t position_ = 0;
};

// Appends the change records of `input` against `reference` and the end bit.
// Nothing is written (and false comes back) when it does not all fit.
bool EncodeFrame(BitWriter& writer, const FrameInput& reference, const FrameInput& input);

}  // namespace rollback

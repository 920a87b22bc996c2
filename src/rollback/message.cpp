/*
 * Turns messages into big-endian byte packets and back, and packs input frames as the bits that
 * changed against a reference frame. EncodeFrame writes that bit stream through a BitWriter,
 * EncodeMessage copies the finished stream behind the input header, and DecodeMessage walks it
 * record by record. The byte offsets appear once in the encoder and once in the decoder, with the
 * sizes in PacketLength, so a layout change has to touch all three together.
 */
#include "rollback/message.h"

#include <cstring>

namespace rollback {
namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v >> 32));
  Put32(p + 4, static_cast<uint32_t>(v));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Get32(const uint8_t* p) {
  // The casts come before the shifts because p[0] would otherwise promote to signed int, and a
  // byte of 0x80 or more shifted by 24 does not fit there.
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint64_t Get64(const uint8_t* p) { return (static_cast<uint64_t>(Get32(p)) << 32) | Get32(p + 4); }

// Rounds up to whole bytes: 0 bits take 0 bytes, 8 take 1, 9 take 2.
size_t BitBytes(uint32_t bits) { return (bits + 7) / 8; }

// kNullFrame stands for "no frame yet", so it is allowed for acknowledgements and last frames but
// not where a real frame must be named.
bool FrameInRange(int32_t frame, bool allow_null) {
  return (frame >= 0 || (allow_null && frame == kNullFrame)) && frame <= kMaxWireFrame;
}

// Lowest bit of a byte first, matching BitWriter::Write. There is no bounds check here; the caller
// compares the position with the stream's length.
bool ReadBit(const uint8_t* bytes, uint32_t position) { return (bytes[position / 8] >> (position % 8)) & 1; }

}  // namespace

// Position and capacity count bits, not bytes. A zero is written by clearing the bit, since after
// a Rewind the buffer can still hold ones from an abandoned frame.
bool BitWriter::Write(bool bit) {
  if (position_ >= capacity_) return false;
  const uint8_t mask = static_cast<uint8_t>(1u << (position_ % 8));
  if (bit) {
    bytes_[position_ / 8] |= mask;
  } else {
    bytes_[position_ / 8] &= static_cast<uint8_t>(~mask);
  }
  ++position_;
  return true;
}

// Lowest bit goes first, the order in which DecodeMessage rebuilds the index. On failure the bits
// already written stay, so the caller has to rewind.
bool BitWriter::WriteNibblet(uint32_t value, int bits) {
  for (int i = 0; i < bits; ++i) {
    if (!Write((value >> i) & 1)) return false;
  }
  return true;
}

// Each changed bit costs 18 bits: a 1, the new value and a 16-bit index; a single 0 closes the
// frame. An unchanged frame is therefore 1 bit, and going from 0x00 to 0x05 (bits 0 and 2) takes 2
// * 18 + 1 = 37. If the frame does not fit, the writer returns to where it started, so the stream
// ends on a whole frame and the earlier ones can still be sent.
bool EncodeFrame(BitWriter& writer, const FrameInput& reference, const FrameInput& input) {
  const size_t start = writer.position();
  const int32_t bit_count = input.size * 8;
  for (int32_t i = 0; i < bit_count; ++i) {
    const bool on = input.Bit(i);
    if (on == reference.Bit(i)) continue;
    if (!writer.Write(true) || !writer.Write(on) || !writer.WriteNibblet(static_cast<uint32_t>(i), 16)) {
      writer.Rewind(start);
      return false;
    }
  }
  if (!writer.Write(false)) {
    writer.Rewind(start);
    return false;
  }
  return true;
}

// Input and set-up lengths depend on num_bits and setup_count, which must be filled in before the
// call. A keep-alive takes the default, the bare header.
size_t PacketLength(const UdpProtocolMsg& msg) {
  switch (msg.type) {
    case kMsgSyncRequest: return 12;
    case kMsgSyncReply: return 9;
    case kMsgInput: return kInputHeaderBytes + BitBytes(msg.num_bits);
    case kMsgQualityReport: return 10;
    case kMsgQualityReply: return 9;
    case kMsgInputAck: return 9;
    case kMsgChecksum: return 17;
    case kMsgSetup: return 6 + 8 * static_cast<size_t>(msg.setup_count);
    default: return kHeaderBytes;
  }
}

// Returns the bytes written, or 0 with the buffer untouched when the message does not fit or a
// count is out of range.
size_t EncodeMessage(const UdpProtocolMsg& msg, uint8_t* out, size_t capacity) {
  const size_t length = PacketLength(msg);
  if (length > capacity || (msg.type == kMsgInput && BitBytes(msg.num_bits) > kMaxReceiveBitBytes)) return 0;
  if (msg.type == kMsgSetup && (msg.setup_count < 1 || msg.setup_count > kMaxSetupDigests)) return 0;
  // Zeroes the bytes no field covers, such as the last three of a sync request, which is 12 long
  // but filled only up to byte 8.
  std::memset(out, 0, length);
  Put16(out, msg.magic);
  Put16(out + 2, msg.sequence);
  out[4] = msg.type;
  switch (msg.type) {
    case kMsgSyncRequest:
    case kMsgSyncReply:
      Put32(out + 5, msg.random);
      break;
    case kMsgInput:
      for (int i = 0; i < kStatusEntries; ++i) {
        // The packed status word is split on the wire into a flag word and a frame word, 8 bytes
        // per entry, so four entries fill bytes 5 to 36.
        Put32(out + 5 + 8 * i, msg.peer_connect_status[i].disconnected() ? 1 : 0);
        Put32(out + 9 + 8 * i, static_cast<uint32_t>(msg.peer_connect_status[i].last_frame()));
      }
      Put32(out + 37, static_cast<uint32_t>(msg.start_frame));
      Put32(out + 41, msg.disconnect_requested ? 0xFFFFFFFFu : 0u);
      Put32(out + 45, static_cast<uint32_t>(msg.ack_frame));
      Put16(out + 49, msg.num_bits);
      out[51] = msg.input_size;
      std::memcpy(out + kInputHeaderBytes, msg.bits, BitBytes(msg.num_bits));
      break;
    case kMsgQualityReport:
      out[5] = static_cast<uint8_t>(msg.frame_advantage);
      Put32(out + 6, msg.ping);
      break;
    case kMsgQualityReply:
      Put32(out + 5, msg.ping);
      break;
    case kMsgInputAck:
      Put32(out + 5, static_cast<uint32_t>(msg.ack_frame));
      break;
    case kMsgChecksum:
      Put32(out + 5, static_cast<uint32_t>(msg.checksum_frame));
      Put64(out + 9, msg.checksum);
      break;
    case kMsgSetup:
      out[5] = msg.setup_count;
      for (int i = 0; i < msg.setup_count; ++i) Put64(out + 6 + 8 * i, msg.setup[i]);
      break;
    default:
      break;
  }
  return length;
}

// The message is filled in as parsing goes, so its fields mean something only when kNone is
// returned. The frame count stays 0 except for an input message that carries frames and passes the
// checks.
DecodeError DecodeMessage(const uint8_t* data, size_t length, UdpProtocolMsg* msg, int32_t* frames) {
  *frames = 0;
  if (length < kHeaderBytes) return DecodeError::kShort;
  msg->magic = Get16(data);
  msg->sequence = Get16(data + 2);
  msg->type = data[4];
  if (msg->type < kMsgSyncRequest || msg->type > kMsgSetup) return DecodeError::kBadType;
  if (msg->type == kMsgSetup) {
    // The header check lets 5 bytes through, and the count sits in the sixth.
    if (length < 6) return DecodeError::kBadLength;
    msg->setup_count = data[5];
    if (msg->setup_count < 1 || msg->setup_count > kMaxSetupDigests) return DecodeError::kBadLength;
    if (length != 6 + 8 * static_cast<size_t>(msg->setup_count)) return DecodeError::kBadLength;
  } else if (msg->type == kMsgInput) {
    if (length < kInputHeaderBytes) return DecodeError::kBadLength;
    msg->num_bits = Get16(data + 49);
    if (length != kInputHeaderBytes + BitBytes(msg->num_bits)) return DecodeError::kBadLength;
  } else {
    // The remaining types have a fixed size, so a blank message with just the type set gives the
    // expected length.
    UdpProtocolMsg probe;
    probe.type = msg->type;
    if (length != PacketLength(probe)) return DecodeError::kBadLength;
  }
  switch (msg->type) {
    case kMsgSyncRequest:
    case kMsgSyncReply:
      msg->random = Get32(data + 5);
      return DecodeError::kNone;
    case kMsgQualityReport:
      // The cast restores the sign: 0xFE reads back as -2.
      msg->frame_advantage = static_cast<int8_t>(data[5]);
      msg->ping = Get32(data + 6);
      return DecodeError::kNone;
    case kMsgQualityReply:
      msg->ping = Get32(data + 5);
      return DecodeError::kNone;
    case kMsgInputAck:
      msg->ack_frame = static_cast<int32_t>(Get32(data + 5));
      return FrameInRange(msg->ack_frame, true) ? DecodeError::kNone : DecodeError::kBadFrame;
    case kMsgKeepAlive:
      return DecodeError::kNone;
    case kMsgChecksum:
      msg->checksum_frame = static_cast<int32_t>(Get32(data + 5));
      msg->checksum = Get64(data + 9);
      return FrameInRange(msg->checksum_frame, false) ? DecodeError::kNone : DecodeError::kBadFrame;
    case kMsgSetup:
      for (int i = 0; i < msg->setup_count; ++i) msg->setup[i] = Get64(data + 6 + 8 * i);
      return DecodeError::kNone;
    default:
      break;
  }
  // Input.
  for (int i = 0; i < kStatusEntries; ++i) {
    // Byte 8 is the low byte of the big-endian flag word at 5, so one bit of it is enough; the
    // disconnect request at byte 44 is read the same way.
    const bool disconnected = (data[8 + 8 * i] & 1) != 0;
    const int32_t last = static_cast<int32_t>(Get32(data + 9 + 8 * i));
    // Checked before set(), whose shift by one would lose the frame's top bit.
    if (!FrameInRange(last, true)) return DecodeError::kBadFrame;
    msg->peer_connect_status[i].set(disconnected, last);
  }
  msg->start_frame = static_cast<int32_t>(Get32(data + 37));
  msg->disconnect_requested = (data[44] & 1) != 0;
  msg->ack_frame = static_cast<int32_t>(Get32(data + 45));
  msg->input_size = data[51];
  if (!FrameInRange(msg->ack_frame, true)) return DecodeError::kBadFrame;
  // Without bits the message still delivers statuses and an acknowledgement; start_frame and
  // input_size are then left unchecked.
  if (msg->num_bits == 0) return DecodeError::kNone;
  if (msg->input_size == 0 || msg->input_size > kMaxInputBytes) return DecodeError::kBadInputSize;
  if (!FrameInRange(msg->start_frame, false)) return DecodeError::kBadFrame;
  const uint8_t* bits = data + kInputHeaderBytes;
  std::memcpy(msg->bits, bits, BitBytes(msg->num_bits));
  // Walk the whole stream once before anyone applies it: every record must
  // be complete and name a bit of the input, and every frame must be closed.
  const uint32_t total = msg->num_bits;
  const uint32_t input_bits = static_cast<uint32_t>(msg->input_size) * 8;
  uint32_t position = 0;
  int32_t count = 0;
  // True while a frame has begun but its closing 0 has not been read.
  bool open = false;
  while (position < total) {
    open = true;
    if (!ReadBit(bits, position++)) {
      ++count;
      open = false;
      continue;
    }
    // The marker bit is already consumed, so the value bit and 16 index bits must remain. Counting
    // against num_bits keeps the padding of the last byte out of the stream.
    if (total - position < 17) return DecodeError::kBadBits;
    ++position;  // the new value
    uint32_t index = 0;
    for (int b = 0; b < 16; ++b) index |= static_cast<uint32_t>(ReadBit(bits, position++)) << b;
    if (index >= input_bits) return DecodeError::kBadBits;
  }
  if (open) return DecodeError::kBadBits;
  // The last frame carried is start + count - 1, so start 100 with 3 frames ends at 102. The sum
  // is made in 64 bits so that it cannot overflow before the comparison.
  if (static_cast<int64_t>(msg->start_frame) + count - 1 > kMaxWireFrame) return DecodeError::kBadFrame;
  *frames = count;
  return DecodeError::kNone;
}

}  // namespace rollback

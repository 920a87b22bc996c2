// Channel-1 packets arrive from the other machine: the decoder must refuse or
// read any bytes without reading past them, and whatever it accepts must be
// safe to apply (change records inside the input) and encode back to a
// packet it accepts again with the same content.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "rollback/message.h"

namespace {

using rollback::DecodeError;
using rollback::UdpProtocolMsg;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void DecodeOne(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end shows under the sanitizer.
  std::unique_ptr<uint8_t[]> packet(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(packet.get(), data, size);
  auto msg = std::make_unique<UdpProtocolMsg>();
  int32_t frames = 0;
  if (rollback::DecodeMessage(packet.get(), size, msg.get(), &frames) != DecodeError::kNone) return;
  Check(rollback::PacketLength(*msg) == size);
  if (msg->type == rollback::kMsgInput && msg->num_bits > 0) {
    // Apply every record the way a receiving link does, into one input.
    rollback::FrameInput input;
    input.size = msg->input_size;
    uint32_t position = 0;
    while (position < msg->num_bits) {
      const bool record = (msg->bits[position / 8] >> (position % 8)) & 1;
      ++position;
      if (!record) continue;
      const bool on = (msg->bits[position / 8] >> (position % 8)) & 1;
      ++position;
      int32_t index = 0;
      for (int b = 0; b < 16; ++b, ++position) index |= ((msg->bits[position / 8] >> (position % 8)) & 1) << b;
      Check(index < input.size * 8);
      input.SetBit(index, on);
    }
  }
  std::vector<uint8_t> again(rollback::kReceiveBufferBytes);
  const size_t length = rollback::EncodeMessage(*msg, again.data(), again.size());
  Check(length == size);
  auto back = std::make_unique<UdpProtocolMsg>();
  int32_t frames_again = 0;
  Check(rollback::DecodeMessage(again.data(), length, back.get(), &frames_again) == DecodeError::kNone);
  Check(frames_again == frames);
  Check(back->type == msg->type && back->start_frame == msg->start_frame && back->ack_frame == msg->ack_frame);
}

// A well-formed input packet, so that mutations reach the bit-stream checks
// instead of stopping at the length.
std::vector<uint8_t> ValidInput(const uint8_t* data, size_t size) {
  auto msg = std::make_unique<UdpProtocolMsg>();
  msg->type = rollback::kMsgInput;
  msg->input_size = static_cast<uint8_t>(1 + (size ? data[0] % rollback::kMaxInputBytes : 0));
  msg->start_frame = size > 1 ? data[1] : 0;
  msg->ack_frame = -1;
  rollback::BitWriter writer(msg->bits, rollback::kMaxSendBitBytes * 8);
  rollback::FrameInput reference;
  reference.size = msg->input_size;
  for (size_t i = 2; i + 1 < size && i < 64; i += 2) {
    rollback::FrameInput next = reference;
    next.frame = static_cast<int32_t>(i);
    next.SetBit(data[i] % (msg->input_size * 8), data[i + 1] & 1);
    if (!rollback::EncodeFrame(writer, reference, next)) break;
    reference = next;
  }
  msg->num_bits = static_cast<uint16_t>(writer.position());
  std::vector<uint8_t> out(rollback::kReceiveBufferBytes);
  out.resize(rollback::EncodeMessage(*msg, out.data(), out.size()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeOne(data, size);
  // Mutations of a valid packet: the input bytes pick positions and values.
  std::vector<uint8_t> packet = ValidInput(data, size);
  DecodeOne(packet.data(), packet.size());
  for (size_t i = 0; i + 1 < size && i < 16; i += 2) {
    if (packet.empty()) break;
    packet[data[i] % packet.size()] = data[i + 1];
    DecodeOne(packet.data(), packet.size());
  }
  // Cut short and lengthened.
  if (!packet.empty()) {
    DecodeOne(packet.data(), packet.size() - 1 - (size ? data[0] % packet.size() : 0));
    packet.push_back(size ? data[size - 1] : 0);
    DecodeOne(packet.data(), packet.size());
  }
  // Every type's header over the same body.
  if (size >= 5) {
    std::vector<uint8_t> typed(data, data + size);
    for (uint8_t type = 0; type <= 10; ++type) {
      typed[4] = type;
      DecodeOne(typed.data(), typed.size());
    }
  }
  return 0;
}

// Channel-0 reliable messages and acknowledgements arrive from other
// members: the decoder must refuse or read any bytes without reading past
// them, never take a payload longer than a message holds, and what it takes
// must encode back to a packet that decodes the same. A table fed the packet
// stays within its 8 entries.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "rollback/peer_message.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end shows under the sanitizer.
  std::unique_ptr<uint8_t[]> packet(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(packet.get(), data, size);
  rollback::PeerMessage msg;
  rollback::PeerAck ack;
  const rollback::PeerPacketKind kind = rollback::DecodePeerPacket(packet.get(), size, &msg, &ack);
  if (kind == rollback::PeerPacketKind::kMessage) {
    Check(size == rollback::kPeerMsgBytes);
    Check(msg.length >= 0 && msg.length <= rollback::kPeerMsgPayloadBytes);
    uint8_t again[rollback::kPeerMsgBytes];
    Check(rollback::EncodePeerMessage(msg, again) == rollback::kPeerMsgBytes);
    rollback::PeerMessage back;
    rollback::PeerAck unused;
    Check(rollback::DecodePeerPacket(again, sizeof again, &back, &unused) == rollback::PeerPacketKind::kMessage);
    Check(back.message_id == msg.message_id && back.sequence == msg.sequence && back.length == msg.length &&
          back.extra == msg.extra && back.accepted_id == msg.accepted_id &&
          std::memcmp(back.payload, msg.payload, static_cast<size_t>(msg.length)) == 0);
  } else if (kind == rollback::PeerPacketKind::kAck) {
    Check(size == rollback::kPeerAckBytes);
  }
  // The same bytes from every sender the first byte names, through a table.
  rollback::PeerTable table;
  size_t sent = 0;
  table.SetSender([&sent](uint64_t, const uint8_t*, size_t n) { sent += n; });
  table.SetReceiver([](uint64_t, const rollback::PeerMessage&, int32_t* last) {
    *last = 1;
    return true;
  });
  const uint64_t senders = size > 0 ? packet[0] % 12 : 0;
  for (uint64_t s = 0; s <= senders; ++s) table.Receive(s, packet.get(), size);
  table.TickResends();
  Check(table.handed_out() <= rollback::kPeerTableEntries);
  return 0;
}

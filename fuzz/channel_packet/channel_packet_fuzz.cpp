// Channel-0 packets arrive from any peer: the queue and bulk-transfer
// readers must refuse or read any bytes without reading past them; a queue
// keeps no message longer than its payload limit, answers only what it
// parsed with one 15-byte acknowledgement and hands out messages no longer
// than a slot; a bulk receiver never takes more than the block or than the
// total it was told, and answers with 17 or 21 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "online/net_bulk_transfer.h"
#include "online/net_packet_queue.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class CountingLink : public online::PeerPacketLink {
 public:
  uint64_t LocalId() const override { return 0x0110000100000A01ull; }
  int32_t SendPeerPacket(uint64_t, const uint8_t* data, uint32_t length) override {
    Check(data != nullptr);
    sizes.push_back(length);
    return online::kPeerSendOk;
  }
  std::vector<uint32_t> sizes;
};

uint64_t IdAt(const uint8_t* p, size_t size, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8 && at + i < size; ++i) v = v << 8 | p[at + i];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> packet(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(packet.get(), data, size);
  const uint32_t length = static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
  // The packet comes from whoever its header names (so the fuzzer reaches
  // past the sender check), and once more from someone else.
  const uint64_t named = IdAt(packet.get(), size, 1);
  const uint64_t stranger = named ^ 1;

  CountingLink link;
  online::CNetPacketQueue queue;
  queue.Configure(static_cast<uint16_t>(size > 10 ? packet[10] % 3 : 1), online::kMemberQueueSlotBytes, 6, &link);
  queue.ResetForPeer(online::PeerInfoForId(named));
  online::QueuePacketHeader h;
  Check(!online::ParseQueuePacket(packet.get(), length, stranger, &h));
  if (online::ParseQueuePacket(packet.get(), length, named, &h)) {
    Check(size >= online::kQueueHeaderBytes);
    Check(h.payload_length == size - online::kQueueHeaderBytes);
    online::PeerSource from;
    from.sender = named;
    const size_t before = link.sizes.size();
    if (h.kind == online::kPacketKindData) {
      queue.OnData(from, h);
      for (size_t i = before; i < link.sizes.size(); ++i) Check(link.sizes[i] == online::kQueueHeaderBytes);
      if (h.payload_length > queue.max_payload()) Check(link.sizes.size() == before);
      uint8_t out[online::kMemberQueueSlotBytes];
      int32_t n;
      while ((n = queue.PopReceived(out, sizeof out)) >= 0) Check(static_cast<uint32_t>(n) <= queue.max_payload());
    } else {
      Check(size == online::kQueueHeaderBytes);
      queue.OnAck(from, h);
      Check(link.sizes.size() == before);
    }
  } else {
    Check(link.sizes.empty());
  }
  uint64_t plain_sender = 0;
  const uint8_t* payload = nullptr;
  uint32_t payload_length = 0;
  if (online::ParsePlainPacket(packet.get(), length, IdAt(packet.get(), size, 2), &plain_sender, &payload,
                               &payload_length)) {
    Check(payload_length + online::kPlainHeaderBytes == size);
  }

  // A bulk transfer whose peer the header names, both sides running.
  CountingLink bulk_link;
  online::NetBulkTransfer bulk;
  bulk.Init(&bulk_link);
  bulk.SetPeer(online::PeerInfoForId(named));
  bulk.SetSessionNumber(static_cast<uint16_t>(IdAt(packet.get(), size, 9) >> 48));
  bulk.SetSendSource();
  bulk.SetReceiveTarget();
  bulk.StartReceive();
  bulk.StartSend();
  online::BulkPacket b;
  Check(!online::ParseBulkPacket(packet.get(), length, stranger, &b));
  if (online::ParseBulkPacket(packet.get(), length, named, &b)) {
    Check(b.length <= online::kBulkChunkBytes);
    online::PeerSource from;
    from.sender = named;
    if (b.kind == online::kPacketKindBulkChunk) {
      bulk.OnChunk(from, b);
      bulk.OnChunk(from, b);
    } else {
      bulk.OnAnswer(from, b);
    }
    Check(bulk.received() <= online::kBulkBlockBytes);
    Check(bulk.received() <= bulk.expected_total() || bulk.received() == 0);
    for (uint32_t s : bulk_link.sizes) {
      // Answers, or a chunk the sender was asked for.
      Check(s == 17 || s == 21 || (s >= 21 && s <= 25 + online::kBulkChunkBytes));
    }
  }
  bulk.Tick();
  return 0;
}

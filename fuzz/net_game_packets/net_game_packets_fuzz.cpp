// Channel-0 control packets arrive from any machine that knows our id: each
// reader must refuse or read any bytes without reading past them, take a
// packet only from the sender the storefront delivered it from, keep every
// relay record inside its packet and a relay slot, and what it takes must
// encode back to the very bytes it read.
//
// The input is the packet itself (its first byte the kind); it is read as
// delivered by the id its body names when the body is long enough, so the
// search reaches past the sender checks, and once by another id, which
// every kind with a sender must refuse.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "online/net_game_packets.h"
#include "online/net_relay.h"

namespace {

using namespace online;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The relay's answers go nowhere; it must stay within its rings.
class NullLink : public PeerPacketLink {
 public:
  uint64_t LocalId() const override { return 7; }
  int32_t SendPeerPacket(uint64_t, const uint8_t* data, uint32_t) override {
    return data ? kPeerSendOk : kPeerSendNoData;
  }
};

// A taken relay packet fed to a relay linked to its sender: the next
// expected sequence moves by at most the ring's forward window and every
// consumed record gave at most its entries.
void FeedRelay(const RelayBatch* batch, const RelayControl* control, uint64_t sender) {
  NullLink link;
  NetRelay relay(&link);
  relay.SetOpponent(PeerInfoForId(sender), 0);
  relay.set_session_tag(batch ? batch->tag : control->tag);
  relay.set_online_battle(true);
  // Id 0 names nobody: a relay linked to it has no opponent and takes
  // nothing, whatever the packet says.
  if (!PeerInfoForId(sender).IsSet()) {
    Check(batch ? !relay.OnData(*batch)
                : control->kind == NET_REQUEST_TYPE__RELAY_RESEND_REQUEST ? !relay.OnResendRequest(*control)
                                                                          : !relay.OnMissing(*control));
    return;
  }
  if (batch) {
    Check(relay.OnData(*batch));
    Check(relay.expected_sequence() <= kRelaySlots / 2);
    Check(relay.TakeEntries().size() <= static_cast<size_t>(batch->count) * 19);
  } else if (control->kind == NET_REQUEST_TYPE__RELAY_RESEND_REQUEST) {
    Check(relay.OnResendRequest(*control));
  } else {
    Check(relay.OnMissing(*control));
    Check(relay.stalled());
  }
  relay.StallTick();
}

void Same(const uint8_t* a, size_t an, const uint8_t* b, size_t bn) { Check(an == bn && std::memcmp(a, b, an) == 0); }

// The decoders that read a sender; true when the packet was taken.
bool DecodeWithSender(const uint8_t* p, size_t n, uint64_t sender) {
  uint8_t again[kLinkRequestOpenBytes];
  switch (p[0]) {
    case NET_REQUEST_TYPE__LINK_REQUEST: {
      LinkRequest o;
      if (!DecodeLinkRequest(p, n, sender, &o)) return false;
      Same(again, EncodeLinkRequest(o, again, sizeof again), p, n);
      return true;
    }
    case NET_REQUEST_TYPE__LINK_RESPONSE: {
      LinkResponse o;
      if (!DecodeLinkResponse(p, n, sender, &o)) return false;
      // The trailing zero word is not read back.
      Check(n == kLinkResponseBytes && EncodeLinkResponse(o, again) == n && std::memcmp(again, p, n - 2) == 0);
      return true;
    }
    case NET_REQUEST_TYPE__RELAY_DATA:
    case NET_REQUEST_TYPE__RELAY_DATA_CHECKED: {
      RelayBatch b;
      if (!DecodeRelayBatch(p, n, sender, &b)) return false;
      Check(b.records >= p && b.records + b.records_size == p + n);
      size_t total = kRelayBatchHeaderBytes;
      for (int32_t i = 0; i < b.count; ++i) {
        RelayRecord r;
        Check(RelayBatch_Record(b, i, &r));
        Check(r.bytes >= p && r.bytes + r.size <= p + n && r.size <= kRelayRecordMaxBytes);
        Check(r.size == kRelayRecordHeaderBytes + r.length);
        total += r.size;
        uint8_t rec[kRelayRecordMaxBytes];
        if (r.kind <= 3) {
          RelayEntry e[20];
          const int32_t k = RelayRecord_Entries(r, e, 20);
          Check(k == r.body[0]);
          Same(rec, EncodeRelayEntries(r.sequence, r.kind, e, static_cast<uint8_t>(k), rec, sizeof rec), r.bytes,
               r.size);
        } else {
          Same(rec, EncodeRelayRecord(r.sequence, r.kind, r.body, r.length, rec, sizeof rec), r.bytes, r.size);
        }
      }
      Check(total == n);
      FeedRelay(&b, nullptr, sender);
      return true;
    }
    case NET_REQUEST_TYPE__RELAY_RESEND_REQUEST:
    case NET_REQUEST_TYPE__RELAY_RESEND_MISSING: {
      RelayControl o;
      if (!DecodeRelayControl(p, n, sender, &o)) return false;
      Same(again, EncodeRelayControl(o, again), p, n);
      FeedRelay(nullptr, &o, sender);
      return true;
    }
    case NET_REQUEST_TYPE__END_REQUEST:
    case NET_REQUEST_TYPE__END_RESPONSE: {
      EndPacket o;
      if (!DecodeEndPacket(p, n, sender, &o)) return false;
      Same(again, EncodeEndPacket(o, again), p, n);
      return true;
    }
    case NET_REQUEST_TYPE__ROOM_JOIN_REQUEST: {
      RoomJoinRequest o;
      if (!DecodeRoomJoinRequest(p, n, sender, &o)) return false;
      Same(again, EncodeRoomJoinRequest(o, again), p, n);
      return true;
    }
    case NET_REQUEST_TYPE__ROOM_JOIN_RESPONSE: {
      RoomJoinResponse o;
      if (!DecodeRoomJoinResponse(p, n, sender, &o)) return false;
      Check(o.result != kJoinAccepted || o.slot < 9);
      Same(again, EncodeRoomJoinResponse(o, again), p, n);
      return true;
    }
    case NET_REQUEST_TYPE__ROOM_SIGNAL:
      return DecodeRoomSignal(p, n, sender);
    case NET_REQUEST_TYPE__KEEP_ALIVE: {
      if (!DecodeKeepAlive(p, n, sender)) return false;
      // Whatever follows the header (a queue's payload) is not read; the
      // header is the keep-alive as written.
      Check(n >= kKeepAliveBytes);
      Same(again, EncodeKeepAlive(sender, again), p, kKeepAliveBytes);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // An exact-size copy, so a read past the end shows under the sanitizer.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  std::memcpy(bytes.get(), data, size);
  const uint8_t* p = bytes.get();
  // Where the body names its sender: offset 1, or 2 for a join answer and
  // a keep-alive.
  const size_t at = p[0] == NET_REQUEST_TYPE__ROOM_JOIN_RESPONSE || p[0] == NET_REQUEST_TYPE__KEEP_ALIVE ? 2 : 1;
  uint64_t named = 0;
  if (size >= at + 8) {
    for (size_t i = 0; i < 8; ++i) named = named << 8 | p[at + i];
  }
  const bool taken = DecodeWithSender(p, size, named);
  // Anyone else is refused, whatever the rest of the packet.
  if (taken) Check(!DecodeWithSender(p, size, named ^ 1));

  uint8_t again[kEchoBytes];
  EchoPacket echo;
  if (DecodeEcho(p, size, &echo)) Same(again, EncodeEcho(echo, again), p, size);
  uint8_t kind = 0;
  uint32_t sequence = 0;
  if (DecodePing(p, size, &kind, &sequence)) Same(again, EncodePing(kind, sequence, again), p, size);
  return 0;
}

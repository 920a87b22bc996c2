// The reliable, ordered packet queue to one peer.
#include "online/net_packet_queue.h"

#include <algorithm>
#include <cstring>

#include "online/net_bytes.h"

namespace online {

namespace {

// A message must stay inside the peer's receive window, and its slot must
// not come round again while it waits for its acknowledgement: so no more
// than half the ring may lie between the oldest unacknowledged message and
// the next one.
constexpr uint32_t kSendSpan = kQueueSlots / 2;

// Writes 1 + 8 + 2 + 4 = 15 bytes, which is kQueueHeaderBytes. ParseQueuePacket reads the fields
// in this same order, so the two change together.
void WriteQueueHeader(NetWriter& w, uint8_t kind, uint64_t sender, uint16_t queue_id, uint32_t sequence) {
  w.U8(kind);
  w.U64(sender);
  w.U16(queue_id);
  w.U32(sequence);
}

}  // namespace

// Fills out only on success; the payload pointer it hands back lasts no longer than the packet
// buffer.
bool ParseQueuePacket(const uint8_t* packet, uint32_t length, uint64_t transport_sender, QueuePacketHeader* out) {
  NetReader r(packet, length);
  QueuePacketHeader h;
  h.kind = r.U8();
  h.sender = r.U64();
  h.queue_id = r.U16();
  h.sequence = r.U32();
  if (!r.ok() || (h.kind != kPacketKindData && h.kind != kPacketKindAck)) return false;
  // The sender written in the header must agree with the one the transport reports, so a packet
  // cannot speak for another member.
  if (h.sender != transport_sender) return false;
  if (h.kind == kPacketKindAck && r.left() != 0) return false;
  h.payload_length = static_cast<uint32_t>(r.left());
  h.payload = r.Bytes(h.payload_length);
  *out = h;
  return true;
}

bool ParsePlainPacket(const uint8_t* packet, uint32_t length, uint64_t transport_sender, uint64_t* sender,
                      const uint8_t** payload, uint32_t* payload_length) {
  NetReader r(packet, length);
  const uint8_t kind = r.U8();
  const uint8_t zero = r.U8();
  const uint64_t id = r.U64();
  if (!r.ok() || kind != kPacketKindPlain || zero != 0 || id != transport_sender) return false;
  *sender = id;
  *payload_length = static_cast<uint32_t>(r.left());
  *payload = r.Bytes(*payload_length);
  return true;
}

// No lock is needed because no other thread can hold the object yet. The resend list is still
// empty here, and PushSend refuses everything until Configure sizes it.
CNetPacketQueue::CNetPacketQueue() { ResetLocked(); }

void CNetPacketQueue::Configure(uint16_t queue_id, uint32_t slot_bytes, uint16_t resend_interval,
                                PeerPacketLink* link) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_id_ = queue_id;
  // A slot holds a whole packet as sent, so no more than channel 0 carries.
  slot_bytes_ = std::min<uint32_t>(slot_bytes, kMaxGamePacketBytes);
  // With 128 slots each ring's window runs from -64 to 63.
  send_.Init(kQueueSlots, slot_bytes_);
  receive_.Init(kQueueSlots, slot_bytes_);
  resend_.assign(kResendEntries, ResendEntry{});
  resend_live_ = 0;
  resend_interval_ = resend_interval;
  link_ = link;
  head_ready_ = false;
}

// The caller holds the mutex, which is not recursive, so nothing called from here may lock it
// again. Without a link or a peer the packet is silently dropped.
void CNetPacketQueue::SendLocked(const uint8_t* data, uint32_t length) {
  if (link_ != nullptr && peer_.IsSet()) link_->SendPeerPacket(peer_.send_to, data, length);
}

bool CNetPacketQueue::PushSend(const uint8_t* payload, uint32_t length) {
  uint8_t packet[kMaxGamePacketBytes];
  uint32_t packet_length = 0;
  uint64_t to = 0;
  {
    // The refusal tests read the resend list under the lock: the receive
    // thread's acknowledgements change it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (link_ == nullptr || !peer_.IsSet() || resend_.empty()) return false;
    if (resend_live_ >= kResendEntries) return false;
    if (length > max_payload() || (length > 0 && payload == nullptr)) return false;
    // The first entry is the oldest, as entries are appended in order and OnAck keeps that order.
    // With 10 unacknowledged, 73 may still go out but 74 is refused (74 - 10 = 64). The unsigned
    // difference stays right when the sequence wraps.
    if (resend_live_ > 0 && send_.sequence() - resend_[0].sequence >= kSendSpan) return false;
    const uint32_t s = send_.sequence();
    // The index is kept rather than the position, because every Advance shifts positions. The slot
    // would be freed at the 65th Advance counted from its own; the span test allows at most 64
    // while the message is unacknowledged, so TickResend still finds it whole.
    const uint32_t index = send_.IndexOf(0);
    PacketSlot* slot = send_.Slot(index);
    NetWriter w(slot->buffer, slot_bytes_);
    WriteQueueHeader(w, kPacketKindData, link_->LocalId(), queue_id_, s);
    w.Bytes(payload, length);
    slot->length = static_cast<uint16_t>(w.position());
    slot->used = true;
    send_.Advance();
    // Listed before the packet leaves, so an acknowledgement that comes back at once on the
    // receive thread finds its entry.
    resend_[static_cast<size_t>(resend_live_)] = ResendEntry{index, s, resend_interval_, 0};
    ++resend_live_;
    packet_length = slot->length;
    std::memcpy(packet, slot->buffer, packet_length);
    to = peer_.send_to;
  }
  // Sent outside the lock, from a copy: the slot is the queue's.
  link_->SendPeerPacket(to, packet, packet_length);
  return true;
}

bool CNetPacketQueue::PushReceived(const uint8_t* payload, uint32_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The limit is the whole slot, not max_payload, since no header is stored with the message.
  if (length > slot_bytes_ || (length > 0 && payload == nullptr)) return false;
  bool stored = false;
  // Takes the first free position from the head on: with 0 and 1 filled, the message goes to 2. Up
  // to 64 messages can wait in a configured queue.
  for (int32_t p = 0; p <= receive_.window_high(); ++p) {
    PacketSlot* slot = receive_.At(p);
    if (slot->used) continue;
    if (length > 0) std::memcpy(slot->buffer, payload, length);
    slot->length = static_cast<uint16_t>(length);
    slot->used = true;
    stored = true;
    break;
  }
  head_ready_ = receive_.HeadReady();
  return stored;
}

int32_t CNetPacketQueue::PopReceived(uint8_t* destination, uint32_t capacity) {
  std::lock_guard<std::mutex> lock(mutex_);
  PacketSlot* slot = receive_.At(0);
  // A refused message stays at the head for a later call. An empty message returns 0, so only -1
  // means that nothing was taken.
  if (slot == nullptr || !slot->used || slot->length > capacity) return -1;
  if (slot->length > 0) std::memcpy(destination, slot->buffer, slot->length);
  const int32_t length = slot->length;
  slot->used = false;
  // The slot moves to position -1, where a late repeat of its sequence counts as behind:
  // acknowledged again but not delivered twice.
  receive_.Advance();
  head_ready_ = receive_.HeadReady();
  return length;
}

// Takes no lock itself, because OnAck and OnData call it with the mutex already held.
bool CNetPacketQueue::IsFromPeer(const PeerSource& source, uint64_t header_sender) const {
  return NetPeer_Equals(peer_, source) && header_sender == peer_.peer_id;
}

bool CNetPacketQueue::OnAck(const PeerSource& source, const QueuePacketHeader& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (packet.kind != kPacketKindAck || !IsFromPeer(source, packet.sender) || packet.queue_id != queue_id_) {
    return false;
  }
  // Acknowledgements may come in any order. One that matches no entry, such as a duplicate,
  // changes nothing but still counts as this queue's packet.
  for (int32_t i = 0; i < resend_live_; ++i) {
    if (resend_[static_cast<size_t>(i)].sequence != packet.sequence) continue;
    // Closes the gap without reordering: removing 12 from 11, 12, 13 leaves 11, 13. PushSend
    // relies on the oldest staying first.
    std::copy(resend_.begin() + i + 1, resend_.begin() + resend_live_, resend_.begin() + i);
    --resend_live_;
    resend_[static_cast<size_t>(resend_live_)] = ResendEntry{};
    break;
  }
  return true;
}

bool CNetPacketQueue::OnData(const PeerSource& source, const QueuePacketHeader& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (packet.kind != kPacketKindData || !IsFromPeer(source, packet.sender) || packet.queue_id != queue_id_) {
    return false;
  }
  // More than the sender may put in one message: not stored and not
  // acknowledged, so nothing is taken for delivered.
  if (packet.payload_length > max_payload() || (packet.payload_length > 0 && packet.payload == nullptr)) {
    return true;
  }
  const PacketClass c = receive_.Classify(packet.sequence);
  // No acknowledgement goes out, so the sender keeps the message and tries again. With 100
  // expected the window is 36 to 163, and 164 must wait until it moves on.
  if (c == kPacketOutside) return true;
  uint8_t ack[kQueueHeaderBytes];
  NetWriter w(ack, sizeof ack);
  WriteQueueHeader(w, kPacketKindAck, link_ ? link_->LocalId() : 0, queue_id_, packet.sequence);
  // A message already taken or already stored is acknowledged again, since the earlier
  // acknowledgement may have been lost and the peer would go on resending. Sending before the
  // store is sound: the class and length tests above leave Store no reason to refuse.
  SendLocked(ack, static_cast<uint32_t>(w.position()));
  if (c == kPacketAhead || c == kPacketNext) {
    receive_.Store(packet.sequence, packet.payload, packet.payload_length);
    head_ready_ = receive_.HeadReady();
  }
  return true;
}

void CNetPacketQueue::TickResend() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < resend_live_; ++i) {
    ResendEntry& e = resend_[static_cast<size_t>(i)];
    // An interval of 6 resends on the sixth tick after the push and every sixth after that. An
    // interval of 0 resends on each tick.
    if (e.countdown > 0) --e.countdown;
    if (e.countdown != 0) continue;
    const PacketSlot* slot = send_.Slot(e.slot);
    if (slot != nullptr && slot->used) SendLocked(slot->buffer, slot->length);
    e.countdown = resend_interval_;
    // Stops counting at 255 but does not stop the resending.
    if (e.resend_count < kResendCountLimit) ++e.resend_count;
  }
}

// Runs under the caller's lock, except in the constructor. The queue id, slot size, interval and
// link stay, so no new Configure is needed. Both sequences return to 0, so the peer's queue must
// start again from 0 as well.
void CNetPacketQueue::ResetLocked() {
  head_ready_ = false;
  send_.ClearRange();
  receive_.ClearRange();
  resend_live_ = 0;
  std::fill(resend_.begin(), resend_.end(), ResendEntry{});
  ClearSessionMemberInfo(&peer_);
}

void CNetPacketQueue::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  ResetLocked();
}

void CNetPacketQueue::ResetForPeer(const SessionMemberInfo& member) {
  NetPeerInfo info;
  CopyPeerInfo(member, &info);
  ResetForPeer(info);
}

void CNetPacketQueue::ResetForPeer(const NetPeerInfo& peer) {
  // One lock covers the reset and the new peer, so the receive thread cannot see the new peer with
  // the old messages.
  std::lock_guard<std::mutex> lock(mutex_);
  ResetLocked();
  // Comes after the reset, which clears the peer.
  peer_ = peer;
}

bool CNetPacketQueue::SendUnsequenced(const uint8_t* payload, uint32_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (link_ == nullptr || !peer_.IsSet()) return false;
  // Slots of 48 bytes leave 38 for the payload. Slot bytes never exceed kMaxGamePacketBytes, so
  // the packet also fits the local buffer.
  if (length + kPlainHeaderBytes > slot_bytes_ || (length > 0 && payload == nullptr)) return false;
  uint8_t packet[kMaxGamePacketBytes];
  NetWriter w(packet, sizeof packet);
  w.U8(kPacketKindPlain);
  w.U8(0);
  w.U64(link_->LocalId());
  w.Bytes(payload, length);
  // Uses no slot, sequence or resend entry, so it works even with a full resend list, and a lost
  // packet stays lost.
  SendLocked(packet, static_cast<uint32_t>(w.position()));
  return true;
}

NetPeerInfo CNetPacketQueue::peer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peer_;
}

int32_t CNetPacketQueue::resend_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resend_live_;
}

bool CNetPacketQueue::head_ready() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_ready_;
}

uint32_t CNetPacketQueue::send_sequence() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return send_.sequence();
}

uint32_t CNetPacketQueue::receive_sequence() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return receive_.sequence();
}

bool CNetPacketQueue::FindResend(uint32_t sequence, ResendEntry* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searches live entries only: the cleared ones beyond them hold sequence 0 and would match it
  // falsely. On false, out is left untouched.
  for (int32_t i = 0; i < resend_live_; ++i) {
    if (resend_[static_cast<size_t>(i)].sequence == sequence) {
      *out = resend_[static_cast<size_t>(i)];
      return true;
    }
  }
  return false;
}

}  // namespace online

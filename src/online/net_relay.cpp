/*
 * Carries numbered battle records to one opponent and restores their order on arrival, asking
 * again for those that did not come. Send keeps copies of outgoing data records in send_, from
 * which OnResendRequest answers. OnData files arrivals in receive_ by sequence, and ConsumeLocked
 * moves the unbroken run at its head into the list that TakeEntries empties. While the head is
 * missing a stall timer runs, and StallTick asks for the head when it ends. mutex_ guards the
 * rings, the opponent and the stall state, list_mutex_ the two lists; where both are needed mutex_
 * comes first. Methods ending in Locked expect mutex_ to be held.
 */
#include "online/net_relay.h"

#include <cstring>

namespace online {

namespace {

uint32_t GetU32(const uint8_t* p) {
  // The bytes are widened before the shift because a first byte of 0x80 or more would overflow a
  // signed int.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// The record a ring slot holds (it came from a checked batch).
bool SlotRecord(const PacketSlot& slot, RelayRecord* out) {
  RelayBatch one;
  one.count = 1;
  one.records = slot.buffer;
  one.records_size = slot.length;
  return RelayBatch_Record(one, 0, out);
}

}  // namespace

// The rings get their size once, here; Reset only empties them. With a null link nothing is sent.
NetRelay::NetRelay(PeerPacketLink* link, const NetClock& clock) : link_(link), stall_clock_(clock) {
  send_.Init(kRelaySlots, kRelaySlotBytes);
  receive_.Init(kRelaySlots, kRelaySlotBytes);
  small_send_.Init(kRelaySmallSlots, kRelaySmallSlotBytes);
  small_receive_.Init(kRelaySmallSlots, kRelaySmallSlotBytes);
  Reset();
}

// Keeps the seeds, the session tag and the online-battle flag. The opponent's id becomes 0, so the
// former opponent's packets no longer match until SetOpponent is called again.
void NetRelay::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = 0;
  for (PacketRing* ring : {&send_, &receive_, &small_send_, &small_receive_}) ring->ClearRange();
  opponent_.peer_id = 0;
  opponent_.send_to = 0;
  local_side_ = 0;
  peer_side_ = 0;
  stall_ = false;
  std::lock_guard<std::mutex> lists(list_mutex_);
  list_index_ = 0;
  lists_[0].clear();
  lists_[1].clear();
}

void NetRelay::ResetWithOpponent() {
  {
    // This scope must end before Reset, which locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    ClearSessionMemberInfo(&opponent_);
    opponent_grade_ = 0;
  }
  Reset();
}

void NetRelay::SetOpponent(const NetPeerInfo& opponent, int32_t grade) {
  std::lock_guard<std::mutex> lock(mutex_);
  opponent_ = opponent;
  opponent_grade_ = grade;
}

void NetRelay::SetSides(int32_t local, int32_t peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  local_side_ = local;
  peer_side_ = peer;
  // The lower side's seed wins, so both machines choose the same one: side 0 facing side 1 takes
  // its local seed, and side 1 facing side 0 takes its peer seed. SetSeeds must come first, as it
  // does not choose again.
  match_seed_ = local < peer ? local_seed_ : peer_seed_;
}

void NetRelay::SetSeeds(uint32_t local_seed, uint32_t peer_seed) {
  std::lock_guard<std::mutex> lock(mutex_);
  local_seed_ = local_seed;
  peer_seed_ = peer_seed;
}

void NetRelay::set_session_tag(uint8_t tag) {
  std::lock_guard<std::mutex> lock(mutex_);
  session_tag_ = tag;
}

void NetRelay::set_online_battle(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  online_battle_ = on;
}

void NetRelay::SendLocked(uint8_t kind, const uint8_t* const* parts, const size_t* lengths, int32_t count) {
  if (!link_ || !opponent_.IsSet()) return;
  uint8_t packet[kRelayPacketMax];
  BeWriter w(packet, sizeof packet);
  w.U8(kind);
  w.U64(link_->LocalId());
  w.U8(session_tag_);
  w.U8(static_cast<uint32_t>(count));
  for (int32_t i = 0; i < count; ++i) w.Bytes(parts[i], lengths[i]);
  if (!w.ok()) return;
  // send_to, when set, only redirects what goes out; arriving packets are still matched against
  // peer_id.
  link_->SendPeerPacket(opponent_.send_to ? opponent_.send_to : opponent_.peer_id, packet,
                        static_cast<uint32_t>(w.pos()));
}

bool NetRelay::Send(uint8_t kind, const uint8_t* const* parts, const size_t* lengths, int32_t count) {
  // The count travels in a single byte, hence the limit of 255.
  if (count < 0 || count > 255) return false;
  size_t total = kRelayBatchHeaderBytes;
  for (int32_t i = 0; i < count; ++i) total += lengths[i];
  if (total > kRelayPacketMax) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!link_ || !opponent_.IsSet()) return false;
  if (kind == NET_REQUEST_TYPE__RELAY_DATA) {
    // Kept for the resend requests: each record at its sequence, the ring
    // moving on past what it holds.
    for (int32_t i = 0; i < count; ++i) {
      // A record shorter than its header has no whole sequence to file it under, and one above
      // kRelaySlotBytes does not fit a slot. Either is sent but cannot be resent.
      if (lengths[i] < kRelayRecordHeaderBytes || lengths[i] > kRelaySlotBytes) continue;
      const uint32_t s = GetU32(parts[i]);
      // Storing at the head lets the ring advance, which leaves the record behind the head, where
      // OnResendRequest looks for it.
      if (send_.Accepts(s)) send_.Store(s, parts[i], static_cast<uint32_t>(lengths[i]));
      while (send_.HeadReady()) send_.Advance();
    }
  }
  SendLocked(kind, parts, lengths, count);
  return true;
}

bool NetRelay::SendOne(uint8_t kind, const uint8_t* data, size_t length) {
  const uint8_t* parts[1] = {data};
  const size_t lengths[1] = {length};
  return Send(kind, parts, lengths, 1);
}

void NetRelay::RequestLocked(uint32_t sequence) {
  if (!link_ || !opponent_.IsSet()) return;
  RelayControl request;
  request.kind = NET_REQUEST_TYPE__RELAY_RESEND_REQUEST;
  request.sender = link_->LocalId();
  request.tag = session_tag_;
  request.sequence = sequence;
  uint8_t packet[kRelayControlBytes];
  EncodeRelayControl(request, packet);
  link_->SendPeerPacket(opponent_.send_to ? opponent_.send_to : opponent_.peer_id, packet, sizeof packet);
}

void NetRelay::RequestResend(uint32_t sequence) {
  std::lock_guard<std::mutex> lock(mutex_);
  RequestLocked(sequence);
}

void NetRelay::RequestHead() {
  std::lock_guard<std::mutex> lock(mutex_);
  RequestLocked(receive_.sequence());
}

bool NetRelay::FromOpponentLocked(uint64_t sender, uint8_t tag) const {
  return opponent_.IsSet() && sender == opponent_.peer_id && tag == session_tag_;
}

bool NetRelay::OnResendRequest(const RelayControl& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!FromOpponentLocked(request.sender, request.tag)) return false;
  // The unsigned difference read as signed survives wraparound: with the head at 5, a request for
  // 3 gives -2, and with the head at 1 so does a request for 0xFFFFFFFF. Negative positions are
  // records the head has passed.
  const int32_t position = static_cast<int32_t>(request.sequence - send_.sequence());
  const PacketSlot* slot = send_.At(position);
  if (!slot) return true;  // outside the window: no answer
  if (position < 0 && slot->used) {
    const uint8_t* parts[1] = {slot->buffer};
    const size_t lengths[1] = {slot->length};
    SendLocked(NET_REQUEST_TYPE__RELAY_DATA_CHECKED, parts, lengths, 1);
    return true;
  }
  // Copied from the request so that the tag and the sequence go back unchanged.
  RelayControl missing = request;
  missing.kind = NET_REQUEST_TYPE__RELAY_RESEND_MISSING;
  missing.sender = link_ ? link_->LocalId() : 0;
  uint8_t packet[kRelayControlBytes];
  EncodeRelayControl(missing, packet);
  if (link_) link_->SendPeerPacket(opponent_.send_to ? opponent_.send_to : opponent_.peer_id, packet, sizeof packet);
  return true;
}

void NetRelay::StartStallLocked() {
  stall_ = true;
  stall_clock_.Start(20, 60);
}

void NetRelay::ConsumeLocked() {
  while (receive_.HeadReady()) {
    RelayRecord rec;
    // A record that cannot be read or has a kind above 3 adds nothing, but the ring still advances
    // past it, so it cannot block those behind it.
    if (SlotRecord(*receive_.At(0), &rec) && rec.kind <= 3) {
      RelayEntry entries[(kRelayRecordMaxBytes - kRelayRecordHeaderBytes) / kRelayEntryBytes];
      const int32_t n = RelayRecord_Entries(rec, entries, static_cast<int32_t>(std::size(entries)));
      std::lock_guard<std::mutex> lists(list_mutex_);
      for (int32_t i = 0; i < n; ++i) {
        RelayListEntry e;
        std::memcpy(e.words, entries[i].words, sizeof e.words);
        e.flag = entries[i].flag;
        lists_[list_index_].push_back(e);
      }
    }
    receive_.Advance();
  }
}

bool NetRelay::OnData(const RelayBatch& batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!FromOpponentLocked(batch.sender, batch.tag)) return false;
  const bool checked = batch.kind == NET_REQUEST_TYPE__RELAY_DATA_CHECKED;
  // Gaps already asked for in this batch are not asked for again.
  uint32_t asked_to = receive_.sequence();
  for (int32_t i = 0; i < batch.count; ++i) {
    RelayRecord rec;
    // An unreadable record ends the batch; those stored before it are still consumed below.
    if (!RelayBatch_Record(batch, i, &rec)) break;
    if (!receive_.Accepts(rec.sequence)) {
      // A duplicate is skipped in either kind of batch. A record outside the window ends a checked
      // batch but is only skipped in a plain one.
      if (checked && receive_.Classify(rec.sequence) == kPacketOutside) break;
      continue;
    }
    // With the head at 10 and a batch of 12 and 13, record 12 asks for 10 and 11 and moves
    // asked_to to 13, so record 13 asks for nothing. The signed difference keeps this right when
    // sequences wrap.
    for (uint32_t g = asked_to; static_cast<int32_t>(rec.sequence - g) > 0; ++g) {
      const PacketSlot* slot = receive_.At(static_cast<int32_t>(g - receive_.sequence()));
      if (slot && !slot->used) RequestLocked(g);
    }
    if (static_cast<int32_t>(rec.sequence + 1 - asked_to) > 0) asked_to = rec.sequence + 1;
    receive_.Store(rec.sequence, rec.bytes, static_cast<uint32_t>(rec.size));
  }
  ConsumeLocked();
  // ConsumeLocked stops only at an empty head, so an accepted batch arms the timer unless it
  // already runs. The wait thus covers the next record even when there is no gap yet.
  if (!receive_.HeadReady() && !stall_) StartStallLocked();
  return true;
}

bool NetRelay::OnMissing(const RelayControl& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!FromOpponentLocked(packet.sender, packet.tag)) return false;
  // The opponent has just said it does not have the record, so the timer is started instead of
  // asking again at once. What is asked for at its end is the head, whatever sequence this packet
  // named.
  StartStallLocked();
  return true;
}

void NetRelay::StallTick() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!online_battle_ || !stall_) return;
  if (receive_.HeadReady()) {
    stall_ = false;
    return;
  }
  if (stall_clock_.Tick()) {
    RequestLocked(receive_.sequence());
    // One request for each stall; the next accepted batch or missing answer arms the timer again.
    stall_ = false;
  }
}

size_t NetRelay::SaveSeeds(uint8_t out[kRelaySeedBytes]) const {
  std::lock_guard<std::mutex> lock(mutex_);
  BeWriter w(out, kRelaySeedBytes);
  w.U32(match_seed_);
  w.U32(local_seed_);
  w.U32(peer_seed_);
  return kRelaySeedBytes;
}

size_t NetRelay::LoadSeeds(const uint8_t in[kRelaySeedBytes]) {
  std::lock_guard<std::mutex> lock(mutex_);
  BeReader r(in, kRelaySeedBytes);
  // The order must match SaveSeeds. The match seed is restored as saved, not chosen again from the
  // sides.
  match_seed_ = r.U32();
  local_seed_ = r.U32();
  peer_seed_ = r.U32();
  return kRelaySeedBytes;
}

std::vector<RelayListEntry> NetRelay::TakeEntries() {
  std::lock_guard<std::mutex> lists(list_mutex_);
  std::vector<RelayListEntry> out;
  // The swap hands over the whole list without copying entries, and later arrivals go to the other
  // list. Only list_mutex_ is taken, so the caller does not wait for packet work done under mutex_
  // alone.
  out.swap(lists_[list_index_]);
  list_index_ ^= 1;
  lists_[list_index_].clear();
  return out;
}

uint32_t NetRelay::expected_sequence() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return receive_.sequence();
}

uint32_t NetRelay::send_sequence() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return send_.sequence();
}

bool NetRelay::stalled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stall_;
}

NetPeerInfo NetRelay::opponent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opponent_;
}

}  // namespace online

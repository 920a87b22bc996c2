/*
 * Delivers messages to peers reliably over packets that may be lost. Enqueue stores a message
 * under its peer and sends it at once, TickResends repeats it, and an acknowledgement arriving
 * through Receive, or a higher accepted id from the peer, removes it. In the other direction
 * Receive hands a message to the consumer and acknowledges it only if the consumer accepts it. One
 * mutex that cannot be locked twice guards the table: methods ending in Locked expect it to be
 * held, and the sender callback runs under it, so that callback must not call back into the table.
 */
#include "rollback/peer_message.h"

#include <algorithm>
#include <cstring>

namespace rollback {

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

// Free lists may hold an index only once: a group listed twice would be given to two messages, and
// resetting it for one would lose the other.
void PushOnce(std::vector<int32_t>& list, int32_t index) {
  if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
}

}  // namespace

bool MessageIdCounter::Increment() {
  if (active == 0) return false;
  ++value;
  return Check();
}

// Keeps ids within 0 to kMessageIdWrap - 1: a value that reaches kMessageIdWrap becomes 0, and
// true reports the wrap.
bool MessageIdCounter::Check() {
  if (value <= kMessageIdWrap - 1) return false;
  value -= kMessageIdWrap;
  return true;
}

void PeerMessageGroup::Reset() {
  in_use = 0;
  words[0] = words[1] = 0;
  highest_id = -1;
  more_words[0] = more_words[1] = 0;
  messages.clear();
  free_messages.clear();
}

// A packet has the same size whatever its payload. The zero fill clears the unused tail and also
// sets byte 1, which DecodePeerPacket requires to be 0. A length out of range gives 0 and leaves
// out untouched.
size_t EncodePeerMessage(const PeerMessage& msg, uint8_t out[kPeerMsgBytes]) {
  if (msg.length < 0 || msg.length > kPeerMsgPayloadBytes) return 0;
  std::memset(out, 0, kPeerMsgBytes);
  out[0] = msg.kind;
  PutU32(out + 2, static_cast<uint32_t>(msg.message_id));
  PutU32(out + 6, static_cast<uint32_t>(msg.sequence));
  PutU32(out + 10, static_cast<uint32_t>(msg.accepted_id));
  PutU32(out + 14, static_cast<uint32_t>(msg.length));
  PutU32(out + 18, static_cast<uint32_t>(msg.extra));
  std::memcpy(out + 22, msg.payload, static_cast<size_t>(msg.length));
  return kPeerMsgBytes;
}

size_t EncodePeerAck(const PeerAck& ack, uint8_t out[kPeerAckBytes]) {
  out[0] = kPeerMsgAck;
  out[1] = 0;
  PutU32(out + 2, static_cast<uint32_t>(ack.message_id));
  PutU32(out + 6, static_cast<uint32_t>(ack.sequence));
  return kPeerAckBytes;
}

PeerPacketKind DecodePeerPacket(const uint8_t* data, size_t size, PeerMessage* msg, PeerAck* ack) {
  if (data == nullptr || size < 2 || data[1] != 0) return PeerPacketKind::kRefused;
  const uint8_t kind = data[0];
  if (kind == kPeerMsgAck) {
    if (size != kPeerAckBytes) return PeerPacketKind::kRefused;
    ack->message_id = GetI32(data + 2);
    ack->sequence = GetI32(data + 6);
    return PeerPacketKind::kAck;
  }
  if (kind != kPeerMsgReliable && kind != kPeerMsgReliableAlt) return PeerPacketKind::kRefused;
  if (size != kPeerMsgBytes) return PeerPacketKind::kRefused;
  // Read as unsigned, so a negative length on the wire, such as -1, becomes 4294967295 and fails
  // the same check as one that is too large.
  const uint32_t length = GetU32(data + 14);
  if (length > static_cast<uint32_t>(kPeerMsgPayloadBytes)) return PeerPacketKind::kRefused;
  // The alternate kind has to pass the same size and length checks, but its content is not handed
  // on.
  if (kind == kPeerMsgReliableAlt) return PeerPacketKind::kDropped;
  *msg = PeerMessage();
  msg->kind = kind;
  msg->message_id = GetI32(data + 2);
  msg->sequence = GetI32(data + 6);
  msg->accepted_id = GetI32(data + 10);
  msg->length = static_cast<int32_t>(length);
  msg->extra = GetI32(data + 18);
  std::memcpy(msg->payload, data + 22, length);
  return PeerPacketKind::kMessage;
}

// ---- the table ----

void PeerTable::SetSender(Sender sender) {
  std::lock_guard<std::mutex> lock(mutex_);
  sender_ = std::move(sender);
}

void PeerTable::SetReceiver(Receiver receiver) {
  std::lock_guard<std::mutex> lock(mutex_);
  receiver_ = std::move(receiver);
}

void PeerTable::SetKindSelector(int32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  kind_selector_.value = value;
}

int32_t PeerTable::FindLocked(uint64_t user) const {
  for (int32_t i = 0; i < handed_out_; ++i) {
    if (entries_[i].in_use != 0 && entries_[i].user_id == user) return i;
  }
  return -1;
}

// Entries are handed out in order and are not given back one by one; only Reset frees them. When
// the table is full a new user gets -1, which callers must check before indexing.
int32_t PeerTable::FindOrAddLocked(uint64_t user) {
  const int32_t found = FindLocked(user);
  if (found >= 0) return found;
  if (handed_out_ >= kPeerTableEntries) return -1;
  PeerMessageEntry& e = entries_[handed_out_];
  e = PeerMessageEntry();
  e.in_use = 1;
  e.user_id = user;
  e.has_kind_selector = true;
  e.ids.Start();
  return handed_out_++;
}

int32_t PeerTable::Find(uint64_t user) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindLocked(user);
}

int32_t PeerTable::FindOrAdd(uint64_t user) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindOrAddLocked(user);
}

// The entry keeps its user id and stays in use, so later lookups find the closed entry instead of
// opening a new one. Enqueue then refuses this user until Reset. Groups and their free list are
// cleared together, as the list holds indices into the groups.
void PeerTable::CloseLocked(PeerMessageEntry& e) {
  e.closed = 1;
  e.groups.clear();
  e.free_groups.clear();
}

void PeerTable::ClosePeerById(uint64_t user) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t i = FindLocked(user);
  if (i >= 0) CloseLocked(entries_[i]);
}

// Unlike ClosePeerById, this also adds an entry for a user not yet known, so that user is closed
// before a first message is queued.
void PeerTable::CloseByAddress(uint64_t user) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t i = FindOrAddLocked(user);
  if (i >= 0) CloseLocked(entries_[i]);
}

// The first id travels to the peer in each later message as accepted_id; the second lets
// TickResends retire groups the peer has already passed.
void PeerTable::StoreIds(uint64_t user, int32_t last_accepted, int32_t peer_accepted) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t i = FindOrAddLocked(user);
  if (i < 0) return;
  entries_[i].last_accepted_id = last_accepted;
  entries_[i].peer_accepted_id = peer_accepted;
}

void PeerTable::AckLocked(PeerMessageEntry& e, int32_t message_id, int32_t sequence) {
  if (e.closed != 0) return;
  for (size_t g = 0; g < e.groups.size(); ++g) {
    PeerMessageGroup& group = e.groups[g];
    if (group.in_use == 0) continue;
    for (size_t m = 0; m < group.messages.size(); ++m) {
      ReliableMsgEntry& msg = group.messages[m];
      if (msg.in_use == 0 || msg.message_id != message_id || msg.sequence != sequence) continue;
      msg = ReliableMsgEntry();
      PushOnce(group.free_messages, static_cast<int32_t>(m));
      const bool any = std::any_of(group.messages.begin(), group.messages.end(),
                                   [](const ReliableMsgEntry& r) { return r.in_use != 0; });
      if (!any) {
        // Reset empties the vector that msg refers into, so msg must not be used after this.
        group.Reset();
        PushOnce(e.free_groups, static_cast<int32_t>(g));
      }
      return;
    }
  }
}

void PeerTable::AckEntry(uint64_t user, int32_t message_id, int32_t sequence) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t i = FindOrAddLocked(user);
  if (i >= 0) AckLocked(entries_[i], message_id, sequence);
}

void PeerTable::SendLocked(const PeerMessageEntry& owner, const ReliableMsgEntry& msg) {
  if (msg.length > kPeerMsgPayloadBytes || msg.length < 0 || owner.closed != 0 || !owner.has_kind_selector) return;
  PeerMessage out;
  // Only the values 0 and 1 select a kind. With another value nothing is sent, though messages
  // stay queued and go out on a later tick once the selector is valid.
  if (kind_selector_.value == 0) {
    out.kind = kPeerMsgReliable;
  } else if (kind_selector_.value == 1) {
    out.kind = kPeerMsgReliableAlt;
  } else {
    return;
  }
  out.message_id = msg.message_id;
  out.sequence = msg.sequence;
  out.accepted_id = owner.last_accepted_id;
  out.length = msg.length;
  out.extra = msg.extra;
  std::memcpy(out.payload, msg.payload, static_cast<size_t>(msg.length));
  uint8_t packet[kPeerMsgBytes];
  if (EncodePeerMessage(out, packet) == 0 || !sender_) return;
  sender_(owner.user_id, packet, sizeof packet);
}

void PeerTable::TickResends() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < handed_out_; ++i) {
    PeerMessageEntry& e = entries_[i];
    if (e.in_use == 0 || e.closed != 0) continue;
    for (size_t g = 0; g < e.groups.size(); ++g) {
      PeerMessageGroup& group = e.groups[g];
      if (group.in_use == 0) continue;
      for (ReliableMsgEntry& msg : group.messages) {
        if (msg.in_use == 0 || msg.owner < 0) continue;
        // A countdown of 3 goes to 2 and 1 without a send, and the third tick sends and starts it
        // again.
        if (--msg.countdown > 0) continue;
        SendLocked(e, msg);
        if (msg.in_use != 0) msg.countdown = kPeerResendFrames;
      }
      // Strictly below: an accepted id of 5 retires a group whose highest id is 4, while one at 5
      // waits for its acknowledgement. The comparison is unsigned, so an id of -1 counts as the
      // largest value.
      if (static_cast<uint32_t>(group.highest_id) < static_cast<uint32_t>(e.peer_accepted_id)) {
        group.Reset();
        PushOnce(e.free_groups, static_cast<int32_t>(g));
      }
    }
  }
}

// Each message takes a whole group, either a freed one or a new one, so its acknowledgement frees
// the group at once. True means the message was queued, not that it was sent or has arrived.
bool PeerTable::Enqueue(uint64_t user, const uint8_t* payload, int32_t length, int32_t sequence, int32_t extra) {
  if (length < 0 || length > kPeerMsgPayloadBytes) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t i = FindOrAddLocked(user);
  if (i < 0 || entries_[i].closed != 0) return false;
  PeerMessageEntry& e = entries_[i];
  size_t g = 0;
  if (!e.free_groups.empty()) {
    g = static_cast<size_t>(e.free_groups.back());
    e.free_groups.pop_back();
  } else {
    g = e.groups.size();
    e.groups.emplace_back();
  }
  PeerMessageGroup& group = e.groups[g];
  group.in_use = 1;
  ReliableMsgEntry msg;
  msg.in_use = 1;
  msg.sequence = sequence;
  if (length > 0) std::memcpy(msg.payload, payload, static_cast<size_t>(length));
  msg.length = length;
  // Counted up before it is read, so the message carries the new, already wrapped value.
  e.ids.Increment();
  msg.message_id = e.ids.value;
  msg.extra = extra;
  msg.owner = i;
  msg.countdown = kPeerResendFrames;
  group.highest_id = std::max(group.highest_id, msg.message_id);
  group.messages.push_back(msg);
  // The first send goes out now; the tick repeats it until acknowledged.
  SendLocked(e, msg);
  return true;
}

bool PeerTable::Receive(uint64_t sender, const uint8_t* data, size_t size) {
  PeerMessage msg;
  PeerAck ack;
  const PeerPacketKind kind = DecodePeerPacket(data, size, &msg, &ack);
  if (kind == PeerPacketKind::kRefused) return false;
  if (kind == PeerPacketKind::kDropped) return true;
  if (kind == PeerPacketKind::kAck) {
    AckEntry(sender, ack.message_id, ack.sequence);
    return true;
  }
  // The consumer runs outside the table's lock: it takes its own.
  Receiver receiver;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    receiver = receiver_;
  }
  int32_t last_accepted = 0;
  // Without a consumer, or when it declines, no acknowledgement goes out and the peer keeps
  // repeating the message. A lost acknowledgement has the same effect, so the consumer can be
  // given the same message twice.
  const bool accepted = receiver ? receiver(sender, msg, &last_accepted) : false;
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t i = FindOrAddLocked(sender);
  if (i < 0) return true;
  entries_[i].last_accepted_id = last_accepted;
  entries_[i].peer_accepted_id = msg.accepted_id;
  if (accepted && sender_) {
    PeerAck reply{msg.message_id, msg.sequence};
    uint8_t packet[kPeerAckBytes];
    EncodePeerAck(reply, packet);
    sender_(sender, packet, sizeof packet);
  }
  return true;
}

// Forgets the peers, closed ones included, along with their queued messages. The callbacks and the
// kind selector stay, and a counter runs again once FindOrAddLocked hands out its entry.
void PeerTable::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  handed_out_ = 0;
  for (PeerMessageEntry& e : entries_) {
    e = PeerMessageEntry();
    e.ids.Stop();
  }
}

int32_t PeerTable::handed_out() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handed_out_;
}

// Returns a copy, so the caller can read it without the lock while the table changes. An index
// outside the table gives an empty entry.
PeerMessageEntry PeerTable::entry(int32_t i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return i >= 0 && i < kPeerTableEntries ? entries_[i] : PeerMessageEntry();
}

PeerTable& GlobalPeerTable() {
  static PeerTable table;
  return table;
}

}  // namespace rollback

/*
 * Takes a room member from a user id to a connected packet queue and keeps a fixed table of such
 * members. BeginConnect or TryConnect stores the id in the handle, Connect resolves it and ties
 * the queue to the peer, and Step, called repeatedly, retries a pending connect or polls a
 * connected member for loss. KeepAliveStep runs the two countdowns, while the table's packet
 * handlers refresh the time-out of the sender's entry.
 */
#include "online/room_member.h"

#include <cstring>

namespace online {

RoomMember::RoomMember() {
  ClearHandle();
  slot_index_ = 0;
  Reset();
}

// slot_index_ is kept, since an entry's place in the table does not change with its member.
void RoomMember::Reset() {
  state_ = kRoomMemberFree;
  word_ = 0;
  ClearHandle();
  queue_.Reset();
  std::memset(marks_, 0, sizeof marks_);
  timed_out_ = 0;
  room_word_ = 0;
  std::memset(flags_, 0, sizeof flags_);
  keep_alive_ = kKeepAliveFrames;
  time_out_ = kMemberTimeOutFrames;
}

void RoomMember::ResetWithIndex(int32_t slot_index) {
  slot_index_ = slot_index;
  Reset();
}

int32_t RoomMember::InitQueue(PeerPacketLink* link) {
  queue_.Configure(kMemberQueueId, kMemberQueueSlotBytes, kMemberQueueResendTicks, link);
  return kMemberQueueResendTicks;
}

// Generation 0 marks a handle that holds only an id; it is completed once and reused on later
// calls.
bool RoomMember::Resolve(const RoomMemberContext& context) {
  if (!context.members) return false;
  if (handle_.generation == 0 && !context.members->MakeMemberHandle(&handle_)) return false;
  return context.members->IsMemberReady(handle_);
}

// Returns true even if the first Connect fails: the state stays connecting and Step tries again.
bool RoomMember::BeginConnect(RoomMemberContext& context, uint64_t id) {
  if (state_ != kRoomMemberFree) return false;
  ClearHandle();
  handle_.id = id;
  state_ = kRoomMemberConnecting;
  Connect(context);
  return true;
}

// A single attempt. On failure the state is still free and Step would not retry, so the id is
// cleared again.
bool RoomMember::TryConnect(RoomMemberContext& context, uint64_t id) {
  if (state_ != kRoomMemberFree) return false;
  handle_.id = id;
  if (Connect(context)) return true;
  ClearHandle();
  return false;
}

// The peer info is copied before the queue or state_ changes, so a failed attempt can simply be
// repeated.
bool RoomMember::Connect(RoomMemberContext& context) {
  if (!Resolve(context)) return false;
  SessionMemberInfo member;
  if (!context.members->CopyPeerInfoByHandle(handle_, &member)) return false;
  queue_.ResetForPeer(member);
  state_ = kRoomMemberConnected;
  if (!context.alternate_port) {
    context.member_connected = 1;
    flags_[5] = 1;
  }
  return true;
}

// The validity check comes first because the handle's index is then used to read the members
// array. left_joined_room is optional.
bool RoomMember::IsLost(const RoomMemberContext& context) const {
  if (!context.members || !context.members->IsMemberHandleValid(handle_)) return true;
  if (context.members->members()[handle_.index].peer.state == kPeerUnavailable) return true;
  if (context.left_joined_room && context.left_joined_room(handle_.id)) return true;
  return timed_out_ != 0;
}

// After a loss the state is not free, so neither connect call accepts the entry until Reset.
bool RoomMember::Poll(const RoomMemberContext& context) {
  if (IsLost(context)) {
    state_ = kRoomMemberLost;
    queue_.Reset();
    word_ = 0;
    return false;
  }
  queue_.TickResend();
  return true;
}

bool RoomMember::Step(RoomMemberContext& context) {
  switch (state_) {
    case kRoomMemberConnected: return Poll(context);
    case kRoomMemberConnecting: return Connect(context);
    default: return false;
  }
}

// Fills a separate handle so that a failure keeps the old one. Unlike Connect, it does not tie the
// queue to a peer.
bool RoomMember::SetOwn(const RoomMemberContext& context) {
  if (!context.members) return false;
  MemberHandle own;
  if (!context.members->GetSelfMemberHandle(&own)) return false;
  handle_ = own;
  state_ = kRoomMemberConnected;
  return true;
}

bool RoomMember::CopyPeerInfo(const RoomMemberContext& context, SessionMemberInfo* out) const {
  return context.members && context.members->CopyPeerInfoByHandle(handle_, out);
}

bool RoomMember::CopyAddress(const RoomMemberContext& context, uint8_t out[16]) const {
  return context.members && context.members->GetMemberAddress(handle_, out);
}

bool RoomMember::Matches(const RoomMemberContext& context, uint64_t id) const {
  return state_ != kRoomMemberFree && handle_.id == id && context.members &&
         context.members->IsMemberHandleValid(handle_);
}

// The type is sent high byte first: 01 02 gives 0x0102. The returned length still includes it,
// leaving n - 2 bytes from read_position.
int32_t RoomMember::PopMessage(uint8_t* buffer, uint32_t capacity, uint16_t* type, uint32_t* read_position) {
  const int32_t n = queue_.PopReceived(buffer, capacity);
  if (n < 0) return -1;
  // A message shorter than its type word says nothing: taken and dropped.
  if (n < 2) return -1;
  *type = static_cast<uint16_t>(buffer[0] << 8 | buffer[1]);
  *read_position = 2;
  return n;
}

// Each counter is tested before it is lowered: one standing at 3 counts down for three calls and
// acts on the fourth. Once timed_out_ is set, nothing more is sent and IsLost reports the member.
int32_t RoomMember::KeepAliveStep() {
  if (timed_out_) return 1;
  if (keep_alive_ == 0) {
    // [80][0][own id], to the queue's peer; a member not connected yet
    // has none and is sent nothing.
    queue_.SendUnsequenced(nullptr, 0);
    keep_alive_ = kKeepAliveFrames;
  } else {
    --keep_alive_;
  }
  if (time_out_ == 0) {
    timed_out_ = 1;
    return 1;
  }
  --time_out_;
  return 0;
}

RoomMemberTable::RoomMemberTable(PeerPacketLink* link) {
  for (int32_t i = 0; i < kRoomMembers; ++i) {
    entries_[i].InitQueue(link);
    entries_[i].ResetWithIndex(i);
  }
}

// Connecting and lost entries are refreshed too if their handle is valid; OnPacketFrom takes
// connected ones only.
void RoomMemberTable::OnKeepAlive(const RoomMemberContext& context, uint64_t sender) {
  for (int32_t i = 0; i < kRoomMembers; ++i) {
    RoomMember& m = entries_[i];
    if (m.state() != kRoomMemberFree && m.handle().id == sender && m.Matches(context, sender)) {
      m.RefreshTimeOut();
      return;
    }
  }
}

void RoomMemberTable::OnPacketFrom(const RoomMemberContext& context, uint64_t sender) {
  for (int32_t i = 0; i < kRoomMembers; ++i) {
    RoomMember& m = entries_[i];
    // SetOwn leaves an entry connected as well, so the state alone would not exclude own_index_.
    if (i == own_index_ || m.state() != kRoomMemberConnected || m.handle().id != sender) continue;
    m.RefreshTimeOut();
    return;
  }
}

// The sender is not compared here: each entry in use is offered the packet with its source until
// one queue takes it. Any kind other than data goes to OnAck.
bool RoomMemberTable::OnQueuePacket(uint64_t sender, const uint8_t* data, uint32_t size) {
  QueuePacketHeader header;
  if (!ParseQueuePacket(data, size, sender, &header) || header.queue_id != kMemberQueueId) return false;
  PeerSource source;
  source.sender = sender;
  for (RoomMember& m : entries_) {
    if (m.state() == kRoomMemberFree) continue;
    const bool taken = header.kind == kPacketKindData ? m.queue().OnData(source, header)
                                                      : m.queue().OnAck(source, header);
    if (taken) return true;
  }
  return false;
}

}  // namespace online

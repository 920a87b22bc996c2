/*
 * Keeps the fixed table of session members, gives out handles to its records and measures the
 * latency of connected lines. Add fills a free record, SetConnected gives it a connected id,
 * OnConnectedEvent finds it by that id and sets its peer state, and RemoveById clears it.
 * MeasureLine starts an exchange but stores a value at once; the exchange's own latency arrives
 * later through OnExchangeDone and feeds the next measurement.
 */
#include "online/session_members.h"

#include <cstring>

namespace online {

void SessionMemberInfo::Clear() {
  generation = 0;
  member_id = 0;
  std::memset(name_block, 0, sizeof name_block);
  user.Clear();
  connected_id = kNoConnectedId;
  peer.Clear();
  last_latency = 0;
}

uint16_t SessionMemberInfo::NextGeneration() {
  generation_counter = static_cast<uint16_t>(generation_counter == 0xFFFF ? 1 : generation_counter + 1);
  return generation_counter;
}

// request_counter_ and services_ also keep their values. Clearing error_ is what lets
// BroadcastConnect work again after a failed measurement.
void SessionMemberTable::Reset() {
  error_ = 0;
  member_count_ = 0;
  host_id_ = 0;
  round_robin_ = 0;
  broadcast_all_ = false;
  self_.Clear();
  for (SessionMemberInfo& m : members_) m.Clear();
}

int32_t SessionMemberTable::FindById(uint64_t id) const {
  // Free records hold id 0, so without this test a search for 0 would return a free record as a
  // member.
  if (id == 0) return -1;
  for (int32_t i = 0; i < kSessionMemberSlots; ++i) {
    if (members_[i].member_id == id) return i;
  }
  return -1;
}

int32_t SessionMemberTable::FindByConnectedId(uint64_t id) const {
  for (int32_t i = 0; i < kSessionMemberSlots; ++i) {
    if (!members_[i].IsFree() && members_[i].connected_id == id) return i;
  }
  return -1;
}

int32_t SessionMemberTable::FindFree() const {
  for (int32_t i = 0; i < kSessionMemberSlots; ++i) {
    if (members_[i].IsFree()) return i;
  }
  return -1;
}

void SessionMemberTable::Fill(SessionMemberInfo& entry, const RoomMemberInfo& info, const char* name_block) {
  entry.generation = entry.NextGeneration();
  entry.member_id = info.user.id;
  std::memset(entry.name_block, 0, sizeof entry.name_block);
  if (name_block != nullptr) std::memcpy(entry.name_block, name_block, kNameBlockBytes);
  entry.user = CNpUserId::FromU64WithPlatform(info.user.id, info.user.platform);
  entry.peer.state = kPeerNone;
  // With ready off, the first measurement of the new occupant is stored as it is, not blended with
  // an older line value.
  entry.peer.line.ready = false;
  entry.join_value = info.join_value;
  entry.slot_word = -1;
}

bool SessionMemberTable::Add(const RoomMemberInfo& info, const char* name_block) {
  const int32_t i = FindFree();
  if (i < 0) return false;
  ++member_count_;
  Fill(members_[i], info, name_block);
  return true;
}

int32_t SessionMemberTable::AddCode(const RoomMemberInfo& info, const char* name_block) {
  return Add(info, name_block) ? 0 : kMemberTableFull;
}

void SessionMemberTable::SetSelf(const RoomMemberInfo& info, const char* name_block) {
  Fill(self_, info, name_block);
  // Written directly and not through SetPeerState, so the own record gets neither an address nor a
  // measurement here.
  self_.peer.state = kPeerConnected;
}

bool SessionMemberTable::RemoveById(uint64_t id) {
  const int32_t i = FindById(id);
  if (i < 0) return false;
  --member_count_;
  members_[i].Clear();
  return true;
}

int32_t SessionMemberTable::RemoveByIdCode(uint64_t id) { return RemoveById(id) ? 0 : kMemberAbsent; }

bool SessionMemberTable::MakeMemberHandle(MemberHandle* handle) const {
  const int32_t i = FindById(handle->id);
  if (i < 0) return false;
  handle->index = static_cast<uint16_t>(i);
  handle->generation = members_[i].generation;
  return true;
}

// The handle names the local player's entry in members_, not self_, and takes that entry's
// generation, as the two records count theirs separately. It fails until the own id has been added
// to the table too.
bool SessionMemberTable::GetSelfMemberHandle(MemberHandle* out) const {
  if (self_.member_id == 0) return false;
  const int32_t i = FindById(self_.member_id);
  if (i < 0) return false;
  *out = MemberHandle{self_.member_id, members_[i].generation, static_cast<uint16_t>(i)};
  return true;
}

// Generation 0 is refused because cleared records hold 0: a default handle would otherwise match a
// free record 0. The handle's id is not compared.
bool SessionMemberTable::IsMemberHandleValid(const MemberHandle& handle) const {
  // The index comes from whoever kept the handle: checked before it is used.
  if (handle.index >= kSessionMemberSlots || handle.generation == 0) return false;
  return members_[handle.index].generation == handle.generation;
}

bool SessionMemberTable::IsMemberReady(const MemberHandle& handle) const {
  if (!IsMemberHandleValid(handle)) return false;
  const SessionMemberInfo& m = members_[handle.index];
  return m.peer.state == kPeerConnected && m.peer.line.ready;
}

bool SessionMemberTable::GetMemberAddress(const MemberHandle& handle, uint8_t out[16]) const {
  if (!IsMemberHandleValid(handle)) return false;
  std::memcpy(out, members_[handle.index].peer.address, 16);
  return true;
}

bool SessionMemberTable::CopyPeerInfoByHandle(const MemberHandle& handle, SessionMemberInfo* out) const {
  if (!IsMemberHandleValid(handle)) return false;
  *out = members_[handle.index];
  return true;
}

SessionMemberInfo* SessionMemberTable::FindHost() {
  if (host_id_ == 0) return nullptr;
  const int32_t i = FindById(host_id_);
  return i < 0 ? nullptr : &members_[i];
}

int32_t SessionMemberTable::SetPeerState(SessionMemberInfo& record, int32_t state) {
  record.peer.state = state;
  if (state != kPeerConnected) return 0;
  std::memset(record.peer.address, 0, sizeof record.peer.address);
  // The id is stored lowest byte first, so 0x0102 gives 02 01 and then zeros. MeasureLine rebuilds
  // the peer id from these bytes in the same order.
  for (int b = 0; b < 8; ++b) record.peer.address[b] = static_cast<uint8_t>(record.member_id >> (8 * b));
  // A record outside members_, such as self_, gets -1, and MeasureLine then starts no exchange;
  // &members_[5] gives 5.
  const int32_t index = &record >= members_ && &record < members_ + kSessionMemberSlots
                            ? static_cast<int32_t>(&record - members_)
                            : -1;
  return MeasureLine(record, index);
}

int32_t SessionMemberTable::MeasureLine(SessionMemberInfo& record, int32_t index) {
  const uint32_t request = ++request_counter_;
  uint64_t peer = 0;
  for (int b = 0; b < 8; ++b) peer |= static_cast<uint64_t>(record.peer.address[b]) << (8 * b);
  uint32_t third = static_cast<uint32_t>(peer >> 32);
  if (services_ != nullptr && index >= 0 &&
      services_->StartLatencyExchange(peer, record.member_id, record.generation, index) != 0) {
    third = request & 0xFFFF;
  }
  // Read after the start call, because a refused first send reports its end before that call
  // returns and may have set the latency to 0. With 0 the lobby estimate is used; if that fails
  // too, the line stays as it was.
  uint32_t sample = record.last_latency;
  if (sample == 0) {
    if (services_ == nullptr || !services_->EstimateLatency(record.connected_id, &sample)) return kNoPingEstimate;
  }
  // A ready line is smoothed: with 70 % for the new sample, 50,000 after 40,000 gives about 47,000
  // microseconds.
  if (record.peer.line.ready) sample = BlendRoundTrip(record.peer.line.line_value, sample);
  record.peer.line.line_value = sample;
  record.peer.line.third = third;
  record.peer.line.ready = true;
  return 0;
}

void SessionMemberTable::OnExchangeDone(uint64_t member, uint16_t generation, int32_t index, int32_t result,
                                        uint32_t latency) {
  if (index < 0 || index >= kSessionMemberSlots) return;
  SessionMemberInfo& m = members_[index];
  // The record may have gone to another player while the exchange ran.
  if (m.member_id != member || m.generation != generation) return;
  m.last_latency = result < 0 ? 0 : latency;
}

bool SessionMemberTable::ConnectMember(int32_t index) {
  if (index < 0 || index >= kSessionMemberSlots) return false;
  SessionMemberInfo& m = members_[index];
  if (m.IsFree() || m.peer.state != kPeerConnected) return false;
  const int32_t r = MeasureLine(m, index);
  // The error stays until Reset and stops BroadcastConnect. The return value is still true: the
  // member was connected and a measurement was tried.
  if (r < 0) error_ = r == kNoPingEstimate ? kMeasureNoEstimate : kMeasureFailed;
  return true;
}

bool SessionMemberTable::BroadcastConnect() {
  if (error_ != 0) return false;
  if (!broadcast_all_) {
    ConnectMember(round_robin_);
    // The turn also passes over free and unconnected records, so one member is measured every 64
    // calls; after 63 comes 0.
    round_robin_ = (round_robin_ + 1) % kSessionMemberSlots;
    return true;
  }
  for (int32_t i = 0; i < kSessionMemberSlots; ++i) ConnectMember(i);
  return true;
}

int32_t SessionMemberTable::OnConnectedEvent(uint64_t connected_id, int32_t peer_state) {
  const int32_t i = FindByConnectedId(connected_id);
  if (i < 0) return kNoSuchConnectedId;
  SetPeerState(members_[i], peer_state);
  return 0;
}

int32_t SessionMemberTable::SetConnected(uint64_t id) {
  const int32_t i = FindById(id);
  if (i < 0) return kNotAMember;
  members_[i].connected_id = id;
  return 0;
}

void MakePeerAddress(const uint8_t address_port[6], uint8_t out[16]) {
  std::memset(out, 0, 16);
  // Bytes a b c d p q become a b c d p q 0 0 a b c d p q 0 0; the port keeps its byte order.
  std::memcpy(out, address_port, 4);
  std::memcpy(out + 4, address_port + 4, 2);
  std::memcpy(out + 8, address_port, 4);
  std::memcpy(out + 12, address_port + 4, 2);
}

}  // namespace online

// The room's receive pass takes room messages from every member of the
// room, and a member is only a peer: whatever a member sends, the room must
// keep its tables inside their bounds (member order, slots, the owner's
// list of asks), never change its own slot or its owner, and keep going.
//
// The input's first byte picks this machine's role: even an owner with two
// guests, odd a guest in slot 1 of the owner's room of three. Then come
// messages, each a byte of sender (even the first peer: a guest on the
// owner, the owner on a guest; odd the other machine), a byte of length
// and that many bytes, delivered as the sender's next member-queue packet;
// a frame of the room runs after each.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "online/net_packet_queue.h"
#include "online/room_layer.h"

namespace {

using namespace online;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr uint64_t kOwner = 0x0110000100000F01ull;
constexpr uint64_t kGuest = 0x0110000100000F02ull;
constexpr uint64_t kOther = 0x0110000100000F03ull;

class NullLink : public PeerPacketLink {
 public:
  explicit NullLink(uint64_t id) : id_(id) {}
  uint64_t LocalId() const override { return id_; }
  int32_t SendPeerPacket(uint64_t, const uint8_t* data, uint32_t) override {
    return data ? kPeerSendOk : kPeerSendNoData;
  }

 private:
  uint64_t id_;
};

void AddLive(SessionMemberTable& members, uint64_t id) {
  char name[kNameBlockBytes] = {};
  RoomMemberInfo info;
  info.user = CNpUserId::FromU64(id);
  members.Add(info, name);
  SessionMemberInfo& m = members.members()[members.FindById(id)];
  m.peer.state = kPeerConnected;
  m.peer.line.ready = true;
}

// One data packet of queue 1 from sender with the payload.
void Deliver(RoomLayer& room, uint64_t sender, uint32_t sequence, const uint8_t* payload, size_t n) {
  uint8_t packet[kQueueHeaderBytes + 256];
  packet[0] = kPacketKindData;
  for (int i = 0; i < 8; ++i) packet[1 + i] = static_cast<uint8_t>(sender >> (56 - 8 * i));
  packet[9] = 0;
  packet[10] = static_cast<uint8_t>(kMemberQueueId);
  for (int i = 0; i < 4; ++i) packet[11 + i] = static_cast<uint8_t>(sequence >> (24 - 8 * i));
  std::memcpy(packet + kQueueHeaderBytes, payload, n);
  room.OnMemberQueuePacket(sender, packet, kQueueHeaderBytes + n);
}

void CheckBounds(RoomLayer& room, uint16_t local, uint16_t owner) {
  Check(room.local_index() == local || room.phase() == kRoomPhaseFailed);
  Check(room.owner_index() == owner);
  Check(room.slot_count() == 3);
  const std::vector<uint16_t> order = room.member_order();
  Check(order.size() <= static_cast<size_t>(kRoomSlots));
  for (uint16_t s : order) Check(s < kRoomSlots || s == kRoomNoSlot);
  for (int s = 0; s < kRoomSlots; ++s) {
    const int32_t link = room.link_state(s);
    Check(link >= kRoomMemberFree && link <= kRoomMemberLost);
    // Nothing past the room's three slots is ever taken.
    if (s >= 3) Check(link == kRoomMemberFree);
  }
  Check(room.request_pairs() <= kRoomSlots * kRoomSlots);
  const NetRoomMemberInfo own = room.member_info(local);
  Check(std::memchr(own.name, 0, sizeof own.name) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool as_owner = (data[0] & 1) == 0;
  const uint64_t self = as_owner ? kOwner : kGuest;
  NullLink link(self);
  SessionMemberTable members;
  char name[kNameBlockBytes] = {};
  RoomMemberInfo own;
  own.user = CNpUserId::FromU64(self);
  members.Add(own, name);
  members.SetSelf(own, name);
  for (uint64_t id : {kOwner, kGuest, kOther}) {
    if (id != self) AddLive(members, id);
  }
  RoomProviders p;
  p.members = &members;
  p.link = &link;
  p.local_id = self;
  p.local_profile = [] {
    NetRoomMemberInfo i;
    std::strcpy(i.name, "fuzz");
    return i;
  };
  RoomLayer room(std::move(p));
  uint16_t local = 0;
  uint64_t peers[2] = {kGuest, kOther};
  if (as_owner) {
    Check(room.OpenAsOwner(3));
    room.OnJoinRequest(RoomJoinRequest{kGuest, kGuest, 0});
    room.UpdateFrame();
    room.OnJoinRequest(RoomJoinRequest{kOther, kOther, 0});
    room.UpdateFrame();
  } else {
    Check(room.JoinAsGuest(kOwner, 3));
    room.UpdateFrame();
    room.OnJoinResponse(RoomJoinResponse{kJoinAccepted, kOwner, 0, 1});
    room.UpdateFrame();
    local = 1;
    peers[0] = kOwner;
  }
  Check(room.local_index() == local);
  uint32_t sequence[2] = {0, 0};
  size_t pos = 1;
  while (pos + 2 <= size) {
    const int who = data[pos] & 1;
    const size_t n = data[pos + 1];
    pos += 2;
    if (pos + n > size) break;
    Deliver(room, peers[who], sequence[who]++, data + pos, n);
    pos += n;
    room.UpdateFrame();
    CheckBounds(room, local, 0);
  }
  return 0;
}

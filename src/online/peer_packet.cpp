// Channel-0 packets through the storefront, and the peer records.
#include "online/peer_packet.h"

#include <cstring>

#include "storefront/storefront.h"

namespace online {

uint64_t StorefrontPeerLink::LocalId() const { return client_.UserId(); }

int32_t StorefrontPeerLink::SendPeerPacket(uint64_t peer, const uint8_t* data, uint32_t length) {
  if (data == nullptr) return kPeerSendNoData;
  // A refusal is told to the caller: the queues resend anyway, but a layer
  // that counts sends as delivered would be wrong.
  return client_.SendP2PPacket(peer, data, length, storefront::P2PSend::kUnreliable, kGamePacketChannel)
             ? kPeerSendOk
             : kPeerSendRefused;
}

uint32_t ReadPeerPacket(storefront::Client& client, uint64_t* sender, uint8_t* buffer, uint32_t capacity) {
  uint32_t waiting = 0;
  if (buffer == nullptr || !client.IsP2PPacketAvailable(&waiting, kGamePacketChannel)) return 0;
  // Read into locals first, so a failed read leaves the caller's *sender as it was.
  uint32_t size = 0;
  uint64_t from = 0;
  // The buffer's own capacity, never the waiting packet's size: a packet
  // larger than the buffer is dropped by the storefront, not copied.
  if (!client.ReadP2PPacket(buffer, capacity, &size, &from, kGamePacketChannel)) return 0;
  *sender = from;
  return size;
}

void ClearSessionMemberInfo(NetPeerInfo* info) { *info = NetPeerInfo{}; }

void CopyPeerInfo(const SessionMemberInfo& member, NetPeerInfo* info) {
  info->peer_id = member.member_id;
  // Both kNoConnectedId and 0 count as having no connected id; packets then go to the member id.
  info->send_to = member.connected_id != kNoConnectedId && member.connected_id != 0 ? member.connected_id
                                                                                    : member.member_id;
  // NetPeer_Equals compares address and port exactly, so these two must stay equal to the defaults
  // of PeerSource.
  info->address = 0;
  info->port = kPeerRecordPort;
}

NetPeerInfo PeerInfoForId(uint64_t id) {
  NetPeerInfo info;
  info.peer_id = id;
  info.send_to = id;
  info.port = kPeerRecordPort;
  return info;
}

// An unset peer (id 0) matches nothing, not even a source whose sender is 0.
bool NetPeer_Equals(const NetPeerInfo& peer, const PeerSource& source) {
  return peer.peer_id != 0 && source.sender == peer.peer_id && source.address == peer.address &&
         source.port == peer.port;
}

void PeerAddress_Clear(PeerAddress* address) { *address = PeerAddress{}; }

void PeerPacketHeader_Init(PeerAddress* address, const MemberHandle& handle, uint16_t virtual_port) {
  PeerAddress_Clear(address);
  address->peer_id = handle.id;
  address->length = kPeerAddressLength;
  address->family = kPeerAddressFamily;
  // The index is stored as it is, not in network order, because PeerAddress_MatchesHandle compares
  // this field with the index directly.
  address->port = handle.index;
  // Generation 3 gives 0x00030000.
  address->address = static_cast<uint32_t>(handle.generation) << 16;
  address->virtual_port = virtual_port;
}

// The target is cleared before the copy, so address and other must be different records; otherwise
// the id, port and address would be read back as 0. Port and address keep the byte order they have
// in other.
void PeerAddress_CopyWithPort(PeerAddress* address, const PeerAddress& other, uint16_t virtual_port) {
  PeerAddress_Clear(address);
  address->peer_id = other.peer_id;
  address->port = other.port;
  address->address = other.address;
  address->length = kPeerAddressLength;
  address->family = kPeerAddressFamily;
  address->virtual_port = virtual_port;
}

namespace {
// Lays the high byte first in memory whatever the host's byte order. 5810 is 0x16B2, stored as
// bytes 16 B2, which a little-endian machine reads back as 0xB216.
uint16_t ToNetworkOrder(uint16_t v) {
  uint8_t bytes[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  uint16_t out;
  std::memcpy(&out, bytes, 2);
  return out;
}
}  // namespace

void PeerAddress_Set(PeerAddress* address, uint16_t port, uint16_t virtual_port) {
  PeerAddress_Clear(address);
  address->length = kPeerAddressLength;
  address->family = kPeerAddressFamily;
  address->port = ToNetworkOrder(port);
  address->virtual_port = ToNetworkOrder(virtual_port);
}

// The whole address word is compared, so the same index under another generation fails, and so
// does a nonzero reserved half. The peer id is not looked at.
bool PeerAddress_MatchesHandle(const PeerAddress& address, const MemberHandle& handle) {
  return address.address == static_cast<uint32_t>(handle.generation) << 16 && address.port == handle.index;
}

int32_t PeerSocket_Open(PeerSocket* socket, uint16_t port, uint16_t virtual_port) {
  socket->port = port;
  socket->virtual_port = virtual_port;
  // 0 only marks the record open; there is no socket behind it that could fail.
  socket->handle = 0;
  return 0;
}
// Marks the record open again, even after PeerSocket_Close, and keeps both ports; PeerSocket_Init
// is the call that drops them.
int32_t PeerSocket_Reset(PeerSocket* socket) {
  socket->handle = 0;
  return 0;
}
int32_t PeerSocket_Revalidate(PeerSocket*) { return 0; }
void PeerSocket_Close(PeerSocket* socket) { socket->handle = -1; }
void PeerSocket_Init(PeerSocket* socket) { *socket = PeerSocket{}; }

}  // namespace online

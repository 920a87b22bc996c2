// Public header of src/online (namespace online): the game's own packets on
// the storefront's peer-to-peer channel 0, and the small records by which
// the packet layers name a peer.
//
// Every channel-0 packet goes out through a PeerPacketLink: unreliable and
// unordered, whole packets or nothing; the queues and the bulk transfer
// above it make what they need reliable. The storefront vouches for the
// sender of what arrives (every packet is sealed under its pair's key), so
// the sender id a packet is read with is the one the packet layers trust;
// the id a packet carries in its own header must agree with it.
//
// A link is called from the game thread and from the receive thread; the
// storefront client it stands on takes calls from any thread.
#pragma once

#include <cstdint>

#include "online/session_members.h"

namespace storefront {
class Client;
}

namespace online {

inline constexpr int32_t kGamePacketChannel = 0;
// The largest packet channel 0 carries (the storefront's own limit for an
// unreliable packet); a reader's buffer holds this much.
inline constexpr uint32_t kMaxGamePacketBytes = 1200;
// The port every peer record of this layer carries: the storefront's path
// has no address of its own, only the peer's id selects the destination.
inline constexpr uint16_t kPeerRecordPort = 5810;

// SendPeerPacket results.
inline constexpr int32_t kPeerSendOk = 0;
inline constexpr int32_t kPeerSendNoData = -1;
inline constexpr int32_t kPeerSendRefused = -2;

class PeerPacketLink {
 public:
  virtual ~PeerPacketLink() = default;
  // This machine's storefront id, the sender id every packet carries.
  virtual uint64_t LocalId() const = 0;
  // Sends length bytes to peer on channel 0, unreliable: kPeerSendOk,
  // kPeerSendNoData for null data, kPeerSendRefused when the storefront
  // would not take it (the packet is lost as the network would lose it).
  virtual int32_t SendPeerPacket(uint64_t peer, const uint8_t* data, uint32_t length) = 0;
};

// The link over the storefront client of this process.
class StorefrontPeerLink : public PeerPacketLink {
 public:
  explicit StorefrontPeerLink(storefront::Client& client) : client_(client) {}
  uint64_t LocalId() const override;
  int32_t SendPeerPacket(uint64_t peer, const uint8_t* data, uint32_t length) override;

 private:
  storefront::Client& client_;
};

// Reads the next channel-0 packet into buffer (capacity bytes): its length,
// with *sender set; 0 when none waits or the waiting one was larger than
// the buffer (it is dropped whole) or could not be read. *sender is left
// alone when nothing was read.
uint32_t ReadPeerPacket(storefront::Client& client, uint64_t* sender, uint8_t* buffer, uint32_t capacity);

// Who a queue or transfer talks to: the id arriving packets must come from,
// the id packets go to, and the address and port kept with them.
struct NetPeerInfo {
  uint64_t peer_id = 0;
  uint64_t send_to = 0;
  uint32_t address = 0;
  uint16_t port = 0;
  bool IsSet() const { return peer_id != 0; }
};

// Where an arriving packet came from, as the receive step read it.
struct PeerSource {
  uint64_t sender = 0;
  uint32_t address = 0;
  uint16_t port = kPeerRecordPort;
};

void ClearSessionMemberInfo(NetPeerInfo* info);
// A member's peer information: its id, the id to send to (its connected
// id when it has one), and this layer's fixed address and port.
void CopyPeerInfo(const SessionMemberInfo& member, NetPeerInfo* info);
// A peer named by its storefront id alone.
NetPeerInfo PeerInfoForId(uint64_t id);
// True when the source is the peer's: same sender, address and port.
bool NetPeer_Equals(const NetPeerInfo& peer, const PeerSource& source);

// The 24-byte peer address that names a member of the room layer.
struct PeerAddress {
  uint64_t peer_id = 0;
  uint8_t length = 0;
  uint8_t family = 0;
  uint16_t port = 0;     // the member index, or a port in network order
  uint32_t address = 0;  // generation (high half) and reserved word (low)
  uint16_t virtual_port = 0;
  uint8_t zero[6] = {};
};

inline constexpr uint8_t kPeerAddressLength = 24;
inline constexpr uint8_t kPeerAddressFamily = 2;

void PeerAddress_Clear(PeerAddress* address);
// From a member handle; the handle carries no reserved word of its own, so
// the low half of the address word is 0.
void PeerPacketHeader_Init(PeerAddress* address, const MemberHandle& handle, uint16_t virtual_port);
void PeerAddress_CopyWithPort(PeerAddress* address, const PeerAddress& other, uint16_t virtual_port);
// Port and virtual port stored in network byte order, address 0.
void PeerAddress_Set(PeerAddress* address, uint16_t port, uint16_t virtual_port);
bool PeerAddress_MatchesHandle(const PeerAddress& address, const MemberHandle& handle);

// The socket record the match flow's network set-up keeps in place of a
// socket: nothing is opened.
struct PeerSocket {
  int32_t handle = -1;  // -1 closed, 0 open
  uint16_t port = 0;
  uint16_t virtual_port = 0;
};
int32_t PeerSocket_Open(PeerSocket* socket, uint16_t port, uint16_t virtual_port);
int32_t PeerSocket_Reset(PeerSocket* socket);
int32_t PeerSocket_Revalidate(PeerSocket* socket);
void PeerSocket_Close(PeerSocket* socket);
void PeerSocket_Init(PeerSocket* socket);

}  // namespace online

// Public header of src/online (namespace online): the reliable, ordered
// packet queue that carries the game's own messages to one peer over
// channel 0.
//
// Every pushed message gets the next 32-bit sequence number, goes out at
// once and stays in the resend list until the peer acknowledges it; the
// receive side's sliding window puts arriving messages back in order,
// acknowledges each and hands them out one by one. The same queue is a
// local mailbox too: PushReceived puts a message straight into the receive
// side (a message to the local member).
//
// Wire (channel 0, big-endian):
//   data (255):   [255][u64 sender][u16 queue id][u32 sequence][payload]
//   ack (254):    [254][u64 sender][u16 queue id][u32 acknowledged sequence]
//   plain (80):   [80][0][u64 sender][payload]  (no sequence, never resent)
// A payload is at most slot bytes - 15. A data packet that is short, longer
// than that, from anyone but the peer or for another queue id is dropped
// without an acknowledgement.
//
// Threads: the game thread pushes, pops and ticks; the receive thread calls
// OnAck and OnData. Each call holds the queue's own mutex for its whole run
// and takes no other lock under it (a caller walking the member queues
// holds the member table's lock first).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "online/net_packet_ring.h"
#include "online/peer_packet.h"

namespace online {

inline constexpr uint8_t kPacketKindData = 255;
inline constexpr uint8_t kPacketKindAck = 254;
inline constexpr uint8_t kPacketKindPlain = 80;
inline constexpr uint32_t kQueueHeaderBytes = 15;
inline constexpr uint32_t kPlainHeaderBytes = 10;
inline constexpr uint32_t kQueueSlots = 128;
inline constexpr int32_t kResendEntries = 62;
inline constexpr uint16_t kResendCountLimit = 255;

// The four roles of queue the game configures once.
inline constexpr uint16_t kSessionQueueId = 0;
inline constexpr uint16_t kMemberQueueId = 1;
inline constexpr uint16_t kSmallQueueId = 2;
inline constexpr uint32_t kSessionQueueSlotBytes = 128;
inline constexpr uint32_t kMemberQueueSlotBytes = 512;
inline constexpr uint32_t kSmallQueueSlotBytes = 48;
inline constexpr uint16_t kSessionQueueResendTicks = 10;
inline constexpr uint16_t kMemberQueueResendTicks = 6;
inline constexpr uint16_t kSmallQueueResendTicks = 6;

// The header of an arriving data or acknowledgement packet, parsed and
// bounded; payload points into the packet.
struct QueuePacketHeader {
  uint8_t kind = 0;
  uint64_t sender = 0;
  uint16_t queue_id = 0;
  uint32_t sequence = 0;
  const uint8_t* payload = nullptr;
  uint32_t payload_length = 0;
};

// Parses a kind-255 or kind-254 packet: false for any other kind, a packet
// shorter than 15 bytes, an acknowledgement with bytes after its header, or
// a header sender that is not the transport's sender.
bool ParseQueuePacket(const uint8_t* packet, uint32_t length, uint64_t transport_sender, QueuePacketHeader* out);

// A kind-80 packet: false when short, not kind 80, its second byte is not 0
// or its sender is not the transport's; the payload points into it.
bool ParsePlainPacket(const uint8_t* packet, uint32_t length, uint64_t transport_sender, uint64_t* sender,
                      const uint8_t** payload, uint32_t* payload_length);

struct ResendEntry {
  uint32_t slot = 0;  // the send ring's slot index holding the packet as sent
  uint32_t sequence = 0;
  uint16_t countdown = 0;
  uint16_t resend_count = 0;
};

class CNetPacketQueue {
 public:
  CNetPacketQueue();
  CNetPacketQueue(const CNetPacketQueue&) = delete;
  CNetPacketQueue& operator=(const CNetPacketQueue&) = delete;

  // Once, before use: the queue id, the slot size and the resend interval,
  // and the link its packets go through.
  void Configure(uint16_t queue_id, uint32_t slot_bytes, uint16_t resend_interval, PeerPacketLink* link);

  // Queues and sends a message. False when refused: the resend list is
  // full (62 unacknowledged), the oldest unacknowledged message is a whole
  // window behind (its slot would be reused), the payload is longer than
  // slot bytes - 15, or the queue has no peer or link.
  bool PushSend(const uint8_t* payload, uint32_t length);
  // Puts a message straight into the receive side: false when no forward
  // position is free or it is longer than a slot.
  bool PushReceived(const uint8_t* payload, uint32_t length);
  // Copies the next message in order into destination (capacity bytes):
  // its length, or -1 when it has not arrived (or would not fit: it stays).
  int32_t PopReceived(uint8_t* destination, uint32_t capacity);

  // The receive thread's two calls; true when the packet is this queue's
  // (its peer's and its queue id), whatever became of it.
  bool OnAck(const PeerSource& source, const QueuePacketHeader& packet);
  bool OnData(const PeerSource& source, const QueuePacketHeader& packet);

  // One resend tick: each unacknowledged message whose countdown ends goes
  // out again. There is no limit on resends.
  void TickResend();
  // Empties both sides and the resend list and forgets the peer; the
  // second form then takes the member's peer information.
  void Reset();
  void ResetForPeer(const SessionMemberInfo& member);
  void ResetForPeer(const NetPeerInfo& peer);

  bool IsFromPeer(const PeerSource& source, uint64_t header_sender) const;
  // Sends a kind-80 packet to the peer at once; false for a payload longer
  // than slot bytes - 10 or no peer.
  bool SendUnsequenced(const uint8_t* payload, uint32_t length);

  uint16_t queue_id() const { return queue_id_; }
  uint32_t slot_bytes() const { return slot_bytes_; }
  uint32_t max_payload() const { return slot_bytes_ > kQueueHeaderBytes ? slot_bytes_ - kQueueHeaderBytes : 0; }
  NetPeerInfo peer() const;
  // Unacknowledged messages (0 .. 62).
  int32_t resend_count() const;
  bool head_ready() const;
  // The send side's next sequence and the receive side's expected one.
  uint32_t send_sequence() const;
  uint32_t receive_sequence() const;
  // The resend entry for a sequence, for tests and diagnostics.
  bool FindResend(uint32_t sequence, ResendEntry* out) const;

 private:
  void SendLocked(const uint8_t* data, uint32_t length);
  void ResetLocked();

  mutable std::mutex mutex_;
  bool head_ready_ = false;
  PacketRing send_;
  PacketRing receive_;
  uint16_t queue_id_ = 0;
  uint16_t resend_interval_ = 0;
  uint32_t slot_bytes_ = 0;
  int32_t resend_live_ = 0;
  std::vector<ResendEntry> resend_;
  NetPeerInfo peer_;
  PeerPacketLink* link_ = nullptr;
};

}  // namespace online

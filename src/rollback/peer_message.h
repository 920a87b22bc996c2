// Public header of src/rollback (namespace rollback).
// Small reliable messages between the members of an online session, beside
// the rollback traffic: on the storefront's game packet channel 0 a message
// of up to 200 payload bytes (kind 160) is sent again every 10 frames until
// the receiver acknowledges it (kind 161). The peer table keeps, for up to 8
// peers, the messages still unacknowledged (in groups) and the message ids
// accepted in both directions.
//
// Who calls what: the network receive thread hands every channel-0 packet of
// kinds 160-162 to Receive; the connection update calls TickResends once a
// frame; the rollback glue closes a spectator's entry when its link drops and
// resets the table when the session closes. Every operation takes the
// table's mutex for its whole run, so the receive thread and the game thread
// may call at once (lock order: the caller's receive mutex, then this one).
//
// Wire (big-endian words): a message is 222 bytes: kind, 0, message id,
// sequence word, the sender's last accepted id, payload length (0..200),
// extra word, 200 payload bytes (zero after the length). An acknowledgement
// is 10 bytes: 161, 0, message id, sequence word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace rollback {

constexpr uint8_t kPeerMsgReliable = 160;
constexpr uint8_t kPeerMsgAck = 161;
constexpr uint8_t kPeerMsgReliableAlt = 162;  // read and dropped
constexpr int32_t kPeerMsgPayloadBytes = 200;
constexpr size_t kPeerMsgBytes = 222;
constexpr size_t kPeerAckBytes = 10;
constexpr int32_t kPeerTableEntries = 8;
constexpr int32_t kPeerResendFrames = 10;
// Message ids run from 0 to 647,999,999 and wrap.
constexpr int32_t kMessageIdWrap = 648000000;

// A running id. Increment reports whether it wrapped.
struct MessageIdCounter {
  uint8_t active = 0;
  int32_t value = -1;
  void Start() { active = 1, value = 0; }
  void Stop() { active = 0, value = -1; }
  bool Increment();
  bool Check();
};

struct PeerMessage {
  uint8_t kind = kPeerMsgReliable;
  int32_t message_id = 0;
  int32_t sequence = 0;
  int32_t accepted_id = 0;  // the sender's last accepted id for the receiver
  int32_t length = 0;
  int32_t extra = 0;
  uint8_t payload[kPeerMsgPayloadBytes] = {};
};

struct PeerAck {
  int32_t message_id = 0;
  int32_t sequence = 0;
};

// Writes a message (222 bytes) or an acknowledgement (10 bytes); 0 when the
// message's length is outside 0..200 (nothing is written).
size_t EncodePeerMessage(const PeerMessage& msg, uint8_t out[kPeerMsgBytes]);
size_t EncodePeerAck(const PeerAck& ack, uint8_t out[kPeerAckBytes]);

enum class PeerPacketKind { kRefused, kMessage, kAck, kDropped };
// Reads one channel-0 packet of kinds 160-162. A packet is taken only at its
// exact size with the zero byte in place and a message's length at most 200:
// a receiver that acknowledged a message it could not store would lose it.
PeerPacketKind DecodePeerPacket(const uint8_t* data, size_t size, PeerMessage* msg, PeerAck* ack);

struct ReliableMsgEntry {
  uint8_t in_use = 0;
  int32_t sequence = -1;
  uint8_t payload[kPeerMsgPayloadBytes] = {};
  int32_t length = 0;
  int32_t words[2] = {0, 0};
  int32_t message_id = -1;
  int32_t extra = 0;
  int32_t owner = -1;  // the peer entry's index; -1 for none
  int32_t countdown = 0;
};

struct PeerMessageGroup {
  uint8_t in_use = 0;
  int32_t words[2] = {0, 0};
  int32_t highest_id = -1;
  int32_t more_words[2] = {0, 0};
  std::vector<ReliableMsgEntry> messages;
  std::vector<int32_t> free_messages;
  void Reset();
};

struct PeerMessageEntry {
  uint8_t in_use = 0;
  uint64_t user_id = 0;
  int32_t last_accepted_id = 0;  // the last id this machine accepted from the peer
  int32_t peer_accepted_id = 0;  // the last id the peer accepted from this machine
  uint8_t closed = 0;
  bool has_kind_selector = false;
  std::vector<PeerMessageGroup> groups;
  std::vector<int32_t> free_groups;
  MessageIdCounter ids;
};

class PeerTable {
 public:
  // Sends one packet to a user on channel 0 (unreliable).
  using Sender = std::function<void(uint64_t user, const uint8_t* data, size_t size)>;
  // Offers a received message to its consumer: true when accepted, with the
  // consumer's last accepted id from that sender.
  using Receiver = std::function<bool(uint64_t sender, const PeerMessage& msg, int32_t* last_accepted)>;

  void SetSender(Sender sender);
  void SetReceiver(Receiver receiver);

  // The entry of a user, added when there is room (null with 8 handed out).
  // The returned index stays valid until Reset.
  int32_t FindOrAdd(uint64_t user);
  int32_t Find(uint64_t user);
  void ClosePeerById(uint64_t user);
  // FindOrAdd, then close (a spectator's link dropped).
  void CloseByAddress(uint64_t user);
  void StoreIds(uint64_t user, int32_t last_accepted, int32_t peer_accepted);
  void AckEntry(uint64_t user, int32_t message_id, int32_t sequence);
  // Once a frame: every unacknowledged message is sent again when its
  // countdown runs out; groups the peer has accepted past are released.
  void TickResends();
  // Queues a message to a user (id from the peer's counter, countdown 10);
  // false when the payload is over 200 bytes or the table is full.
  bool Enqueue(uint64_t user, const uint8_t* payload, int32_t length, int32_t sequence, int32_t extra);
  // A channel-0 packet from `sender`: a message is offered to the receiver,
  // the ids are stored and an accepted one is acknowledged; an
  // acknowledgement frees its message. False when the packet was refused.
  bool Receive(uint64_t sender, const uint8_t* data, size_t size);
  void Reset();

  int32_t handed_out() const;
  PeerMessageEntry entry(int32_t i) const;
  // The kind every entry sends: 0 kind 160, 1 kind 162, else nothing.
  void SetKindSelector(int32_t value);

 private:
  int32_t FindLocked(uint64_t user) const;
  int32_t FindOrAddLocked(uint64_t user);
  void CloseLocked(PeerMessageEntry& e);
  void AckLocked(PeerMessageEntry& e, int32_t message_id, int32_t sequence);
  void SendLocked(const PeerMessageEntry& owner, const ReliableMsgEntry& msg);

  mutable std::mutex mutex_;
  PeerMessageEntry entries_[kPeerTableEntries];
  int32_t handed_out_ = 0;
  MessageIdCounter kind_selector_{1, 0};
  Sender sender_;
  Receiver receiver_;
};

// The process's table (the glue and the receive thread share it).
PeerTable& GlobalPeerTable();

}  // namespace rollback

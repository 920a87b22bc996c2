// Public header of src/online (namespace online): one block of data (up to
// 61,440 bytes) carried to the other machine before a match, in chunks of
// 1,024 bytes over channel 0, stop-and-wait.
//
// The sender sends a chunk and moves on only when the receiver's answer
// acknowledges its end; the receiver answers every chunk and every probe
// with its progress; a probe every retry interval makes good what was
// lost. Each machine has one send side and one receive side, and both run
// at once. The receiver may read a prefix of the block before it is whole.
//
// Wire (channel 0, big-endian):
//   chunk (253):  [253][u64 sender][u16 session][u16 transfer][u16 1]
//                 [u32 position]([u32 total] at position 0)[u16 length][bytes]
//   probe (253):  [253][u64 sender][u16 session][u16 transfer][u16 0]
//   answer (252): [252][u64 sender][u16 session][u16 transfer][u16 0]
//                 [u16 status]([u32 received, or 0xFFFFFFFF complete] for status 0)
// A packet whose sender or session is not the transfer's, whose length does
// not match its fields, or whose chunk is longer than 1,024 bytes is
// dropped unanswered.
//
// Threads: the receive thread calls OnChunk and OnAnswer, the game thread
// the rest; every call holds the transfer's mutex, sends included.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "online/peer_packet.h"

namespace online {

inline constexpr uint8_t kPacketKindBulkChunk = 253;
inline constexpr uint8_t kPacketKindBulkAnswer = 252;
inline constexpr uint32_t kBulkBlockBytes = 61440;
inline constexpr uint16_t kBulkChunkBytes = 1024;
inline constexpr uint16_t kBulkRetryTicks = 10;
inline constexpr uint32_t kBulkComplete = 0xFFFFFFFFu;

// Side states.
inline constexpr int32_t kBulkIdle = 0;
inline constexpr int32_t kBulkRunning = 1;
inline constexpr int32_t kBulkDone = -1;
inline constexpr int32_t kBulkFailed = -2;

// Answer statuses.
inline constexpr uint16_t kBulkProgress = 0;
inline constexpr uint16_t kBulkNotReady = 1;
inline constexpr uint16_t kBulkFailedStatus = 2;

// A parsed kind-252 or kind-253 packet, bounded; data points into it.
struct BulkPacket {
  uint8_t kind = 0;
  uint64_t sender = 0;
  uint16_t session = 0;
  uint16_t transfer = 0;
  uint16_t flag = 0;  // chunk 1, probe 0; the answer's third field
  uint32_t position = 0;
  uint32_t total = 0;
  uint16_t length = 0;
  const uint8_t* data = nullptr;
  uint16_t status = 0;
  uint32_t value = 0;
};

// False for another kind, a packet of the wrong length for its fields, a
// chunk longer than 1,024 bytes, or a header sender that is not the
// transport's. A chunk flag other than 0 and 1 parses (the receiver fails
// its side on it) when no bytes follow the flag.
bool ParseBulkPacket(const uint8_t* packet, uint32_t length, uint64_t transport_sender, BulkPacket* out);

class NetBulkTransfer {
 public:
  NetBulkTransfer();
  NetBulkTransfer(const NetBulkTransfer&) = delete;
  NetBulkTransfer& operator=(const NetBulkTransfer&) = delete;

  // The link packets go out through and the retry interval (10).
  void Init(PeerPacketLink* link, uint16_t retry_interval = kBulkRetryTicks);
  // Both sides idle, the peer forgotten, every word and both transfer ids 0.
  void ResetNetSendState();
  void SetPeer(const SessionMemberInfo& member);
  void SetPeer(const NetPeerInfo& peer);
  void SetSessionNumber(uint16_t session);
  // The send block is filled through send_block() before StartSend; total
  // bytes of it go (61,440, at most the block).
  void SetSendSource(uint32_t total = kBulkBlockBytes);
  void SetReceiveTarget();
  void StartSend();
  void StartReceive();
  void NextSend();
  void NextReceive();

  // One retry tick: a probe when the countdown ends; true while sending.
  bool Tick();
  // The receive thread's calls; true when the packet was this transfer's.
  bool OnChunk(const PeerSource& source, const BulkPacket& packet);
  bool OnAnswer(const PeerSource& source, const BulkPacket& packet);

  uint8_t* send_block() { return send_block_.data(); }
  // The receive block and how much of it arrived in order: a reader may
  // use that prefix while the rest comes.
  uint32_t CopyReceived(uint8_t* out, uint32_t capacity) const;
  int32_t send_state() const;
  int32_t receive_state() const;
  uint32_t send_position() const;
  uint32_t received() const;
  uint32_t expected_total() const;
  uint16_t retry_count() const;
  uint16_t send_transfer_id() const;
  uint16_t receive_transfer_id() const;

 private:
  bool Ours(const PeerSource& source, const BulkPacket& packet) const;
  void SendChunkLocked();
  void SendProbeLocked();
  void AnswerLocked(uint16_t transfer, uint16_t status, uint32_t value);
  void SendLocked(const uint8_t* data, uint32_t length);

  mutable std::mutex mutex_;
  PeerPacketLink* link_ = nullptr;
  int32_t send_state_ = kBulkIdle;
  int32_t receive_state_ = kBulkIdle;
  NetPeerInfo peer_;
  uint16_t session_ = 0;
  uint16_t retry_count_ = 0;
  uint16_t retry_countdown_ = 0;
  uint16_t retry_interval_ = 0;
  uint16_t send_transfer_ = 0;
  uint16_t chunk_size_ = 0;
  uint32_t send_position_ = 0;
  uint32_t send_total_ = 0;
  uint16_t receive_transfer_ = 0;
  uint32_t received_ = 0;
  uint32_t expected_ = 0;
  uint32_t receive_capacity_ = 0;
  std::vector<uint8_t> send_block_;
  std::vector<uint8_t> receive_block_;
};

}  // namespace online

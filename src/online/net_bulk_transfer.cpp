// The stop-and-wait bulk transfer between two machines.
#include "online/net_bulk_transfer.h"

#include <algorithm>
#include <cstring>

#include "online/net_bytes.h"

namespace online {

namespace {
// Moves one block at a time from this machine's send buffer into the peer's receive buffer, with
// the receiver's progress driving each step. A side is prepared with its source or target,
// started, and later moved on to the next transfer id, which both machines must do in step. Tick
// sends a probe, the peer's OnChunk answers with the count of bytes it holds, and OnAnswer picks
// the next chunk from that number. Both directions share one mutex, peer and session number; the
// methods ending in Locked, and Ours, expect that mutex to be held already.
constexpr uint16_t kChunkFlag = 1;
constexpr uint16_t kProbeFlag = 0;
// Kind 1, sender 8, session 2, transfer 2 and flag 2 bytes make 15; a field added to
// WriteBulkHeader must be counted here, since the packet buffers are sized from it.
constexpr uint32_t kBulkHeaderBytes = 15;
constexpr uint16_t kRetryCountLimit = 255;

void WriteBulkHeader(NetWriter& w, uint8_t kind, uint64_t sender, uint16_t session, uint16_t transfer,
                     uint16_t flag) {
  w.U8(kind);
  w.U64(sender);
  w.U16(session);
  w.U16(transfer);
  w.U16(flag);
}
}  // namespace

// Fills a local packet and copies it out only on success, so a rejected packet leaves out
// untouched. The data pointer aims into the caller's buffer and lives no longer than that.
bool ParseBulkPacket(const uint8_t* packet, uint32_t length, uint64_t transport_sender, BulkPacket* out) {
  NetReader r(packet, length);
  BulkPacket p;
  p.kind = r.U8();
  p.sender = r.U64();
  p.session = r.U16();
  p.transfer = r.U16();
  p.flag = r.U16();
  // The reader's failure sticks and yields zeros, so one check here covers all five header reads.
  if (!r.ok() || p.sender != transport_sender) return false;
  if (p.kind == kPacketKindBulkChunk) {
    if (p.flag == kChunkFlag) {
      p.position = r.U32();
      if (p.position == 0) p.total = r.U32();
      p.length = r.U16();
      // The length field is the peer's word: it must name exactly the bytes
      // that follow, and no more than a chunk.
      if (!r.ok() || p.length > kBulkChunkBytes || r.left() != p.length) return false;
      p.data = r.Bytes(p.length);
    }
  } else if (p.kind == kPacketKindBulkAnswer) {
    p.status = r.U16();
    if (p.status == kBulkProgress) p.value = r.U32();
  } else {
    return false;
  }
  // Trailing bytes reject the packet too, which is also what stops a probe that carries a payload.
  if (!r.done()) return false;
  *out = p;
  return true;
}

// Both blocks get their full size here and are not resized afterwards, so the pointer from
// send_block() stays valid.
NetBulkTransfer::NetBulkTransfer() : send_block_(kBulkBlockBytes), receive_block_(kBulkBlockBytes) {
  ResetNetSendState();
}

void NetBulkTransfer::Init(PeerPacketLink* link, uint16_t retry_interval) {
  std::lock_guard<std::mutex> lock(mutex_);
  link_ = link;
  retry_interval_ = retry_interval;
}

// The link, the retry interval and the bytes in both blocks survive a reset.
void NetBulkTransfer::ResetNetSendState() {
  std::lock_guard<std::mutex> lock(mutex_);
  send_state_ = receive_state_ = kBulkIdle;
  ClearSessionMemberInfo(&peer_);
  session_ = retry_count_ = retry_countdown_ = 0;
  send_transfer_ = receive_transfer_ = 0;
  chunk_size_ = 0;
  send_position_ = send_total_ = 0;
  received_ = expected_ = receive_capacity_ = 0;
}

void NetBulkTransfer::SetPeer(const SessionMemberInfo& member) {
  NetPeerInfo info;
  CopyPeerInfo(member, &info);
  // The other overload takes the mutex, which is not recursive, so this one must not hold it.
  SetPeer(info);
}

void NetBulkTransfer::SetPeer(const NetPeerInfo& peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  peer_ = peer;
}

void NetBulkTransfer::SetSessionNumber(uint16_t session) {
  std::lock_guard<std::mutex> lock(mutex_);
  session_ = session;
}

void NetBulkTransfer::SetSendSource(uint32_t total) {
  std::lock_guard<std::mutex> lock(mutex_);
  send_state_ = kBulkIdle;
  chunk_size_ = kBulkChunkBytes;
  send_position_ = 0;
  // The clamp keeps SendChunkLocked from reading past the end of the send block.
  send_total_ = std::min(total, kBulkBlockBytes);
}

void NetBulkTransfer::SetReceiveTarget() {
  std::lock_guard<std::mutex> lock(mutex_);
  receive_state_ = kBulkIdle;
  received_ = expected_ = 0;
  // Until this is set the capacity is 0, and a first chunk announcing any bytes would fail the
  // receive side.
  receive_capacity_ = kBulkBlockBytes;
}

// Sends nothing itself. The zero countdown makes the next Tick probe at once, and the first chunk
// leaves only when the peer answers that probe.
void NetBulkTransfer::StartSend() {
  std::lock_guard<std::mutex> lock(mutex_);
  send_state_ = kBulkRunning;
  retry_count_ = retry_countdown_ = 0;
}

void NetBulkTransfer::StartReceive() {
  std::lock_guard<std::mutex> lock(mutex_);
  receive_state_ = kBulkRunning;
}

void NetBulkTransfer::NextSend() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The 16-bit id wraps from 65535 to 0, which OnChunk's neighbour tests allow for.
  ++send_transfer_;
  send_state_ = kBulkIdle;
  chunk_size_ = 0;
  send_position_ = send_total_ = 0;
}

void NetBulkTransfer::NextReceive() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++receive_transfer_;
  receive_state_ = kBulkIdle;
  received_ = expected_ = receive_capacity_ = 0;
}

void NetBulkTransfer::SendLocked(const uint8_t* data, uint32_t length) {
  // Without a link or a peer the packet is silently dropped; a running sender keeps probing on
  // later ticks.
  if (link_ != nullptr && peer_.IsSet()) link_->SendPeerPacket(peer_.send_to, data, length);
}

// Sends the chunk at send_position_ without moving it, so a repeat call resends the same bytes;
// the send block must therefore stay unchanged until the transfer is done. With a total of 2,500
// the chunks are 1,024, 1,024 and 452 bytes.
void NetBulkTransfer::SendChunkLocked() {
  const uint32_t left = send_total_ > send_position_ ? send_total_ - send_position_ : 0;
  const uint16_t length = static_cast<uint16_t>(std::min<uint32_t>(chunk_size_, left));
  // The 10 extra bytes are position 4, total 4 and length 2; chunks after the first leave out the
  // total.
  uint8_t packet[kBulkHeaderBytes + 10 + kBulkChunkBytes];
  NetWriter w(packet, sizeof packet);
  WriteBulkHeader(w, kPacketKindBulkChunk, link_ ? link_->LocalId() : 0, session_, send_transfer_, kChunkFlag);
  w.U32(send_position_);
  if (send_position_ == 0) w.U32(send_total_);
  w.U16(length);
  w.Bytes(send_block_.data() + send_position_, length);
  if (w.ok()) SendLocked(packet, static_cast<uint32_t>(w.position()));
}

void NetBulkTransfer::SendProbeLocked() {
  uint8_t packet[kBulkHeaderBytes];
  NetWriter w(packet, sizeof packet);
  WriteBulkHeader(w, kPacketKindBulkChunk, link_ ? link_->LocalId() : 0, session_, send_transfer_, kProbeFlag);
  SendLocked(packet, static_cast<uint32_t>(w.position()));
}

void NetBulkTransfer::AnswerLocked(uint16_t transfer, uint16_t status, uint32_t value) {
  uint8_t packet[kBulkHeaderBytes + 6];
  NetWriter w(packet, sizeof packet);
  WriteBulkHeader(w, kPacketKindBulkAnswer, link_ ? link_->LocalId() : 0, session_, transfer, 0);
  w.U16(status);
  if (status == kBulkProgress) w.U32(value);
  SendLocked(packet, static_cast<uint32_t>(w.position()));
}

// Probes only while the send side runs; idle, done and failed sides keep their state. There is no
// timeout here: the caller has to judge a silent peer from retry_count().
bool NetBulkTransfer::Tick() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (send_state_ < kBulkRunning) {
    if (send_state_ < kBulkFailed) send_state_ = kBulkFailed;
    return false;
  }
  if (send_state_ > kBulkRunning) {
    send_state_ = kBulkFailed;
    return false;
  }
  if (retry_countdown_ != 0) {
    --retry_countdown_;
  } else {
    // Stops at 255 instead of wrapping, so a long silence cannot look like a fresh start.
    if (retry_count_ < kRetryCountLimit) ++retry_count_;
    // With an interval of 10 the next ten ticks count down to 0 and the eleventh probes again.
    retry_countdown_ = retry_interval_;
    SendProbeLocked();
  }
  return true;
}

bool NetBulkTransfer::Ours(const PeerSource& source, const BulkPacket& packet) const {
  return NetPeer_Equals(peer_, source) && packet.sender == peer_.peer_id && packet.session == session_;
}

bool NetBulkTransfer::OnChunk(const PeerSource& source, const BulkPacket& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (packet.kind != kPacketKindBulkChunk || !Ours(source, packet)) return false;
  const uint16_t id = packet.transfer;
  if (id != receive_transfer_) {
    // The sender still works on a transfer this side already finished, or
    // has begun one this side has not reached yet.
    if (receive_transfer_ == static_cast<uint16_t>(id + 1)) {
      // Completion is repeated for the previous id because the answer that first reported it may
      // have been lost, and the sender would otherwise probe forever.
      AnswerLocked(id, kBulkProgress, kBulkComplete);
    } else if (receive_transfer_ == static_cast<uint16_t>(id - 1)) {
      AnswerLocked(id, kBulkNotReady, 0);
    }
    return true;
  }
  if (receive_state_ == kBulkIdle) {
    AnswerLocked(id, kBulkNotReady, 0);
    return true;
  }
  if (receive_state_ == kBulkFailed) {
    AnswerLocked(id, kBulkFailedStatus, 0);
    return true;
  }
  if (receive_state_ == kBulkDone) {
    AnswerLocked(id, kBulkProgress, kBulkComplete);
    return true;
  }
  if (receive_state_ != kBulkRunning) return true;
  if (packet.flag == kProbeFlag) {
    // Tells the sender whether its last chunk or only the answer to it was lost.
    AnswerLocked(id, kBulkProgress, received_);
    return true;
  }
  if (packet.flag != kChunkFlag) {
    receive_state_ = kBulkFailed;
    AnswerLocked(id, kBulkFailedStatus, 0);
    return true;
  }
  // A duplicate or out-of-order chunk gets no answer; the next probe brings the sender back in
  // step.
  if (packet.position != received_) return true;
  if (packet.position == 0) {
    if (packet.total > receive_capacity_) {
      receive_state_ = kBulkFailed;
      AnswerLocked(id, kBulkFailedStatus, 0);
      return true;
    }
    // Only the first chunk carries the total. It is at most the block's size by now, so the check
    // against it below also bounds the copy.
    expected_ = packet.total;
  }
  // Added in 64 bits so the sum cannot wrap. With 2,048 of 2,500 bytes held, a length of 452 fits
  // and 453 fails the side.
  if (static_cast<uint64_t>(received_) + packet.length > expected_) {
    receive_state_ = kBulkFailed;
    AnswerLocked(id, kBulkFailedStatus, 0);
    return true;
  }
  if (packet.length > 0) std::memcpy(receive_block_.data() + received_, packet.data, packet.length);
  received_ += packet.length;
  // An empty block finishes here as well: its single chunk has total 0 and length 0, so 0 equals
  // 0.
  if (received_ == expected_) {
    receive_state_ = kBulkDone;
    AnswerLocked(id, kBulkProgress, kBulkComplete);
  } else {
    AnswerLocked(id, kBulkProgress, received_);
  }
  return true;
}

bool NetBulkTransfer::OnAnswer(const PeerSource& source, const BulkPacket& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (packet.kind != kPacketKindBulkAnswer || !Ours(source, packet)) return false;
  // Late answers for another transfer, or after the side has stopped, are consumed without effect.
  if (packet.transfer != send_transfer_ || send_state_ != kBulkRunning) return true;
  if (packet.flag != 0) {
    send_state_ = kBulkFailed;
    return true;
  }
  if (packet.status == kBulkProgress) {
    const uint32_t left = send_total_ > send_position_ ? send_total_ - send_position_ : 0;
    const uint32_t chunk_end = send_position_ + std::min<uint32_t>(chunk_size_, left);
    // The marker cannot be mistaken for a byte count, as a block holds at most 61,440 bytes.
    if (packet.value == kBulkComplete) {
      send_position_ = send_total_;
      send_state_ = kBulkDone;
    } else if (packet.value == 0) {
      // Nothing has arrived yet, so the current chunk goes out; this is how a probe's answer
      // starts the transfer.
      SendChunkLocked();
    } else if (packet.value == chunk_end) {
      // The receiver holds the whole chunk, so the position moves to its end first. At position
      // 1,024 with a full chunk, an answer of 2,048 advances and 1,024 resends; other values are
      // stale and ignored.
      send_position_ = chunk_end;
      SendChunkLocked();
    } else if (packet.value == send_position_) {
      SendChunkLocked();
    }
  } else if (packet.status == kBulkNotReady) {
    // The peer is alive but not prepared, so the count of unanswered tries restarts and a full
    // interval passes before the next probe.
    retry_count_ = 0;
    retry_countdown_ = retry_interval_;
  } else {
    send_state_ = kBulkFailed;
  }
  return true;
}

// Chunks are accepted only in order, so the first received_ bytes have no gaps. Copy them before
// NextReceive or SetReceiveTarget, which set the count back to 0.
uint32_t NetBulkTransfer::CopyReceived(uint8_t* out, uint32_t capacity) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t n = std::min(received_, capacity);
  if (n > 0) std::memcpy(out, receive_block_.data(), n);
  return n;
}

// Each getter locks on its own, so values from two calls may belong to different moments.
int32_t NetBulkTransfer::send_state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return send_state_;
}
int32_t NetBulkTransfer::receive_state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return receive_state_;
}
uint32_t NetBulkTransfer::send_position() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return send_position_;
}
uint32_t NetBulkTransfer::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}
// Stays 0 until the first chunk is accepted, so 0 alone does not mean an empty block.
uint32_t NetBulkTransfer::expected_total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return expected_;
}
uint16_t NetBulkTransfer::retry_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return retry_count_;
}
uint16_t NetBulkTransfer::send_transfer_id() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return send_transfer_;
}
uint16_t NetBulkTransfer::receive_transfer_id() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return receive_transfer_;
}

}  // namespace online

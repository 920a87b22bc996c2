// Public header of src/online (namespace online): the member entries of a
// room (up to 9), each with its connection state, a handle to its record
// in the session member table, its packet queue (queue id 1) and its
// keep-alive counters.
//
// An entry goes free (-1) -> connecting (1) -> connected (0) once the
// session member behind its handle is connected and measured, and lost (2)
// when that record was replaced or left, the joined room's list names the
// member gone, or the keep-alive step timed it out. The room protocol moves
// connected members on to entered (3) on their messages.
//
// Every member is told apart by its storefront id alone: a keep-alive, or
// any packet while a room is up, refreshes the time-out only of the
// connected member that sent it.
//
// Threads: the receive thread reaches the table (queue packets, keep-alive
// refreshes) and the game thread changes it, both under the table's mutex
// (inside the receive mutex on the receive thread); each queue has its own
// mutex inside that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "online/net_packet_queue.h"
#include "online/session_members.h"

namespace online {

inline constexpr int32_t kRoomMembers = 9;
inline constexpr int32_t kKeepAliveFrames = 60;
inline constexpr int32_t kMemberTimeOutFrames = 480;

enum RoomMemberState : int32_t {
  kRoomMemberFree = -1,
  kRoomMemberConnected = 0,
  kRoomMemberConnecting = 1,
  kRoomMemberLost = 2,
  kRoomMemberEntered = 3,
};

// What the entries read of the layers around them.
struct RoomMemberContext {
  SessionMemberTable* members = nullptr;
  PeerPacketLink* link = nullptr;
  bool alternate_port = false;
  // The joined room's member list marks this member gone.
  std::function<bool(uint64_t id)> left_joined_room;
  // The room layer's member-connected word.
  int32_t member_connected = 0;
};

class RoomMember {
 public:
  RoomMember();
  RoomMember(const RoomMember&) = delete;
  RoomMember& operator=(const RoomMember&) = delete;

  void Reset();
  void ResetWithIndex(int32_t slot_index);
  // Queue id 1, 128 slots of 512 bytes, resends every 6 frames: 6.
  int32_t InitQueue(PeerPacketLink* link);

  bool BeginConnect(RoomMemberContext& context, uint64_t id);
  bool TryConnect(RoomMemberContext& context, uint64_t id);
  bool Connect(RoomMemberContext& context);
  bool IsLost(const RoomMemberContext& context) const;
  bool Poll(const RoomMemberContext& context);
  bool Step(RoomMemberContext& context);
  // The local player's own entry.
  bool SetOwn(const RoomMemberContext& context);
  bool CopyPeerInfo(const RoomMemberContext& context, SessionMemberInfo* out) const;
  bool CopyAddress(const RoomMemberContext& context, uint8_t out[16]) const;
  bool Matches(const RoomMemberContext& context, uint64_t id) const;

  // The next message into buffer: its length, the u16 type in *type and
  // the type's size in *read_position; -1 when none is ready (or it is
  // shorter than its type).
  int32_t PopMessage(uint8_t* buffer, uint32_t capacity, uint16_t* type, uint32_t* read_position);
  bool HasMessage() const { return queue_.head_ready(); }
  bool ResendListEmpty() const { return queue_.resend_count() == 0; }
  int32_t ResendFillPercent() const { return queue_.resend_count() * 100 / kResendEntries; }

  // Once a frame from the room layer: a keep-alive every 61 calls, and 1
  // once the member has timed out (at once, sending nothing, after that).
  int32_t KeepAliveStep();
  // A keep-alive, or any packet while a room is up, from this member.
  void RefreshTimeOut() { time_out_ = kMemberTimeOutFrames; }

  int32_t state() const { return state_; }
  void set_state(int32_t state) { state_ = state; }
  int32_t GetMark() const { return marks_[1]; }
  void SetMarks(uint8_t first, uint8_t second) { marks_[0] = first, marks_[1] = second; }
  int32_t GetWord() const { return room_word_; }
  void SetWord(int32_t word) { room_word_ = word; }
  bool timed_out() const { return timed_out_ != 0; }
  int32_t slot_index() const { return slot_index_; }
  const MemberHandle& handle() const { return handle_; }
  int32_t keep_alive() const { return keep_alive_; }
  int32_t time_out() const { return time_out_; }
  uint8_t connected_flag() const { return flags_[5]; }
  CNetPacketQueue& queue() { return queue_; }
  const CNetPacketQueue& queue() const { return queue_; }

 private:
  bool Resolve(const RoomMemberContext& context);
  void ClearHandle() { handle_ = MemberHandle(); }

  int32_t state_ = kRoomMemberFree;
  int32_t word_ = 0;
  uint8_t marks_[2] = {};
  uint8_t timed_out_ = 0;
  int32_t slot_index_ = 0;
  MemberHandle handle_;
  CNetPacketQueue queue_;
  int32_t room_word_ = 0;
  uint8_t flags_[6] = {};
  int32_t keep_alive_ = kKeepAliveFrames;
  int32_t time_out_ = kMemberTimeOutFrames;
};

// The room's 9 entries and the mutex the receive thread shares with them.
class RoomMemberTable {
 public:
  explicit RoomMemberTable(PeerPacketLink* link);

  std::mutex& mutex() { return mutex_; }
  RoomMember& entry(int32_t i) { return entries_[i]; }
  int32_t own_index() const { return own_index_; }
  void set_own_index(int32_t i) { own_index_ = i; }

  // The receive thread's calls (under the table's mutex). A keep-alive
  // refreshes its sender's entry; any other packet while a room is up the
  // first other connected entry that is the sender's.
  void OnKeepAlive(const RoomMemberContext& context, uint64_t sender);
  void OnPacketFrom(const RoomMemberContext& context, uint64_t sender);
  // Queue id 1: each member queue in turn until one takes it. False when
  // it is no member's (or not a queue packet of queue 1).
  bool OnQueuePacket(uint64_t sender, const uint8_t* data, uint32_t size);

 private:
  std::mutex mutex_;
  RoomMember entries_[kRoomMembers];
  int32_t own_index_ = -1;
};

}  // namespace online

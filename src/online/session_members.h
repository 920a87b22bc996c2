// Public header of src/online (namespace online): the members of the
// current game session and their lines.
//
// The session manager keeps up to 64 members and the local player's own
// record. Nothing outside holds a pointer into the table across frames: it
// holds a member handle {id, generation, index} and asks the table, so a
// record reused for another player turns the old handles invalid (each fill
// moves the record's generation on, never to 0).
//
// Each connected member's line is measured by a latency exchange over the
// signalling channels; its first value comes from the lobby ping estimate,
// later ones from the exchanges, each new sample counting 70 % against
// 30 % for the history. Game thread only.
#pragma once

#include <cstdint>

#include "online/user_cache.h"

namespace online {

inline constexpr int32_t kSessionMemberSlots = 64;
// A connected id that names no peer session.
inline constexpr uint64_t kNoConnectedId = 32;

// Table codes.
inline constexpr int32_t kMemberTableFull = -3000;
inline constexpr int32_t kMemberAbsent = -2998;
inline constexpr int32_t kNoPingEstimate = -2997;
inline constexpr int32_t kNoSuchConnectedId = -995;
inline constexpr int32_t kNotAMember = -997;
inline constexpr int32_t kMeasureFailed = -999;
inline constexpr int32_t kMeasureNoEstimate = -1000;

// Peer states.
inline constexpr int32_t kPeerNone = 0;
inline constexpr int32_t kPeerConnected = 1;
inline constexpr int32_t kPeerUnavailable = 2;

struct MemberHandle {
  uint64_t id = 0;
  uint16_t generation = 0;
  uint16_t index = 0;
};

struct CConnectSessionMemberLineSpec {
  bool ready = false;
  uint32_t line_value = 0;  // smoothed latency, microseconds
  // The peer id's high half when an exchange was started, the request
  // counter's low 16 bits when one was already pending; nothing reads it.
  uint32_t third = 0;
  void Clear() { *this = CConnectSessionMemberLineSpec(); }
};

struct CConnectSessionMemberPeerInfo {
  int32_t state = kPeerNone;
  // The member id once connected, then eight zero bytes.
  uint8_t address[16] = {};
  CConnectSessionMemberLineSpec line;
  void Clear() { *this = CConnectSessionMemberPeerInfo(); }
};

// What a room member's entry hands to the table when it is added.
struct RoomMemberInfo {
  CNpUserId user;
  uint64_t join_value = 0;
};

struct SessionMemberInfo {
  uint16_t generation_counter = 0;  // survives clears
  uint16_t generation = 0;          // 0 after a clear
  uint64_t member_id = 0;           // 0: the record is free
  char name_block[kNameBlockBytes] = {};
  CNpUserId user;
  uint64_t join_value = 0;
  uint64_t connected_id = kNoConnectedId;
  CConnectSessionMemberPeerInfo peer;
  int32_t slot_word = 0;
  uint32_t last_latency = 0;  // microseconds; 0 none or failed

  // Keeps the generation counter, the join value and the slot word.
  void Clear();
  // The counter's next value, 65,535 going on to 1.
  uint16_t NextGeneration();
  bool IsFree() const { return member_id == 0; }
};

// The two services a line measurement uses, given by the session manager.
class LineMeasureServices {
 public:
  virtual ~LineMeasureServices() = default;
  // Starts a latency exchange with peer unless one is pending: 0 started
  // (done runs later), -1 one already pending. A refused first send calls
  // done(-1, 0) before it returns 0.
  virtual int32_t StartLatencyExchange(uint64_t peer, uint64_t member, uint16_t generation, int32_t index) = 0;
  // The lobby ping estimate of a connected id in microseconds; false when
  // the query failed.
  virtual bool EstimateLatency(uint64_t connected_id, uint32_t* microseconds) = 0;
};

class SessionMemberTable {
 public:
  SessionMemberTable() { Reset(); }

  // Clears everything but the generation counters.
  void Reset();
  void set_services(LineMeasureServices* services) { services_ = services; }

  int32_t error() const { return error_; }
  int32_t member_count() const { return member_count_; }
  uint64_t host_id() const { return host_id_; }
  void set_host_id(uint64_t id) { host_id_ = id; }
  bool broadcast_all() const { return broadcast_all_; }
  void set_broadcast_all(bool on) { broadcast_all_ = on; }
  int32_t round_robin() const { return round_robin_; }
  SessionMemberInfo& self() { return self_; }
  const SessionMemberInfo& self() const { return self_; }
  SessionMemberInfo* members() { return members_; }
  const SessionMemberInfo* members() const { return members_; }

  int32_t FindById(uint64_t id) const;
  int32_t FindByConnectedId(uint64_t id) const;
  int32_t FindFree() const;
  static void Fill(SessionMemberInfo& entry, const RoomMemberInfo& info, const char* name_block);
  bool Add(const RoomMemberInfo& info, const char* name_block);
  int32_t AddCode(const RoomMemberInfo& info, const char* name_block);
  // The local player's own record, connected.
  void SetSelf(const RoomMemberInfo& info, const char* name_block);
  bool RemoveById(uint64_t id);
  int32_t RemoveByIdCode(uint64_t id);

  bool MakeMemberHandle(MemberHandle* handle) const;
  bool GetSelfMemberHandle(MemberHandle* out) const;
  bool IsMemberHandleValid(const MemberHandle& handle) const;
  bool IsMemberReady(const MemberHandle& handle) const;
  bool GetMemberAddress(const MemberHandle& handle, uint8_t out[16]) const;
  bool CopyPeerInfoByHandle(const MemberHandle& handle, SessionMemberInfo* out) const;
  SessionMemberInfo* FindHost();

  // Measures the line of the member at index when it is connected.
  bool ConnectMember(int32_t index);
  // One member in turn, or every connected one with the broadcast flag;
  // false once a measurement failed (until the next reset).
  bool BroadcastConnect();
  // The member with that connected id takes the peer state (1 measures).
  int32_t OnConnectedEvent(uint64_t connected_id, int32_t peer_state);
  int32_t SetConnected(uint64_t id);

  // Sets the record's peer state; state 1 fills the peer address and
  // measures the line. 0, or the measurement's code.
  int32_t SetPeerState(SessionMemberInfo& record, int32_t state);
  // The line measurement of one record: 0, or kNoPingEstimate.
  int32_t MeasureLine(SessionMemberInfo& record, int32_t index);
  // An exchange ended: the record, when it still is that member's, keeps
  // the latency (0 on failure).
  void OnExchangeDone(uint64_t member, uint16_t generation, int32_t index, int32_t result, uint32_t latency);

 private:
  int32_t error_ = 0;
  int32_t member_count_ = 0;
  uint64_t host_id_ = 0;
  SessionMemberInfo self_;
  SessionMemberInfo members_[kSessionMemberSlots];
  int32_t round_robin_ = 0;
  bool broadcast_all_ = false;
  uint32_t request_counter_ = 0;
  LineMeasureServices* services_ = nullptr;
};

// A 16-byte peer address from {32-bit address, 16-bit port}: the address,
// the port zero-extended, the address again, the port; only the six bytes
// given are read.
void MakePeerAddress(const uint8_t address_port[6], uint8_t out[16]);

}  // namespace online

// Public header of src/netmenu (namespace netmenu): two small pieces the
// lobby's search and the room code run inline.
//
// `NetSessionWaitStep` turns the network session's tick (its state, end
// reason and error) into the progress of a menu step: waiting, in session,
// ended, or failed with a code of -990 .. -997. `NetMemberRowQueue` keeps,
// per room member slot, the (a, b) pairs that announce a member row until
// that member's information has arrived; the values come from peers, so
// the slot and the queue's indices are bounded and a full ring drops the
// pair rather than overwriting one not yet taken. Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace netmenu {

// What the step reads of the session tick each frame.
struct SessionTickView {
  int32_t state = 0;       // 9 in session, 10 ended (with reason), other
  int32_t end_reason = 0;  // 0 .. 7
  int32_t error_code = 0;  // nonzero: the session failed with it
  bool session_present = false;
};

// What starting a wait does to the online side.
class NetSessionWaitHost {
 public:
  virtual ~NetSessionWaitHost() = default;
  // The session kind stored, the own record written for the opponent when
  // write_record is set, the ping table cleared, the last netplay session
  // ended and the matching state's wait begun.
  virtual void BeginSessionWait(int32_t session_kind, bool write_record) = 0;
};

class NetSessionWaitStep {
 public:
  enum State : int32_t {
    kIdle = 0, kWaiting = 1, kWaitingAgain = 2, kInSession = 3, kEnded = 4, kEndedByOther = 5, kFailed = 7,
  };
  void Begin(NetSessionWaitHost& host, int32_t session_kind, bool write_record);
  // True while the step goes on; false on the frame it reached 3, 4, 5 or
  // 7. Only state 1 moves; the others only report.
  bool Step(const SessionTickView& tick);
  void Reset() { *this = NetSessionWaitStep(); }

  int32_t state() const { return state_; }
  int32_t frame() const { return frame_; }
  int32_t code() const { return code_; }
  int32_t detail() const { return detail_; }

 private:
  int32_t state_ = kIdle;
  int32_t frame_ = 0;
  int32_t code_ = 0;
  int32_t detail_ = 0;
};

// A member's information record as the queue reads it.
class MemberInfoSource {
 public:
  virtual ~MemberInfoSource() = default;
  // True once the slot's information is complete; *byte its member byte.
  virtual bool MemberInfoComplete(int32_t slot, uint8_t* byte) = 0;
  // The room fills the row (only when it keeps a member log).
  virtual void FillMemberRow(int32_t slot, int32_t a, int32_t b, uint8_t byte) = 0;
};

inline constexpr int32_t kMemberRowSlots = 9;
inline constexpr int32_t kMemberRowEntries = 64;

class NetMemberRowQueue {
 public:
  enum State : int32_t { kIdle = 0, kWaitEntry = 1, kWaitInfo = 2, kReady = 3 };
  struct Entry {
    uint8_t filled = 0;
    int32_t a = 0;
    int32_t b = 0;
  };
  // A pair for this queue's member; dropped while the entry at the write
  // index is still taken.
  void Push(int32_t a, int32_t b);
  void Step(MemberInfoSource& info);
  void SetMember(int32_t slot);
  void Clear();

  int32_t state() const { return state_; }
  int32_t slot() const { return slot_; }
  int32_t read_index() const { return read_; }
  int32_t write_index() const { return write_; }
  uint8_t member_byte() const { return byte_; }
  const Entry& entry(int32_t i) const { return entries_[static_cast<size_t>(i & (kMemberRowEntries - 1))]; }

 private:
  int32_t state_ = kIdle;
  int16_t slot_ = -1;
  int32_t read_ = 0;
  int32_t write_ = 0;
  uint8_t byte_ = 0;
  std::array<Entry, kMemberRowEntries> entries_{};
};

// The nine queues of a room.
class NetMemberRowQueues {
 public:
  NetMemberRowQueues() { ClearAll(); }
  // Slot above 8 (or negative) is ignored.
  void Push(int32_t slot, int32_t a, int32_t b);
  void StepAll(MemberInfoSource& info);
  void InitAll();
  void ClearAll();
  NetMemberRowQueue& at(int32_t slot) { return queues_[static_cast<size_t>(slot)]; }

 private:
  std::array<NetMemberRowQueue, kMemberRowSlots> queues_{};
};

}  // namespace netmenu

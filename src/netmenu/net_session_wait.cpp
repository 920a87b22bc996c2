/*
 * Follows a session wait frame by frame and, separately, holds back member rows until the member's
 * information is there. A wait is started with Begin and then fed one tick per Step, which writes
 * the outcome into the state, code and detail. Each row queue is a ring worked by a small state
 * machine, and has to be bound to its slot before it moves.
 */
#include "netmenu/net_session_wait.h"

namespace netmenu {

void NetSessionWaitStep::Begin(NetSessionWaitHost& host, int32_t session_kind, bool write_record) {
  host.BeginSessionWait(session_kind, write_record);
  state_ = kWaiting;
  frame_ = 0;
  code_ = 0;
  detail_ = 0;
}

bool NetSessionWaitStep::Step(const SessionTickView& tick) {
  // A finished step returns true again, so false is seen once per wait; afterwards the outcome has
  // to be read from state().
  if (state_ != kWaiting) return true;
  frame_ = (frame_ + 1) % 60;
  auto fail = [this](int32_t code, int32_t detail) {
    state_ = kFailed;
    code_ = code;
    detail_ = detail;
    return false;
  };
  // The session state is judged before the error code: a tick in state 9 or 10 never reaches the
  // error test below.
  if (tick.state == 9) {
    state_ = kInSession;
    code_ = 0;
    return false;
  }
  if (tick.state == 10) {
    switch (tick.end_reason) {
      case 0:
        if (tick.session_present) return fail(-990, 0);
        state_ = kEnded;
        return false;
      case 1:
        state_ = kEndedByOther;
        code_ = 0;
        return false;
      case 2: return fail(-995, 0);
      case 3: return fail(-994, 0);
      case 4: return fail(-993, 0);
      case 5: return fail(-992, 0);
      case 6: return fail(-991, 0);
      case 7:
        // The player cancelled before any session was there: the wait
        // starts over instead of failing.
        if (!tick.session_present) {
          state_ = kWaitingAgain;
          return true;
        }
        return fail(-996, 0);
      default: return true;
    }
  }
  if (tick.error_code != 0) {
    // An error of -997 keeps its own code; any other becomes -996 with the original in detail, so
    // error 5 gives code -996, detail 5.
    if (tick.error_code == -997) return fail(-997, -997);
    return fail(-996, tick.error_code);
  }
  return true;
}

void NetMemberRowQueue::Push(int32_t a, int32_t b) {
  Entry& e = entries_[static_cast<size_t>(write_)];
  // When the ring is full the write index has come round to the oldest pair not yet taken. The
  // filled mark tells full from empty, so all 64 entries can be used.
  if (e.filled != 0) return;
  e.a = a;
  e.b = b;
  e.filled = 1;
  write_ = (write_ + 1) % kMemberRowEntries;
}

// Makes at most one transition per call, so a pair already waiting reaches its row on the third
// step at the earliest.
void NetMemberRowQueue::Step(MemberInfoSource& info) {
  switch (state_) {
    case kWaitEntry:
      if (entries_[static_cast<size_t>(read_)].filled != 0) state_ = kWaitInfo;
      return;
    case kWaitInfo: {
      uint8_t byte = 0;
      if (slot_ >= 0 && info.MemberInfoComplete(slot_, &byte)) {
        byte_ = byte;
        state_ = kReady;
      }
      return;
    }
    case kReady: {
      Entry& e = entries_[static_cast<size_t>(read_)];
      // The row is filled before the entry is wiped, because e refers to the ring itself; wiping
      // it frees the place for Push.
      info.FillMemberRow(slot_, e.a, e.b, byte_);
      e = Entry();
      read_ = (read_ + 1) % kMemberRowEntries;
      state_ = kWaitEntry;
      return;
    }
    default: return;
  }
}

void NetMemberRowQueue::SetMember(int32_t slot) {
  // Clear goes first because it sets the slot to -1 and the state to idle; it also drops pairs
  // pushed before the member was set.
  Clear();
  slot_ = static_cast<int16_t>(slot);
  state_ = kWaitEntry;
}

void NetMemberRowQueue::Clear() {
  state_ = kIdle;
  slot_ = -1;
  read_ = write_ = 0;
  byte_ = 0;
  entries_.fill(Entry());
}

void NetMemberRowQueues::Push(int32_t slot, int32_t a, int32_t b) {
  if (slot < 0 || slot >= kMemberRowSlots) return;
  queues_[static_cast<size_t>(slot)].Push(a, b);
}

void NetMemberRowQueues::StepAll(MemberInfoSource& info) {
  for (NetMemberRowQueue& q : queues_) q.Step(info);
}

void NetMemberRowQueues::InitAll() {
  for (int32_t i = 0; i < kMemberRowSlots; ++i) queues_[static_cast<size_t>(i)].SetMember(i);
}

void NetMemberRowQueues::ClearAll() {
  for (NetMemberRowQueue& q : queues_) q.Clear();
}

}  // namespace netmenu

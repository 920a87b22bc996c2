/*
 * Forwards the requests between the two sides of the search screen, filtered by phase. Both
 * forwards drain their incoming queue completely: a request the phase does not take is popped and
 * lost, not kept for a later frame.
 */
#include "netmenu/net_mode_switch.h"

namespace netmenu {

bool CSwitchData::Pop(int32_t* kind, int32_t* value) {
  if (entries_.empty()) return false;
  if (kind != nullptr) *kind = entries_.front().kind;
  if (value != nullptr) *value = entries_.front().value;
  entries_.erase(entries_.begin());
  return true;
}

void CPlayerMatchSearchResultSwitch::ProcessRequests() {
  const int32_t phase = phase_;
  if (phase != kPhaseList && phase != kPhaseJoin) return;
  int32_t kind = 0;
  int32_t value = 0;
  while (switch_.queue(1).Pop(&kind, &value)) {
    if (phase == kPhaseList) {
      switch (kind) {
        case kCursorMoved: switch_.queue(2).Push(kind, value); break;
        case kRoomChosen:
          switch_.queue(2).Push(kind, value);
          // Counts from the next forward on: this loop goes on judging by its local phase, so a
          // cursor move queued behind the choice still passes, while a Process call after this one
          // already sees the join phase.
          phase_ = kPhaseJoin;
          break;
        case kListLeft:
        case kSearchAgain: switch_.queue(2).Push(kind, 0); break;
        default: break;
      }
    } else if (kind == kListClosedEntered) {
      switch_.queue(2).Push(kind, 0);
    }
  }
}

void CPlayerMatchSearchResultSwitch::Process() {
  const int32_t phase = phase_;
  if (phase != kPhaseList && phase != kPhaseJoin) return;
  int32_t kind = 0;
  while (switch_.queue(0).Pop(&kind, nullptr)) {
    if (phase == kPhaseList) {
      if (kind == kSearchRestarts || kind == kSearchRunning) switch_.queue(3).Push(kind, 0);
    } else if (kind == kRoomEntered) {
      switch_.queue(3).Push(kind, 0);
    } else if (kind == kBackToList) {
      switch_.queue(3).Push(kind, 0);
      phase_ = kPhaseList;
    }
  }
}

}  // namespace netmenu

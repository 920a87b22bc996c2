#include "netmenu/net_player_match_steps.h"

namespace netmenu {

// ---- the flow steps

namespace {

// A lobby join asked from outside the game waits, and no session runs that
// it would tear down: the menu gives way to it.
bool JoinEndsTheMenu(NetMenuOnline& online) {
  return online.LobbyJoinPending() && !online.InRoom() && !online.IsSessionConnecting();
}

}  // namespace

void PlayerMatchCreateFlowStep::Reset() {
  menu_.Reset();
  state_ = kOff;
  result_ = pending_ = 1;
  abort_ = false;
}

void PlayerMatchCreateFlowStep::Begin() {
  Reset();
  menu_.Open(online_.PlayerName());
  state_ = kRunning;
}

int32_t PlayerMatchCreateFlowStep::MenuOutcome() const {
  if (menu_.state() == PlayerMatchCreateMenu::kDecided) return kMake;
  if (!menu_.finished()) return 0;
  if (menu_.result() == PlayerMatchCreateMenu::kMade || menu_.result() == PlayerMatchCreateMenu::kClosedAfter) return kMake;
  return menu_.result() == PlayerMatchCreateMenu::kCancelled ? kCancelled : kOther;
}

bool PlayerMatchCreateFlowStep::Update(const scene::MenuInput& input) {
  switch (state_) {
    case kRunning: {
      if (abort_) {
        pending_ = kAborted;
        menu_.RequestAbort();
        state_ = kEndingForAbort;
        return true;
      }
      if (JoinEndsTheMenu(online_)) {
        pending_ = kLobbyJoin;
        menu_.RequestAbort();
        state_ = kEndingForJoin;
        return true;
      }
      menu_.Update(input);
      const int32_t outcome = MenuOutcome();
      if (outcome == 0) return true;
      // A room to make leaves the menu on its decided row until the owner
      // closes it.
      result_ = pending_ = outcome;
      state_ = kFinished;
      return false;
    }
    case kEndingForJoin:
    case kEndingForAbort:
      menu_.Update(scene::MenuInput{});
      if (!menu_.finished()) return true;
      result_ = pending_;
      state_ = kFinished;
      return false;
    default: return false;
  }
}

void PlayerMatchSearchFlowStep::Reset() {
  menu_.Reset();
  published_.Reset();
  state_ = kOff;
  result_ = pending_ = 1;
  abort_ = copied_ = false;
  for (int32_t& v : conditions_) v = 0;
  keyword_.clear();
}

void PlayerMatchSearchFlowStep::Begin() {
  Reset();
  menu_.Open();
  state_ = kRunning;
}

bool PlayerMatchSearchFlowStep::Update(const scene::MenuInput& input) {
  switch (state_) {
    case kRunning:
      if (abort_) {
        pending_ = kAborted;
        menu_.RequestClose();
        state_ = kEndingForAbort;
        return true;
      }
      if (JoinEndsTheMenu(online_)) {
        pending_ = kLobbyJoin;
        menu_.RequestClose();
        state_ = kEndingForJoin;
        return true;
      }
      menu_.Update(input);
      if (!menu_.finished()) return true;
      if (published_.state == CPlayerMatchSearchMenuResult::kDecided) {
        // The conditions as they were decided: a later change of the
        // published record does not reach them.
        published_.Read(conditions_);
        keyword_ = menu_.keyword();
        copied_ = true;
        result_ = pending_ = kSearch;
      } else {
        result_ = pending_ = published_.state == CPlayerMatchSearchMenuResult::kCancelled ? kCancelled : kOther;
      }
      state_ = kFinished;
      return false;
    case kEndingForJoin:
    case kEndingForAbort:
      menu_.Update(scene::MenuInput{});
      if (!menu_.finished()) return true;
      result_ = pending_;
      state_ = kFinished;
      return false;
    default: return false;
  }
}

}  // namespace netmenu

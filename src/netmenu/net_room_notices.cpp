/*
 * Runs two notices over the room screen as small state machines, each stepped once a frame by its
 * Update and drawn by its Draw. The owner's offer goes from a message to an optional dialog and
 * then ends. The entry notice compares the room view with the seat and opponent it recorded, and
 * loops between watching, asking, ready and lost until Finish or Reset stops it. Start has to come
 * first, since Update returns false at once in the idle and done states. Both send sounds through
 * the link, and the entry notice also sends its ready mark there.
 */
#include "netmenu/net_room_notices.h"

#include "netmenu/net_room_extra_menu.h"
#include "netmenu/net_room_view.h"
#include "netwidgets/net_windows.h"

namespace netmenu {
namespace {

constexpr int32_t kNoticeSoundDecide = 156;
// The message window that stays until it is asked to go.
constexpr int32_t kNoticeWindowKind = 1;

}  // namespace

void RoomOwnerNotice::Reset() {
  if (window_ != nullptr) {
    window_->Release();
    window_->Reset();
  }
  // The dialogs object is shared, so it is closed here only while this notice has it open; this
  // test must therefore come before state_ is cleared.
  if (state_ == kDialog && dialogs_ != nullptr) dialogs_->Close();
  state_ = kIdle;
  requester_ = -1;
  frames_ = 0;
  answered_ = false;
}

void RoomOwnerNotice::Start(int32_t requester, const char* text, const char* second) {
  Reset();
  requester_ = requester;
  if (window_ != nullptr) window_->Open(kNoticeWindowKind, text, second, kOwnerNoticeLayer);
  state_ = kMessage;
}

bool RoomOwnerNotice::Update(const scene::MenuPad& pad, bool menu_pushed, bool input_allowed) {
  if (state_ == kMessage) {
    ++frames_;
    const bool slid_in = window_ == nullptr || window_->state() == netwidgets::CNetworkMessageWindow::kShown;
    if (input_allowed && slid_in && !answered_ && menu_pushed && (pad.direction == 2 || pad.direction == 8)) {
      answered_ = true;
      link_.PlaySound(kNoticeSoundDecide);
      if (window_ != nullptr) window_->RequestClose();
    }
    // The count also runs while input is not allowed, so the 700th Update times out an offer that
    // could not be answered. An answer given earlier rules the timeout out.
    const bool timed_out = !answered_ && frames_ >= kOwnerNoticeFrames;
    if (timed_out && window_ != nullptr) window_->RequestClose();
    const bool sliding = window_ != nullptr && window_->Update();
    if (sliding && window_->active()) return true;
    if (window_ != nullptr) {
      window_->Release();
      window_->Reset();
    }
    // Without a window this point is reached every frame, and the offer stays open until it is
    // answered or times out.
    if (!answered_ && !timed_out) return true;
    if (!answered_ || dialogs_ == nullptr) {
      state_ = kDone;
      return false;
    }
    dialogs_->Open(kRoomMessageOwnerOffered);
    state_ = kDialog;
    return true;
  }
  if (state_ == kDialog) {
    // A Tick of 0 keeps the dialog up; another value ends the notice. dialogs_ cannot be null
    // here, as kDialog is entered only after that check.
    if (dialogs_->Tick() == 0) return true;
    dialogs_->Close();
    state_ = kDone;
    return false;
  }
  return false;
}

void RoomOwnerNotice::Draw() {
  if (state_ == kMessage && window_ != nullptr) window_->Draw();
  if (state_ == kDialog && dialogs_ != nullptr) dialogs_->Draw();
}

}  // namespace netmenu

namespace netmenu {
namespace {

// The message window that leaves by itself after its shown frames.
constexpr int32_t kTimedWindowKind = 0;

// view.order lists member slots by position, so this turns a slot into its position, or -1 when
// the slot is not listed.
int32_t PositionIn(const RoomScreenView& view, int32_t slot) {
  for (size_t k = 0; k < view.order.size(); ++k) {
    if (view.order[k] == slot) return static_cast<int32_t>(k);
  }
  return -1;
}

bool SeatHeld(const RoomScreenView& view, int32_t seat) {
  if (static_cast<int32_t>(view.order.size()) <= seat) return false;
  // The slot is checked against kRoomScreenMembers before it indexes members, so an out-of-range
  // entry counts as an empty seat.
  const uint16_t slot = view.order[static_cast<size_t>(seat)];
  return slot < kRoomScreenMembers && view.members[slot].used;
}

}  // namespace

void RoomEntryNotice::CloseWindow() {
  if (window_ == nullptr) return;
  window_->Release();
  window_->Reset();
}

void RoomEntryNotice::Reset() {
  CloseWindow();
  state_ = kIdle;
  opponent_ = position_ = -1;
  frames_ = 0;
  seat_moved_ = false;
}

void RoomEntryNotice::Start(const RoomEntryTexts& texts) {
  Reset();
  // Only the pointers are copied, so the caller's strings must stay valid for as long as the
  // notice may open a message.
  texts_ = texts;
  state_ = kWatch;
}

void RoomEntryNotice::Finish() {
  CloseWindow();
  state_ = kDone;
}

// The opponent's absence is tested before any change of seats. With local slot 4 at position 0 and
// opponent 7, order 4,7 turning into 7,4 gives kTurnLost, while 7 dropping out of the order gives
// kOpponentLost.
int32_t RoomEntryNotice::Loss(const RoomScreenView& view) const {
  const int32_t here = PositionIn(view, view.local);
  if (here < 0) return kOpponentLost;
  if (opponent_ < 0 || PositionIn(view, opponent_) < 0 || !SeatHeld(view, 0) || !SeatHeld(view, 1))
    return kOpponentLost;
  const int32_t other = here == 0 ? 1 : here == 1 ? 0 : -1;
  if (here != position_ || other < 0 || view.order[static_cast<size_t>(other)] != opponent_) return kTurnLost;
  return kIdle;
}

bool RoomEntryNotice::Update(const RoomScreenView& view, const scene::MenuPad& pad, bool menu_pushed, bool menu_up) {
  // The window is stepped before the switch, so a message opened below is first judged on the next
  // frame.
  const bool sliding = window_ != nullptr && window_->Update();
  const bool shown = window_ == nullptr || window_->state() == netwidgets::CNetworkMessageWindow::kShown;
  const bool gone = !sliding || (window_ != nullptr && !window_->active());
  // The turn that went: the message down, a ready mark given taken back,
  // and a while of its reason.
  const auto lose = [&](int32_t reason) {
    // This reads the old state, so it must run before state_ takes the reason.
    if (state_ == kReady) link_.SendTurnReady(false);
    const int32_t here = PositionIn(view, view.local);
    seat_moved_ = reason == kTurnLost && here >= 0 && here != position_;
    CloseWindow();
    if (window_ != nullptr) {
      const char* line = reason == kOpponentLost ? texts_.opponent_lost
                         : seat_moved_           ? texts_.seat_moved
                                                 : texts_.turn_lost;
      window_->Open(kTimedWindowKind, line, nullptr, kEntryNoticeLayer);
    }
    frames_ = 0;
    state_ = reason;
  };
  switch (state_) {
    case kWatch: {
      const int32_t here = PositionIn(view, view.local);
      if (view.phase != online::kRoomPhaseIdle || (here != 0 && here != 1) || menu_up) return true;
      if (!SeatHeld(view, 0) || !SeatHeld(view, 1)) return true;
      position_ = here;
      opponent_ = view.order[static_cast<size_t>(here == 0 ? 1 : 0)];
      CloseWindow();
      if (window_ != nullptr) window_->Open(1, texts_.turn, texts_.key, kEntryNoticeLayer);
      state_ = kAsk;
      return true;
    }
    case kAsk: {
      const int32_t loss = Loss(view);
      if (loss != kIdle) {
        lose(loss);
        return true;
      }
      if (menu_up) {
        CloseWindow();
        state_ = kParked;
        return true;
      }
      if (shown && menu_pushed && (pad.direction == 2 || pad.direction == 8)) {
        link_.PlaySound(kNoticeSoundDecide);
        link_.SendTurnReady(true);
        if (window_ != nullptr) window_->RequestClose();
        state_ = kReady;
      }
      return true;
    }
    case kParked:
      // Going back through kWatch records seat and opponent afresh, so a change made while the
      // menu was up is not reported as a loss.
      if (!menu_up) state_ = kWatch;
      return true;
    case kReady: {
      // The room's set-up has begun: the turn is the battle's now.
      if (view.phase != online::kRoomPhaseIdle) return true;
      const int32_t loss = Loss(view);
      if (loss != kIdle) lose(loss);
      return true;
    }
    case kOpponentLost:
    case kTurnLost:
      ++frames_;
      // The extra 60 frames are a limit: at 240 the notice moves on even if the window has not
      // gone.
      if (!gone && frames_ < kEntryNoticeLostFrames + 60) return true;
      CloseWindow();
      frames_ = 0;
      state_ = kAfterLoss;
      return true;
    case kAfterLoss:
      if (++frames_ < kEntryNoticeAfterFrames) return true;
      // The member trains on: the next turn is watched for.
      frames_ = 0;
      opponent_ = position_ = -1;
      state_ = kWatch;
      return true;
    default: return false;
  }
}

void RoomEntryNotice::Draw() {
  if (window_ != nullptr && state_ != kIdle && state_ != kDone) window_->Draw();
}

}  // namespace netmenu

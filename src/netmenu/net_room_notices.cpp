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
    const bool timed_out = !answered_ && frames_ >= kOwnerNoticeFrames;
    if (timed_out && window_ != nullptr) window_->RequestClose();
    const bool sliding = window_ != nullptr && window_->Update();
    if (sliding && window_->active()) return true;
    if (window_ != nullptr) {
      window_->Release();
      window_->Reset();
    }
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

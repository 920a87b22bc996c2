/*
 * Turns the menu button's frames into opening and closing a pop-up menu. Update counts the hold,
 * posts a request in state_, carries it out in the same call, then steps the menu and returns its
 * chosen action. A chosen leave is also latched with its reason and stays until TakeLeave collects
 * it, so the caller may ask for it on a later frame.
 */
#include "netmenu/net_room_popup.h"

#include <algorithm>

#include "netmenu/net_room_extra_menu.h"
#include "netmenu/net_room_view.h"

namespace netmenu {

namespace {

constexpr int32_t kPopupSoundOpen = 156;
constexpr int32_t kPopupSoundClose = 143;

}  // namespace

bool RoomSessionPopup::shown() const { return menu_.shown(); }

int32_t RoomSessionPopup::Update(bool quiet, bool allow_open, int32_t hold_frames, bool restrict_to_sides,
                                 const RoomPopupInput& input) {
  const RoomScreenView view = link_.View();
  const int32_t hold_limit = std::max(hold_frames, 1);
  // A pending member event (a leave being confirmed) keeps the pad away;
  // so does the training wait from a quiet caller.
  const bool read = view.member_event_step == 0 && !(training_wait_ && quiet);
  RoomPopupInput in = read ? input : RoomPopupInput{};
  if (allow_open && !in.input_taken) {
    bool counts = true;
    if (restrict_to_sides && training_wait_) counts = in.direction == 4 || in.direction == 6;
    if (menu_.shown()) {
      if (in.menu_pushed && counts) state_ = kCloseNow;
    } else if (counts) {
      if (hold_ == 0) {
        // Only a fresh push starts the count, so a button already down from before does nothing.
        // With a limit of 3 the push gives 1, the next two held frames give 2 and 3, and the menu
        // opens.
        if (in.menu_pushed) hold_ = 1;
      } else if (in.menu_held || in.menu_pushed) {
        hold_ = std::min(hold_ + 1, hold_limit);
      } else {
        hold_ = 0;
      }
      if (hold_ != 0 && hold_ >= hold_limit) {
        hold_ = 0;
        state_ = kOpenNow;
      }
    } else {
      hold_ = 0;
    }
  }
  const bool owner = view.local >= 0 && view.local == view.owner;
  switch (state_) {
    case kOpenNow:
      // A member training while it waits has no training to ask for.
      menu_.SetHiddenItems(view.training ? RoomExtraTrainingHiddenItems() : RoomExtraHiddenItems(owner, false, 0));
      menu_.Open(owner);
      link_.PlaySound(kPopupSoundOpen);
      break;
    case kCloseNow:
      menu_.CloseAll();
      link_.PlaySound(kPopupSoundClose);
      break;
    case kCloseAll: menu_.CloseAll(); break;
    default: break;
  }
  const bool just_changed = state_ != kNothing;
  state_ = kNothing;
  // The frame that opens or closes the menu does not step it, so the push that opened it is not
  // read as input inside it.
  if (menu_.shown() && !just_changed) menu_.Update(read ? in.pad : scene::MenuPad{}, view);
  const int32_t action = menu_.GetChosenAction();
  if (action == kExtraLeave && !leave_) {
    if (training_wait_) {
      leave_ = true;
      leave_reason_ = 0;
    } else if (!quiet) {
      leave_ = true;
      leave_reason_ = owner ? kPopupLeaveReasonOwner : kPopupLeaveReasonGuest;
    }
  }
  // Cleared once read, or the next frame would return the same action again.
  if (action >= 0) menu_.ClearResult();
  return action;
}

void RoomSessionPopup::Close() {
  hold_ = 0;
  state_ = kNothing;
  menu_.CloseAll();
}

void RoomSessionPopup::Draw(netwidgets::NetworkWidgetSet& widgets) {
  if (menu_.shown()) menu_.Draw(widgets, link_.View());
}

bool RoomSessionPopup::TakeLeave(int32_t* reason) {
  if (!leave_) return false;
  leave_ = false;
  if (reason != nullptr) *reason = leave_reason_;
  return true;
}

}  // namespace netmenu

// Public header of src/netmenu (namespace netmenu): the notices the room
// shows a member on its own over the room screen.
//
// `RoomOwnerNotice`: the room's owner offered this member its role. A
// message slides in and stays until the member answers it (the menu
// button with up or down held, so that a stray press does not take it;
// while the room's windows hold the pad it waits), then the shared
// dialog says what the offer means. Unanswered for kOwnerNoticeFrames it
// goes without the dialog, so a member away from the pad never finds a
// notice it cannot get rid of.
//
// The notices read the pad they are given and draw only when they were
// given a message window. Game thread only.
#pragma once

#include <cstdint>

#include "scene/scene_step.h"

namespace netwidgets {
class CNetworkMessageWindow;
}

namespace netmenu {

class RoomExtraDialogs;
class RoomScreenLink;

// player_match.csv's row of the owner's offer and key.csv's row of its
// answer.
inline constexpr int32_t kOwnerNoticeTextRow = 51;
inline constexpr int32_t kOwnerNoticeKeyRow = 83;
inline constexpr int32_t kOwnerNoticeLayer = 700;
inline constexpr int32_t kOwnerNoticeFrames = 700;

class RoomOwnerNotice {
 public:
  enum State : int32_t { kIdle = 0, kMessage = 1, kDialog = 2, kDone = 3 };

  // dialogs may be null (no dialog follows); window may be null (the
  // message is then not drawn, and slides in and out at once).
  RoomOwnerNotice(RoomScreenLink& link, RoomExtraDialogs* dialogs, netwidgets::CNetworkMessageWindow* window)
      : link_(link), dialogs_(dialogs), window_(window) {}

  // The offer of the member in slot `requester`, with the message's two
  // texts (null: empty).
  void Start(int32_t requester, const char* text, const char* second);
  // One frame: the menu button's push and whether the pad is the
  // notice's (no other room window holds it). True while it runs.
  bool Update(const scene::MenuPad& pad, bool menu_pushed, bool input_allowed);
  void Draw();
  void Reset();

  int32_t state() const { return state_; }
  bool running() const { return state_ == kMessage || state_ == kDialog; }
  int32_t requester() const { return requester_; }
  bool answered() const { return answered_; }
  bool dialog_open() const { return state_ == kDialog; }

 private:
  RoomScreenLink& link_;
  RoomExtraDialogs* dialogs_;
  netwidgets::CNetworkMessageWindow* window_;
  int32_t state_ = kIdle;
  int32_t requester_ = -1;
  int32_t frames_ = 0;
  bool answered_ = false;
};

}  // namespace netmenu

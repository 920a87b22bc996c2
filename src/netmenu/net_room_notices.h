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
// `RoomEntryNotice`: the member trains while it waits for its turn, and
// the notice runs over the training. Once the member sits on one of the
// two seats with somebody on the other, a message slides in and stays
// until the member takes the turn (the menu button with up or down held,
// as the owner's offer is answered): the member is then ready, and the
// notice waits for the room's battle. Losing the opponent (it went, or
// somebody gave up a seat) or the turn (the member no longer sits where it
// did, or somebody else sits opposite) takes the message down, takes a
// given ready mark back and says so for a while; the notice then watches
// for the next turn. While the room's pop-up menu is up the question
// waits, taken down, and comes back once the menu has gone.
//
// The notices read the pad they are given and draw only when they were
// given a message window. Game thread only.
#pragma once

#include <cstdint>

#include "netmenu/net_room_view.h"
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

// player_match.csv's rows of the entry notice (the turn, the opponent gone,
// the turn gone, the seat changed) and key.csv's row of its answer.
inline constexpr int32_t kEntryNoticeTurnRow = 47;
inline constexpr int32_t kEntryNoticeOpponentLostRow = 48;
inline constexpr int32_t kEntryNoticeTurnLostRow = 49;
inline constexpr int32_t kEntryNoticeSeatMovedRow = 62;
inline constexpr int32_t kEntryNoticeKeyRow = 82;
inline constexpr int32_t kEntryNoticeLayer = 900;
// How long a message of a lost turn stays, and the wait after it.
inline constexpr int32_t kEntryNoticeLostFrames = 180;
inline constexpr int32_t kEntryNoticeAfterFrames = 30;

// The texts the entry notice shows (null: empty).
struct RoomEntryTexts {
  const char* turn = nullptr;
  const char* key = nullptr;
  const char* opponent_lost = nullptr;
  const char* turn_lost = nullptr;
  const char* seat_moved = nullptr;
};

class RoomEntryNotice {
 public:
  enum State : int32_t {
    kIdle = 0,
    kWatch = 1,
    kAsk = 2,
    kParked = 3,
    kReady = 5,
    kOpponentLost = 7,
    kTurnLost = 8,
    kAfterLoss = 10,
    kDone = 13,
  };

  // window may be null (the messages are then not drawn, and slide in and
  // out at once).
  RoomEntryNotice(RoomScreenLink& link, netwidgets::CNetworkMessageWindow* window) : link_(link), window_(window) {}

  // The notice begins watching for the member's turn.
  void Start(const RoomEntryTexts& texts);
  // One frame over the room as it stands: the menu button's push, the pad
  // and whether the room's pop-up menu is up. True while it runs.
  bool Update(const RoomScreenView& view, const scene::MenuPad& pad, bool menu_pushed, bool menu_up);
  // The room's battle has the member: the notice is over.
  void Finish();
  void Draw();
  void Reset();

  int32_t state() const { return state_; }
  // The member took its turn and is ready for the battle.
  bool ready() const { return state_ == kReady; }
  int32_t opponent() const { return opponent_; }

 private:
  // The reason the turn went (a state of the loss), kIdle when it holds.
  int32_t Loss(const RoomScreenView& view) const;
  void CloseWindow();

  RoomScreenLink& link_;
  netwidgets::CNetworkMessageWindow* window_;
  RoomEntryTexts texts_;
  int32_t state_ = kIdle;
  int32_t opponent_ = -1;
  int32_t position_ = -1;
  int32_t frames_ = 0;
  bool seat_moved_ = false;
};

}  // namespace netmenu

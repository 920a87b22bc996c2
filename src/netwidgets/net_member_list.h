// A player-match room's member list panel (namespace netwidgets): a window
// that slides in from the left over the room, a cursor over the nine
// member slots that skips the empty ones, the member's online board on
// decide and a menu of actions on another member on the action button
// (on the player's own row, the shared dialog saying it cannot be done).
// The room screen owns one, asks it to open and close, steps it once a
// frame with the slots that hold a member, and answers for the room
// through its host. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "netwidgets/list_cursor.h"
#include "netwidgets/movers.h"
#include "netwidgets/net_member_rows.h"

namespace netwidgets {

inline constexpr int32_t kOwnRowMessage = 76;
inline constexpr int32_t kMemberActionId = 1126;

// What the room screen does for the panel.
class NetMemberListHost {
 public:
  virtual ~NetMemberListHost() = default;
  // No button is read while the connection is changing or the room is busy.
  virtual bool InputBlocked() = 0;
  // The room's member whose slot number is `slot`, or -1.
  virtual int32_t MemberOfSlot(int32_t slot) = 0;
  virtual bool IsOwnMember(int32_t member) = 0;
  virtual bool IsBoardOpen() = 0;
  virtual void OpenMemberBoard(int32_t member) = 0;
  // The shared network dialog's message (76 with id 1126 on the own row).
  virtual void OpenDialog(int32_t message, int32_t id) = 0;
  virtual void OpenActionMenu(int32_t member) = 0;
  // One frame of the action menu; true once it has closed.
  virtual bool StepActionMenu() = 0;
  virtual void PanelOpened() = 0;
  virtual void PanelClosed() = 0;
};

// The buttons the panel reads this frame.
struct NetMemberListPad {
  ListCursorInput direction;
  bool decide = false, cancel = false, button5 = false, button9 = false;
};

class NetMemberList {
 public:
  enum State : int32_t { kIdle = 0, kClosed = 1, kSlidingIn = 2, kSelecting = 3, kBoard = 4, kAction = 5, kClosing = 6 };

  NetMemberList(NetMemberListHost& host, CNetworkMenuResourceData& resources, MenuSounds& sounds);
  void Open(bool action_allowed);
  void RequestOpen() { openRequest_ = true; }
  void RequestClose() { closeRequest_ = true; }
  void Close();
  void Update(const std::array<bool, kNetMemberRows>& occupied, const NetMemberListPad& pad);
  // The window with its rows (drawn by `rows` from the room's records).
  void Draw(NetMemberRowDrawer& rows, const std::array<const NetMemberRow*, kNetMemberRows>& members,
            std::array<CNetworkCharaSprite*, kNetMemberRows> sprites);

  int32_t GetState() const { return state_; }
  bool Shown() const { return shown_; }
  int32_t Selected() const { return cursor_.Selected(); }
  int32_t XOffset() const { return static_cast<int32_t>(slide_.position); }
  // Where the cursor frame is (x, y) and how opaque.
  int32_t CursorX() const { return static_cast<int32_t>(cursorX_.position); }
  int32_t CursorY() const { return static_cast<int32_t>(cursorY_.position); }
  int32_t CursorAlpha() const { return static_cast<int32_t>(cursorAlpha_.position); }
  CListCursor& Cursor() { return cursor_; }

 private:
  void Select(const std::array<bool, kNetMemberRows>& occupied, const NetMemberListPad& pad);
  void StepCursor();

  NetMemberListHost& host_;
  MenuSounds& sounds_;
  NetMemberListWindow window_;
  CListCursor cursor_;
  CNetworkMenuCommonMover slide_;
  CPowPosMover cursorX_, cursorY_, cursorAlpha_;
  int32_t cursorTargetX_ = 0, cursorTargetY_ = 0;
  bool cursorClosing_ = false;
  int32_t state_ = kIdle;
  int32_t layer_ = 550;
  bool openRequest_ = false, closeRequest_ = false, shown_ = false, actionAllowed_ = false;
};

}  // namespace netwidgets

// Public header of src/netmenu (namespace netmenu): the network menu's
// sub-screen switch, the one place that opens the large screens shown over
// the menu's background (the room member screen, the player-match search,
// the board layout, the online replay menu, or a plain black fade), steps
// and draws the one that is open and tells its callers whether the one
// they asked for has finished.
//
// Callers ask by request code (0 to 9) and poll the done test with the same
// code. Code 2, given its screen, raises the lobby flow's curtain, which
// stays until another code is asked for. A sub-screen whose own screen is
// not built yet (or not given) opens as the plain
// black fade, says so once in the log, and closes after the fade as its
// screen closes when the player backs out (the board with result 1, the
// replay menu with a plain close). The replay menu's exit record outlives
// the menu's leave: the next entry reads it. Game thread only.
#pragma once

#include <cstdint>

namespace netwidgets {
class CNoticeBar;
}

namespace netmenu {

class LobbyCurtainScreen;

// States of the switch.
enum : int32_t {
  kSubReset = 0,
  kSubReady = 1,
  kSubIdle = 2,
  kSubFade = 3,
  kSubRoomMember = 7,
  kSubPlayerMatchSearch = 8,
  kSubBoard = 9,
  kSubReplayMenu = 10,
};

// Request codes.
enum : int32_t {
  kSubRequestNone = 0,
  kSubRequestFade = 1,
  kSubRequestRoomMember = 2,
  kSubRequestSearchFirst = 3,  // 3, 4, 5: the search in mode 1, 2, 3
  kSubRequestSearchLast = 5,
  kSubRequestKeep = 6,
  kSubRequestRankingBoard = 7,
  kSubRequestReplayMenu = 8,
  kSubRequestReplayBoard = 9,
};

// The frames a plain sub-screen's fade is shown before it closes.
inline constexpr int32_t kPlainSubScreenFrames = 12;
// The draw layer of the black fade.
inline constexpr int32_t kSubScreenFadeLayer = 510;
// At most this many steps close the switch's notice bar at once.
inline constexpr int32_t kNoticeCloseSteps = 1024;

class NetworkSubScreenSwitch {
 public:
  // own_bar (may be null) is the switch's notice bar, which it lends;
  // room_member (may be null: the plain form) is the screen code 2 opens,
  // the lobby flow's curtain.
  explicit NetworkSubScreenSwitch(netwidgets::CNoticeBar* own_bar = nullptr,
                                  LobbyCurtainScreen* room_member = nullptr)
      : own_bar_(own_bar), room_member_(room_member) {}

  // Opens the sub-screen of code 0 .. 9; any other code changes nothing.
  // A request replaces the one open without closing it. Every code but 0,
  // 1 and 6 takes back the notice bar lent before; the search (3 .. 5)
  // borrows bar, or the switch's own for null; the boards (7, 9) close the
  // switch's own bar at once when asked.
  void Request(int32_t code, netwidgets::CNoticeBar* bar = nullptr, bool close_notice_at_once = false);
  // One step of the state now current; a broken network session ends the
  // replay menu as a plain close.
  void Update(bool session_broken);
  // Queues the open sub-screen's drawing.
  void Draw() const;
  // Code 0 .. 7 (see the .cpp); false for any other.
  bool IsDone(int32_t code) const;

  // State 0, load kind 0, every sub-screen's words cleared.
  void Reset();
  // The board's words cleared (its layout, the room member screen and the
  // search's).
  void ResetBoards();
  // The menu's entry: state 1 with load kind 1.
  void MakeReady();

  int32_t state() const { return state_; }
  int32_t load_kind() const { return load_kind_; }
  // The board's final result (1 back, 2 another) once it has finished.
  int32_t board_result() const { return board_result_; }
  int32_t board_mode() const { return board_mode_; }
  // The search's mode (1 .. 3) and whether it has reported a result.
  int32_t search_mode() const { return search_mode_; }
  // The replay menu's exit record: closed normally; 3 when it ended by
  // starting a replay, else 0.
  bool replay_menu_done() const { return replay_menu_done_; }
  int32_t replay_menu_exit_kind() const { return replay_menu_exit_kind_; }
  // The replay menu hands a chosen replay over (the next entry's kind 9).
  void NoteReplayChosen() { replay_menu_exit_kind_ = 3; }
  // The notice bar the open sub-screen has borrowed (null none).
  netwidgets::CNoticeBar* lent_notice_bar() const { return lent_bar_; }
  // The room member screen code 2 opens (null: the plain form).
  LobbyCurtainScreen* room_member_screen() const { return room_member_; }

 private:
  // The plain form's frame count; true once its fade has been shown.
  bool PlainFadeShown();

  netwidgets::CNoticeBar* own_bar_;
  LobbyCurtainScreen* room_member_;
  netwidgets::CNoticeBar* lent_bar_ = nullptr;
  int32_t state_ = kSubReset;
  int32_t load_kind_ = 0;
  int32_t plain_frames_ = 0;
  // The room member screen's phase (5 finished) and result.
  int32_t room_member_phase_ = 0;
  int32_t search_mode_ = 0;
  bool search_result_ = false;
  bool search_done_ = false;
  int32_t board_mode_ = 0;
  int32_t board_result_ = 0;
  bool replay_menu_done_ = false;
  int32_t replay_menu_exit_kind_ = 0;
};

}  // namespace netmenu

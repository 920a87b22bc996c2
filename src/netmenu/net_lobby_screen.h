// Public header of src/netmenu (namespace netmenu): the lobby member
// screen, the list of the players in a lobby (or of the rooms a search
// found), 32 at most with eight rows shown, a cursor the player moves to
// pick one, and the list's look and fades.
//
// `LobbyListVisual` draws and animates the list: the rows slide in from
// the left and fade in over 7 frames, out the same way; the owner's notice
// bar (when one is attached) is drawn above them; an ending may fade the
// whole screen to the fade colour and then hold it black. Requests are
// one-frame bytes the owner sets and the visual serves on its next Update.
//
// `LobbyScreen` is the screen over it. Its owner binds a member table,
// steps it once a frame and reads the result of Update: 1 a member was
// decided (`selected_member()`), 2 the player cancelled, 3 a closing of
// the list completed (`close_reason()`: 1 cancel or finish, 2 the extra
// button, 3 a new table bound while the list was open, 4 and 5 the
// owner's). The cursor moves on the first frame of a press, then every
// 4th frame after 20; it wraps only on a fresh press. A member whose
// not-selectable flag is set cannot be decided; an empty table is inert.
// The screen does not talk to the network. Game thread only.
#pragma once

#include <cstdint>

#include "netwidgets/list_cursor.h"
#include "netwidgets/movers.h"
#include "scene/scene_step.h"

namespace netwidgets {
class CNoticeBar;
class NetworkText;
}  // namespace netwidgets

namespace netmenu {

inline constexpr int32_t kLobbyListSlots = 32;
inline constexpr int32_t kLobbyVisibleRows = 8;
inline constexpr int32_t kLobbyNameBytes = 33;
// A row's second look: what its owner tells of it beside the name (a
// room's rows), shown while the screen's info is on.
inline constexpr int32_t kLobbyInfoBytes = 49;

struct LobbyListEntry {
  // What a decide hands back (a member's or a room's number).
  int32_t id = 0;
  bool not_selectable = false;
  char name[kLobbyNameBytes] = {};
  int32_t grade = 0;    // 1 .. 9; 0 none shown
  int32_t rating = -1;  // negative: not shown
  char info[kLobbyInfoBytes] = {};
  // Copies at most 32 bytes of the name (a longer one is cut).
  void SetName(const char* text);
  // At most 48 bytes of the info, likewise.
  void SetInfo(const char* text);
};

struct LobbyListTable {
  LobbyListEntry entries[kLobbyListSlots];
  int32_t count = 0;
  int32_t header_value = 0;
  // The count as the list uses it: 0 .. 32.
  int32_t Count() const { return count < 0 ? 0 : count > kLobbyListSlots ? kLobbyListSlots : count; }
};

// Where the list draws from (each may be null: that part is left out).
struct LobbyListLook {
  netwidgets::NetworkText* text = nullptr;
};

class LobbyListVisual {
 public:
  enum State : int32_t {
    kIdle = 0,
    kStarted = 1,
    kReady = 2,
    kSlidingIn = 3,
    kShown = 4,
    kSlidingOut = 5,
    kEnding = 6,
    kEnded = 7,
    kFading = 8,
    kFaded = 9,
  };
  // The rows' slide and its frames.
  static constexpr int32_t kSlideFrom = 432;
  static constexpr int32_t kSlideTo = 480;
  static constexpr int32_t kSlideFrames = 7;
  static constexpr int32_t kFadeFrames = 12;
  static constexpr int32_t kLayer = 102;

  explicit LobbyListVisual(const LobbyListLook& look) : look_(look) {}

  // Starts the visual for a list kind with the owner's notice bar (null:
  // none): state 1.
  void Start(int32_t list_kind, netwidgets::CNoticeBar* attached);
  void Reset();
  void Update();
  // The notice bar (when attached) and, while the rows are up, the rows.
  void Draw(int32_t selected, int32_t first, const LobbyListTable* table) const;
  void DrawRows(int32_t selected, int32_t first, const LobbyListTable* table) const;
  // The rows show their info (when they have one) in place of the name.
  void set_info_shown(bool on) { info_shown_ = on; }
  bool info_shown() const { return info_shown_; }

  void RequestSlideIn() { slide_in_request_ = true; }
  void RequestSlideOut() { slide_out_request_ = true; }
  void RequestEnd(uint8_t value) {
    end_request_ = true;
    end_value_ = value;
  }
  void RequestFade() { fade_request_ = true; }
  // The attached bar's message cleared.
  void CloseNotice();

  int32_t state() const { return state_; }
  bool opened() const { return opened_; }
  bool IsRunning() const { return state_ != kEnded && state_ != kFaded; }
  netwidgets::CNoticeBar* notice() const { return attached_; }
  int32_t slide() const { return slide_.position; }
  int32_t alpha() const { return slide_.alpha; }
  // What the last DrawRows drew: rows, underline bars, whether the bar
  // above the first row was drawn.
  struct DrawnRows {
    int32_t rows = 0;
    int32_t bars = 0;
    bool bar_above = false;
  };
  const DrawnRows& drawn() const { return drawn_; }

 private:
  bool MoversStopped() const;

  LobbyListLook look_;
  netwidgets::CNoticeBar* attached_ = nullptr;
  netwidgets::CDestinationMover slide_;
  int32_t state_ = kIdle;
  int32_t list_kind_ = 0;
  bool opened_ = false;
  bool slide_in_request_ = false;
  bool slide_out_request_ = false;
  bool end_request_ = false;
  uint8_t end_value_ = 0;
  bool fade_request_ = false;
  bool info_shown_ = false;
  mutable DrawnRows drawn_;
};

// The frame's input of the screen: the menu pad's held direction, decide
// and cancel as pushed, and the extra button (mask 256) as pushed.
struct LobbyScreenInput {
  uint8_t direction = 5;
  bool decide = false;
  bool cancel = false;
  bool extra = false;
  static LobbyScreenInput FromMenu(const scene::MenuInput& input);
};

class LobbyScreen {
 public:
  enum State : int32_t {
    kOff = 0,
    kOpening = 1,
    kIdleList = 2,
    kListOpening = 3,
    kListActive = 4,
    kWaiting = 5,
    kListClosing = 6,
    kEnding = 7,
    kEnded = 8,
    kEndingFromWait = 9,
    kEndedFromWait = 10,
  };
  enum Result : int32_t { kNothing = 0, kDecided = 1, kCancelled = 2, kClosed = 3 };
  enum CloseReason : int32_t {
    kCloseCancel = 1,
    kCloseExtra = 2,
    kCloseRefresh = 3,
    kCloseOwner4 = 4,
    kCloseOwner5 = 5,
  };
  static constexpr int32_t kRepeatAfter = 20;
  static constexpr int32_t kRepeatEvery = 4;

  LobbyScreen(const LobbyListLook& look, netwidgets::MenuSounds& sounds) : visual_(look), sounds_(sounds) {}

  // Binds the owner's table (its notice bar may be null) and opens the
  // screen on it: state 1.
  void Attach(netwidgets::CNoticeBar* notice, const LobbyListTable* table);
  // A new table; served at once (now) or when the screen is next free.
  void Rebind(const LobbyListTable* table, bool now);
  // (Re)opens on the current table; without one only the state changes.
  void OpenList();
  void Reset();
  // One frame; the result (see the top of this header).
  int32_t Update(const LobbyScreenInput& input);
  void Draw() const;

  // The owner's one-frame requests.
  void RequestFinish(uint8_t param = 0) {
    finish_request_ = true;
    finish_param_ = param;
  }
  void RequestList() { list_request_ = true; }
  void RequestWait() { wait_request_ = true; }
  void RequestRelease() { release_request_ = true; }
  void RequestFadeEnd() { fade_end_request_ = true; }
  void RequestClose5() { close5_request_ = true; }
  void RequestClose4() { close4_request_ = true; }
  // The info toggle: the rows' info in place of their names, or back.
  void ToggleInfo() { visual_.set_info_shown(!visual_.info_shown()); }
  void ShowInfo(bool on) { visual_.set_info_shown(on); }
  bool info_shown() const { return visual_.info_shown(); }

  bool IsRefreshing() const { return (refresh_pending_ && list_opened_) || state_ == kListClosing; }
  bool IsRunning() const {
    return !((state_ == kEnded || state_ == kEndedFromWait) && !visual_.IsRunning());
  }
  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  bool finished() const { return finished_; }
  bool ended_from_wait() const { return ended_from_wait_; }
  int32_t cursor_row() const { return cursor_row_; }
  int32_t top_row() const { return top_row_; }
  int32_t selected_member() const { return selected_member_; }
  int32_t close_reason() const { return close_reason_; }
  const LobbyListVisual& visual() const { return visual_; }

 private:
  int32_t MemberCount() const { return table_ != nullptr ? table_->Count() : 0; }
  void ServeReady();
  void Close(int32_t reason);
  void StartEnding();
  int32_t UpdateList(const LobbyScreenInput& input);
  void MoveCursor(uint8_t direction);

  LobbyListVisual visual_;
  netwidgets::MenuSounds& sounds_;
  const LobbyListTable* table_ = nullptr;
  netwidgets::CNoticeBar* notice_ = nullptr;
  int32_t state_ = kOff;
  int32_t result_ = 0;
  int32_t finish_code_ = 0;
  bool finished_ = false;
  bool ended_from_wait_ = false;
  int32_t cursor_row_ = 0;
  int32_t top_row_ = 0;
  int32_t repeat_count_ = 0;
  bool finish_request_ = false;
  uint8_t finish_param_ = 0;
  bool list_request_ = false;
  bool wait_request_ = false;
  bool close4_request_ = false;
  bool release_request_ = false;
  bool fade_end_request_ = false;
  bool close5_request_ = false;
  int32_t selected_member_ = -1;
  int32_t close_reason_ = 0;
  bool list_opened_ = false;
  bool refresh_pending_ = false;
};

}  // namespace netmenu

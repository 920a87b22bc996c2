// Public header of src/netmenu (namespace netmenu): the room's pop-up menu
// and the windows it opens.
//
// While a player is in a player-match room the menu button calls up a
// short list of the room's actions over the room screen: the member list,
// the owner's member actions (a member taken out of the room), leaving the
// room (the owner's choice closes it). Each window grows out of a line and
// shrinks back into it (`RoomZoomWindow`). The menu hands back what was
// chosen; the member window carries out a removal itself, through the room
// link, once the owner has answered its question.
//
// Items whose windows this game does not have are never listed (the
// room's hidden items say which are listed). The questions go through the
// dialog interface: the shared network dialog in the game. Game thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "netmenu/net_room_view.h"
#include "scene/scene_step.h"

namespace netwidgets {
class NetworkMenuTextCells;
struct NetworkWidgetSet;
}
namespace online {
class CNetworkCommonDialog;
struct CNetLobbyInfo;
}

namespace netmenu {

struct NetworkMenuTables;

// The zoom every room window opens and closes with: the extent grows by a
// tenth of the target a frame (and the scale by 0.1) until it reaches the
// target; a close shrinks it until it falls below nothing.
struct RoomZoomWindow {
  enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  int32_t extent = 0;
  int32_t target = 100;
  int32_t top = 310;
  int32_t priority = 500;
  float scale = 0.0f;
  int32_t state = kClosed;

  void Open();
  void BeginClose();
  void CloseAtOnce();
  // One zoom step; the step's size.
  int32_t Update();
  int32_t alpha() const { return static_cast<int32_t>(scale * 255.0f); }
};

// The questions and notices the room's windows show. Tick answers 0 while
// the dialog is still up, 1 once it was answered yes (or acknowledged), 2
// once it was answered no, or it is gone.
class RoomExtraDialogs {
 public:
  virtual ~RoomExtraDialogs() = default;
  // A message of the network dialog table.
  virtual void Open(int32_t message) = 0;
  // A yes-or-no question of the room's own words, "no" first under the
  // cursor.
  virtual void Ask(const std::string& text) = 0;
  virtual int32_t Tick() = 0;
  virtual void Close() = 0;
  virtual void Draw() = 0;
};

// Over the shared network dialog: its messages opened at the layer, read
// from the pads at the input level (above the room screen's).
class SharedRoomDialogs final : public RoomExtraDialogs {
 public:
  SharedRoomDialogs(online::CNetworkCommonDialog& dialog, int32_t layer, int32_t input_level)
      : dialog_(dialog), layer_(layer), input_level_(input_level) {}
  void Open(int32_t message) override;
  void Ask(const std::string& text) override;
  int32_t Tick() override;
  void Close() override;
  void Draw() override;

 private:
  online::CNetworkCommonDialog& dialog_;
  int32_t layer_;
  int32_t input_level_;
  uint16_t serial_ = 0;
};

// The network dialog's messages the windows open.
inline constexpr int32_t kRoomMessageLeaveAsOwner = 73;
inline constexpr int32_t kRoomMessageLeaveAsGuest = 74;
inline constexpr int32_t kRoomMessageNotYourself = 76;
inline constexpr int32_t kRoomMessageRemoved = 44;
inline constexpr int32_t kRoomMessageTrainingAsk = 107;
inline constexpr int32_t kRoomMessageOwnerAlready = 163;
inline constexpr int32_t kRoomMessageOwnerOffered = 164;

// The rows of kick.csv: the removal question's two parts around the name,
// its "no" line, an empty slot's text.
inline constexpr int32_t kKickRowAskBefore = 0;
inline constexpr int32_t kKickRowAskAfter = 1;
inline constexpr int32_t kKickRowCancel = 2;
inline constexpr int32_t kKickRowEmptySlot = 3;
inline constexpr int32_t kKickRowHandOverBefore = 4;
inline constexpr int32_t kKickRowHandOverAfter = 5;
// The removal question as the owner sees it.
std::string RoomKickQuestion(const char* before, const std::string& name, const char* after);

// The member window: the room's members in their queue order, one a row,
// only shown (kind 1), offered for removal (kind 2, the owner's) or
// offered the owner role (kind 6, the owner's: the member asked about is
// told of the offer, and the window stays open).
class RoomMemberWindow {
 public:
  enum Kind : int32_t { kNone = 0, kListOnly = 1, kMemberActions = 2, kHandOver = 6 };
  enum Result : int32_t { kNoResult = 0, kRemoved = 1, kCancelled = 2 };
  // The visible rows: the cursor stays inside them.
  static constexpr int32_t kRows = 8;
  static constexpr int32_t kCompactRows = 4;

  RoomMemberWindow(RoomScreenLink& link, RoomExtraDialogs* dialogs) : link_(link), dialogs_(dialogs) {}
  // Nothing while the window is open.
  void Open(int32_t kind, bool compact);
  // One frame over the room as it stands.
  void Update(const scene::MenuPad& pad, const RoomScreenView& view);
  void ForceClose();
  void Reset();
  // The kick question's words (kick.csv rows, "" when null).
  void set_kick_texts(const char* before, const char* after) {
    kick_before_ = before != nullptr ? before : "";
    kick_after_ = after != nullptr ? after : "";
  }
  // The hand-over question's words (kick.csv rows 4 and 5).
  void set_hand_over_texts(const char* before, const char* after) {
    hand_before_ = before != nullptr ? before : "";
    hand_after_ = after != nullptr ? after : "";
  }

  bool open() const { return zoom_.state != RoomZoomWindow::kClosed; }
  bool dialog_open() const { return kick_state_ == kAsking || kick_state_ == kRefusing; }
  int32_t kind() const { return kind_; }
  int32_t row() const { return row_; }
  int32_t result() const { return result_; }
  void clear_result() { result_ = kNoResult; }
  bool cursor_shown() const { return cursor_shown_; }
  const RoomZoomWindow& zoom() const { return zoom_; }
  // The slot the removal question names (-1 none).
  int32_t target_slot() const { return target_slot_; }

 private:
  enum KickState : int32_t { kKickIdle = 0, kRefusing = 1, kAsking = 2, kKickDone = 3 };
  bool MoveBy(int32_t step, int32_t count);
  void OpenKickFor(int32_t position, const RoomScreenView& view);
  // False once the question is over.
  bool StepKick(const RoomScreenView& view);

  RoomScreenLink& link_;
  RoomExtraDialogs* dialogs_;
  RoomZoomWindow zoom_;
  int32_t kind_ = kNone;
  bool compact_ = false;
  bool cursor_shown_ = false;
  int32_t row_ = 0;
  int32_t result_ = kNoResult;
  int32_t kick_state_ = kKickIdle;
  bool kick_confirmed_ = false;
  int32_t target_slot_ = -1;
  uint64_t target_id_ = 0;
  std::string kick_before_;
  std::string kick_after_;
  std::string hand_before_;
  std::string hand_after_;
};

// The room setting window: what the room is set to, fourteen rows of a
// label and the text of its value, from the room's settings record
// (create_setting.csv's labels and choices; the room's name first). A
// value out of its row's range reads as the row's first choice. Only
// shown: the owner sets the room up in the create menu.
inline constexpr int32_t kRoomSettingRows = 14;
struct RoomSettingRow {
  std::string label;
  std::string value;
};
// cells may be null (every text empty but the room's name).
std::array<RoomSettingRow, kRoomSettingRows> RoomSettingRows(const online::CNetLobbyInfo& settings,
                                                              const netwidgets::NetworkMenuTextCells* cells);

class RoomSettingWindow {
 public:
  // 544 high, or 338 in a compact room (no rows then).
  void Open(bool compact);
  void BeginClose() { zoom_.BeginClose(); }
  void Reset() { zoom_ = RoomZoomWindow(); }
  // One frame: cancel closes it.
  void Update(const scene::MenuPad& pad, RoomScreenLink& link);
  void Draw(netwidgets::NetworkWidgetSet& widgets, const online::CNetLobbyInfo& settings) const;
  bool open() const { return zoom_.state != RoomZoomWindow::kClosed; }
  const RoomZoomWindow& zoom() const { return zoom_; }

 private:
  RoomZoomWindow zoom_;
  bool compact_ = false;
};

// The owner's setting change: the room's settings the room can take on
// while it lives (the rounds, connection, stage, room kind, battles in a
// row, rematch, order, voice chat and round time; not the members, the
// spectators or the grades, which the room's listing carries), one a row
// with its choices: up and down choose the row, left and right its
// choice, decide applies what changed, cancel keeps everything.
inline constexpr int32_t kRoomSettingChangeRows = 9;
inline constexpr int32_t kRoomSettingCreateRows = 16;
// The create menu's row of change row i.
int32_t RoomSettingChangeCreateRow(int32_t i);
// The create menu's choices as the room's settings carry them (each row's
// first choice where a word is out of range).
void CreateMenuValuesOf(const online::CNetLobbyInfo& settings, int32_t values[kRoomSettingCreateRows]);

class RoomSettingChangeWindow {
 public:
  void Open(const online::CNetLobbyInfo& settings);
  void Reset() { zoom_ = RoomZoomWindow(); }
  void BeginClose() { zoom_.BeginClose(); }
  // One frame; true on the frame a change was applied (values() holds it).
  bool Update(const scene::MenuPad& pad, RoomScreenLink& link);
  void Draw(netwidgets::NetworkWidgetSet& widgets) const;
  bool open() const { return zoom_.state != RoomZoomWindow::kClosed; }
  const RoomZoomWindow& zoom() const { return zoom_; }
  int32_t row() const { return row_; }
  const std::array<int32_t, kRoomSettingCreateRows>& values() const { return values_; }

 private:
  RoomZoomWindow zoom_;
  std::array<int32_t, kRoomSettingCreateRows> values_{};
  std::array<int32_t, kRoomSettingCreateRows> original_{};
  int32_t row_ = 0;
};

// The menu's items in their order on screen and the action each stands for.
inline constexpr int32_t kRoomExtraItems = 12;
enum RoomExtraAction : int32_t {
  kExtraMemberList = 0,
  kExtraMemberBoards = 1,
  kExtraMemberActions = 2,
  kExtraSeatRequest = 3,
  kExtraLeave = 4,
  kExtraInvite = 5,
  kExtraSettingWindow = 6,
  kExtraSettingChange = 7,
  kExtraMusic = 8,
  kExtraPadSettings = 9,
  kExtraTraining = 10,
  kExtraKeyboardSettings = 11,
};
int32_t RoomExtraItemAction(int32_t item);
// The item's row of extra_menu.csv.
int32_t RoomExtraItemTextRow(int32_t item, bool owner);
// The items the room lists on entering: the member list only in a compact
// room (and the owner's, where it hands the room over), the owner's member
// actions and setting change only with the room's defaults allowed (entry
// flag 0x20 clear), the room's settings to everyone, no invitation and no
// seat request; and never an item whose window this game does not have.
std::array<bool, kRoomExtraItems> RoomExtraHiddenItems(bool owner, bool compact, uint32_t entry_flags);
// The items a member training while it waits is offered: the member list
// and the leave (the members' boards a compact room adds this game has not).
std::array<bool, kRoomExtraItems> RoomExtraTrainingHiddenItems();

class RoomExtraMenu {
 public:
  enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  enum Result : int32_t { kNoResult = 0, kChosen = 1, kCancelled = 2 };

  // dialogs may be null: questions are then never asked (leave and removal
  // cannot be chosen). tables may be null: the texts are empty.
  RoomExtraMenu(RoomScreenLink& link, RoomExtraDialogs* dialogs, const NetworkMenuTables* tables);

  void SetHiddenItems(const std::array<bool, kRoomExtraItems>& hidden) { hidden_ = hidden; }
  int32_t CountHiddenItems() const;
  // Only from closed: the window sized for the listed items, the cursor on
  // the first of them.
  void Open(bool owner);
  void BeginClose();
  void CloseAll();
  // One frame over the room as it stands.
  void Update(const scene::MenuPad& pad, const RoomScreenView& view);
  void Draw(netwidgets::NetworkWidgetSet& widgets, const RoomScreenView& view);

  // -1 unless an item was chosen; then its action.
  int32_t GetChosenAction() const;
  void ClearResult() { result_ = kNoResult; }
  bool shown() const { return zoom_.state != RoomZoomWindow::kClosed; }
  int32_t state() const { return zoom_.state; }
  int32_t result() const { return result_; }
  int32_t cursor() const { return cursor_; }
  const RoomZoomWindow& zoom() const { return zoom_; }
  const RoomMemberWindow& member_window() const { return member_window_; }
  const RoomSettingWindow& setting_window() const { return setting_window_; }
  const RoomSettingChangeWindow& setting_change() const { return setting_change_; }

 private:
  void Decide(int32_t item, const RoomScreenView& view);
  // The setting change only while every member is idle in the room.
  static bool AllIdle(const RoomScreenView& view);
  void StepCursor(int32_t direction);
  const char* Text(int32_t item) const;

  RoomScreenLink& link_;
  RoomExtraDialogs* dialogs_;
  const NetworkMenuTables* tables_;
  RoomZoomWindow zoom_;
  RoomMemberWindow member_window_;
  RoomSettingWindow setting_window_;
  RoomSettingChangeWindow setting_change_;
  std::array<bool, kRoomExtraItems> hidden_{};
  int32_t cursor_ = 0;
  int32_t result_ = kNoResult;
  int32_t chosen_ = -1;
  bool owner_ = false;
  bool closing_ = false;
  bool asking_leave_ = false;
};

}  // namespace netmenu

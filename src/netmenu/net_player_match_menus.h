// Public header of src/netmenu (namespace netmenu): the player-match menus
// in which a player sets up a room before making it, or the conditions of
// a room search.
//
// Each menu opens the network menu's header with its title and takes
// input once both its window and the header are up (`PlayerMatchHeader`).
//
// `PlayerMatchCreateMenu` has a first row that makes the room, the room
// name and comment rows (typed in the room text entry) and thirteen value
// rows; `PlayerMatchSearchMenu` a first row that starts the search, a
// value row, the keyword row and seven value rows. Both draw through one
// `CMenuList` on a `CMenuCursorPanel` of their own, take their labels and
// values from player_match_create_setting.csv and
// player_match_search_setting.csv (a missing cell is an empty text), and
// remember their choices in the save data's network block: the create
// menu in the room-setting table A, the search menu in the search table,
// the room name, comment and keyword among the current language's room
// texts. Values read back from a save are clamped to their row's values.
//
// A room name is checked against the word filter when the player confirms
// it: an empty name answers with message 96, a refused one with 97, and the
// entry of the refused text opens again. A signed-in name used as the first
// room name that the filter refuses becomes " ". Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netmenu/net_menu_item_visual.h"
#include "netmenu/net_menu_list.h"
#include "netmenu/net_menu_panel.h"
#include "netmenu/net_player_match_data.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_step.h"

namespace gfx {
struct CPatData;
}
namespace online {
class CNetworkCommonDialog;
}
namespace save {
class CSaveDataNetwork;
}

namespace netmenu {

// The text entry the menus type their texts in.
class RoomTextEntry {
 public:
  virtual ~RoomTextEntry() = default;
  // Starts an entry over `initial`, at most max_chars bytes; false when no
  // entry can start (the row stays as it was).
  virtual bool Open(const std::string& initial, int32_t max_chars) = 0;
  // One frame: true while the entry runs.
  virtual bool Step() = 0;
  // Once it has ended: whether it was confirmed, and the text.
  virtual bool Confirmed() const = 0;
  // The text being typed (while it runs) or confirmed, and the caret.
  virtual std::string Text() const = 0;
  virtual int32_t Caret() const = 0;
  // Ends a running entry without a text.
  virtual void Cancel() = 0;
};

// What the menus are built with.
struct PlayerMatchMenuParts {
  MenuPanelLook look;
  // The shared network dialog the refusals open in (null: none shown, the
  // entry opens again at once).
  online::CNetworkCommonDialog* dialog = nullptr;
  save::CSaveDataNetwork& save;
  // The display language whose room texts are used, read at each opening
  // (null: language 0).
  uint8_t (*language)() = nullptr;
  RoomTextEntry& entry;
};

// The rows of the create menu and of the search menu.
inline constexpr int32_t kCreateRows = 16;
inline constexpr int32_t kSearchRows = 10;
inline constexpr int32_t kCreateNameRow = 1;
inline constexpr int32_t kCreateCommentRow = 2;
inline constexpr int32_t kCreateMembersRow = 3;
inline constexpr int32_t kCreateRangeLowRow = 6;
inline constexpr int32_t kCreateRangeHighRow = 7;
inline constexpr int32_t kCreateLimitRow = 11;
inline constexpr int32_t kSearchKeywordRow = 2;
inline constexpr int32_t kSearchRangeLowRow = 6;
inline constexpr int32_t kSearchRangeHighRow = 7;
// The texts typed: at most 16 characters; the keyword searched with is cut
// to 31 bytes.
inline constexpr int32_t kRoomTextChars = 16;
inline constexpr size_t kKeywordBytes = 31;
// The refusals of a room name.
inline constexpr int32_t kMsgRoomNameEmpty = 96;
inline constexpr int32_t kMsgRoomNameRefused = 97;
inline constexpr int32_t kRoomRefusalLayer = 500;

// One value row: its CSV row, value count, default, save slot, icons.
struct PlayerMatchRowSpec {
  int32_t csv_row;
  int32_t values;  // 0: a row without values (decide acts on it)
  int32_t default_index;
  int32_t slot;    // -1: not remembered
  int32_t draw_kind;
  // The icon drawn left of each value (null: none).
  const int32_t* icons;
};
const PlayerMatchRowSpec& CreateRowSpec(int32_t row);
const PlayerMatchRowSpec& SearchRowSpec(int32_t row);

// The signed-in name as a first room name: at most 16 bytes, a byte
// outside printable ASCII shown as '*', and " " when the filter refuses it.
std::string RoomNameFromPlayerName(const std::string& player_name);
// Whether the word filter refuses a text a player typed for others.
bool RoomTextRefused(const std::string& text);

// The network menu's header over a player-match menu: its band and its
// create or search title open with the menu (four cells of 8 frames),
// wait, and close when the menu closes (three cells of 8 frames). Its
// states are the menu header's: 10, 11, 12 with the create title, 13, 14,
// 15 with the search title, 0 hidden. Opening the kind already shown
// changes nothing, another kind replaces it at once; a close asked while
// it opens is kept until it waits; a close with nothing shown does
// nothing. It is drawn as a band across the top of the screen, the menu
// header's cells of the menu's part data ("network_header_bg000..008",
// the widget kit's pattern set 1) tinted by the menu's kind, that grows
// open over the opening, stands whole while it waits and shrinks away over
// the close, with the menu's title on it while it stands whole. Without
// the part data it is not drawn but counts its frames all the same, so the
// menus wait for it as they would. Decide and cancel are taken only while
// it is idle (neither opening nor closing).
class PlayerMatchHeader {
 public:
  static constexpr int32_t kOpenFrames = 32;
  static constexpr int32_t kCloseFrames = 24;
  static constexpr int32_t kCreateOpening = 10;
  static constexpr int32_t kSearchOpening = 13;
  static constexpr int32_t kBandCells = 9;
  static constexpr int32_t kLayer = 99;
  // The create menu's band is amber, the search menu's violet.
  static constexpr uint32_t kCreateTint = 0xFFFFA040u;
  static constexpr uint32_t kSearchTint = 0xFFB070FFu;

  PlayerMatchHeader() = default;
  ~PlayerMatchHeader() { ReleaseBand(); }
  PlayerMatchHeader(const PlayerMatchHeader&) = delete;
  PlayerMatchHeader& operator=(const PlayerMatchHeader&) = delete;

  void Open(int32_t opening);
  void Close();
  void Update();
  void Reset();
  int32_t state() const { return state_; }
  bool Idle() const;
  // The band's cell this frame shows: 0..8 while it grows or shrinks, 8
  // while it waits, -1 hidden.
  int32_t BandCell() const;
  // The band and the title (`title`, drawn while the band stands whole)
  // with what the look has (its resources for the part data, its text for
  // the title); the band's tint follows the kind shown.
  void Draw(const MenuPanelLook& look, const char* title);
  // The band's cells are made (the part data is loaded).
  bool HasBand(const MenuPanelLook& look);

 private:
  // The cells follow the part data: made when it is (re)loaded, let go
  // when it is.
  void FollowParts(const MenuPanelLook& look);
  void ReleaseBand();

  int32_t state_ = 0;
  int32_t frames_ = 0;
  bool close_request_ = false;
  // One animation of one cell per band cell, shown one at a time.
  scene::CPaniData_AnimeManager band_;
  const gfx::CPatData* built_for_ = nullptr;
};

class PlayerMatchCreateMenu {
 public:
  enum State : int32_t {
    kIdle = 0,
    kOpening = 1,
    kInput = 4,
    kNameEntry = 5,
    kCommentEntry = 6,
    kRefusal = 7,
    kClosing = 8,
    kDecided = 10,
    kFinished = 11,
  };
  // 1 made, 2 cancelled or closed before a decision, 3 closed after it,
  // 0 aborted before a decision.
  enum Result : int32_t { kAborted = 0, kMade = 1, kCancelled = 2, kClosedAfter = 3 };

  PlayerMatchCreateMenu(const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds);

  // Builds the rows with the remembered values (a first opening shows the
  // defaults and marks the slots set) and the texts; finish_now stores the
  // choices and finishes with result 1 without showing anything.
  void Open(const std::string& player_name, bool finish_now = false);
  void Update(const scene::MenuInput& input);
  void Draw();
  void RequestClose() { close_request_ = true; }
  void RequestAbort() { abort_request_ = true; }
  void Reset();

  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  bool finished() const { return state_ == kFinished; }
  // The value index of a row (0 for rows without values).
  int32_t Value(int32_t row) const;
  int32_t MaxValue(int32_t row) const;
  int32_t MinValue(int32_t row) const;
  void SetValue(int32_t row, int32_t value);
  const std::string& room_name() const { return name_; }
  const std::string& room_comment() const { return comment_; }
  // The row texts as drawn (with the caret while typed).
  const std::string& name_shown() const { return name_shown_; }
  int32_t Selected() const { return list_.Selected(); }
  int32_t refusal() const { return refusal_; }
  const PlayerMatchHeader& header() const { return header_; }
  CMenuList& list() { return list_; }
  CMenuCursorPanel& panel() { return panel_; }
  CMenuItemVisual& visual() { return visual_; }

 private:
  void ApplyRules();
  void UpdateList(const scene::MenuInput& input);
  void OpenEntry(int32_t which);
  void StepEntry(int32_t which);
  void StartClose(int32_t pending);
  void StoreChoices();
  void ShowTexts();
  CMenuListRow* RowAt(int32_t row) const;

  PlayerMatchMenuParts parts_;
  netwidgets::MenuSounds& sounds_;
  int32_t language_ = 0;
  CMenuCursorPanel panel_;
  // Draws the rows over the panel's window (the panel keeps the notice).
  CMenuItemVisual visual_;
  mutable CMenuList list_;
  int32_t state_ = kIdle;
  int32_t result_ = kAborted;
  int32_t pending_ = kAborted;
  bool decided_ = false;
  bool close_request_ = false;
  bool abort_request_ = false;
  int32_t refusal_ = 0;
  int32_t refused_entry_ = 0;
  int32_t frames_ = 0;
  bool rows_entering_ = false;
  PlayerMatchHeader header_;
  std::string name_;
  std::string comment_;
  std::string name_shown_;
  std::string comment_shown_;
};

class PlayerMatchSearchMenu {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kInput = 4, kKeywordEntry = 5, kClosing = 6, kFinished = 8 };
  // 1 search, 2 cancelled, 3 closed by a request.
  enum Result : int32_t { kNone = 0, kSearch = 1, kCancelled = 2, kClosedByRequest = 3 };

  PlayerMatchSearchMenu(const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds,
                        CPlayerMatchSearchMenuResult& conditions);

  // Builds the rows with the remembered values and the saved keyword;
  // publish_now hands the remembered conditions on as a decided search at
  // once, without a frame of menu.
  void Open(bool publish_now = false);
  void Update(const scene::MenuInput& input);
  void Draw();
  void RequestClose() { close_request_ = true; }
  void Reset();

  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  bool finished() const { return state_ == kFinished; }
  int32_t Value(int32_t row) const;
  int32_t MaxValue(int32_t row) const;
  int32_t MinValue(int32_t row) const;
  void SetValue(int32_t row, int32_t value);
  // The keyword searched with (at most 31 bytes) and the one shown.
  const std::string& keyword() const { return keyword_; }
  const std::string& keyword_shown() const { return keyword_shown_; }
  const PlayerMatchHeader& header() const { return header_; }
  CMenuList& list() { return list_; }
  CMenuCursorPanel& panel() { return panel_; }
  CMenuItemVisual& visual() { return visual_; }

 private:
  void UpdateList(const scene::MenuInput& input);
  void StepKeyword();
  void StartClose(int32_t pending);
  void StoreChoices();
  CMenuListRow* RowAt(int32_t row) const;

  PlayerMatchMenuParts parts_;
  int32_t language_ = 0;
  CPlayerMatchSearchMenuResult& conditions_;
  CMenuCursorPanel panel_;
  // Draws the rows over the panel's window (the panel keeps the notice).
  CMenuItemVisual visual_;
  mutable CMenuList list_;
  int32_t state_ = kIdle;
  int32_t result_ = kNone;
  int32_t pending_ = kNone;
  bool close_request_ = false;
  int32_t frames_ = 0;
  bool rows_entering_ = false;
  PlayerMatchHeader header_;
  std::string keyword_;
  std::string keyword_text_;
  std::string keyword_shown_;
};

}  // namespace netmenu

// Public header of src/netmenu (namespace netmenu): the network menu's root
// menu, the first screen after the sign-in.
//
// `NetSubMenuScreen` is the screen itself: eight mode rows (row 2 opens a
// two-entry sub-list of its own), the help line of the row under the
// cursor and the notice bar's line; it answers with a result code once
// decided, or with cancel. `NetRootMenuFlow` runs it, asks the exit
// question, uploads the player's board data when a battle asked for it,
// watches the network while it runs, and ends with the result the menu's
// state machine acts on:
//
//   chosen kind  2  3  4  5  6  7        8   9   10  12 (leave)
//   result       3  4  5  6  7  8 (+blackout) 10  11  12  13
//
// 9 is never produced (kind 8 gives 10). A lost session, network or
// storefront (15, 16, 17) or a lobby join asked from outside the game (18)
// close the screen first and then end the flow with that result.
//
// The rows' plates come from the list sheet of the widget kit's resource
// set, their names and help lines from root_menu.csv and root_menu_info.csv;
// a sheet or table that did not load leaves the screen plain (a flat
// plate, an empty line), and the game goes on. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netmenu/network_menu.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/net_choice_windows.h"
#include "netwidgets/movers.h"
#include "scene/scene_step.h"

namespace online {
class CNetworkCommonDialog;
}
namespace netwidgets {
class CNetworkMenuResourceData;
class CNoticeBar;
struct IllustCharacterChoice;
class CPlayerBoardFollower;
class NetSheetPainter;
class NetworkMenuTextCells;
class NetworkText;
}  // namespace netwidgets

namespace save {
class CSaveDataNetwork;
}

namespace netmenu {

struct FirstEntryLevel;
class OnlineHistorySource;
class NetMenuRecordSource;

// Rows of the screen and their result codes (row 2 opens the sub-list:
// its entry 0 gives 4, entry 1 gives 3).
inline constexpr int32_t kRootRows = 8;
inline constexpr int32_t kRootSubRow = 2;
inline constexpr int32_t kRootSubEntries = 2;
inline constexpr int32_t kRootLeaveCode = 10;
int32_t RootRowResultCode(int32_t row);

// The flow's results (the menu state machine's choices).
enum : int32_t {
  kRootResultHandedOver = 2,
  kRootResultBlackout = 8,
  kRootResultLeave = 13,
  kRootResultOther = 14,
  kRootResultSessionLost = 15,
  kRootResultNetworkLost = 16,
  kRootResultStorefrontLost = 17,
  kRootResultLobbyJoin = 18,
};
// The result of a chosen kind (1 stays: 0; kinds outside the table 14).
int32_t RootResultOfKind(int32_t chosen_kind);

// Dialog messages of the root menu.
enum : int32_t {
  kMsgRootLeaveQuestion = 106,
  kMsgRootUploading = 125,
  kMsgRootUploadFailed = 166,
};
inline constexpr int32_t kRootQuestionLayer = 500;
inline constexpr int32_t kRootDialogLayer = 200;
inline constexpr int32_t kRootUploadNoticeFrames = 90;
// The opaque quad of result 8 hides the screen until the menu leaves.
inline constexpr int32_t kRootBlackoutLayer = 1000;
// The frames the rows take to slide in and out.
inline constexpr int32_t kRootSlideFrames = 7;

// What the network menu asks of the screen as it opens: whether the
// network can be used (negative: not; the three online rows are grey and
// answer with a message), and rows to act on as if decided, served in this
// order, a later one over an earlier: a row 0, b row 1, c row 2 with the
// sub-entry row_value (0 or 1), d row 2 with sub-entry 1. The screen clears
// the requests (e and f too) when it serves them.
struct SubMenuRequests {
  int32_t online_availability = 0;
  bool request_a = false;
  bool request_b = false;
  bool request_c = false;
  int32_t row_value = 0;
  bool request_e = false;
  bool request_d = false;
  bool request_f = false;
};

// Where the screen draws from: the widget kit's text engine, sheet painter
// and text cells, and the notice bar it shows its hint in (each may be
// null: that part is left out); the shared dialog its messages open in and
// the menu's requests (null: none); the first-entry level record and where
// the player's online history is read (null: nobody is asked).
class OwnPlayerBoard;

// The player's own character for network play, whose illustration the
// menus show beside their lists.
class MenuCharacterSource {
 public:
  virtual ~MenuCharacterSource() = default;
  // The character in force (the online select's choice).
  virtual int32_t CurrentCharacter() = 0;
  // The choice made afresh for the next match (the player's or the
  // computer's, a random one when neither is made); returns it.
  virtual int32_t PickForMatch() = 0;
};

struct NetRootMenuLook {
  netwidgets::NetworkText* text = nullptr;
  netwidgets::NetSheetPainter* sheets = nullptr;
  const netwidgets::NetworkMenuTextCells* cells = nullptr;
  netwidgets::CNoticeBar* notice = nullptr;
  online::CNetworkCommonDialog* dialog = nullptr;
  SubMenuRequests* requests = nullptr;
  FirstEntryLevel* first_entry = nullptr;
  OnlineHistorySource* history = nullptr;
  // Where the lobby's panel remembers its choices (null: for the run).
  save::CSaveDataNetwork* conditions = nullptr;
  // The player's own board the first face button opens from the main
  // list (null: the button does nothing).
  OwnPlayerBoard* own_board = nullptr;
  // The widget kit's resources, whose window parts the lobby's panel
  // makes its row cursors from (null: drawn without them).
  netwidgets::CNetworkMenuResourceData* resources = nullptr;
  // The illustration's character choice the flow asks for the player's
  // character in, and where that character is read (either null: the
  // flow asks for none).
  netwidgets::IllustCharacterChoice* illustration = nullptr;
  MenuCharacterSource* characters = nullptr;
  // The player's own card under the menu, laid out for the row under the
  // cursor, and the record it is filled from (either null: no card).
  netwidgets::CPlayerBoardFollower* own_card = nullptr;
  NetMenuRecordSource* own_record = nullptr;
};

// The messages the online rows answer with while the network is
// unavailable, and their layer.
inline constexpr int32_t kMsgRootOfflineRows[3] = {192, 168, 169};
inline constexpr int32_t kRootMessageLayer = 400;
inline constexpr uint32_t kRootGreyRow = 0xFF646464u;

class NetSubMenuScreen {
 public:
  enum State : int32_t {
    kIdle = 0,
    kMainList = 3,
    kSubList = 4,
    kMessage = 5,
    kFirstEntryChoice = 6,
    kPosted = 9,
    kClosing = 10,
    kClosed = 11,
  };
  enum ResultKind : int32_t { kNoResult = 0, kDecided = 1, kCancelled = 2 };

  NetSubMenuScreen(const NetRootMenuLook& look, netwidgets::MenuSounds& sounds) : look_(look), sounds_(sounds) {}

  // Opens on the main list with the rows sliding in (row and sub-list row
  // kept from the last visit), then serves the menu's requests.
  void Open();
  // Back on the main list on the same row (after a question or a window).
  void Restart();
  // One frame with the frame's input.
  void Update(const scene::MenuInput& input);
  void Draw() const;
  // Closes from the main list, the sub-list or a posted result: the rows
  // slide out, then the result is posted (again).
  void RequestClose();
  void Reset();

  int32_t state() const { return state_; }
  bool result_ready() const { return result_ready_; }
  int32_t result_kind() const { return result_kind_; }
  int32_t result_code() const { return result_code_; }
  void ClearResult() { result_ready_ = false; }
  int32_t row() const { return main_.Selected(); }
  int32_t sub_row() const { return sub_.Selected(); }
  // The request being served: 0 none, 1 row 0, 2 row 1, 3 and 4 row 2
  // with sub-entry 0 or 1.
  int32_t request() const { return request_; }
  bool OnlineRowsUnavailable() const { return look_.requests != nullptr && look_.requests->online_availability < 0; }
  const netwidgets::NetChoiceMenu4& choice_menu() const { return choice_; }

 private:
  void ApplyRequests();
  void UpdateMessage();
  void UpdateMainList(const scene::MenuInput& input);
  void UpdateSubList(const scene::MenuInput& input);
  // The first-entry choice before an online row: true when it opened.
  bool OpenChoiceIfNeeded();
  void UpdateChoiceMenu(const scene::MenuInput& input);
  void OpenSubList();
  void StartClose();
  void ShowNotice(int32_t kind);
  const char* RowName(int32_t row) const;
  const char* SubEntryName(int32_t entry) const;
  const char* HelpLine(int32_t row) const;

  NetRootMenuLook look_;
  netwidgets::MenuSounds& sounds_;
  netwidgets::CListCursor main_;
  netwidgets::CListCursor sub_;
  netwidgets::CDestinationMover slide_;
  int32_t state_ = kIdle;
  bool result_ready_ = false;
  int32_t result_kind_ = kNoResult;
  int32_t result_code_ = 0;
  int32_t pending_kind_ = kNoResult;
  int32_t pending_code_ = 0;
  bool close_request_ = false;
  // The frame the screen opened on reads no input: the press that opened
  // it is not taken twice.
  bool fresh_ = false;
  int32_t request_ = 0;
  // The first-entry choice and whether its level was confirmed.
  netwidgets::NetChoiceMenu4 choice_;
  bool choice_confirmed_ = false;
};

// The inner flow: the screen, the exit question and the board upload.
class NetSubMenuFlow {
 public:
  enum State : int32_t {
    kOff = 0,
    kMenu = 1,
    kOwnBoard = 2,
    kQuestion = 6,
    kUploadWait = 7,
    kUploadFailed = 8,
    kClosingDown = 9,
    kDone = 10,
  };

  NetSubMenuFlow(NetMenuOnline& online, const NetRootMenuLook& look, netwidgets::MenuSounds& sounds)
      : online_(online),
        screen_(look, sounds),
        sounds_(sounds),
        own_board_(look.own_board),
        illustration_(look.illustration),
        characters_(look.characters),
        own_card_(look.own_card),
        own_record_(look.own_record) {}

  // upload_requested: a battle's character select asked for the player's
  // board data to be uploaded first (the menu opens on its notice).
  void Start(bool upload_requested);
  void Step(const scene::MenuInput& input);
  void Draw() const;
  void Reset();

  int32_t state() const { return state_; }
  int32_t chosen_kind() const { return chosen_kind_; }
  void RequestLeave() { leave_request_ = true; }
  bool leave_requested() const { return leave_request_; }
  NetSubMenuScreen& screen() { return screen_; }
  const NetSubMenuScreen& screen() const { return screen_; }

 private:
  void BackToMenu();
  void AskExit();
  void StartUpload();
  void Close(int32_t kind);
  // The illustration asked for the player's character (force: swapped in
  // again even when it is the one shown).
  void RequestPlayerIllustration(bool force);
  // The own card slides in for the row under the cursor; it slides away
  // when the menu closes or a screen over it opens.
  void StartOwnCard();
  void CloseOwnCard();

  NetMenuOnline& online_;
  NetSubMenuScreen screen_;
  netwidgets::MenuSounds& sounds_;
  OwnPlayerBoard* own_board_;
  netwidgets::IllustCharacterChoice* illustration_;
  MenuCharacterSource* characters_;
  netwidgets::CPlayerBoardFollower* own_card_;
  NetMenuRecordSource* own_record_;
  int32_t state_ = kOff;
  int32_t chosen_kind_ = 1;
  int32_t close_kind_ = 1;
  bool leave_request_ = false;
  // The upload's notice is waited for once the request has ended.
  bool upload_ended_ = false;
};

class NetRootMenuFlow {
 public:
  enum State : int32_t { kOff = 0, kRunning = 1, kClosing = 2, kHandingBack = 3, kFinished = 4 };

  NetRootMenuFlow(NetMenuOnline& online, const NetRootMenuLook& look, netwidgets::MenuSounds& sounds)
      : online_(online), inner_(online, look, sounds) {}

  void Start(bool upload_requested);
  // One frame: false once the flow has its result (and when it is off).
  bool Update(const scene::MenuInput& input);
  void Draw() const;
  void Reset();

  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  bool blackout() const { return blackout_; }
  NetSubMenuFlow& inner() { return inner_; }
  const NetSubMenuFlow& inner() const { return inner_; }

 private:
  // The first loss word or outside join that holds: its result, else 0.
  int32_t WatchResult();
  void HandBack();

  NetMenuOnline& online_;
  NetSubMenuFlow inner_;
  int32_t state_ = kOff;
  int32_t result_ = 0;
  int32_t pending_result_ = 0;
  bool blackout_ = false;
};

}  // namespace netmenu

// Public header of src/online (namespace online): the shared network
// dialog every online screen shows its messages through.
//
// A screen opens a message by its number, a row of the dialog table
// "grpdat/Network/csv/dialog.csv" (196 rows: default choice id, dialog type
// name, key-guide name, two message lines; key-guide texts come from
// "grpdat/Network/csv/dialog_key.csv", 25 rows). Only one message is shown
// at a time: opening another replaces it. The screen that opened it ticks
// and draws it every frame, reads the answer and closes it; the 16-bit
// serial tells it whether the dialog still shown is the one it opened
// (serials skip 0, which means "none").
//
// CCompatibleDialog is the one interface over the two presentations: the
// scene framework's message window (a fresh one at each opening, taking the
// player's answer) or the screen-side notice (the lines slide in from the
// right edge, hold and slide out, taking no input; online/
// screen_side_dialog.h). The shared dialog shows its messages in the
// presentation its owner last chose: the notice where nobody can answer a
// window (over a battle). Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "online/screen_side_dialog.h"
#include "scene/scene_dlg.h"

namespace netwidgets {
class NetworkText;
}

namespace online {

// The dialog types of the table's second column.
enum : int32_t {
  eDlgType_Ok = 0,
  eDlgType_Cancel = 1,
  eDlgType_YesNo = 2,
  eDlgType_OkCancel = 3,
  eDlgType_NoMenu = 4,
  eDlgType_Manual = 5,
};

inline constexpr int32_t kNetDialogMessageCount = 196;
inline constexpr int32_t kNetDialogCustomMessage = 196;
inline constexpr int32_t kNetDialogColumns = 5;
inline constexpr int32_t kNetDialogKeyCount = 25;
inline constexpr const char* kNetDialogTablePath = "grpdat/Network/csv/dialog.csv";
inline constexpr const char* kNetDialogKeyPath = "grpdat/Network/csv/dialog_key.csv";

// A type name's value; any other text is eDlgType_OkCancel.
int32_t NetDialogTypeFromName(const char* name);
// A key-guide name's index into the key table; -1 for none or unknown.
int32_t NetDialogKeyIndexFromName(const char* name);
// The scene message dialog kind of a dialog type; -1 for a type outside 0..5.
int32_t NetDialogMessageKind(int32_t type);

// Where a notice's first line lies: its top plus 50.
inline constexpr int32_t kNetNoticeTop = 96;

// The messages of the network screens, as a message window (kind 0: a
// fresh scene message dialog at each opening, laid out by the network
// dialog type) or as a screen-side notice (kind 1: held by the type).
class CCompatibleDialog {
 public:
  CCompatibleDialog() = default;
  virtual ~CCompatibleDialog() = default;
  CCompatibleDialog(const CCompatibleDialog&) = delete;
  CCompatibleDialog& operator=(const CCompatibleDialog&) = delete;

  // Replaces the window: kind from the type, the lines (count < 0 adds the
  // one text wrapped), the key-guide caption (null: none), the cursor on
  // the default choice id, the controller that answers (-1 the first four,
  // below -1 none, n only n; type 4 takes no input), the input level (above
  // 0: a level of the input-lock stack) and the layer. Starts its opening.
  void Open(int32_t type, const char* caption, int32_t count, const std::string* lines, int32_t default_choice,
            int32_t controller, int32_t input_level, int32_t layer);
  // The notice instead (the window deleted): count lines (below 1 nothing
  // new is shown: a notice already running goes on) from top, held by the
  // type (90 frames; type 4 and unknown types until closed).
  void OpenNotice(int32_t type, int32_t top, int32_t count, const std::string* lines, int32_t layer);
  // Deletes the window and clears the notice; kind -1, type 0, flags and
  // frames 0.
  void Reset();
  CScreenSideDialog& notice() { return notice_; }
  const CScreenSideDialog& notice() const { return notice_; }
  scene::CSceneMessageDlg* window() { return window_.get(); }
  const scene::CSceneMessageDlg* window() const { return window_.get(); }

  int32_t kind = -1;  // -1 nothing open, 0 a message window, 1 a notice
  int32_t type = 0;
  uint8_t active = 0;
  uint8_t close_requested = 0;
  int32_t frame_counter = 0;

 private:
  std::unique_ptr<scene::CSceneMessageDlg> window_;
  CScreenSideDialog notice_;
};

// How the shared dialog shows the messages it opens.
enum class NetDialogPresentation : int32_t { kWindow = 0, kNotice = 1 };

class CNetworkCommonDialog {
 public:
  CNetworkCommonDialog() = default;
  virtual ~CNetworkCommonDialog() = default;
  CNetworkCommonDialog(const CNetworkCommonDialog&) = delete;
  CNetworkCommonDialog& operator=(const CNetworkCommonDialog&) = delete;

  // The tables through the game-file layer: false (all texts empty) when
  // the file cannot be read. A dialog table of any row count but 196 keeps
  // nothing.
  bool NetDialogTable_Load(const char* path = kNetDialogTablePath);
  bool NetDialogKeys_Load(const char* path = kNetDialogKeyPath);
  void NetDialogTable_LoadText(const char* text, uint32_t length);
  void NetDialogKeys_LoadText(const char* text, uint32_t length);
  void NetDialogTable_Release();
  void NetDialogKeys_Release();

  // Opens the message (1..195) and returns its serial; the message already
  // shown keeps its serial and its fade.
  uint16_t Open(int32_t message, int32_t layer, int32_t input_level);
  // A one-line message of the caller's; keyIndex is only recorded. The
  // window reads the first pad, at the input level when above 0.
  uint16_t OpenCustom(int32_t type, const char* text, int32_t key_index, int32_t default_choice, int32_t input_level,
                      int32_t layer);
  void Close();
  // Before any dialog is open (start-up, language reload): serials from 0.
  void Reset();
  void SetLayer(int32_t layer);

  bool IsCurrent(uint16_t serial) const { return serial != 0 && serial == current_serial_; }
  bool IsActive() const { return dialog_.active != 0; }
  // The window's negative answer (a notice is never cancelled).
  bool IsCancelled() const;
  // The window's fade has reached 255; the notice holds.
  bool IsFullyOpen() const;
  // One frame: true while the open window has no answer, or while the
  // notice slides or holds.
  bool Tick();
  // Asks the open window to close with its fade; the notice slides out.
  void BeginClose();
  // For dialogs that close by themselves: true while they must be waited
  // for (at least min_frames ticked frames, then the closing fade or the
  // slide-out).
  bool StepWait(int32_t min_frames);
  void Draw();

  // The controller that drives the menus (-1: any of the first four).
  void set_controller(int32_t controller) { controller_ = controller; }
  // The presentation of the messages opened from now on (the one shown
  // keeps its own); the network text notices are drawn with (null: a
  // notice runs undrawn).
  void set_presentation(NetDialogPresentation presentation) { presentation_ = presentation; }
  NetDialogPresentation presentation() const { return presentation_; }
  void set_notice_text(netwidgets::NetworkText* text) { notice_text_ = text; }

  int32_t current_message() const { return current_message_; }
  uint16_t current_serial() const { return current_serial_; }
  int32_t layer() const { return layer_; }
  int32_t key_index() const { return key_index_; }
  const std::string& message_text(int32_t message, int32_t column) const;
  const std::string& key_text(int32_t index) const;
  CCompatibleDialog& dialog() { return dialog_; }
  scene::CSceneMessageDlg* window() { return dialog_.window(); }

 private:
  void ClearWrapper();
  uint16_t NextSerial();

  CCompatibleDialog dialog_;
  std::string messages_[kNetDialogMessageCount][kNetDialogColumns];
  std::string key_texts_[kNetDialogKeyCount];
  int32_t current_message_ = 0;
  int32_t layer_ = 0;
  int32_t key_index_ = -1;
  uint16_t serial_counter_ = 0;
  uint16_t current_serial_ = 0;
  int32_t controller_ = -1;
  NetDialogPresentation presentation_ = NetDialogPresentation::kWindow;
  netwidgets::NetworkText* notice_text_ = nullptr;
};

}  // namespace online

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
// CCompatibleDialog is the wrapper that owns the scene framework's message
// window for it (the message-window presentation; the network menus' notice
// presentation is theirs). Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scene/scene_dlg.h"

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

// The message window of the network screens: a fresh scene message dialog
// at each opening, laid out by the network dialog type.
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
  // Deletes the window; kind -1, type 0, flags and frames 0.
  void Reset();
  scene::CSceneMessageDlg* window() { return window_.get(); }
  const scene::CSceneMessageDlg* window() const { return window_.get(); }

  int32_t kind = -1;  // -1 nothing open, 0 a message window is open
  int32_t type = 0;
  uint8_t active = 0;
  uint8_t close_requested = 0;
  int32_t frame_counter = 0;

 private:
  std::unique_ptr<scene::CSceneMessageDlg> window_;
};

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
  // A one-line message of the caller's; keyIndex is only recorded.
  uint16_t OpenCustom(int32_t type, const char* text, int32_t key_index, int32_t default_choice, int32_t reserved,
                      int32_t layer);
  void Close();
  // Before any dialog is open (start-up, language reload): serials from 0.
  void Reset();
  void SetLayer(int32_t layer);

  bool IsCurrent(uint16_t serial) const { return serial != 0 && serial == current_serial_; }
  bool IsActive() const { return dialog_.active != 0; }
  bool IsCancelled() const;
  bool IsFullyOpen() const;
  // One frame: true while the open window has no answer.
  bool Tick();
  // Asks the open window to close with its fade.
  void BeginClose();
  // For dialogs that close by themselves: true while they must be waited
  // for (at least min_frames ticked frames, then the closing fade).
  bool StepWait(int32_t min_frames);
  void Draw();

  // The controller that drives the menus (-1: any of the first four).
  void set_controller(int32_t controller) { controller_ = controller; }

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
};

}  // namespace online

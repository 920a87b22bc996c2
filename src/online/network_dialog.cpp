/*
 * Shows one online message at a time, either as a window that takes an answer or as a sliding
 * notice that takes none. Cells of two CSV tables are copied into strings; Open turns a row into a
 * type, a caption, a default choice and up to two lines, while OpenCustom takes them from its
 * caller. Both first clear what was shown, then set the kind that the per-frame methods branch on.
 * Tick moves the presentation on and counts its frames, and StepWait relies on that count, so a
 * self-closing dialog needs both calls. Load the tables before Open: an empty row gives
 * eDlgType_OkCancel and no lines.
 */
#include "online/network_dialog.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/csv_table.h"
#include "core/game_file.h"

namespace online {

namespace {

// The text getters return references, so their out-of-range answer needs a string that outlives
// the call.
const std::string kEmpty;

struct NamedValue {
  const char* name;
  int32_t value;
};

constexpr NamedValue kTypeNames[] = {
    {"eDlgType_Ok", eDlgType_Ok},         {"eDlgType_Cancel", eDlgType_Cancel},
    {"eDlgType_YesNo", eDlgType_YesNo},   {"eDlgType_OkCancel", eDlgType_OkCancel},
    {"eDlgType_NoMenu", eDlgType_NoMenu}, {"eDlgType_Manual", eDlgType_Manual},
};

// The values are rows of the key-text table, not positions in this list, which is why they jump
// from 7 to 15.
constexpr NamedValue kKeyNames[] = {
    {"KEY_TEXT_NONE", -1},         {"KEY_TEXT_MOVE_ON", 0},        {"KEY_TEXT_MOVE_V", 1},
    {"KEY_TEXT_MOVE_H", 2},        {"KEY_TEXT_RANKING", 3},        {"KEY_TEXT_OK", 4},
    {"KEY_TEXT_CANCEL", 5},        {"KEY_TEXT_ROOM", 6},           {"KEY_TEXT_RANKING2", 7},
    {"KEY_TEXT_SEARCH_NO_HIT", 15}, {"KEY_TEXT_SEARCH_NO_HIT_NO_OK", 16},
};

// Column numbers of a dialog table row.
constexpr int32_t kColumnChoice = 0;
constexpr int32_t kColumnType = 1;
constexpr int32_t kColumnKey = 2;
constexpr int32_t kColumnLine1 = 3;
constexpr int32_t kColumnLine2 = 4;

bool ReadWhole(const char* path, std::vector<uint8_t>* image) {
  return path != nullptr && core::ReadGameFileWhole(path, image);
}

}  // namespace

// The match is exact and case-sensitive, so an empty or misspelt cell also ends in the default.
int32_t NetDialogTypeFromName(const char* name) {
  if (name != nullptr) {
    for (const NamedValue& t : kTypeNames) {
      if (std::strcmp(name, t.name) == 0) return t.value;
    }
  }
  return eDlgType_OkCancel;
}

int32_t NetDialogKeyIndexFromName(const char* name) {
  if (name != nullptr) {
    for (const NamedValue& k : kKeyNames) {
      if (std::strcmp(name, k.name) == 0) return k.value;
    }
  }
  return -1;
}

int32_t NetDialogMessageKind(int32_t type) {
  switch (type) {
    case eDlgType_Ok: return scene::kDlgOk;
    case eDlgType_Cancel: return scene::kDlgClosableMessage;
    case eDlgType_YesNo: return scene::kDlgYesNo;
    case eDlgType_OkCancel: return scene::kDlgAcceptCancel;
    case eDlgType_NoMenu: return scene::kDlgMessageOnly;
    case eDlgType_Manual: return scene::kDlgCustomChoices;
    default: return -1;
  }
}

// ---- CCompatibleDialog ----

void CCompatibleDialog::Open(int32_t new_type, const char* caption, int32_t count, const std::string* lines,
                             int32_t default_choice, int32_t controller, int32_t input_level, int32_t layer) {
  window_.reset();
  close_requested = 0;
  type = new_type;
  window_ = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg& w = *window_;
  const int32_t message_kind = NetDialogMessageKind(new_type);
  // A type outside 0..5 maps to -1 and skips this call, but the window still gets its text and
  // opens.
  if (message_kind >= 0) w.Open(message_kind, 1);
  if (count < 0) {
    // A negative count means a single text, so only lines[0] is read.
    if (lines != nullptr) w.AddMessage(lines[0].c_str(), -1);
  } else {
    for (int32_t i = 0; i < count && lines != nullptr; ++i) w.AddMessageLine(lines[i].c_str(), -1);
  }
  w.CopyText(caption);
  w.SelectById(default_choice);
  // Input starts with no pad, and pads are then added one by one; eDlgType_NoMenu and a controller
  // below -1 leave it that way.
  w.SetInputSource(0, -1);
  if (new_type != eDlgType_NoMenu) {
    if (controller == -1) {
      for (int32_t pad = 0; pad < 4; ++pad) w.SetInputSource(0, pad);
    } else if (controller >= 0) {
      w.SetInputSource(0, controller);
    }
  }
  w.SetPriority(layer);
  if (input_level > 0) w.AcquireInputLock(input_level);
  w.BeginOpen();
}

void CCompatibleDialog::OpenNotice(int32_t new_type, int32_t top, int32_t count, const std::string* lines,
                                   int32_t layer) {
  window_.reset();
  close_requested = 0;
  type = new_type;
  if (count < 1 || lines == nullptr) return;
  // The lines are copied into a vector, so the caller may pass a local array, as
  // CNetworkCommonDialog::Open does.
  notice_.Open(top, std::vector<std::string>(lines, lines + count), ScreenSideHoldFrames(new_type), layer);
}

void CCompatibleDialog::Reset() {
  window_.reset();
  notice_.Clear();
  kind = -1;
  type = 0;
  active = 0;
  close_requested = 0;
  frame_counter = 0;
}

// ---- CNetworkCommonDialog ----

void CNetworkCommonDialog::NetDialogTable_LoadText(const char* text, uint32_t length) {
  // Clearing comes first, so a null text or a refused table leaves empty cells, not those of the
  // table before.
  NetDialogTable_Release();
  if (text == nullptr) return;
  const core::CCsvTable table(text, length);
  // A table of another size is another game's or a broken one: showing its
  // rows under our message numbers would put the wrong words on screen.
  if (table.GetRowCount() != static_cast<uint32_t>(kNetDialogMessageCount)) return;
  for (int32_t row = 0; row < kNetDialogMessageCount; ++row) {
    for (int32_t column = 0; column < kNetDialogColumns; ++column) {
      // GetCell takes the column first, the reverse of messages_. The cell is copied because the
      // parsed table ends with this function.
      const char* cell = table.GetCell(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
      messages_[row][column] = cell != nullptr ? cell : "";
    }
  }
}

void CNetworkCommonDialog::NetDialogKeys_LoadText(const char* text, uint32_t length) {
  NetDialogKeys_Release();
  if (text == nullptr) return;
  const core::CCsvTable table(text, length);
  for (int32_t row = 0; row < kNetDialogKeyCount; ++row) {
    // Unlike the dialog table, this one is not checked for its row count; a null cell becomes an
    // empty text.
    const char* cell = table.GetCell(0, static_cast<uint32_t>(row));
    key_texts_[row] = cell != nullptr ? cell : "";
  }
}

bool CNetworkCommonDialog::NetDialogTable_Load(const char* path) {
  std::vector<uint8_t> image;
  if (!ReadWhole(path, &image)) {
    NetDialogTable_Release();
    return false;
  }
  NetDialogTable_LoadText(reinterpret_cast<const char*>(image.data()), static_cast<uint32_t>(image.size()));
  // True says only that the file was read: a table of 195 rows also gets here, with every text
  // left empty.
  return true;
}

bool CNetworkCommonDialog::NetDialogKeys_Load(const char* path) {
  std::vector<uint8_t> image;
  if (!ReadWhole(path, &image)) {
    NetDialogKeys_Release();
    return false;
  }
  NetDialogKeys_LoadText(reinterpret_cast<const char*>(image.data()), static_cast<uint32_t>(image.size()));
  return true;
}

void CNetworkCommonDialog::NetDialogTable_Release() {
  for (auto& row : messages_) {
    for (std::string& cell : row) cell.clear();
  }
}

void CNetworkCommonDialog::NetDialogKeys_Release() {
  for (std::string& text : key_texts_) text.clear();
}

const std::string& CNetworkCommonDialog::message_text(int32_t message, int32_t column) const {
  if (message < 0 || message >= kNetDialogMessageCount || column < 0 || column >= kNetDialogColumns) return kEmpty;
  return messages_[message][column];
}

const std::string& CNetworkCommonDialog::key_text(int32_t index) const {
  if (index < 0 || index >= kNetDialogKeyCount) return kEmpty;
  return key_texts_[index];
}

void CNetworkCommonDialog::ClearWrapper() {
  dialog_.Reset();
  key_index_ = -1;
}

uint16_t CNetworkCommonDialog::NextSerial() {
  ++serial_counter_;
  // After 65535 the counter wraps to 0, which IsCurrent takes as no dialog, so 1 comes next.
  if (serial_counter_ == 0) serial_counter_ = 1;
  return serial_counter_;
}

uint16_t CNetworkCommonDialog::Open(int32_t message, int32_t layer, int32_t input_level) {
  // An answer or a finished notice does not clear current_message_, so the same message opens
  // again only after Close. Message 0 matches the closed state and opens nothing.
  if (message == current_message_) return current_serial_;
  Close();
  ClearWrapper();
  layer_ = layer;
  current_message_ = message;
  current_serial_ = NextSerial();
  const int32_t type = NetDialogTypeFromName(message_text(message, kColumnType).c_str());
  key_index_ = NetDialogKeyIndexFromName(message_text(message, kColumnKey).c_str());
  // atoi gives 0 for an empty or non-numeric cell, so choice id 0 is then the default.
  const int32_t default_choice = std::atoi(message_text(message, kColumnChoice).c_str());
  std::string lines[2];
  int32_t count = 0;
  for (int32_t column : {kColumnLine1, kColumnLine2}) {
    const std::string& line = message_text(message, column);
    // The first empty line ends the text: a row with only its second line filled shows neither.
    if (line.empty()) break;
    lines[count++] = line;
  }
  // This must follow the clearing above, which sets active and the frame count to 0.
  dialog_.active = 1;
  dialog_.frame_counter = 0;
  if (presentation_ == NetDialogPresentation::kNotice) {
    dialog_.kind = 1;
    dialog_.OpenNotice(type, kNetNoticeTop, count, lines, layer);
    return current_serial_;
  }
  dialog_.kind = 0;
  const char* caption = key_index_ >= 0 ? key_text(key_index_).c_str() : nullptr;
  dialog_.Open(type, caption, count, lines, default_choice, controller_, input_level, layer);
  return current_serial_;
}

uint16_t CNetworkCommonDialog::OpenCustom(int32_t type, const char* text, int32_t key_index, int32_t default_choice,
                                          int32_t input_level, int32_t layer) {
  // There is no check for a repeat here: each call replaces what is shown and takes a new serial,
  // even for the same text.
  Close();
  current_serial_ = NextSerial();
  // Table rows end at 195, so 196 marks a custom message without matching one of them.
  current_message_ = kNetDialogCustomMessage;
  key_index_ = key_index;
  layer_ = layer;
  dialog_.active = 1;
  dialog_.frame_counter = 0;
  const std::string line = text != nullptr ? text : "";
  if (presentation_ == NetDialogPresentation::kNotice) {
    dialog_.kind = 1;
    dialog_.OpenNotice(type, kNetNoticeTop, 1, &line, layer);
    return current_serial_;
  }
  dialog_.kind = 0;
  // The count of -1 adds the text as one wrapped message, and controller 0 is passed in place of
  // controller_.
  dialog_.Open(type, nullptr, -1, &line, default_choice, 0, input_level, layer);
  return current_serial_;
}

void CNetworkCommonDialog::Close() {
  dialog_.Reset();
  // current_serial_ is kept, so IsCurrent still answers true for the closed dialog's serial until
  // another opens.
  current_message_ = 0;
}

void CNetworkCommonDialog::Reset() {
  ClearWrapper();
  current_message_ = 0;
  // Numbering starts again at 1, so a serial held from before could match a new dialog; hence no
  // dialog may be in use.
  serial_counter_ = 0;
  current_serial_ = 0;
}

void CNetworkCommonDialog::SetLayer(int32_t layer) {
  layer_ = layer;
  if (scene::CSceneMessageDlg* w = dialog_.window()) w->SetPriority(layer);
  dialog_.notice().set_layer(layer);
}

bool CNetworkCommonDialog::IsCancelled() const {
  // The scene framework's negative result is the player's cancel (or "no").
  const scene::CSceneMessageDlg* w = dialog_.window();
  // The window outlives its answer until Close, so this can still be asked after Tick has returned
  // false.
  return dialog_.kind == 0 && w != nullptr && w->result == scene::kDlgResultNegative;
}

bool CNetworkCommonDialog::IsFullyOpen() const {
  if (dialog_.kind == 1) return dialog_.active != 0 && dialog_.notice().state() == CScreenSideDialog::kHolding;
  const scene::CSceneMessageDlg* w = dialog_.window();
  return dialog_.active != 0 && dialog_.kind == 0 && w != nullptr && w->fade_alpha >= 255;
}

bool CNetworkCommonDialog::Tick() {
  if (dialog_.kind == 1) {
    ++dialog_.frame_counter;
    if (dialog_.notice().Update()) return true;
    dialog_.active = 0;
    return false;
  }
  scene::CSceneMessageDlg* w = dialog_.window();
  if (dialog_.kind == 0 && w != nullptr) {
    w->Update();
    ++dialog_.frame_counter;
    // The answer is looked at after Update, so Tick returns false in the very frame the player
    // gives it.
    if (w->result == scene::kDlgResultNone) return true;
  }
  dialog_.active = 0;
  return false;
}

void CNetworkCommonDialog::BeginClose() {
  if (dialog_.kind == 1) {
    dialog_.notice().Close();
    dialog_.close_requested = 1;
    return;
  }
  scene::CSceneMessageDlg* w = dialog_.window();
  if (w == nullptr) return;
  // The request is noted only if the window accepts it; otherwise StepWait may try again.
  if (w->Close(false)) dialog_.close_requested = 1;
}

bool CNetworkCommonDialog::StepWait(int32_t min_frames) {
  if (dialog_.kind == 1) {
    // Only Tick raises the count. With min_frames 60, the wait goes on through counts 0 to 59 and
    // the closing starts at 60.
    if (dialog_.frame_counter < min_frames) return true;
    if (dialog_.close_requested == 0) BeginClose();
    if (!dialog_.notice().finished()) return true;
    dialog_.active = 0;
    Close();
    return false;
  }
  scene::CSceneMessageDlg* w = dialog_.window();
  // With nothing open the wait ends at once, so a caller looping on true cannot hang.
  if (dialog_.kind != 0 || w == nullptr) {
    dialog_.active = 0;
    Close();
    return false;
  }
  if (dialog_.frame_counter < min_frames) return true;
  // A window still opening refuses the close; it is asked again next frame.
  if (dialog_.close_requested == 0 && w->state == scene::kDlgOpen) BeginClose();
  // Closing is over when the window is idle; only then does Close delete it, so the fade is seen
  // to its end.
  if (w->state != scene::kDlgIdle) return true;
  dialog_.active = 0;
  Close();
  return false;
}

void CNetworkCommonDialog::Draw() {
  if (dialog_.kind == 1) {
    dialog_.notice().Draw(notice_text_);
    return;
  }
  if (scene::CSceneMessageDlg* w = dialog_.window()) w->Draw();
}

}  // namespace online

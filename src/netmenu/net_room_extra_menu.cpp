/*
 * Runs a room screen's pop-up menu and the windows it opens: the member list with its removal and
 * hand-over questions, the read-only settings page and the settings editor. Once a frame
 * RoomExtraMenu::Update hands the pad to one place alone: an open window first, then the leave
 * question, then the item list. A window's answer travels back through result_ and chosen_, which
 * GetChosenAction turns into an action for the room screen. Questions go through one
 * RoomExtraDialogs object shared by the menu and its member window. The windows grow and shrink by
 * RoomZoomWindow and take input only while it is kOpen.
 */
#include "netmenu/net_room_extra_menu.h"

#include <cstring>
#include <optional>

#include "netmenu/net_draw_bits.h"
#include "netmenu/net_menu_worker.h"
#include "netmenu/net_player_match_menus.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_widget_set.h"
#include "online/network_dialog.h"
#include "online/room_settings.h"

namespace netmenu {
namespace {

constexpr int32_t kExtraSoundMove = 150;
constexpr int32_t kExtraSoundDecide = 156;
constexpr int32_t kExtraSoundBack = 143;
constexpr int32_t kExtraItemPitch = 32;
// The member window's rows and where it stands.
constexpr int32_t kExtraMemberTarget = 306;
constexpr int32_t kExtraMemberTop = 207;
constexpr int32_t kExtraMemberCompactTarget = 178;
constexpr int32_t kExtraMemberCompactTop = 271;
constexpr uint32_t kExtraGrey = 0xff808080u;
constexpr uint32_t kExtraWhite = 0xffffffffu;
// Marks the player's own line in the member list; other members are white and empty places grey.
constexpr uint32_t kExtraOwnYellow = 0xffffe040u;
constexpr uint32_t kExtraBand = 0xc0101828u;
constexpr uint32_t kExtraCursorBar = 0x803060c0u;
// old_key.csv rows: the menu's and the member windows' key guides.
constexpr int32_t kExtraGuideMenu = 12;
constexpr int32_t kExtraGuideMemberList = 13;
constexpr int32_t kExtraGuideMemberActions = 14;
// With this bit in the entry flags an owner gets no owner's items: RoomExtraHiddenItems treats it
// as a guest.
constexpr uint32_t kExtraEntryFlagNoDefaults = 0x20;
// The room setting window: where it stands, its rows and its texts'
// tables and rows.
constexpr int32_t kSettingTarget = 544;
// Again 360 less half the target: 360 - 544 / 2 = 88, and 191 for the compact 338.
constexpr int32_t kSettingTop = 88;
constexpr int32_t kSettingCompactTarget = 338;
constexpr int32_t kSettingCompactTop = 191;
constexpr int32_t kSettingLayer = 1116;
// Row i of the read-only window stands at 96 + 40 * i, so index 13 is at 616, still inside a frame
// that ends at 88 + 544 = 632. Another row would need a smaller pitch or a taller frame.
constexpr int32_t kSettingRowsTop = 96;
constexpr int32_t kSettingRowPitch = 40;
constexpr int32_t kSettingLabelX = 365;
constexpr int32_t kSettingValueRight = 915;
constexpr int32_t kSettingTitleRow = 11;   // player_match.csv
constexpr int32_t kSettingRoomRow = 53;    // player_match.csv: "Room"
constexpr int32_t kSettingGuideRow = 13;   // old_key.csv
constexpr uint32_t kSettingFrame = 0xe0182440u;
constexpr uint32_t kSettingTitleColour = 0xffffe860u;

}  // namespace

// ---------------------------------------------------------------- zoom

void RoomZoomWindow::Open() {
  // Target and top are not touched here; the callers set them right after, before the first Update
  // divides the target into steps.
  if (state != kClosed) return;
  state = kOpening;
  extent = 0;
  scale = 0.0f;
}

// Extent keeps its value while scale jumps to 1, so a window closed halfway through opening gets
// to kClosed in fewer frames than a fully open one.
void RoomZoomWindow::BeginClose() {
  if (state == kClosed) return;
  state = kClosing;
  scale = 1.0f;
}

// Skips the shrinking; for a window that has to be gone within this frame.
void RoomZoomWindow::CloseAtOnce() {
  state = kClosed;
  extent = 0;
}

// Moves a tenth of the target a frame, rounded down, so opening mostly takes eleven frames: 544
// gives steps of 54, ten of them reach 540 and the eleventh passes 544 and is cut back to it. A
// target from 1 to 9 would give a step of 0 and the window would never finish opening.
int32_t RoomZoomWindow::Update() {
  const int32_t step = target / 10;
  if (state == kOpening) {
    extent += step;
    scale += 0.1f;
    if (extent >= target) {
      state = kOpen;
      extent = target;
      scale = 1.0f;
    }
  } else if (state == kClosing) {
    extent -= step;
    scale -= 0.1f;
    // Tests below zero, not at zero: from 544 ten steps leave 4 and the eleventh goes to -50 and
    // closes. An extent of exactly 0 lasts one more frame.
    if (extent < 0) {
      extent = 0;
      state = kClosed;
      scale = 0.0f;
    }
  }
  return step;
}

// ---------------------------------------------------------------- dialogs

void SharedRoomDialogs::Open(int32_t message) { serial_ = dialog_.Open(message, layer_, input_level_); }

void SharedRoomDialogs::Ask(const std::string& text) {
  // "No" (the negative choice, id 1) under the cursor: taking a player out
  // of the room is not what a stray decide should do.
  serial_ = dialog_.OpenCustom(online::eDlgType_YesNo, text.c_str(), -1, 1, input_level_, layer_);
}

// Gives 0 while the dialog is up, 1 when it was accepted and 2 when it was cancelled. The dialog
// object is shared, so serial_ tells whether the one on it is still ours; if another has taken its
// place the answer is 2, and nobody's question is taken for a yes.
int32_t SharedRoomDialogs::Tick() {
  if (!dialog_.IsCurrent(serial_)) return 2;
  if (dialog_.Tick()) return 0;
  return dialog_.IsCancelled() ? 2 : 1;
}

// Closes only a dialog that is still ours, so a late call cannot take down one opened by somebody
// else. Serial_ is dropped either way.
void SharedRoomDialogs::Close() {
  if (dialog_.IsCurrent(serial_)) dialog_.Close();
  serial_ = 0;
}

void SharedRoomDialogs::Draw() {
  if (dialog_.IsCurrent(serial_)) dialog_.Draw();
}

std::string RoomKickQuestion(const char* before, const std::string& name, const char* after) {
  // The persona name as the room carries it, at most 20 characters.
  std::string text = before != nullptr ? before : "";
  // Only the name is cut; the table's texts before and after it go in whole, and a null one counts
  // as empty.
  text += name.substr(0, 20);
  text += after != nullptr ? after : "";
  return text;
}

// ---------------------------------------------------------------- member window

void RoomMemberWindow::Reset() {
  zoom_ = RoomZoomWindow();
  kind_ = kNone;
  row_ = 0;
  result_ = kNoResult;
  kick_state_ = kKickIdle;
  kick_confirmed_ = false;
  target_slot_ = -1;
  target_id_ = 0;
}

// Does nothing unless fully closed, so a window still shrinking cannot be reopened with another
// kind halfway. The plain list shows no cursor.
void RoomMemberWindow::Open(int32_t kind, bool compact) {
  if (zoom_.state != RoomZoomWindow::kClosed) return;
  kind_ = kind;
  compact_ = compact;
  zoom_.Open();
  zoom_.target = compact ? kExtraMemberCompactTarget : kExtraMemberTarget;
  zoom_.top = compact ? kExtraMemberCompactTop : kExtraMemberTop;
  cursor_shown_ = kind != kListOnly;
  row_ = 0;
  result_ = kNoResult;
  kick_state_ = kKickIdle;
}

// Starts the closing and takes the question down with it. The dialog must go before kick_state_
// turns idle: after that StepKick no longer runs and nothing here would close it.
void RoomMemberWindow::ForceClose() {
  if (zoom_.state == RoomZoomWindow::kClosed) return;
  zoom_.state = RoomZoomWindow::kClosing;
  zoom_.scale = 1.0f;
  if (dialogs_ != nullptr && dialog_open()) dialogs_->Close();
  kick_state_ = kKickIdle;
}

// Wraps at the window's last row, not at the last member, then walks on over the empty rows. With
// 3 members, up from row 0 goes to the last row and on up to row 2; down from row 2 runs through
// the empty rows to row 0. Returns whether the cursor ended elsewhere, so a lone member's list
// makes no sound.
bool RoomMemberWindow::MoveBy(int32_t step, int32_t count) {
  if (count < 1) return false;
  const int32_t last = (compact_ ? kCompactRows : kRows) - 1;
  const int32_t before = row_;
  // A step that lands past the members goes on the same way until it is
  // on one again (a room always holds its own member).
  for (int32_t guard = 0; guard <= last + 1; ++guard) {
    row_ += step;
    if (row_ < 0) row_ = last;
    if (row_ > last) row_ = 0;
    if (row_ < count) break;
  }
  return row_ != before;
}

// Turns a list position into a member slot through view.order and asks about it. Slot and id are
// both kept, as a slot can change hands while the question is up. A position without a member
// leaves kick_state_ idle, so the window simply goes on.
void RoomMemberWindow::OpenKickFor(int32_t position, const RoomScreenView& view) {
  kick_confirmed_ = false;
  target_slot_ = -1;
  target_id_ = 0;
  const uint16_t slot = position < static_cast<int32_t>(view.order.size()) ? view.order[static_cast<size_t>(position)]
                                                                             : uint16_t{0xffff};
  if (slot >= kRoomScreenMembers || !view.members[slot].used) return;
  const bool hand_over = kind_ == kHandOver;
  if (slot == view.local) {
    // Nobody takes themselves out of a room this way, nor hands it to
    // themselves.
    if (dialogs_ != nullptr) dialogs_->Open(hand_over ? kRoomMessageOwnerAlready : kRoomMessageNotYourself);
    kick_state_ = kRefusing;
    return;
  }
  target_slot_ = slot;
  target_id_ = view.members[slot].id;
  if (dialogs_ != nullptr) {
    dialogs_->Ask(hand_over ? RoomKickQuestion(hand_before_.c_str(), view.members[slot].name, hand_after_.c_str())
                            : RoomKickQuestion(kick_before_.c_str(), view.members[slot].name, kick_after_.c_str()));
  }
  kick_state_ = kAsking;
}

// One frame of the question or the refusal. True means the frame is used up, also in the frame
// that ends it: kKickDone is only picked up by the next Update, so the press that answered the
// dialog is not read again by the list.
bool RoomMemberWindow::StepKick(const RoomScreenView& view) {
  if (kick_state_ == kRefusing) {
    // Any answer to a refusal ends it alike, since there was nothing to agree to; without dialogs
    // it ends at once.
    if (dialogs_ != nullptr && dialogs_->Tick() == 0) return true;
    if (dialogs_ != nullptr) dialogs_->Close();
    kick_state_ = kKickDone;
    return true;
  }
  if (kick_state_ != kAsking) return false;
  // The member asked about left, or another took its slot: the question
  // is about nobody now and goes without a removal.
  const bool same = target_slot_ >= 0 && target_slot_ < kRoomScreenMembers &&
                    view.members[static_cast<size_t>(target_slot_)].used &&
                    view.members[static_cast<size_t>(target_slot_)].id == target_id_;
  if (!same) {
    if (dialogs_ != nullptr) dialogs_->Close();
    kick_state_ = kKickDone;
    return true;
  }
  // Without dialogs nobody could be asked, so the answer counts as no and nothing is sent.
  const int32_t answer = dialogs_ != nullptr ? dialogs_->Tick() : 2;
  if (answer == 0) return true;
  if (dialogs_ != nullptr) dialogs_->Close();
  if (answer == 1 && kind_ == kHandOver) {
    // The offer goes to that member alone and only from the owner; the
    // window stays for another.
    if (view.local >= 0 && view.local == view.owner) link_.OfferOwnerRole(target_slot_, target_id_);
  } else if (answer == 1) {
    // This flag is what makes the next Update report kRemoved and close the window; a hand-over
    // leaves it false and so gives no result.
    kick_confirmed_ = true;
    // A compact room has no removal: the answer still closes the window.
    if (!compact_) link_.RemoveMember(target_slot_, target_id_);
  }
  kick_state_ = kKickDone;
  return true;
}

void RoomMemberWindow::Update(const scene::MenuPad& pad, const RoomScreenView& view) {
  // Stepped before anything else, so the zoom goes on even while a question holds the pad.
  zoom_.Update();
  if (kick_state_ != kKickIdle) {
    if (kick_state_ != kKickDone && StepKick(view)) return;
    if (kick_state_ == kKickDone) {
      kick_state_ = kKickIdle;
      if (kick_confirmed_) {
        result_ = kRemoved;
        ForceClose();
      }
      return;
    }
  }
  const int32_t count = static_cast<int32_t>(view.order.size());
  // Members may have left since the last frame. Stepping up puts the cursor on the last one still
  // there: row 4 with 3 members goes to 3, then 2.
  if (row_ >= count && count > 0) MoveBy(-1, count);
  // A result waits here until the menu has taken and cleared it; no input is read meanwhile.
  if (result_ != kNoResult || zoom_.state != RoomZoomWindow::kOpen) return;
  // The pad's directions are numbered as on a number pad: 8 up, 2 down, 4 left, 6 right.
  if (cursor_shown_ && (pad.entered == 8 || pad.entered == 2)) {
    if (MoveBy(pad.entered == 8 ? -1 : 1, count)) link_.PlaySound(kExtraSoundMove);
  }
  // In the plain list a decide does nothing and makes no sound.
  if (pad.decide && (kind_ == kMemberActions || kind_ == kHandOver)) {
    link_.PlaySound(kExtraSoundDecide);
    OpenKickFor(row_, view);
    return;
  }
  if (pad.cancel) {
    link_.PlaySound(kExtraSoundBack);
    result_ = kCancelled;
    ForceClose();
  }
}

// ---------------------------------------------------------------- room setting window

namespace {

// The record's word n of the room's settings, as the room carries the
// create menu's rows (the first word is the record's own).
int32_t SettingWord(const online::CNetLobbyInfo& settings, int32_t n) { return settings.words[n + 1]; }

const char* NetworkMenuTablesTitle(netwidgets::NetworkWidgetSet& widgets) {
  const char* t = widgets.textCells.TableCell(netwidgets::kPlayerMatchTable, kSettingTitleRow);
  return t != nullptr ? t : "";
}

// A missing table, row or cell gives an empty text, so the rows can be built without checks for
// null.
std::string CellText(const netwidgets::NetworkMenuTextCells* cells, int32_t table, int32_t row, int32_t field) {
  const char* t = cells != nullptr ? cells->TableCell(table, row, field) : nullptr;
  return t != nullptr ? t : "";
}

// A choice's cell: the value's own when it is one of the row's, else the
// row's first.
int32_t ChoiceCell(int32_t v, int32_t choices) { return v >= 0 && v < choices ? v + 1 : 1; }

}  // namespace

// Builds the label and value texts of the read-only window. Cell 0 of a table row is its label and
// the choices follow from cell 1, so a stored 0 shows cell 1. The rounds run backwards: a stored 1
// shows cell 5 and a stored 4 shows cell 2. A value outside its row's range falls back to a fixed
// cell instead of reading past the choices.
std::array<RoomSettingRow, kRoomSettingRows> RoomSettingRows(const online::CNetLobbyInfo& settings,
                                                              const netwidgets::NetworkMenuTextCells* cells) {
  constexpr int32_t kCreate = 7, kSearch = 6, kPlayerMatch = netwidgets::kPlayerMatchTable;
  std::array<RoomSettingRow, kRoomSettingRows> rows;
  // Label and value have separate rows because the room kind takes its label from the create table
  // but its value from the search table, where cell 1 is "any" and the kinds 1 to 3 are cells 2 to
  // 4.
  auto set = [&](int32_t i, int32_t label_row, int32_t table, int32_t row, int32_t cell) {
    rows[static_cast<size_t>(i)].label = CellText(cells, kCreate, label_row, 0);
    rows[static_cast<size_t>(i)].value = CellText(cells, table, row, cell);
  };
  rows[0].label = CellText(cells, kPlayerMatch, kSettingRoomRow, 0);
  // The length is bounded by the field, so a name that fills it without a closing zero is not read
  // past its end.
  rows[0].value.assign(settings.name, strnlen(settings.name, sizeof settings.name));
  const auto w = [&](int32_t n) { return SettingWord(settings, n); };
  set(1, 3, kCreate, 3, ChoiceCell(w(0), 8));
  set(2, 4, kCreate, 4, w(1) == 1 ? 2 : 1);
  // The rounds are kept the other way round: 1 four, 4 one.
  set(3, 6, kCreate, 6, w(7) >= 1 && w(7) <= 4 ? 6 - w(7) : 1);
  set(4, 7, kCreate, 7, ChoiceCell(w(3), 10));
  set(5, 8, kCreate, 8, ChoiceCell(w(4), 10));
  set(6, 13, kCreate, 13, ChoiceCell(w(11), 5));
  // The room kind, kept from 1 (0 is a search's "any").
  set(7, 18, kSearch, 10, w(15) >= 1 && w(15) <= 3 ? w(15) + 1 : 2);
  set(8, 9, kCreate, 9, ChoiceCell(w(8), 11));
  set(9, 10, kCreate, 10, ChoiceCell(w(12), 11));
  // The rematch is kept as the set's length code, 1 to 3.
  set(10, 14, kCreate, 14, w(13) >= 1 && w(13) <= 3 ? w(13) : 1);
  set(11, 15, kCreate, 15, ChoiceCell(w(14), 4));
  set(12, 11, kCreate, 11, w(9) == 1 ? 2 : 1);
  set(13, 12, kCreate, 12, ChoiceCell(w(10), 9));
  return rows;
}

// Maps a row of the settings editor to its row in the create menu, 1 to 8 for example. The create
// rows 3, 4, 6 and 7 are not listed and so cannot be edited here. Gives -1 outside the range,
// which callers must not use as an index.
int32_t RoomSettingChangeCreateRow(int32_t i) {
  static constexpr int32_t kRows[kRoomSettingChangeRows] = {5, 8, 9, 10, 11, 12, 13, 14, 15};
  return i >= 0 && i < kRoomSettingChangeRows ? kRows[i] : -1;
}

// Turns the room's record back into create menu choices counted from 0. The words are read by
// their raw index here, one higher than in RoomSettingRows: the rounds are w(8) here and w(7)
// there. Values are indexed by create menu row, not by csv row: word 13 goes to values[11], though
// its label is csv row 10.
void CreateMenuValuesOf(const online::CNetLobbyInfo& settings, int32_t values[kRoomSettingCreateRows]) {
  // The loop below writes kCreateRows entries into the caller's array, so the two sizes must
  // agree.
  static_assert(kRoomSettingCreateRows == kCreateRows);
  const auto w = [&](int32_t word) { return settings.words[word]; };
  // A value that is no choice of its row becomes the first choice. This also catches the words
  // kept from 1: a stored 0 becomes -1 after the subtraction and then 0.
  const auto in = [](int32_t v, int32_t row) { return v >= 0 && v < CreateRowSpec(row).values ? v : 0; };
  // Rows without a word in the record, 0 to 2 among them, stay at 0.
  for (int32_t r = 0; r < kCreateRows; ++r) values[r] = 0;
  values[3] = in(w(1), 3);
  values[4] = in(w(2), 4);
  // The rounds are stored backwards: 1 becomes choice 4 and 4 becomes choice 1. Draw adds 1 for
  // the label cell, which gives the same cells 5 and 2 as the read-only window.
  values[5] = w(8) >= 1 && w(8) <= 4 ? 5 - w(8) : 0;
  values[6] = in(w(4), 6);
  values[7] = in(w(5), 7);
  values[8] = in(w(12), 8);
  values[9] = in(w(9), 9);
  values[10] = in(w(16) - 1, 10);
  values[11] = in(w(13), 11);
  values[12] = in(w(14) - 1, 12);
  values[13] = in(w(15), 13);
  values[14] = in(w(10), 14);
  values[15] = in(w(11), 15);
}

void RoomSettingChangeWindow::Open(const online::CNetLobbyInfo& settings) {
  if (zoom_.state != RoomZoomWindow::kClosed) return;
  zoom_.Open();
  zoom_.priority = kSettingLayer;
  zoom_.target = kSettingTarget;
  zoom_.top = kSettingTop;
  CreateMenuValuesOf(settings, values_.data());
  // Kept for two uses: a decide compares against it and a cancel goes back to it.
  original_ = values_;
  row_ = 0;
}

// True only in the one frame where a decide confirms changed values; the caller must act on it
// then, as the window is already closing. A cancel and an unchanged decide both give false.
bool RoomSettingChangeWindow::Update(const scene::MenuPad& pad, RoomScreenLink& link) {
  zoom_.Update();
  if (zoom_.state != RoomZoomWindow::kOpen) return false;
  if (pad.entered == 8 || pad.entered == 2) {
    // Adding the row count less one steps up without going below zero: with 9 rows, 0 becomes 8
    // and 8 becomes 7.
    row_ = (row_ + (pad.entered == 2 ? 1 : kRoomSettingChangeRows - 1)) % kRoomSettingChangeRows;
    link.PlaySound(kExtraSoundMove);
  }
  const int32_t create_row = RoomSettingChangeCreateRow(row_);
  const int32_t choices = CreateRowSpec(create_row).values;
  // A row with a single choice has nothing to turn and stays silent; the test also keeps the
  // remainder below from dividing by zero.
  if (choices > 1 && (pad.entered == 4 || pad.entered == 6)) {
    int32_t& v = values_[static_cast<size_t>(create_row)];
    v = (v + (pad.entered == 6 ? 1 : choices - 1)) % choices;
    link.PlaySound(kExtraSoundMove);
  }
  if (pad.decide) {
    link.PlaySound(kExtraSoundDecide);
    zoom_.BeginClose();
    // Nothing changed: nothing is sent.
    return values_ != original_;
  }
  if (pad.cancel) {
    link.PlaySound(kExtraSoundBack);
    values_ = original_;
    zoom_.BeginClose();
  }
  return false;
}

void RoomSettingChangeWindow::Draw(netwidgets::NetworkWidgetSet& widgets) const {
  if (zoom_.state == RoomZoomWindow::kClosed) return;
  netwidgets::NetworkText& text = widgets.text;
  const int32_t layer = zoom_.priority;
  const int32_t height = static_cast<int32_t>(static_cast<float>(zoom_.target) * zoom_.scale);
  FlatQuad(240, 360 - height / 2, 800, height, ScaleAlpha(kSettingFrame, zoom_.alpha()), layer);
  // While it zooms only the frame is drawn; title and rows would not fit a frame still growing.
  if (zoom_.state != RoomZoomWindow::kOpen) return;
  text.SetNetTextColourAll(kSettingTitleColour);
  const char* title = NetworkMenuTablesTitle(widgets);
  text.DrawNetTextCentered(640, kSettingTop + 4, title, layer + 1);
  text.SetNetTextColourAll(kExtraWhite);
  for (int32_t i = 0; i < kRoomSettingChangeRows; ++i) {
    const int32_t create_row = RoomSettingChangeCreateRow(i);
    const PlayerMatchRowSpec& spec = CreateRowSpec(create_row);
    const int32_t y = kSettingRowsTop + 40 + 44 * i;
    if (i == row_) FlatQuad(345, y - 4, 590, 36, kExtraCursorBar, layer + 1);
    const char* label = widgets.textCells.TableCell(7, spec.csv_row, 0);
    // Plus 1 because cell 0 of the row is its label.
    const char* value = widgets.textCells.TableCell(7, spec.csv_row, values_[static_cast<size_t>(create_row)] + 1);
    text.DrawNetworkText(kSettingLabelX, y, label != nullptr ? label : "", layer + 2);
    const std::string shown = std::string("< ") + (value != nullptr ? value : "") + " >";
    // The text's width is taken off the right edge, so values of different length all end at 915.
    text.DrawNetworkText(kSettingValueRight - text.GetNetworkTextWidth(shown.c_str()), y, shown.c_str(), layer + 2);
  }
}

void RoomSettingWindow::Open(bool compact) {
  if (zoom_.state != RoomZoomWindow::kClosed) return;
  compact_ = compact;
  zoom_.Open();
  zoom_.priority = kSettingLayer;
  zoom_.target = compact ? kSettingCompactTarget : kSettingTarget;
  zoom_.top = compact ? kSettingCompactTop : kSettingTop;
}

void RoomSettingWindow::Update(const scene::MenuPad& pad, RoomScreenLink& link) {
  zoom_.Update();
  if (zoom_.state == RoomZoomWindow::kOpen && pad.cancel) {
    link.PlaySound(kExtraSoundBack);
    zoom_.BeginClose();
  }
}

void RoomSettingWindow::Draw(netwidgets::NetworkWidgetSet& widgets, const online::CNetLobbyInfo& settings) const {
  if (zoom_.state == RoomZoomWindow::kClosed) return;
  netwidgets::NetworkText& text = widgets.text;
  const int32_t layer = zoom_.priority;
  const int32_t height = static_cast<int32_t>(static_cast<float>(zoom_.target) * zoom_.scale);
  // The title stands above the rows, in a band of the window's own.
  FlatQuad(240, 360 - height / 2 - 44, 800, height + 44, ScaleAlpha(kSettingFrame, zoom_.alpha()), layer);
  text.SetNetTextColourAll(ScaleAlpha(kSettingTitleColour, zoom_.alpha()));
  const char* title = widgets.textCells.TableCell(netwidgets::kPlayerMatchTable, kSettingTitleRow);
  if (zoom_.scale > 0.9f) text.DrawNetTextCentered(640, 360 - height / 2 - 38, title != nullptr ? title : "", layer + 1);
  text.SetNetTextColourAll(ScaleAlpha(kExtraWhite, zoom_.alpha()));
  // The rows only once it is fully open, and never in a compact room.
  if (zoom_.state == RoomZoomWindow::kOpen && !compact_) {
    // Built anew from the settings each frame, so a change made while the window is open shows at
    // once.
    const std::array<RoomSettingRow, kRoomSettingRows> rows = RoomSettingRows(settings, &widgets.textCells);
    for (int32_t i = 0; i < kRoomSettingRows; ++i) {
      const int32_t y = kSettingRowsTop + kSettingRowPitch * i;
      const RoomSettingRow& r = rows[static_cast<size_t>(i)];
      text.DrawNetworkText(kSettingLabelX, y, r.label.c_str(), layer + 1);
      // Row 0's value is the room's name, as its owner typed it.
      std::optional<netwidgets::TypedTextScope> typed;
      // The scope ends with this pass of the loop, so it covers the name's measuring and drawing
      // but not the table texts of the later rows.
      if (i == 0) typed.emplace(text);
      text.DrawNetworkText(kSettingValueRight - text.GetNetworkTextWidth(r.value.c_str()), y, r.value.c_str(), layer + 1);
    }
  }
  text.SetNetTextColourAll(kExtraWhite);
}

// ---------------------------------------------------------------- the menu

int32_t RoomExtraItemAction(int32_t item) {
  static constexpr int32_t kActions[kRoomExtraItems] = {
      kExtraMemberList, kExtraMemberBoards, kExtraTraining,   kExtraSettingWindow,     kExtraSettingChange,
      kExtraInvite,     kExtraMemberActions, kExtraMusic,     kExtraPadSettings,       kExtraKeyboardSettings,
      kExtraSeatRequest, kExtraLeave};
  return item >= 0 && item < kRoomExtraItems ? kActions[item] : -1;
}

// The owner has its own text for leaving (row 3 instead of 4) and for item 0 (row 14 instead of
// 0), where its list is the hand-over.
int32_t RoomExtraItemTextRow(int32_t item, bool owner) {
  static constexpr int32_t kRows[kRoomExtraItems] = {0, 0, 12, 5, 6, 1, 2, 7, 8, 13, 10, 4};
  if (item == kRoomExtraItems - 1 && owner) return 3;
  if (item == 0 && owner) return 14;
  return item >= 0 && item < kRoomExtraItems ? kRows[item] : -1;
}

// In an ordinary room a guest is left with items 2, 3 and 11, and an owner with 0, 2, 3, 4, 6 and
// 11. In a compact room item 0 is shown to guests as well.
std::array<bool, kRoomExtraItems> RoomExtraHiddenItems(bool owner, bool compact, uint32_t entry_flags) {
  std::array<bool, kRoomExtraItems> hidden{};
  hidden[5] = hidden[10] = true;
  const bool owner_actions = owner && (entry_flags & kExtraEntryFlagNoDefaults) == 0;
  hidden[0] = !compact && !owner_actions;
  hidden[4] = hidden[6] = !owner_actions;
  // The windows this game does not have: the members' boards, music, pad
  // and keyboard settings.
  for (int32_t item : {1, 7, 8, 9}) hidden[static_cast<size_t>(item)] = true;
  return hidden;
}

// While training only the member list and leaving remain.
std::array<bool, kRoomExtraItems> RoomExtraTrainingHiddenItems() {
  std::array<bool, kRoomExtraItems> hidden{};
  hidden.fill(true);
  hidden[0] = hidden[11] = false;
  return hidden;
}

// Dialogs and tables may both be null: the texts are then empty, leaving cannot be asked for and
// member questions count as refused.
RoomExtraMenu::RoomExtraMenu(RoomScreenLink& link, RoomExtraDialogs* dialogs, const NetworkMenuTables* tables)
    : link_(link), dialogs_(dialogs), tables_(tables), member_window_(link, dialogs) {
  zoom_.priority = 1106;
  if (tables_ != nullptr) {
    member_window_.set_kick_texts(NetworkMenuTables::Row(tables_->kick, kKickRowAskBefore),
                                  NetworkMenuTables::Row(tables_->kick, kKickRowAskAfter));
    member_window_.set_hand_over_texts(NetworkMenuTables::Row(tables_->kick, kKickRowHandOverBefore),
                                       NetworkMenuTables::Row(tables_->kick, kKickRowHandOverAfter));
  }
  hidden_ = RoomExtraHiddenItems(false, false, 0);
}

int32_t RoomExtraMenu::CountHiddenItems() const {
  int32_t n = 0;
  for (bool h : hidden_) n += h ? 1 : 0;
  return n;
}

void RoomExtraMenu::Open(bool owner) {
  if (zoom_.state != RoomZoomWindow::kClosed) return;
  owner_ = owner;
  zoom_.Open();
  // The height follows the number of shown items, so hidden_ must be up to date before this call.
  // Three items give 96 and a top of 312, six give 192 and 264.
  zoom_.target = kExtraItemPitch * (kRoomExtraItems - CountHiddenItems());
  zoom_.top = 360 - zoom_.target / 2;
  result_ = kNoResult;
  chosen_ = -1;
  // Item 0 may be hidden; Update then moves the cursor on before the pad is read.
  cursor_ = 0;
  closing_ = false;
  asking_leave_ = false;
  member_window_.Reset();
  setting_window_.Reset();
  setting_change_.Reset();
}

// Closes the menu with everything it has open. Closing_ lets this happen once per opening; a
// second call would put the scale back to 1 in the middle of the shrinking.
void RoomExtraMenu::BeginClose() {
  if (zoom_.state == RoomZoomWindow::kClosed || closing_) return;
  zoom_.state = RoomZoomWindow::kClosing;
  zoom_.scale = 1.0f;
  if (asking_leave_ && dialogs_ != nullptr) dialogs_->Close();
  asking_leave_ = false;
  member_window_.ForceClose();
  setting_window_.BeginClose();
  setting_change_.BeginClose();
  closing_ = true;
}

void RoomExtraMenu::CloseAll() {
  BeginClose();
  member_window_.ForceClose();
  if (zoom_.state == RoomZoomWindow::kOpen) {
    zoom_.state = RoomZoomWindow::kClosing;
    zoom_.scale = 1.0f;
  }
}

// A decide that only opens a window sets chosen_ but not result_, so nothing is reported until
// that window or question has answered.
int32_t RoomExtraMenu::GetChosenAction() const {
  return result_ == kChosen ? RoomExtraItemAction(chosen_) : -1;
}

// Only the first step wraps round; the walk over hidden items stops at the ends. With 2, 3 and 11
// shown, down from 11 wraps to 0 and walks on to 2. Up from 2 walks to 0, is stopped there three
// times, turns and comes back to 2, so the cursor stays and no sound is played.
void RoomExtraMenu::StepCursor(int32_t direction) {
  int32_t row = cursor_ + direction;
  if (row < 0) row = kRoomExtraItems - 1;
  if (row >= kRoomExtraItems) row = 0;
  // Onto a hidden item the cursor goes on the same way; stopped at an end
  // more than twice, it turns back.
  int32_t stops = 0;
  // The guard ends the walk even if every item were hidden.
  for (int32_t guard = 0; hidden_[static_cast<size_t>(row)] && guard < 4 * kRoomExtraItems; ++guard) {
    int32_t next = row + direction;
    if (next < 0 || next >= kRoomExtraItems) {
      next = row;
      if (++stops > 2) direction = -direction;
    }
    row = next;
  }
  cursor_ = row;
}

// Carries out the item under the cursor. Cases that return early skip the shared end, so a refused
// item neither sets chosen_ nor makes a sound.
void RoomExtraMenu::Decide(int32_t item, const RoomScreenView& view) {
  switch (item) {
    // The owner's member list is where it hands the room over.
    case 0: member_window_.Open(owner_ ? RoomMemberWindow::kHandOver : RoomMemberWindow::kListOnly, false); break;
    case 3: setting_window_.Open(false); break;
    case 4:
      // Grey while a member is busy: no sound either.
      if (!AllIdle(view)) return;
      setting_change_.Open(view.settings);
      break;
    case 6: member_window_.Open(RoomMemberWindow::kMemberActions, false); break;
    case 2:
      // Only in the idle room (grey otherwise, no sound): the room asks
      // whether the member trains while it waits, as the training button
      // does, and the menu goes.
      if (view.phase != online::kRoomPhaseIdle) return;
      link_.StartTrainingAsk();
      chosen_ = item;
      result_ = kChosen;
      link_.PlaySound(kExtraSoundDecide);
      BeginClose();
      return;
    case 11:
      if (dialogs_ == nullptr) return;
      // The warning goes by the view's owner of this moment, not by owner_ from when the menu was
      // opened.
      dialogs_->Open(view.local == view.owner ? kRoomMessageLeaveAsOwner : kRoomMessageLeaveAsGuest);
      asking_leave_ = true;
      break;
    default: return;
  }
  chosen_ = item;
  link_.PlaySound(kExtraSoundDecide);
}

// The order of the blocks is the order of priority, and the ones that take the pad return, so one
// press never reaches two windows.
void RoomExtraMenu::Update(const scene::MenuPad& pad, const RoomScreenView& view) {
  zoom_.Update();
  if (zoom_.state == RoomZoomWindow::kClosed) return;
  // The room may hide the item under the cursor at any time.
  if (hidden_[static_cast<size_t>(cursor_)]) {
    // Counts at most one full round, so it ends even with nothing left to show.
    for (int32_t k = 0; k < kRoomExtraItems && hidden_[static_cast<size_t>(cursor_)]; ++k) {
      cursor_ = (cursor_ + 1) % kRoomExtraItems;
    }
  }
  if (setting_window_.open()) {
    setting_window_.Update(pad, link_);
    return;
  }
  if (setting_change_.open()) {
    // The editor closes itself; the menu stays open with kChosen set, and its list takes no input
    // until result_ is back at kNoResult.
    if (setting_change_.Update(pad, link_)) {
      chosen_ = 4;
      result_ = kChosen;
    }
    return;
  }
  if (member_window_.open()) {
    member_window_.Update(pad, view);
    // The window's answer is taken once; the window closes by itself.
    const int32_t answer = member_window_.result();
    member_window_.clear_result();
    if (answer == RoomMemberWindow::kRemoved) {
      chosen_ = 6;
      result_ = kChosen;
      CloseAll();
    } else if (answer != RoomMemberWindow::kNoResult) {
      result_ = kNoResult;
    }
    return;
  }
  if (asking_leave_) {
    // Without dialogs the answer counts as no, so the player never leaves unasked.
    const int32_t answer = dialogs_ != nullptr ? dialogs_->Tick() : 2;
    if (answer == 0) return;
    if (dialogs_ != nullptr) dialogs_->Close();
    asking_leave_ = false;
    if (answer == 1) {
      chosen_ = 11;
      result_ = kChosen;
      CloseAll();
    }
    return;
  }
  if (result_ != kNoResult || zoom_.state != RoomZoomWindow::kOpen) return;
  if (pad.entered == 8 || pad.entered == 2) {
    const int32_t before = cursor_;
    StepCursor(pad.entered == 8 ? -1 : 1);
    if (cursor_ != before) link_.PlaySound(kExtraSoundMove);
  }
  if (pad.decide) {
    Decide(cursor_, view);
    return;
  }
  if (pad.cancel) {
    link_.PlaySound(kExtraSoundBack);
    result_ = kCancelled;
    BeginClose();
  }
}

// Both Decide and Draw ask this, so the settings item is grey in exactly the frames in which it is
// refused.
bool RoomExtraMenu::AllIdle(const RoomScreenView& view) {
  return view.phase == online::kRoomPhaseIdle && view.member_event_step == 0 && !view.seat_ready[0] &&
         !view.seat_ready[1];
}

const char* RoomExtraMenu::Text(int32_t item) const {
  if (tables_ == nullptr) return "";
  return NetworkMenuTables::Row(tables_->extra_menu, RoomExtraItemTextRow(item, owner_));
}

void RoomExtraMenu::Draw(netwidgets::NetworkWidgetSet& widgets, const RoomScreenView& view) {
  if (zoom_.state == RoomZoomWindow::kClosed) return;
  netwidgets::NetworkText& text = widgets.text;
  const int32_t layer = zoom_.priority;
  const char* guide = "";
  if (tables_ != nullptr) {
    const int32_t row = setting_window_.open()                                   ? kSettingGuideRow
                        : !member_window_.open()                                 ? kExtraGuideMenu
                        : member_window_.kind() == RoomMemberWindow::kListOnly ? kExtraGuideMemberList
                                                                                 : kExtraGuideMemberActions;
    guide = NetworkMenuTables::Row(tables_->old_key, row);
  }
  // The item list's band, grown to the zoom's height about the centre.
  const int32_t height = static_cast<int32_t>(static_cast<float>(zoom_.target) * zoom_.scale);
  FlatQuad(0, 360 - height / 2 - 8, 1280, height + 16, ScaleAlpha(kExtraBand, zoom_.alpha()), layer);
  text.SetNetTextColourAll(ScaleAlpha(kExtraWhite, zoom_.alpha()));
  // The guide appears only near full size, just under the list's band, instead of sliding along
  // with it.
  if (zoom_.scale > 0.9f) text.DrawNetTextRightAligned(1184, 356 + height / 2 + 8, guide, layer + 2);
  if (setting_window_.open()) {
    // The menu's guide line is the window's.
    setting_window_.Draw(widgets, view.settings);
    text.SetNetTextColourAll(kExtraWhite);
    return;
  }
  if (setting_change_.open()) {
    setting_change_.Draw(widgets);
    text.SetNetTextColourAll(kExtraWhite);
    return;
  }
  if (zoom_.state == RoomZoomWindow::kOpen && !member_window_.open()) {
    // Counts shown items only, so the lines close up over the hidden ones and fill the height Open
    // worked out.
    int32_t place = 0;
    for (int32_t item = 0; item < kRoomExtraItems; ++item) {
      if (hidden_[static_cast<size_t>(item)]) continue;
      if (item == cursor_) FlatQuad(440, zoom_.top + kExtraItemPitch * place, 400, kExtraItemPitch, kExtraCursorBar, layer + 1);
      // Must match the refusals in Decide, or an item would look usable and not answer.
      const bool grey = (item == 4 && !AllIdle(view)) || (item == 2 && view.phase != online::kRoomPhaseIdle);
      text.SetNetTextColourAll(grey ? kExtraGrey : kExtraWhite);
      text.DrawNetTextCentered(640, zoom_.top + kExtraItemPitch * place + 4, Text(item), layer + 2);
      ++place;
    }
  }
  if (member_window_.open()) {
    const RoomZoomWindow& z = member_window_.zoom();
    const int32_t mlayer = layer + 10;
    const int32_t h = static_cast<int32_t>(static_cast<float>(z.target) * z.scale);
    FlatQuad(365, 360 - h / 2, 550, h, ScaleAlpha(0xe0182440u, z.alpha()), mlayer);
    if (z.state == RoomZoomWindow::kOpen) {
      const int32_t rows = RoomMemberWindow::kRows + 1;
      for (int32_t n = 0; n < rows; ++n) {
        const int32_t y = z.top + kExtraItemPitch * n;
        // Rows past the members get a slot number no member has, which fails the test below and
        // draws the grey text for an empty place.
        const uint16_t slot = n < static_cast<int32_t>(view.order.size()) ? view.order[static_cast<size_t>(n)]
                                                                           : uint16_t{0xffff};
        const bool member = slot < kRoomScreenMembers && view.members[slot].used;
        if (member_window_.cursor_shown() && n == member_window_.row()) {
          FlatQuad(385, y, 510, kExtraItemPitch, kExtraCursorBar, mlayer + 1);
        }
        text.SetNetTextColourAll(member && slot == view.local ? kExtraOwnYellow : member ? kExtraWhite : kExtraGrey);
        const char* line = member ? view.members[slot].name.c_str()
                                  : (tables_ != nullptr ? NetworkMenuTables::Row(tables_->kick, kKickRowEmptySlot) : "");
        text.DrawNetTextCentered(640, y + 4, line, mlayer + 2);
      }
    }
  }
  // The text object is shared with other drawing, so the colour is left white for whoever comes
  // next.
  text.SetNetTextColourAll(kExtraWhite);
  // Drawn last and only while a question of this menu or its member window is up.
  if (dialogs_ != nullptr && (asking_leave_ || member_window_.dialog_open())) dialogs_->Draw();
}

}  // namespace netmenu

/*
 * Runs the two setting menus of the player match, one that makes a room and one that searches for
 * rooms, and the animated header they show. Opening a menu builds its rows from a spec table and
 * the CSV texts, then restores the remembered values. Update steps header, panel and list and
 * moves a state machine from opening through input and text entry to closing. The choices go back
 * to the save data when a menu finishes, and the search menu also writes them into the shared
 * conditions. Update and Draw belong in every frame, even after the menu has finished, because the
 * header closes later.
 */
#include "netmenu/net_player_match_menus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/text_filter.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_text_style.h"
#include "online/network_dialog.h"
#include "save/save_data_network.h"

namespace netmenu {

namespace {

constexpr int32_t kMatchMenuDecideSe = 156;
constexpr int32_t kMatchMenuCancelSe = 143;

// The text tables of the two menus (the resource set's load order).
constexpr int32_t kSearchSettingTable = 6;
constexpr int32_t kCreateSettingTable = 7;
// The list's title and page texts, rows of player_match.csv.
constexpr int32_t kCreateTitleRow = 8;
constexpr int32_t kSearchTitleRow = 7;
constexpr int32_t kCreateLimitOverrideRow = 39;
constexpr int32_t kCreateNoticeKind = 9;
constexpr int32_t kSearchNoticeKind = 8;
constexpr int32_t kMatchMenuLayer = 300;
// The create menu's room-name, comment and keyword texts among a
// language's room texts.
constexpr int32_t kRoomNameText = 0;
constexpr int32_t kRoomCommentText = 1;
constexpr int32_t kKeywordText = 2;
// The caret of a text being typed: a space for 30 frames, then "_".
constexpr int32_t kMatchCaretFrames = 30;
constexpr size_t kPlayerNameBytes = 16;
// The most bytes read from a saved text, whether or not a terminator is found among them.
constexpr size_t kSavedTextBytes = save::CSaveDataNetwork::kTextBytes;

constexpr int32_t kGradeIcons[10] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr int32_t kKindIcons[3] = {12, 13, 14};

// The widget kit's pattern set of the menu's part data, and where the
// header's band (its cells are placed from the screen's centre) and its
// title stand.
constexpr int32_t kMenuPartsSet = 1;
constexpr int32_t kHeaderCentreX = 640;
constexpr int32_t kHeaderCentreY = 360;
constexpr int32_t kHeaderTitleX = 48;
constexpr int32_t kHeaderTitleY = 20;

// The look the rows are drawn with: the panel's, without its notice bar,
// which the panel keeps.
MenuPanelLook RowsLook(MenuPanelLook look) {
  look.notice = nullptr;
  return look;
}
constexpr int32_t kAnyKindIcons[4] = {0, 12, 13, 14};

// The position in this array is the row's index in the list. Where a spec has icons, their array
// is as long as its value count: ten for kGradeIcons, three for kKindIcons.
constexpr PlayerMatchRowSpec kCreateRowSpecs[kCreateRows] = {
    {0, 0, 0, -1, 0, nullptr},           {2, 1, 0, -1, 0, nullptr},          {16, 1, 0, -1, 0, nullptr},
    {3, 8, 7, 0, 0, nullptr},            {4, 2, 0, 17, 5, nullptr},          {6, 5, 0, 2, 6, nullptr},
    {7, 10, 0, 15, 7, kGradeIcons},      {8, 10, 9, 16, 8, kGradeIcons},     {13, 5, 0, 4, 13, nullptr},
    {9, 11, 0, 5, 9, nullptr},           {18, 3, 1, 6, 17, kKindIcons},      {10, 11, 0, 7, 0, nullptr},
    {14, 3, 1, 8, 14, nullptr},          {15, 4, 2, 9, 15, nullptr},         {11, 2, 0, 11, 11, nullptr},
    {12, 9, 4, 12, 12, nullptr},
};
constexpr PlayerMatchRowSpec kSearchRowSpecs[kSearchRows] = {
    {0, 0, 0, -1, 0, nullptr},      {13, 2, 0, 10, 0, nullptr},      {7, 1, 0, -1, 0, nullptr},
    {1, 4, 0, 0, 0, nullptr},       {2, 5, 0, 1, 6, nullptr},        {3, 5, 0, 2, 0, nullptr},
    {4, 10, 0, 11, 7, kGradeIcons}, {5, 10, 9, 12, 8, kGradeIcons},  {6, 4, 0, 4, 14, nullptr},
    {10, 4, 0, 7, 17, kAnyKindIcons},
};

// Never answers null: missing cells or a missing text give an empty string, so callers can pass
// the result straight on.
const char* MatchCell(const netwidgets::NetworkMenuTextCells* cells, int32_t table, int32_t row, int32_t field) {
  const char* text = cells != nullptr ? cells->TableCell(table, row, field) : nullptr;
  return text != nullptr ? text : "";
}

// Adds the rows of a table to the list: labels and values from the CSV.
void MatchBuildRows(CMenuList& list, const netwidgets::NetworkMenuTextCells* cells, int32_t table,
               const PlayerMatchRowSpec* specs, int32_t rows) {
  // The old rows go first, otherwise opening a menu again would add a second set behind them.
  list.ClearRows();
  for (int32_t r = 0; r < rows; ++r) {
    const PlayerMatchRowSpec& spec = specs[r];
    const char* values[16] = {};
    // Field 0 of a CSV row is its label, so value v is read from field v + 1: three values come
    // from fields 1, 2 and 3. Stopping at 15 leaves the last of the 16 pointers null.
    for (int32_t v = 0; v < spec.values && v < 15; ++v) values[v] = MatchCell(cells, table, spec.csv_row, v + 1);
    list.AddRow(MatchCell(cells, table, spec.csv_row, 0), spec.values > 0 ? values : nullptr, spec.icons, spec.values,
                spec.default_index, spec.draw_kind, true);
  }
}

// The remembered value of a row, or its default with the slot marked set
// now; a stored value outside the row's values is clamped to them.
void MatchRestoreRow(CMenuListRow* row, save::CSaveDataNetwork::SlotTable& table, int32_t slot) {
  // A slot of -1 in the spec table means the row has nothing remembered, and it keeps its default.
  if (row == nullptr || slot < 0) return;
  if (save::CSaveDataNetwork::IsSlotUnset(table, slot)) {
    save::CSaveDataNetwork::MarkSlotSet(&table, slot);
    return;
  }
  const int32_t stored = save::CSaveDataNetwork::SlotValue(table, slot);
  // With bounds 0 and 9 a stored 12 becomes 9. The inner max is there because std::clamp must not
  // be given an upper bound below the lower one.
  row->value = std::clamp(stored, row->min_value, std::max(row->min_value, row->max_value));
}

// Rows low and high hold a range: low never above high, high never below.
void MatchKeepRange(CMenuListRow* low, CMenuListRow* high, int32_t values) {
  // With ten values, low at 2 and high at 7, low may move up to 7 and high may move between 2 and
  // 9. If the two arrive crossed, say low 5 and high 3, low gives way and both end at 3. Has to
  // run again after each change of either row, since each one's bound is the other's value.
  if (low == nullptr || high == nullptr) return;
  low->max_value = high->value;
  if (low->value > low->max_value) low->value = low->max_value;
  high->min_value = low->value;
  high->max_value = values - 1;
  if (high->value < high->min_value) high->value = high->min_value;
}

std::string MatchSavedText(const save::CSaveDataNetwork& save, int32_t language, int32_t which) {
  const char* text = save.RoomText(language, which);
  if (text == nullptr) return std::string();
  // The length is bounded so that a text filling its whole field without a terminator is not read
  // past its end.
  return std::string(text, strnlen(text, kSavedTextBytes));
}

// The text with a blinking caret at its caret position.
std::string MatchWithCaret(const std::string& text, int32_t caret, int32_t frames) {
  // The caret counts bytes and is held inside the text. "room" with the caret at 2 gives "ro_om"
  // in frame 45, as 45 / 30 is odd, and "ro om" in frame 60. The result is for showing only and
  // must not be stored as the text.
  const size_t at = caret < 0 ? 0 : std::min(static_cast<size_t>(caret), text.size());
  const char* mark = (frames / kMatchCaretFrames) % 2 == 0 ? " " : "_";
  return text.substr(0, at) + mark + text.substr(at);
}

// The list draws in the text engine's plain style, whatever the screen
// before it left set; the style is put back after.
class PlainTextStyle {
 public:
  // Lives for one scope: the constructor saves the engine's state and the destructor puts it back,
  // on early returns too. A null text engine makes both do nothing.
  explicit PlainTextStyle(netwidgets::NetworkText* text) : text_(text) {
    if (text_ == nullptr) return;
    saved_ = text_->State();
    netwidgets::NetworkTextState plain;
    // The draw lists are carried over because they say where the text goes, not how it looks; a
    // default state would lose them.
    plain.drawList = saved_.drawList;
    plain.itemIconDrawList = saved_.itemIconDrawList;
    plain.numberDrawList = saved_.numberDrawList;
    text_->State() = plain;
  }
  ~PlainTextStyle() {
    if (text_ != nullptr) text_->State() = saved_;
  }
  // A copy would restore the saved state a second time, so copying is ruled out.
  PlainTextStyle(const PlainTextStyle&) = delete;
  PlainTextStyle& operator=(const PlainTextStyle&) = delete;

 private:
  netwidgets::NetworkText* text_;
  netwidgets::NetworkTextState saved_;
};

// Passes on just direction, decide and cancel; the other fields of MenuListInput keep their
// defaults.
MenuListInput MatchListInputOf(const scene::MenuInput& input) {
  MenuListInput in;
  in.direction = input.all.direction;
  in.decide = input.all.decide;
  in.cancel = input.all.cancel;
  return in;
}

// A row's value and its bounds, 0 for a row the list does not have (both
// menus answer their tests and the room list's steps through these).
int32_t RowValue(const CMenuListRow* r) { return r != nullptr ? r->value : 0; }
int32_t RowMaxValue(const CMenuListRow* r) { return r != nullptr ? r->max_value : 0; }
int32_t RowMinValue(const CMenuListRow* r) { return r != nullptr ? r->min_value : 0; }

}  // namespace

// A row outside the table answers with row 0's spec instead of reading past the array.
const PlayerMatchRowSpec& CreateRowSpec(int32_t row) { return kCreateRowSpecs[row >= 0 && row < kCreateRows ? row : 0]; }
const PlayerMatchRowSpec& SearchRowSpec(int32_t row) { return kSearchRowSpecs[row >= 0 && row < kSearchRows ? row : 0]; }

bool RoomTextRefused(const std::string& text) {
  // A text that would not fit the buffer below together with its terminator is refused without
  // being looked at.
  if (text.size() >= core::kFilterTextCapacity) return true;
  char normalized[core::kFilterTextCapacity] = {};
  core::NormalizeTextForFilter(normalized, text.c_str(), nullptr);
  return core::FindBannedWord(normalized, true) != nullptr;
}

// Works byte by byte: a character encoded in three bytes turns into three stars, and one cut in
// half at the 16-byte limit leaves stars, not a broken sequence. A name the filter refuses becomes
// a single space, so the room still gets a name that is not empty.
std::string RoomNameFromPlayerName(const std::string& player_name) {
  std::string name = player_name.substr(0, kPlayerNameBytes);
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) c = '*';
  }
  return RoomTextRefused(name) ? std::string(" ") : name;
}

// ---- the create menu

PlayerMatchCreateMenu::PlayerMatchCreateMenu(const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds)
    : parts_(parts), sounds_(sounds), panel_(parts.look), visual_(RowsLook(parts.look)), list_(sounds) {}

// Each kind of header has three states in a row: opening, shown and closing. Asking for the other
// kind replaces the current one at once and starts from its first frame; any other number is
// ignored.
void PlayerMatchHeader::Open(int32_t opening) {
  if (opening != kCreateOpening && opening != kSearchOpening) return;
  // The kind already shown goes on as it is.
  if (state_ >= opening && state_ <= opening + 2) return;
  state_ = opening;
  frames_ = 0;
}

void PlayerMatchHeader::Close() {
  // Just notes the wish. Update acts on it in the shown phase, so a header asked to close while
  // still opening finishes opening first. With no header up nothing is noted, which keeps a stale
  // request from closing the next one.
  if (state_ != 0) close_request_ = true;
}

void PlayerMatchHeader::Update() {
  if (state_ == 0) return;
  // The remainder gives the phase, 0 opening, 1 shown, 2 closing, for both kinds alike. This needs
  // the two opening states to lie a multiple of three apart; a new state in between would break
  // it.
  const int32_t phase = (state_ - kCreateOpening) % 3;
  const int32_t opening = state_ - phase;
  ++frames_;
  if (phase == 0 && frames_ >= kOpenFrames) {
    state_ = opening + 1;
    frames_ = 0;
  } else if (phase == 1 && close_request_) {
    close_request_ = false;
    state_ = opening + 2;
    frames_ = 0;
  } else if (phase == 2 && frames_ >= kCloseFrames) {
    state_ = 0;
    frames_ = 0;
  }
}

void PlayerMatchHeader::Reset() {
  state_ = frames_ = 0;
  close_request_ = false;
}

// The index of the one band cell to show, or -1 for none. Opening counts up from cell 0 and is
// capped at the last cell, closing counts back down and stops at 0. Halfway through kOpenFrames
// the cell is kBandCells / 2.
int32_t PlayerMatchHeader::BandCell() const {
  if (state_ == 0) return -1;
  const int32_t phase = (state_ - kCreateOpening) % 3;
  const int32_t whole = kBandCells - 1;
  if (phase == 0) return std::min(whole, frames_ * kBandCells / kOpenFrames);
  if (phase == 1) return whole;
  return std::max(0, whole - frames_ * kBandCells / kCloseFrames);
}

void PlayerMatchHeader::ReleaseBand() {
  // built_for_ doubles as the mark that the band holds animations, so Finalize runs once for each
  // build.
  if (built_for_ != nullptr) band_.Finalize();
  built_for_ = nullptr;
}

// Keeps the band in step with the loaded pattern set. The set's data pointer is its identity: the
// same pointer means nothing to do, a different one means rebuild, and null, from missing
// resources or a set not loaded, means release only.
void PlayerMatchHeader::FollowParts(const MenuPanelLook& look) {
  const gfx::CPatData* now = nullptr;
  scene::CPaniData* parts = nullptr;
  if (look.resources != nullptr) {
    netwidgets::NetPatternSet& set = look.resources->PatternSet(kMenuPartsSet);
    if (set.IsLoaded()) {
      now = set.Data().cut_data;
      parts = &set.Data();
    }
  }
  if (now == built_for_) return;
  // The animations point into the set's data: a set let go or loaded anew
  // takes them with it.
  ReleaseBand();
  if (parts == nullptr) return;
  built_for_ = now;
  for (int32_t c = 0; c < kBandCells; ++c) {
    char name[32];
    // Cell 7 is named network_header_bg007; the set must hold these names from 000 up to
    // kBandCells - 1.
    std::snprintf(name, sizeof name, "network_header_bg%03d", static_cast<int>(c));
    scene::CPaniData_Anime* cell = scene::AddNamedAnime(&band_, parts, name, 1);
    cell->AddFrame(name, 1.0f / 60.0f);
    // Cells start hidden, and Draw then turns on the one that is due.
    cell->SetView(0);
  }
}

bool PlayerMatchHeader::HasBand(const MenuPanelLook& look) {
  // Brings the band up to date before answering, so this query can itself build or release the
  // animations.
  FollowParts(look);
  return built_for_ != nullptr;
}

void PlayerMatchHeader::Draw(const MenuPanelLook& look, const char* title) {
  // Comes before the early return so that the band lets go of an unloaded set even while the
  // header is hidden.
  FollowParts(look);
  const int32_t shown = BandCell();
  if (shown < 0) return;
  const bool create = state_ >= kCreateOpening && state_ < kSearchOpening;
  if (built_for_ != nullptr) {
    for (int32_t c = 0; c < kBandCells; ++c) {
      scene::CPaniData_Anime* cell = band_.At(static_cast<size_t>(c));
      if (cell == nullptr) continue;
      cell->SetPosition(kHeaderCentreX, kHeaderCentreY);
      cell->SetPrio(kLayer);
      cell->colour = create ? kCreateTint : kSearchTint;
      // Every cell is set in each draw, which also hides the one shown in the frame before.
      cell->SetView(c == shown ? 1 : 0);
    }
    band_.Render();
  }
  // The title stands on the band once it is whole.
  if (shown == kBandCells - 1 && look.text != nullptr && title != nullptr) {
    netwidgets::CNetworkTextStyle style;
    style.MarkColour(0xFFFFFFFFu);
    style.Apply(*look.text);
    look.text->DrawNetworkText(kHeaderTitleX, kHeaderTitleY, title, kLayer + 1);
    style.Restore(*look.text);
  }
}

bool PlayerMatchHeader::Idle() const {
  // No header at all counts like a fully shown one, so a menu is never held up by a header that is
  // not there.
  const int32_t phase = state_ == 0 ? 1 : (state_ - kCreateOpening) % 3;
  return phase == 1;
}

void PlayerMatchCreateMenu::Reset() {
  // Has to come before state_ changes, since the state is what tells that a text entry is still
  // open. The header is not reset here and goes on with its own animation.
  if (state_ == kNameEntry || state_ == kCommentEntry) parts_.entry.Cancel();
  state_ = kIdle;
  result_ = pending_ = kAborted;
  decided_ = close_request_ = abort_request_ = false;
  rows_entering_ = false;
  refusal_ = refused_entry_ = 0;
  frames_ = 0;
  list_.Clear();
  panel_.Reset();
  visual_.Reset();
}

CMenuListRow* PlayerMatchCreateMenu::RowAt(int32_t row) const { return list_.Row(0, row); }

int32_t PlayerMatchCreateMenu::Value(int32_t row) const { return RowValue(RowAt(row)); }
int32_t PlayerMatchCreateMenu::MaxValue(int32_t row) const { return RowMaxValue(RowAt(row)); }
int32_t PlayerMatchCreateMenu::MinValue(int32_t row) const { return RowMinValue(RowAt(row)); }
// The value is taken as given, so callers should stay within MinValue and MaxValue; ApplyRules
// then bounds the limit row and the two range rows.
void PlayerMatchCreateMenu::SetValue(int32_t row, int32_t value) {
  if (CMenuListRow* r = RowAt(row)) r->value = value;
  ApplyRules();
}

// Builds the rows, restores the saved choices and then applies the rules, in that order, since the
// rules work on the restored values. With finish_now no window opens: the choices are stored and
// the menu is finished with kMade before the call returns.
void PlayerMatchCreateMenu::Open(const std::string& player_name, bool finish_now) {
  Reset();
  // Read once for each opening, so that the texts are written back under the language they were
  // read from.
  language_ = parts_.language != nullptr ? parts_.language() : 0;
  MatchBuildRows(list_, parts_.look.cells, kCreateSettingTable, kCreateRowSpecs, kCreateRows);
  save::CSaveDataNetwork::SlotTable& table = parts_.save.RoomSettingsA();
  for (int32_t r = kCreateMembersRow; r < kCreateRows; ++r) MatchRestoreRow(RowAt(r), table, kCreateRowSpecs[r].slot);
  if (CMenuListRow* limit = RowAt(kCreateLimitRow))
    limit->override_text = MatchCell(parts_.look.cells, netwidgets::kPlayerMatchTable, kCreateLimitOverrideRow, 0);
  // The room's name: the one the player gave it, else the signed-in name.
  name_ = parts_.save.RoomTextFlag(language_) ? MatchSavedText(parts_.save, language_, kRoomNameText)
                                                     : RoomNameFromPlayerName(player_name);
  comment_ = MatchSavedText(parts_.save, language_, kRoomCommentText);
  name_shown_ = name_;
  comment_shown_ = comment_;
  ApplyRules();
  ShowTexts();
  if (finish_now) {
    pending_ = kMade;
    StoreChoices();
    result_ = kMade;
    state_ = kFinished;
    return;
  }
  // The first row, which makes the room, stays in place while the
  // settings scroll under it.
  list_.SetRowListCursor(0, 1);
  list_.SetVisual(&visual_);
  list_.Open(CMenuList::kLayoutTop, &panel_, kCreateNoticeKind,
             MatchCell(parts_.look.cells, netwidgets::kPlayerMatchTable, kCreateTitleRow, 0), kMatchMenuLayer);
  header_.Open(PlayerMatchHeader::kCreateOpening);
  state_ = kOpening;
}

void PlayerMatchCreateMenu::ApplyRules() {
  // The last member-limit value is for two-player rooms only.
  if (CMenuListRow* limit = RowAt(kCreateLimitRow)) {
    // Value 0 of the members row allows limit values up to 10, the others up to 9. Moving members
    // from 0 to 1 turns a limit of 10 into 9, and moving back does not bring the 10 back.
    limit->max_value = Value(kCreateMembersRow) != 0 ? 9 : 10;
    if (limit->value > limit->max_value) limit->value = limit->max_value;
  }
  MatchKeepRange(RowAt(kCreateRangeLowRow), RowAt(kCreateRangeHighRow), kCreateRowSpecs[kCreateRangeHighRow].values);
}

void PlayerMatchCreateMenu::ShowTexts() {
  // The shown strings are kept apart from name_ and comment_, as they hold the caret and the
  // unfinished text during typing.
  if (CMenuListRow* r = RowAt(kCreateNameRow)) r->values.assign(1, name_shown_);
  if (CMenuListRow* r = RowAt(kCreateCommentRow)) r->values.assign(1, comment_shown_);
}

// Starts the closing and keeps the outcome in pending_; Update moves it to result_ once the panel
// is closed. The entry is cancelled while state_ still names it.
void PlayerMatchCreateMenu::StartClose(int32_t pending) {
  pending_ = pending;
  if (state_ == kNameEntry || state_ == kCommentEntry) parts_.entry.Cancel();
  panel_.Close();
  visual_.Close();
  header_.Close();
  state_ = kClosing;
}

void PlayerMatchCreateMenu::Update(const scene::MenuInput& input) {
  // Runs before the check for a finished menu, so the header can play its closing after the menu
  // is done.
  header_.Update();
  if (state_ == kIdle || state_ == kFinished) return;
  ++frames_;
  ApplyRules();
  panel_.Update();
  visual_.Update();
  list_.StepRowsEntering();
  switch (state_) {
    case kOpening:
      // Abort is tested before close in each state that tells them apart, so it wins when both are
      // asked for.
      if (abort_request_) {
        StartClose(kAborted);
      } else if (close_request_) {
        StartClose(kCancelled);
      } else if (panel_.state() == CMenuCursorPanel::kShown) {
        // The rows come in one after another once the window is up; the
        // menu answers once the header is up too.
        if (!rows_entering_) list_.StartRowsEntering();
        rows_entering_ = true;
        if (header_.Idle()) {
          // Bright from the first frame it answers on.
          visual_.SetBright(true);
          state_ = kInput;
        }
      }
      return;
    case kInput:
      if (abort_request_) {
        StartClose(kAborted);
        return;
      }
      if (close_request_) {
        StartClose(kCancelled);
        return;
      }
      UpdateList(input);
      return;
    case kNameEntry:
    case kCommentEntry:
      if (abort_request_) {
        StartClose(kAborted);
        return;
      }
      if (close_request_) {
        StartClose(kCancelled);
        return;
      }
      StepEntry(state_ == kNameEntry ? 0 : 1);
      return;
    case kRefusal: {
      if (abort_request_) {
        StartClose(kAborted);
        return;
      }
      if (close_request_) {
        StartClose(kCancelled);
        return;
      }
      online::CNetworkCommonDialog* dialog = parts_.dialog;
      // The menu waits as long as Tick() answers true. With no dialog the entry opens again on the
      // next update.
      if (dialog != nullptr && dialog->Tick()) return;
      if (dialog != nullptr) dialog->Close();
      // The entry of the text that was refused opens again.
      OpenEntry(refused_entry_);
      return;
    }
    case kDecided:
      // The result is already out here and the window stays up until the owner asks for it to go.
      // Either request then replaces kMade with kClosedAfter when the closing ends.
      if (abort_request_ || close_request_) StartClose(kClosedAfter);
      return;
    case kClosing:
      // A panel that was not set up counts as closed, so the menu does not wait for an animation
      // that will not come.
      if (panel_.state() == CMenuCursorPanel::kClosed || panel_.state() == CMenuCursorPanel::kNotSetUp) {
        // Runs for each way of closing, so the settings are remembered after a cancel or an abort
        // as well.
        StoreChoices();
        result_ = pending_;
        state_ = kFinished;
      }
      return;
    default: return;
  }
}

namespace {

// Decide and cancel wait while the header opens or closes.
MenuListInput HeaderGated(const scene::MenuInput& input, const PlayerMatchHeader& header) {
  MenuListInput in = MatchListInputOf(input);
  // Direction still gets through, so the cursor can move while the header is in motion.
  if (!header.Idle()) in.decide = in.cancel = false;
  return in;
}

}  // namespace

void PlayerMatchCreateMenu::UpdateList(const scene::MenuInput& input) {
  list_.Update(HeaderGated(input, header_));
  // Right after the list has moved a value, so limits and range agree before a decision in the
  // same frame is stored.
  ApplyRules();
  if (list_.state() != CMenuList::kPosted) return;
  if (list_.result() == CMenuList::kCancelled) {
    decided_ = false;
    StartClose(kCancelled);
    return;
  }
  const int32_t row = list_.Selected();
  if (row == 0) {
    decided_ = true;
    pending_ = kMade;
    // Published at once, unlike the other outcomes, so the room can be made while the window is
    // still showing. The list is not resumed, which leaves it without input.
    result_ = kMade;
    StoreChoices();
    state_ = kDecided;
    return;
  }
  if (row == kCreateNameRow || row == kCreateCommentRow) {
    OpenEntry(row == kCreateNameRow ? 0 : 1);
    return;
  }
  // Deciding on a plain setting row has no effect of its own, but the list stays posted until it
  // is resumed.
  list_.Resume();
}

void PlayerMatchCreateMenu::OpenEntry(int32_t which) {
  const std::string& text = which == 0 ? name_ : comment_;
  // If the entry can't open, the menu goes back to its list. After a refusal this starts from the
  // last accepted text, not from the refused one.
  if (!parts_.entry.Open(text, kRoomTextChars)) {
    list_.Resume();
    state_ = kInput;
    return;
  }
  state_ = which == 0 ? kNameEntry : kCommentEntry;
}

void PlayerMatchCreateMenu::StepEntry(int32_t which) {
  std::string& text = which == 0 ? name_ : comment_;
  std::string& shown = which == 0 ? name_shown_ : comment_shown_;
  // Step() answers true while the player is typing, and until it ends just the shown text changes.
  if (parts_.entry.Step()) {
    shown = MatchWithCaret(parts_.entry.Text(), parts_.entry.Caret(), frames_);
    ShowTexts();
    return;
  }
  if (!parts_.entry.Confirmed()) {
    sounds_.PlayNormal(kMatchMenuCancelSe);
  } else {
    // The cut comes before the check, so what is checked is exactly what would be kept.
    const std::string typed = parts_.entry.Text().substr(0, 255);
    // Only the room's name is checked: it is what other players search.
    const int32_t refusal = which != 0 ? 0 : typed.empty() ? kMsgRoomNameEmpty : RoomTextRefused(typed) ? kMsgRoomNameRefused : 0;
    if (refusal != 0) {
      // Drops the caret and the refused text from the row; name_ itself has not been touched.
      shown = text;
      ShowTexts();
      refusal_ = refusal;
      refused_entry_ = which;
      if (parts_.dialog != nullptr) parts_.dialog->Open(refusal, kRoomRefusalLayer, 0);
      state_ = kRefusal;
      return;
    }
    sounds_.PlayNormal(kMatchMenuDecideSe);
    text = typed;
    // This flag makes the next Open use the saved name instead of building one from the player's
    // name.
    if (which == 0) parts_.save.SetRoomTextFlag(language_, !typed.empty());
  }
  // Cancelled and accepted entries both end here: the row shows the stored text without its caret,
  // and the list takes input again.
  shown = text;
  ShowTexts();
  list_.Resume();
  state_ = kInput;
}

void PlayerMatchCreateMenu::StoreChoices() {
  save::CSaveDataNetwork::SlotTable& table = parts_.save.RoomSettingsA();
  // Covers the same rows and slots as the restore in Open; the two loops must stay alike or values
  // would come back in the wrong rows.
  for (int32_t r = kCreateMembersRow; r < kCreateRows; ++r)
    save::CSaveDataNetwork::SetSlotValue(&table, kCreateRowSpecs[r].slot, Value(r));
  // A name built from the player's name is written too, but its flag is not set here, only in
  // StepEntry.
  parts_.save.SetRoomText(language_, kRoomNameText, name_.c_str(), name_.size());
  parts_.save.SetRoomText(language_, kRoomCommentText, comment_.c_str(), comment_.size());
}

void PlayerMatchCreateMenu::Draw() {
  // The header closes after the menu has.
  header_.Draw(parts_.look, MatchCell(parts_.look.cells, netwidgets::kPlayerMatchTable, kCreateTitleRow, 0));
  if (state_ == kIdle || state_ == kFinished) return;
  ShowTexts();
  // Needs a name to last until the end of the method; an unnamed object would put the old style
  // back before the list is drawn. It covers the refusal dialog as well.
  const PlainTextStyle style(parts_.look.text);
  list_.Refresh(frames_);
  if (state_ == kRefusal && parts_.dialog != nullptr) parts_.dialog->Draw();
}

// ---- the search menu

PlayerMatchSearchMenu::PlayerMatchSearchMenu(const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds,
                                             CPlayerMatchSearchMenuResult& conditions)
    : parts_(parts), conditions_(conditions), panel_(parts.look), visual_(RowsLook(parts.look)), list_(sounds) {}

void PlayerMatchSearchMenu::Reset() {
  // The keyword entry is cancelled while state_ still names it. The shared conditions stay as they
  // are until Open begins them anew.
  if (state_ == kKeywordEntry) parts_.entry.Cancel();
  state_ = kIdle;
  result_ = pending_ = kNone;
  close_request_ = rows_entering_ = false;
  frames_ = 0;
  list_.Clear();
  panel_.Reset();
  visual_.Reset();
}

CMenuListRow* PlayerMatchSearchMenu::RowAt(int32_t row) const { return list_.Row(0, row); }

int32_t PlayerMatchSearchMenu::Value(int32_t row) const { return RowValue(RowAt(row)); }
int32_t PlayerMatchSearchMenu::MaxValue(int32_t row) const { return RowMaxValue(RowAt(row)); }
int32_t PlayerMatchSearchMenu::MinValue(int32_t row) const { return RowMinValue(RowAt(row)); }
void PlayerMatchSearchMenu::SetValue(int32_t row, int32_t value) {
  if (CMenuListRow* r = RowAt(row)) r->value = value;
  MatchKeepRange(RowAt(kSearchRangeLowRow), RowAt(kSearchRangeHighRow), kSearchRowSpecs[kSearchRangeHighRow].values);
}

void PlayerMatchSearchMenu::Open(bool publish_now) {
  Reset();
  language_ = parts_.language != nullptr ? parts_.language() : 0;
  MatchBuildRows(list_, parts_.look.cells, kSearchSettingTable, kSearchRowSpecs, kSearchRows);
  // Clears the shared conditions and marks them open, so values from an earlier search are gone
  // before this one stores its own.
  conditions_.Begin();
  save::CSaveDataNetwork::SlotTable& table = parts_.save.SearchTable();
  for (int32_t r = 1; r < kSearchRows; ++r) MatchRestoreRow(RowAt(r), table, kSearchRowSpecs[r].slot);
  MatchKeepRange(RowAt(kSearchRangeLowRow), RowAt(kSearchRangeHighRow), kSearchRowSpecs[kSearchRangeHighRow].values);
  keyword_text_ = MatchSavedText(parts_.save, language_, kKeywordText);
  // Two forms are kept: the full text for showing, editing and saving, and this one cut to
  // kKeywordBytes.
  keyword_ = keyword_text_.substr(0, kKeywordBytes);
  keyword_shown_ = keyword_text_;
  if (CMenuListRow* r = RowAt(kSearchKeywordRow)) r->values.assign(1, keyword_shown_);
  // Searches with the remembered settings and no window: the conditions are filled and the menu is
  // finished before the call returns.
  if (publish_now) {
    pending_ = kSearch;
    StoreChoices();
    state_ = kFinished;
    return;
  }
  list_.SetRowListCursor(0, 0);
  list_.SetVisual(&visual_);
  list_.Open(CMenuList::kLayoutTop, &panel_, kSearchNoticeKind,
             MatchCell(parts_.look.cells, netwidgets::kPlayerMatchTable, kSearchTitleRow, 0), kMatchMenuLayer);
  header_.Open(PlayerMatchHeader::kSearchOpening);
  state_ = kOpening;
}

// The result and the conditions are not written here but by StoreChoices, once the panel has
// closed.
void PlayerMatchSearchMenu::StartClose(int32_t pending) {
  pending_ = pending;
  if (state_ == kKeywordEntry) parts_.entry.Cancel();
  panel_.Close();
  visual_.Close();
  header_.Close();
  state_ = kClosing;
}

void PlayerMatchSearchMenu::Update(const scene::MenuInput& input) {
  header_.Update();
  if (state_ == kIdle || state_ == kFinished) return;
  ++frames_;
  panel_.Update();
  visual_.Update();
  list_.StepRowsEntering();
  switch (state_) {
    case kOpening:
      if (close_request_) {
        StartClose(kClosedByRequest);
      } else if (panel_.state() == CMenuCursorPanel::kShown) {
        // The flag lets the rows start just once while the menu waits for the header.
        if (!rows_entering_) list_.StartRowsEntering();
        rows_entering_ = true;
        if (header_.Idle()) {
          // Bright from the first frame it answers on.
          visual_.SetBright(true);
          state_ = kInput;
        }
      }
      return;
    case kInput:
      if (close_request_) {
        StartClose(kClosedByRequest);
        return;
      }
      UpdateList(input);
      return;
    case kKeywordEntry:
      if (close_request_) {
        StartClose(kClosedByRequest);
        return;
      }
      StepKeyword();
      return;
    case kClosing:
      if (panel_.state() == CMenuCursorPanel::kClosed || panel_.state() == CMenuCursorPanel::kNotSetUp) {
        // Writes the conditions for a cancelled or closed menu too; their state tells the reader
        // which it was.
        StoreChoices();
        state_ = kFinished;
      }
      return;
    default: return;
  }
}

void PlayerMatchSearchMenu::UpdateList(const scene::MenuInput& input) {
  list_.Update(HeaderGated(input, header_));
  MatchKeepRange(RowAt(kSearchRangeLowRow), RowAt(kSearchRangeHighRow), kSearchRowSpecs[kSearchRangeHighRow].values);
  if (list_.state() != CMenuList::kPosted) return;
  if (list_.result() == CMenuList::kCancelled) {
    StartClose(kCancelled);
    return;
  }
  const int32_t row = list_.Selected();
  if (row == 0) {
    // The menu closes by itself on a decision, where the create menu stays up until it is asked to
    // go.
    StartClose(kSearch);
    return;
  }
  // An entry that fails to open falls through to Resume, which leaves the player in the list.
  if (row == kSearchKeywordRow && parts_.entry.Open(keyword_text_, kRoomTextChars)) {
    state_ = kKeywordEntry;
    return;
  }
  list_.Resume();
}

void PlayerMatchSearchMenu::StepKeyword() {
  if (parts_.entry.Step()) {
    keyword_shown_ = MatchWithCaret(parts_.entry.Text(), parts_.entry.Caret(), frames_);
  } else {
    // The keyword has no refusals: an empty or cancelled one keeps the old.
    if (parts_.entry.Confirmed() && !parts_.entry.Text().empty()) {
      // Both forms change together, so the short keyword is always the start of the full text.
      keyword_text_ = parts_.entry.Text().substr(0, 255);
      keyword_ = keyword_text_.substr(0, kKeywordBytes);
    }
    keyword_shown_ = keyword_text_;
    list_.Resume();
    state_ = kInput;
  }
  // Runs after either branch, putting the caret on the row during typing and taking it off at the
  // end.
  if (CMenuListRow* r = RowAt(kSearchKeywordRow)) r->values.assign(1, keyword_shown_);
}

void PlayerMatchSearchMenu::StoreChoices() {
  // Turns the menu's outcome into the state stored with the conditions; an outcome not listed
  // leaves that state as it is.
  const int32_t closing = pending_ == kSearch      ? CPlayerMatchSearchMenuResult::kDecided
                          : pending_ == kCancelled ? CPlayerMatchSearchMenuResult::kCancelled
                          : pending_ == kClosedByRequest ? CPlayerMatchSearchMenuResult::kThirdWay
                                                         : conditions_.state;
  int32_t rows3to9[7] = {};
  // Index 0 takes row 3 and index 6 takes row 9. Row 1 is handed over separately, and a row
  // missing from the list counts as 0.
  for (int32_t i = 0; i < 7; ++i) rows3to9[i] = Value(3 + i);
  conditions_.Close(closing, rows3to9, Value(1));
  save::CSaveDataNetwork::SlotTable& table = parts_.save.SearchTable();
  for (int32_t r = 1; r < kSearchRows; ++r)
    save::CSaveDataNetwork::SetSlotValue(&table, kSearchRowSpecs[r].slot, Value(r));
  parts_.save.SetRoomText(language_, kKeywordText, keyword_text_.c_str(), keyword_text_.size());
  // Set last, so whoever sees the result finds the conditions and the save data already written.
  result_ = pending_;
}

void PlayerMatchSearchMenu::Draw() {
  // Drawn before the state check, as the header is still closing when the menu has finished.
  header_.Draw(parts_.look, MatchCell(parts_.look.cells, netwidgets::kPlayerMatchTable, kSearchTitleRow, 0));
  if (state_ == kIdle || state_ == kFinished) return;
  const PlainTextStyle style(parts_.look.text);
  list_.Refresh(frames_);
}

}  // namespace netmenu

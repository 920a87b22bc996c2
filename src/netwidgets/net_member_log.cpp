/*
 * Keeps the room's events in a fixed array, oldest first, and draws a window of eight of them. A
 * line is added in three steps: NextRow makes room and hands out the row at count_, the caller
 * fills it, and Added counts it, restarts the highlight and moves the window. The panel reads the
 * log through its accessors, turns pad directions into scrolling and steps the chat sound queue
 * that AddMemberRow can feed.
 */
#include "netwidgets/net_member_log.h"

#include <algorithm>
#include <cstdio>

#include "netwidgets/net_text_style.h"
#include "scene/select_cursor.h"

namespace netwidgets {

namespace {

constexpr int32_t kLogTextLayer = 201;
constexpr int32_t kLogFrameLayer = 200;
constexpr int32_t kLogMenuPartsSet = 1;
constexpr int32_t kLogFallbackMessageRow = 52;
constexpr int32_t kLogCursorSound = 150;

}  // namespace

void NetMemberLog::Clear() {
  for (NetMemberLogRow& r : rows_) r = NetMemberLogRow{};
  count_ = 0;
  first_ = 0;
}

NetMemberLogRow& NetMemberLog::NextRow() {
  if (count_ == kMemberLogRows) {
    // The oldest line goes; the rest move up one place.
    std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
    // From 64 to 63, so the row handed out is always within the array. first_ stays, so the lines
    // of a scrolled-back window move up by one.
    --count_;
  }
  NetMemberLogRow& row = rows_[static_cast<size_t>(count_)];
  row = NetMemberLogRow{};
  return row;
}

void NetMemberLog::Added() {
  // With 8 lines and first_ 0, the ninth makes count_ 9 = 0 + 8 + 1 and first_ becomes 1. In a
  // full log count_ returns to 64 and a first_ of 56 already shows the end.
  ++count_;
  // One mover serves the whole log, so a new line starts the fade again and the line before it
  // turns white at once.
  highlight_.SetTarget(255.0f, 0.0f, kMemberLogHighlightFrames, 0.0f);
  // The window follows the end only while it showed the last lines.
  if (count_ == first_ + kMemberLogVisible + 1) first_ = std::max(count_ - kMemberLogVisible, 0);
}

void NetMemberLog::AddTextRow(const NetLogTime& time, const char* name, int32_t category, int32_t index) {
  NetMemberLogRow& row = NextRow();
  row.used = true;
  row.time = time;
  row.nameText = CutToCharacters(name, kNetMessageTextMax);
  row.category = category;
  row.index = index;
  Added();
}

void NetMemberLog::AddMemberRow(const NetLogTime& time, const NetNameItem& member, int32_t slot, int32_t sound_set,
                                int32_t category, int32_t index, const NetMessageTable& messages,
                                CChatSeQueue* queue) {
  NetMemberLogRow& row = NextRow();
  row.used = true;
  row.time = time;
  row.name = member;
  // Set after the copy, so they replace whatever the caller's item held.
  row.name.valid = 1;
  row.name.sizeMode = 0;
  row.category = category;
  row.index = index;
  Added();
  const int32_t sound = messages.MessageSound(category, index);
  if (sound != -1 && slot >= 0 && slot <= 8 && queue != nullptr) queue->Push(slot, sound_set, sound);
}

bool NetMemberLog::Scroll(int32_t d) {
  const int32_t old = first_;
  // The lower bound is applied last: with 5 lines, 5 - 8 gives -3, which becomes 0.
  first_ = std::max(std::min(first_ + d, count_ - kMemberLogVisible), 0);
  return first_ != old;
}

uint32_t NetMemberLog::HighlightColour() const {
  const int32_t h = std::clamp(static_cast<int32_t>(highlight_.position), 0, 255);
  // Only red changes: h 255 gives 0xFF00FFFF, h 55 gives 0xFFC8FFFF and h 0 gives white.
  return 0xFF00FFFFu | (static_cast<uint32_t>(255 - h) << 16);
}

MemberLogPanel::MemberLogPanel(NetMemberLog& log, NetworkText& text, NetNameDrawer& names,
                               const NetworkMenuTextCells& cells, const NetMessageTable& messages,
                               CNetworkMenuResourceData& resources, CChatSeQueue& queue, MenuSounds& sounds)
    : log_(log),
      text_(text),
      names_(names),
      cells_(cells),
      messages_(messages),
      resources_(resources),
      queue_(queue),
      sounds_(sounds) {}

void MemberLogPanel::Open() {
  if (frameLoaded_) frame_.Finalize();
  queue_.ResetAll();
  NetPatternSet& parts = resources_.PatternSet(kLogMenuPartsSet);
  // Cleared before the early return, so Update, Draw and Release leave the finalized set alone.
  frameLoaded_ = false;
  // Without the menu's part data the lines are drawn on the plain screen.
  if (!parts.IsLoaded()) return;
  char cell[32];
  std::snprintf(cell, sizeof cell, "room_info%02d", 0);
  scene::CPaniData_Anime* a = frame_.Add(&parts.Data(), "Info");
  a->ReserveItems(1);
  a->AddFrame(cell, 1.0f / 60.0f);
  frameLoaded_ = true;
}

void MemberLogPanel::Release() {
  if (frameLoaded_) frame_.Finalize();
  frameLoaded_ = false;
  queue_.ResetAll();
}

void MemberLogPanel::Update() {
  log_.Update();
  queue_.Update();
  if (frameLoaded_) frame_.Update();
}

void MemberLogPanel::HandleScroll(int32_t repeat_direction) {
  const int32_t d = repeat_direction == 2 ? 1 : repeat_direction == 8 ? -1 : 0;
  // Other directions give d = 0 and an end of the list stops the window; both return false, so no
  // sound is played.
  if (log_.Scroll(d)) sounds_.PlayNormal(kLogCursorSound);
}

void MemberLogPanel::Draw(int32_t pulse) {
  if (frameLoaded_) {
    if (scene::CPaniData_Anime* frame = frame_.FindByName("Info")) {
      frame->SetPosition(640, 360);
      frame->SetPrio(kLogFrameLayer);
      frame->SetView(1);
      frame_.Render();
    }
  }
  DrawVisibleRows();
  scene::DrawScrollBar(40, 119, log_.FirstVisible(), kMemberLogVisible, log_.RowCount(), 140, 255, pulse, kLogTextLayer);
}

void MemberLogPanel::DrawVisibleRows() {
  const int32_t first = log_.FirstVisible();
  for (int32_t i = first; i < first + kMemberLogVisible && i < kMemberLogRows; ++i) {
    // Rows are filled from 0 without gaps, so the first unused one ends the list.
    if (!log_.Row(i).used) break;
    DrawRow(i, i - first);
  }
}

// Never returns null: a missing cell or text becomes an empty string, as DrawRow passes the result
// straight on to be drawn.
const char* MemberLogPanel::MessageOf(const NetMemberLogRow& row) const {
  if (row.category == -1 || row.index == -1) {
    const char* fallback = cells_.TableCell(kPlayerMatchTable, kLogFallbackMessageRow);
    return fallback != nullptr ? fallback : "";
  }
  const char* text = messages_.MessageText(row.category, row.index);
  return text != nullptr ? text : "";
}

// Measures a run of wide letters instead of the real name, so the column has the same width for
// each line. The font is switched for the measuring and must be put back.
int32_t MemberLogPanel::NameColumnWidth() {
  NetworkTextState& s = text_.State();
  const int32_t font = s.mainFont;
  const int32_t language = text_.Fonts().Language();
  s.mainFont = language >= 0 && language <= 8 ? 4 : 0;
  const int32_t w = names_.GetRawNetworkTextWidth("WWWWWWWWWWWWWWWW");
  s.mainFont = font;
  return w;
}

void MemberLogPanel::DrawRow(int32_t i, int32_t line) {
  const NetMemberLogRow& row = log_.Row(i);
  const bool newest = i == log_.RowCount() - 1;
  const uint32_t colour = newest ? log_.HighlightColour() : 0xFFFFFFFFu;
  CNetworkTextStyle style;
  style.MarkScale(kSmallScale, kSmallScale);
  if (newest) style.MarkColour(colour);
  // Measured before style.Apply, while the row's small scale is not yet set.
  const int32_t name_width = NameColumnWidth();
  style.Apply(text_);
  const int32_t y = 20 * line + 109;
  char time[16];
  std::snprintf(time, sizeof time, "[%02u:%02u]", static_cast<unsigned>(row.time.hour % 100),
                static_cast<unsigned>(row.time.minute % 100));
  // The returned width places the next column: 62 + w + a gap of 10 gives w + 72, and the colon
  // and message follow with the same gap.
  const int32_t w = text_.DrawNetworkText(62, y, time, kLogTextLayer);
  if (row.name.userId != 0)
    names_.DrawNetworkTextItem(w + 72, y, row.name, colour, kLogTextLayer);
  else {
    // Ends with this branch, so the colon and message are drawn outside the typed text scope.
    const TypedTextScope typed(text_);
    text_.DrawNetworkText(w + 72, y, row.nameText.c_str(), kLogTextLayer);
  }
  const int32_t colon = text_.DrawNetworkText(w + name_width + 82, y, ":", kLogTextLayer);
  text_.DrawNetworkText(w + name_width + 92 + colon, y, MessageOf(row), kLogTextLayer);
  style.Restore(text_);
}

}  // namespace netwidgets

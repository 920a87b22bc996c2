/*
 * Runs a paged list of setting rows: it takes one frame of pad input, moves the cursor, turns
 * pages, steps the selected row's value and posts a result for the owner. Rows and pages are added
 * first, then Open binds a panel and starts input, and Update and Refresh follow once a frame.
 * Update changes the cursor, page and row values that Refresh later turns into draw records for
 * the panel or the full-width visual. The page-tab row is not stored as a row: it is the cursor
 * position just past the page's last row.
 */
#include "netmenu/net_menu_list.h"

#include <algorithm>

#include "input/pad_input.h"
#include "netmenu/net_menu_item_visual.h"
#include "netmenu/net_menu_panel.h"

namespace netmenu {

namespace {

constexpr int32_t kListDecideSe = 156;
constexpr int32_t kListCancelSe = 143;
constexpr int32_t kListMoveSe = 150;
// The page-tab row's arrow offsets while it is drawn.
constexpr int32_t kTabArrowLeftX = 120;
constexpr int32_t kTabArrowRightX = 220;
constexpr int32_t kPageButtonBack = 5;
constexpr int32_t kPageButtonForward = 4;
constexpr int32_t kTopRowColourKind = 1;

bool Pushed(const input::CPadSnapshot& pad, int32_t button) {
  return (pad.buttons[button] & input::kPadPushed) != 0;
}

}  // namespace

// The decide and cancel buttons come from the caller's masks, while the two page buttons are fixed
// and count only on the frame their pushed bit is set.
MenuListInput MenuListInput::FromSnapshot(const input::CPadSnapshot& pad, uint32_t decide_mask,
                                          uint32_t cancel_mask) {
  MenuListInput in;
  in.direction = pad.Direction();
  in.decide = pad.TestButtons(decide_mask, 1);
  in.cancel = pad.TestButtons(cancel_mask, 1);
  in.page_back = Pushed(pad, kPageButtonBack);
  in.page_forward = Pushed(pad, kPageButtonForward);
  return in;
}

// A held key counted from 1 steps at 1, then at 24, 28, 32 and so on; 20 itself is excluded by the
// strict comparison.
bool IsValueRepeatStep(int32_t count) { return count == 1 || (count > 20 && count % 4 == 0); }

// ---- rows

void CMenuListRow::Update(const MenuListInput& in, netwidgets::MenuSounds& sounds) {
  // This return leaves the hold count as it was. A row selected again with up or down clears it
  // below, since any direction but 4 and 6 resets it.
  if (!selected || values.size() < 2 || locked || use_override) return;
  const int32_t dir = in.direction;
  if (dir != 4 && dir != 6) {
    repeat = 0;
    repeat_direction = 0;
    return;
  }
  // Going straight from left to right restarts the count, so the reversed direction steps at once
  // and counts as a fresh press.
  if (dir != repeat_direction) repeat = 0;
  repeat_direction = dir;
  if (repeat < 1000) ++repeat;
  if (!IsValueRepeatStep(repeat)) return;
  const bool fresh = repeat == 1;
  const int32_t old = value;
  if (dir == 6) {
    if (value < max_value) {
      ++value;
    } else if (fresh) {
      // The ends wrap only on a fresh press; a held key stays.
      value = min_value;
    }
  } else {
    if (value > min_value) {
      --value;
    } else if (fresh) {
      value = max_value;
    }
  }
  // A key held against either end changes nothing and so stays silent.
  if (value != old) sounds.PlayNormal(kListMoveSe);
}

// An override applies only when it has text; with an empty one the row's own value shows. The
// pointer borrows from the row's strings, so it must not be kept past a change to them. A value
// outside the list gives "".
const char* CMenuListRow::ValueText() const {
  if (use_override && !override_text.empty()) return override_text.c_str();
  if (value >= 0 && static_cast<size_t>(value) < values.size() && !values[static_cast<size_t>(value)].empty())
    return values[static_cast<size_t>(value)].c_str();
  return "";
}

// The tests run in order of precedence: a highlight hides the locked look, and both hide whether
// the value differs from the one the row was added with.
int32_t CMenuListRow::ColourKind() const {
  if (highlight != 0) return 4;
  if (locked || use_override) return 3;
  return value == initial_value ? 0 : 1;
}

// Yields 0 when there is nothing to step, 1 when the value is fixed, 2 at the minimum, 4 at the
// maximum and 3 between them. The order matters: a locked row with a single value gives 1, an
// unlocked one gives 0.
int32_t CMenuListRow::ArrowState() const {
  const bool icon = value >= 0 && static_cast<size_t>(value) < value_ids.size() && value_ids[static_cast<size_t>(value)] != 0;
  if (ValueText()[0] == '\0' && !icon) return 0;
  if (locked) return 1;
  if (values.size() == 1) return 0;
  if (use_override) return 1;
  if (min_value == max_value) return 1;
  if (value <= min_value) return 2;
  if (value >= max_value) return 4;
  return 3;
}

// ---- the list

RowListLayout LayOutRowList(int32_t rows, int32_t pinned, int32_t scroll) {
  RowListLayout layout;
  rows = std::max(rows, 0);
  // At most ten rows can be pinned, which leaves at least one slot for the scrolled rows.
  pinned = std::clamp(pinned, 0, RowListLayout::kSlots - 1);
  scroll = std::max(scroll, 0);
  layout.slot.assign(static_cast<size_t>(rows), -1);
  layout.top.assign(static_cast<size_t>(rows), false);
  for (int32_t k = 0; k < pinned && k < rows; ++k) {
    layout.slot[static_cast<size_t>(k)] = k;
    layout.top[static_cast<size_t>(k)] = true;
  }
  // Here i counts rows after the pinned ones. With 20 rows, 2 pinned and scroll 3, i runs from 3
  // to 11, so rows 5 to 13 take slots 2 to 10 and rows 2 to 4 keep slot -1.
  for (int32_t i = scroll; pinned + i < rows && i < scroll - pinned + RowListLayout::kSlots; ++i) {
    const int32_t k = pinned + i;
    layout.slot[static_cast<size_t>(k)] = k - scroll;
    layout.top[static_cast<size_t>(k)] = k == 0 && pinned == 0 && scroll == 0;
  }
  if (rows > RowListLayout::kSlots) {
    layout.bar = true;
    // The bar covers only the part that scrolls: with 2 of 20 rows pinned it is 464 - 88 = 376
    // long and stands for 9 visible rows of 18.
    layout.bar_length = RowListLayout::kBarLength - pinned * RowListLayout::kBarPinnedStep;
    layout.bar_first = scroll;
    layout.bar_visible = RowListLayout::kSlots - pinned;
    layout.bar_total = rows - pinned;
  }
  return layout;
}

// Clear does not touch these settings, so the row-list layout lasts through later openings.
void CMenuList::SetRowListCursor(int32_t row, int32_t pinned) {
  row_list_ = true;
  pinned_rows_ = std::clamp(pinned, 0, RowListLayout::kSlots - 1);
  cursor_.row = row;
  cursor_.scroll = 0;
  cursor_.topMargin = pinned_rows_;
}

// ClearRows leaves one empty page behind, so AddRow has a last page to append to from the start.
CMenuList::CMenuList(netwidgets::MenuSounds& sounds) : sounds_(sounds) {
  cursor_.Init(netwidgets::CListCursor::kOff);
  cursor_.SetPad(-1);
  ClearRows();
}

// Resets what belongs to one opening and keeps the rows, the current page, the cursor, the page
// label and the visual. Open calls this, so auto-decide and the rows' entrance have to be started
// after Open.
void CMenuList::Clear() {
  state_ = kIdle;
  auto_decide_ = false;
  result_ = pending_result_ = kNoResult;
  layout_kind_ = kLayoutTop;
  panel_ = nullptr;
  notice_kind_ = 0;
  title_.clear();
  left_repeat_ = right_repeat_ = 0;
  layer_ = 0;
  enter_frames_ = -1;
}

// The list goes back to one empty page, not to none, so the first rows need no AddPage. Row
// pointers handed out earlier are dead after this.
void CMenuList::ClearRows() {
  pages_.clear();
  enabled_.clear();
  pages_.reserve(8);
  enabled_.reserve(8);
  AddPage();
  page_ = 0;
}

// pages_ and enabled_ grow together here and in AddRow; Enabled relies on both having the same
// shape.
void CMenuList::AddPage() {
  pages_.emplace_back();
  pages_.back().reserve(8);
  enabled_.emplace_back();
}

// Null texts are stored as empty strings. The value is not clamped: one out of range shows no text
// and no icon. It also becomes the initial value that the colour kinds compare with.
void CMenuList::AddRow(const char* caption, const char* const* value_texts, const int32_t* value_ids, int32_t count,
                       int32_t value, int32_t draw_kind, bool enabled) {
  CMenuListRow row;
  row.caption = caption != nullptr ? caption : "";
  row.values.reserve(8);
  if (count < 0) count = 0;
  for (int32_t i = 0; i < count; ++i) {
    row.values.emplace_back(value_texts != nullptr && value_texts[i] != nullptr ? value_texts[i] : "");
    if (value_ids != nullptr) row.value_ids.push_back(value_ids[i]);
  }
  // Draw kind 1 is kept only for a row without values; with values it falls back to 0.
  row.draw_kind = draw_kind == 1 && count > 0 ? 0 : draw_kind;
  row.value = row.initial_value = value;
  row.min_value = 0;
  // Without values this is -1, below min_value, but Update never steps a row with fewer than two
  // values.
  row.max_value = count - 1;
  pages_.back().push_back(std::move(row));
  enabled_.back().push_back(enabled);
}

bool CMenuList::SetRowCaption(int32_t page, int32_t row, const char* text) {
  CMenuListRow* r = Row(page, row);
  if (r == nullptr) return false;
  r->caption = text != nullptr ? text : "";
  return true;
}

// Returns null for an index out of range, the tab row's included. The pointer may go stale when
// AddRow grows the page.
CMenuListRow* CMenuList::Row(int32_t page, int32_t row) {
  if (page < 0 || page >= pages() || row < 0 || row >= static_cast<int32_t>(pages_[static_cast<size_t>(page)].size()))
    return nullptr;
  return &pages_[static_cast<size_t>(page)][static_cast<size_t>(row)];
}

const CMenuListRow* CMenuList::Row(int32_t page, int32_t row) const {
  return const_cast<CMenuList*>(this)->Row(page, row);
}

// The tab row's index lies past the page's bits and so reads as disabled, which is why a decide on
// it posts nothing.
bool CMenuList::Enabled(int32_t page, int32_t row) const {
  if (page < 0 || page >= pages() || row < 0) return false;
  const std::vector<bool>& bits = enabled_[static_cast<size_t>(page)];
  return static_cast<size_t>(row) < bits.size() && bits[static_cast<size_t>(row)];
}

int32_t CMenuList::PageRows() const {
  return page_ >= 0 && page_ < pages() ? static_cast<int32_t>(pages_[static_cast<size_t>(page_)].size()) : 0;
}

bool CMenuList::OnTabRow() const { return pages() > 1 && cursor_.Selected() == PageRows(); }

// Sized by the longest page, so the window keeps its height when pages turn. Pages of 14 and 3
// rows with 12 visible give min(15, 13) = 13 shown rows, tab row included. Any output pointer may
// be null.
void CMenuList::Measure(int32_t* max_rows, int32_t* has_tabs, int32_t* shown_rows) const {
  int32_t most = 0;
  for (const std::vector<CMenuListRow>& p : pages_) most = std::max(most, static_cast<int32_t>(p.size()));
  const int32_t tabs = pages() > 1 ? 1 : 0;
  if (max_rows != nullptr) *max_rows = most;
  if (has_tabs != nullptr) *has_tabs = tabs;
  if (shown_rows != nullptr) *shown_rows = std::min(most + tabs, VisibleRows() + tabs);
}

bool CMenuList::PageOverflows() const { return PageRows() > VisibleRows(); }

int32_t CMenuList::CursorFlatIndex() const {
  int32_t index = 0;
  for (int32_t p = 0; p < page_ && p < pages(); ++p) index += static_cast<int32_t>(pages_[static_cast<size_t>(p)].size());
  return index + cursor_.row;
}

// Rows must be added before this call to receive the panel pointer. The panel is borrowed and has
// to outlive its use by the list.
void CMenuList::Open(int32_t layout_kind, CMenuCursorPanel* panel, int32_t notice_kind, const char* title,
                     int32_t layer) {
  Clear();
  layout_kind_ = layout_kind;
  panel_ = panel;
  notice_kind_ = notice_kind;
  if (title != nullptr) title_ = title;
  layer_ = layer;
  for (std::vector<CMenuListRow>& p : pages_) {
    for (CMenuListRow& r : p) r.panel = panel;
  }
  // Row and scroll stay from the last opening.
  cursor_.Init(netwidgets::CListCursor::kVertical);
  cursor_.SetPad(-1);
  cursor_.downCounter = cursor_.upCounter = 0;
  cursor_.soundOn = true;
  cursor_.topMargin = row_list_ ? pinned_rows_ : 0;
  // Comes after the layout, page, cursor and margin are settled, because the panel's size and
  // place are worked out from them.
  BuildPanel();
  state_ = kTakingInput;
}

void CMenuList::BuildPanel() {
  if (panel_ == nullptr) return;
  bool any_values = false;
  for (const std::vector<CMenuListRow>& p : pages_) {
    for (const CMenuListRow& r : p) any_values = any_values || !r.values.empty();
  }
  // One row with values on any page is enough to choose the even split for the whole list.
  const float ratio = any_values ? 0.5f : 0.65f;
  panel_->SetCursorRow(cursor_.row);
  int32_t shown = 0;
  Measure(nullptr, nullptr, &shown);
  int32_t x = 640, y = 360;
  switch (layout_kind_) {
    case kLayoutSide:
      x = 818;
      // Each further shown row raises the start by half a row step, which keeps the list's middle
      // in place as it grows.
      y = 424 - (shown * CMenuCursorPanel::kRowStep + 156) / 2;
      break;
    case kLayoutTop: y = 76; break;
    case kLayoutTall: y = 4; break;
    default: break;
  }
  panel_->Setup(layout_kind_, x, y, pages(), layer_, ratio, notice_kind_, PageOverflows());
  if (visual_ != nullptr && row_list_) visual_->Setup(0, pages(), layer_, ratio, notice_kind_, PageOverflows());
}

void CMenuList::TurnPage(int32_t step, bool from_tab) {
  const int32_t n = pages();
  // The second modulo handles a negative step: from page 0 of 3, -1 gives (-1 + 3) % 3 = 2.
  page_ = ((page_ + step) % n + n) % n;
  const int32_t rows = PageRows();
  // The new page may be shorter: a cursor on row 8 lands on row 4 of a five-row page. An empty
  // page would give -1, which the next line lifts to 0.
  cursor_.row = std::min(cursor_.row, std::min(rows - 1, VisibleRows() - 1));
  if (cursor_.row < 0) cursor_.row = 0;
  cursor_.scroll = 0;
  sounds_.PlayNormal(kListMoveSe);
  // A turn made on the tab row stays on it, though its index differs from page to page. The count
  // passed is rows + 1 so that the tab row is a valid position.
  if (from_tab) {
    cursor_.row = rows;
    cursor_.scroll = 0;
    cursor_.Clamp(VisibleRows(), rows + 1, cursor_.row, cursor_.scroll, nullptr);
  }
}

// Returns -1 when idle, 0 while taking input and 1 once a result is posted. The frame that posts
// still returns 0, so the owner sees the 1 on the next call.
int32_t CMenuList::Update(const MenuListInput& raw) {
  if (state_ != kTakingInput) return state_ - 1;
  if (pages_.empty()) return 0;
  // Auto-decide replaces the input with a neutral one, so neither the cursor nor a value moves
  // before the row is decided.
  MenuListInput in = auto_decide_ ? MenuListInput{} : raw;
  const bool tabs = pages() > 1;
  const int32_t visible = VisibleRows();
  netwidgets::ListCursorInput move;
  move.direction = in.direction;
  cursor_.Update(visible, PageRows() + (tabs ? 1 : 0), move, sounds_);
  if (tabs) {
    const bool on_tab = OnTabRow();
    // The counters make a held key turn one page only: the turn happens as the count reaches 1,
    // and the direction must be let go before it can again.
    if (in.direction != 4) left_repeat_ = 0;
    if (in.direction != 6) right_repeat_ = 0;
    bool turned = false;
    if (on_tab && in.direction == 4 && ++left_repeat_ == 1) {
      TurnPage(-1, true);
      turned = true;
    } else if (on_tab && in.direction == 6 && ++right_repeat_ == 1) {
      TurnPage(1, true);
      turned = true;
    }
    // At most one page is turned a frame: the tab row's own turn comes first, then back, then
    // forward.
    if (!turned && in.page_back) {
      TurnPage(-1, on_tab);
    } else if (!turned && in.page_forward) {
      TurnPage(1, on_tab);
    }
  }
  // Read after any page turn, so that a decide in the same frame applies to the page now shown.
  const int32_t at = cursor_.Selected();
  if (in.decide || auto_decide_) {
    // A decide on a disabled row is ignored without a sound, and a cancel in that same frame is
    // not looked at.
    if (Enabled(page_, at)) {
      pending_result_ = kDecided;
      if (!auto_decide_) sounds_.PlayNormal(kListDecideSe);
      PostResult();
    }
  } else if (in.cancel) {
    pending_result_ = kCancelled;
    sounds_.PlayNormal(kListCancelSe);
    PostResult();
  }
  // The rows are stepped even in the frame that posts a result, so a left or right held with the
  // decide can still change the value the owner then reads.
  std::vector<CMenuListRow>& rows = pages_[static_cast<size_t>(page_)];
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].selected = static_cast<int32_t>(i) == at;
    rows[i].Update(in, sounds_);
  }
  return 0;
}

void CMenuList::PostResult() {
  result_ = pending_result_;
  state_ = kPosted;
}

// Takes input again with the rows, cursor and page as they stand. Auto-decide stays set too, and
// would post again on the next Update.
void CMenuList::Resume() {
  result_ = pending_result_ = kNoResult;
  state_ = kTakingInput;
}

namespace {

constexpr int32_t kRowEnterFrom = -32;
constexpr int32_t kRowSlideFrames = 3;
constexpr int32_t kRowFadeFrames = 2;

}  // namespace

void CMenuList::StepRowsEntering() {
  if (enter_frames_ < 0) return;
  ++enter_frames_;
  // Back to -1 once the last row is in, which makes the offset and alpha read as settled.
  if (!RowsEntering()) enter_frames_ = -1;
}

bool CMenuList::RowsEntering() const {
  if (enter_frames_ < 0) return false;
  const int32_t rows = page_ >= 0 && page_ < pages() ? static_cast<int32_t>(pages_[static_cast<size_t>(page_)].size()) : 0;
  // The page-tab row enters last, after the page's rows.
  return enter_frames_ - rows < kRowSlideFrames;
}

int32_t CMenuList::RowEnterOffset(int32_t index) const {
  if (enter_frames_ < 0) return 0;
  const int32_t local = std::clamp(enter_frames_ - index, 0, kRowSlideFrames);
  // Integer division gives offsets of -32, -22, -11 and 0 over the row's own frames.
  return kRowEnterFrom - kRowEnterFrom * local / kRowSlideFrames;
}

int32_t CMenuList::RowEnterAlpha(int32_t index) const {
  if (enter_frames_ < 0) return 255;
  const int32_t local = std::clamp(enter_frames_ - index, 0, kRowFadeFrames);
  // The alpha goes 0, 127, 255, so a row is opaque one frame before it stops sliding.
  return 255 * local / kRowFadeFrames;
}

namespace {

// A row list's colour kinds as the full-width visual draws them: a top
// row 1, a greyed row 5, a locked or overridden one 4, one at its first
// value 0, any other 2.
int32_t RowListColourKind(const CMenuListRow& r, bool top) {
  if (top) return 1;
  if (r.highlight != 0) return 5;
  if (r.locked || r.use_override) return 4;
  return r.value == r.initial_value ? 0 : 2;
}

}  // namespace

// The row's slot must be set before this call. The text pointers borrow from the row, so the
// record is for immediate drawing. The entrance delay follows the index in the page, not the slot:
// scrolled down by 5, the first unpinned row shown waits at least 5 frames.
MenuPanelRow CMenuList::RowDraw(const CMenuListRow& r, int32_t index, bool cursor, int32_t colour_kind,
                               int32_t alpha) const {
  MenuPanelRow draw;
  draw.row = r.slot;
  draw.label = r.caption.c_str();
  draw.value = r.ValueText();
  draw.colour_kind = colour_kind;
  draw.render_cursor = cursor;
  draw.arrow_state = r.ArrowState();
  draw.icon_kind = r.value >= 0 && static_cast<size_t>(r.value) < r.value_ids.size()
                       ? r.value_ids[static_cast<size_t>(r.value)]
                       : 0;
  draw.value_text_kind = r.draw_kind;
  draw.x_offset = RowEnterOffset(index);
  draw.alpha = alpha;
  return draw;
}

MenuPanelRow CMenuList::PageTabRow(int32_t count, int32_t colour_kind, int32_t alpha) const {
  MenuPanelRow tab;
  tab.row = count - cursor_.scroll;
  tab.page = page_;
  tab.pages = pages();
  tab.label = page_label_.c_str();
  tab.value = "";
  tab.colour_kind = colour_kind;
  tab.render_cursor = OnTabRow();
  // The arrows show the ends of the page range, although turning past an end wraps round.
  tab.arrow_state = page_ == 0 ? 2 : page_ == pages() - 1 ? 4 : 3;
  tab.x_offset = RowEnterOffset(count);
  tab.alpha = alpha;
  return tab;
}

void CMenuList::RefreshOnVisual() {
  std::vector<CMenuListRow>& rows = pages_[static_cast<size_t>(page_)];
  const int32_t count = static_cast<int32_t>(rows.size());
  const int32_t at = cursor_.Selected();
  // The rows fade with the panel's window.
  const int32_t fade = panel_->Alpha255();
  const RowListLayout layout = LayOutRowList(count, pinned_rows_, cursor_.scroll);
  int32_t shown = 0;
  Measure(nullptr, nullptr, &shown);
  // The shown count can reach 12 with the tab row, so it is capped at the eleven slots.
  visual_->DrawWindow(std::min(shown, RowListLayout::kSlots), title_.c_str(), fade);
  for (int32_t i = 0; i < count; ++i) {
    CMenuListRow& r = rows[static_cast<size_t>(i)];
    r.slot = layout.slot[static_cast<size_t>(i)];
    if (r.slot < 0) continue;
    // Both fades multiply: a window at 128 and a row at 127 draw the row at 63.
    visual_->DrawRow(RowDraw(r, i, i == at, RowListColourKind(r, layout.top[static_cast<size_t>(i)]),
                             fade * RowEnterAlpha(i) / 255));
  }
  if (layout.bar) visual_->DrawScrollBar(layout.bar_first, layout.bar_visible, layout.bar_total, layout.bar_length, fade);
  panel_->DrawNotice();
  if (pages() >= 2) {
    visual_->DrawRow(PageTabRow(count, 3, fade * RowEnterAlpha(count) / 255));
  }
}

// Draws nothing until a panel is bound. The slots are worked out afresh on each call and stored in
// the rows, with -1 for those scrolled out of view.
void CMenuList::Refresh(int32_t frame_counter) {
  if (panel_ == nullptr || page_ < 0 || page_ >= pages()) return;
  if (visual_ != nullptr && row_list_) {
    RefreshOnVisual();
    return;
  }
  std::vector<CMenuListRow>& rows = pages_[static_cast<size_t>(page_)];
  const int32_t visible = VisibleRows();
  const int32_t count = static_cast<int32_t>(rows.size());
  const int32_t at = cursor_.Selected();
  panel_->SetCursorRow(cursor_.row);
  panel_->UpdateCursor();
  const RowListLayout row_list = row_list_ ? LayOutRowList(count, pinned_rows_, cursor_.scroll) : RowListLayout{};
  for (int32_t i = 0; i < count; ++i) {
    CMenuListRow& r = rows[static_cast<size_t>(i)];
    if (row_list_) {
      r.slot = row_list.slot[static_cast<size_t>(i)];
    } else {
      // With scroll 3 and 12 visible, rows 3 to 14 take slots 0 to 11.
      r.slot = i >= cursor_.scroll && i < cursor_.scroll + visible ? i - cursor_.scroll : -1;
    }
    if (r.slot < 0) continue;
    // A top row is drawn in the row list's first style.
    const int32_t colour_kind =
        row_list_ && row_list.top[static_cast<size_t>(i)] ? kTopRowColourKind : r.ColourKind();
    panel_->DrawRow(RowDraw(r, i, i == at, colour_kind, RowEnterAlpha(i)));
  }
  if (row_list.bar) {
    panel_->DrawScrollBar(row_list.bar_visible, row_list.bar_first, row_list.bar_total, frame_counter,
                          row_list.bar_length);
  } else if (!row_list_ && count > visible) {
    panel_->DrawScrollBar(visible, cursor_.scroll, count, frame_counter);
  }
  panel_->DrawNotice();
  int32_t shown = 0;
  Measure(nullptr, nullptr, &shown);
  panel_->DrawWindow(shown, title_.c_str());
  if (pages() >= 2) {
    panel_->SetArrowOffsets(kTabArrowLeftX, kTabArrowRightX);
    panel_->DrawRow(PageTabRow(count, 2, RowEnterAlpha(count)));
    // The offsets are meant for the tab row alone; left in place, they would carry over to
    // whatever the shared panel draws next.
    panel_->SetArrowOffsets(0, 0);
  }
}

}  // namespace netmenu

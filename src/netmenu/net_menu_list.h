// Public header of src/netmenu (namespace netmenu): the paged setting list
// of the network menus.
//
// `CMenuList` holds rows of a caption and an optional list of value texts
// that the player steps through with left and right, grouped in pages that
// the player turns from a page-tab row (the extra last row of every page
// when there is more than one) or with the shoulder buttons. A decide on an
// enabled row, or a cancel, ends the list with a result its owner reads. It
// draws nothing of its own: it lays out and feeds a `CMenuCursorPanel`
// (net_menu_panel.h), which several lists may share.
//
// The owner reads the frame's pad and hands it in as a value; the sounds
// are the ones the list is built with. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netmenu/net_menu_panel.h"
#include "netwidgets/list_cursor.h"

namespace input {
struct CPadSnapshot;
}

namespace netmenu {

class CMenuCursorPanel;
class CMenuItemVisual;

// What the list reads of the menu pad in a frame.
struct MenuListInput {
  // The held direction (numeric keypad; 0 and 5 neutral).
  uint8_t direction = 0;
  bool decide = false;
  bool cancel = false;
  // Buttons 5 and 4 pushed: one page back, one page forward.
  bool page_back = false;
  bool page_forward = false;

  static MenuListInput FromSnapshot(const input::CPadSnapshot& pad, uint32_t decide_mask, uint32_t cancel_mask);
};

// The value-stepping repeat: the first frame, then every 4th after 20.
bool IsValueRepeatStep(int32_t count);

struct CMenuListRow {
  std::string caption;
  std::vector<std::string> values;
  std::vector<int32_t> value_ids;
  int32_t draw_kind = 0;
  int32_t slot = -1;
  int32_t value = 0;
  int32_t initial_value = 0;
  int32_t min_value = 0;
  int32_t max_value = -1;
  int32_t repeat = 0;
  // The direction the hold counter counts (4 or 6).
  int32_t repeat_direction = 0;
  bool selected = false;
  bool locked = false;
  bool use_override = false;
  std::string override_text;
  int32_t highlight = 0;
  CMenuCursorPanel* panel = nullptr;

  // One frame of the selected row: right and left step its value.
  void Update(const MenuListInput& in, netwidgets::MenuSounds& sounds);
  // The colour kind and arrow state the drawer gives the row.
  int32_t ColourKind() const;
  int32_t ArrowState() const;
  // The text drawn as the value ("" for none).
  const char* ValueText() const;
};

// The row list's layout (`CMenuRowList`), the player-match menus': eleven
// slots; the first `pinned` rows of the page stay in the first slots (drawn
// as top rows) while the rest scroll under them, row k >= pinned in slot
// k - scroll; row 0 is a top row too when nothing is pinned and the list is
// not scrolled. A page of more than eleven rows has a scroll bar 464 less
// 44 a pinned row long, over its scrolled rows.
struct RowListLayout {
  static constexpr int32_t kSlots = 11;
  static constexpr int32_t kBarLength = 464;
  static constexpr int32_t kBarPinnedStep = 44;
  std::vector<int32_t> slot;  // per row of the page; -1 not shown
  std::vector<bool> top;
  bool bar = false;
  int32_t bar_length = 0;
  int32_t bar_first = 0;
  int32_t bar_visible = 0;
  int32_t bar_total = 0;
};
RowListLayout LayOutRowList(int32_t rows, int32_t pinned, int32_t scroll);

class CMenuList {
 public:
  enum State : int32_t { kIdle = 0, kTakingInput = 1, kPosted = 2 };
  enum Result : int32_t { kNoResult = 0, kDecided = 1, kCancelled = 2 };
  enum Layout : int32_t { kLayoutTop = 0, kLayoutSide = 1, kLayoutTall = 2 };

  explicit CMenuList(netwidgets::MenuSounds& sounds);

  void Clear();
  void ClearRows();
  void AddPage();
  // A row on the last page; value_texts may be null for a row without
  // values, value_ids null for no icons.
  void AddRow(const char* caption, const char* const* value_texts, const int32_t* value_ids, int32_t count,
              int32_t value, int32_t draw_kind, bool enabled);
  bool SetRowCaption(int32_t page, int32_t row, const char* text);
  void SetPageLabel(const std::string& label) { page_label_ = label; }

  void Open(int32_t layout_kind, CMenuCursorPanel* panel, int32_t notice_kind, const char* title, int32_t layer);
  // Lays the list out as a row list from now on (`CMenuRowList::SetCursor`):
  // the cursor on `row`, unscrolled, with `pinned` leading rows held in
  // place. The cursor scrolls below the pinned rows and reaches them only
  // from the unscrolled list, so it never stands on a row they cover.
  void SetRowListCursor(int32_t row, int32_t pinned);
  // A row list's rows, cursors and scroll bar drawn by a full-width visual
  // (net_menu_item_visual.h) instead of inside the panel, which keeps the
  // list's fade, window and notice; set up with the panel as the list
  // opens. Kept until set again (null: the panel draws the rows).
  void SetVisual(CMenuItemVisual* visual) { visual_ = visual; }
  CMenuItemVisual* visual() const { return visual_; }
  bool IsRowList() const { return row_list_; }
  int32_t PinnedRows() const { return pinned_rows_; }
  // In state 1 the frame's input; returns state - 1 otherwise.
  int32_t Update(const MenuListInput& in);
  void PostResult();
  void Resume();
  // Draws the list through its panel.
  void Refresh(int32_t frame_counter);
  // The rows' entrance, which the player-match menus give their lists:
  // row i of the page waits i frames, then slides in from 32 pixels left
  // over 3 frames while it fades in over 2. Started by the owner, stepped
  // once a frame; a list never started shows every row in place.
  void StartRowsEntering() { enter_frames_ = 0; }
  void StepRowsEntering();
  bool RowsEntering() const;
  int32_t RowEnterOffset(int32_t index) const;
  int32_t RowEnterAlpha(int32_t index) const;

  void Measure(int32_t* max_rows, int32_t* has_tabs, int32_t* shown_rows) const;
  bool PageOverflows() const;
  int32_t CursorFlatIndex() const;
  int32_t VisibleRows() const {
    return row_list_ ? RowListLayout::kSlots : layout_kind_ == kLayoutTall ? 15 : 12;
  }
  // The current page's rows, and whether the cursor is on its tab row.
  int32_t PageRows() const;
  bool OnTabRow() const;

  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  int32_t page() const { return page_; }
  int32_t pages() const { return static_cast<int32_t>(pages_.size()); }
  int32_t Selected() const { return cursor_.Selected(); }
  void SetAutoDecide(bool on) { auto_decide_ = on; }
  netwidgets::CListCursor& cursor() { return cursor_; }
  CMenuListRow* Row(int32_t page, int32_t row);
  const CMenuListRow* Row(int32_t page, int32_t row) const;
  bool Enabled(int32_t page, int32_t row) const;
  CMenuCursorPanel* panel() const { return panel_; }

 private:
  void BuildPanel();
  void TurnPage(int32_t step, bool from_tab);
  void RefreshOnVisual();
  // A row as drawn at its slot, in a colour kind, at an alpha.
  MenuPanelRow RowDraw(const CMenuListRow& r, int32_t index, bool cursor, int32_t colour_kind, int32_t alpha) const;
  // The page tab row under the last row, in a colour kind, at an alpha.
  MenuPanelRow PageTabRow(int32_t count, int32_t colour_kind, int32_t alpha) const;

  netwidgets::MenuSounds& sounds_;
  int32_t state_ = kIdle;
  std::vector<std::vector<CMenuListRow>> pages_;
  std::string page_label_;
  std::vector<std::vector<bool>> enabled_;
  netwidgets::CListCursor cursor_;
  bool auto_decide_ = false;
  int32_t page_ = 0;
  int32_t left_repeat_ = 0;
  int32_t right_repeat_ = 0;
  int32_t result_ = kNoResult;
  int32_t pending_result_ = kNoResult;
  int32_t layout_kind_ = kLayoutTop;
  CMenuCursorPanel* panel_ = nullptr;
  CMenuItemVisual* visual_ = nullptr;
  int32_t notice_kind_ = 0;
  std::string title_;
  int32_t layer_ = 0;
  // Frames since the rows began to enter; -1: every row is in.
  int32_t enter_frames_ = -1;
  bool row_list_ = false;
  int32_t pinned_rows_ = 0;
};

}  // namespace netmenu

// Public header of src/netmenu (namespace netmenu): the look of the
// network menu's full-width setting menus (the player-match create and
// search menus).
//
// `CMenuItemVisual` draws a row list's rows at fixed places on the screen:
// each row's label on the left, its value centred on x 990 between two
// arrows, a row cursor per row (the "match" cursor pair "CursorOff" /
// "CursorOn" for rows 1 to 10, the start cursor pair for row 0; rows past
// 10 have none), a scroll bar right of the values, and a dim mode that
// halves every alpha (dim after a reset, until SetBright). The list that
// owns the rows (net_menu_list.h) tells it what to draw row by row.
//
// The cursor pairs are made from the window parts' pattern set (the
// widget kit's set 4) whenever that set is (re)loaded and let go with it;
// without it no cursor is drawn. Whatever of the look is missing (text
// engine, icon sheet, tables, resources) is left out. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "netmenu/net_menu_panel.h"
#include "netwidgets/net_list_cursors.h"

namespace gfx {
struct CPatData;
}

namespace netmenu {

// Row colours of the visual by colour kind: 1 and 3 yellow, 2 and 5 cyan,
// 4 grey, other kinds white (alpha opaque).
uint32_t MenuItemTextColour(int32_t colour_kind);
inline constexpr uint32_t kMenuItemYellow = 0xFFFFE800u;
inline constexpr uint32_t kMenuItemCyan = 0xFF64FFFFu;
inline constexpr uint32_t kMenuItemGrey = 0xFF606060u;
inline constexpr uint32_t kMenuItemGreyArrow = 0xFF646464u;

class CMenuItemVisual {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };
  static constexpr int32_t kRowCursors = 11;
  static constexpr int32_t kX = 440;
  static constexpr int32_t kY = 90;
  static constexpr int32_t kLabelX = 410;
  static constexpr int32_t kValueX = 990;

  // `look.notice` is the visual's own notice bar (null: none).
  explicit CMenuItemVisual(const MenuPanelLook& look);
  CMenuItemVisual(const CMenuItemVisual&) = delete;
  CMenuItemVisual& operator=(const CMenuItemVisual&) = delete;

  // Kind 0, dim, not wide, the notice bar cleared, the cursors let go.
  void Reset();
  // Reset, then the values kept, x 440 and y 90, the cursors made, the
  // notice bar opened on notice_kind at the layer; opening.
  void Setup(int32_t kind, int32_t user_value, int32_t layer, float scale, int32_t notice_kind, bool wide);
  void SetBright(bool bright) { dim_ = !bright; }
  // Closing: the notice bar slides out.
  void Close();
  // Once a frame: the notice bar (twice while opening or closing) and the
  // cursors' animations; opening becomes shown and closing closed after
  // one such frame.
  void Update();

  // The row cursor of a row (0: the start cursor at (384, 128); 1..10 at
  // (384, 40 row + 148)), the "on" animation shown when on, on layer + 2.
  void DrawCursor(int32_t row, bool on);
  // One row as the list hands it over: row is its slot, x_offset its
  // entrance, alpha its own (0..255, halved when dim), render_cursor
  // whether the cursor is on it.
  MenuPanelRowLayout DrawRow(const MenuPanelRow& row);
  // The bar right of the values: at x + 790 (40 less unless wide), y + 66,
  // on layer + 1, its knob pulsing on a counter of the visual's own.
  void DrawScrollBar(int32_t first, int32_t visible, int32_t total, int32_t length, int32_t alpha);
  // The titled window behind `rows` slots: right of the screen's centre,
  // wide enough for the labels, the values and the scroll bar, its title
  // bar above the start row, on the layer.
  void DrawWindow(int32_t rows, const char* title, int32_t alpha) const;
  void DrawNotice();
  void OpenNotice(int32_t kind);
  void CloseNotice();

  // The colour of a value by its colour kind: 1 yellow; 2 and 5 cyan, 3
  // yellow and 4 grey, each white when selected; other kinds white. Its
  // alpha is alpha x 255 / 255, or x 127 / 255 when dim.
  uint32_t ValueColour(int32_t alpha, int32_t colour_kind, bool selected) const;
  // The alpha byte a row is drawn with: its own, halved when dim.
  int32_t RowAlpha(int32_t alpha) const;

  int32_t state() const { return state_; }
  bool dim() const { return dim_; }
  bool wide() const { return wide_; }
  int32_t kind() const { return kind_; }
  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  int32_t layer() const { return layer_; }
  int32_t cursor_layer() const { return layer_ + 2; }
  int32_t user_value() const { return user_value_; }
  float scale() const { return scale_; }
  int32_t notice_kind() const { return notice_kind_; }
  // The cursor pairs are made (the window parts are loaded).
  bool HasCursors();

 private:
  // The cursors follow the window parts set: made when it is (re)loaded,
  // let go when it is.
  void FollowParts();
  void ReleaseCursors();
  void DrawPageForm(const MenuPanelRow& row, int32_t y, uint32_t colour);

  MenuPanelLook look_;
  int32_t state_ = kIdle;
  int32_t kind_ = 0;
  bool dim_ = true;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t user_value_ = 0;
  int32_t layer_ = 0;
  float scale_ = 0.0f;
  bool wide_ = false;
  int32_t notice_kind_ = 0;
  int32_t pulse_ = 0;
  // Slot r serves row r (1..10); slot 0 stays unused: row 0 has the start
  // cursor.
  std::array<netwidgets::RowCursorSlot, kRowCursors> row_cursors_;
  netwidgets::RowCursorSlot start_cursor_;
  const gfx::CPatData* built_for_ = nullptr;
};

}  // namespace netmenu

// Public header of src/netmenu (namespace netmenu): the frame the network
// menu's small list menus are drawn in.
//
// `CMenuCursorPanel` is a titled window with rows 40 pixels apart, a select
// cursor on the current row, an optional scroll bar, its own notice bar
// along the bottom and a fade of the whole panel in and out. It holds no
// list data: a list (net_menu_list.h) tells it what to draw row by row,
// either a label with a value column between two arrows or a centred text
// between two arrows. Rows are drawn only once the fade has settled, so
// that while the panel fades in its window and cursor come first.
//
// What it draws with (text engine, icon sheet, text tables, notice bar) is
// handed in at construction; any may be null and that part is left out.
// Game thread only.
#pragma once

#include <cstdint>

#include "scene/select_cursor.h"

namespace netwidgets {
class CNetworkMenuResourceData;
class CNoticeBar;
class NetSheetPainter;
class NetworkMenuTextCells;
class NetworkText;
}  // namespace netwidgets

namespace netmenu {

// The width of the network menus' panels: 840, or 880 when wide, for the
// language indices 0..8; 432 and 472 above.
int32_t MenuPanelWidth(bool wide, int32_t language = 0);

// Row colours by colour kind: 1 and 4 cyan, 2 pale yellow, 3 grey, other
// kinds white.
uint32_t MenuPanelTextColour(int32_t colour_kind);
inline constexpr uint32_t kMenuPanelGreyArrow = 0xFF646464u;

// The player-match table's text at a row, "" where the cells or the row
// are missing.
const char* MenuPanelCell(const netwidgets::NetworkMenuTextCells* cells, int32_t row);

// A text in a colour, the style put back after it; with a half edge its
// edge is black at half the colour's alpha. The drawn width, 0 with no text.
int32_t DrawMenuPanelText(netwidgets::NetworkText* text, int32_t x, int32_t y, const char* s, uint32_t colour,
                          int32_t layer, bool centred, bool half_edge = false);

// What the panel draws with.
struct MenuPanelLook {
  netwidgets::NetworkText* text = nullptr;
  netwidgets::NetSheetPainter* sheets = nullptr;
  const netwidgets::NetworkMenuTextCells* cells = nullptr;
  // The panel's own notice bar.
  netwidgets::CNoticeBar* notice = nullptr;
  // The widget kit's resources, whose window parts the full-width menus'
  // row cursors are made from (net_menu_item_visual.h).
  netwidgets::CNetworkMenuResourceData* resources = nullptr;
};

// One row as a list hands it to the panel.
struct MenuPanelRow {
  int32_t row = 0;
  // Page and page count of the page form (pages 0: no page form).
  int32_t page = 0;
  int32_t pages = 0;
  const char* label = "";
  const char* value = "";
  int32_t colour_kind = 0;
  // The cursor's animation is rendered with the row.
  bool render_cursor = false;
  // 0 no arrows, 1 both grey, 2 right only, 3 both, 4 left only.
  int32_t arrow_state = 0;
  // 2..11 grade icons 0..9, 12..14 row-kind icons 1..3; 0 and 1 none.
  int32_t icon_kind = 0;
  int32_t value_text_kind = 0;
  // The row's own entrance: pixels left of its place, and its alpha
  // (0..255) over the panel's.
  int32_t x_offset = 0;
  int32_t alpha = 255;
};

// Where a drawn row put its pieces (for the drawer's callers and tests).
struct MenuPanelRowLayout {
  bool drawn = false;
  bool value_layout = false;
  int32_t label_x = 0;
  int32_t text_y = 0;
  int32_t left_arrow_x = 0;
  int32_t right_arrow_x = 0;
  int32_t arrow_y = 0;
  uint32_t left_arrow_colour = 0;
  uint32_t right_arrow_colour = 0;
  bool arrows = false;
};

class CMenuCursorPanel {
 public:
  enum State : int32_t { kNotSetUp = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };
  enum Fade : int32_t { kFadeIn = 0, kFadeOut = 1, kFadeSettled = 2 };
  static constexpr int32_t kRowStep = 40;
  static constexpr int32_t kNoticeLayer = 700;

  explicit CMenuCursorPanel(const MenuPanelLook& look);
  CMenuCursorPanel(const CMenuCursorPanel&) = delete;
  CMenuCursorPanel& operator=(const CMenuCursorPanel&) = delete;

  void Reset();
  // Opens the panel fading in, with its notice bar opening on notice_kind.
  // Kind 1 has a side column: it sits 28 pixels right of x (16 narrow) and
  // its window is narrower.
  void Setup(int32_t kind, int32_t x, int32_t y, int32_t user_value, int32_t layer, float scale,
             int32_t notice_kind, bool narrow);
  // Once a frame: the notice bar (two steps while the panel opens) and the
  // fade; the panel is shown once both have settled, closed likewise.
  void Update();
  void Close();
  // The notice bar again with the panel's kind, with another, or closed.
  void ReopenNotice();
  void OpenNotice(int32_t kind);
  void CloseNotice();
  void DrawNotice();

  void SetCursorRow(int32_t row) { cursor_row_ = row; }
  // Places the cursor on its row and steps its animation.
  void UpdateCursor();
  // The centred layout's arrow x offsets (their y offsets go back to 0).
  void SetArrowOffsets(int32_t left_x, int32_t right_x);

  void DrawWindow(int32_t rows, const char* title) const;
  // The bar is as long as the visible rows less 20, or `length` when given.
  void DrawScrollBar(int32_t visible, int32_t first, int32_t total, int32_t frame_counter, int32_t length = -1) const;
  // Queues one row; nothing while the fade has not settled.
  MenuPanelRowLayout DrawRow(const MenuPanelRow& row);

  int32_t state() const { return state_; }
  int32_t fade() const { return fade_; }
  float alpha() const { return alpha_; }
  int32_t Alpha255() const { return static_cast<int32_t>(alpha_ * 255.0f); }
  int32_t kind() const { return kind_; }
  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  int32_t layer() const { return layer_; }
  int32_t user_value() const { return user_value_; }
  float scale() const { return scale_; }
  bool wide() const { return wide_; }
  int32_t window_extra_width() const { return window_extra_width_; }
  int32_t window_offset_x() const { return window_offset_x_; }
  int32_t cursor_row() const { return cursor_row_; }
  int32_t notice_kind() const { return notice_kind_; }
  const scene::CSelectCursor& cursor() const { return cursor_; }
  netwidgets::CNoticeBar* notice() const { return look_.notice; }
  // The panel's width and the x its rows start at.
  int32_t Width() const { return MenuPanelWidth(wide_); }
  int32_t Left() const { return x_ - Width() / 2; }

 private:
  void FadeStep();
  void DrawPageForm(const MenuPanelRow& row, int32_t top, uint32_t colour) const;

  MenuPanelLook look_;
  int32_t state_ = kNotSetUp;
  int32_t kind_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  bool narrow_ = false;
  int32_t window_extra_width_ = 0;
  int32_t window_offset_x_ = 0;
  int32_t user_value_ = 0;
  int32_t layer_ = 0;
  float scale_ = 0.0f;
  scene::CSelectCursor cursor_;
  int32_t cursor_row_ = 0;
  bool wide_ = false;
  int32_t notice_kind_ = 0;
  int32_t fade_ = kFadeSettled;
  float alpha_ = 0.0f;
  int32_t arrow_left_x_ = 0, arrow_left_y_ = 0, arrow_right_x_ = 0, arrow_right_y_ = 0;
};

}  // namespace netmenu

/*
 * Draws a setting menu's rows, cursors, scroll bar, window and notice at fixed screen places.
 * Setup starts from a reset and opens; Update, once a frame, steps the notice and the cursor
 * animations and moves the state on; the draw calls then take each row as the owning list hands it
 * over. The cursors point into a pattern set owned elsewhere, so updating or drawing them first
 * checks that the set is still the one they were built from. Rows, scroll bar and window take
 * their alpha through the same dimming.
 */
#include "netmenu/net_menu_item_visual.h"

#include <algorithm>
#include <cstdio>

#include "netmenu/net_draw_bits.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_text_style.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace netmenu {

namespace {

constexpr uint32_t kItemWhite = 0xFFFFFFFFu;
// The widget kit's pattern set the window parts load into.
constexpr int32_t kItemPartsSet = 4;
constexpr int32_t kItemCursorX = 384;
constexpr int32_t kItemStartCursorY = 128;
// Added to 40 per row, so row 1's cursor stands at y 188 and row 10's at 548; row 0 has its own
// place.
constexpr int32_t kItemRowCursorY = 148;
constexpr int32_t kItemRowStep = 40;
constexpr int32_t kItemTextY = 135;
constexpr int32_t kItemStartRowTextY = 115;
constexpr int32_t kItemArrowY = 148;
constexpr int32_t kItemIconY = 130;
constexpr int32_t kItemNumberY = 138;
// The window behind the rows: from x 365 past the scroll bar's place, its
// body from just above the start row to below the last slot.
constexpr int32_t kItemWindowCentreX = 805;
// Centred on x 805, this spans x 365 to 1245, which takes in the labels at 410 and the wide scroll
// bar at 1230.
constexpr int32_t kItemWindowWidth = 880;
constexpr int32_t kItemWindowTop = 98;
constexpr int32_t kItemWindowFoot = 28;
// The page form's texts: its reference text and its separator.
constexpr int32_t kItemPageReferenceRow = 61;
constexpr int32_t kItemPageSeparatorRow = 26;

}  // namespace

uint32_t MenuItemTextColour(int32_t colour_kind) {
  switch (colour_kind) {
    case 1:
    case 3: return kMenuItemYellow;
    case 2:
    case 5: return kMenuItemCyan;
    case 4: return kMenuItemGrey;
    default: return kItemWhite;
  }
}

CMenuItemVisual::CMenuItemVisual(const MenuPanelLook& look) : look_(look) { Reset(); }

// Forgetting built_for_ along with the cursors makes the next FollowParts build them again if the
// set is loaded.
void CMenuItemVisual::ReleaseCursors() {
  for (netwidgets::RowCursorSlot& slot : row_cursors_) slot.Release();
  start_cursor_.Release();
  built_for_ = nullptr;
}

// The place, layer, scale, user value and scroll bar pulse keep their old values; Setup overwrites
// all of these but the pulse.
void CMenuItemVisual::Reset() {
  kind_ = 0;
  dim_ = true;
  wide_ = false;
  if (look_.notice != nullptr) look_.notice->Clear();
  notice_kind_ = 0;
  ReleaseCursors();
  state_ = kIdle;
}

// The address of the set's cut data tells one load from another: null stands for no set, the same
// address keeps the cursors, and a different one drops and rebuilds them.
void CMenuItemVisual::FollowParts() {
  const gfx::CPatData* now = nullptr;
  scene::CPaniData* parts = nullptr;
  if (look_.resources != nullptr) {
    netwidgets::NetPatternSet& set = look_.resources->PatternSet(kItemPartsSet);
    if (set.IsLoaded()) {
      now = set.Data().cut_data;
      parts = &set.Data();
    }
  }
  if (now == built_for_) return;
  // The animations point into the set's data: a set let go or loaded anew
  // takes them with it.
  ReleaseCursors();
  built_for_ = now;
  if (parts == nullptr) return;
  for (int32_t r = 1; r < kRowCursors; ++r)
    row_cursors_[static_cast<size_t>(r)].Build(netwidgets::RowCursorKind::kMatch, parts);
  start_cursor_.Build(netwidgets::RowCursorKind::kStart, parts);
}

bool CMenuItemVisual::HasCursors() {
  FollowParts();
  return built_for_ != nullptr;
}

// Reset has to come first, since it zeroes the kind, the notice kind and the wide flag stored
// below. The rows stay dim until SetBright(true).
void CMenuItemVisual::Setup(int32_t kind, int32_t user_value, int32_t layer, float scale, int32_t notice_kind,
                            bool wide) {
  Reset();
  kind_ = kind;
  user_value_ = user_value;
  layer_ = layer;
  scale_ = scale;
  notice_kind_ = notice_kind;
  wide_ = wide;
  x_ = kX;
  y_ = kY;
  FollowParts();
  if (look_.notice != nullptr) look_.notice->Open(notice_kind_, layer_, true, 3);
  state_ = kOpening;
}

// The cursors are kept and can still be drawn; the next Update turns closing into closed.
void CMenuItemVisual::Close() {
  if (look_.notice != nullptr) look_.notice->Close();
  state_ = kClosing;
}

void CMenuItemVisual::Update() {
  netwidgets::CNoticeBar* bar = look_.notice;
  if (bar != nullptr) bar->Update();
  // The bar is stepped before this check, so a notice goes on moving while the visual itself is
  // idle or closed.
  if (state_ == kIdle || state_ == kClosed) return;
  FollowParts();
  for (netwidgets::RowCursorSlot& slot : row_cursors_) slot.Update();
  start_cursor_.Update();
  if (state_ == kOpening || state_ == kClosing) {
    // The bar takes two steps a frame while the visual opens or closes.
    if (bar != nullptr) bar->Update();
    state_ = state_ == kOpening ? kShown : kClosed;
  }
}

// Follows the parts again because the set may have changed since the last Update. Negative rows
// and rows past 10 draw nothing.
void CMenuItemVisual::DrawCursor(int32_t row, bool on) {
  FollowParts();
  if (row == 0) {
    start_cursor_.DrawStartRow(cursor_layer(), on);
  } else if (row > 0 && row < kRowCursors) {
    row_cursors_[static_cast<size_t>(row)].Draw(kItemCursorX, row * kItemRowStep + kItemRowCursorY, cursor_layer(), on);
  }
}

// Clamped before dimming, so the result stays within 0..255: when dim, 255 gives 127 and 100 gives
// 49.
int32_t CMenuItemVisual::RowAlpha(int32_t alpha) const {
  const int32_t a = std::clamp(alpha, 0, 255);
  return dim_ ? a * 127 / 255 : a;
}

uint32_t CMenuItemVisual::ValueColour(int32_t alpha, int32_t colour_kind, bool selected) const {
  uint32_t colour = kItemWhite;
  switch (colour_kind) {
    case 1: colour = kMenuItemYellow; break;
    case 2:
    case 5: colour = selected ? kItemWhite : kMenuItemCyan; break;
    case 3: colour = selected ? kItemWhite : kMenuItemYellow; break;
    case 4: colour = selected ? kItemWhite : kMenuItemGrey; break;
    default: break;
  }
  const int32_t a = std::clamp(alpha, 0, 255);
  const uint32_t byte = static_cast<uint32_t>(dim_ ? a * 127 / 255 : a * 255 / 255);
  // The palette colour's own alpha is dropped for the computed one. Kind 2, unselected, at alpha
  // 200 and dim: 200 x 127 / 255 = 99, giving 0x6364FFFF.
  return (colour & 0x00FFFFFFu) | byte << 24;
}

// Draws label, page, separator and page count as one group centred on x_offset + 555, midway
// between the arrows at 435 and 675. The label's room is the reference text's width, not its own,
// and each number gets the width of one "0". With widths 100, 12 and 14 for reference, "0" and
// separator, s is 138 and start is x_offset - 74, so the group runs from x_offset + 481 to
// x_offset + 629.
void CMenuItemVisual::DrawPageForm(const MenuPanelRow& row, int32_t y, uint32_t colour) {
  netwidgets::NetworkText* text = look_.text;
  if (text == nullptr) return;
  const char* reference = MenuPanelCell(look_.cells, kItemPageReferenceRow);
  const char* separator = MenuPanelCell(look_.cells, kItemPageSeparatorRow);
  const int32_t zero = text->GetNetworkTextWidth("0");
  const int32_t reference_w = text->GetNetworkTextWidth(reference);
  const int32_t separator_w = text->GetNetworkTextWidth(separator);
  const int32_t s = reference_w + zero + separator_w + zero;
  const int32_t start = row.x_offset - (s + 10) / 2;
  const int32_t layer = layer_ + 3;
  DrawMenuPanelText(text, start + 555, y + kItemTextY, row.label, colour, layer, false, true);
  char number[16];
  // The page counts from 0 and is shown from 1; the page count is printed as it is.
  std::snprintf(number, sizeof number, "%d", static_cast<int>(row.page + 1));
  const int32_t number_x = start + 565 + reference_w;
  DrawMenuPanelText(text, number_x, y + kItemNumberY, number, colour, layer, false, true);
  const int32_t separator_x = number_x + zero;
  DrawMenuPanelText(text, separator_x, y + kItemTextY, separator, colour, layer, false, true);
  std::snprintf(number, sizeof number, "%d", static_cast<int>(row.pages));
  DrawMenuPanelText(text, separator_x + separator_w, y + kItemNumberY, number, colour, layer, false, true);
}

// Draws the row and returns where its parts went. A value or an icon kind above 1 selects the
// label and value layout; otherwise the row is a caption or a page tab. x_offset moves the arrows,
// the value and the page form, while plain labels stay at their fixed x.
MenuPanelRowLayout CMenuItemVisual::DrawRow(const MenuPanelRow& row) {
  MenuPanelRowLayout out;
  out.drawn = true;
  const int32_t a = RowAlpha(row.alpha);
  const int32_t y = row.row * kItemRowStep;
  const int32_t xo = row.x_offset;
  const uint32_t colour = ScaleAlpha(MenuItemTextColour(row.colour_kind), a);
  const int32_t text_layer = layer_ + 3;
  DrawCursor(row.row, row.render_cursor);
  // State 1 shows both arrows grey, 2 lights the right one, 3 both and 4 the left one; other
  // states draw none.
  out.arrows = row.arrow_state >= 1 && row.arrow_state <= 4;
  out.left_arrow_colour = ScaleAlpha(row.arrow_state == 3 || row.arrow_state == 4 ? kItemWhite : kMenuItemGreyArrow, a);
  out.right_arrow_colour = ScaleAlpha(row.arrow_state == 2 || row.arrow_state == 3 ? kItemWhite : kMenuItemGreyArrow, a);
  out.arrow_y = y + kItemArrowY;
  const bool has_value = row.value != nullptr && row.value[0] != '\0';
  netwidgets::NetworkText* text = look_.text;
  // The label's place: the start row's stands higher.
  const int32_t label_y = row.row == 0 ? kItemStartRowTextY : y + kItemTextY;
  // In the value layout the kind's colour belongs to the value, so the label turns yellow for kind
  // 1 only and is otherwise white.
  const uint32_t label_colour = ScaleAlpha(row.colour_kind == 1 ? kMenuItemYellow : kItemWhite, a);
  if (has_value || row.icon_kind > 1) {
    out.value_layout = true;
    out.label_x = kLabelX;
    out.text_y = label_y;
    out.left_arrow_x = xo + 870;
    out.right_arrow_x = xo + 1110;
    DrawMenuPanelText(text, out.label_x, label_y, row.label, label_colour, text_layer, false, true);
    if (out.arrows) scene::DrawArrowLeft(out.left_arrow_x, out.arrow_y, out.left_arrow_colour, text_layer);
    const char* value = has_value ? row.value : "";
    if (text != nullptr) {
      netwidgets::CNetworkTextStyle style;
      style.MarkColour(colour);
      // The edge is black at half the text's alpha: 0xFF becomes 0x7F000000.
      style.MarkEdgeColour(((colour >> 24) / 2) << 24);
      style.Apply(*text);
      const int32_t w = text->GetNetTextWidthByKind(row.value_text_kind, value);
      if (row.icon_kind <= 1) {
        text->DrawNetTextByKind(row.value_text_kind, xo + kValueX - w / 2, y + kItemTextY, value, text_layer);
      } else {
        // Icon and text are centred together, the icon taking 32. A text 68 wide puts the icon at
        // x 940 and the text at 972, ending at 1040, around centre 990 when x_offset is 0.
        const int32_t icon_x = xo + kValueX - (w + 32) / 2;
        if (look_.sheets != nullptr) {
          // Kinds 2..11 become network icons 0..9 and 12..14 become status icons 1..3. Higher
          // kinds draw no icon, but the text still leaves the 32 free.
          if (row.icon_kind <= 11) {
            look_.sheets->DrawNetworkIconRect(icon_x, y + kItemIconY, row.icon_kind - 2, ScaleAlpha(kItemWhite, a), text_layer);
          } else if (row.icon_kind <= 14) {
            look_.sheets->DrawStatusIcon32(icon_x, y + kItemIconY, row.icon_kind - 11, 0, ScaleAlpha(kItemWhite, a),
                                           text_layer);
          }
        }
        text->DrawNetTextByKind(row.value_text_kind, icon_x + 32, y + kItemTextY, value, text_layer);
      }
      // Pairs with Apply above; a return added between the two would leave this row's style set on
      // the text engine.
      style.Restore(*text);
    }
    if (out.arrows) scene::DrawArrowRight(out.right_arrow_x, out.arrow_y, out.right_arrow_colour, text_layer);
    return out;
  }
  // The centred layout: a caption alone, or the page-tab row.
  out.left_arrow_x = xo + 435;
  out.right_arrow_x = xo + 675;
  if (out.arrows) scene::DrawArrowLeft(out.left_arrow_x, out.arrow_y, out.left_arrow_colour, text_layer);
  if (row.arrow_state == 0) {
    out.label_x = kLabelX;
    out.text_y = label_y;
    DrawMenuPanelText(text, out.label_x, label_y, row.label, label_colour, text_layer, false, true);
  } else if (row.pages < 1) {
    out.label_x = 510;
    out.text_y = y + kItemTextY;
    DrawMenuPanelText(text, out.label_x, out.text_y, row.label, colour, text_layer, true, true);
  } else {
    // label_x keeps the layout's initial value here, as the page form works out its own x.
    out.text_y = y + kItemTextY;
    DrawPageForm(row, y, colour);
  }
  if (out.arrows) scene::DrawArrowRight(out.right_arrow_x, out.arrow_y, out.right_arrow_colour, text_layer);
  return out;
}

// Each call advances the pulse, so the knob's pace follows the number of draws. After Setup the
// bar stands at x 1230 when wide, otherwise 1190, and at y 156.
void CMenuItemVisual::DrawScrollBar(int32_t first, int32_t visible, int32_t total, int32_t length, int32_t alpha) {
  const int32_t bar_x = x_ + 790 - (wide_ ? 0 : 40);
  scene::DrawScrollBar(bar_x, y_ + 66, first, visible, total, length, RowAlpha(alpha), ++pulse_, layer_ + 1);
}

void CMenuItemVisual::DrawWindow(int32_t rows, const char* title, int32_t alpha) const {
  scene::CSceneWindowFrame frame;
  // The titled window's y is its body's top: the title bar sits above it.
  frame.width = kItemWindowWidth;
  // The start row counts as one of the rows: 8 rows give a height of 348, so the body runs from y
  // 98 to 446.
  frame.height = rows * kItemRowStep + kItemWindowFoot;
  frame.centre_x = kItemWindowCentreX;
  frame.centre_y = kItemWindowTop;
  frame.open = 1.0f;
  frame.colour = ScaleAlpha(kItemWhite, RowAlpha(alpha));
  frame.priority = layer_;
  frame.plain_title = title;
  scene::DrawTitledWindow(frame);
}

void CMenuItemVisual::DrawNotice() {
  if (look_.notice != nullptr) look_.notice->Draw();
}

// notice_kind() goes on answering the kind given to Setup, since the one opened here is not
// stored.
void CMenuItemVisual::OpenNotice(int32_t kind) {
  if (look_.notice != nullptr) look_.notice->Open(kind, layer_, true, 3);
}

void CMenuItemVisual::CloseNotice() {
  if (look_.notice != nullptr) look_.notice->Close();
}

}  // namespace netmenu

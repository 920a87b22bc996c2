/*
 * Draws a titled list panel and steps it through opening and closing. Setup places the panel and
 * starts the fade and the notice bar; Update, called once a frame, moves both on until state_
 * reaches shown, and after Close until it reaches closed. The drawing methods work from the same
 * position, layer and alpha, which keeps window, cursor, rows and scroll bar lined up. Rows go to
 * DrawRow one at a time, and the layout it returns tells where the pieces went.
 */
#include "netmenu/net_menu_panel.h"

#include <algorithm>

#include <cstdio>

#include "netmenu/net_draw_bits.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_text_style.h"
#include "scene/sys_window.h"

namespace netmenu {

namespace {

constexpr uint32_t kPanelWhite = 0xFFFFFFFFu;
constexpr uint32_t kPanelCyan = 0xFF64FFFFu;
constexpr uint32_t kPanelPaleYellow = 0xFFFFFF80u;
constexpr uint32_t kPanelGrey = 0xFF606060u;
// The select cursor of the panels.
constexpr int32_t kPanelCursorKind = 2;
// The page form's texts: its reference text and its separator.
constexpr int32_t kPageReferenceRow = 61;
constexpr int32_t kPageSeparatorRow = 26;


}  // namespace

const char* MenuPanelCell(const netwidgets::NetworkMenuTextCells* cells, int32_t row) {
  const char* text = cells != nullptr ? cells->TableCell(netwidgets::kPlayerMatchTable, row) : nullptr;
  return text != nullptr ? text : "";
}

int32_t DrawMenuPanelText(netwidgets::NetworkText* text, int32_t x, int32_t y, const char* s, uint32_t colour,
                          int32_t layer, bool centred, bool half_edge) {
  if (text == nullptr) return 0;
  netwidgets::CNetworkTextStyle style;
  style.MarkColour(colour);
  // Keeps the top byte alone, so the edge has no red, green or blue: a colour of 0xFFFFFF80 gives
  // 255 / 2 = 127 and an edge of 0x7F000000.
  if (half_edge) style.MarkEdgeColour(((colour >> 24) / 2) << 24);
  style.Apply(*text);
  const int32_t w = centred ? text->DrawNetTextCentered(x, y, s, layer) : text->DrawNetworkText(x, y, s, layer);
  style.Restore(*text);
  return w;
}

int32_t MenuPanelWidth(bool wide, int32_t language) {
  if (language >= 0 && language <= 8) return wide ? 880 : 840;
  return wide ? 472 : 432;
}

uint32_t MenuPanelTextColour(int32_t colour_kind) {
  switch (colour_kind) {
    case 1:
    case 4: return kPanelCyan;
    case 2: return kPanelPaleYellow;
    case 3: return kPanelGrey;
    default: return kPanelWhite;
  }
}

CMenuCursorPanel::CMenuCursorPanel(const MenuPanelLook& look) : look_(look) { Reset(); }

// state_, layer_, scale_, the cursor row and the arrow offsets keep their values here. Setup
// overwrites the first three, while the last two carry over from one opening to the next until
// their own setters are called.
void CMenuCursorPanel::Reset() {
  kind_ = x_ = y_ = 0;
  narrow_ = false;
  window_extra_width_ = window_offset_x_ = 0;
  user_value_ = 0;
  wide_ = false;
  if (look_.notice != nullptr) look_.notice->Clear();
  notice_kind_ = 0;
  alpha_ = 0.0f;
  fade_ = kFadeSettled;
  cursor_.SetKind(kPanelCursorKind);
}

void CMenuCursorPanel::Setup(int32_t kind, int32_t x, int32_t y, int32_t user_value, int32_t layer, float scale,
                             int32_t notice_kind, bool narrow) {
  // Has to come first: it would wipe the values stored below, and it puts alpha_ at 0, where the
  // fade in starts.
  Reset();
  kind_ = kind;
  x_ = x;
  y_ = y;
  user_value_ = user_value;
  layer_ = layer;
  scale_ = scale;
  notice_kind_ = notice_kind;
  narrow_ = narrow;
  cursor_.visible = 1;
  fade_ = kFadeIn;
  if (kind == 1) {
    wide_ = true;
    if (!narrow) {
      // The panel and its window move by different amounts: with x 640 the rows and cursor are
      // placed from 668, while the window's centre is 668 - 29 = 639.
      x_ += 28;
      window_extra_width_ = -58;
      window_offset_x_ = -29;
    } else {
      x_ += 16;
      window_extra_width_ = -40;
      window_offset_x_ = -16;
    }
  } else {
    wide_ = narrow;
  }
  if (look_.notice != nullptr) look_.notice->OpenWithHeader(notice_kind_, kNoticeLayer);
  state_ = kOpening;
}

// Moves alpha_ by a tenth per call, so a full fade takes about ten frames. It ends when a step
// passes the limit; alpha_ is then put exactly on 1 or 0, which sums of 0.1 may miss, and fade_
// becomes settled, which Update and DrawRow wait for.
void CMenuCursorPanel::FadeStep() {
  if (fade_ == kFadeIn) {
    if (alpha_ <= 1.0f) alpha_ += 0.1f;
    if (alpha_ > 1.0f) {
      alpha_ = 1.0f;
      fade_ = kFadeSettled;
    }
  } else if (fade_ == kFadeOut) {
    if (alpha_ >= 0.0f) alpha_ -= 0.1f;
    if (alpha_ < 0.0f) {
      alpha_ = 0.0f;
      fade_ = kFadeSettled;
    }
  }
}

void CMenuCursorPanel::Update() {
  netwidgets::CNoticeBar* bar = look_.notice;
  if (bar != nullptr) bar->Update();
  if (state_ == kOpening) {
    FadeStep();
    // The bar takes two steps a frame while the panel opens.
    if (bar != nullptr) bar->Update();
    // Whichever of the fade and the bar finishes first waits for the other. Without a bar the fade
    // alone decides.
    if (fade_ == kFadeSettled && (bar == nullptr || bar->state() == netwidgets::CNoticeBar::kShown)) state_ = kShown;
  } else if (state_ == kClosing) {
    FadeStep();
    if (fade_ == kFadeSettled && (bar == nullptr || bar->state() == netwidgets::CNoticeBar::kClosed)) state_ = kClosed;
  }
}

// alpha_ is left as it is, so a panel closed halfway through its opening fades out from the alpha
// it had reached. Update has to go on being called for the state to reach closed.
void CMenuCursorPanel::Close() {
  fade_ = kFadeOut;
  if (look_.notice != nullptr) look_.notice->Close();
  state_ = kClosing;
}

void CMenuCursorPanel::ReopenNotice() {
  if (look_.notice != nullptr) look_.notice->OpenWithHeader(notice_kind_, kNoticeLayer);
}

// The kind is not stored, so a later ReopenNotice goes back to the one Setup was given.
void CMenuCursorPanel::OpenNotice(int32_t kind) {
  if (look_.notice != nullptr) look_.notice->OpenWithHeader(kind, kNoticeLayer);
}

void CMenuCursorPanel::CloseNotice() {
  if (look_.notice != nullptr) look_.notice->Close();
}

void CMenuCursorPanel::DrawNotice() {
  if (look_.notice != nullptr) look_.notice->Draw();
}

void CMenuCursorPanel::UpdateCursor() {
  cursor_.x = kind_ == 1 ? x_ - 34 : x_ - 2;
  // The same height as the arrows of that row in DrawRow: with y_ 100 and row 2 both are at 100 +
  // 80 + 73 = 253.
  cursor_.y = y_ + cursor_row_ * kRowStep + 73;
  cursor_.priority = layer_ + 2;
  cursor_.alpha = Alpha255();
  cursor_.Update();
}

void CMenuCursorPanel::SetArrowOffsets(int32_t left_x, int32_t right_x) {
  arrow_left_x_ = left_x;
  arrow_right_x_ = right_x;
  arrow_left_y_ = arrow_right_y_ = 0;
}

void CMenuCursorPanel::DrawWindow(int32_t rows, const char* title) const {
  scene::CSceneWindowFrame frame;
  // The titled window's y is its body's top: the title bar sits above it.
  frame.width = kind_ == 1 ? Width() + window_extra_width_ + 48 : Width();
  frame.height = rows * kRowStep - 4;
  frame.centre_x = x_ + window_offset_x_;
  frame.centre_y = y_ + 48;
  frame.open = 1.0f;
  frame.colour = ScaleAlpha(kPanelWhite, Alpha255());
  frame.priority = layer_;
  frame.plain_title = title;
  scene::DrawTitledWindow(frame);
}

void CMenuCursorPanel::DrawScrollBar(int32_t visible, int32_t first, int32_t total, int32_t frame_counter,
                                     int32_t length) const {
  int32_t bar_x = x_ - Width() / 2 + 790 - (wide_ ? 0 : 40);
  if (kind_ == 1) bar_x += 32;
  if (kind_ == 2) bar_x += 46;
  // A length of 0 counts as given; a negative one falls back to the rows, 10 visible rows making
  // 380.
  scene::DrawScrollBar(bar_x, y_ + 66, first, visible, total, length >= 0 ? length : visible * kRowStep - 20, 255,
                       frame_counter, layer_);
}

void CMenuCursorPanel::DrawPageForm(const MenuPanelRow& row, int32_t top, uint32_t colour) const {
  netwidgets::NetworkText* text = look_.text;
  if (text == nullptr) return;
  const char* reference = MenuPanelCell(look_.cells, kPageReferenceRow);
  const char* separator = MenuPanelCell(look_.cells, kPageSeparatorRow);
  const int32_t zero = text->GetNetworkTextWidth("0");
  const int32_t reference_w = text->GetNetworkTextWidth(reference);
  const int32_t s = reference_w + zero + text->GetNetworkTextWidth(separator) + zero;
  const int32_t l = Left();
  // With a left edge of 220 and s 110 this is 440 - 60 - 191 + 432 = 621.
  const int32_t start = 2 * l - (s + 10) / 2 - (l + 162) / 2 + 432;
  const int32_t y = top + 62;
  const int32_t layer = layer_ + 3;
  DrawMenuPanelText(text, start, y, row.label, colour, layer, false);
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(row.page + 1));
  // The number goes by the width of the reference text, not of the label drawn, so it stays in
  // place when the label changes.
  const int32_t number_x = start + reference_w + 10;
  DrawMenuPanelText(text, number_x, y, number, colour, layer, false);
  const int32_t separator_x = number_x + zero;
  DrawMenuPanelText(text, separator_x, y, separator, colour, layer, false);
  std::snprintf(number, sizeof number, "%d", static_cast<int>(row.pages));
  DrawMenuPanelText(text, separator_x + text->GetNetworkTextWidth(separator), y, number, colour, layer, false);
}

MenuPanelRowLayout CMenuCursorPanel::DrawRow(const MenuPanelRow& row) {
  MenuPanelRowLayout out;
  // Until then the default layout goes back, with drawn false and its positions 0. A finished fade
  // out counts as settled too, and its rows then come out with alpha 0.
  if (fade_ != kFadeSettled) return out;
  out.drawn = true;
  const int32_t l = Left() + row.x_offset;
  const int32_t top = y_ + row.row * kRowStep;
  out.text_y = top + 62;
  out.arrow_y = top + 73;
  const int32_t alpha = Alpha255() * std::clamp(row.alpha, 0, 255) / 255;
  const uint32_t colour = ScaleAlpha(MenuPanelTextColour(row.colour_kind), alpha);
  const int32_t text_layer = layer_ + 3;
  if (row.render_cursor) cursor_.Render();
  // Both arrows are drawn in each of the states 1 to 4; the state only picks which of them is
  // white.
  out.arrows = row.arrow_state >= 1 && row.arrow_state <= 4;
  out.left_arrow_colour =
      row.arrow_state == 3 || row.arrow_state == 4 ? ScaleAlpha(kPanelWhite, alpha) : ScaleAlpha(kMenuPanelGreyArrow, alpha);
  out.right_arrow_colour =
      row.arrow_state == 2 || row.arrow_state == 3 ? ScaleAlpha(kPanelWhite, alpha) : ScaleAlpha(kMenuPanelGreyArrow, alpha);
  const bool has_value = row.value != nullptr && row.value[0] != '\0';
  netwidgets::NetworkText* text = look_.text;
  if (has_value || row.icon_kind > 1) {
    out.value_layout = true;
    out.label_x = l + (kind_ == 1 ? 71 : 55);
    out.left_arrow_x = l + 475;
    out.right_arrow_x = l + 715;
    DrawMenuPanelText(text, out.label_x, out.text_y, row.label, colour, text_layer, false);
    if (out.arrows) scene::DrawArrowLeft(out.left_arrow_x, out.arrow_y, out.left_arrow_colour, text_layer);
    const char* value = has_value ? row.value : "";
    if (row.icon_kind <= 1) {
      if (text != nullptr) {
        netwidgets::CNetworkTextStyle style;
        style.MarkColour(colour);
        style.Apply(*text);
        const int32_t w = text->GetNetTextWidthByKind(row.value_text_kind, value);
        // The value is centred on l + 595, midway between the arrows at 475 and 715: a width of
        // 100 starts it at l + 545.
        text->DrawNetTextByKind(row.value_text_kind, l + 595 - w / 2, out.text_y, value, text_layer);
        style.Restore(*text);
      }
    } else {
      const int32_t w = text != nullptr ? text->GetNetTextWidthByKind(row.value_text_kind, value) : 0;
      // The 32 pixel icon and the text are centred as one: a text 68 wide puts the icon at l + 545
      // and the text at l + 577.
      const int32_t icon_x = l + 595 - (w + 32) / 2;
      if (look_.sheets != nullptr) {
        if (row.icon_kind <= 11) {
          look_.sheets->DrawNetworkIconRect(icon_x, out.text_y, row.icon_kind - 2, colour, text_layer);
        } else if (row.icon_kind <= 14) {
          look_.sheets->DrawStatusIcon32(icon_x, out.text_y, row.icon_kind - 11, 0, colour, text_layer);
        }
      }
      if (text != nullptr) {
        netwidgets::CNetworkTextStyle style;
        style.MarkColour(colour);
        style.Apply(*text);
        text->DrawNetTextByKind(row.value_text_kind, icon_x + 32, out.text_y, value, text_layer);
        style.Restore(*text);
      }
    }
    if (out.arrows) scene::DrawArrowRight(out.right_arrow_x, out.arrow_y, out.right_arrow_colour, text_layer);
    return out;
  }
  // The centred layout.
  out.left_arrow_x = l + 130 + arrow_left_x_;
  out.right_arrow_x = l + 270 + arrow_right_x_;
  if (out.arrows) scene::DrawArrowLeft(out.left_arrow_x, out.arrow_y + arrow_left_y_, out.left_arrow_colour, text_layer);
  if (row.arrow_state != 0) {
    if (row.pages <= 0) {
      out.label_x = l + 390;
      DrawMenuPanelText(text, out.label_x, out.text_y, row.label, colour, text_layer, true);
    } else {
      // The page form works out its own places, so label_x in the returned layout stays 0.
      DrawPageForm(row, top, colour);
    }
  } else if (row.value_text_kind == 1) {
    // With no arrows and no value to show, the value text kind serves to choose between a centred
    // label and one at the left.
    out.label_x = l + 390;
    DrawMenuPanelText(text, out.label_x, out.text_y, row.label, colour, text_layer, true);
  } else {
    out.label_x = l + 55;
    DrawMenuPanelText(text, out.label_x, out.text_y, row.label, colour, text_layer, false);
  }
  if (out.arrows) {
    scene::DrawArrowRight(out.right_arrow_x, out.arrow_y + arrow_right_y_, out.right_arrow_colour, text_layer);
  }
  return out;
}

}  // namespace netmenu

// The character select's look: the screen parts (backdrop, grid icons,
// cursors, name plates, faces, time) when their cut files loaded, else the
// plain grid of cells with the fighters' names, each side's cursor frame and
// the time in the system font; then each side's panel with its pick and
// colour and the colour bar's swatches, the limit banner and the leave fade.
#include <cstdio>
#include <string>

#include "battle/data/chara_table.h"
#include "battle_view/color_bar.h"
#include "gfx/draw_list.h"
#include "gfx/sys_font.h"
#include "select/chara_select.h"
#include "select/select_grid.h"
#include "select/select_resources.h"
#include "select/color_list_window.h"
#include "select/select_screen_parts.h"

namespace selection {

namespace {

constexpr int32_t kCellSize = 150;
constexpr int32_t kCellGap = 14;
constexpr int32_t kGridTop = 150;
// Priorities rise from backdrop to cells, cursor frames, text, banner and fade, so 999 is kept for
// the fade that has to darken everything else drawn here.
constexpr int32_t kBackgroundPriority = 10;
constexpr int32_t kCellPriority = 100;
constexpr int32_t kTextPriority = 300;
constexpr int32_t kCursorPriority = 200;
constexpr int32_t kBannerPriority = 900;
constexpr int32_t kFadePriority = 999;
constexpr uint32_t kSideColour[2] = {0xFFE04040u, 0xFF4070F0u};

const gfx::SysGrpFontEntry& ViewFont() { return gfx::GetSysGrpFont().Entry(0); }

void ViewText(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  const gfx::SysGrpFontEntry& f = ViewFont();
  if (f.valid == 0) return;
  f.DrawString(nullptr, x, y, text.c_str(), -1, -1, colour, priority);
}

// Half the measured width is taken off cx, so the font entry has to be valid before GetStringWidth
// is asked; without a valid entry the text is skipped.
void ViewCentredText(int32_t cx, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  const gfx::SysGrpFontEntry& f = ViewFont();
  if (f.valid == 0) return;
  ViewText(cx - f.GetStringWidth(text.c_str()) / 2, y, text, colour, priority);
}

void ViewQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

// The bars lie inside the rectangle and overlap at the corners, so a translucent colour would
// blend twice there. The side colours passed in are opaque.
void ViewFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, uint32_t colour, int32_t priority) {
  ViewQuad(x, y, w, t, colour, priority);
  ViewQuad(x, y + h - t, w, t, colour, priority);
  ViewQuad(x, y, t, h, colour, priority);
  ViewQuad(x + w - t, y, t, h, colour, priority);
}

// Centres the grid on x 640. Six columns take 6 * 150 + 5 * 14 = 970 pixels, so the left edge is
// 640 - 485 = 155.
int32_t ViewGridLeft() {
  const int32_t columns = SelectGrid_Columns();
  return 640 - (columns * kCellSize + (columns - 1) * kCellGap) / 2;
}

// Cells count along a row, then down. With six columns, cell 8 is column 2 of row 1: x = 155 + 2 *
// 164 = 483, y = 150 + 164 = 314. The column count must not be zero, which callers check first.
void ViewCellRect(int32_t cell, int32_t* x, int32_t* y) {
  const int32_t columns = SelectGrid_Columns();
  *x = ViewGridLeft() + (cell % columns) * (kCellSize + kCellGap);
  *y = kGridTop + (cell / columns) * (kCellSize + kCellGap);
}

std::string ViewCharaName(int32_t chara) {
  // Tested before the range check, so the random cell gets its label whether or not its value
  // would fit the table.
  if (chara == kRandomCell) return "RANDOM";
  const battle::CBtlCharaTable& table = battle::BtlCharaTable();
  if (chara < 0 || chara >= static_cast<int32_t>(table.entries.size())) return "?";
  const battle::CBtlCharaTable::Entry& e = table.entries[static_cast<size_t>(chara)];
  if (!e.name_display.empty()) return e.name_display;
  return e.name_short.empty() ? "?" : e.name_short;
}

// Packs red, green and blue under full alpha and ignores the fourth byte: {0x10, 0x20, 0x30, n}
// gives 0xFF102030.
uint32_t ViewSwatch(const uint8_t rgb[4]) {
  return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]};
}

void ViewDrawGrid() {
  const int32_t columns = SelectGrid_Columns();
  // ViewCellRect divides by the column count, so an empty grid has to stop here.
  if (columns <= 0) return;
  const int32_t cells = columns * SelectGrid_Rows();
  for (int32_t cell = 0; cell < cells; ++cell) {
    const int32_t value = SelectGrid_CellValue(cell);
    // A negative value leaves a hole: nothing is drawn, but the later cells keep their places.
    if (value < 0) continue;
    int32_t x = 0, y = 0;
    ViewCellRect(cell, &x, &y);
    ViewQuad(x, y, kCellSize, kCellSize, value == kRandomCell ? 0xFF303848u : 0xFF484040u, kCellPriority);
    ViewCentredText(x + kCellSize / 2, y + kCellSize / 2 - 8, value == kRandomCell ? "?" : ViewCharaName(value), 0xFFFFFFFFu,
                kTextPriority);
  }
}

// With parts true the cursor frame and the name are left to the screen parts; with shows false the
// panel stops after its owner label.
void ViewDrawSide(int32_t side, bool parts, bool shows) {
  const CharaSelectPlayer& p = g_CharaSelectPlayer[side];
  const int32_t panel_x = side == 0 ? 40 : 880;
  // The panel stands above the fighter, who stands on the screen's foot.
  const int32_t panel_y = 330;
  if (p.controller == kControllerAbsent) return;
  // The frame goes away once the side reaches state 7, the one labelled READY below, and needs a
  // controller of its own or a remote one that the side follows.
  if (!parts && p.cursor >= 0 && p.state != 7 && (p.controller >= 0 || p.followsRemote != 0) &&
      SelectGrid_Columns() > 0) {
    int32_t x = 0, y = 0;
    ViewCellRect(p.cursor, &x, &y);
    // Side 1's frame is 8 pixels smaller on every edge, 146 wide against 162, so both frames stay
    // visible when the two cursors share a cell.
    const int32_t inset = side * 8;
    ViewFrame(x - 6 + inset, y - 6 + inset, kCellSize + 12 - 2 * inset, kCellSize + 12 - 2 * inset, 5, kSideColour[side],
          kCursorPriority);
    ViewText(x + 6 + side * (kCellSize - 40), y - 30, side == 0 ? "1P" : "2P", kSideColour[side], kTextPriority);
  }
  ViewQuad(panel_x, panel_y, 360, 200, 0xC0202020u, kCellPriority);
  ViewFrame(panel_x, panel_y, 360, 200, 3, kSideColour[side], kCursorPriority);
  // A side with no controller, or with a lender set, reads CPU; otherwise the label follows the
  // side.
  const char* owner = p.controller == kControllerNone || p.lender >= 0 ? "CPU" : side == 0 ? "1P" : "2P";
  ViewText(panel_x + 16, panel_y + 12, owner, kSideColour[side], kTextPriority);
  if (!shows) return;
  // The screen parts show the name on the side's plate.
  if (!parts) ViewText(panel_x + 16, panel_y + 48, ViewCharaName(p.chara), 0xFFFFFFFFu, kTextPriority);
  char line[48];
  std::snprintf(line, sizeof line, "COLOR %02d", p.color);
  ViewText(panel_x + 16, panel_y + 88, line, 0xFFFFFFFFu, kTextPriority);
  if (p.chara != kRandomCell) {
    if (const battle_view::CharaColorBarSlot* bar = battle_view::g_CharaColorBarStore.GetSlot(p.chara)) {
      // The colour number wraps at the bar's entry count, so a number past the last entry shows a
      // swatch from the start again.
      const battle_view::CharaColorBarEntry& e = bar->entries[p.color % battle_view::kColorBarEntries];
      if (e.valid != 0) {
        for (int32_t k = 0; k < 3; ++k) ViewQuad(panel_x + 16 + k * 40, panel_y + 124, 34, 24, ViewSwatch(e.colours[k]), kTextPriority);
        ViewText(panel_x + 150, panel_y + 128, e.name, 0xFFFFFFFFu, kTextPriority);
      }
    }
  }
  const char* status = p.state == 7 ? "READY" : p.state == 3 || p.state == 4 ? "COLOR" : "";
  ViewText(panel_x + 16, panel_y + 166, status, 0xFFFFE060u, kTextPriority);
}

}  // namespace

// Paints the parts or the plain screen first, then both sides, then whatever lies over them. The
// same drawn flag goes to the side panels and the colour windows, so the pieces drawn here match
// the look that was chosen.
void CharaSelect::Draw() {
  const CharaSelectScene& s = record_;
  CSel_PAni* parts = CharaSelect_ScreenParts();
  const bool drawn = parts != nullptr && parts->loaded;
  if (drawn) {
    parts->Draw();
  } else {
    ViewQuad(0, 0, 1280, 720, 0xFF101018u, kBackgroundPriority);
    ViewCentredText(640, 40, "CHARACTER SELECT", 0xFFFFFFFFu, kTextPriority);
    const CSelTimeDigits digits = CSel_TimeDigits(ShownTime());
    if (digits.shown) {
      char time[16];
      if (digits.infinity) std::snprintf(time, sizeof time, "TIME --");
      else std::snprintf(time, sizeof time, "TIME %d%d", digits.tens, digits.ones);
      ViewCentredText(640, 84, time, 0xFF000000u | digits.rgb, kTextPriority);
    }
    ViewDrawGrid();
  }
  CharaSelect_DrawStatuses();
  ViewDrawSide(0, drawn, s.inputEnabled != 0);
  ViewDrawSide(1, drawn, s.inputEnabled != 0);
  ColorListWindows_Draw(*colour_windows_, rules_, !drawn);
  char banner[32];
  const std::string text = LimitBanner(banner);
  if (!text.empty()) {
    // Centres by a fixed 14 pixels a character rather than by measured width: 20 characters start
    // at 640 - 140 = 500.
    const int32_t x = 640 - (14 * static_cast<int32_t>(text.size())) / 2;
    ViewText(x, 660, text, 0xFFFFFFFFu, kBannerPriority);
  }
  if (s.state == kSelStateStageSelect) Stage().Draw();
  if (s.state == kSelStateLessonSelect) Lessons().Draw();
  providers_.search.DrawOverSelect();
  DrawExit();
  if (s.fadeLevel > 0) {
    // A fadeLevel of 10000 is fully black. At 5000 the alpha is 5000 * 255 / 10000 = 127, about
    // half dark.
    const uint32_t alpha = static_cast<uint32_t>(s.fadeLevel * 255 / 10000);
    ViewQuad(0, 0, 1280, 720, alpha << 24, kFadePriority);
  }
}

}  // namespace selection

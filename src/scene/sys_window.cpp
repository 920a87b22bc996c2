/*
 * Cuts menu windows out of shared picture sheets and queues them as textured quads. The load fills
 * a process-wide sheet set, reads the cursor data and string table, and hands the cursor data to
 * the selection cursors; the release undoes this. A Draw form passes its Build form to Queue,
 * which collects the pieces in one reused buffer and sends them to the draw list in the order they
 * were added. Pieces look their sheet up on each build, so before a load or after a release
 * windows yield no quads. The glyph style and override choose between two button sheets.
 */
#include "scene/sys_window.h"

#include <algorithm>
#include <cstdio>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "scene/key_sheet.h"
#include "scene/part_anime.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/system_strings.h"

namespace scene {

namespace {

// Indexed by SysSheet, so the order must match the enum entry for entry. A sheet inserted in only
// one of the two places shifts every later picture to the wrong index.
constexpr const char* kSheetPaths[kSysSheetCount] = {
    "grpdat/System/sys_win00",
    "grpdat/System/sys_win01",
    "grpdat/System/sys_pausewin00",
    "grpdat/System/sys_win_icon00",
    "grpdat/System/sys_win_title00",
    "grpdat/System/sys_win_title01",
    "grpdat/System/sys_win_title02",
    "grpdat/System/sys_win_title0s_steam",
    "grpdat/System/sys_win_title10",
    "grpdat/System/system_button00_steam_type1",
    "grpdat/System/system_button00_steam_keycap",
    "grpdat/System/system_button00_steam_type2",
    "grpdat/System/sys_win_training00",
    "grpdat/System/tutorial00",
    "grpdat/System/tutorial01",
    "grpdat/System/comlist_icon00",
};

// The style in use, the style chosen in the options, and the override. StepGlyphStyleFrame copies
// the second over the first, so the option wins at the next step.
int32_t g_glyph_style = 0;
int32_t g_glyph_style_option = 0;
int32_t g_glyph_override = 0;

// One piece: destination <- source of a sheet. A sheet that did not load
// draws nothing (an untextured quad would paint a white block).
void Piece(SysWindowPieces* out, int32_t sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
           int32_t sw, int32_t sh, uint32_t colour, int32_t priority) {
  // The lookup happens for each piece, so a window with one missing sheet still gets the pieces
  // cut from its other sheets.
  gfx::DxTexHandle tex = GetSysSheet(sheet);
  if (tex == nullptr) return;
  out->push_back(SysWindowQuad{tex, x, y, w, h, u, v, sw, sh, colour, priority});
}

// Builds into a buffer that keeps its room between draws (drawing is
// single-threaded and no builder draws), then queues the pieces.
SysWindowPieces& Scratch() {
  // One buffer serves every Draw form. A Queue call made from inside a build function would clear
  // the pieces gathered so far, so text that goes with a window is drawn before or after Queue, as
  // DrawTitled does.
  static SysWindowPieces buffer;
  return buffer;
}
template <typename BuildFn>
void Queue(BuildFn build) {
  // Clearing drops the last window's pieces but keeps the vector's capacity, so repeated draws
  // soon stop allocating.
  SysWindowPieces& buffer = Scratch();
  buffer.clear();
  build(&buffer);
  SysWindow_QueuePieces(buffer);
}

// The header bar of the menu windows: two end caps stretched around a
// 448-pixel middle.
void HeaderBar(SysWindowPieces* out, int32_t l, int32_t y, int32_t width, uint32_t colour, int32_t priority) {
  // The caps share what the fixed middle leaves: a width of 1000 gives 276 + 448 + 276. An odd
  // width loses one pixel at the right, since the division rounds down.
  const int32_t side = (width - 448) / 2;
  Piece(out, kSysSheetWindowB, l, y, side, 48, 0, 0, 32, 48, colour, priority);
  Piece(out, kSysSheetWindowB, l + side, y, 448, 48, 32, 0, 448, 48, colour, priority);
  Piece(out, kSysSheetWindowB, l + side + 448, y, side, 48, 480, 0, 32, 48, colour, priority);
}

// Title plates of title sheet 1 by variant (row v), -1 for none.
int32_t TitleRow(int32_t variant) {
  // Plates are 32 texels high, so the result is a source row in texels, not an index: variant 13
  // gives 96, the fourth plate. Callers must rule out -1 before using it as a source row.
  switch (variant) {
    case 0: return 0;
    case 1: return 32;
    case 13: return 96;
    case 14: return 128;
    case 17: return 224;
    default: return -1;
  }
}

// Body, footer and bottom edge of the fixed-size menu window.
void FixedBody(SysWindowPieces* out, const CSceneWindowFrame& r, int32_t l, int32_t top) {
  // The four strips add up to the full height: 64 + (height - 180) + 108 + 8. With height 400 the
  // middle is 220 and the footer starts at top + 284. The open factor is not applied here, so the
  // body keeps its size while a window opens.
  const uint32_t c = r.colour;
  const int32_t p = r.priority;
  Piece(out, kSysSheetWindowA, l, top, r.width, 64, 0, 0, 1024, 64, c, p);
  Piece(out, kSysSheetWindowA, l, top + 64, r.width, r.height - 180, 0, 64, 1024, 32, c, p);
  const int32_t y = top + 64 + r.height - 180;
  // These two cuts sit inside the footer strip, which spans y to y + 108, and share its priority.
  Piece(out, kSysSheetWindowA, l + 80, y + 4, 104, 64, 544, 448, 104, 64, c, p);
  Piece(out, kSysSheetWindowA, l + 184, y + 4, 8, 96, 648, 448, 8, 64, c, p);
  Piece(out, kSysSheetWindowA, l, y, r.width, 108, 0, 96, 1024, 32, c, p);
  Piece(out, kSysSheetWindowA, l, y + 108, r.width, 8, 0, 128, 1024, 8, c, p);
}

void ReportMissing(const char* what) {
  std::fprintf(stderr, "system windows: \"%s\" is missing or unreadable; its pieces are not drawn\n", what);
}

}  // namespace

const char* SysSheetPath(int32_t sheet) {
  return sheet >= 0 && sheet < kSysSheetCount ? kSheetPaths[sheet] : nullptr;
}

SysWindowSheets& GetSysWindowSheets() {
  // Created on first use with null sheets and loaded at 0, so lookups made before the load simply
  // get null.
  static SysWindowSheets sheets;
  return sheets;
}

gfx::DxTexHandle GetSysSheet(int32_t sheet) {
  if (sheet < 0 || sheet >= kSysSheetCount) return nullptr;
  return GetSysWindowSheets().sheets[sheet];
}

CPaniData* GetSysCursorData() { return GetSysWindowSheets().cursor; }

int32_t SysWindowTextures_Load() {
  SysWindowSheets& s = GetSysWindowSheets();
  // The flag is set even when some files failed, so a missing sheet is not tried again until the
  // set has been released and loaded anew.
  if (s.loaded) return 1;
  for (int32_t i = 0; i < kSysSheetCount; ++i) {
    s.sheets[i] = gfx::LoadTextureFromFile(kSheetPaths[i]);
    if (s.sheets[i] == nullptr) ReportMissing(kSheetPaths[i]);
  }
  auto* cursor = new CPaniData();
  // The set takes ownership only of data that loaded; otherwise the object is deleted here and
  // s.cursor stays null.
  if (cursor->Load(kSysCursorPath)) {
    cursor->SetPosition(0, 0);
    s.cursor = cursor;
  } else {
    delete cursor;
    ReportMissing(kSysCursorPath);
  }
  LoadSystemStringTable();
  s.loaded = 1;
  // Must come after s.cursor is assigned, because it passes on whatever pointer the set holds at
  // that moment, null included.
  SysWindow_InstallIntoMenus();
  return 1;
}

void SysWindowTextures_Release() {
  SysWindowSheets& s = GetSysWindowSheets();
  // Makes a second release, or one without a load, do nothing.
  if (!s.loaded) return;
  for (gfx::DxTexHandle& sheet : s.sheets) {
    // Handles are nulled after deletion so that GetSysSheet answers null and later draws skip the
    // pieces instead of using a deleted texture.
    if (sheet != nullptr) gfx::DeleteDxTexture(sheet);
    sheet = nullptr;
  }
  // Cursors stop drawing before their pictures go.
  SetCursorCutData(nullptr);
  delete s.cursor;
  s.cursor = nullptr;
  SystemStringTable_FreeAll();
  // Lets the next load run in full again.
  s.loaded = 0;
}

// Lasts only until the next StepGlyphStyleFrame, which overwrites it with the option; a lasting
// change goes through SetGlyphStyleOption.
void SetGlyphStyle(int32_t style) { g_glyph_style = style; }
void SetGlyphStyleOption(int32_t style) { g_glyph_style_option = style; }
int32_t GetGlyphStyleOption() { return g_glyph_style_option; }
void StepGlyphStyleFrame() { g_glyph_style = g_glyph_style_option; }
int32_t GetGlyphStyle() { return g_glyph_style; }
void SetGlyphOverride(int32_t word) { g_glyph_override = word; }
int32_t GetGlyphOverride() { return g_glyph_override; }

gfx::DxTexHandle GetGuideIconTexture() {
  return GetSysSheet(g_glyph_style == 1 && g_glyph_override == 0 ? kSysSheetButtonType2 : kSysSheetButtonType1);
}

uint32_t ColorRGB_ToArgb(ColorRGB* rgb, int32_t alpha) {
  // The clamped values are written back to the caller's record. For example {300, -5, 128} with
  // alpha 255 becomes {255, 0, 128} and packs to 0xFFFF0080. Alpha itself is not clamped: bits
  // above the low eight are shifted out, so 256 would give 0.
  rgb->r = std::clamp(rgb->r, 0, 255);
  rgb->g = std::clamp(rgb->g, 0, 255);
  rgb->b = std::clamp(rgb->b, 0, 255);
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(rgb->r) << 16 |
         static_cast<uint32_t>(rgb->g) << 8 | static_cast<uint32_t>(rgb->b);
}

uint32_t CSceneWindowFrame::TextColour() const {
  // Dimming scales the three colour components with integer division and keeps alpha: 0xFFFFFFFF
  // becomes 0xFF666666, since 255 * 40 / 100 is 102.
  if (!dim) return colour;
  ColorRGB rgb{static_cast<int32_t>((colour >> 16) & 0xFF) * 40 / 100,
               static_cast<int32_t>((colour >> 8) & 0xFF) * 40 / 100, static_cast<int32_t>(colour & 0xFF) * 40 / 100};
  return ColorRGB_ToArgb(&rgb, static_cast<int32_t>(colour >> 24));
}

void CSceneWindowFrame::Draw() const {
  Queue([this](SysWindowPieces* out) { Build(out); });
}

void CSceneWindowFrame::Build(SysWindowPieces* out) const {
  const float t = open;
  // The animated height a is split into a 64 top strip, the middle m, the footer f and an 8 bottom
  // edge. Height 400 fully open with a footer gives 64 + 256 + 72 + 8. The middle stops at 0, so
  // the window never gets lower than 144 pixels, or 72 without a footer, however small open is.
  const int32_t a = static_cast<int32_t>(static_cast<float>(height) * t);
  const int32_t f = no_footer ? 0 : 72;
  const int32_t m = std::max(a - f - 72, 0);
  const int32_t l = centre_x - width / 2;
  const int32_t top = centre_y - a / 2;
  const uint32_t c = colour;
  const int32_t p = priority;
  // The panel's edges are offsets from the centre and scale with open, so it grows together with
  // the frame. Offsets -100 and 80 at half open give -50 and 40, a panel 90 pixels high.
  if (inner_panel == 1) {
    const int32_t it = static_cast<int32_t>(static_cast<float>(inner_top) * t);
    const int32_t ib = static_cast<int32_t>(static_cast<float>(inner_bottom) * t);
    Piece(out, kSysSheetWindowA, l, centre_y + it, width, ib - it, 256, 144, 112, 64, c, p);
  }
  if (!no_header) HeaderBar(out, l, top + 48, width, c, p);
  const int32_t plate_x = l + (width - 256) / 2;
  // Variant 100 has its plate on another sheet; the rest go through TitleRow, and unknown variants
  // get no plate. The plate does not depend on no_header, so it can appear without the bar.
  if (title_variant == 100) {
    Piece(out, kSysSheetTitle2, plate_x, top + 16, 256, 32, 0, 0, 256, 32, c, p);
  } else if (const int32_t v = TitleRow(title_variant); v >= 0) {
    Piece(out, kSysSheetTitle1, plate_x, top + 16, 256, 32, 0, v, 256, 32, c, p);
  }
  Piece(out, kSysSheetWindowA, l, top, width, 64, 0, 0, 1024, 64, c, p);
  Piece(out, kSysSheetWindowA, l, top + 64, width, m, 0, 64, 1024, 32, c, p);
  const int32_t below = top + 64 + m;
  if (!no_footer) {
    Piece(out, kSysSheetWindowA, l + 80, below + 4, 120, 64, 544, 448, 120, 64, c, p);
    Piece(out, kSysSheetWindowA, l, below, width, 72, 0, 96, 1024, 32, c, p);
  }
  // With no footer f is 0, and the edge closes directly under the middle strip.
  Piece(out, kSysSheetWindowA, l, below + f, width, 8, 0, 128, 1024, 8, c, p);
}

void CSceneWindowFrame::BuildTitled(SysWindowPieces* out) const {
  // The height is scaled before centring, so the panel opens evenly up and down from centre_y.
  const int32_t h = static_cast<int32_t>(static_cast<float>(height) * open);
  BuildSystemPanel(out, centre_x - width / 2, centre_y - h / 2, width, h, colour, priority);
}

void CSceneWindowFrame::DrawTitled() const {
  // The panel's pieces are queued before any text is measured or drawn. Without a title the
  // function ends here, and the subtitle is not drawn either.
  Queue([this](SysWindowPieces* out) { BuildTitled(out); });
  if (title == nullptr) return;
  const int32_t h = static_cast<int32_t>(static_cast<float>(height) * open);
  const int32_t x = centre_x - width / 2;
  const int32_t y = centre_y - h / 2;
  const uint32_t c = TextColour();
  const int32_t right = x + width;
  // A negative priority only measures.
  const int32_t tw = DrawGuideText(0, 0, title, c, -1);
  // Right alignment needs the measured width first: a right edge at 800 and a title 150 wide start
  // the text at 650. A negative frame priority would make this call measure only, leaving the
  // panel without text.
  DrawGuideText(right - tw, y + h - 32, title, c, priority);
  if (subtitle != nullptr) {
    const int32_t sw = DrawGuideText(0, 0, subtitle, c, -1);
    DrawGuideText(right - sw, y + h - 6, subtitle, c, priority);
  }
}

void CSceneGuideWindow::Draw() const {
  // The line waits until the window is more than 90 % open and stays at a fixed screen position,
  // whatever the window's own place and size.
  if (title != nullptr && open > 0.9f) DrawGuideLine(1280, 688, 1, title, TextColour(), priority, 0);
  // Draw and Build hide the base versions and are not virtual, so a call through a
  // CSceneWindowFrame reference draws the plain menu window instead.
  Queue([this](SysWindowPieces* out) { Build(out); });
}

void CSceneGuideWindow::Build(SysWindowPieces* out) const {
  // Only the geometry and priority are passed on. The frame's colour field affects just the guide
  // line, as the choice frame is always white.
  const int32_t h = static_cast<int32_t>(static_cast<float>(height) * open);
  BuildChoiceWindowFrame(out, centre_x - width / 2, centre_y - h / 2, width, h, priority);
}

void BuildSystemPanel(SysWindowPieces* out, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                      int32_t priority) {
  // The panel covers h + 80 pixels in height, 40 beyond each side of the given box. g is the top
  // cut and r the rest: h = 50 gives 110 + 20, h = 200 gives 128 + 152.
  int32_t g = h + 60;
  int32_t r = 20;
  if (h + 60 > 128) {
    g = 128;
    r = h - 48;
  }
  const int32_t top = y + h / 2 - (h + 80) / 2;
  // The end columns are 128 wide and reach 32 pixels outside the box, so w = 400 leaves a middle
  // of 208. Below w = 192 the middle vanishes and the panel stays 256 wide.
  const int32_t c = std::max(w - 192, 0);
  const int32_t cols_x[3] = {x - 32, x + 96, x + 96 + c};
  const int32_t cols_w[3] = {128, c, 128};
  const int32_t src_u[3] = {368, 496, 528};
  const int32_t src_w[3] = {128, 32, 128};
  for (int i = 0; i < 3; ++i)
    if (i != 1 || c > 0)
      Piece(out, kSysSheetWindowA, cols_x[i], top, cols_w[i], g, src_u[i], 144, src_w[i], g, colour, priority);
  int32_t next = top + g;
  // Only heights above 176 need this stretched strip. It takes what the two 128-pixel cuts cannot
  // cover: for h = 200, r is 152 and the strip is 24 high.
  if (r > 128) {
    for (int i = 0; i < 3; ++i)
      if (i != 1 || c > 0)
        Piece(out, kSysSheetWindowA, cols_x[i], next, cols_w[i], r - 128, src_u[i], 272, src_w[i], 32, colour,
              priority);
    next += r - 128;
  }
  // The bottom cut is anchored at source row 432, so a short panel loses texels from its upper
  // side and keeps its lower border: b = 20 reads rows 412 to 431.
  const int32_t b = std::min(r, 128);
  for (int i = 0; i < 3; ++i)
    Piece(out, kSysSheetWindowA, cols_x[i], next, cols_w[i], b, src_u[i], 432 - b, src_w[i], b, colour, priority);
}

void BuildCenteredWindowFrame(SysWindowPieces* out, int32_t cx, int32_t cy, int32_t w, int32_t h, uint32_t colour,
                              int32_t priority) {
  // w and h describe the inner area; the border lies outside it, 192 at the sides and 80 above and
  // below. An 800 x 300 area centred at (640, 360) covers 48..1232 by 130..590 in total.
  const int32_t l = cx - w / 2;
  const int32_t t = cy - h / 2;
  const int32_t xs[3] = {l - 192, l, l + w}, ws[3] = {192, w, 192};
  const int32_t us[3] = {0, 192, 320}, sws[3] = {192, 128, 192};
  const int32_t ys[3] = {t - 80, t, t + h}, hs[3] = {80, h, 80};
  const int32_t vs[3] = {64, 144, 176}, shs[3] = {80, 32, 48};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      Piece(out, kSysSheetWindowB, xs[col], ys[row], ws[col], hs[row], us[col], vs[row], sws[col], shs[row], colour,
            priority);
}

void BuildTitledWindow(SysWindowPieces* out, const CSceneWindowFrame& r) {
  // Here centre_y is the top of the middle row, not the window's centre: the top border lies above
  // it and the body extends downwards. The open factor is not read.
  const int32_t l = r.centre_x - r.width / 2;
  const int32_t y = r.centre_y;
  if (r.plain_title != nullptr) {
    if (gfx::CBMFont* font = gfx::GetBMFont(-1))
      font->DrawTextCentered(nullptr, r.centre_x, y - 48, r.plain_title, r.colour, r.priority);
  }
  // Unlike the centred frame, the side columns lie inside the width: 1000 splits into 196 + 608 +
  // 196. The border rows still add 80 pixels above and below.
  const int32_t xs[3] = {l, l + 196, l + r.width - 196}, ws[3] = {196, r.width - 392, 196};
  const int32_t us[3] = {0, 196, 320}, sws[3] = {196, 128, 196};
  const int32_t ys[3] = {y - 80, y, y + r.height}, hs[3] = {80, r.height, 80};
  const int32_t vs[3] = {64, 144, 176}, shs[3] = {80, 32, 48};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      Piece(out, kSysSheetWindowB, xs[col], ys[row], ws[col], hs[row], us[col], vs[row], sws[col], shs[row], r.colour,
            r.priority);
}

void BuildChoiceWindowFrame(SysWindowPieces* out, int32_t x, int32_t y, int32_t w, int32_t h, int32_t priority) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  // The strips reach 42 pixels below y + h: for h = 300 they are 64 + 196 + 74 + 8 = 342. Callers
  // placing something under the window must allow for that.
  Piece(out, kSysSheetWindowA, x, y, w, 64, 0, 0, 1024, 64, kWhite, priority);
  Piece(out, kSysSheetWindowA, x, y + 64, w, h - 104, 0, 64, 1024, 32, kWhite, priority);
  Piece(out, kSysSheetWindowA, x, y + h - 40, w, 74, 0, 96, 1024, 32, kWhite, priority);
  // This cut has a fixed screen x of 64 and does not follow the window's x; it is queued one
  // priority higher than the strips.
  Piece(out, kSysSheetWindowA, 64, y + h - 35, 112, 64, 544, 448, 112, 64, kWhite, priority + 1);
  Piece(out, kSysSheetWindowA, x, y + h + 34, w, 8, 0, 128, 1024, 8, kWhite, priority);
}

void WindowFrame_Build(SysWindowPieces* out, const CSceneWindowFrame& r) {
  const int32_t l = r.centre_x - r.width / 2;
  // open moves only the top edge, while the parts keep their full size: at height 400 the top goes
  // from centre_y - 100 at half open to centre_y - 200. The window therefore slides up into place
  // rather than unfolding.
  const int32_t top = r.centre_y - static_cast<int32_t>(static_cast<float>(r.height) * r.open) / 2;
  HeaderBar(out, l, top + 48, r.width, r.colour, r.priority);
  // Only these two variants get a plate, so TitleRow cannot answer -1 here.
  if (r.title_variant == 0 || r.title_variant == 1)
    Piece(out, kSysSheetTitle1, l + (r.width - 256) / 2, top + 16, 256, 32, 0, TitleRow(r.title_variant), 256, 32,
          r.colour, r.priority);
  FixedBody(out, r, l, top);
}

void WindowFrame_BuildWithFooter(SysWindowPieces* out, const CSceneWindowFrame& r) {
  // Uses the same top as WindowFrame_Build, so with an equal record the two bodies line up; only
  // the header bar and plate are left out.
  const int32_t l = r.centre_x - r.width / 2;
  const int32_t top = r.centre_y - static_cast<int32_t>(static_cast<float>(r.height) * r.open) / 2;
  FixedBody(out, r, l, top);
}

void BuildWideBandWindow(SysWindowPieces* out, uint32_t colour, int32_t priority) {
  // Three strips across the full screen width that must meet: 160 + 64 = 224, 224 + 294 = 518, and
  // the edge ends at 526.
  Piece(out, kSysSheetWindowA, 0, 160, 1280, 64, 0, 0, 1024, 64, colour, priority);
  Piece(out, kSysSheetWindowA, 0, 224, 1280, 294, 0, 64, 1024, 32, colour, priority);
  Piece(out, kSysSheetWindowA, 0, 518, 1280, 8, 0, 128, 1024, 8, colour, priority);
}

void BuildMenuHeaderBar(SysWindowPieces* out, const CSceneWindowFrame& r, int32_t variant) {
  const uint32_t c = r.colour;
  const int32_t p = r.priority;
  Piece(out, kSysSheetWindowA, 0, 0, 1280, 48, 0, 146, 256, 48, c, p);
  Piece(out, kSysSheetWindowA, 0, 62, 368, 16, 0, 320, 368, 16, c, p);
  // The side panel is 100 pixels narrower than the record's width and centred on centre_x: width
  // 1000 at centre 640 covers 190 to 1090.
  const int32_t x = r.centre_x - (r.width - 100) / 2;
  // The variant picks the plate and the icon together; any other value leaves both out but still
  // draws the bar and the panel.
  if (variant == 0 || variant == 1) {
    Piece(out, kSysSheetTitle10, x + 30, 38, 256, 32, 0, variant == 0 ? 32 : 64, 256, 32, c, p);
    Piece(out, kSysSheetIcons, x + 32, 14, 80, 80, variant == 0 ? 80 : 160, 0, 80, 80, c, p);
  }
  // What remains of width - 100 after the fixed 320 and 16 columns: 564 for a width of 1000.
  const int32_t middle = r.width - 436;
  Piece(out, kSysSheetWindowA, x, 0, 320, 720, 656, 144, 320, 368, c, p);
  Piece(out, kSysSheetWindowA, x + 320, 0, middle, 720, 976, 144, 32, 368, c, p);
  Piece(out, kSysSheetWindowA, x + 320 + middle, 0, 16, 720, 1008, 144, 16, 368, c, p);
}

void BuildBottomInfoPanel(SysWindowPieces* out, const CSceneWindowFrame& r) {
  const uint32_t c = r.colour;
  const int32_t p = r.priority;
  // The panel starts at x = 328 and is exactly r.width wide: 900 splits into 16 + 660 + 224 and
  // ends at 1228. centre_x and height are not used.
  const int32_t xs[3] = {328, 344, r.width + 104}, ws[3] = {16, r.width - 240, 224};
  const int32_t us[3] = {0, 16, 32}, sws[3] = {16, 16, 224};
  // The tall form starts 18 pixels higher, and its middle row is 18 pixels longer. Both forms thus
  // reach the bottom row at 680: 566 + 114 and 584 + 96.
  const bool tall = r.title_variant == 1;
  const int32_t ys[3] = {tall ? 550 : 568, tall ? 566 : 584, 680};
  const int32_t hs[3] = {16, tall ? 114 : 96, 16};
  const int32_t vs[3] = {192, 208, 304}, shs[3] = {16, 96, 16};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      Piece(out, kSysSheetWindowA, xs[col], ys[row], ws[col], hs[row], us[col], vs[row], sws[col], shs[row], c, p);
}

void BuildArrowLeft(SysWindowPieces* out, int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  // x is the arrow's right edge here but the left edge in BuildArrowRight; y is the vertical
  // centre in both.
  Piece(out, kSysSheetWindowA, x - 32, y - 16, 32, 32, 480, 448, 32, 32, colour, priority);
}

void BuildArrowRight(SysWindowPieces* out, int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  Piece(out, kSysSheetWindowA, x, y - 16, 32, 32, 512, 448, 32, 32, colour, priority);
}

void BuildListArrows(SysWindowPieces* out, int32_t x, int32_t y, int32_t width, int32_t position, uint32_t colour,
                     int32_t priority) {
  if (colour == 0) return;
  // Position 0 passes both tests and gives both arrows. For x = 400 and width = 200 the left one
  // covers 334 to 366 and the right one 602 to 634.
  if (position >= 0) BuildArrowLeft(out, x - 34, y, colour, priority);
  if (position <= 0) BuildArrowRight(out, x + width + 2, y, colour, priority);
}

namespace {
CSceneWindowFrame DialogTitledFrame(int32_t cx, int32_t cy, int32_t width, int32_t height, float open, uint32_t colour,
                                    int32_t priority) {
  // Fields not set below keep their defaults, so the text is not dimmed and there is no subtitle.
  CSceneWindowFrame f;
  f.centre_x = cx;
  f.centre_y = cy;
  f.width = width;
  f.height = height;
  f.open = open;
  f.colour = colour;
  f.priority = priority;
  f.title = "";
  return f;
}
}  // namespace

void BuildDialogTitledWindow(SysWindowPieces* out, int32_t cx, int32_t cy, int32_t width, int32_t height, float open,
                             uint32_t colour, int32_t priority) {
  DialogTitledFrame(cx, cy, width, height, open, colour, priority).BuildTitled(out);
}

void DrawDialogTitledWindow(int32_t cx, int32_t cy, int32_t width, int32_t height, float open, uint32_t colour,
                            int32_t priority) {
  DialogTitledFrame(cx, cy, width, height, open, colour, priority).DrawTitled();
}

void SysWindow_QueuePieces(const SysWindowPieces& pieces) {
  // Pieces go out in the order they were built, each with its own sheet and priority, so one list
  // may mix sheets.
  for (const SysWindowQuad& q : pieces)
    gfx::DrawTexQuad(nullptr, q.sheet, q.x, q.y, q.w, q.h, q.u, q.v, q.sw, q.sh, q.colour, 0, q.priority, 1);
}

// ---- Draw forms: build, then queue ----

void DrawSystemPanel(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  // Capturing by reference is enough in these forms, because Queue runs the builder before it
  // returns and does not keep it.
  Queue([&](SysWindowPieces* out) { BuildSystemPanel(out, x, y, w, h, colour, priority); });
}
void DrawCenteredWindowFrame(int32_t cx, int32_t cy, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  Queue([&](SysWindowPieces* out) { BuildCenteredWindowFrame(out, cx, cy, w, h, colour, priority); });
}
void DrawTitledWindow(const CSceneWindowFrame& r) {
  Queue([&](SysWindowPieces* out) { BuildTitledWindow(out, r); });
}
void DrawChoiceWindowFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t priority) {
  Queue([&](SysWindowPieces* out) { BuildChoiceWindowFrame(out, x, y, w, h, priority); });
}
void WindowFrame_Draw(const CSceneWindowFrame& r) {
  Queue([&](SysWindowPieces* out) { WindowFrame_Build(out, r); });
}
void WindowFrame_DrawWithFooter(const CSceneWindowFrame& r) {
  Queue([&](SysWindowPieces* out) { WindowFrame_BuildWithFooter(out, r); });
}
void DrawWideBandWindow(uint32_t colour, int32_t priority) {
  Queue([&](SysWindowPieces* out) { BuildWideBandWindow(out, colour, priority); });
}
void DrawMenuHeaderBar(const CSceneWindowFrame& r, int32_t variant) {
  Queue([&](SysWindowPieces* out) { BuildMenuHeaderBar(out, r, variant); });
}
void DrawBottomInfoPanel(const CSceneWindowFrame& r) {
  Queue([&](SysWindowPieces* out) { BuildBottomInfoPanel(out, r); });
}
void DrawArrowLeft(int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  Queue([&](SysWindowPieces* out) { BuildArrowLeft(out, x, y, colour, priority); });
}
void DrawArrowRight(int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  Queue([&](SysWindowPieces* out) { BuildArrowRight(out, x, y, colour, priority); });
}
void DrawListArrows(int32_t x, int32_t y, int32_t width, int32_t position, uint32_t colour, int32_t priority) {
  Queue([&](SysWindowPieces* out) { BuildListArrows(out, x, y, width, position, colour, priority); });
}

// Passes the pointer without giving up ownership, which is why the release clears it before
// deleting the data.
void SysWindow_InstallIntoMenus() { SetCursorCutData(GetSysWindowSheets().cursor); }

}  // namespace scene

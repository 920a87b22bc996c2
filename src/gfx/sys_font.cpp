/*
 * Draws short texts by queuing one textured quad for each visible byte, with the glyph's place in
 * a grid texture worked out from the byte's value. An INI text supplies the grid and the pen
 * advances of each entry, and DrawString and GetStringWidth read the same advance table, so drawn
 * and measured widths agree at native size. Loading comes first: an entry that did not load draws
 * nothing and measures 0. The fixed font keeps its texture and loaded flag in file globals
 * instead.
 */
#include "gfx/sys_font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ini_file.h"
#include "core/settings.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"

using namespace core;

namespace gfx {

namespace {

bool g_fixed_loaded = false;
DxTexHandle g_fixed_texture = nullptr;

// A language above 8 has no lead bytes here, so its texts are read one byte at a time.
bool IsLanguageLead(uint8_t b) {
  const int32_t language = GetSystemSettings().Language;
  return language <= 8 && IsLeadByte(b, language);
}

}  // namespace

CSysGrpFont& GetSysGrpFont() {
  static CSysGrpFont font;
  return font;
}

// A negative width or height means the cell's own size. Only the width scales the advances: with
// 16-pixel cells drawn 24 wide the scale is 1.5, and an advance of 10 moves the pen 15.
void SysGrpFontEntry::DrawString(CDrawList* list, int32_t x, int32_t y, const char* text, int32_t width,
                                 int32_t height, uint32_t colour, int32_t priority) const {
  if (!text || !valid || cells_per_row == 0 || cell_width == 0 || cell_height == 0 || !texture) return;
  if (width < 0) width = cell_width;
  if (height < 0) height = cell_height;
  const float scale = width == cell_width ? 1.0f : static_cast<float>(width) / static_cast<float>(cell_width);
  SetDrawFilter(2);
  // The pen stays a float so that fractions of scaled advances add up; each quad's x is cut to a
  // whole pixel on its own.
  float pen = static_cast<float>(x);
  for (const char* p = text; *p; ++p) {
    const uint8_t b = static_cast<uint8_t>(*p);
    if (IsLanguageLead(b)) {
      pen += static_cast<float>(advances[0]) * scale;
      continue;
    }
    if (b != ' ') {
      const int32_t i = static_cast<int32_t>(b) - 32;
      // Bytes below the space fall before the grid; keep them on its rows.
      const int32_t col = ((i % cells_per_row) + cells_per_row) % cells_per_row;
      // Division rounds down to match the wrapped column. With 16 cells a row, byte 31 gives i =
      // -1, column 15 and row -1, where plain division would give row 0.
      const int32_t row = i < 0 ? (i - cells_per_row + 1) / cells_per_row : i / cells_per_row;
      DrawTexQuad(list, texture, static_cast<int32_t>(pen), y, width, height, col * cell_width + start_u,
                  row * cell_height + start_v, cell_width, cell_height, colour, 0, priority + 256, 1);
    }
    pen += static_cast<float>(advances[b]) * scale;
  }
  // These set fixed values and do not bring back the caller's blend mode and filter.
  SetDrawBlendMode(1);
  SetDrawFilter(1);
}

// The sum is for the native cell width; a caller that draws at another width has to scale it.
int32_t SysGrpFontEntry::GetStringWidth(const char* text) const {
  if (!text || !*text || !valid || cell_width == 0 || cell_height == 0) return 0;
  float sum = 0;
  for (const char* p = text; *p; ++p) {
    const uint8_t b = static_cast<uint8_t>(*p);
    sum += static_cast<float>(IsLanguageLead(b) ? advances[0] : advances[b]);
  }
  return static_cast<int32_t>(sum);
}

void CSysGrpFont::Release() {
  for (SysGrpFontEntry& e : entries_) {
    DeleteDxTexture(e.texture);
    e.texture = nullptr;
    e.valid = 0;
  }
  loaded_ = 0;
}

void CSysGrpFont::LoadEntries(core::CIniFile* ini) {
  for (int i = 0; i < kEntries; ++i) {
    SysGrpFontEntry& e = entries_[i];
    if (e.valid) {
      DeleteDxTexture(e.texture);
      e.texture = nullptr;
    }
    e.valid = 0;
    char section[16];
    std::snprintf(section, sizeof section, "DATA%02d", i);
    // A missing section leaves the entry's old grid numbers in place, but valid is already 0, so
    // they are not drawn with.
    if (!ini->HasSection(section)) continue;
    e.tex_width = ini->GetInt(section, "TexWidth", 0);
    e.tex_height = ini->GetInt(section, "TexHeight", 0);
    e.cell_width = ini->GetInt(section, "FontWidth", 0);
    e.cell_height = ini->GetInt(section, "FontHeight", 0);
    e.cells_per_row = ini->GetInt(section, "FontWidthNum", 1);
    e.start_u = ini->GetInt(section, "FontStartU", 0);
    e.start_v = ini->GetInt(section, "FontStartV", 0);
    // Read before the loop because it is the fallback for each byte without a key. Slot 0 is free
    // for it, as byte 0 ends a text.
    e.advances[0] = ini->GetInt(section, "Default", 16);
    for (int b = 1; b < 256; ++b) {
      // The key is the raw byte in angle brackets, so 'A' is looked up as "<A>".
      char key[4] = {'<', static_cast<char>(b), '>', 0};
      e.advances[b] = ini->GetInt(section, key, e.advances[0]);
    }
    char name[64] = {};
    e.texture = nullptr;
    if (ini->GetString(section, "FileName", name, sizeof name) > 0 && name[0]) e.texture = LoadTextureFromFile(name);
    e.valid = (e.texture && e.tex_width && e.tex_height && e.cells_per_row) ? 1 : 0;
  }
}

void CSysGrpFont::Load() {
  if (loaded_) Release();
  // Set before the file is read, so IsLoaded also reports true after a failed load; valid tells
  // whether an entry can be used.
  loaded_ = 1;
  CIniFile ini;
  if (ini.Load("./System/_sysfont.ini")) LoadEntries(&ini);
}

void CSysGrpFont::LoadFromIniText(const char* text) {
  if (loaded_) Release();
  loaded_ = 1;
  CIniFile ini;
  if (ini.LoadFromMemory(text)) LoadEntries(&ini);
}

// The credit service's status list (set by the credit service).
CDrawList* g_credit_status_list = nullptr;

void DrawButtonIconCell(int32_t x, int32_t y, int32_t c) {
  const SysGrpFontEntry& e = GetSysGrpFont().Entry(1);
  if (!e.texture || c < 0) return;
  // Eight cells fill a 256-pixel row, starting at row 6: c = 10 gives u = 64 and v = 112.
  DrawTexQuad(g_credit_status_list, e.texture, x, y, 32, 16, (c * 32) % 256, (6 + c / 8) * 16, 32, 16, 0xFFFFFFFFu,
              0, 0, 1);
}

namespace {
constexpr int32_t kBottomLineY = 696;
constexpr int32_t kGlyphCell = 16;
constexpr int32_t kGlyphPriorityLift = 256;
// The fixed font's line lies 256 buckets over the panels below it.
constexpr int32_t kFixedFontPanelPriority = 1116;
constexpr int32_t kFixedFontAdvance = 14;
}  // namespace

void DrawGlyphCell16(int32_t x, DxTexHandle texture, int32_t u, int32_t v, int32_t priority) {
  DrawTexQuad(nullptr, texture, x, kBottomLineY, kGlyphCell, kGlyphCell, u, v, kGlyphCell, kGlyphCell, 0xFFFFFFFFu, 0,
              priority + kGlyphPriorityLift, 1);
}

void SysFontTexture_Load() {
  if (g_fixed_loaded) SysFontTexture_Release();
  g_fixed_loaded = true;
  g_fixed_texture = LoadTextureFromFile("./grpdat/System/sys_font00");
  if (!g_fixed_texture) g_fixed_loaded = false;
}

void SysFontTexture_Release() {
  DeleteDxTexture(g_fixed_texture);
  g_fixed_texture = nullptr;
  g_fixed_loaded = false;
}

bool SysFontTexture_IsLoaded() { return g_fixed_loaded; }

void SysFontTexture_DrawText(int32_t x, const char* text) {
  if (!g_fixed_loaded || !text) return;
  SetDrawFilter(2);
  int32_t pen = x;
  // The pen moves in the loop header, so bytes skipped with continue still take their 14 pixels.
  for (const char* p = text; *p; ++p, pen += kFixedFontAdvance) {
    const uint8_t b = static_cast<uint8_t>(*p);
    if (IsLanguageLead(b) || b == ' ') continue;
    // Column needs no offset since 32 is a multiple of 16: 'A' (65) lies at u = 16, v = 32.
    DrawGlyphCell16(pen, g_fixed_texture, (b % 16) * kGlyphCell, ((static_cast<int32_t>(b) - 32) / 16) * kGlyphCell,
                    kFixedFontPanelPriority);
  }
  SetDrawBlendMode(1);
  SetDrawFilter(1);
}

}  // namespace gfx

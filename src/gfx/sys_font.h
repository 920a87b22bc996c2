// Public header of src/gfx (namespace gfx).
// The system graphic font: five proportional grid fonts described by
// "./System/_sysfont.ini" for short single-byte texts, and a fixed 16 x 16
// font that draws one line at the bottom of the screen.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"

namespace core { class CIniFile; }

namespace gfx {

class CDrawList;

struct SysGrpFontEntry {
  int32_t valid = 0;
  int32_t cell_width = 0, cell_height = 0;
  int32_t cells_per_row = 0;
  int32_t advances[256] = {};
  int32_t start_u = 0, start_v = 0;
  int32_t tex_width = 0, tex_height = 0;
  DxTexHandle texture = nullptr;
  int32_t reserved = 0;

  void DrawString(CDrawList* list, int32_t x, int32_t y, const char* text, int32_t width, int32_t height,
                  uint32_t colour, int32_t priority) const;
  int32_t GetStringWidth(const char* text) const;
};

class CSysGrpFont {
 public:
  static constexpr int kEntries = 5;
  virtual ~CSysGrpFont() { Release(); }
  void Load();
  // The same from INI text in memory (tests and tools).
  void LoadFromIniText(const char* text);
  void Release();
  bool IsLoaded() const { return loaded_ != 0; }
  SysGrpFontEntry& Entry(int i) { return entries_[i]; }

 private:
  void LoadEntries(core::CIniFile* ini);
  int32_t loaded_ = 0;
  SysGrpFontEntry entries_[kEntries];
};

CSysGrpFont& GetSysGrpFont();

// Into the credit service's status draw list (null: the default list).
extern CDrawList* g_credit_status_list;
void DrawButtonIconCell(int32_t x, int32_t y, int32_t c);

// One 16 x 16 cell of `texture` from (u, v), queued at (x, 696) on the
// screen's bottom line into the default list, 256 buckets above `priority`
// (the line sits over the panel it is drawn on).
void DrawGlyphCell16(int32_t x, DxTexHandle texture, int32_t u, int32_t v, int32_t priority);

void SysFontTexture_Load();
void SysFontTexture_Release();
// The text on the bottom line from x with the fixed font, 14 pixels a byte:
// spaces and the lead bytes of the language's two-byte characters move the
// pen and draw nothing; byte c is the cell at column c mod 16, row
// (c - 32) / 16, in bucket 1372. Nothing while the font is not loaded.
void SysFontTexture_DrawText(int32_t x, const char* text);
bool SysFontTexture_IsLoaded();

}  // namespace gfx

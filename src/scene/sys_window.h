// Public header of src/scene (namespace scene).
// System windows of the menus: dialog frames, panels, header bars, footers
// and arrows, each assembled from fixed pieces of a few picture sheets that
// are loaded once for the whole process (with the selection cursor's cut
// data and the system string table). Every piece is a textured quad queued
// into the default draw list in 1280 x 720 screen coordinates; nothing here
// keeps state between frames except the loaded sheets.
//
// A sheet that is missing or unreadable is reported once on stderr when the
// set loads; the pieces cut from it are then simply not drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/dx_texture.h"

namespace scene {

class CPaniData;

// ---- The sheet set ----

enum SysSheet : int32_t {
  kSysSheetWindowA,       // panels, bodies, footers, arrows
  kSysSheetWindowB,       // header bars, framed windows
  kSysSheetPauseWindow,
  kSysSheetIcons,
  kSysSheetTitle0,
  kSysSheetTitle1,        // title plates of the menu windows
  kSysSheetTitle2,
  kSysSheetTitle3,
  kSysSheetTitle10,       // title plates of the menu header bar
  kSysSheetButtonType1,   // button glyphs, default style
  kSysSheetButtonKeycap,  // keyboard key cells (the key sheet)
  kSysSheetButtonType2,   // button glyphs, alternative style
  kSysSheetTraining,
  kSysSheetTutorial0,
  kSysSheetTutorial1,
  kSysSheetComlistIcons,
  kSysSheetCount
};

// The game path of a sheet without its extension ("grpdat/System/sys_win00";
// the texture loader tries ".dds", ".png", ".bmp", ".tga"); null out of range.
const char* SysSheetPath(int32_t sheet);
inline constexpr const char* kSysCursorPath = "grpdat/System/cursor_ef00.pat";

struct SysWindowSheets {
  gfx::DxTexHandle sheets[kSysSheetCount] = {};
  // The cursor cut data at 0, 0; null when its file could not be read.
  CPaniData* cursor = nullptr;
  int32_t loaded = 0;
};
SysWindowSheets& GetSysWindowSheets();
// A loaded sheet, or null (not loaded, missing or out of range).
gfx::DxTexHandle GetSysSheet(int32_t sheet);
// The selection cursor's cut data (null until loaded or when missing).
CPaniData* GetSysCursorData();

// Once per process (and again after a release): every sheet, the cursor cut
// data and the system string table; installs the key sheet into the glyph
// text. Always 1; a second call without a release does nothing.
int32_t SysWindowTextures_Load();
// Releases every sheet, the cursor data and the system string table.
void SysWindowTextures_Release();

// ---- The button-glyph sheet in use ----

// The current glyph style (1 = the alternative pictures) and the glyph
// override word (nonzero forces the default pictures).
void SetGlyphStyle(int32_t style);
int32_t GetGlyphStyle();
// The glyph style option of the system options (written by the options
// screen); the frame copies it into the current style every frame.
void SetGlyphStyleOption(int32_t style);
int32_t GetGlyphStyleOption();
void StepGlyphStyleFrame();
void SetGlyphOverride(int32_t word);
int32_t GetGlyphOverride();
// The type2 sheet when the style is 1 and no override is active, else type1.
gfx::DxTexHandle GetGuideIconTexture();

// ---- Window records ----

struct ColorRGB {
  int32_t r = 0, g = 0, b = 0;
};
// Clamps each component to 0..255 (stored back) and packs them under alpha.
uint32_t ColorRGB_ToArgb(ColorRGB* rgb, int32_t alpha);

// ---- Pieces ----

// One piece: destination, source rectangle in texels, sheet.
struct SysWindowQuad {
  gfx::DxTexHandle sheet;
  int32_t x, y, w, h;
  int32_t u, v, sw, sh;
  uint32_t colour;
  int32_t priority;
};
// A window's pieces in queue order. Each drawer below has a Build form that
// appends its pieces (those of loaded sheets) and queues nothing; the Draw
// form builds and queues them.
using SysWindowPieces = std::vector<SysWindowQuad>;
// Queues pieces into the default draw list.
void SysWindow_QueuePieces(const SysWindowPieces& pieces);

// Every field zero after Clear.
struct CSceneWindowFrame {
  int32_t centre_x = 0;
  int32_t centre_y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t title_variant = 0;
  const char* plain_title = nullptr;
  float open = 0.0f;  // 0..1, scales the height
  uint32_t colour = 0;
  int32_t priority = 0;
  const char* title = nullptr;
  const char* subtitle = nullptr;
  int32_t dim = 0;
  int32_t no_footer = 0;
  int32_t no_header = 0;
  int32_t inner_panel = 0;
  int32_t inner_top = 0;
  int32_t inner_bottom = 0;

  void Clear() { *this = CSceneWindowFrame{}; }
  // Body, header bar and title plate, opened to `open` of the height.
  void Draw() const;
  void Build(SysWindowPieces* out) const;
  // A system panel with its title and subtitle right-aligned at the bottom
  // (the Build form: the panel's pieces).
  void DrawTitled() const;
  void BuildTitled(SysWindowPieces* out) const;
  // The window colour, its red, green and blue at 40 % when dimmed.
  uint32_t TextColour() const;
};

// The choice window of the guide screens: the title as the key-guide line at
// the bottom right once the window is nearly open, and the choice frame.
struct CSceneGuideWindow : CSceneWindowFrame {
  void Draw() const;
  // The choice frame's pieces.
  void Build(SysWindowPieces* out) const;
};

// ---- Drawers ----

void DrawSystemPanel(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority);
void BuildSystemPanel(SysWindowPieces* out, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                      int32_t priority);
void DrawCenteredWindowFrame(int32_t cx, int32_t cy, int32_t w, int32_t h, uint32_t colour, int32_t priority);
void BuildCenteredWindowFrame(SysWindowPieces* out, int32_t cx, int32_t cy, int32_t w, int32_t h, uint32_t colour,
                              int32_t priority);
// The message dialog's compact window: a titled panel without a title, its
// height scaled by the open factor.
void DrawDialogTitledWindow(int32_t cx, int32_t cy, int32_t width, int32_t height, float open, uint32_t colour,
                            int32_t priority);
void BuildDialogTitledWindow(SysWindowPieces* out, int32_t cx, int32_t cy, int32_t width, int32_t height, float open,
                             uint32_t colour, int32_t priority);
void DrawTitledWindow(const CSceneWindowFrame& record);
void BuildTitledWindow(SysWindowPieces* out, const CSceneWindowFrame& record);
void DrawChoiceWindowFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t priority);
void BuildChoiceWindowFrame(SysWindowPieces* out, int32_t x, int32_t y, int32_t w, int32_t h, int32_t priority);
void WindowFrame_Draw(const CSceneWindowFrame& record);
void WindowFrame_Build(SysWindowPieces* out, const CSceneWindowFrame& record);
void WindowFrame_DrawWithFooter(const CSceneWindowFrame& record);
void WindowFrame_BuildWithFooter(SysWindowPieces* out, const CSceneWindowFrame& record);
void DrawWideBandWindow(uint32_t colour, int32_t priority);
void BuildWideBandWindow(SysWindowPieces* out, uint32_t colour, int32_t priority);
void DrawMenuHeaderBar(const CSceneWindowFrame& record, int32_t variant);
void BuildMenuHeaderBar(SysWindowPieces* out, const CSceneWindowFrame& record, int32_t variant);
void DrawBottomInfoPanel(const CSceneWindowFrame& record);
void BuildBottomInfoPanel(SysWindowPieces* out, const CSceneWindowFrame& record);
void DrawArrowLeft(int32_t x, int32_t y, uint32_t colour, int32_t priority);
void BuildArrowLeft(SysWindowPieces* out, int32_t x, int32_t y, uint32_t colour, int32_t priority);
void DrawArrowRight(int32_t x, int32_t y, uint32_t colour, int32_t priority);
void BuildArrowRight(SysWindowPieces* out, int32_t x, int32_t y, uint32_t colour, int32_t priority);
// Left arrow when position >= 0, right arrow when position <= 0; colour 0
// draws neither.
void DrawListArrows(int32_t x, int32_t y, int32_t width, int32_t position, uint32_t colour, int32_t priority);
void BuildListArrows(SysWindowPieces* out, int32_t x, int32_t y, int32_t width, int32_t position, uint32_t colour,
                     int32_t priority);

// Hands the set to the menus' kit: the cursor cut data to the selection
// cursors and the glyph sheet in use to the key-guide line (done by the
// load).
void SysWindow_InstallIntoMenus();

}  // namespace scene

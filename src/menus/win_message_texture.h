// src/menus (namespace menus): the texture a win message is drawn in.
//
// `CWinMessageTexture` renders a message's lines into a message texture
// (gfx/message_texture.h) with the win messages' own picture font for
// inline pictures, and lays picture strips under chosen lines: a
// "@LINE_CG@<slot, line, x, y, w, h, sx, sy, sw, sh>" tag in a line draws
// no glyphs but stores strip `slot` (0 to 9): the sheet's rectangle
// (sx, sy, sw, sh) drawn w x h at (x, y) from the start of line `line`,
// once that line shows. A tag without "<" frees strip 0. Game thread only
// (its pictures are device textures).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/font_texture.h"
#include "gfx/message_texture.h"

namespace menus {

struct WinMessageRecord;
struct WinMesLayout;

inline constexpr int32_t kWinMesLineCgSlots = 10;
inline constexpr const char* kWinMesCgImageFont = "BattleRes/win_mes/cg/cg_image_font";
inline constexpr const char* kWinMesLineCgSheet = "BattleRes/win_mes/cg/message_line_cg";

// A strip tied to a text line (line -1: free).
struct WinMesLineCg {
  int32_t line = -1;
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t src_x = 0, src_y = 0, src_w = 0, src_h = 0;
};
using WinMesLineCgs = std::array<WinMesLineCg, kWinMesLineCgSlots>;

// When `at` starts a "@LINE_CG@" tag: stores its strip (numbers not given
// keep slot 0, line -1 and 0 for the rest; a slot outside 0..9 is
// ignored) and returns the position after the tag's ">" (the text's end
// when there is none). Null for any other text.
const char* ParseLineCgTag(const char* at, WinMesLineCgs* strips);

// Where and how large a message is drawn: the talk configuration's win
// demo part ("DEF_WINDEMO_*") with the talk font values (the second and
// third sizes, the emphasis offset, the line gap and the y base).
WinMesLayout WinMesLayoutFromTalkConfig();

// The picture font's glyph size from the talk configuration's win demo
// part ("DEF_WINDEMO_CG_FONT_H"), 0 when there is none.
int32_t WinMesCgFontSize();

class CWinMessageTexture : public gfx::CSimpleMessageTexture {
 public:
  CWinMessageTexture() = default;
  ~CWinMessageTexture() override { Release(); }
  CWinMessageTexture(const CWinMessageTexture&) = delete;
  CWinMessageTexture& operator=(const CWinMessageTexture&) = delete;

  // The text, both pictures, and every strip freed.
  void Release() override;
  // The text up to `count` reveal steps (-1 all), then the strips of the
  // lines drawn; returns the number of lines drawn.
  int32_t Draw(int32_t count) override;
  void Layout(gfx::CD3DXFontManageEx* renderer, const std::vector<std::string>& lines) override;

  // False, the old picture gone, when the picture cannot be loaded.
  bool LoadCgImageFont();
  bool LoadLineCgTexture();
  // Creates the 1280 x 512 text surface from `record` and renders its lines
  // (priority 100); Rerender renders again into the surface there is.
  void Setup(const WinMessageRecord& record);
  void Rerender(const WinMessageRecord& record);
  // Renders `lines` with the layout given (the unlock announcement's way).
  void RenderLines(const std::vector<std::string>& lines, const std::string& face, int32_t x, int32_t y,
                   int32_t draw_x, int32_t sub_height, int32_t line_height, uint32_t colour0, uint32_t colour1,
                   int32_t font_height, int32_t weight, int32_t emphasis_height, int32_t emphasis_y_offset);

  gfx::CD3DXFontManageCgImageFontData image_font;
  gfx::DxTexHandle line_picture = nullptr;
  WinMesLineCgs strips;
};

}  // namespace menus

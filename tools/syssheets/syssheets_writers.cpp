#include "syssheets_writers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "input/keyboard_key_states.h"
#include "gfx/debug_font_glyphs.h"
#include "gfx/pat_file.h"
#include "pat_builder.h"
#include "scene/glyph_text.h"
#include "scene/sys_window.h"

using namespace input;
using namespace gfx;
using namespace scene;

namespace syssheets {
namespace {

// Colours of the demo windows.
constexpr uint32_t kNavy = 0xE0182848u;
constexpr uint32_t kNavyDark = 0xE8101C34u;
constexpr uint32_t kPanel = 0xD0283C60u;
constexpr uint32_t kEdge = 0xFFB0C8FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF101010u;
constexpr uint32_t kGold = 0xFFE8C060u;

class Canvas {
 public:
  Canvas(uint32_t w, uint32_t h) {
    img_.width = w;
    img_.height = h;
    img_.pixels.assign(static_cast<size_t>(w) * h, 0u);
  }
  void Put(int32_t x, int32_t y, uint32_t c) {
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(img_.width) || y >= static_cast<int32_t>(img_.height)) return;
    img_.pixels[static_cast<size_t>(y) * img_.width + static_cast<size_t>(x)] = c;
  }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) Put(i, j, c);
  }
  void Frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, uint32_t c) {
    Fill(x, y, w, t, c);
    Fill(x, y + h - t, w, t, c);
    Fill(x, y, t, h, c);
    Fill(x + w - t, y, t, h, c);
  }
  // A filled box with a border.
  void Box(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fill, uint32_t border, int32_t t = 2) {
    Fill(x, y, w, h, fill);
    Frame(x, y, w, h, t, border);
  }
  void Disc(int32_t cx, int32_t cy, int32_t r, uint32_t c) {
    for (int32_t j = -r; j <= r; ++j)
      for (int32_t i = -r; i <= r; ++i)
        if (i * i + j * j <= r * r) Put(cx + i, cy + j, c);
  }
  void Ring(int32_t cx, int32_t cy, int32_t r, int32_t t, uint32_t c) {
    for (int32_t j = -r; j <= r; ++j)
      for (int32_t i = -r; i <= r; ++i) {
        const int32_t d = i * i + j * j;
        if (d <= r * r && d >= (r - t) * (r - t)) Put(cx + i, cy + j, c);
      }
  }
  // A triangle pointing left (dir -1), right (1), up (-2) or down (2).
  void Arrow(int32_t cx, int32_t cy, int32_t size, int32_t dir, uint32_t c) {
    for (int32_t a = 0; a < size; ++a)
      for (int32_t b = -a / 2; b <= a / 2; ++b) {
        // a = 0 is the tip.
        const int32_t along = dir > 0 ? size / 2 - a : a - size / 2;
        if (dir == 1 || dir == -1)
          Put(cx + along, cy + b, c);
        else
          Put(cx + b, cy + along, c);
      }
  }
  // Text in the 5 x 7 font; each character advances 6 x scale.
  void Text(int32_t x, int32_t y, const char* s, int32_t scale, uint32_t c) {
    for (; *s; ++s, x += 6 * scale) {
      const int code = static_cast<unsigned char>(*s) - 32;
      if (code < 0 || code >= gfx::kDebugGlyphCount) continue;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (gfx::kDebugGlyphs[code][row] & (0x10 >> col)) Fill(x + col * scale, y + row * scale, scale, scale, c);
    }
  }
  static int32_t TextWidth(const char* s, int32_t scale) {
    const int32_t n = static_cast<int32_t>(std::strlen(s));
    return n > 0 ? n * 6 * scale - scale : 0;
  }
  void TextCentred(int32_t cx, int32_t cy, const char* s, int32_t scale, uint32_t c) {
    Text(cx - TextWidth(s, scale) / 2, cy - 7 * scale / 2, s, scale, c);
  }
  // The largest scale (1..3) at which a text fits a width.
  static int32_t FitScale(const char* s, int32_t width) {
    for (int32_t scale = 3; scale > 1; --scale)
      if (TextWidth(s, scale) <= width) return scale;
    return 1;
  }
  gfx::DecodedImage Take() { return std::move(img_); }

 private:
  gfx::DecodedImage img_;
};

// ---- Window sheets ----

void WindowSheetA(Canvas& c) {
  // Menu window body: top with its edge line, middle, footer band, bottom
  // edge; each piece is uniform across, so any width stretches it cleanly.
  c.Fill(0, 0, 1024, 64, kNavy);
  c.Fill(0, 0, 1024, 3, kEdge);
  c.Fill(0, 60, 1024, 4, kPanel);
  c.Fill(0, 64, 1024, 32, kNavy);
  c.Fill(0, 96, 1024, 32, kNavyDark);
  c.Fill(0, 96, 1024, 2, kEdge);
  c.Fill(0, 128, 1024, 8, kEdge);
  c.Fill(0, 132, 1024, 4, 0x80B0C8FFu);
  // Menu header bar.
  c.Fill(0, 146, 256, 46, 0xF0304060u);
  c.Fill(0, 188, 256, 4, kGold);
  // Bottom information panel: a framed box cut in three columns and rows.
  c.Box(0, 192, 256, 128, kNavyDark, kEdge);
  // Header strip.
  c.Fill(0, 320, 368, 16, kPanel);
  c.Fill(0, 334, 368, 2, kGold);
  // Inner panel.
  c.Box(256, 144, 112, 64, kPanel, 0xFF6080B0u);
  // System panel: a framed box; its corners are cut to any size.
  c.Box(368, 144, 288, 288, kNavy, kEdge, 3);
  c.Fill(371, 147, 282, 3, 0xFF6080B0u);
  // Side panel of the menu header: panel, stretched middle, edge.
  c.Fill(656, 144, 352, 368, kNavyDark);
  c.Fill(1008, 144, 16, 368, kNavyDark);
  c.Fill(1018, 144, 6, 368, kEdge);
  // Arrows.
  c.Arrow(496, 464, 20, -1, kWhite);
  c.Arrow(528, 464, 20, 1, kWhite);
  // Music mark (a note) that the round call shows before the music title.
  c.Disc(464, 474, 5, kWhite);
  c.Fill(468, 452, 2, 22, kWhite);
  c.Fill(468, 452, 9, 3, kWhite);
  // Footer icon and mark.
  c.Box(544, 448, 104, 64, kPanel, kGold);
  c.TextCentred(596, 480, "MENU", 2, kWhite);
  c.Fill(648, 448, 8, 64, kGold);
}

void WindowSheetB(Canvas& c) {
  // Header bar: two caps and a 448-pixel middle.
  c.Fill(0, 0, 512, 48, 0xF0203050u);
  c.Fill(0, 0, 512, 3, kEdge);
  c.Fill(0, 45, 512, 3, kEdge);
  c.Fill(0, 0, 4, 48, kEdge);
  c.Fill(508, 0, 4, 48, kEdge);
  c.Fill(32, 20, 448, 8, 0x60FFFFFFu);
  // Framed window: columns 0 | 192..320 | 320..516, rows 64 | 144 | 176..224.
  c.Box(0, 64, 516, 160, kNavy, kEdge, 4);
  c.Fill(4, 68, 508, 12, kPanel);
  c.Fill(4, 212, 508, 8, kPanel);
  // The line under a list's row (272 x 8 at 384, 440, stretched by the
  // lists): a two-pixel rule with a soft edge above and below.
  c.Fill(384, 442, 272, 1, 0x605078A0u);
  c.Fill(384, 443, 272, 2, 0xFF5078A0u);
  c.Fill(384, 445, 272, 1, 0x605078A0u);
}

// Plain title plates, one a row: the windows and pages that cut them write
// their own title over the middle, so the plate carries no word of its own
// (a word there would show through the page's title); a gold rule under the
// middle and a diamond at either end mark it as a plate.
void TitleSheet(Canvas& c, std::initializer_list<int32_t> rows) {
  for (int32_t v : rows) {
    c.Box(0, v, 256, 32, 0xF0304060u, kGold);
    c.Fill(40, v + 25, 176, 1, kGold);
    for (int32_t cx : {14, 241})
      for (int32_t d = 0; d <= 5; ++d) c.Fill(cx - d, v + 16 - (5 - d), 2 * d + 1, 2 * (5 - d) + 1, kGold);
  }
}

// One 256 x 32 plate a row, each with its own word.
void WordPlates(Canvas& c, std::initializer_list<const char*> words) {
  int32_t y = 0;
  for (const char* word : words) {
    c.Box(0, y, 256, 32, 0xF0304060u, kGold);
    c.TextCentred(128, y + 16, word, 2, kWhite);
    y += 32;
  }
}

void LabelledSheet(Canvas& c, int32_t w, int32_t h, const char* label) {
  c.Box(0, 0, w, h, kNavy, kEdge, 4);
  c.TextCentred(w / 2, h / 2, label, Canvas::FitScale(label, w - 16), kWhite);
}

// The lesson screens' sheet: the title plate (caps 64 x 48 at 0 and 448,
// middle 384 wide at 64), the framed-word pieces (16 | 192 | 16 x 32 at y
// 48), the filter icons (80 x 32 at y 48 + 32 n), the item-type icons
// (144 x 32 at x 112), the step marks (left, middle and right pieces at x
// 256, 288 and 352; rows open, current, done, wound back, group start),
// the status marks (cleared at 448, open at 480, y 144), the header strip
// (368 x 16 at y 336), the pause menu's lesson and mission title plates
// (256 x 32 at 256, 256 and 256, 288) and the list separators (272 x 8 at y
// 432 and 440).
void TutorialSheetA(Canvas& c) {
  c.Fill(0, 0, 64, 48, 0xF0203050u);
  c.Fill(0, 0, 64, 3, kGold);
  c.Fill(0, 45, 64, 3, kGold);
  c.Fill(0, 0, 4, 48, kGold);
  c.Fill(64, 0, 384, 48, 0xF0203050u);
  c.Fill(64, 0, 384, 3, kGold);
  c.Fill(64, 45, 384, 3, kGold);
  c.Fill(448, 0, 64, 48, 0xF0203050u);
  c.Fill(448, 0, 64, 3, kGold);
  c.Fill(448, 45, 64, 3, kGold);
  c.Fill(508, 0, 4, 48, kGold);
  c.Box(0, 48, 16, 32, kPanel, kEdge);
  c.Fill(2, 50, 14, 28, kPanel);
  c.Fill(16, 48, 192, 32, kPanel);
  c.Fill(16, 48, 192, 2, kEdge);
  c.Fill(16, 78, 192, 2, kEdge);
  c.Box(208, 48, 16, 32, kPanel, kEdge);
  c.Fill(208, 50, 14, 28, kPanel);
  static const uint32_t kFilterColours[8] = {0xFF3070C0u, 0xFFC05030u, 0xFF40A060u, 0xFFA040A0u,
                                             0xFFB09020u, 0xFF308080u, 0xFF806040u, 0xFF606060u};
  for (int32_t n = 1; n <= 8; ++n) {
    const int32_t y = 48 + 32 * n;
    c.Box(0, y + 2, 80, 28, kFilterColours[n - 1], kWhite);
    char label[16];
    std::snprintf(label, sizeof label, "F%d", n);
    c.TextCentred(40, y + 16, label, 2, kWhite);
  }
  static const char* const kItemTypes[4] = {"BASIC", "COMBO", "SYSTEM", "MISSION"};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t y = 80 + 32 * i;
    c.Box(112, y + 2, 144, 28, 0xF0403018u, kGold);
    c.TextCentred(184, y + 16, kItemTypes[i], 2, kGold);
  }
  // Step marks: open grey, current gold, done green, wound back red.
  static const uint32_t kMarks[4] = {0xC0505868u, 0xE0B08020u, 0xE0309050u, 0xE0A03030u};
  for (int32_t m = 0; m < 4; ++m) {
    const int32_t y = 80 + 32 * m;
    c.Fill(256, y + 2, 32, 28, kMarks[m]);
    c.Fill(256, y + 2, 4, 28, kWhite);
    c.Fill(288, y + 2, 64, 28, kMarks[m]);
    c.Fill(288, y + 28, 64, 2, kWhite);
    c.Fill(352, y + 2, 32, 28, kMarks[m]);
    c.Fill(380, y + 2, 4, 28, kWhite);
  }
  // The group's first step: a bullet on the left piece.
  c.Fill(256, 210, 32, 28, 0xC0505868u);
  c.Disc(270, 224, 7, kGold);
  // Status marks: a gold star-like disc when cleared, an empty ring when not.
  c.Disc(464, 160, 13, kGold);
  c.Disc(464, 160, 6, kWhite);
  c.Ring(496, 160, 13, 2, 0xFF808890u);
  c.Fill(0, 336, 368, 16, kPanel);
  c.Fill(0, 350, 368, 2, kGold);
  // The pause menu's title plates in a lesson and in a mission.
  c.Box(256, 256, 256, 32, 0xF0304060u, kGold);
  c.TextCentred(384, 272, "LESSON", 2, kWhite);
  c.Box(256, 288, 256, 32, 0xF0304060u, kGold);
  c.TextCentred(384, 304, "MISSION", 2, kWhite);
  c.Fill(384, 432, 272, 8, 0x00000000u);
  c.Fill(384, 435, 272, 2, kEdge);
  c.Fill(384, 440, 272, 8, 0x00000000u);
  c.Fill(384, 443, 272, 1, 0x80B0C8FFu);
}

// The lesson faces, 128 x 128 each (face n at column n odd 0 / even 128,
// row (n - 1) / 2), and the header strip at y 336.
void TutorialSheetB(Canvas& c) {
  static const uint32_t kSkins[4] = {0xFFE0B090u, 0xFFC08860u, 0xFFF0C8A0u, 0xFFB07850u};
  static const uint32_t kHair[4] = {0xFF302018u, 0xFFC03020u, 0xFF2040A0u, 0xFF808080u};
  for (int32_t n = 1; n <= 4; ++n) {
    const int32_t x = (n % 2 == 1) ? 0 : 128, y = 128 * ((n - 1) / 2);
    c.Box(x, y, 128, 128, kNavyDark, kEdge, 3);
    c.Disc(x + 64, y + 70, 40, kSkins[n - 1]);
    c.Fill(x + 24, y + 24, 80, 26, kHair[n - 1]);
    c.Disc(x + 48, y + 68, 5, kInk);
    c.Disc(x + 80, y + 68, 5, kInk);
    c.Fill(x + 50, y + 92, 28, 4, kInk);
  }
  c.Fill(0, 336, 368, 16, kPanel);
  c.Fill(0, 350, 368, 2, kGold);
}

// The menu header's icon discs; the lesson menu shows the second over the
// menus and the third over a battle, half under its "LESSONS" plate: plain
// discs, since a word there would show only in part.
void IconSheet(Canvas& c) {
  const char* const labels[3] = {"SYS", "", ""};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t x = i * 80;
    c.Disc(x + 40, 40, 36, kPanel);
    c.Ring(x + 40, 40, 36, 3, kGold);
    c.TextCentred(x + 40, 40, labels[i], 2, kWhite);
  }
}

void CommandIconSheet(Canvas& c) {
  const char* const labels[16] = {"1", "2", "3", "4", "6", "7", "8", "9", "A", "B", "C", "D", "+", "J", "H", "*"};
  for (int32_t i = 0; i < 16; ++i) {
    const int32_t x = (i % 8) * 32, y = (i / 8) * 32;
    c.Box(x + 1, y + 1, 30, 30, kPanel, kEdge);
    c.TextCentred(x + 16, y + 16, labels[i], 2, kWhite);
  }
}

// ---- Button glyphs ----

enum GlyphStyle { kShapes, kLetters, kKeycaps };

void DirectionPad(Canvas& c, const GlyphRect& r, int32_t lit) {
  // lit: 0 none, 1 all, 2 vertical, 3 horizontal, 4 up, 5 down, 6 left, 7 right.
  const int32_t cx = r.source_x + r.width / 2, cy = r.source_y + r.height / 2;
  const uint32_t off = 0xFF808890u, on = kGold;
  auto arm = [&](int32_t dx, int32_t dy, bool on_now) {
    c.Fill(cx - 6 + dx * 12, cy - 6 + dy * 12, 12, 12, on_now ? on : off);
  };
  c.Fill(cx - 6, cy - 6, 12, 12, off);
  arm(0, -1, lit == 1 || lit == 2 || lit == 4);
  arm(0, 1, lit == 1 || lit == 2 || lit == 5);
  arm(-1, 0, lit == 1 || lit == 3 || lit == 6);
  arm(1, 0, lit == 1 || lit == 3 || lit == 7);
}

void FaceButton(Canvas& c, const GlyphRect& r, int32_t which, GlyphStyle style) {
  const int32_t cx = r.source_x + r.width / 2, cy = r.source_y + r.height / 2;
  static const uint32_t kColours[4] = {0xFFE04040u, 0xFF4080E0u, 0xFF40C080u, 0xFFD070D0u};
  static const char* const kFaceLetters[4] = {"B", "A", "Y", "X"};
  if (style == kKeycaps) {
    c.Box(r.source_x + 1, r.source_y + 1, r.width - 2, r.height - 2, 0xFFE0E0E0u, 0xFF606060u);
    c.TextCentred(cx, cy, kFaceLetters[which], 2, kInk);
    return;
  }
  c.Disc(cx, cy, 15, 0xFF303030u);
  if (style == kLetters) {
    c.TextCentred(cx, cy, kFaceLetters[which], 2, kColours[which]);
    return;
  }
  const uint32_t col = kColours[which];
  switch (which) {
    case 0: c.Ring(cx, cy, 9, 3, col); break;
    case 1:
      for (int32_t i = -8; i <= 8; ++i) {
        c.Fill(cx + i - 1, cy + i - 1, 3, 3, col);
        c.Fill(cx + i - 1, cy - i - 1, 3, 3, col);
      }
      break;
    case 2:
      for (int32_t i = 0; i < 16; ++i) {
        c.Put(cx - i / 2, cy - 8 + i, col);
        c.Put(cx + i / 2, cy - 8 + i, col);
      }
      c.Fill(cx - 8, cy + 7, 17, 2, col);
      break;
    default: c.Frame(cx - 8, cy - 8, 17, 17, 2, col); break;
  }
}

void LabelButton(Canvas& c, const GlyphRect& r, const char* label, GlyphStyle style) {
  const uint32_t fill = style == kKeycaps ? 0xFFE0E0E0u : 0xFF303030u;
  const uint32_t ink = style == kKeycaps ? kInk : kWhite;
  c.Box(r.source_x + 1, r.source_y + 2, r.width - 2, r.height - 4, fill, 0xFF808080u);
  c.TextCentred(r.source_x + r.width / 2, r.source_y + r.height / 2, label, Canvas::FitScale(label, r.width - 6),
                ink);
}

void ButtonGlyphs(Canvas& c, GlyphStyle style) {
  static const char* const kLabels[kGlyphCount] = {
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "L1",  "L2", "L3", "R1", "R2",  "R3",
      "ST",    "SE",    "L",     "R",     "R",     "TM",    "TM",    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  for (int32_t g = 0; g < kGlyphCount; ++g) {
    const GlyphRect& r = *GetGlyphRect(g);
    if (g <= 3) {
      DirectionPad(c, r, g);
    } else if (g >= 21 && g <= 24) {
      DirectionPad(c, r, g - 17);
    } else if (g >= 4 && g <= 7) {
      FaceButton(c, r, g - 4, style);
    } else if (g == 18) {
      c.Ring(r.source_x + r.width / 2, r.source_y + 10, 8, 1, kWhite);
      c.TextCentred(r.source_x + r.width / 2, r.source_y + 10, "R", 1, kWhite);
    } else if (g == 19 || g == 20) {
      c.Text(r.source_x + 2, r.source_y + 4, "TM", 1, kWhite);
    } else if (g == 25) {
      c.Ring(r.source_x + 9, r.source_y + 9, 8, 2, kGold);
    } else if (g == 26) {
      for (int32_t i = -6; i <= 6; ++i) {
        c.Fill(r.source_x + 8 + i, r.source_y + 8 + i, 2, 2, 0xFF4080E0u);
        c.Fill(r.source_x + 8 + i, r.source_y + 8 - i, 2, 2, 0xFF4080E0u);
      }
    } else {
      LabelButton(c, r, kLabels[g], style);
    }
  }
  // The key-guide bar: left cap, stretched middle, right cap.
  c.Fill(96, 96, 160, 32, 0xC0000000u);
  c.Fill(96, 96, 160, 1, 0xFF808080u);
  c.Fill(96, 127, 160, 1, 0xFF808080u);
  c.Fill(96, 96, 2, 32, 0xFF808080u);
}

// Labels of the 97 key cells, in cell order ("^" and "v" stand for the
// up and down arrows, drawn as triangles).
constexpr int32_t kKeyCells = 97;
const char* const kKeyLabels[kKeyCells] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N0", "N/", "N*", "N+", "N-",
    "N.", "N,", "INS", "DEL", "HOM", "END", "PUP", "PDN", "TAB", "SPC", "ENT", "BS", "ESC", "-", "`", "[", "=", ";",
    "'", "]", ",", ".", "/", "\\", "\\", nullptr, nullptr, nullptr, nullptr, "LSH", "RSH", "LCT", "RCT", "LAL",
    "RAL"};

void KeyCells(Canvas& c) {
  for (int32_t cell = 0; cell < kKeyCells; ++cell) {
    const int32_t x = KeyGlyphX(cell), y = KeyGlyphY(cell);
    c.Box(x + 1, y + 1, 30, 30, 0xFFE8E8E8u, 0xFF505050u);
    c.Fill(x + 3, y + 26, 26, 3, 0xFFB0B0B0u);
    if (cell >= 87 && cell <= 90) {
      static const int32_t kDirs[4] = {-2, 2, -1, 1};
      c.Arrow(x + 16, y + 14, 14, kDirs[cell - 87], kInk);
      continue;
    }
    const char* label = kKeyLabels[cell];
    if (label == nullptr) continue;
    c.TextCentred(x + 16, y + 14, label, Canvas::FitScale(label, 24) > 1 ? 2 : 1, kInk);
  }
}

struct CursorKind {
  const char* name;
  int32_t width;
};
constexpr CursorKind kCursorKinds[] = {{"cursor384", 384}, {"cursor576", 576}, {"cursor768", 768},
                                       {"cursor960", 960}, {"comm_cursor", 960}, {"Rcursor800", 800},
                                       {"Rcursor848", 848}};

// The main menu's cursors: left of the top-level rows, right of the
// sub-menu rows; the options' list cursor, left of its entries; the
// customisation menus' item rows and their information list; the
// single-player menu's mode rows.
constexpr CursorKind kSideCursorKinds[] = {{"Lcursor384", 384}, {"Rcursor288", 288}, {"Lcursor352", 352},
                                           {"Rcursor656", 656}, {"Rcursor592", 592}, {"Rcursor352", 352},
                                           {"Lcursor480", 480}};
// The single-player menu's decide flash over a mode row: four cells.
constexpr int32_t kDecideFlashWidth = 480;

std::string Three(int32_t n) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

// A bar piece stretched across, at point filtering.
patbuild::PatBuilder::Place BarPlace(int32_t slot, float scale_x, uint32_t alpha) {
  return {slot, 0, 0, scale_x, 1.0f, alpha << 24 | 0xFFFFFFu, 0, 0};
}

// A bright strip of the bar piece, w x h, centred at (x, y).
patbuild::PatBuilder::Place FramePlace(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h) {
  return {slot, x, y, static_cast<float>(w) / 32.0f, static_cast<float>(h) / 48.0f, 0xFFFFFFFFu, 0, 0};
}

}  // namespace

gfx::DecodedImage MakeMonitorSheet() {
  // Direction icons 0..9 (25 x 25 from x 0 on the first row; 0 and 5 are
  // no direction, a dot), a second row of the same in gold, the sixteen
  // button patterns (64 x 25: A, B, C, D lit or dark) and the digits
  // (16 x 20 on row 152).
  Canvas c(256, 256);
  static constexpr int32_t kDx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  static constexpr int32_t kDy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
  for (int32_t row = 0; row < 2; ++row) {
    const uint32_t ink = row == 0 ? kWhite : kGold;
    for (int32_t n = 0; n < 10; ++n) {
      const int32_t cx = 25 * n + 12, cy = 25 * row + 12;
      c.Box(25 * n, 25 * row, 25, 25, kNavyDark, kPanel, 1);
      if (kDx[n] == 0 && kDy[n] == 0) {
        c.Disc(cx, cy, 3, ink);
        continue;
      }
      // A stroke from the centre towards the direction, with a head.
      for (int32_t t = 0; t <= 8; ++t) c.Fill(cx + kDx[n] * t - 1, cy + kDy[n] * t - 1, 3, 3, ink);
      c.Disc(cx + kDx[n] * 8, cy + kDy[n] * 8, 3, ink);
    }
  }
  static const char* const kLetters[4] = {"A", "B", "C", "D"};
  static constexpr uint32_t kLit[4] = {0xFFE05050u, 0xFFE0C040u, 0xFF50C050u, 0xFF5080E0u};
  for (int32_t m = 0; m < 16; ++m) {
    const int32_t x = 64 * (m % 4), y = 50 + 25 * (m / 4);
    for (int32_t b = 0; b < 4; ++b) {
      const bool on = (m >> b & 1) != 0;
      c.Box(x + 16 * b + 1, y + 2, 14, 21, on ? kLit[b] : kNavyDark, on ? kWhite : kPanel, 1);
      c.TextCentred(x + 16 * b + 8, y + 12, kLetters[b], 1, on ? kInk : kPanel);
    }
  }
  for (int32_t d = 0; d < 10; ++d) {
    const char digit[2] = {static_cast<char>('0' + d), '\0'};
    c.TextCentred(16 * d + 8, 152 + 10, digit, 2, kWhite);
  }
  return c.Take();
}

gfx::DecodedImage MakeDemoLogo() {
  // A plate with a rim, a gold band and the two words, on a clear ground so
  // that the battle shows round it.
  Canvas c(kDemoLogoW, kDemoLogoH);
  c.Box(16, 40, kDemoLogoW - 32, kDemoLogoH - 80, kNavy, kEdge, 4);
  c.Fill(28, 52, kDemoLogoW - 56, 10, kGold);
  c.Fill(28, kDemoLogoH - 62, kDemoLogoW - 56, 10, kGold);
  c.TextCentred(kDemoLogoW / 2, kDemoLogoH / 2 - 18, "DEMO", 8, kWhite);
  c.TextCentred(kDemoLogoW / 2, kDemoLogoH / 2 + 42, "PRESS START", 3, kGold);
  return c.Take();
}

gfx::DecodedImage MakeSheet(int32_t sheet) {
  switch (sheet) {
    case kSysSheetWindowA: {
      Canvas c(1024, 512);
      WindowSheetA(c);
      return c.Take();
    }
    case kSysSheetWindowB: {
      Canvas c(1024, 512);
      WindowSheetB(c);
      return c.Take();
    }
    case kSysSheetPauseWindow: {
      // The pause menu's title plate on its second row.
      Canvas c(512, 256);
      c.Box(0, 32, 256, 32, 0xF0304060u, kGold);
      c.TextCentred(128, 48, "PAUSE", 2, kWhite);
      return c.Take();
    }
    case kSysSheetIcons: {
      Canvas c(256, 128);
      IconSheet(c);
      return c.Take();
    }
    case kSysSheetTitle0:
    case kSysSheetTitle1:
    case kSysSheetTitle3: {
      Canvas c(256, 256);
      TitleSheet(c, {0, 32, 64, 96, 128, 160, 192, 224});
      return c.Take();
    }
    case kSysSheetTitle2: {
      Canvas c(256, 64);
      TitleSheet(c, {0, 32});
      return c.Take();
    }
    case kSysSheetTitle10: {
      // The lesson menu's header plates: row 1 over the menus, row 2 over
      // a battle. A player reads the plate, so it carries the menu's name.
      Canvas c(256, 128);
      WordPlates(c, {"MENU", "LESSONS", "LESSONS", "MENU"});
      return c.Take();
    }
    case kSysSheetButtonType1:
    case kSysSheetButtonType2: {
      Canvas c(256, 256);
      ButtonGlyphs(c, sheet == kSysSheetButtonType1 ? kShapes : kLetters);
      return c.Take();
    }
    case kSysSheetButtonKeycap: {
      Canvas c(512, 512);
      ButtonGlyphs(c, kKeycaps);
      KeyCells(c);
      return c.Take();
    }
    case kSysSheetTraining: {
      Canvas c(512, 256);
      LabelledSheet(c, 512, 256, "TRAINING");
      return c.Take();
    }
    case kSysSheetTutorial0: {
      Canvas c(512, 512);
      TutorialSheetA(c);
      return c.Take();
    }
    case kSysSheetTutorial1: {
      Canvas c(256, 512);
      TutorialSheetB(c);
      return c.Take();
    }
    case kSysSheetComlistIcons: {
      Canvas c(256, 64);
      CommandIconSheet(c);
      return c.Take();
    }
    default: return {};
  }
}

CPatData* MakeTutorialBackground() {
  // Eight small tiles (blue, with diagonal bands that move a step a cell),
  // each stretched over the whole screen from the animation's place at
  // (640, 653).
  constexpr int32_t kTileW = 160, kTileH = 90, kCells = 8;
  Canvas c(kTileW * kCells, kTileH);
  for (int32_t cell = 0; cell < kCells; ++cell)
    for (int32_t y = 0; y < kTileH; ++y)
      for (int32_t x = 0; x < kTileW; ++x) {
        const int32_t band = ((x + y + cell * 5) / 10) % 4;
        const uint32_t shade = static_cast<uint32_t>(0x20 + y / 3 + (band == 0 ? 0x10 : 0));
        c.Put(cell * kTileW + x, y, 0xFF000000u | (shade / 3) << 16 | (shade / 2) << 8 | shade);
      }
  patbuild::PatBuilder file;
  for (int32_t cell = 0; cell < kCells; ++cell) {
    const int32_t part = file.Part(("bg" + Three(cell)).c_str(), cell * kTileW, 0, kTileW, kTileH);
    patbuild::PatBuilder::Place place{part};
    place.y = 360 - 653;
    place.sx = place.sy = 8.0f;
    file.Pattern("menu_bg" + Three(cell), {place});
  }
  return file.Take("tutorial_bg00", c.Take(), true);
}

std::vector<std::string> CursorCellNames() {
  std::vector<std::string> names;
  for (const CursorKind& k : kCursorKinds)
    for (int32_t f = 100; f <= 103; ++f) names.push_back(std::string(k.name) + "_ac_" + std::to_string(f));
  names.push_back("shiori_ac_100");
  for (int32_t f = 100; f <= 103; ++f) {
    names.push_back("csel_cursor_ac_" + Three(f));
    names.push_back("color_cursor_ac_" + Three(f));
  }
  names.push_back("Rcursor352_na_300");
  names.push_back("room_cursor_na_000");
  for (int32_t f = 0; f < 4; ++f) names.push_back("room_cursor_ac_" + Three(f));
  for (int32_t f = 0; f < 4; ++f) names.push_back("Lcursor_ketteief_" + Three(f));
  for (const CursorKind& k : kSideCursorKinds) {
    for (int32_t f = 0; f < 4; ++f) {
      names.push_back(std::string(k.name) + "_ac_" + Three(f));
      names.push_back(std::string(k.name) + "_ac_" + Three(100 + f));
      names.push_back(std::string(k.name) + "_ac_" + Three(200 + f));
      names.push_back(std::string(k.name) + "_na_" + Three(f));
      names.push_back(std::string(k.name) + "_na_" + Three(200 + f));
    }
  }
  return names;
}

CPatData* MakeCursorPicture() {
  // One page: a 32 x 48 bar piece (bright edges, soft middle) and a 100 x 32
  // bookmark tab.
  constexpr int32_t kBarW = 32, kBarH = 48, kTabW = 100, kTabH = 32;
  Canvas c(128, 96);
  c.Fill(0, 0, kBarW, kBarH, 0x60FFE080u);
  c.Fill(0, 0, kBarW, 3, 0xFFFFE080u);
  c.Fill(0, kBarH - 3, kBarW, 3, 0xFFFFE080u);
  c.Box(0, kBarH, kTabW, kTabH, 0xE0E04040u, kWhite);
  patbuild::PatBuilder file;
  const int32_t bar = file.Part("bar", 0, 0, kBarW, kBarH);
  const int32_t tab = file.Part("tab", 0, kBarH, kTabW, kTabH);
  static const uint32_t kPulse[4] = {0xFF, 0xD0, 0xA0, 0xD0};
  for (const CursorKind& k : kCursorKinds)
    for (int32_t f = 0; f < 4; ++f) {
      file.Pattern(std::string(k.name) + "_ac_" + std::to_string(100 + f),
                   {BarPlace(bar, static_cast<float>(k.width) / kBarW, kPulse[f])});
    }
  file.Pattern("shiori_ac_100", {BarPlace(tab, 1.0f, 0xFF)});
  // The colour menus' grid cursors, round an icon (52 x 138) and round a
  // colour thumbnail (100 x 172), steady so that a picture of a grid does
  // not depend on how long it took to load.
  for (int32_t f = 100; f <= 103; ++f) {
    file.Pattern("csel_cursor_ac_" + Three(f), {FramePlace(bar, 0, -69, 52, 4), FramePlace(bar, 0, 69, 52, 4),
                                                 FramePlace(bar, -26, 0, 4, 138), FramePlace(bar, 26, 0, 4, 138)});
    file.Pattern("color_cursor_ac_" + Three(f), {FramePlace(bar, 0, -86, 100, 4), FramePlace(bar, 0, 86, 100, 4),
                                                  FramePlace(bar, -50, 0, 4, 172), FramePlace(bar, 50, 0, 4, 172)});
  }
  // The room lists' row frame round a 540 x 96 row, centred where it is
  // drawn: dim round a row without the cursor, pulsing round the chosen.
  {
    auto frame = [bar](uint32_t alpha) {
      std::vector<patbuild::PatBuilder::Place> sides = {FramePlace(bar, 0, -48, 540, 4), FramePlace(bar, 0, 48, 540, 4),
                                                        FramePlace(bar, -270, 0, 4, 96), FramePlace(bar, 270, 0, 4, 96)};
      for (patbuild::PatBuilder::Place& s : sides) s.colour = alpha << 24 | 0xFFFFFFu;
      return sides;
    };
    file.Pattern("room_cursor_na_000", frame(0x50));
    for (int32_t f = 0; f < 4; ++f) file.Pattern("room_cursor_ac_" + Three(f), frame(kPulse[f]));
  }
  {
    patbuild::PatBuilder::Place dim = BarPlace(bar, 352.0f / kBarW, 0x40);
    dim.x = 352 / 2;
    file.Pattern("Rcursor352_na_300", {dim});
  }
  // The main menu's row cursors hang from their owner's left edge: the bar
  // is placed half its width to the right of the animation's position.
  for (const CursorKind& k : kSideCursorKinds) {
    const float scale = static_cast<float>(k.width) / kBarW;
    // The customisation's item cursors stand still: a picture of their
    // lists then does not depend on how long the list's menu took to load.
    const bool steady = k.width == 656 || k.width == 592;
    for (int32_t f = 0; f < 4; ++f) {
      patbuild::PatBuilder::Place active = BarPlace(bar, scale, steady ? 0xFFu : kPulse[f]);
      active.x = k.width / 2;
      file.Pattern(std::string(k.name) + "_ac_" + Three(f), {active});
      file.Pattern(std::string(k.name) + "_ac_" + Three(100 + f), {active});
    }
    // Leaving a row the bar fades from bright to dim; the dim bar stays
    // beside a row whose sub-list has the cursor.
    static const uint32_t kFade[4] = {0xD0, 0xA0, 0x80, 0x60};
    for (int32_t f = 0; f < 4; ++f) {
      patbuild::PatBuilder::Place fading = BarPlace(bar, scale, kFade[f]);
      fading.x = k.width / 2;
      file.Pattern(std::string(k.name) + "_ac_" + Three(200 + f), {fading});
    }
    patbuild::PatBuilder::Place dim = BarPlace(bar, scale, 0x60);
    dim.x = k.width / 2;
    for (int32_t f = 0; f < 4; ++f) file.Pattern(std::string(k.name) + "_na_" + Three(f), {dim});
    for (int32_t f = 0; f < 4; ++f) file.Pattern(std::string(k.name) + "_na_" + Three(200 + f), {dim});
  }
  // The decide flash: the row's bar lit up and dying away.
  {
    static const uint32_t kFlash[4] = {0xFF, 0xC0, 0xFF, 0x80};
    for (int32_t f = 0; f < 4; ++f) {
      patbuild::PatBuilder::Place lit = BarPlace(bar, static_cast<float>(kDecideFlashWidth) / kBarW, kFlash[f]);
      lit.x = kDecideFlashWidth / 2;
      file.Pattern("Lcursor_ketteief_" + Three(f), {lit, lit});
    }
  }
  return file.Take("cursor_ef00", c.Take(), false);
}

}  // namespace syssheets

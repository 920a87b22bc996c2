/*
 * Lays out message text one character at a time with a moving pen, measuring and drawing in one
 * pass so that both use the same widths. DrawMessageTextWith makes a Layout for each call; its Run
 * hands backslash codes to Code, and ordinary characters to Char and then to AfterChar for the
 * wrap test, while the ops supply widths, lookups and drawing. Line spacing and the mirror are
 * shared settings read during a layout, so set them before it. The line count is shared too and
 * holds the latest layout's result, so read it before the next one.
 */
#include "tutorial/message_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/system_text.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/font_ex_image.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/sys_window.h"

namespace tutorial {
namespace {

constexpr int32_t kDefaultLineSpacing = 28;
constexpr int32_t kExImageSize = 18;
constexpr int32_t kFrameSide = 16;
constexpr const char* kFullWidthSpace = "\xE3\x80\x80";

int32_t g_line_spacing = kDefaultLineSpacing;
int32_t g_line_count = 0;
bool g_mirror = false;

// Bytes of the character at p: a button tag whole, else one UTF-8 sequence
// (a broken sequence counts one byte).
size_t UnitLength(const char* p) {
  size_t tag = 0;
  // The tag > 0 test keeps the length from being zero, which would leave Run standing on the same
  // character for good.
  if (*p == '%' && scene::ParseGlyphTag(p, false, &tag) >= 0 && tag > 0) return tag;
  const auto lead = static_cast<unsigned char>(*p);
  size_t n = 1;
  if (lead >= 0xF0) n = 4;
  else if (lead >= 0xE0) n = 3;
  else if (lead >= 0xC0) n = 2;
  // The terminating zero is no continuation byte, so a sequence cut short by the text's end stops
  // here and nothing beyond it is read.
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  return n;
}

int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Scales the three colour channels and keeps alpha: 0xFF804020 at brightness 128 gives 0xFF402010,
// as 128 * 128 / 255 rounds down to 64.
uint32_t Modulate(uint32_t colour, int32_t brightness) {
  const uint32_t b = static_cast<uint32_t>(std::clamp(brightness, 0, 255));
  const uint32_t r = ((colour >> 16) & 0xFF) * b / 255, g = ((colour >> 8) & 0xFF) * b / 255,
                 bl = (colour & 0xFF) * b / 255;
  return (colour & 0xFF000000u) | (r << 16) | (g << 8) | bl;
}

// The glyph code of a character of a command run, or -1 for one the font
// draws.
int32_t CommandCode(char c) {
  if (c >= '0' && c <= '9') return g_mirror ? MirrorDirectionDigit(c - '0') : c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Runs backwards, from 'S' as 107 to 'Z' as 100, clear of the digit and button codes 0 to 15.
  if (c >= 'S' && c <= 'Z') return 190 - c;
  return -1;
}

class Layout {
 public:
  Layout(MessageTextOps& ops, int32_t x, int32_t y, int32_t wrap, uint32_t colour, uint32_t outline,
         int32_t brightness, int32_t priority)
      : ops_(ops), x0_(x), pen_x_(x), pen_y_(y), wrap_(wrap), base_(colour), outline_(outline),
        brightness_(brightness), priority_(priority) {
    const uint32_t alpha = colour & 0xFF000000u;
    text_colour_ = colour;
    // The outline fades with the text: 0xFF000000 beside a text colour of 0x80FFFFFF becomes
    // 0x80000000. Zero is left alone, since it means no outline.
    if (outline_ != 0) outline_ = (outline_ & 0xFFFFFFu) | alpha;
    line_height_ = g_line_spacing * ops_.FontScaleY() / 100;
  }

  void Run(const char* text) {
    const char* p = text;
    while (*p != '\0') {
      if (*p == '\\') {
        p = Code(p);
        continue;
      }
      if (*p == '\r' && p[1] == '\n') {
        Break(false);
        p += 2;
        continue;
      }
      if (*p == '\r' || *p == '\n') {
        ++p;
        continue;
      }
      if (*p == '<') {
        const char* replacement = nullptr;
        const int32_t key = ops_.ReplaceWord(p, &replacement);
        if (key > 0) {
          // One level: the replaced word's characters are drawn as they are.
          if (replacement != nullptr)
            for (const char* r = replacement; *r != '\0';) {
              // These characters skip AfterChar, so a replaced word is not wrapped inside; the
              // next ordinary character makes the test.
              const size_t n = UnitLength(r);
              Char(std::string_view(r, n));
              r += n;
            }
          p += key;
          continue;
        }
      }
      const size_t n = UnitLength(p);
      Char(std::string_view(p, n));
      p += n;
      AfterChar(p);
    }
  }

  int32_t sum() const { return sum_; }
  int32_t widest() const { return widest_; }
  int32_t lines() const { return lines_; }

 private:
  bool Drawing() const { return base_ != 0; }

  // sum_ runs on over line breaks while widest_ keeps the furthest the pen got: lines of 100 and
  // 60 give a sum of 160 and a widest of 100.
  void Advance(int32_t w) {
    pen_x_ += w;
    sum_ += w;
    widest_ = std::max(widest_, pen_x_ - x0_);
  }

  void Char(std::string_view unit) {
    // A character barred from a line's start goes back to the end of the
    // line the wrap just closed.
    if (just_wrapped_ && unit.size() > 1 && ops_.NoLineStart(unit)) {
      // Undoes what Break did: the pen's x, one line height and the line count. Single-byte
      // characters never take this path.
      pen_x_ = before_wrap_x_;
      pen_y_ -= line_height_;
      --lines_;
    }
    just_wrapped_ = false;
    const int32_t w = ops_.Width(unit);
    if (Drawing()) ops_.DrawChar(pen_x_, pen_y_ + 3, unit, Modulate(text_colour_, brightness_), outline_ != 0, priority_);
    Advance(w);
  }

  void Break(bool automatic) {
    // The wrap has already begun the new line, so this break is swallowed. Clearing the flag lets
    // a second "\n" break as usual.
    if (!automatic && just_wrapped_) {
      just_wrapped_ = false;
      return;
    }
    before_wrap_x_ = pen_x_;
    pen_x_ = x0_;
    pen_y_ += line_height_;
    ++lines_;
    just_wrapped_ = automatic;
  }

  // The automatic wrap after a character; p is the text after it.
  void AfterChar(const char*& p) {
    if (wrap_ < 1) return;
    const int32_t edge = x0_ + wrap_;
    const int32_t space = ops_.Width(kFullWidthSpace);
    if (*p == ' ') {
      const char* word = p + 1;
      const char* end = word;
      while (*end != '\0' && *end != ' ' && !(end[0] == '\\' && end[1] == 'n')) ++end;
      const std::string next(word, end);
      // The word is measured by a nested call with colour 0 and wrap 0, so it draws nothing and
      // its own AfterChar returns at once instead of looking ahead again. That call overwrites
      // g_line_count, hence the save.
      const int32_t saved_lines = g_line_count;
      const int32_t w = DrawMessageTextWith(ops_, 0, 0, 0, next.c_str(), 0, 0, 255, 0);
      g_line_count = saved_lines;
      // With the edge at 300, the pen at 200 and a margin of 24, a word of 80 reaches 304 and
      // wraps, while one of 70 reaches 294 and stays. The space is dropped at a wrap so the new
      // line does not begin with it.
      if (pen_x_ + w + space >= edge) {
        Break(true);
        ++p;
      }
      return;
    }
    if (pen_x_ + space >= edge) Break(true);
  }

  // A code at p (a backslash); answers where the text goes on.
  const char* Code(const char* p) {
    // Each branch must return a place past p, or Run would meet the same backslash again. A
    // backslash that ends the text has c == 0 and drops to the last return.
    const char c = p[1];
    if (c == 'n') {
      Break(false);
      return p + 2;
    }
    if (c == 'c' && (p[2] == 'X' || p[2] == 'x')) {
      text_colour_ = (text_colour_ & 0xFF000000u) | 0xFFFFFFu;
      return p + 3;
    }
    if (c == 'c') {
      // Six digits, but never past the text's end.
      uint32_t rgb = 0;
      const char* q = p + 2;
      // A character that is no hex digit counts as 0 but is still used up. Text that ends early
      // gives a shorter number, so "\cFF" is 0x0000FF.
      for (int32_t i = 0; i < 6 && *q != '\0'; ++i, ++q) rgb = (rgb << 4) | static_cast<uint32_t>(HexDigit(*q));
      text_colour_ = (text_colour_ & 0xFF000000u) | rgb;
      return q;
    }
    if (c == 's' && p[2] == 'f') {
      const char* q = p + 3;
      int32_t n = 0;
      for (int32_t i = 0; i < 3 && *q >= '0' && *q <= '9'; ++i, ++q) n = n * 10 + (*q - '0');
      ExImage(n);
      return q;
    }
    if (c == '@') {
      const char* q = p + 2;
      for (; *q != '\0' && *q != '@'; ++q) {
        const int32_t code = CommandCode(*q);
        if (code < 0) {
          Char(std::string_view(q, 1));
        } else {
          just_wrapped_ = false;
          const int32_t w = ops_.CommandGlyphWidth(code);
          if (Drawing()) ops_.DrawCommandGlyph(code, pen_x_, pen_y_, (base_ & 0xFF000000u) | 0xFFFFFFu, priority_);
          Advance(w);
        }
        // A command run never reaches AfterChar, so it makes its own wrap test after each
        // character.
        if (wrap_ >= 1 && pen_x_ + ops_.Width(kFullWidthSpace) >= x0_ + wrap_) Break(true);
      }
      return *q == '@' ? q + 1 : q;
    }
    if (c == 'w') {
      if (!in_frame_) {
        Advance(kFrameSide);
        in_frame_ = true;
        frame_x_ = pen_x_;
      } else {
        in_frame_ = false;
        // The width is known only at the closing code. Opened with the pen at 100, the text starts
        // at 116; 40 of text gives w = 40 and leaves the pen at 172. A wrap in between can put the
        // pen left of the start, and then no frame is drawn.
        const int32_t w = pen_x_ - frame_x_;
        if (w > 0 && Drawing()) ops_.DrawWordFrame(frame_x_, pen_y_ - 5, w, (base_ & 0xFF000000u) | 0xFFFFFFu, priority_);
        Advance(kFrameSide);
      }
      return p + 2;
    }
    // Not a code: the backslash is a character of its own.
    Char(std::string_view(p, 1));
    return p + 1;
  }

  void ExImage(int32_t n) {
    int32_t w = 0, h = 0;
    ops_.ExImageBox(n, &w, &h);
    if (Drawing() && w > 0) {
      // Centres the image in its box: a box 24 wide gives ox = 3. The shadow is issued first, two
      // pixels right and down.
      const int32_t ox = (w - kExImageSize) / 2, oy = (h - kExImageSize) / 2;
      if (outline_ != 0) ops_.DrawExImage(n, pen_x_ + ox + 2, pen_y_ + oy + 2, outline_, priority_);
      ops_.DrawExImage(n, pen_x_ + ox, pen_y_ + oy, Modulate(text_colour_, brightness_), priority_);
    }
    just_wrapped_ = false;
    Advance(w);
  }

  MessageTextOps& ops_;
  int32_t x0_, pen_x_, pen_y_, wrap_;
  // base_ keeps the caller's colour because Drawing tests it; the codes change only text_colour_.
  uint32_t base_, outline_;
  int32_t brightness_, priority_;
  uint32_t text_colour_ = 0;
  int32_t line_height_ = kDefaultLineSpacing;
  int32_t sum_ = 0, widest_ = 0, lines_ = 0;
  bool just_wrapped_ = false;
  int32_t before_wrap_x_ = 0;
  bool in_frame_ = false;
  int32_t frame_x_ = 0;
};

// ---- the screen's ops ----

constexpr int32_t kCommandGlyphSize = 24;

// The command sheet's cells: eight directions, four buttons, "+", "J",
// "H" and a neutral mark.
int32_t CommandCell(int32_t code) {
  // Digits 0 and 5 take the neutral cell 15; the other eight fill cells 0 to 7 in order.
  static const int32_t kDirection[10] = {15, 0, 1, 2, 3, 15, 4, 5, 6, 7};
  if (code >= 0 && code <= 9) return kDirection[code];
  if (code >= 10 && code <= 13) return code - 2;
  if (code == 14 || code == 15) return 12;
  if (code == 100 || code == 101) return 13;
  return 14;
}

class ScreenOps final : public MessageTextOps {
 public:
  int32_t Width(std::string_view unit) override {
    const std::string s(unit);
    return static_cast<int32_t>(scene::MeasureGlyphText(s.c_str(), 100, 100, 0));
  }
  int32_t FontScaleY() override {
    const gfx::CBMFont* f = gfx::GetBMFont(0);
    return f != nullptr ? f->draw_scale_y : 100;
  }
  void DrawChar(int32_t x, int32_t y, std::string_view unit, uint32_t colour, bool outline,
                int32_t priority) override {
    const std::string s(unit);
    scene::DrawGlyphTextAligned(x, y, s.c_str(), scene::GetGuideIconTexture(), colour, priority, outline, 100, 100, 0);
  }
  void ExImageBox(int32_t n, int32_t* w, int32_t* h) override {
    *w = *h = 0;
    const gfx::CFontExImageSet* set = gfx::GetFontExImageSet();
    int32_t u = 0, v = 0;
    if (set != nullptr && set->GetCell(n, kExImageSize, &u, &v, w, h) == nullptr) *w = *h = 0;
  }
  void DrawExImage(int32_t n, int32_t x, int32_t y, uint32_t colour, int32_t priority) override {
    const gfx::CFontExImageSet* set = gfx::GetFontExImageSet();
    int32_t u = 0, v = 0, w = 0, h = 0;
    const gfx::DxTexHandle tex = set != nullptr ? set->GetCell(n, kExImageSize, &u, &v, &w, &h) : nullptr;
    if (tex == nullptr) return;
    gfx::DrawTexQuad(nullptr, tex, x, y, kExImageSize, kExImageSize, u, v, w, h, colour, 0, priority, 1);
  }
  int32_t CommandGlyphWidth(int32_t) override { return kCommandGlyphSize; }
  void DrawCommandGlyph(int32_t code, int32_t x, int32_t y, uint32_t colour, int32_t priority) override {
    const gfx::DxTexHandle sheet = scene::GetSysSheet(scene::kSysSheetComlistIcons);
    if (sheet == nullptr) return;
    const int32_t cell = CommandCell(code);
    gfx::DrawTexQuad(nullptr, sheet, x, y + 2, kCommandGlyphSize, kCommandGlyphSize, (cell % 8) * 32, (cell / 8) * 32,
                     32, 32, colour, 0, priority, 1);
  }
  void DrawWordFrame(int32_t x, int32_t y, int32_t w, uint32_t colour, int32_t priority) override {
    const gfx::DxTexHandle sheet = scene::GetSysSheet(scene::kSysSheetTutorial0);
    if (sheet == nullptr) return;
    // The two caps lie outside the text, in the kFrameSide advances Layout makes before and after
    // the word, and only the middle piece is stretched to w.
    gfx::DrawTexQuad(nullptr, sheet, x - kFrameSide, y, kFrameSide, 32, 0, 48, 16, 32, colour, 0, priority, 1);
    gfx::DrawTexQuad(nullptr, sheet, x, y, w, 32, 16, 48, 192, 32, colour, 0, priority, 1);
    gfx::DrawTexQuad(nullptr, sheet, x + w, y, kFrameSide, 32, 208, 48, 16, 32, colour, 0, priority, 1);
  }
  bool NoLineStart(std::string_view unit) override {
    const char* list = core::GetSystemText(141);
    if (list == nullptr || *list == '\0') return false;
    return std::string_view(list).find(unit) != std::string_view::npos;
  }
  int32_t ReplaceWord(const char* text, const char** replacement) override {
    return scene::MatchReplaceWord(text, replacement);
  }
};

}  // namespace

MessageTextOps& ScreenMessageTextOps() {
  static ScreenOps ops;
  return ops;
}

// Takes y before x, while Layout takes x first; both are int32_t, so a swapped pair still
// compiles.
int32_t DrawMessageTextWith(MessageTextOps& ops, int32_t y, int32_t x, int32_t wrapWidth, const char* text,
                            uint32_t colour, uint32_t outlineColour, int32_t brightness, int32_t priority,
                            int32_t* widest) {
  if (widest != nullptr) *widest = 0;
  // Null text leaves g_line_count as the previous layout set it.
  if (text == nullptr) return 0;
  Layout layout(ops, x, y, wrapWidth, colour, outlineColour, brightness, priority);
  layout.Run(text);
  g_line_count = layout.lines();
  if (widest != nullptr) *widest = layout.widest();
  return layout.sum();
}

int32_t SetMessageLineSpacing(int32_t n) {
  g_line_spacing = n == 0 ? kDefaultLineSpacing : n;
  return g_line_spacing;
}
int32_t GetMessageLineSpacing() { return g_line_spacing; }
int32_t GetMessageLineCount() { return g_line_count; }
void SetMessageDirectionMirror(bool on) { g_mirror = on; }
void ClearMessageDirectionMirror() { g_mirror = false; }

int32_t MirrorDirectionDigit(int32_t digit) {
  // Swaps 1 with 3, 4 with 6 and 7 with 9, so mirroring twice gives the digit back. Values outside
  // 0 to 9 pass unchanged.
  static const int32_t kMirror[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
  return digit >= 0 && digit <= 9 ? kMirror[digit] : digit;
}

}  // namespace tutorial

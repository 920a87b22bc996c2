// Public header of src/netwidgets (namespace netwidgets): network text.
//
// Every network screen draws its texts through one small engine: texts may
// embed one of ten grade icons between percent signs ("%COLOR_A+%"), number
// texts have their own settings and optional digit grouping, and ping, date
// and time texts have fixed formats. The settings live in a
// `NetworkTextState` owned by whoever owns the screens (one per network
// menu), never in a process-wide record: a drawer that changes a setting
// puts it back after drawing, by hand or through a `CNetworkTextStyle`
// (net_text_style.h).
//
// Nothing is drawn directly: the engine asks its `NetTextFonts` (the bitmap
// fonts, the glyph-text renderer and the icon sheet; net_text_gfx.h is the
// game's) to queue quads. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {
class CDrawList;
}

namespace netwidgets {

// ---- Percent tags ----

inline constexpr int32_t kGradeTagCount = 10;
inline constexpr int32_t kGradeIconAdvance = 32;
// The grade name of icon k ("COLOR_F" .. "COLOR_EX"), or null out of range.
const char* GradeTagName(int32_t k);
// The icon of a tag text of `length` bytes (byte for byte, case-sensitive),
// or -1.
int32_t FindGradeTag(const char* text, size_t length);

// One piece of a network text: plain text to draw, or a grade icon.
struct NetTextToken {
  enum Kind : uint8_t { kSegment, kIcon } kind = kSegment;
  size_t begin = 0, length = 0;  // the segment's bytes within the text
  int32_t icon = -1;
};
// Splits `length` bytes of text into what DrawNetworkText draws, in order:
// non-empty plain segments and grade icons. A tag that names no grade (the
// empty tag "%%", a lower-case name, a button tag such as "%OK%") gives
// nothing, and so does the text after a lone "%" that no second one ends.
// With raw set the whole text is one segment, percent signs included.
std::vector<NetTextToken> TokenizeNetworkText(const char* text, size_t length, bool raw);

// ---- Number and fixed formats ----

// Copies src into dst (size bytes with its NUL) with "," between groups of
// three digits when grouping is on: 1234567 -> "1,234,567", -1234 ->
// "-1,234". When src, or the grouped text with its NUL, does not fit the
// result is empty rather than cut. Returns the length written.
size_t FormatDigitGrouping(char* dst, size_t size, const char* src, bool grouping);

// "---ms" or "%3dms" (1..999), then " +-  " (jitter -1), " +-%d" padded to
// two columns (capped at 99), or nothing (-2), then " (--%)" (loss -1),
// " (%2d%)" (capped at 99) or nothing (-2). Times are microseconds.
// kPingTextSize holds the longest. Returns the length written.
inline constexpr size_t kPingTextSize = 24;
size_t FormatPingText(char* dst, size_t size, int64_t rtt_us, int64_t jitter_us, int64_t loss_percent);

// A stored date and time: seven 16-bit fields, the first not printed.
struct NetDateTime {
  uint16_t unused, year, month, day, hour, minute, second;
};
// "%04d/%02d/%02d %02d:%02d:%02d".
std::string FormatRecordDateTime(const NetDateTime& record);

// ---- The settings ----

enum NetTextAlign : uint8_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
inline constexpr int32_t kItemFontByRule = 2147483647;

struct NetworkTextState {
  int32_t mainFont = 0;  // bitmap font slot 0..9; -1 the current font
  int32_t scaleX = 100, scaleY = 100;
  uint32_t textColour = 0xFFFFFFFF;
  uint32_t edgeColour = 0xFF000000;  // set by styles; no drawer reads it
  gfx::CDrawList* drawList = nullptr;
  uint8_t alignment = kAlignLeft;
  bool glyphMode = true;
  bool glyphOutline = true;
  bool rawText = false;
  int32_t itemFont = kItemFontByRule;
  gfx::CDrawList* itemIconDrawList = nullptr;
  int32_t numberFont = 0;
  int32_t numberScaleX = 100, numberScaleY = 100;
  uint32_t numberColour = 0xFFFFFFFF;
  gfx::CDrawList* numberDrawList = nullptr;
  uint8_t numberAlignment = kAlignLeft;
  bool numberGlyphMode = false;
  bool digitGrouping = false;
  int32_t labelGap = 0;
  int32_t systemScaleX = 100, systemScaleY = 100;
  uint32_t systemColour = 0xFFFFFFFF;
};

// 1 centre, 2 right, anything else left.
uint8_t NetTextAlignOf(int32_t value);

// The font slot a drawer takes for the language in font 0 (0..8; anything
// else means none): rules 'A' .. 'G'. Other rule letters give 0.
int32_t NetFontByLanguage(char rule, int32_t language);

// ---- What the engine draws through ----

class NetTextFonts {
 public:
  virtual ~NetTextFonts() = default;
  // Whether a bitmap font is loaded in slot 0..9.
  virtual bool HasFont(int32_t slot) const = 0;
  // The font's base glyph height (its line height) at its own scale 100.
  virtual int32_t BaseHeight(int32_t slot) const = 0;
  // The language code stored in font 0 (above 8: none).
  virtual int32_t Language() const = 0;
  // Width of a plain text in the font at the given scales; tight narrows
  // the letter spacing to -2 for the measure.
  virtual int32_t MeasureFont(int32_t slot, const char* text, int32_t scale_x, int32_t scale_y, bool tight) = 0;
  // The bitmap font's draw with the font set to the given scales for the
  // call, aligned at x.
  virtual void DrawFont(gfx::CDrawList* list, int32_t slot, uint8_t align, int32_t x, int32_t y, const char* text,
                        uint32_t colour, int32_t layer, int32_t scale_x, int32_t scale_y, bool tight) = 0;
  // The glyph-text renderer (button glyphs, replaced words), aligned at x.
  virtual int32_t MeasureGlyph(const char* text, int32_t scale_x, int32_t scale_y, int32_t slot) = 0;
  virtual void DrawGlyph(gfx::CDrawList* list, uint8_t align, int32_t x, int32_t y, const char* text,
                         uint32_t colour, int32_t layer, bool outline, int32_t scale_x, int32_t scale_y,
                         int32_t slot) = 0;
  // Grade icon k (0..9), 32 x 32, its top-left at (x, y).
  virtual void DrawGradeIcon(gfx::CDrawList* list, int32_t k, int32_t x, int32_t y, uint32_t colour,
                             int32_t layer) = 0;
  // The text with the system words ("<key>") replaced.
  virtual std::string ReplaceWords(const char* text) = 0;
  // Texts typed by people are drawn as typed: no button tags, no words.
  virtual void SetTypedTextMode(bool on) = 0;
};

// Text kinds of screen layouts (`NetTextKind`).
inline constexpr int32_t kNetTextKindTightDate = 2;
inline constexpr int32_t kNetTextKindNumber = 3;
inline constexpr int32_t kNetTextKindSystem = 4;
inline constexpr int32_t kNetTextKindTightMeasure = 15;
inline constexpr int32_t kNetTextKindLast = 17;

// The engine (`CNetworkMenuFontString`): its settings and what it draws
// with. A negative layer measures without drawing.
class NetworkText {
 public:
  explicit NetworkText(NetTextFonts& fonts) : fonts_(fonts) {}

  NetworkTextState& State() { return state_; }
  const NetworkTextState& State() const { return state_; }
  NetTextFonts& Fonts() { return fonts_; }

  // Turns percent tags off, and the renderers' button tags and word
  // replacement with them (player names, user-entered text).
  void SetRawText(bool raw);
  void SetAlignment(int32_t value) { state_.alignment = NetTextAlignOf(value); }
  void SetNumberAlignment(int32_t value) { state_.numberAlignment = NetTextAlignOf(value); }
  void SetNetTextScaleXAll(int32_t v);
  void SetNetTextColourAll(uint32_t c);

  // Main text.
  int32_t DrawNetworkText(int32_t x, int32_t y, const char* text, int32_t layer);
  int32_t GetNetworkTextWidth(const char* text) { return DrawNetworkText(0, 0, text, -1); }
  int32_t DrawNetTextRightAligned(int32_t right_x, int32_t y, const char* text, int32_t layer);
  int32_t DrawNetTextCentered(int32_t centre_x, int32_t y, const char* text, int32_t layer);
  int32_t MeasureNetworkTextSegment(const char* text);
  int32_t DrawNetworkTextSegment(int32_t x, int32_t y, const char* text, int32_t layer);
  int32_t DrawGradeTagIcon(int32_t x, int32_t y, int32_t k, int32_t layer);
  void SetTextDrawSize(int32_t px);
  int32_t GetNetFontLineHeight();
  void DrawCenteredTextLines(int32_t centre_x, int32_t y, const char* text, int32_t layer);
  int32_t GetTightTextWidth(const char* text);
  int32_t DrawTightText(int32_t x, int32_t y, const char* text, int32_t layer);
  int32_t GetNetTextWidthByKind(int32_t kind, const char* text);
  int32_t DrawNetTextByKind(int32_t kind, int32_t x, int32_t y, const char* text, int32_t layer);

  // Number text.
  void DrawNetworkTextScaled(int32_t x, int32_t y, const char* text, int32_t layer);
  int32_t GetNetworkTextWidthScaled(const char* text);
  void SetTextMeasureSize(int32_t px);
  size_t FormatDigitGrouping(char* dst, size_t size, const char* src) const {
    return netwidgets::FormatDigitGrouping(dst, size, src, state_.digitGrouping);
  }
  size_t FormatGroupedNumber(char* dst, size_t size, const char* src) const {
    return netwidgets::FormatDigitGrouping(dst, size, src, true);
  }
  int32_t DrawLongNumber(int32_t x, int32_t y, int64_t value);
  int32_t DrawUnsignedNumber(int32_t x, int32_t y, uint32_t value, int32_t layer);
  int32_t DrawSignedNumber(int32_t x, int32_t y, int32_t value, int32_t layer);
  int32_t DrawNumberText(int32_t right_x, int32_t y, int32_t value, int32_t layer);
  int32_t DrawNumberTextAt(int32_t x, int32_t y, const char* text, int32_t layer);
  int32_t DrawNumberTextRight(int32_t right_x, int32_t y, const char* text);
  int32_t DrawNumberTextCentered(int32_t centre_x, int32_t y, const char* text, int32_t layer);
  int32_t GetNumberLabelWidth(const char* number_text, const char* label);

  // Dates.
  int32_t DrawRecordDateTime(int32_t x, const NetDateTime& record);

  // The slot a drawer resolves: -1 stays -1 (the current font), an empty
  // slot falls back to 0.
  int32_t ResolveFont(int32_t slot) const;

 private:
  int32_t BaseHeightOf(int32_t slot) const;
  int32_t WidthOfNumberText(const char* grouped);

  NetTextFonts& fonts_;
  NetworkTextState state_;
  bool tight_ = false;  // letter spacing narrowed for a tight text's call
};

// For its lifetime the engine draws texts as typed: what another player or
// the server gave (a name, a room's or a lobby's name and info) must not
// open a grade icon, a button glyph or a word replacement with a '%' of its
// own. The mode it found is put back.
class TypedTextScope {
 public:
  explicit TypedTextScope(NetworkText& text) : text_(text), was_(text.State().rawText) { text_.SetRawText(true); }
  ~TypedTextScope() { text_.SetRawText(was_); }
  TypedTextScope(const TypedTextScope&) = delete;
  TypedTextScope& operator=(const TypedTextScope&) = delete;

 private:
  NetworkText& text_;
  bool was_;
};

}  // namespace netwidgets

/*
 * Draws and measures the network menus' text. Free functions split a string into plain segments
 * and grade tags between percent signs, group digits, and format ping and date text; the
 * NetworkText methods then send the results to fonts_ with the fonts, scales, colours and
 * alignments held in state_. Plain text and number text read separate sets of those fields, so the
 * right set has to be in place before a draw or a measurement. A negative layer turns a plain text
 * draw into a pure measurement.
 */
#include "netwidgets/net_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace netwidgets {

namespace {

// The position in this table is the icon number handed to the grade icon drawer: COLOR_F is 0,
// COLOR_EX is 9.
constexpr const char* kGradeTagNames[kGradeTagCount] = {
    "COLOR_F", "COLOR_E", "COLOR_D", "COLOR_C", "COLOR_B", "COLOR_A", "COLOR_A+", "COLOR_S", "COLOR_S+", "COLOR_EX",
};

// The number drawers format into buffers of this size, as the grouped text
// of the longest 64-bit value fits with room to spare.
constexpr size_t kNumberTextSize = 256;

}  // namespace

const char* GradeTagName(int32_t k) { return k >= 0 && k < kGradeTagCount ? kGradeTagNames[k] : nullptr; }

// Lengths must match exactly, so "COLOR_A" does not catch "COLOR_A+". The text needs no
// terminator, as it is usually a slice of a longer string.
int32_t FindGradeTag(const char* text, size_t length) {
  if (!text) return -1;
  for (int32_t k = 0; k < kGradeTagCount; ++k) {
    if (std::strlen(kGradeTagNames[k]) == length && std::memcmp(kGradeTagNames[k], text, length) == 0) return k;
  }
  return -1;
}

// Tokens hold offsets into the caller's text, not copies. "Win %COLOR_S% 3" gives a segment at 0
// of length 4, icon 7 from the tag at 5 of length 7, and a segment at 13 of length 2.
std::vector<NetTextToken> TokenizeNetworkText(const char* text, size_t length, bool raw) {
  std::vector<NetTextToken> tokens;
  if (!text) return tokens;
  if (raw) {
    if (length > 0) tokens.push_back({NetTextToken::kSegment, 0, length, -1});
    return tokens;
  }
  size_t begin = 0;
  bool in_tag = false;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '%') continue;
    if (!in_tag) {
      if (i > begin) tokens.push_back({NetTextToken::kSegment, begin, i - begin, -1});
    } else {
      // An unknown or empty tag vanishes together with its percent signs, so a literal percent
      // sign survives only in raw mode.
      int32_t k = FindGradeTag(text + begin, i - begin);
      if (k >= 0) tokens.push_back({NetTextToken::kIcon, begin, i - begin, k});
    }
    in_tag = !in_tag;
    begin = i + 1;
  }
  // What follows a lone "%" is an unterminated tag: it is dropped.
  if (!in_tag && length > begin) tokens.push_back({NetTextToken::kSegment, begin, length - begin, -1});
  return tokens;
}

// Returns the length written, or 0 with an empty dst when the result does not fit; nothing is cut
// short.
size_t FormatDigitGrouping(char* dst, size_t size, const char* src, bool grouping) {
  if (!dst || size == 0) return 0;
  dst[0] = '\0';
  if (!src) return 0;
  size_t n = std::strlen(src);
  if (n + 1 > size) return 0;
  if (!grouping) {
    std::memcpy(dst, src, n + 1);
    return n;
  }
  // Walk from the last byte back, writing reversed into a scratch buffer, so
  // that groups of three count from the units digit.
  std::vector<char> scratch;
  scratch.reserve(n + n / 3 + 1);
  int32_t count = 0;
  bool run_open = false, comma_pending = false;
  for (size_t i = n; i-- > 0;) {
    char c = src[i];
    if (c >= '0' && c <= '9') {
      // The comma waits until another digit turns up, so "123" and "-123" get none. For "1234567"
      // the walk takes 7, 6, 5, then puts a comma before taking 4, 3, 2, and another before 1,
      // which reads "1,234,567" once reversed.
      if (comma_pending) {
        scratch.push_back(',');
        comma_pending = false;
        run_open = true;
        count = 1;
      } else if (!run_open) {
        run_open = true;
        count = 1;
      } else if (++count == 3) {
        comma_pending = true;
        run_open = false;
      }
    } else if (!comma_pending) {
      run_open = false;
      count = 0;
    }
    scratch.push_back(c);
  }
  // A second size test, because the commas can make the text longer than the source that passed
  // the first one.
  if (scratch.size() + 1 > size) return 0;
  for (size_t i = 0; i < scratch.size(); ++i) dst[i] = scratch[scratch.size() - 1 - i];
  dst[scratch.size()] = '\0';
  return scratch.size();
}

// For jitter and loss, -1 shows a placeholder and -2 leaves the part out; a negative round trip
// shows dashes. 45678, 3200 and 5 give " 45ms +-3  ( 5%)".
size_t FormatPingText(char* dst, size_t size, int64_t rtt_us, int64_t jitter_us, int64_t loss_percent) {
  if (!dst || size == 0) return 0;
  std::string out;
  char part[32];
  if (rtt_us < 0) {
    out = "---ms";
  } else {
    int64_t ms = rtt_us / 1000;
    // Under a millisecond shows as 1, and the cap of 999 keeps the number to three columns.
    if (ms == 0) ms = 1;
    if (ms > 999) ms = 999;
    std::snprintf(part, sizeof part, "%3dms", static_cast<int>(ms));
    out += part;
  }
  if (jitter_us == -1) {
    out += " +-  ";
  } else if (jitter_us != -2) {
    // Taken as unsigned: any other negative jitter is as large as can be.
    uint64_t d = static_cast<uint64_t>(jitter_us) / 1000u;
    if (d > 99) d = 99;
    std::snprintf(part, sizeof part, " +-%d", static_cast<int>(d));
    out += part;
    // The trailing space makes a one-digit jitter as wide as a two-digit one or the placeholder,
    // so the loss part stays in its column.
    if (d < 10) out += ' ';
  }
  if (loss_percent == -1) {
    out += " (--%)";
  } else if (loss_percent != -2) {
    int64_t loss = loss_percent > 99 ? 99 : loss_percent;
    std::snprintf(part, sizeof part, " (%2d%%)", static_cast<int>(loss));
    out += part;
  }
  // Unlike the digit grouping, a text too long for dst is cut to size - 1 bytes and the cut length
  // is returned.
  size_t n = out.size() < size ? out.size() : size - 1;
  std::memcpy(dst, out.data(), n);
  dst[n] = '\0';
  return n;
}

std::string FormatRecordDateTime(const NetDateTime& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", r.year, r.month, r.day, r.hour, r.minute,
                r.second);
  return text;
}

uint8_t NetTextAlignOf(int32_t value) {
  return value == 1 ? kAlignCentre : value == 2 ? kAlignRight : kAlignLeft;
}

// The rule letter picks the row and the language the column; an unknown rule or language gives
// font 0. Rule E with language 7 reads the last column and gives 6.
int32_t NetFontByLanguage(char rule, int32_t language) {
  if (language < 0 || language > 8) return 0;
  // Languages 0, 1, 2, 3, 4, then 5..8 share the last column.
  static constexpr int8_t kRules[7][6] = {
      {4, 4, 4, 4, 4, 4},  // A
      {2, 2, 6, 6, 6, 6},  // B
      {3, 3, 3, 3, 3, 3},  // C
      {2, 6, 6, 6, 6, 6},  // D
      {2, 6, 2, 2, 2, 6},  // E
      {3, 7, 7, 7, 7, 7},  // F
      {0, 4, 4, 4, 4, 4},  // G
  };
  if (rule < 'A' || rule > 'G') return 0;
  return kRules[rule - 'A'][language < 5 ? language : 5];
}

// ---- The engine ----

int32_t NetworkText::ResolveFont(int32_t slot) const {
  // -1 passes through as it is, while another slot without a loaded font falls back to slot 0.
  if (slot == -1) return -1;
  return fonts_.HasFont(slot) ? slot : 0;
}

int32_t NetworkText::BaseHeightOf(int32_t slot) const { return fonts_.BaseHeight(ResolveFont(slot)); }

// The tag splitting here and the font side's typed text mode have to switch together, so go
// through this setter rather than writing rawText alone.
void NetworkText::SetRawText(bool raw) {
  state_.rawText = raw;
  fonts_.SetTypedTextMode(raw);
}

// Only the horizontal scales take v; the vertical ones go back to 100, which undoes an earlier
// SetTextDrawSize or SetTextMeasureSize.
void NetworkText::SetNetTextScaleXAll(int32_t v) {
  state_.scaleX = state_.numberScaleX = state_.systemScaleX = v;
  state_.scaleY = state_.numberScaleY = state_.systemScaleY = 100;
}

void NetworkText::SetNetTextColourAll(uint32_t c) { state_.textColour = state_.numberColour = state_.systemColour = c; }

// Walks the tokens with a pen and returns the distance it moved, not the end position. With a
// negative layer the same walk only adds up widths, so measured and drawn strings advance alike.
int32_t NetworkText::DrawNetworkText(int32_t x, int32_t y, const char* text, int32_t layer) {
  if (!text) return 0;
  size_t length = std::strlen(text);
  int32_t pen = x;
  std::string segment;
  for (const NetTextToken& token : TokenizeNetworkText(text, length, state_.rawText)) {
    if (token.kind == NetTextToken::kIcon) {
      pen += DrawGradeTagIcon(pen, y, token.icon, layer);
      continue;
    }
    segment.assign(text + token.begin, token.length);
    pen += layer < 0 ? MeasureNetworkTextSegment(segment.c_str())
                     : DrawNetworkTextSegment(pen, y, segment.c_str(), layer);
  }
  return pen - x;
}

// Measures the whole string first, icons included, then draws from the left: a width of 120 ending
// at 500 starts at 380.
int32_t NetworkText::DrawNetTextRightAligned(int32_t right_x, int32_t y, const char* text, int32_t layer) {
  return DrawNetworkText(right_x - GetNetworkTextWidth(text), y, text, layer);
}

int32_t NetworkText::DrawNetTextCentered(int32_t centre_x, int32_t y, const char* text, int32_t layer) {
  return DrawNetworkText(centre_x - GetNetworkTextWidth(text) / 2, y, text, layer);
}

int32_t NetworkText::MeasureNetworkTextSegment(const char* text) {
  if (!text) return 0;
  return fonts_.MeasureFont(ResolveFont(state_.mainFont), text, state_.scaleX, state_.scaleY, tight_);
}

int32_t NetworkText::DrawNetworkTextSegment(int32_t x, int32_t y, const char* text, int32_t layer) {
  if (!text) return 0;
  int32_t font = ResolveFont(state_.mainFont);
  if (state_.glyphMode) {
    // The glyph renderer's right-aligned entry measures with font 0.
    int32_t slot = state_.alignment == kAlignRight ? 0 : font;
    fonts_.DrawGlyph(state_.drawList, state_.alignment, x, y, text, state_.textColour, layer, state_.glyphOutline,
                     state_.scaleX, state_.scaleY, slot);
  } else {
    // The bitmap font draws at its own scale: the network scale only enters
    // the width handed back.
    fonts_.DrawFont(state_.drawList, font, state_.alignment, x, y, text, state_.textColour, layer, 100, 100, tight_);
  }
  // The advance comes from the bitmap font's measure in glyph mode as well.
  return MeasureNetworkTextSegment(text);
}

// The icon sits 4 pixels above the text's y and takes the text colour. The advance is returned
// even when measuring, so that widths include the icons.
int32_t NetworkText::DrawGradeTagIcon(int32_t x, int32_t y, int32_t k, int32_t layer) {
  if (k < 0 || k >= kGradeTagCount) return 0;
  if (layer >= 0) fonts_.DrawGradeIcon(state_.drawList, k, x, y - 4, state_.textColour, layer);
  return kGradeIconAdvance;
}

// Sets a whole percentage of the current main font's height, so choose the font first. 20 pixels
// on a base of 32 gives 62, and the line height then comes out as 19.
void NetworkText::SetTextDrawSize(int32_t px) {
  int32_t base = BaseHeightOf(state_.mainFont);
  if (base <= 0) return;  // no font to size by: the scales stay
  state_.scaleX = state_.scaleY = px * 100 / base;
}

int32_t NetworkText::GetNetFontLineHeight() { return BaseHeightOf(state_.mainFont) * state_.scaleY / 100; }

// Words are replaced before the split, so line breaks are looked for in the final text. Empty
// lines take no height, which also makes "\r\n" count as one break.
void NetworkText::DrawCenteredTextLines(int32_t centre_x, int32_t y, const char* text, int32_t layer) {
  if (!text) return;
  std::string copy = fonts_.ReplaceWords(text);
  size_t at = 0;
  float pen_y = static_cast<float>(y);
  while (at < copy.size()) {
    size_t end = copy.find_first_of("\r\n", at);
    if (end == std::string::npos) end = copy.size();
    if (end > at) {
      std::string line = copy.substr(at, end - at);
      DrawNetworkText(centre_x - GetNetworkTextWidth(line.c_str()) / 2, static_cast<int32_t>(pen_y), line.c_str(),
                      layer);
      // Lines are one and a half heights apart and the half pixel is dropped at the next line:
      // height 19 from y 100 draws at 100, 128, 156.
      pen_y = static_cast<float>(static_cast<int32_t>(pen_y) + GetNetFontLineHeight() * 1.5);
    }
    at = end + 1;
  }
}

int32_t NetworkText::GetTightTextWidth(const char* text) {
  if (!text) return 0;
  bool tight = fonts_.Language() == 0;
  // At the font's own scale: the network scale is not applied.
  return fonts_.MeasureFont(ResolveFont(state_.mainFont), text, 100, 100, tight);
}

// The segment methods read tight_, so it is raised for this one draw and must be lowered again, or
// later text would be measured and drawn tight. The returned width is at scale 100, not the pen's
// advance.
int32_t NetworkText::DrawTightText(int32_t x, int32_t y, const char* text, int32_t layer) {
  tight_ = fonts_.Language() == 0;
  DrawNetworkText(x, y, text, layer);
  tight_ = false;
  return GetTightTextWidth(text);
}

// Keep this switch in step with DrawNetTextByKind. The tight-measure kind is tight only here;
// there it is drawn as ordinary text.
int32_t NetworkText::GetNetTextWidthByKind(int32_t kind, const char* text) {
  if (kind < 0 || kind > kNetTextKindLast) return 0;
  switch (kind) {
    case kNetTextKindTightDate:
    case kNetTextKindTightMeasure:
      return GetTightTextWidth(text);
    case kNetTextKindNumber:
      return GetNetworkTextWidthScaled(text);
    case kNetTextKindSystem:
      return text ? fonts_.MeasureGlyph(text, state_.systemScaleX, state_.systemScaleY, 0) : 0;
    default:
      return GetNetworkTextWidth(text);
  }
}

int32_t NetworkText::DrawNetTextByKind(int32_t kind, int32_t x, int32_t y, const char* text, int32_t layer) {
  if (kind < 0 || kind > kNetTextKindLast) return 0;
  switch (kind) {
    case kNetTextKindTightDate:
      return DrawTightText(x, y, text, layer);
    case kNetTextKindNumber:
      // This draw returns nothing, so the width is measured separately.
      DrawNetworkTextScaled(x, y, text, layer);
      return GetNetworkTextWidthScaled(text);
    case kNetTextKindSystem:
      if (!text) return 0;
      fonts_.DrawGlyph(state_.drawList, kAlignLeft, x, y, text, state_.systemColour, layer, false,
                       state_.systemScaleX, state_.systemScaleY, 0);
      return fonts_.MeasureGlyph(text, state_.systemScaleX, state_.systemScaleY, 0);
    default:
      return DrawNetworkText(x, y, text, layer);
  }
}

// ---- Number text ----

int32_t NetworkText::WidthOfNumberText(const char* grouped) {
  // Expects text that is already grouped; otherwise the commas would be missing from the width.
  return fonts_.MeasureFont(ResolveFont(state_.numberFont), grouped, state_.numberScaleX, state_.numberScaleY,
                            false);
}

// Groups the digits, then works out the aligned x itself and passes left alignment to the font, so
// the shift is not applied twice. An unknown alignment draws nothing, and text too long for the
// buffer becomes an empty string.
void NetworkText::DrawNetworkTextScaled(int32_t x, int32_t y, const char* text, int32_t layer) {
  if (!text || layer < 0) return;
  int32_t font = ResolveFont(state_.numberFont);
  char grouped[kNumberTextSize];
  FormatDigitGrouping(grouped, sizeof grouped, text);
  uint8_t align = state_.numberAlignment;
  if (align > kAlignRight) return;
  int32_t sx = state_.numberScaleX, sy = state_.numberScaleY;
  if (state_.numberGlyphMode) {
    int32_t draw_x = x;
    if (align == kAlignCentre) {
      uint32_t w = static_cast<uint32_t>(fonts_.MeasureGlyph(grouped, sx, sy, font));
      draw_x = x - static_cast<int32_t>(w / 2);
    } else if (align == kAlignRight) {
      // Right alignment measures with slot 0 here, as the plain glyph path does, while the digits
      // are drawn in the number font.
      draw_x = x - fonts_.MeasureGlyph(grouped, sx, sy, 0);
    }
    fonts_.DrawGlyph(state_.numberDrawList, kAlignLeft, draw_x, y, grouped, state_.numberColour, layer, false, sx,
                     sy, font);
    return;
  }
  int32_t w = WidthOfNumberText(grouped);
  int32_t draw_x = align == kAlignCentre ? x - w / 2 : align == kAlignRight ? x - w : x;
  // The number scale is the font's own for this call.
  fonts_.DrawFont(state_.numberDrawList, font, kAlignLeft, draw_x, y, grouped, state_.numberColour, layer, sx, sy,
                  false);
}

int32_t NetworkText::GetNetworkTextWidthScaled(const char* text) {
  if (!text) return 0;
  char grouped[kNumberTextSize];
  FormatDigitGrouping(grouped, sizeof grouped, text);
  return WidthOfNumberText(grouped);
}

// The counterpart of SetTextDrawSize for the number font and scales; without a usable base height
// the old scales stay, which also avoids dividing by zero.
void NetworkText::SetTextMeasureSize(int32_t px) {
  int32_t base = BaseHeightOf(state_.numberFont);
  if (base <= 0) return;
  state_.numberScaleX = state_.numberScaleY = px * 100 / base;
}

int32_t NetworkText::DrawLongNumber(int32_t x, int32_t y, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  DrawNetworkTextScaled(x, y, text, 109);
  return GetNetworkTextWidthScaled(text);
}

int32_t NetworkText::DrawUnsignedNumber(int32_t x, int32_t y, uint32_t value, int32_t layer) {
  char text[32];
  std::snprintf(text, sizeof text, "%u", value);
  DrawNetworkTextScaled(x, y, text, layer);
  return GetNetworkTextWidthScaled(text);
}

int32_t NetworkText::DrawSignedNumber(int32_t x, int32_t y, int32_t value, int32_t layer) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  DrawNetworkTextScaled(x, y, text, layer);
  return GetNetworkTextWidthScaled(text);
}

int32_t NetworkText::DrawNumberText(int32_t right_x, int32_t y, int32_t value, int32_t layer) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  // The drawer reads alignment from the shared state, so it is set around the call. Afterwards it
  // becomes left, not what it was before, so a caller's own number alignment is lost; the other
  // right-aligned and centred number drawers do the same.
  state_.numberAlignment = kAlignRight;
  DrawNetworkTextScaled(right_x, y, text, layer);
  state_.numberAlignment = kAlignLeft;
  return GetNetworkTextWidthScaled(text);
}

int32_t NetworkText::DrawNumberTextAt(int32_t x, int32_t y, const char* text, int32_t layer) {
  DrawNetworkTextScaled(x, y, text, layer);
  return GetNetworkTextWidthScaled(text);
}

int32_t NetworkText::DrawNumberTextRight(int32_t right_x, int32_t y, const char* text) {
  state_.numberAlignment = kAlignRight;
  DrawNetworkTextScaled(right_x, y, text, 0);
  state_.numberAlignment = kAlignLeft;
  return GetNetworkTextWidthScaled(text);
}

int32_t NetworkText::DrawNumberTextCentered(int32_t centre_x, int32_t y, const char* text, int32_t layer) {
  state_.numberAlignment = kAlignCentre;
  DrawNetworkTextScaled(centre_x, y, text, layer);
  state_.numberAlignment = kAlignLeft;
  return GetNetworkTextWidthScaled(text);
}

// The number is measured with its commas in the number font, the label in the main font, with the
// gap from the state between them.
int32_t NetworkText::GetNumberLabelWidth(const char* number_text, const char* label) {
  return GetNetworkTextWidthScaled(number_text) + state_.labelGap + GetNetworkTextWidth(label);
}

int32_t NetworkText::DrawRecordDateTime(int32_t x, const NetDateTime& record) {
  std::string text = FormatRecordDateTime(record);
  // Goes through plain text rather than number text, whose grouping would put a comma into a
  // four-digit year.
  return DrawNetworkText(x, 206, text.c_str(), 110);
}

}  // namespace netwidgets

/*
 * Measures, lays out and draws the end-of-match record line and win ratio with one bitmap font.
 * Both layouts work leftwards from the right edge, x + width, using measured text widths, and the
 * drawing functions then place each part where the layout says. The font is looked up again on
 * each call, and without one widths are 0 and nothing is drawn. The shared state is the record
 * column, which laying out a record line overwrites, and the font's draw scale.
 */
#include "menus/vs_record_text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/system_text.h"
#include "gfx/bmfont.h"
#include "scene/system_strings.h"

namespace menus {
namespace {

constexpr uint32_t kRecordCountCap = 999999;
constexpr int32_t kRecordShownCap = 9999;
constexpr int32_t kRecordUnitGap = 8;

int32_t g_record_column = 0;

gfx::CBMFont* RecordFont() { return gfx::GetBMFont(-1); }

int32_t RecordTextWidth(const char* text) {
  gfx::CBMFont* font = RecordFont();
  return font != nullptr ? static_cast<int32_t>(font->GetTextWidth(text)) : 0;
}

int32_t RecordDrawText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority) {
  gfx::CBMFont* font = RecordFont();
  if (font == nullptr) return 0;
  font->DrawText(nullptr, x, y, text, colour, priority);
  return static_cast<int32_t>(font->GetTextWidth(text));
}

// Every line starts and ends at 100 %: a screen may have left the font
// scaled.
void RecordFullScale() {
  if (gfx::CBMFont* font = RecordFont()) font->draw_scale_x = font->draw_scale_y = 100;
}

// A negative count becomes 0 and anything above 9999 becomes 9999, so the digits take at most four
// places.
int32_t RecordCap(int32_t n) { return std::clamp(n, 0, kRecordShownCap); }

// The word's place depends on the measured width of the number just drawn: a number 30 wide at x =
// 100 puts the word at 138. The gap is part of the answered width even when no font is there.
int32_t RecordDrawCountWithWord(int32_t x, int32_t y, int32_t n, const char* word, uint32_t colour, int32_t priority) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", n);
  const int32_t w = RecordDrawText(x, y, number, colour, priority);
  return w + kRecordUnitGap + RecordDrawText(x + w + kRecordUnitGap, y, word, colour, priority);
}

}  // namespace

// Looks through the system strings from id 0 on each call and stops at the first matching key. If
// that id has no text, the answer is "" and the search does not go on, so callers can measure and
// draw the result without a null check.
const char* VsText(const char* key) {
  for (uint32_t id = 0; id < scene::kSystemStringCount; ++id) {
    const char* name = scene::SystemStringKeyName(id);
    if (name != nullptr && std::strcmp(name, key) == 0) {
      const char* text = core::GetSystemText(id);
      return text != nullptr ? text : "";
    }
  }
  return "";
}

uint32_t VsRecord_ClampCount(uint32_t n) { return n < 1000000u ? n : kRecordCountCap; }

int32_t VsRecord_NumberWidth(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", VsRecord_ClampCount(n));
  return RecordTextWidth(text);
}

int32_t VsRecord_WinsWidth(uint32_t n) { return VsRecord_NumberWidth(n) + kRecordUnitGap + RecordTextWidth(VsText("VS_WIN_SHORT")); }
int32_t VsRecord_LossesWidth(uint32_t n) {
  return VsRecord_NumberWidth(n) + kRecordUnitGap + RecordTextWidth(VsText("VS_LOSE_SHORT"));
}

int32_t VsRecord_DrawWins(int32_t x, int32_t y, int32_t n, uint32_t colour, int32_t priority) {
  return RecordDrawCountWithWord(x, y, n, VsText("VS_WIN_SHORT"), colour, priority);
}
int32_t VsRecord_DrawLosses(int32_t x, int32_t y, int32_t n, uint32_t colour, int32_t priority) {
  return RecordDrawCountWithWord(x, y, n, VsText("VS_LOSE_SHORT"), colour, priority);
}

void VsRecord_SetColumn(int32_t a, int32_t b) { g_record_column = std::max(a, b); }
int32_t VsRecord_Column() { return g_record_column; }

// Both blocks are measured with the same cap that VsRecord_DrawBlocks applies when drawing; were
// the two to differ, the blocks would no longer end where they should.
VsRecordLineLayout VsRecord_LayoutLine(int32_t x, int32_t width, int32_t wins, int32_t losses) {
  wins = RecordCap(wins);
  losses = RecordCap(losses);
  VsRecord_SetColumn(wins, losses);
  const uint32_t column = static_cast<uint32_t>(g_record_column);
  // c is where the wins block ends, leaving room for the widest losses block and a gap. With x =
  // 0, width = 400 and a column block 60 wide, c is 332, and a wins block 50 wide starts at 282.
  const int32_t c = x + width - kRecordUnitGap - VsRecord_LossesWidth(column);
  VsRecordLineLayout out;
  out.wins_x = c - VsRecord_WinsWidth(static_cast<uint32_t>(wins));
  // The column width cancels out, so the losses block ends at x + width. In the same example a
  // losses block 40 wide starts at 332 + 60 - 40 + 8 = 360 and ends at 400.
  out.losses_x = c + VsRecord_LossesWidth(column) - VsRecord_LossesWidth(static_cast<uint32_t>(losses)) + kRecordUnitGap;
  return out;
}

void VsRecord_DrawBlocks(int32_t x, int32_t y, int32_t width, int32_t wins, int32_t losses, uint32_t colour,
                         int32_t priority) {
  RecordFullScale();
  const VsRecordLineLayout at = VsRecord_LayoutLine(x, width, wins, losses);
  VsRecord_DrawWins(at.wins_x, y, RecordCap(wins), colour, priority);
  VsRecord_DrawLosses(at.losses_x, y, RecordCap(losses), colour, priority);
  RecordFullScale();
}

void VsRecord_DrawLine(int32_t x, int32_t y, int32_t width, int32_t wins, int32_t losses, uint32_t colour,
                       int32_t priority) {
  // The label is drawn before VsRecord_DrawBlocks resets the scale, so it needs a reset of its
  // own.
  RecordFullScale();
  RecordDrawText(x, y, VsText("VS_FIGHT_RECORD"), colour, priority);
  VsRecord_DrawBlocks(x, y, width, wins, losses, colour, priority);
}

uint64_t VsRecord_RatioPercent(uint32_t total, uint32_t wins) {
  if (total == 0) return 0;
  // Both divisions round down: 2 wins of 3 give 20000 / 3 = 6666, then 66. The product needs 64
  // bits, since it passes the 32-bit range from 429,497 wins on.
  return (static_cast<uint64_t>(wins) * 10000u / total) / 100u;
}

void VsRecord_FormatRatio(char* out, size_t size, uint32_t total, uint32_t wins) {
  std::snprintf(out, size, "%" PRIu64, VsRecord_RatioPercent(total, wins));
}

int32_t VsRecord_RatioWidth(const char* text) {
  return RecordTextWidth(text) + kRecordUnitGap + RecordTextWidth(VsText("CARD_WINRATE_PERCENT"));
}

namespace {
// The percentage comes from the full counts and only the bracketed numbers are capped, so 15000
// wins of 20000 still give 75 beside "(9999/9999)".
void RecordRatioTexts(uint32_t total, uint32_t wins, char number[32], char counts[32]) {
  VsRecord_FormatRatio(number, 32, total, wins);
  std::snprintf(counts, 32, "(%u/%u)", std::min<uint32_t>(wins, kRecordShownCap), std::min<uint32_t>(total, kRecordShownCap));
}
}  // namespace

VsRecordRatioLayout VsRecord_LayoutRatio(int32_t x, int32_t width, uint32_t total, uint32_t wins) {
  char number[32], counts[32];
  RecordRatioTexts(total, wins, number, counts);
  VsRecordRatioLayout out;
  out.counts_x = x + width - RecordTextWidth(counts);
  // The percent word ends exactly where the counts begin. With x + width = 400 and widths of 90
  // for the counts, 30 for the number and 20 for the word, counts_x is 310, number_x is 252 and
  // word_x is 290.
  out.number_x = out.counts_x - RecordTextWidth(number) - RecordTextWidth(VsText("CARD_WINRATE_PERCENT")) - kRecordUnitGap;
  out.word_x = out.number_x + RecordTextWidth(number) + kRecordUnitGap;
  return out;
}

void VsRecord_DrawRatio(int32_t x, int32_t y, int32_t width, uint32_t total, uint32_t wins, uint32_t colour,
                        int32_t priority) {
  RecordFullScale();
  char number[32], counts[32];
  RecordRatioTexts(total, wins, number, counts);
  const VsRecordRatioLayout at = VsRecord_LayoutRatio(x, width, total, wins);
  RecordDrawText(at.number_x, y, number, colour, priority);
  RecordDrawText(at.word_x, y, VsText("CARD_WINRATE_PERCENT"), colour, priority);
  RecordDrawText(at.counts_x, y, counts, colour, priority);
  RecordFullScale();
}

}  // namespace menus

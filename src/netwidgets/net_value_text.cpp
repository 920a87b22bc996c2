/*
 * Turns counts, rates, times and win records into text and draws or measures them through one
 * shared NetworkText. Values are clamped before formatting, and a measuring method repeats the
 * clamp of its drawing partner so that aligned text lands where it was measured. Number methods
 * switch digit grouping in the shared state and leave it off after a grouped call. The widths
 * returned by the drawing methods let a caller or a composite line place the next piece.
 */
#include "netwidgets/net_value_text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "netwidgets/net_resources.h"
#include "netwidgets/net_tuning.h"

namespace netwidgets {

namespace {

constexpr int32_t kRecordCap = 9999;
// The first frame count that is too large: 100 minutes at 60 frames a second is 360000.
constexpr int32_t kTimeCapFrames = 360001;
constexpr int32_t kRecordGap = 8;

int32_t Clamp9999(int32_t v) { return std::clamp(v, 0, kRecordCap); }

}  // namespace

void FormatPercent(char* dst, size_t size, uint32_t total, uint32_t part) {
  uint64_t rate = 0;
  // Truncated, not rounded: 2 of 3 gives 20000 / 3 = 6666, then 66. The product is taken in 64
  // bits because in 32 it would overflow for a part above 429496. A part larger than the total is
  // held at 100, and a zero total leaves 0.
  if (total != 0) rate = std::min<uint64_t>(static_cast<uint64_t>(part) * 10000u / total / 100u, 100u);
  std::snprintf(dst, size, "%" PRIu64, rate);
}

void FormatNetTime(char* dst, size_t size, int32_t frames) {
  // Zero and negative counts share the placeholder with times that are too long, so a caller
  // cannot show a time of zero.
  if (frames <= 0 || frames >= kTimeCapFrames) {
    std::snprintf(dst, size, "99:59:99");
    return;
  }
  // Minutes, seconds and hundredths at 60 frames a second: 3725 frames are 1 minute, 2 seconds and
  // 5 frames, and 5 * 100 / 60 = 8, giving 01:02:08.
  std::snprintf(dst, size, "%02d:%02d:%02d", frames / 3600, frames % 3600 / 60, frames % 60 * 100 / 60);
}

void FormatPaddedCount(char* dst, size_t size, int32_t value) {
  if (size == 0) return;
  dst[0] = '\0';
  if (value < 0) {
    std::snprintf(dst, size, "-,---");
    return;
  }
  char plain[16];
  std::snprintf(plain, sizeof plain, "%d", value);
  char grouped[24];
  FormatDigitGrouping(grouped, sizeof grouped, plain, true);
  const size_t len = std::strlen(grouped);
  // Text that does not fit with its terminator is dropped whole, never cut: dst stays the empty
  // string set above.
  if (len + 1 > size) return;
  // Five is the width of the "-,---" placeholder, so short counts line up with it: 42 becomes
  // three spaces and 42. Longer text widens the field and gets no padding.
  const size_t field = std::max<size_t>(len, 5);
  if (field + 1 > size) {
    // No room for the leading spaces: the grouped text alone (it fits, as
    // checked above).
    std::memcpy(dst, grouped, len + 1);
    return;
  }
  std::memset(dst, ' ', field - len);
  std::memcpy(dst + (field - len), grouped, len + 1);
}

int64_t ClampBigCount(int64_t v) { return std::clamp<int64_t>(v, 0, kMaxCount64); }

const char* NetValueText::Label(int32_t k) const {
  // An index outside the labels gives an empty string, so callers need no check of their own.
  return k >= 0 && k < kNetValueLabelCount ? resources_.ValueLabels()[static_cast<size_t>(k)].c_str() : "";
}

// An ungrouped call does not force grouping off: it measures with whatever the state holds, such
// as grouping marked by an applied style.
int32_t NetValueText::NumberWidth(const char* text, bool grouped) {
  const bool before = text_.State().digitGrouping;
  if (grouped) text_.State().digitGrouping = true;
  const int32_t w = text_.GetNetworkTextWidthScaled(text);
  // Grouping is switched off after a grouped call, not put back.
  if (grouped) text_.State().digitGrouping = false;
  else text_.State().digitGrouping = before;
  return w;
}

int32_t NetValueText::DrawNumber(int32_t x, int32_t y, const char* text, bool grouped, int32_t layer) {
  if (grouped) text_.State().digitGrouping = true;
  text_.DrawNetworkTextScaled(x, y, text, layer);
  // Measured before grouping is switched off, so the width includes the separators just drawn.
  const int32_t w = text_.GetNetworkTextWidthScaled(text);
  if (grouped) text_.State().digitGrouping = false;
  return w;
}

int32_t NetValueText::DrawLabelAt(int32_t x, int32_t y, int32_t label, int32_t layer) {
  return text_.DrawNetworkText(x, y, Label(label), layer);
}

int32_t NetValueText::GetSmallCountWidth(uint32_t count) {
  char t[16];
  // The clamp must stay the same as in DrawSmallCount, or right-aligned and centred counts would
  // be placed by the width of another number.
  std::snprintf(t, sizeof t, "%u", ClampTo999(count));
  return NumberWidth(t, false);
}

int32_t NetValueText::GetCountWidth(uint32_t count) {
  char t[16];
  std::snprintf(t, sizeof t, "%u", ClampTo999999(count));
  return NumberWidth(t, true);
}

int32_t NetValueText::DrawCountTextCapped999(int32_t right_x, int32_t y, uint32_t count, int32_t layer) {
  const int32_t w = GetSmallCountWidth(count);
  return DrawSmallCount(right_x - w, y, count, layer);
}

int32_t NetValueText::DrawSmallCount(int32_t x, int32_t y, uint32_t count, int32_t layer) {
  char t[16];
  std::snprintf(t, sizeof t, "%u", ClampTo999(count));
  return DrawNumber(x, y, t, false, layer);
}

int32_t NetValueText::DrawCountCenteredMax999(int32_t x, int32_t y, uint32_t count, int32_t layer) {
  // The half width is truncated, so a count 31 wide starts 15 to the left of x.
  return DrawSmallCount(x - GetSmallCountWidth(count) / 2, y, count, layer);
}

int32_t NetValueText::DrawCount(int32_t x, int32_t y, uint32_t count, int32_t layer) {
  char t[16];
  std::snprintf(t, sizeof t, "%u", ClampTo999999(count));
  return DrawNumber(x, y, t, true, layer);
}

int32_t NetValueText::DrawCountCentered(int32_t x, int32_t y, uint32_t count, int32_t layer) {
  return DrawCount(x - GetCountWidth(count) / 2, y, count, layer);
}

int32_t NetValueText::GetBigCountTextWidth(int64_t total) {
  char t[24];
  std::snprintf(t, sizeof t, "%" PRId64, ClampBigCount(total));
  return NumberWidth(t, false);
}

int32_t NetValueText::DrawBigCountText(int32_t x, int32_t y, int64_t total) {
  char t[24];
  // The clamp keeps the value within 0 and eleven digits, which the buffer holds with room to
  // spare. No grouping is requested here, unlike in the counts up to 999999.
  std::snprintf(t, sizeof t, "%" PRId64, ClampBigCount(total));
  return DrawNumber(x, y, t, false, kNetValueLayer);
}

int32_t NetValueText::Get8DigitWidth(int32_t value) {
  char t[16];
  std::snprintf(t, sizeof t, "%d", ClampTo99999999(value));
  // Width depends on the font, so slot 0 is forced here as in Draw8Digit. It also stays in effect
  // afterwards: a number font set by a style does not survive this call.
  text_.State().numberFont = 0;
  const int32_t w = NumberWidth(t, true);
  text_.State().numberFont = 0;
  return w;
}

int32_t NetValueText::Draw8Digit(int32_t x, int32_t y, int32_t value, int32_t layer) {
  char t[16];
  std::snprintf(t, sizeof t, "%d", ClampTo99999999(value));
  text_.State().numberFont = 0;
  const int32_t w = DrawNumber(x, y, t, true, layer);
  text_.State().numberFont = 0;
  return w;
}

int32_t NetValueText::DrawNumberRightAligned8Digit(int32_t right_x, int32_t y, int32_t value, int32_t layer) {
  // Both calls clamp the value and use font slot 0 with grouping, so the number ends at right_x
  // even when it was capped.
  return Draw8Digit(right_x - Get8DigitWidth(value), y, value, layer);
}

int32_t NetValueText::DrawCountWithLabel999(int32_t x, int32_t y, uint32_t count, int32_t layer) {
  const int32_t w = DrawSmallCount(x, y, count, layer);
  // The returned width covers number, gap and label: a number 30 wide puts the label at x + 45 and
  // returns 45 plus the label's width.
  return w + 15 + DrawLabelAt(x + w + 15, y, 7, layer);
}

int32_t NetValueText::DrawCountMax999999(int32_t x, int32_t y, uint32_t count, int32_t gap, int32_t layer) {
  const int32_t w = DrawCount(x, y, count, layer);
  return w + gap + DrawLabelAt(x + w + gap, y, 0, layer);
}

int32_t NetValueText::DrawCountLabel1(int32_t x, int32_t y, uint32_t count, int32_t layer) {
  const int32_t w = DrawCount(x, y, count, layer);
  return w + 8 + DrawLabelAt(x + w + 8, y, 1, layer);
}

int32_t NetValueText::DrawCountLabel2(int32_t x, int32_t y, uint32_t count, int32_t layer) {
  const int32_t w = DrawCount(x, y, count, layer);
  return w + 8 + DrawLabelAt(x + w + 8, y, 2, layer);
}

int32_t NetValueText::GetCountLabelWidth(uint32_t count, int32_t label, int32_t gap) {
  // Label 7 goes with the ungrouped count capped at 999, the other labels with the grouped one
  // capped at 999999. DrawCountLabelRightAligned makes the same choice; change both together, or
  // the line no longer ends at right_x.
  const int32_t w = label == 7 ? GetSmallCountWidth(count) : GetCountWidth(count);
  return w + gap + text_.GetNetworkTextWidth(Label(label));
}

int32_t NetValueText::DrawCountLabelRightAligned(int32_t right_x, int32_t y, uint32_t count, int32_t label,
                                                 int32_t gap, int32_t layer) {
  const int32_t x = right_x - GetCountLabelWidth(count, label, gap);
  const int32_t w = label == 7 ? DrawSmallCount(x, y, count, layer) : DrawCount(x, y, count, layer);
  return w + gap + DrawLabelAt(x + w + gap, y, label, layer);
}

int32_t NetValueText::GetPercentWidth(uint32_t total, uint32_t part) {
  // Eight bytes are enough, as FormatPercent yields at most "100".
  char t[8];
  FormatPercent(t, sizeof t, total, part);
  return NumberWidth(t, false);
}

int32_t NetValueText::DrawPercentWithLabel(int32_t x, int32_t y, uint32_t total, uint32_t part, int32_t gap,
                                           int32_t layer) {
  char t[8];
  FormatPercent(t, sizeof t, total, part);
  const int32_t w = DrawNumber(x, y, t, false, layer);
  return w + gap + DrawLabelAt(x + w + gap, y, rateLabel_, layer);
}

int32_t NetValueText::GetPercentWithLabelWidth(uint32_t total, uint32_t part, int32_t gap) {
  return GetPercentWidth(total, part) + gap + text_.GetNetworkTextWidth(Label(rateLabel_));
}

int32_t NetValueText::DrawPercentLabel(int32_t x, int32_t y, uint32_t total, uint32_t part, int32_t layer) {
  // The gap of 8 is passed to both the measuring and the drawing call; if they differed, the line
  // would sit off centre.
  return DrawPercentWithLabel(x - GetPercentWithLabelWidth(total, part, 8) / 2, y, total, part, 8, layer);
}

int32_t NetValueText::DrawWinRecordLine(int32_t x, int32_t y, int32_t matches, int32_t wins, int32_t gap,
                                        int32_t layer) {
  char rate[8], w[16], m[16];
  // Negative counts are raised to 0 before the cast, as -1 would otherwise become 4294967295. The
  // rate uses the counts before the cap of 9999, so it stays right for long records: 15000 wins in
  // 20000 matches show 75, though both counts read 9999.
  FormatPercent(rate, sizeof rate, static_cast<uint32_t>(std::max(matches, 0)), static_cast<uint32_t>(std::max(wins, 0)));
  std::snprintf(w, sizeof w, "%d", Clamp9999(wins));
  std::snprintf(m, sizeof m, "%d", Clamp9999(matches));
  // The pen moves by the width each piece returns, so the order of these steps is the order on
  // screen: rate, label 3, label 9, wins, label 8, matches, label 10.
  int32_t pen = x;
  pen += DrawNumber(pen, y, rate, false, layer);
  pen += gap;
  pen += DrawLabelAt(pen, y, 3, layer);
  pen += gap;
  pen += DrawLabelAt(pen, y, 9, layer);
  pen += DrawNumber(pen, y, w, false, layer);
  pen += DrawLabelAt(pen, y, 8, layer);
  pen += DrawNumber(pen, y, m, false, layer);
  pen += DrawLabelAt(pen, y, 10, layer);
  // The first gap is not counted.
  return pen - x - gap;
}

int32_t NetValueText::MeasureWinRecordLineWidth(int32_t matches, int32_t wins) {
  char w[16], m[16];
  // Capped as in DrawWinRecordLine, while the rate below again takes the uncapped counts.
  std::snprintf(w, sizeof w, "%d", Clamp9999(wins));
  std::snprintf(m, sizeof m, "%d", Clamp9999(matches));
  return GetPercentWidth(static_cast<uint32_t>(std::max(matches, 0)), static_cast<uint32_t>(std::max(wins, 0))) +
         text_.GetNetworkTextWidth(Label(rateLabel_)) + text_.GetNetworkTextWidth(Label(9)) + NumberWidth(w, false) +
         text_.GetNetworkTextWidth(Label(8)) + NumberWidth(m, true) + text_.GetNetworkTextWidth(Label(10)) +
         kRecordGap;
}

int32_t NetValueText::GetTimeTextWidth(int32_t frames) {
  char t[16];
  // A frame count outside the accepted range is measured as the 99:59:99 that DrawTimeText would
  // show for it.
  FormatNetTime(t, sizeof t, frames);
  return NumberWidth(t, false);
}

int32_t NetValueText::DrawTimeText(int32_t x, int32_t y, int32_t frames) {
  char t[16];
  FormatNetTime(t, sizeof t, frames);
  return DrawNumber(x, y, t, false, kNetValueLayer);
}

int32_t NetValueText::GetDateTimeTextWidth(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
  char d[24], t[16];
  std::snprintf(d, sizeof d, "%04d/%02d/%02d", year, month, day);
  std::snprintf(t, sizeof t, "%02d:%02d", hour, minute);
  // Date and time are measured as two texts with 8 between them, because DrawDateTimeText draws
  // them that way; the formats and the gap must match there.
  return text_.GetNetworkTextWidth(d) + text_.GetNetworkTextWidth(t) + 8;
}

int32_t NetValueText::DrawDateTimeText(int32_t x, int32_t y, int32_t year, int32_t month, int32_t day, int32_t hour,
                                       int32_t minute) {
  char d[24], t[16];
  std::snprintf(d, sizeof d, "%04d/%02d/%02d", year, month, day);
  std::snprintf(t, sizeof t, "%02d:%02d", hour, minute);
  const int32_t dw = text_.DrawNetworkText(x, y, d, kNetValueLayer);
  // Returns only what the time's draw returns, without the date or the gap; GetDateTimeTextWidth
  // gives the whole line.
  return text_.DrawNetworkText(x + dw + 8, y, t, kNetValueLayer);
}

int32_t NetValueText::GetExtraLabelWidth() {
  // The label gap is shared state that affects later text, so it is set just for this measurement
  // and then goes to 0, not to its earlier value.
  text_.State().labelGap = 8;
  const int32_t w = text_.GetNetworkTextWidthScaled(resources_.ExtraValueLabel().c_str()) + 8 +
                    text_.GetNetworkTextWidth(Label(3));
  text_.State().labelGap = 0;
  return w;
}

}  // namespace netwidgets

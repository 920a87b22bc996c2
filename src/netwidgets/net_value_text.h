// Value text widgets of the network menus (namespace netwidgets): one value
// turned into text with a fixed format and clamp (counts, rates, points,
// times, dates), placed left, right or centred, with its label, returning
// the width drawn so that the caller can lay out the next item. Numbers go
// through the number text, labels through the main text of `NetworkText`;
// the labels are the resource set's, assigned by its CSV step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "netwidgets/net_text.h"

namespace netwidgets {

class CNetworkMenuResourceData;

// part x 100 / total (64-bit, rounded down, capped at 100; 0 for total 0).
void FormatPercent(char* dst, size_t size, uint32_t total, uint32_t part);
// "%02d:%02d:%02d" minutes, seconds, hundredths of a frame count; 0 and
// 360001 frames or more show 99:59:99 (0: no time recorded).
void FormatNetTime(char* dst, size_t size, int32_t frames);
// A count right-aligned in a field of at least 5 characters, grouped;
// "-,---" for a negative value; empty when the grouped text does not fit.
void FormatPaddedCount(char* dst, size_t size, int32_t value);
// The 64-bit total clamped to 0 .. 99,999,999,999.
int64_t ClampBigCount(int64_t v);

inline constexpr int32_t kNetValueLayer = 109;

class NetValueText {
 public:
  NetValueText(NetworkText& text, const CNetworkMenuResourceData& resources) : text_(text), resources_(resources) {}

  // Label k (0..10), or "" outside.
  const char* Label(int32_t k) const;
  // The label that follows a rate (3 at start).
  void SetRateLabelIndex(int32_t k) { rateLabel_ = k; }

  // Counts: small (999) right-aligned at x or centred; grouped (999999) at
  // x or centred; the 64-bit total; the signed 8-digit value (right-aligned
  // form ends at x).
  int32_t DrawCountTextCapped999(int32_t right_x, int32_t y, uint32_t count, int32_t layer);
  int32_t DrawSmallCount(int32_t x, int32_t y, uint32_t count, int32_t layer);
  int32_t DrawCountCenteredMax999(int32_t x, int32_t y, uint32_t count, int32_t layer);
  int32_t DrawCount(int32_t x, int32_t y, uint32_t count, int32_t layer);
  int32_t DrawCountCentered(int32_t x, int32_t y, uint32_t count, int32_t layer);
  int32_t GetSmallCountWidth(uint32_t count);
  int32_t GetCountWidth(uint32_t count);
  int32_t GetBigCountTextWidth(int64_t total);
  int32_t DrawBigCountText(int32_t x, int32_t y, int64_t total);
  int32_t Get8DigitWidth(int32_t value);
  int32_t Draw8Digit(int32_t x, int32_t y, int32_t value, int32_t layer);
  int32_t DrawNumberRightAligned8Digit(int32_t right_x, int32_t y, int32_t value, int32_t layer);

  // A count then its label at count width + gap: small count with label 7
  // (gap 15), grouped count with label 0 (gap given), 1 or 2 (gap 8).
  int32_t DrawCountWithLabel999(int32_t x, int32_t y, uint32_t count, int32_t layer);
  int32_t DrawCountMax999999(int32_t x, int32_t y, uint32_t count, int32_t gap, int32_t layer);
  int32_t DrawCountLabel1(int32_t x, int32_t y, uint32_t count, int32_t layer);
  int32_t DrawCountLabel2(int32_t x, int32_t y, uint32_t count, int32_t layer);
  int32_t GetCountLabelWidth(uint32_t count, int32_t label, int32_t gap);
  // The same ending at x.
  int32_t DrawCountLabelRightAligned(int32_t right_x, int32_t y, uint32_t count, int32_t label, int32_t gap,
                                     int32_t layer);

  // Rates.
  int32_t GetPercentWidth(uint32_t total, uint32_t part);
  int32_t DrawPercentWithLabel(int32_t x, int32_t y, uint32_t total, uint32_t part, int32_t gap, int32_t layer);
  int32_t GetPercentWithLabelWidth(uint32_t total, uint32_t part, int32_t gap);
  int32_t DrawPercentLabel(int32_t x, int32_t y, uint32_t total, uint32_t part, int32_t layer);

  // "rate  label  label9 wins label8 matches label10" (counts to 9999).
  int32_t DrawWinRecordLine(int32_t x, int32_t y, int32_t matches, int32_t wins, int32_t gap, int32_t layer);
  int32_t MeasureWinRecordLineWidth(int32_t matches, int32_t wins);

  // Times and dates (layer 109).
  int32_t GetTimeTextWidth(int32_t frames);
  int32_t DrawTimeText(int32_t x, int32_t y, int32_t frames);
  int32_t GetDateTimeTextWidth(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
  // The date at x, the time 8 after it; returns the time's width.
  int32_t DrawDateTimeText(int32_t x, int32_t y, int32_t year, int32_t month, int32_t day, int32_t hour,
                           int32_t minute);

  // The extra label's width with label 3 after it (gap 8).
  int32_t GetExtraLabelWidth();

 private:
  int32_t NumberWidth(const char* text, bool grouped);
  int32_t DrawNumber(int32_t x, int32_t y, const char* text, bool grouped, int32_t layer);
  int32_t DrawLabelAt(int32_t x, int32_t y, int32_t label, int32_t layer);

  NetworkText& text_;
  const CNetworkMenuResourceData& resources_;
  int32_t rateLabel_ = 3;
};

}  // namespace netwidgets

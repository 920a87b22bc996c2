#include "core/rank_points.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace core {

namespace {

constexpr int32_t kGradePoints = 60000;
constexpr int32_t kGradeMax = 38;
constexpr int32_t kGapMax = 32;
// Below this grade a win gains a fixed base and a loss gains a fifth of it.
constexpr int32_t kFirstTableGrade = 6;
constexpr int32_t kLowBase = 60000 / 5;

// From grade 6 on, a row per grade (the last row for every grade above):
// the count that sets the base gain and the divisor that sets the loss.
struct GainRow {
  int32_t count;
  int32_t divisor;
};
constexpr GainRow kGainRows[32] = {
    {6, 700},  {7, 650},  {8, 600},  {8, 550},  {9, 400},  {10, 350}, {10, 300}, {11, 300},
    {12, 300}, {14, 300}, {15, 200}, {16, 200}, {16, 195}, {16, 190}, {16, 180}, {16, 180},
    {17, 170}, {17, 150}, {18, 150}, {19, 150}, {20, 150}, {25, 120}, {26, 116}, {27, 112},
    {28, 108}, {29, 104}, {30, 102}, {32, 102}, {34, 101}, {36, 101}, {38, 101}, {50, 100},
};

const GainRow& RowOf(int32_t grade) { return kGainRows[std::min(grade - kFirstTableGrade, 31)]; }
int32_t TableBase(int32_t grade) { return 6000000 / (RowOf(grade).count * 100); }

// A base scaled by the grade gap: less against a lower grade (never below a
// 32nd), more against a higher one.
int32_t Scaled(int32_t base, int32_t sign, int32_t gap) {
  if (sign > 0) return base * std::max(kGapMax - gap, 1) / kGapMax;
  if (sign < 0) return base + gap * base / kGapMax;
  return base;
}

int32_t Clamp(int64_t rating) { return static_cast<int32_t>(std::clamp<int64_t>(rating, 0, kRankPointsMax)); }

}  // namespace

void NetResultRecord_Clear(NetResultRecord* record) {
  if (record == nullptr) return;
  record->count = 0;
  std::fill(std::begin(record->values), std::end(record->values), 0);
}

int32_t RankPoints_Grade(int32_t rating) { return std::clamp(rating / kGradePoints, 0, kGradeMax); }

void NetResult_CalcRankPoints(NetResultRecord* record) {
  if (record == nullptr) return;
  int32_t* v = record->values;
  const int32_t rating[2] = {v[0], v[1]};
  const int32_t result[2] = {v[2], v[3]};
  const int32_t no_loss[2] = {v[4], v[5]};
  v[6] = rating[0];
  v[7] = rating[1];
  if (result[0] < 0 || result[1] < 0 || result[0] + result[1] < 1 || result[0] == result[1]) return;
  const int32_t w = result[0] > result[1] ? 0 : 1;
  const int32_t l = 1 - w;
  const int32_t gw = RankPoints_Grade(rating[w]);
  const int32_t gl = RankPoints_Grade(rating[l]);
  const int32_t gap = std::min(std::abs(gw - gl), kGapMax);
  const int32_t gw_sign = gw > gl ? 1 : gw < gl ? -1 : 0;

  int32_t gain = 0;
  if (gw < kFirstTableGrade) {
    gain = kLowBase + gap * kLowBase / kGapMax;
  } else {
    gain = Scaled(TableBase(gw), gw_sign, gap);
  }

  int32_t change = 0;
  if (gl < kFirstTableGrade) {
    change = (kLowBase + gap * kLowBase / kGapMax) * 100 / 500;
  } else {
    // A winner rated below its own best character is judged by that best.
    int32_t sign = gw_sign;
    int32_t d = gap;
    if (record->count > 0) {
      const int32_t gr = RankPoints_Grade(record->count);
      if (gw < gr) {
        sign = gr > gl ? 1 : gr < gl ? -1 : 0;
        d = std::min(std::abs(gr - gl), kGapMax);
      }
    }
    change = -(Scaled(TableBase(gl), sign, d) * 100) / RowOf(gl).divisor;
    if (no_loss[w] != 0) change = 0;
  }
  v[6 + w] = Clamp(static_cast<int64_t>(rating[w]) + gain);
  v[6 + l] = Clamp(static_cast<int64_t>(rating[l]) + change);
}

}  // namespace core

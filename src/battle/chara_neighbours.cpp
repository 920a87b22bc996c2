#include "battle/chara_neighbours.h"

#include <algorithm>

void CBtlSpGauge::Reset() {
  const int32_t limit = value_limit;
  *this = CBtlSpGauge{};
  value_limit = limit;
  words[kMax] = limit;
  words[kRate] = 100;
}

int32_t CBtlSpGauge::AddValue(int32_t amount, int32_t kind, bool scaled) {
  const int32_t before = words[kValue];
  if (amount == -2) {
    words[kSecondary] += words[kPending];
    words[kPending] = 0;
    return 0;
  }
  if (amount == -1) amount = words[kMax];
  if (kind == 0) {
    if (words[kState] == 1) return 0;
    int64_t a = amount;
    if (scaled && words[kRate] != 100) a = a * words[kRate] / 100;
    const int64_t v = std::clamp<int64_t>(int64_t{before} + a, 0, words[kMax]);
    words[kValue] = static_cast<int32_t>(v);
  } else {
    const int64_t v = std::clamp<int64_t>(int64_t{before} - amount, 0, words[kMax]);
    words[kValue] = static_cast<int32_t>(v);
  }
  return words[kValue] - before;
}


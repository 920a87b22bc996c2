/*
 * Holds the starting values and stepping rules of two independent states. A gauge changes its
 * value between 0 and its maximum and reports the real change; an aura stays idle while its type
 * is -1 and otherwise derives colour and power from its step count.
 */
#include "battle/chara_neighbours.h"

#include <algorithm>
#include <cmath>

void CBtlSpGauge::Reset() {
  // Saved first because the assignment below wipes every field, and the maximum is rebuilt from
  // it.
  const int32_t limit = value_limit;
  *this = CBtlSpGauge{};
  value_limit = limit;
  words[kMax] = limit;
  words[kRate] = 100;
}

// An amount of -2 moves pending into secondary and -1 stands for the maximum; a kind other than 0
// subtracts, unscaled. The return is the change after clamping: at 9900 of 10000, adding 200
// scaled at rate 150 asks for 300 and returns 100.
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


void PcAuraEffect::Reset() {
  count = 0;
  type = -1;
  blend = 0;
  time = 0;
  delay = 60;
  power = 1.0f;
  for (float* c : {colour, colour_b, chara_colour}) {
    c[0] = 1.0f;
    c[1] = c[2] = c[3] = 0.0f;
  }
  current_power = 1.0f;
  current_colour = 0xFF000000u;
  priority = 349;
  priority_type = 0;
  target_index = 0;
  // Not among the values a glow starts from, but a pulse left over from an
  // earlier glow would be saved with the battle and differ from a fresh one.
  pulse = 0.0f;
}

void PcAuraEffect_Update(PcAuraEffect* aura) {
  if (aura == nullptr || aura->type == -1) return;
  if (aura->time > 0 && aura->count >= aura->time) {
    aura->type = -1;
    return;
  }
  const int32_t delay = aura->delay > 0 ? aura->delay : 60;
  // A triangle from 1 down to 0 and back over delay + 1 frames.
  const float e = std::fabs(2.0f * static_cast<float>(aura->count % (delay + 1)) / static_cast<float>(delay) - 1.0f);
  aura->current_power = aura->type == 1 || aura->type == 3 ? aura->power * e : aura->power;
  uint32_t argb = 0;
  for (int i = 1; i <= 3; ++i) {
    const auto from = static_cast<int32_t>(aura->colour[i] * 255.0f);
    const auto to = static_cast<int32_t>(aura->colour_b[i] * 255.0f);
    // colour_b applies in full at e = 1 and colour at e = 0; with delay 60 that is counts 0 and
    // 30.
    const int32_t c = std::clamp(from - static_cast<int32_t>(static_cast<float>(from - to) * e), 0, 255);
    argb |= static_cast<uint32_t>(c) << (8 * (3 - i));
  }
  const float alpha = ((aura->colour_b[0] - aura->colour[0]) * e + aura->colour[0]) * 255.0f;
  argb |= static_cast<uint32_t>(std::clamp(static_cast<int32_t>(alpha), 0, 255)) << 24;
  aura->current_colour = argb;
  aura->pulse = e;
  if (aura->count % 6 == 0 && aura->owner != nullptr) PcAuraEffect_SpawnParticle(aura->owner);
  ++aura->count;
}

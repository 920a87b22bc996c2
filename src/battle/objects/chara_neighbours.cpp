#include "battle/objects/chara_neighbours.h"

#include <algorithm>
#include <cmath>

namespace battle {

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

}  // namespace battle

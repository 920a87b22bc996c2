#include "battle/objects/chara_neighbours.h"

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

}  // namespace battle

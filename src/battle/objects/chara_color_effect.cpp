/*
 * Stores a flash and a tint on a character and turns each into a colour for the current frame. The
 * setters start the total and remaining time at the same value; the remaining time then selects
 * the point on a curve chosen by type. The colour functions scale by that factor, a flash up from
 * black and a tint away from white, so an effect with no time left gives the neutral colour.
 */
#include "battle/objects/chara_color_effect.h"

#include <algorithm>
#include <cmath>

#include "battle/objects/chara_data.h"

namespace battle {

namespace {

// Limits the value instead of letting it wrap: 40000 frames become 32767, not a negative count.
int16_t Frames16(int32_t frames) { return static_cast<int16_t>(std::clamp<int32_t>(frames, -32768, 32767)); }

// |(L mod 31) / 30 x 2 - 1|: one period of 31 frames, 1 at both ends.
float Triangle31(int32_t left) { return std::fabs(static_cast<float>(left % 31) / 30.0f * 2.0f - 1.0f); }
// (L mod 4) / 3 with the remainder's sign taken from L.
float Blink4(int32_t left) { return static_cast<float>(left % 4) / 3.0f; }

uint32_t Channel(uint32_t color, int shift) { return (color >> shift) & 0xFFu; }

}  // namespace

CharaColorEffect Chara_GetFlash(const CHARA_DATA& object) {
  return {object.flash_color, object.flash_time, object.flash_left, object.flash_intime, object.flash_type};
}

CharaColorEffect Chara_GetTint(const CHARA_DATA& object) {
  return {object.color, object.color_time, object.color_left, object.color_intime, object.color_type};
}

void Chara_SetFlash(CHARA_DATA* object, uint32_t color, int32_t type, int32_t time, int32_t fade) {
  if (object == nullptr) return;
  object->flash_color = color;
  object->flash_type = static_cast<uint8_t>(type);
  object->flash_time = object->flash_left = Frames16(time);
  object->flash_intime = Frames16(fade);
}

void Chara_SetTint(CHARA_DATA* object, uint32_t color, int32_t type, int32_t time, int32_t fade) {
  if (object == nullptr) return;
  object->color = color;
  object->color_type = static_cast<uint8_t>(type);
  object->color_time = object->color_left = Frames16(time);
  // The fade is cut to the total time, so the ramp in ColorEffect_TintFactor can finish; a flash
  // keeps its fade as given.
  object->color_intime = Frames16(std::min(fade, time));
}

void Chara_ClearFlash(CHARA_DATA* object) {
  if (object == nullptr) return;
  object->flash_color = 0xFFFFFFFFu;
  // The zero remaining time is what switches the flash off; the colour is not read while it is 0.
  object->flash_time = object->flash_left = object->flash_intime = 0;
  object->flash_type = 0;
}

void Chara_ClearTint(CHARA_DATA* object) {
  if (object == nullptr) return;
  object->color = 0xFFFFFFFFu;
  object->color_time = object->color_left = object->color_intime = 0;
  object->color_type = 0;
}

float ColorEffect_FlashFactor(const CharaColorEffect& flash) {
  const int32_t left = flash.left, total = flash.total, fade = flash.fade;
  if (left == 0) return 0.0f;
  switch (flash.type) {
    case 0:
      // The total is tested on its own because it divides, and a nonzero remaining time does not
      // rule out a total of 0.
      return total == 0 ? 0.0f : static_cast<float>(left) / static_cast<float>(total);
    case 1:
      return Blink4(left);
    case 2:
      return Triangle31(left);
    case 3: {
      if (fade <= 0) return 1.0f;
      // Rises, holds, then falls. With total 20 and fade 5, 18 frames left give 2 / 5 = 0.4, 10
      // left give 1, and 2 left give 0.4 again.
      const int32_t elapsed = total - left;
      if (elapsed < fade) return static_cast<float>(elapsed) / static_cast<float>(fade);
      if (left >= fade) return 1.0f;
      return static_cast<float>(left) / static_cast<float>(fade);
    }
    default:
      return 0.0f;
  }
}

float ColorEffect_TintFactor(const CharaColorEffect& tint) {
  const int32_t left = tint.left, total = tint.total, fade = tint.fade;
  if (left == 0) return 0.0f;
  float c = 0.0f;
  // The ramp climbs from 0 to 1 over the first fade frames and then stays there. With total 20,
  // fade 5 and 18 left it is 0.4, so type 0 returns 0.6 and type 4 returns 0.4. Without a fade it
  // stays 0: type 0 is then at full strength and type 4 has no effect.
  if (fade > 0) c = total - left < fade ? static_cast<float>(total - left) / static_cast<float>(fade) : 1.0f;
  switch (tint.type) {
    case 0:
      return 1.0f - c;
    case 1:
      return Blink4(left);
    case 2:
      return Triangle31(left);
    case 3:
      return 1.0f;
    case 4:
      return c;
    default:
      return 0.0f;
  }
}

uint32_t ColorEffect_FlashColor(const CharaColorEffect& flash) {
  if (flash.left == 0) return 0;
  const float e = ColorEffect_FlashFactor(flash);
  uint32_t out = 0;
  // A script may set a negative time; the blink then has a negative factor,
  // which adds nothing rather than a channel that wraps round.
  for (int shift : {16, 8, 0}) {
    const auto c = static_cast<int32_t>(static_cast<float>(Channel(flash.color, shift)) * e);
    out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
  }
  return out;
}

uint32_t ColorEffect_TintColor(const CharaColorEffect& tint) {
  if (tint.left == 0) return 0xFFFFFFu;
  const float c = ColorEffect_TintFactor(tint);
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    // Works on the distance from white: a channel of 55 at factor 0.5 gives -100, so 155 comes
    // out. A negative blink factor would push the channel above 255, which the clamp below holds
    // at white.
    const float delta = (static_cast<float>(Channel(tint.color, shift)) - 255.0f) * c;
    const int32_t v = 255 + static_cast<int32_t>(delta);
    out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  return out;
}

}  // namespace battle

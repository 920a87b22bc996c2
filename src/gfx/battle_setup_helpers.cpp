/*
 * Fits a sprite's shadow request to one stage light, fading it by distance and tinting its colour
 * through the integer modulate and pack helpers. The result is written into the caller's request,
 * so a second call on the same request tints it again.
 */
#include "gfx/battle_setup_helpers.h"

#include <algorithm>
#include <cmath>

namespace gfx {

void ColorRGB_Modulate(ColorRGB* c, const ColorRGB& o) {
  c->r = o.r * c->r / 255;
  c->g = o.g * c->g / 255;
  c->b = o.b * c->b / 255;
}

uint32_t ColorRGB_ToArgb(const ColorRGB& c, uint32_t alpha) {
  auto ch = [](int32_t v) { return static_cast<uint32_t>(std::min(255, std::max(0, v))); };
  return (alpha & 0xFF) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

int32_t CharaSprite_ApplyStageLight(int32_t index, CharaSpriteRequest* r, int32_t objectX, int32_t objectXOffset,
                                    int32_t battleCameraX, const StageLightSet& set, float* cameraX) {
  if (r == nullptr || r->shadow == nullptr) return 0;
  // A light index the set does not hold draws nothing rather than reading
  // past the table.
  if (index < 0 || index >= set.count || index >= 8) return 0;
  CharaShadowParam& sh = *r->shadow;
  sh.alphaFactor = 1.0f;
  const StageLight& L = set.lights[index];
  const float cam = static_cast<float>(battleCameraX) / 128.0f / 640.0f;
  // A range of 0.001 or less means no distance fade and also keeps the division below from zero.
  // With x 0.75, range 0.5 and a sprite at 0.5, the fade is 1 - 0.25 / 0.5 = 0.5.
  if (L.range > 0.001f) {
    float sx = static_cast<float>(objectX + objectXOffset) / 128.0f / 640.0f;
    if (L.kind == 0) sx -= cam;
    const float fade = 1.0f - std::min(1.0f, std::fabs((L.x - sx) / L.range));
    if (fade < 0.001f) return 0;
    sh.alphaFactor = fade;
  }
  sh.kind = set.shadowKind;
  sh.lightColour[0] = static_cast<int32_t>(L.red * 255.0f);
  sh.lightColour[1] = static_cast<int32_t>(L.green * 255.0f);
  sh.lightColour[2] = static_cast<int32_t>(L.blue * 255.0f);
  ColorRGB c{static_cast<int32_t>((r->colour >> 16) & 0xFF), static_cast<int32_t>((r->colour >> 8) & 0xFF),
             static_cast<int32_t>(r->colour & 0xFF)};
  ColorRGB_Modulate(&c, {sh.lightColour[0], sh.lightColour[1], sh.lightColour[2]});
  // Only the light's own alphaFactor scales this alpha; the distance fade stays apart in the
  // shadow record.
  const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(r->colour >> 24) * L.alphaFactor));
  r->colour = ColorRGB_ToArgb(c, alpha);
  if (cameraX != nullptr) *cameraX = L.kind == 1 ? L.x - cam : L.x;
  return 1;
}

}  // namespace gfx

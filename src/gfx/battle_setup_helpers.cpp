#include "gfx/battle_setup_helpers.h"

#include <algorithm>
#include <cmath>

void ColorRGB_Modulate(ColorRGB* c, const ColorRGB& o) {
  c->r = o.r * c->r / 255;
  c->g = o.g * c->g / 255;
  c->b = o.b * c->b / 255;
}

uint32_t ColorRGB_ToArgb(const ColorRGB& c, uint32_t alpha) {
  auto ch = [](int32_t v) { return static_cast<uint32_t>(std::min(255, std::max(0, v))); };
  return (alpha & 0xFF) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

void VecNormalizeAngle(int32_t x, int32_t y, float* angle, float* second) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float len = std::sqrt(fx * fx + fy * fy);
  float a;
  if (y == 0) {
    a = x >= 0 ? 0.0f : 180.0f;
  } else if (x == 0) {
    a = y > 0 ? 90.0f : 270.0f;
  } else {
    float turns = std::atan((fy / len) / (fx / len)) / 3.1415f * 0.5f;
    const bool tn = turns < 0, yn = y < 0;
    if (tn != yn) turns += 0.5f;
    else if (tn && yn) turns += 1.0f;
    a = turns * 360.0f;
  }
  if (angle != nullptr) *angle = a;
  if (second != nullptr) *second = x != 0 ? std::atan(0.0f / (fx / len)) / 3.1415f * 180.0f : 0.0f;
}

float VecAngleTurns(float x, float y) {
  if (x == 0.0f) return y > 0 ? 0.5f : 0.0f;
  if (y == 0.0f) return x >= 0 ? 0.25f : 0.75f;
  float t = std::acos(x / std::sqrt(x * x + y * y)) / 3.1415f * 0.5f;
  if (y < 0) t = 1.0f - t;
  double r = static_cast<double>(t) + 0.25;
  if (r >= 1.0) r -= 1.0;
  return static_cast<float>(r);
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
  const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(r->colour >> 24) * L.alphaFactor));
  r->colour = ColorRGB_ToArgb(c, alpha);
  if (cameraX != nullptr) *cameraX = L.kind == 1 ? L.x - cam : L.x;
  return 1;
}

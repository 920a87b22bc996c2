// Public header of src/gfx (namespace gfx).
// Bloom: the glow post effect of a battle stage background. The stage sets
// its values once (`BloomEffect_SetParams`, clamped to their ranges) and
// applies the effect to its background target once per drawn frame: the
// target is drawn through a bloom technique into a small square texture,
// which is added back over the target.
#pragma once

#include <cstdint>
#include <string>

namespace gfx {
struct CDxTex;
}

namespace gfx {

struct BloomStageParams {
  int32_t enable = 1;
  float brightness = 1.0f, power = 1.0f;
  float biasR = 1.0f, biasG = 1.0f, biasB = 1.0f;
  float blurRadius = 3.0f;
  int32_t textureSide = 256;
  float compositeAlpha = 0.5f;
};

struct BloomState {
  uint8_t enabled = 1;
  float brightness = 1.0f, power = 1.0f;
  float biasR = 1.0f, biasG = 1.0f, biasB = 1.0f;
  float blurRadius = 3.0f;
  float compositeAlpha = 0.5f;
  int32_t side = 0;
  gfx::CDxTex** texture = nullptr;
};

const BloomState& GetBloomState();
void BloomEffect_SetParams(const BloomStageParams& params);
void BloomEffect_Create(int32_t side);
void BloomEffect_Release();
// "bloom" for a radius up to 0.1, else "bloom<n>_<n>" with n the radius
// rounded up, at most 11.
std::string BloomTechniqueName(float radius);
// Alpha byte of the add-back quad.
uint32_t BloomCompositeAlphaByte(float alpha);
// The two passes over a render-target texture (nothing when disabled,
// without a texture or when the technique is missing).
void ApplyBloomEffect(gfx::CDxTex** source);

}  // namespace gfx

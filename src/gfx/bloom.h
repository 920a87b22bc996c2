// Public header of src/gfx (namespace gfx).
// Bloom: the glow post effect of a battle stage background. The stage sets
// its values once (`BloomEffect_SetParams`, clamped to their ranges) and
// renders the glow once per drawn frame: its target drawn through a bloom
// technique into a small square texture. The stage's screen pass adds that
// texture over the target as it lays the target on the screen (at
// `BloomCompositeAlphaByte`), rather than in a full-screen pass of its own:
// on a software rasteriser each full-screen pass costs as much as the
// fighters and the head-up display together.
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
// The glow pass over a render-target texture into the bloom texture; true
// when it rendered (false when disabled, when its glow would be added at
// alpha 0, without a texture or when the technique is missing).
bool ApplyBloomEffect(gfx::CDxTex** source);

}  // namespace gfx

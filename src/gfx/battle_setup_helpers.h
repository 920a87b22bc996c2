// Public header of src/gfx (namespace gfx).
// Small helpers that serve battle set-up and battle drawing: a sprite's
// tint and shadow fade by a stage light and a colour modulation (the angle
// helpers are core/vec_angle.h's).
#pragma once

#include <cstdint>

#include "core/vec_angle.h"
#include "gfx/sprite_request.h"

namespace gfx {

struct ColorRGB {
  int32_t r = 0, g = 0, b = 0;
};
// Each channel becomes other x own / 255, truncated.
void ColorRGB_Modulate(ColorRGB* colour, const ColorRGB& other);
// Packs with each channel clamped to 0..255.
uint32_t ColorRGB_ToArgb(const ColorRGB& c, uint32_t alpha);


struct StageLight {
  int32_t kind = 0;  // 0: x is a screen position, 1: a stage position
  float x = 0.0f;    // 1.0 = 640 pixels
  float range = 0.0f;
  float red = 1.0f, green = 1.0f, blue = 1.0f;
  float alphaFactor = 1.0f;
};
struct StageLightSet {
  int32_t shadowKind = 0;
  int32_t count = 0;
  StageLight lights[8];
};

// Fits a shadow request to light `index`: 0 when the sprite is not drawn
// for it (no shadow record, faded out, or no such light); otherwise the
// request's colour and shadow record are set, *cameraX receives the light's
// x for the battle camera, and 1 is returned.
int32_t CharaSprite_ApplyStageLight(int32_t index, CharaSpriteRequest* request, int32_t objectX, int32_t objectXOffset,
                                    int32_t battleCameraX, const StageLightSet& lights, float* cameraX);

}  // namespace gfx

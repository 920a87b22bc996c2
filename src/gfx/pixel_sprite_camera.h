// Public header of src/gfx (namespace gfx).
// The camera of a character sprite shown at its own pixel size: a
// perspective projection whose eye stands where the plane z = 0 spans the
// 1280 x 720 screen exactly, so that the sprite's pixels land 1:1 with its
// origin at a screen point (mirrored for a body facing the other way), and
// a layer pushed back in depth draws towards the centre. The character
// select's bodies and the network rooms' avatars use the same camera.
// Row-vector matrices.
#pragma once

#include <cstdint>

#include "gfx/chara_sprite.h"

namespace gfx {

struct PixelSpriteCamera {
  float proj[4][4];
  float view[4][4];
  float world[4][4];
};

PixelSpriteCamera MakePixelSpriteCamera(int32_t x, int32_t y, bool mirrored);
// Clip space to screen pixels (before the divide by w).
Mrv6Matrix PixelSpriteViewport();
// World, view, projection and viewport in one: a sprite point to screen
// pixels (before the divide by w).
Mrv6Matrix PixelSpriteScreenMatrix(const PixelSpriteCamera& camera);
// Where a point of the sprite's own pixel space lands on the screen.
void PixelSpriteProjectPoint(const PixelSpriteCamera& camera, float px, float py, float pz, float* sx, float* sy);

}  // namespace gfx

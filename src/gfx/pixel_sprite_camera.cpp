/*
 * Builds the matrices that carry a sprite's pixel coordinates to the screen through a perspective
 * camera. MakePixelSpriteCamera fills world, view and projection, and PixelSpriteScreenMatrix
 * multiplies them in that order with the viewport. PixelSpriteProjectPoint applies the product to
 * a point and divides by w.
 */
#include "gfx/pixel_sprite_camera.h"

#include <cmath>

namespace gfx {

namespace {

constexpr float kFieldOfViewDegrees = 65.0f;
constexpr float kNear = 0.2f;
constexpr float kFar = 1000.0f;
constexpr float kHalfWidth = 640.0f;
constexpr float kHalfHeight = 360.0f;

Mrv6Matrix ToMatrix(const float m[4][4]) {
  Mrv6Matrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[r][c];
  return out;
}

}  // namespace

PixelSpriteCamera MakePixelSpriteCamera(int32_t x, int32_t y, bool mirrored) {
  PixelSpriteCamera c{};
  const float half = kFieldOfViewDegrees * 0.5f * 3.14159265358979f / 180.0f;
  const float ys = 1.0f / std::tan(half);
  const float xs = ys;  // aspect 1
  c.proj[0][0] = xs;
  c.proj[1][1] = ys;
  c.proj[2][2] = kFar / (kFar - kNear);
  c.proj[2][3] = 1.0f;
  c.proj[3][2] = -kNear * kFar / (kFar - kNear);
  // The eye on the negative z axis at the distance where the plane z = 0
  // spans -1 to 1 up the screen: the sprite's pixels land 1:1.
  for (int i = 0; i < 4; ++i) c.view[i][i] = 1.0f;
  // At z = 0 the clip y is y * ys and w is ys, so the divide gives y back unchanged. ys is about
  // 1.57; a point pushed back by that much has twice the w and lands halfway to the centre.
  c.view[3][2] = ys;
  c.world[0][0] = (mirrored ? -1.0f : 1.0f) / kHalfWidth;
  // Negative because sprite y runs down and clip y runs up.
  c.world[1][1] = -1.0f / kHalfHeight;
  c.world[2][2] = 1.0f;
  c.world[3][3] = 1.0f;
  // x = 0 gives -1, the left edge, and x = 640 gives 0, the centre.
  c.world[3][0] = static_cast<float>(x) / kHalfWidth - 1.0f;
  c.world[3][1] = 1.0f - static_cast<float>(y) / kHalfHeight;
  return c;
}

Mrv6Matrix PixelSpriteViewport() {
  Mrv6Matrix v;
  v.m[0][0] = kHalfWidth;
  v.m[1][1] = -kHalfHeight;
  v.m[3][0] = kHalfWidth;
  v.m[3][1] = kHalfHeight;
  return v;
}

Mrv6Matrix PixelSpriteScreenMatrix(const PixelSpriteCamera& camera) {
  return Mrv6_Multiply(
      Mrv6_Multiply(Mrv6_Multiply(ToMatrix(camera.world), ToMatrix(camera.view)), ToMatrix(camera.proj)),
      PixelSpriteViewport());
}

void PixelSpriteProjectPoint(const PixelSpriteCamera& camera, float px, float py, float pz, float* sx, float* sy) {
  const Mrv6Matrix m = PixelSpriteScreenMatrix(camera);
  const float x = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0] + m.m[3][0];
  const float y = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1] + m.m[3][1];
  // w is the depth from the eye; it is 0 in the eye's own plane, where the divide is left out.
  const float w = px * m.m[0][3] + py * m.m[1][3] + pz * m.m[2][3] + m.m[3][3];
  *sx = w != 0.0f ? x / w : x;
  *sy = w != 0.0f ? y / w : y;
}

}  // namespace gfx

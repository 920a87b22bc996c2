/*
 * Builds and combines 4 x 4 matrices as plain values. With row vectors, Multiply(a, b) applies a
 * first and then b, so a scaling followed by a translation leaves the offset unscaled.
 */
#include "gfx/pani_matrix.h"

#include <cstring>

namespace gfx {

PaniMatrix PaniMatrix::Identity() {
  PaniMatrix r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

PaniMatrix PaniMatrix::Translation(float x, float y, float z) {
  PaniMatrix r = Identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

PaniMatrix PaniMatrix::Scaling(float x, float y, float z) {
  PaniMatrix r = Identity();
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  return r;
}

PaniMatrix PaniMatrix::Multiply(const PaniMatrix& a, const PaniMatrix& b) {
  PaniMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

// Compares bytes, not numbers: 0.0 and -0.0 count as different.
bool PaniMatrix::operator==(const PaniMatrix& o) const { return std::memcmp(m, o.m, sizeof(m)) == 0; }

}  // namespace gfx

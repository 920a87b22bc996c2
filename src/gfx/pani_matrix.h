// Public header of src/gfx (namespace gfx).
#pragma once

namespace gfx {

// 4 x 4 matrix, row by row, row vectors (translation in the last row).
struct PaniMatrix {
  float m[16];
  static PaniMatrix Identity();
  static PaniMatrix Translation(float x, float y, float z);
  static PaniMatrix Scaling(float x, float y, float z);
  // a x b
  static PaniMatrix Multiply(const PaniMatrix& a, const PaniMatrix& b);
  bool operator==(const PaniMatrix& o) const;
};

}  // namespace gfx

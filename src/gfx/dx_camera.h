// The orbiting look-at camera of the 3D model views: a target point, a unit
// direction from the target towards the eye and a distance give the eye.
// Matrices are row-vector (v' = v x M), left-handed, as the model code
// expects.
#pragma once

#include <cstdint>

namespace gfx {

struct DxVec3 {
  float x, y, z;
};

void MatrixLookAtLH(float out[16], const DxVec3& eye, const DxVec3& at, const DxVec3& up);
void MatrixPerspectiveFovLH(float out[16], float fov, float aspect, float zn, float zf);
bool MatrixInverse(float out[16], const float m[16]);

class CDxCamera {
 public:
  CDxCamera();
  virtual ~CDxCamera() = default;
  virtual void UpdateView(const DxVec3* eye, const DxVec3* target);
  virtual void UpdateProjection(float fov, float aspect, float zn, float zf);
  virtual int32_t Rotate(float pitch, float yaw);
  virtual int32_t Translate(float x, float y, float z);
  virtual void Nothing() {}
  virtual void ApplyAll();

  float view[16];
  float projection[16];
  float inverse_view_rotation[16];
  DxVec3 direction{0, 0, -1};
  DxVec3 eye{0, 0, -1};
  DxVec3 target{0, 0, 0};
  float distance = 1.0f;
  float fov = 1.0471976f;
  float aspect = 1.3333334f;
  float near_plane = 0.1f;
  float far_plane = 10000.0f;
};

// The two process-wide cameras.
CDxCamera* GetDxCamera(int32_t index);

}  // namespace gfx

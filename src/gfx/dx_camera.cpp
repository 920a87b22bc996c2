/*
 * Builds the view and projection matrices of an orbiting camera and keeps two such cameras for the
 * process. Rotate turns the stored direction and Translate shifts the target, but neither touches
 * the matrices; ApplyAll then derives the eye from target, direction and distance and hands both
 * points to UpdateView, which rebuilds the view and its rotation inverse. UpdateProjection stands
 * apart from that path. UpdateView stores eye and target but not direction or distance, so a later
 * ApplyAll replaces an eye that was set directly.
 */
#include "gfx/dx_camera.h"

#include <cmath>
#include <cstring>

namespace gfx {

namespace {

DxVec3 Sub(const DxVec3& a, const DxVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
DxVec3 Cross(const DxVec3& a, const DxVec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(const DxVec3& a, const DxVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged, which avoids a division by zero.
DxVec3 Normalize(const DxVec3& a) {
  float l = std::sqrt(Dot(a, a));
  return l > 0 ? DxVec3{a.x / l, a.y / l, a.z / l} : a;
}

// Rotation of v about a unit axis by angle radians, through a quaternion.
DxVec3 RotateAbout(const DxVec3& v, const DxVec3& axis, float angle) {
  // The quaternion is built from half the angle, since multiplying by q and by its conjugate each
  // adds half of the turn. An axis that is not of length 1 would scale the result too.
  float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
  float qx = axis.x * s, qy = axis.y * s, qz = axis.z * s, qw = c;
  // v' = q v q*
  float ix = qw * v.x + qy * v.z - qz * v.y;
  float iy = qw * v.y + qz * v.x - qx * v.z;
  float iz = qw * v.z + qx * v.y - qy * v.x;
  float iw = -qx * v.x - qy * v.y - qz * v.z;
  return {ix * qw + iw * -qx + iy * -qz - iz * -qy, iy * qw + iw * -qy + iz * -qx - ix * -qz,
          iz * qw + iw * -qz + ix * -qy - iy * -qx};
}

CDxCamera g_cameras[2];

}  // namespace

void MatrixLookAtLH(float m[16], const DxVec3& eye, const DxVec3& at, const DxVec3& up) {
  DxVec3 z = Normalize(Sub(at, eye));
  // If up is parallel to the viewing direction the cross product is zero, so x and y both become
  // zero and the matrix has no inverse.
  DxVec3 x = Normalize(Cross(up, z));
  DxVec3 y = Cross(z, x);
  // The axes stand in the columns because vectors are rows; the last row moves the eye to the
  // origin.
  const float r[16] = {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
  std::memcpy(m, r, sizeof r);
}

void MatrixPerspectiveFovLH(float m[16], float fov, float aspect, float zn, float zf) {
  float ys = 1.0f / std::tan(fov * 0.5f), xs = ys / aspect;
  // w receives the view-space z, and depth runs from 0 at zn to 1 at zf: at z = zf the sum is (zf
  // * zf - zn * zf) / (zf - zn) = zf, divided by w = zf. zn and zf must differ.
  const float r[16] = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
  std::memcpy(m, r, sizeof r);
}

bool MatrixInverse(float out[16], const float m[16]) {
  // The cofactors are gathered in a local array, so out may be the same array as m, and out stays
  // untouched when the result is false.
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0) return false;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
  return true;
}

CDxCamera::CDxCamera() {
  DxVec3 e{0, 0, -1};
  UpdateView(&e, &target);
  UpdateProjection(1.0471976f, 1.3333334f, 0.1f, 10000.0f);
}

void CDxCamera::UpdateView(const DxVec3* e, const DxVec3* t) {
  if (!e || !t) return;
  eye = *e;
  target = *t;
  MatrixLookAtLH(view, eye, target, DxVec3{0, 1, 0});
  // A view without an inverse, such as one looking straight up or down, is copied as it is, so the
  // field never keeps values from an earlier view.
  if (!MatrixInverse(inverse_view_rotation, view)) std::memcpy(inverse_view_rotation, view, sizeof view);
  // Clearing the translation row leaves the camera's rotation without its position.
  inverse_view_rotation[12] = inverse_view_rotation[13] = inverse_view_rotation[14] = 0;
}

void CDxCamera::UpdateProjection(float f, float a, float zn, float zf) {
  fov = f;
  aspect = a;
  near_plane = zn;
  far_plane = zf;
  MatrixPerspectiveFovLH(projection, fov, aspect, near_plane, far_plane);
}

int32_t CDxCamera::Rotate(float pitch, float yaw) {
  if (std::fabs(pitch) + std::fabs(yaw) < 0.00001f) return 0;
  direction = RotateAbout(direction, DxVec3{0, 1, 0}, yaw * 0.017453292f);
  // Rounding can push y slightly past 1 or -1, where acos would give NaN.
  float cy = direction.y < -1 ? -1 : direction.y > 1 ? 1 : direction.y;
  float e = std::acos(cy) * 57.295776f;
  float angle = pitch;
  // e is the angle in degrees from the +Y axis, and a positive pitch reduces it. Both limits keep
  // it within 1 to 179, so the direction never lines up with the up vector: with e = 90 and pitch
  // = 100, angle becomes 89 and the direction stops 1 degree from the top.
  if (e - pitch > 179) angle = e - 179;
  if (e - angle < 1) angle = e - 1;
  DxVec3 axis = Normalize(DxVec3{-direction.z, 0, direction.x});
  // Normalizing again stops rounding errors from building up over many small turns.
  direction = Normalize(RotateAbout(direction, axis, angle * 0.017453292f));
  return 1;
}

// The target moves once by the offset (not twice).
int32_t CDxCamera::Translate(float x, float y, float z) {
  // The eye and the view matrix stay as they were until ApplyAll runs.
  target.x += x;
  target.y += y;
  target.z += z;
  return 1;
}

void CDxCamera::ApplyAll() {
  DxVec3 e{target.x + direction.x * distance, target.y + direction.y * distance, target.z + direction.z * distance};
  DxVec3 t = target;
  UpdateView(&e, &t);
}

CDxCamera* GetDxCamera(int32_t index) { return (index == 0 || index == 1) ? &g_cameras[index] : nullptr; }

}  // namespace gfx

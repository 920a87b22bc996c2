/*
 * Breaks rectangles, rings, donuts, cones and spheres into textured quads. PaniPrim_DrawSegments
 * walks a primitive: it prepares a segment, reads four corners and the texture window, hands the
 * quad to a sink and steps on. The position and texture coordinates are running state inside the
 * primitive, so segments have to be taken in order from 0.
 */
#include "scene/prim_render.h"

// Row vector times matrix, with the translation in m[12] to m[14]. With an identity rotation and
// m[12] = 5, x = 1 becomes 6.
PaniVec3 PaniTransform(const PaniVec3& p, const PaniMatrix& m) {
  PaniVec3 r;
  r.x = p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12];
  r.y = p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13];
  r.z = p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14];
  return r;
}

// ------------------------------------------------------------------ rectangle

void CPAniPrimRender_Rect::Update(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const PaniPrimSource* next,
                                  float w) {
  if (source == nullptr) return;
  width = source->width;
  height = source->height;
  // Sizes blend only towards a key with the same id. Width 100 towards 200 at w = 0.25 gives 125;
  // the fraction is cut off, and the position is not blended.
  if (next != nullptr && next->id == source->id) {
    width += static_cast<int32_t>(static_cast<float>(next->width - width) * w);
    height += static_cast<int32_t>(static_cast<float>(next->height - height) * w);
  }
  // The factor is 1/256, so a texel position of 64 becomes 0.25.
  u = static_cast<float>(texU) * 0.00390625f;
  v = static_cast<float>(texV) * 0.00390625f;
  u_extent = static_cast<float>(texW) * 0.00390625f;
  v_extent = static_cast<float>(texH) * 0.00390625f;
  du = static_cast<float>(source->x);
  dv = static_cast<float>(source->y);
}

void CPAniPrimRender_Rect::GetCorner0(PaniVec3* c) const { *c = {du, dv, 0}; }
void CPAniPrimRender_Rect::GetCorner1(PaniVec3* c) const { *c = {du + static_cast<float>(width), dv, 0}; }
void CPAniPrimRender_Rect::GetCorner2(PaniVec3* c) const { *c = {du, dv + static_cast<float>(height), 0}; }
void CPAniPrimRender_Rect::GetCorner3(PaniVec3* c) const {
  *c = {du + static_cast<float>(width), dv + static_cast<float>(height), 0};
}

// ----------------------------------------------------------------------- ring

void CPAniPrimRender_Ring::GetCorner0(PaniVec3* c) const { *c = {current.x, current.y, current.z - half_height_f()}; }
void CPAniPrimRender_Ring::GetCorner1(PaniVec3* c) const { *c = {current.x, current.y, current.z + half_height_f()}; }
// Corners 2 and 3 lie on the edge that becomes the current one after NextSegment, so neighbouring
// quads share it without a gap.
void CPAniPrimRender_Ring::GetCorner2(PaniVec3* c) const { *c = {next.x, next.y, next.z - half_height_f()}; }
void CPAniPrimRender_Ring::GetCorner3(PaniVec3* c) const { *c = {next.x, next.y, next.z + half_height_f()}; }

void CPAniPrimRender_Ring::PrepareSegment(int32_t i) {
  // A full turn closes on its start point, whatever rounding the steps left.
  if (i + 1 == segments && arc == 10000) {
    // z is left alone: after an earlier step, next.z still equals current.z, which NextSegment
    // copied from it.
    next.x = start.x;
    next.y = start.y;
    return;
  }
  next = PaniTransform(current, step);
}

void CPAniPrimRender_Ring::NextSegment() {
  current = next;
  u += du;
  v += dv;
}

// ---------------------------------------------------------------------- donut

void CPAniPrimRender_Donuts::PrepareSegment(int32_t i) {
  if (i + 1 == segments && arc == 10000) {
    // Copying the current points first carries their z over; x and y are then replaced by the
    // start point's.
    next_outer = current_outer;
    next_inner = current_inner;
    next_outer.x = start_outer.x;
    next_outer.y = start_outer.y;
    next_inner.x = start_inner.x;
    next_inner.y = start_inner.y;
    return;
  }
  next_outer = PaniTransform(current_outer, step);
  next_inner = PaniTransform(current_inner, step);
}

void CPAniPrimRender_Donuts::NextSegment() {
  current_outer = next_outer;
  current_inner = next_inner;
  u += du;
  v += dv;
}

// -------------------------------------------------------------- cone, sphere

bool CPAniPrimRender_Corn::NewRow(int32_t i) {
  // With 8 columns a row starts at segments 0, 8 and 16. The columns test also keeps the remainder
  // from dividing by zero. Row 0 keeps the initial u and v.
  if (columns <= 0 || i % columns != 0) return false;
  if (i > 0) {
    u = row_u;
    v += v_extent;
  }
  return true;
}

void CPAniPrimRender_Corn::PrepareSegment(int32_t i) {
  if (NewRow(i)) {
    // p takes the row's near edge before row_start moves on, and q takes the far edge after it.
    // Radius 30 over 3 rows moves y by 10 a row.
    p = row_start;
    const float r = rows > 0 ? static_cast<float>(radius) / static_cast<float>(rows) : 0.0f;
    const float h = rows > 0 ? static_cast<float>(height) / static_cast<float>(rows) : 0.0f;
    row_start.y += r;
    row_start.z += h;
    q = row_start;
  }
  p_next = PaniTransform(p, column_step);
  q_next = PaniTransform(q, column_step);
}

void CPAniPrimRender_Corn::NextSegment() {
  p = p_next;
  q = q_next;
  u += u_extent;
}

void CPAniPrimRender_Sphere::PrepareSegment(int32_t i) {
  if (NewRow(i)) {
    p = row_start;
    // Same hand-over as the cone, but the row edge moves by a matrix, so it can follow a curve.
    row_start = PaniTransform(row_start, row_step);
    q = row_start;
  }
  p_next = PaniTransform(p, column_step);
  q_next = PaniTransform(q, column_step);
}

void PaniPrim_DrawSegments(CPAniPrimRender_base* prim, PaniPrimQuadSink sink, void* context) {
  if (prim == nullptr) return;
  const int32_t n = prim->SegmentCount();
  for (int32_t i = 0; i < n; ++i) {
    prim->PrepareSegment(i);
    PaniPrimQuad q;
    prim->GetCorner0(&q.corner[0]);
    prim->GetCorner1(&q.corner[1]);
    prim->GetCorner2(&q.corner[2]);
    prim->GetCorner3(&q.corner[3]);
    // Read before NextSegment, which moves u and v on to the following quad.
    q.u = prim->GetU();
    q.v = prim->GetV();
    q.u_extent = prim->GetUExtent();
    q.v_extent = prim->GetVExtent();
    if (sink) sink(q, context);
    prim->NextSegment();
  }
}

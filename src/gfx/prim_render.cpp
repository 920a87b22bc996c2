/*
 * Builds the quads of a generated primitive one segment at a time. Setup, or Update for the
 * rectangle, turns integer parameters into start points, step matrices and texture strips;
 * PaniPrim_DrawSegments then has PrepareSegment compute the far edge, passes the corners and
 * texture rectangle to the sink, and lets NextSegment move on. Curved shapes get each point from
 * the one before it, so segments have to run in order from 0. Except for the rectangle, a pass
 * uses up the start values, which need setting again before the next one.
 */
#include "gfx/prim_render.h"

#include <cmath>
#include <cstdint>

namespace gfx {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Row-vector form: x' = x*c - y*s and y' = x*s + y*c, so +90 degrees takes (0, -r) to (r, 0). z is
// left alone.
PaniMatrix RotationZ(float degrees) {
  const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
  PaniMatrix m = PaniMatrix::Identity();
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  return m;
}

PaniMatrix RotationX(float degrees) {
  const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
  PaniMatrix m = PaniMatrix::Identity();
  m.m[5] = c;
  m.m[6] = s;
  m.m[9] = -s;
  m.m[10] = c;
  return m;
}

// The step of a ring or donut: a turn of arc/10000 of a full circle spread
// over the segments, rising by spiral/segments and shrinking by the taper.
PaniMatrix BandStep(int32_t radius, int32_t segments, int32_t arc, int32_t spiral, int32_t taper) {
  const float n = static_cast<float>(segments);
  PaniMatrix step = RotationZ(static_cast<float>(arc) / 10000.0f * 360.0f / n);
  // A zero radius has nothing to taper (and no ratio to take).
  if (taper != 0 && radius != 0) {
    // The factor is applied again at each step, so the shrink compounds: radius 100, taper 50 and
    // 10 segments give k = 0.95 and radii of 100, 95, 90.25 and so on.
    const float k = 1.0f - static_cast<float>(taper) / static_cast<float>(radius) / n;
    for (int r = 0; r < 4; ++r) {
      step.m[r * 4 + 0] *= k;
      step.m[r * 4 + 1] *= k;
    }
  }
  step.m[14] += static_cast<float>(spiral) / n;
  return step;
}

// Rows times columns, or 0 when either is not positive or the product does
// not fit.
int32_t GridCount(int32_t columns, int32_t rows) {
  if (columns <= 0 || rows <= 0) return 0;
  // The product is taken in 64 bits because two valid factors, such as 65536 and 65536, can
  // overflow an int32.
  const int64_t n = int64_t{columns} * rows;
  return n > INT32_MAX ? 0 : static_cast<int32_t>(n);
}

constexpr float kPage = 1.0f / 256.0f;

// The image rectangle in page fractions, cut into `across` strips along u
// and `down` along v: one strip per quad.
void SetTextureStrips(CPAniPrimRender_base* prim, int32_t texU, int32_t texV, int32_t texW, int32_t texH,
                      int32_t across, int32_t down) {
  prim->u = static_cast<float>(texU) * kPage;
  prim->v = static_cast<float>(texV) * kPage;
  prim->u_extent = static_cast<float>(texW) * kPage / static_cast<float>(across);
  prim->v_extent = static_cast<float>(texH) * kPage / static_cast<float>(down);
}

}  // namespace

// Truncating the step and not the sum keeps both directions alike: from 10 at s = 0.5, a target of
// 15 gives 12 and a target of 5 gives 8. The work is in double because the difference of two int32
// values may not fit an int32.
int32_t PaniPrim_Param(const int32_t own[16], const int32_t* other, int32_t k, float s) {
  if (other == nullptr) return own[k];
  const double step = (static_cast<double>(other[k]) - static_cast<double>(own[k])) * static_cast<double>(s);
  return static_cast<int32_t>(static_cast<double>(own[k]) + std::trunc(step));
}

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
  if (next != nullptr && next->id == source->id) {
    // The change is cut to a whole number before it is added: from 100 towards 131 at w = 0.5 it
    // is 15.5, so the width becomes 115.
    width += static_cast<int32_t>(static_cast<float>(next->width - width) * w);
    height += static_cast<int32_t>(static_cast<float>(next->height - height) * w);
  }
  u = static_cast<float>(texU) * 0.00390625f;
  v = static_cast<float>(texV) * 0.00390625f;
  u_extent = static_cast<float>(texW) * 0.00390625f;
  v_extent = static_cast<float>(texH) * 0.00390625f;
  du = static_cast<float>(source->x);
  dv = static_cast<float>(source->y);
}

// Corners 0 and 1 span one edge and 2 and 3 the opposite edge, in the same direction, so the order
// does not run around the outline. The other kinds keep this pairing.
void CPAniPrimRender_Rect::GetCorner0(PaniVec3* c) const { *c = {du, dv, 0}; }
void CPAniPrimRender_Rect::GetCorner1(PaniVec3* c) const { *c = {du + static_cast<float>(width), dv, 0}; }
void CPAniPrimRender_Rect::GetCorner2(PaniVec3* c) const { *c = {du, dv + static_cast<float>(height), 0}; }
void CPAniPrimRender_Rect::GetCorner3(PaniVec3* c) const {
  *c = {du + static_cast<float>(width), dv + static_cast<float>(height), 0};
}

// ----------------------------------------------------------------------- ring

void CPAniPrimRender_Ring::GetCorner0(PaniVec3* c) const { *c = {current.x, current.y, current.z - half_height_f()}; }
void CPAniPrimRender_Ring::GetCorner1(PaniVec3* c) const { *c = {current.x, current.y, current.z + half_height_f()}; }
void CPAniPrimRender_Ring::GetCorner2(PaniVec3* c) const { *c = {next.x, next.y, next.z - half_height_f()}; }
void CPAniPrimRender_Ring::GetCorner3(PaniVec3* c) const { *c = {next.x, next.y, next.z + half_height_f()}; }

void CPAniPrimRender_Ring::PrepareSegment(int32_t i) {
  // A full turn closes on its start point, whatever rounding the steps left.
  if (i + 1 == segments && arc == 10000) {
    // Only x and y are snapped. z keeps the value next already has, which equals current's since
    // the last NextSegment.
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
  if (columns <= 0 || i % columns != 0) return false;
  if (i > 0) {
    // NextSegment has moved u past the last column by now, so it returns to the row's first strip
    // while v moves on by one. Segment 0 skips this because Setup's values already point at the
    // first strip.
    u = row_u;
    v += v_extent;
  }
  return true;
}

void CPAniPrimRender_Corn::PrepareSegment(int32_t i) {
  if (NewRow(i)) {
    // row_start is p's edge before the move and q's after it, so neighbouring rows share their
    // starting point exactly. Radius 100, height 50 and 2 rows take (y, z) through (-100, 0),
    // (-50, 25) and (0, 50), closing to a point.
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
    // The row edge turns about x where the cone's moves in a straight line. Radius 100, 2 rows and
    // a full latitude arc go from (0, 0, -100) through (0, 100, 0) to (0, 0, 100).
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
    q.u = prim->GetU();
    q.v = prim->GetV();
    q.u_extent = prim->GetUExtent();
    q.v_extent = prim->GetVExtent();
    if (sink) sink(q, context);
    prim->NextSegment();
  }
}

// ------------------------------------------------------------ set-up values

void CPAniPrimRender_Ring::Setup(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const int32_t own[16],
                                 const int32_t* other, float s) {
  radius = PaniPrim_Param(own, other, 3, s);
  half_height = PaniPrim_Param(own, other, 4, s);
  segments = PaniPrim_Param(own, other, 5, s);
  arc = PaniPrim_Param(own, other, 6, s);
  spiral = PaniPrim_Param(own, other, 7, s);
  taper = PaniPrim_Param(own, other, 8, s);
  // Leaves before the divisions by segments below; with a count of 0 the draw loop does not read
  // the fields left unset.
  if (segments <= 0) {
    segments = 0;
    return;
  }
  SetTextureStrips(this, texU, texV, texW, texH, 1, segments);
  du = 0.0f;
  dv = v_extent;
  step = BandStep(radius, segments, arc, spiral, taper);
  // current and next return to the start as well, which rewinds the primitive for a new pass.
  start = current = next = {0.0f, static_cast<float>(-radius), 0.0f};
}

void CPAniPrimRender_Donuts::Setup(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const int32_t own[16],
                                   const int32_t* other, float s) {
  radius = PaniPrim_Param(own, other, 3, s);
  band = PaniPrim_Param(own, other, 4, s);
  segments = PaniPrim_Param(own, other, 5, s);
  arc = PaniPrim_Param(own, other, 6, s);
  spiral = PaniPrim_Param(own, other, 7, s);
  taper = PaniPrim_Param(own, other, 8, s);
  if (segments <= 0) {
    segments = 0;
    return;
  }
  SetTextureStrips(this, texU, texV, texW, texH, 1, segments);
  du = 0.0f;
  dv = v_extent;
  step = BandStep(radius, segments, arc, spiral, taper);
  start_outer = current_outer = next_outer = {0.0f, static_cast<float>(-radius), 0.0f};
  // The band is measured inwards: radius 100 and band 30 put the outer point at y = -100 and the
  // inner one at -70. One step matrix moves both, so a taper narrows the band in proportion.
  start_inner = current_inner = next_inner = {0.0f, static_cast<float>(band - radius), 0.0f};
}

void CPAniPrimRender_Corn::Setup(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const int32_t own[16],
                                 const int32_t* other, float s) {
  radius = PaniPrim_Param(own, other, 3, s);
  height = PaniPrim_Param(own, other, 4, s);
  columns = PaniPrim_Param(own, other, 5, s);
  rows = PaniPrim_Param(own, other, 6, s);
  arc = PaniPrim_Param(own, other, 7, s);
  segments = GridCount(columns, rows);
  if (segments == 0) return;
  SetTextureStrips(this, texU, texV, texW, texH, columns, rows);
  row_u = u;
  // The turn is negative, against the ring's direction for the same arc: 8 columns over a full arc
  // give -45 degrees each.
  column_step = RotationZ(static_cast<float>(arc) / 10000.0f * -360.0f / static_cast<float>(columns));
  row_start = {0.0f, static_cast<float>(-radius), 0.0f};
}

void CPAniPrimRender_Sphere::Setup(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const int32_t own[16],
                                   const int32_t* other, float s) {
  radius = PaniPrim_Param(own, other, 3, s);
  columns = PaniPrim_Param(own, other, 4, s);
  rows = PaniPrim_Param(own, other, 5, s);
  arc = PaniPrim_Param(own, other, 6, s);
  latitude_arc = PaniPrim_Param(own, other, 7, s);
  segments = GridCount(columns, rows);
  if (segments == 0) return;
  SetTextureStrips(this, texU, texV, texW, texH, columns, rows);
  row_u = u;
  // An arc of 10000 means half a turn here, pole to pole, while the same value in column_step is a
  // whole turn.
  row_step = RotationX(static_cast<float>(latitude_arc) / 10000.0f * 180.0f / static_cast<float>(rows));
  column_step = RotationZ(-360.0f / static_cast<float>(columns) * static_cast<float>(arc) / 10000.0f);
  row_start = {0.0f, 0.0f, static_cast<float>(-radius)};
}

}  // namespace gfx

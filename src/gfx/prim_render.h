// Generated primitive parts of a cut-file pattern (rectangle, ring, donut,
// cone, sphere), drawn segment by segment: the pattern draw runs the kind's
// parameter update, then for each segment PrepareSegment, reads the four
// corners and the texture rectangle, queues one quad, and NextSegment.
// The parameter updates of the ring, donut, cone and sphere belong to the
// pattern drawer; they fill the public fields below.
#pragma once

#include <cstdint>

#include "gfx/pani_matrix.h"

namespace gfx {

struct PaniVec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const PaniVec3& o) const { return x == o.x && y == o.y && z == o.z; }
};
// Row vector times matrix, with w = 1.
PaniVec3 PaniTransform(const PaniVec3& p, const PaniMatrix& m);

// The primitive record of a pattern part.
struct PaniPrimSource {
  int32_t id = 0;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
};

class CPAniPrimRender_base {
 public:
  virtual int32_t SegmentCount() const = 0;
  virtual ~CPAniPrimRender_base() = default;
  float GetU() const { return u; }
  float GetV() const { return v; }
  float GetUExtent() const { return u_extent; }
  float GetVExtent() const { return v_extent; }
  virtual void GetCorner0(PaniVec3*) const {}
  virtual void GetCorner1(PaniVec3*) const {}
  virtual void GetCorner2(PaniVec3*) const {}
  virtual void GetCorner3(PaniVec3*) const {}
  virtual void PrepareSegment(int32_t i) = 0;
  virtual void NextSegment() = 0;

  float u = 0, v = 0, u_extent = 0, v_extent = 0;
  float du = 0, dv = 0;  // the rectangle keeps its position here
};

// Parameter k of a primitive description (sixteen values, the type first)
// moved towards the other description's by s, the step truncated towards
// zero; own's value alone without another description.
int32_t PaniPrim_Param(const int32_t own[16], const int32_t* other, int32_t k, float s);

class CPAniPrimRender_Rect : public CPAniPrimRender_base {
 public:
  // Size tweens toward next only when next is the same primitive.
  void Update(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const PaniPrimSource* next, float w);
  int32_t SegmentCount() const override { return 1; }
  void GetCorner0(PaniVec3* c) const override;
  void GetCorner1(PaniVec3* c) const override;
  void GetCorner2(PaniVec3* c) const override;
  void GetCorner3(PaniVec3* c) const override;
  void PrepareSegment(int32_t) override {}
  void NextSegment() override {}

  const PaniPrimSource* source = nullptr;
  int32_t width = 0, height = 0;
};

class CPAniPrimRender_Ring : public CPAniPrimRender_base {
 public:
  int32_t SegmentCount() const override { return segments; }
  void GetCorner0(PaniVec3* c) const override;
  void GetCorner1(PaniVec3* c) const override;
  void GetCorner2(PaniVec3* c) const override;
  void GetCorner3(PaniVec3* c) const override;
  void PrepareSegment(int32_t i) override;
  void NextSegment() override;

  // Character part layers: the texture rectangle (u, v, w, h in 256 x 256
  // page pixels) and the description's values 3 to 8 (radius, half-height,
  // segments, arc, spiral, taper), towards `other` by s. No segments when
  // value 5 is not positive.
  void Setup(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const int32_t own[16], const int32_t* other,
             float s);

  PaniVec3 start, current, next;
  PaniMatrix step = PaniMatrix::Identity();
  const PaniPrimSource* source = nullptr;
  int32_t radius = 0, half_height = 0, segments = 0, arc = 10000, spiral = 0, taper = 0;
  float half_height_f() const { return static_cast<float>(half_height); }
};

class CPAniPrimRender_Donuts : public CPAniPrimRender_base {
 public:
  int32_t SegmentCount() const override { return segments; }
  void GetCorner0(PaniVec3* c) const override { *c = current_inner; }
  void GetCorner1(PaniVec3* c) const override { *c = current_outer; }
  void GetCorner2(PaniVec3* c) const override { *c = next_inner; }
  void GetCorner3(PaniVec3* c) const override { *c = next_outer; }
  void PrepareSegment(int32_t i) override;
  void NextSegment() override;

  // As the ring's, with values 3 to 8 the outer radius, band width,
  // segments, arc, spiral and taper.
  void Setup(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const int32_t own[16], const int32_t* other,
             float s);

  PaniVec3 start_outer, start_inner, current_outer, current_inner, next_outer, next_inner;
  PaniMatrix step = PaniMatrix::Identity();
  const PaniPrimSource* source = nullptr;
  int32_t radius = 0, band = 0, segments = 0, arc = 10000, spiral = 0, taper = 0;
};

class CPAniPrimRender_Corn : public CPAniPrimRender_base {
 public:
  int32_t SegmentCount() const override { return segments; }
  void GetCorner0(PaniVec3* c) const override { *c = p; }
  void GetCorner1(PaniVec3* c) const override { *c = p_next; }
  void GetCorner2(PaniVec3* c) const override { *c = q; }
  void GetCorner3(PaniVec3* c) const override { *c = q_next; }
  void PrepareSegment(int32_t i) override;
  void NextSegment() override;

  // Values 3 to 7: radius, height, columns, rows, arc. No segments unless
  // columns and rows are both positive.
  void Setup(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const int32_t own[16], const int32_t* other,
             float s);

  PaniVec3 row_start, p, q, p_next, q_next;
  PaniMatrix row_step = PaniMatrix::Identity();
  PaniMatrix column_step = PaniMatrix::Identity();
  const PaniPrimSource* source = nullptr;
  int32_t radius = 0, height = 0, columns = 0, rows = 0, arc = 10000;
  int32_t segments = 0;
  float row_u = 0;

 protected:
  bool NewRow(int32_t i);
};

class CPAniPrimRender_Sphere : public CPAniPrimRender_Corn {
 public:
  // Values 3 to 7: radius, columns, rows, longitude arc, latitude arc.
  void Setup(int32_t texU, int32_t texV, int32_t texW, int32_t texH, const int32_t own[16], const int32_t* other,
             float s);
  void PrepareSegment(int32_t i) override;
  int32_t latitude_arc = 10000;
};

// The quads of one primitive part, in draw order.
struct PaniPrimQuad {
  PaniVec3 corner[4];
  float u, v, u_extent, v_extent;
};
using PaniPrimQuadSink = void (*)(const PaniPrimQuad& quad, void* context);
// The segment loop of the pattern draw (after the kind's update).
void PaniPrim_DrawSegments(CPAniPrimRender_base* prim, PaniPrimQuadSink sink, void* context);

}  // namespace gfx

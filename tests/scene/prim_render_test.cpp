// Primitive parts drawn segment by segment.
#include "gfx/prim_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gfx;

namespace {

// Draws each kind of primitive renderer and checks the quads that come out. A test fills in a
// renderer's fields by hand, or through Update for the rectangle, and calls PaniPrim_DrawSegments,
// which hands each segment's quad to Collect; its untyped pointer must be the vector the test
// passed along. The cases look at size blending, texture coordinates, shared edges between
// segments and the exact closing of full circles.
void Collect(const PaniPrimQuad& q, void* out) { static_cast<std::vector<PaniPrimQuad>*>(out)->push_back(q); }

// Takes a part of a full circle, so 0.25 is a quarter turn. The sine is positive at m[1] and
// negative at m[4], which suits a matrix that keeps its translation in m[12] and m[13].
PaniMatrix RotationZ(float turns) {
  const float a = turns * 6.2831853f;
  PaniMatrix m = PaniMatrix::Identity();
  m.m[0] = std::cos(a);
  m.m[1] = std::sin(a);
  m.m[4] = -std::sin(a);
  m.m[5] = std::cos(a);
  return m;
}

TEST(PrimRender, RectTweensSizeOnlyTowardTheSamePrimitive) {
  struct Case {
    int32_t next_id;
    float w;
    int32_t width, height;
  };
  // Half way to a next primitive with the same id 7, the width is 100 + 100 * 0.5 = 150 and the
  // height 40 + 40 * 0.5 = 60. Id 8 differs, so the size stays.
  const Case cases[] = {{7, 0.5f, 150, 60}, {8, 0.5f, 100, 40}, {7, 0.0f, 100, 40}, {7, 1.0f, 200, 80}};
  PaniPrimSource src{7, 10, 20, 100, 40};
  for (const Case& c : cases) {
    CPAniPrimRender_Rect r;
    r.source = &src;
    // The position of 99, 99 must have no effect: corner 0 is expected at the source's own 10, 20.
    PaniPrimSource next{c.next_id, 99, 99, 200, 80};
    r.Update(64, 128, 32, 16, &next, c.w);
    std::vector<PaniPrimQuad> quads;
    PaniPrim_DrawSegments(&r, &Collect, &quads);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].corner[0], (PaniVec3{10, 20, 0}));
    EXPECT_EQ(quads[0].corner[3], (PaniVec3{10.0f + static_cast<float>(c.width), 20.0f + static_cast<float>(c.height), 0}))
        << c.next_id << " " << c.w;
    // Texture values are divided by 256: 64 gives 0.25, 128 gives 0.5 and 32 gives 0.125.
    EXPECT_FLOAT_EQ(quads[0].u, 0.25f);
    EXPECT_FLOAT_EQ(quads[0].v, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].u_extent, 0.125f);
  }
}

TEST(PrimRender, FullRingClosesExactlyOnItsStart) {
  for (int32_t arc : {10000, 5000}) {
    CPAniPrimRender_Ring ring;
    ring.segments = 7;
    ring.arc = arc;
    ring.half_height = 3;
    ring.start = ring.current = {100.0f, 0.0f, 0.0f};
    // An arc of 10000 is one full turn, shared here among seven segments.
    ring.step = RotationZ(static_cast<float>(arc) / 10000.0f / 7.0f);
    ring.du = 1.0f / 7.0f;
    std::vector<PaniPrimQuad> quads;
    PaniPrim_DrawSegments(&ring, &Collect, &quads);
    ASSERT_EQ(quads.size(), 7u);
    const PaniVec3 end = quads.back().corner[2];
    if (arc == 10000) {
      // Seven rotations gather rounding errors, so an exact match needs the last segment to end on
      // the stored start point. The half ring has no such point and is compared with a tolerance.
      EXPECT_EQ(end.x, 100.0f);
      EXPECT_EQ(end.y, 0.0f);
    } else {
      EXPECT_NEAR(end.x, -100.0f, 0.01f);
    }
    EXPECT_EQ(quads[0].corner[0].z, -3.0f);
    EXPECT_EQ(quads[0].corner[1].z, 3.0f);
    // Each segment starts where the previous one ended.
    for (size_t i = 1; i < quads.size(); ++i) EXPECT_EQ(quads[i].corner[0].x, quads[i - 1].corner[2].x);
  }
}

TEST(PrimRender, DonutClosesBothEdges) {
  CPAniPrimRender_Donuts d;
  d.segments = 5;
  d.start_outer = d.current_outer = {50, 0, 0};
  d.start_inner = d.current_inner = {30, 0, 0};
  // Five steps of 0.2 turns make the full circle, so the last quad must meet both start points
  // exactly.
  d.step = RotationZ(0.2f);
  std::vector<PaniPrimQuad> quads;
  PaniPrim_DrawSegments(&d, &Collect, &quads);
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_EQ(quads.back().corner[2].x, 30.0f);
  EXPECT_EQ(quads.back().corner[3].x, 50.0f);
  EXPECT_EQ(quads.back().corner[3].y, 0.0f);
}

TEST(PrimRender, ConeRestartsUFromTheSecondRow) {
  CPAniPrimRender_Corn c;
  c.columns = 3;
  c.rows = 2;
  // The segment count has to equal columns times rows, here 3 * 2.
  c.segments = 6;
  c.radius = 20;
  c.height = 10;
  c.u = 0.5f;  // the update's start u
  c.row_u = 0.0f;
  c.u_extent = 0.25f;
  c.v_extent = 0.5f;
  c.column_step = RotationZ(1.0f / 3.0f);
  std::vector<PaniPrimQuad> quads;
  PaniPrim_DrawSegments(&c, &Collect, &quads);
  ASSERT_EQ(quads.size(), 6u);
  // The first row counts up from u and the second starts again at row_u, both by 0.25 a column.
  const float us[] = {0.5f, 0.75f, 1.0f, 0.0f, 0.25f, 0.5f};
  const float vs[] = {0, 0, 0, 0.5f, 0.5f, 0.5f};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(quads[i].u, us[i]) << i;
    EXPECT_FLOAT_EQ(quads[i].v, vs[i]) << i;
  }
  EXPECT_EQ(quads[0].corner[2], (PaniVec3{0, 10, 5}));  // moved by radius / rows and height / rows
  EXPECT_EQ(quads[3].corner[0], (PaniVec3{0, 10, 5}));
  EXPECT_EQ(quads[3].corner[2], (PaniVec3{0, 20, 10}));
}

TEST(PrimRender, SphereRowsFollowTheRowMatrix) {
  CPAniPrimRender_Sphere s;
  s.columns = 2;
  s.rows = 2;
  s.segments = 4;
  s.row_start = {0, 0, 10};
  // A plain move of 1 in y makes the rows easy to read: the first spans 0 to 1 and the second,
  // from quad 2 on, 1 to 2.
  s.row_step = PaniMatrix::Translation(0, 1, 0);
  std::vector<PaniPrimQuad> quads;
  PaniPrim_DrawSegments(&s, &Collect, &quads);
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[0].corner[2], (PaniVec3{0, 1, 10}));
  EXPECT_EQ(quads[2].corner[0], (PaniVec3{0, 1, 10}));
  EXPECT_EQ(quads[2].corner[2], (PaniVec3{0, 2, 10}));
}

TEST(PrimRender, NoSegmentsDrawNothing) {
  // The segment count keeps its default here, and drawing must then make no callback.
  CPAniPrimRender_Ring ring;
  std::vector<PaniPrimQuad> quads;
  PaniPrim_DrawSegments(&ring, &Collect, &quads);
  CPAniPrimRender_Corn cone;
  PaniPrim_DrawSegments(&cone, &Collect, &quads);
  EXPECT_TRUE(quads.empty());
}

}  // namespace

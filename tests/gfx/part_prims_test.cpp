// Generated primitives of part layers: rings, donuts, spheres and cones
// queued segment by segment, interpolated towards the next frame's
// description, and drawn on the headless device in 2D and 3D.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <fstream>
#include <iterator>

#include "gfx/chara_shaders.h"
#include "gfx/part_layers.h"
#include "support/gfx_fixture.h"

using namespace chardata;
using namespace gfx;

namespace {

// Part data with one 256 x 256 page, one part over its top-left 64 x 64,
// and one pattern per description given (placement slot 0 shows part slot
// n, whose rect set is description n).
struct PrimParts {
  CPatData data;
  explicit PrimParts(const std::vector<std::vector<int32_t>>& descriptions) {
    data.pages.push_back(new PatPage());
    auto* part = new PatPart();
    part->w = part->h = 64;
    part->draw_w = part->draw_h = 64;
    data.parts.push_back(part);
    for (size_t n = 0; n < descriptions.size(); ++n) {
      auto* set = new PatRectSet();
      for (size_t k = 0; k < descriptions[n].size(); ++k) set->values[k] = descriptions[n][k];
      data.rect_sets.push_back(set);
      data.part_slots[n] = 0;
      data.slot_rect_sets[n] = static_cast<int32_t>(n);
      auto* pat = new PatPattern();
      pat->placements[0] = new PatPlacement();
      pat->placements[0]->part_slot = static_cast<int32_t>(n);
      data.patterns[n] = pat;
    }
  }
};

// A two-frame character pattern whose layer 0 shows part pattern `first`,
// then `second`.
Mrv6DataList* TwoFrames(int32_t first, int32_t second) {
  Mrv6DataList* list = Mrv6DataList_New();
  auto* p = new Mrv6Pattern();
  for (int32_t cell : {first, second}) {
    Mrv6Frame& f = p->frame_store.emplace_back();
    f.image.layers[0].kind = 1;
    f.image.layers[0].cell = static_cast<int16_t>(cell);
    f.image.layers[0].blend = 1;
    f.image.layers[0].alpha = 255;
  }
  for (Mrv6Frame& f : p->frame_store) p->frames.push_back(&f);
  list->patterns[0] = p;
  return list;
}

std::vector<Mrv6QuadOut> g_quads;

struct Drawn {
  std::vector<Mrv6QuadOut> quads;
};

Drawn Draw2D(const CPatData& parts, const Mrv6DataList* list, const Mrv6FrameDrawInfo& info) {
  CharaDrawParam param;
  InitCharaDrawParam(&param);
  for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
  param.patterns = list;
  param.parts = &parts;
  param.frameInfo = &info;
  param.priorities[0] = 40;
  Mrv6Matrix screen;
  screen.m[3][0] = 640;
  screen.m[3][1] = 360;
  param.matrix2D = &screen;
  Mrv6QuadBuffer built;
  CMrv6LayerDrawer::BuildFrame(param, &built);
  return {built.quads};
}

}  // namespace

TEST(PartPrims, SegmentCountsByDescription) {
  struct Case {
    const char* name;
    std::vector<int32_t> desc;
    size_t quads;
  };
  const Case cases[] = {
      {"ring of 12", {3, 0, 0, 100, 0, 12, 10000}, 12},
      {"ring without segments", {3, 0, 0, 100, 0, 0, 10000}, 0},
      {"donut of 8", {4, 0, 0, 100, 30, 8, 10000}, 8},
      {"sphere 6 x 4", {5, 0, 0, 50, 6, 4, 10000, 10000}, 24},
      {"sphere without rows", {5, 0, 0, 50, 6, 0, 10000, 10000}, 0},
      {"cone 5 x 3", {6, 0, 0, 50, 40, 5, 3, 10000}, 15},
      {"cone without columns", {6, 0, 0, 50, 40, 0, 3, 10000}, 0},
      {"cone with a negative row count", {6, 0, 0, 50, 40, 5, -3, 10000}, 0},
      {"filled rectangle", {2, 0, 0, 10, 20, 30, 40}, 1},
      {"unknown type", {9, 0, 0, 10, 20, 30, 40}, 0},
  };
  for (const Case& c : cases) {
    PrimParts parts({c.desc});
    Mrv6DataList* list = TwoFrames(0, 0);
    Mrv6FrameDrawInfo info;
    const Drawn d = Draw2D(parts.data, list, info);
    EXPECT_EQ(d.quads.size(), c.quads) << c.name;
    for (const Mrv6QuadOut& q : d.quads) {
      EXPECT_EQ(q.bucket, 40) << c.name;
      EXPECT_TRUE(q.exactUv) << c.name;
    }
    FreeMrv6Data(list);
  }
}

TEST(PartPrims, FlatDonutStartsAtItsRadiiAndClosesItsBand) {
  PrimParts parts({{4, 0, 0, 100, 40, 16, 10000}});
  Mrv6DataList* list = TwoFrames(0, 0);
  Mrv6FrameDrawInfo info;
  const Drawn d = Draw2D(parts.data, list, info);
  ASSERT_EQ(d.quads.size(), 16u);
  // Corner 0 the inner start (0, -60), corner 1 the outer (0, -100), around
  // the layer's origin at (640, 360); the last segment ends on them again.
  EXPECT_NEAR(d.quads[0].x[0], 640.0f, 1e-3);
  EXPECT_NEAR(d.quads[0].y[0], 300.0f, 1e-3);
  EXPECT_NEAR(d.quads[0].y[1], 260.0f, 1e-3);
  EXPECT_NEAR(d.quads.back().x[2], d.quads[0].x[0], 1e-3);
  EXPECT_NEAR(d.quads.back().y[3], d.quads[0].y[1], 1e-3);
  // Texture: across the band in u, one sixteenth of the part's height per
  // segment in v, in page texels.
  EXPECT_FLOAT_EQ(d.quads[0].u1, 0.0f);
  EXPECT_FLOAT_EQ(d.quads[0].u2, 64.0f);
  EXPECT_FLOAT_EQ(d.quads[1].v1, 4.0f);
  EXPECT_FLOAT_EQ(d.quads[1].v2, 8.0f);
  FreeMrv6Data(list);
}

TEST(PartPrims, DescriptionsMoveTowardsTheNextFramesOfTheSameType) {
  // Pattern 0: ring radius 100; pattern 1: ring radius 200; pattern 2: a
  // donut (another type: no interpolation of the values).
  PrimParts parts({{3, 0, 0, 100, 0, 8, 10000}, {3, 0, 0, 200, 0, 8, 10000}, {4, 0, 0, 300, 10, 8, 10000}});
  parts.data.patterns[0]->placements[0]->colour = 0xFF000000u;
  parts.data.patterns[1]->placements[0]->colour = 0xFFFF0000u;
  struct Case {
    int32_t next;
    int32_t easing;
    float t;
    float radius;
    uint32_t colour;
  };
  const Case cases[] = {
      {1, 1, 0.5f, 150.0f, 0xFF7F0000u},   // half way
      {1, 1, 0.25f, 175.0f, 0xFFBF0000u},  // three quarters of the way
      {1, 0, 0.5f, 100.0f, 0xFF000000u},   // no easing: the frame as it is
      {2, 1, 0.5f, 100.0f, 0xFF000000u},   // the next slot is a donut
  };
  for (const Case& c : cases) {
    Mrv6DataList* list = TwoFrames(0, c.next);
    Mrv6FrameDrawInfo info;
    info.easingKind = c.easing;
    info.t = c.t;
    info.interpFlags = 1;
    info.nextFrame = 1;
    const Drawn d = Draw2D(parts.data, list, info);
    ASSERT_EQ(d.quads.size(), 8u) << c.next << " " << c.t;
    EXPECT_NEAR(d.quads[0].y[0], 360.0f - c.radius, 1e-3) << c.next << " " << c.t;
    if (c.next == 1) {
      EXPECT_EQ(d.quads[0].colour, c.colour) << c.t;
    }
    FreeMrv6Data(list);
  }
}

namespace gfx {
namespace {

class PartPrimsDraw : public GfxDeviceTest {};

// Pixels inside and outside the generated shapes, on both paths.
TEST_F(PartPrimsDraw, ShapesCoverTheirAreaOnly) {
  PrimParts parts({{4, 0, 0, 100, 40, 32, 10000},       // donut: band 60..100
                   {5, 0, 0, 80, 16, 8, 10000, 10000},  // sphere: disc of about 80
                   {6, 0, 0, 80, 0, 16, 2, 10000},      // flat cone: disc of 80
                   {3, 0, 0, 100, 0, 32, 10000},        // ring without height: nothing to see
                   {3, 0, 0, 100, 100, 32, 10000},      // ring 200 deep: in perspective, 93..108
                   {2, 0, 0, -20, -10, 40, 20}});       // filled rectangle 40 x 20 about the origin
  parts.data.pages[0]->texture = SolidTexture(256, 256, 0xFF20C040u);
  Mrv6Matrix proj, view;
  proj.m[0][0] = 1.0f / 640.0f;
  proj.m[1][1] = -1.0f / 360.0f;
  proj.m[2][2] = 0.0f;
  proj.m[3][0] = -1.0f;
  proj.m[3][1] = 1.0f;
  struct Case {
    int32_t pattern;
    bool threeD;
    float x, y;
    std::vector<std::pair<int, int>> covered, clear;  // offsets from the centre
  };
  const std::vector<Case> cases = {
      {0, false, 150, 150, {{80, 0}, {0, -80}, {-80, 0}, {57, 57}}, {{0, 0}, {30, 0}, {115, 0}, {0, 115}}},
      {0, true, 450, 150, {{80, 0}, {0, 80}, {-57, -57}}, {{0, 0}, {0, 40}, {115, 0}}},
      {1, false, 150, 450, {{0, 0}, {40, 0}, {0, -40}}, {{110, 0}, {0, 110}}},
      {2, false, 450, 450, {{0, 0}, {60, 0}, {-40, 40}}, {{95, 0}, {70, 70}}},
      {3, false, 800, 300, {}, {{100, 0}, {0, 100}}},
      {4, false, 1000, 450, {{100, 0}, {0, -100}, {-71, 71}}, {{0, 0}, {85, 0}, {116, 0}, {0, 116}}},
      {5, false, 800, 600, {{0, 0}, {-18, -8}, {18, 8}}, {{22, 0}, {0, 12}, {-22, 0}}},
  };
  DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 10, 1);
  std::vector<Mrv6DataList*> lists;
  std::vector<Mrv6Matrix> mats(cases.size());
  Mrv6FrameDrawInfo info;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    lists.push_back(TwoFrames(c.pattern, c.pattern));
    CharaDrawParam param;
    InitCharaDrawParam(&param);
    for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
    param.patterns = lists.back();
    param.parts = &parts.data;
    param.frameInfo = &info;
    param.priorities[0] = 100;
    mats[i].m[3][0] = c.x;
    mats[i].m[3][1] = c.y;
    if (c.threeD) {
      param.world = &mats[i];
      param.view = &view;
      param.proj = &proj;
    } else {
      param.matrix2D = &mats[i];
    }
    CMrv6LayerDrawer::DrawFrame(param);
  }
  std::vector<uint32_t> px = RenderScreen();
  for (const Case& c : cases) {
    const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    for (auto [dx, dy] : c.covered)
      EXPECT_EQ(At(px, cx + dx, cy + dy) & 0xFFFFFFu, 0x20C040u) << c.pattern << " " << c.threeD << " at " << dx << "," << dy;
    for (auto [dx, dy] : c.clear)
      EXPECT_EQ(At(px, cx + dx, cy + dy) & 0xFFFFFFu, 0u) << c.pattern << " " << c.threeD << " at " << dx << "," << dy;
  }
  for (Mrv6DataList* l : lists) FreeMrv6Data(l);
  DeleteDxTexture(parts.data.pages[0]->texture);
  parts.data.pages[0]->texture = nullptr;
}

// In 3D a part layer goes through the part techniques: the plain one takes
// the part's palette colour, the shadow one is black in the part's shape.
TEST_F(PartPrimsDraw, ThreeDPartTechniquesTintAndShadow) {
  RegisterDemoShaders();
  PrimParts parts(std::vector<std::vector<int32_t>>{{1}});
  parts.data.parts[0]->palette = 3;
  parts.data.parts[0]->centre_x = parts.data.parts[0]->centre_y = 32;
  // Transparent outside a 32 x 32 square in the part's middle.
  DxTexHandle page = CreateManagedTexture(256, 256, vrk::kFmtA8R8G8B8);
  auto* bits = static_cast<uint8_t*>(LockDxTex(page));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
      vrk::EncodePixel(vrk::kFmtA8R8G8B8, inside ? 0xFFFFFFFFu : 0x00FFFFFFu, bits + (y * 256 + x) * 4);
    }
  UnlockDxTex(page);
  parts.data.pages[0]->texture = page;
  std::vector<uint8_t> palette(1024, 0);
  palette[3 * 4 + 0] = 255;  // entry 3: red
  palette[3 * 4 + 3] = 255;
  Mrv6DataList* list = TwoFrames(0, 0);
  Mrv6FrameDrawInfo info;
  Mrv6Matrix proj, view;
  proj.m[0][0] = 1.0f / 640.0f;
  proj.m[1][1] = -1.0f / 360.0f;
  proj.m[2][2] = 0.0f;
  proj.m[3][0] = -1.0f;
  proj.m[3][1] = 1.0f;
  DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u, 10, 1);
  const int32_t techniques[2] = {0, 100};
  Mrv6Matrix worlds[2];
  for (int k = 0; k < 2; ++k) {
    CharaDrawParam param;
    InitCharaDrawParam(&param);
    for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
    param.patterns = list;
    param.parts = &parts.data;
    param.frameInfo = &info;
    param.priorities[0] = 100;
    param.technique = techniques[k];
    param.paletteData = palette.data();
    worlds[k].m[3][0] = 200.0f + 300.0f * static_cast<float>(k);
    worlds[k].m[3][1] = 200.0f;
    param.world = &worlds[k];
    param.view = &view;
    param.proj = &proj;
    CMrv6LayerDrawer::DrawFrame(param);
  }
  std::vector<uint32_t> px = RenderScreen();
  EXPECT_EQ(At(px, 200, 200) & 0xFFFFFFu, 0xFF0000u) << std::hex << At(px, 200, 200);
  EXPECT_EQ(At(px, 200 + 24, 200) & 0xFFFFFFu, 0x808080u);  // transparent margin
  EXPECT_EQ(At(px, 500, 200) & 0xFFFFFFu, 0u) << std::hex << At(px, 500, 200);
  EXPECT_EQ(At(px, 500 + 24, 200) & 0xFFFFFFu, 0x808080u);
  FreeMrv6Data(list);
  DeleteDxTexture(page);
  parts.data.pages[0]->texture = nullptr;
}

}  // namespace
}  // namespace gfx

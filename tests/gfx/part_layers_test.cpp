#include <gtest/gtest.h>

#include "gfx/chara_shaders.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/part_layers.h"
#include "support/mrv6_fixture.h"

#include <vector>

using namespace chardata;
using namespace gfx;

namespace {

// The part effects queue into the default list: a fresh one per case, so
// what a case sees is what it queued.
struct DefaultListScope {
  DefaultListScope() {
    CDrawList::Release(GetDefaultDrawList());
    CDrawList::Create(GetDefaultDrawList(), 1600, 12000);
  }
  ~DefaultListScope() { CDrawList::Reset(GetDefaultDrawList()); }
};

// The bucket of every callback in the default list, in the renderer's order.
std::vector<int32_t> CallbackBuckets() {
  std::vector<int32_t> out;
  int32_t bucket = -1;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    if (c->kind == kCmdNode) ++bucket;
    if (c->kind == kCmdCallback) out.push_back(bucket);
  });
  return out;
}

}  // namespace

TEST(PartLayers, DrawOrderByPriorityOnlyForDrawableParts) {
  CPatData d;
  d.pages.push_back(new PatPage());
  for (int i = 0; i < 2; ++i) {
    auto* part = new PatPart();
    part->w = part->h = 4;
    part->page = i;  // part 1 names a page that does not exist
    d.parts.push_back(part);
    d.part_slots[10 + i] = i;
  }
  PatPattern pat;
  const int32_t prio[4] = {5, 1, 3, 0};
  for (int s = 0; s < 4; ++s) {
    pat.placements[s] = new PatPlacement();
    pat.placements[s]->priority = prio[s];
    pat.placements[s]->part_slot = s == 3 ? 11 : 10;
  }
  EXPECT_EQ(Mrv6Parts_GetOrder(&d, &pat), 3);
  EXPECT_EQ(pat.order[0], 1);
  EXPECT_EQ(pat.order[1], 2);
  EXPECT_EQ(pat.order[2], 0);
  pat.placements[0]->priority = -9;  // the cached order stays
  EXPECT_EQ(Mrv6Parts_GetOrder(&d, &pat), 3);
  EXPECT_EQ(pat.order[0], 1);
}

TEST(PartLayers, ColoursAndHooks) {
  PatPlacement a, b;
  a.colour = 0xFF000000u;
  b.colour = 0x80FF0000u;
  EXPECT_EQ(Mrv6Part_LerpColour(a, &b, 0.0f, 0xFFFFFFFFu, false, 0), 0x80FF0000u);
  EXPECT_EQ(Mrv6Part_LerpColour(a, &b, 1.0f, 0xFFFFFFFFu, false, 0), 0xFF000000u);
  EXPECT_EQ(Mrv6Part_LerpColour(a, &b, 0.5f, 0xFFFFFFFFu, false, 0), 0xC07F0000u);
  EXPECT_EQ(Mrv6Part_LerpColour(a, nullptr, 0.5f, 0x80FFFFFFu, false, 0), 0x80000000u);
  EXPECT_EQ(Mrv6Part_TintColour(3), 0xFFDCFC83u);
  a.colour = 0xFFFFFFFFu;
  EXPECT_EQ(Mrv6Part_LerpColour(a, nullptr, 1.0f, 0xFFFFFFFFu, true, 3), 0xFFDCFC83u);
  // Add colours: equal to the layer's is not doubled; additive with 0 stays 0.
  a.add_colour = 0x00102030u;
  EXPECT_EQ(Mrv6Part_AddColour(a, nullptr, 1.0f, 0x00102030u), 0x00102030u);
  EXPECT_EQ(Mrv6Part_AddColour(a, nullptr, 1.0f, 0x00F01010u), 0x00FF3040u);
  a.add_colour = 0;
  a.blend = 1;
  EXPECT_EQ(Mrv6Part_AddColour(a, nullptr, 1.0f, 0x00F01010u), 0u);
  // Every slot calls its effect, which queues its sequence into the bucket
  // it is given; an unknown slot does nothing.
  DefaultListScope scope;
  EXPECT_EQ(Mrv6_CallDrawHook(0, 5), 1);
  EXPECT_EQ(CallbackBuckets(), std::vector<int32_t>(3, 5));
  CDrawList::Reset(GetDefaultDrawList());
  EXPECT_EQ(Mrv6_CallDrawHook(7, 5), 0);
  EXPECT_EQ(Mrv6_CallDrawHook(-1, 5), 0);
  EXPECT_TRUE(CallbackBuckets().empty());
}

namespace {
std::vector<Mrv6QuadOut> g_part_quads;
// The frame's quads; with `queue` they also go into the default list as the
// draw queues them (the hooked placements' effects with them).
void CollectPart(const CharaDrawParam& param, bool queue = false) {
  Mrv6QuadBuffer built;
  CMrv6LayerDrawer::BuildFrame(param, &built);
  g_part_quads = built.quads;
  if (queue) Mrv6_SubmitQuads(param, built);
}
}  // namespace

TEST(PartLayers, PartLayerDrawnIn2DKeepsItsPixelSize) {
  CPatData d;
  PatPart* part = mrv6test::AddPart(&d, 7, 16, 16);
  part->u = 4;
  part->v = 8;
  part->draw_w = 20;
  part->draw_h = 10;
  part->centre_x = 10;
  part->centre_y = 5;
  for (int s = 0; s < 2; ++s) {
    PatPlacement* at = mrv6test::AddPlacement(&d, 3, 7, s);
    at->x = 30 + 100 * s;
    at->y = 40;
    at->priority = -s;  // slot 1 first
  }
  d.patterns[3]->placements[0]->blend = 3;  // hooked
  d.patterns[3]->placements[1]->mirror = 1;

  Mrv6DataList* list = Mrv6DataList_New();
  mrv6test::AddPartLayerPattern(list, 1, 3).image.layers[1].offset_x = 5;
  Mrv6FrameDrawInfo info;
  CharaDrawParam param;
  mrv6test::InitPartDrawParam(&param, list, &d, &info);
  param.priorities[0] = 77;
  DefaultListScope scope;
  CollectPart(param, true);
  ASSERT_EQ(g_part_quads.size(), 2u);
  const Mrv6QuadOut& first = g_part_quads[0];  // slot 1, mirrored
  EXPECT_NEAR(first.x[0], 130 - 10 + 5, 1e-3);
  // The mirrored cut runs from its far texel back, its edges nudged by the
  // adapter's sampling offsets (left 0.0002, top 0.000195 of the page).
  EXPECT_FLOAT_EQ(first.u1, 4 + 15 + 0.0002f * 256);
  EXPECT_FLOAT_EQ(first.u2, 4 + 15 - 16);
  EXPECT_FLOAT_EQ(first.v1, 8 + 0.000195f * 256);
  EXPECT_FLOAT_EQ(first.v2, 8 + 16);
  EXPECT_TRUE(first.exactUv);
  const Mrv6QuadOut& second = g_part_quads[1];
  EXPECT_NEAR(second.x[0], 30 - 10 + 5, 1e-3);
  EXPECT_NEAR(second.y[0], 40 - 5, 1e-3);
  EXPECT_NEAR(second.x[3], 30 + 10 + 5, 1e-3);
  EXPECT_NEAR(second.y[3], 40 + 5, 1e-3);
  EXPECT_EQ(second.bucket, 77);
  // The hooked placement is wrapped in the part blur: its draw sequence (three
  // callbacks) and its begin sequence (three more) both go into the layer's
  // bucket.
  EXPECT_EQ(CallbackBuckets(), std::vector<int32_t>(6, 77));
  FreeMrv6Data(list);
}

TEST(PartLayers, ImagePartEdgesTakeTheAdaptersSamplingOffsets) {
  CPatData d;
  PatPart* part = mrv6test::AddPart(&d, 2, 16, 8);
  part->u = 32;
  part->v = 64;
  mrv6test::AddPlacement(&d, 0, 2);
  Mrv6DataList* list = Mrv6DataList_New();
  mrv6test::AddPartLayerPattern(list, 0, 0);
  Mrv6FrameDrawInfo info;
  CharaDrawParam param;
  mrv6test::InitPartDrawParam(&param, list, &d, &info);
  Mrv6Matrix world;
  struct Case {
    const char* name;
    float offsets[4];  // as the device keeps them: first, second, third, fourth
    bool threeD;
    float u1, v1, u2, v2;  // in page texels
  };
  const Case cases[] = {
      {"default 2D", {0.000195f, 0.0002f, 0.0f, 0.0f}, false, 32 + 0.0512f, 64 + 0.04992f, 48, 72},
      {"default 3D", {0.000195f, 0.0002f, 0.0f, 0.0f}, true, 32 + 0.0512f, 64 + 0.04992f, 48, 72},
      {"vendor 0x1002", {0.000195f, 0.0f, -0.0002f, 0.0f}, false, 32, 64 + 0.04992f, 48 - 0.0512f, 72},
  };
  float saved[4];
  for (int i = 0; i < 4; ++i) saved[i] = gfx::g_PartImageUvOffsets[i];
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) gfx::g_PartImageUvOffsets[i] = c.offsets[i];
    param.world = c.threeD ? &world : nullptr;
    CollectPart(param);
    ASSERT_EQ(g_part_quads.size(), 1u) << c.name;
    const Mrv6QuadOut& q = g_part_quads[0];
    EXPECT_TRUE(q.exactUv) << c.name;
    EXPECT_NEAR(q.u1, c.u1, 1e-4) << c.name;
    EXPECT_NEAR(q.v1, c.v1, 1e-4) << c.name;
    EXPECT_NEAR(q.u2, c.u2, 1e-4) << c.name;
    EXPECT_NEAR(q.v2, c.v2, 1e-4) << c.name;
  }
  for (int i = 0; i < 4; ++i) gfx::g_PartImageUvOffsets[i] = saved[i];
  FreeMrv6Data(list);
}

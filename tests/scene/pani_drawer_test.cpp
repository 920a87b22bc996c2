// The part drawer: what one pattern draw of a part animation queues, and
// what an animation puts on a headless screen.
#include "scene/pani_drawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/mrv6_fixture.h"
#include "gfx/part_layers.h"
#include "gfx/pat_file.h"

using namespace gfx;
using namespace scene;

namespace {

// One page, one part of w x h texels drawn from its top-left corner, and
// patterns "box0", "box1", ... each placing the part once.
CPatData* MakeBoxes(int32_t size, const std::vector<PatPlacement>& placements) {
  auto* d = new CPatData();
  mrv6test::AddPart(d, 0, size, size);
  for (size_t i = 0; i < placements.size(); ++i) {
    *mrv6test::AddPlacement(d, static_cast<int32_t>(i), 0) = placements[i];
    d->patterns[i]->placements[0]->part_slot = 0;
    std::snprintf(d->patterns[i]->name, sizeof d->patterns[i]->name, "box%zu", i);
  }
  return d;
}

PatPlacement Place(int32_t x, int32_t y, uint32_t colour = 0xFFFFFFFFu, float scale = 1.0f) {
  PatPlacement p;
  p.x = x;
  p.y = y;
  p.colour = colour;
  p.scale_x = p.scale_y = scale;
  return p;
}

std::vector<Mrv6QuadOut> g_quads;
// The quads a request draws, recorded.
void DrawPattern(const PaniDrawRequest& r) {
  Mrv6QuadBuffer built;
  PaniPart_BuildPattern(r, &built);
  g_quads.insert(g_quads.end(), built.quads.begin(), built.quads.end());
}

}  // namespace

TEST(PaniDrawer, QuadFollowsCellPartnerWeightAndMatrix) {
  CPatData* d = MakeBoxes(10, {Place(10, 20, 0xFFFFFFFFu), Place(50, 60, 0x00FFFFFFu, 3.0f)});
  struct Case {
    int32_t cell, next;
    float blend;
    float tx;
    float left, top, width;
    uint32_t alpha;
  };
  const Case cases[] = {
      {0, -1, 1.0f, 0, 10, 20, 10, 0xFF},    // the cell alone
      {0, 1, 1.0f, 0, 10, 20, 10, 0xFF},     // full weight on the cell
      {0, 1, 0.5f, 0, 30, 40, 20, 0x7F},     // half way to the partner
      {0, 1, 0.0f, 100, 150, 60, 30, 0x00},  // the partner is transparent: nothing would show
      {0, 7, 0.5f, 0, 10, 20, 10, 0xFF},     // a missing partner draws the cell alone
      {1, -1, 1.0f, -5, 45, 60, 30, 0x00},
  };
  for (const Case& c : cases) {
    g_quads.clear();
    PaniDrawRequest r;
    r.data = d;
    r.cell = c.cell;
    r.next_cell = c.next;
    r.blend = c.blend;
    r.priority = 12;
    r.matrix = PaniMatrix::Translation(c.tx, 0, 0);
    r.flags = 1;  // keep transparent parts (with their overlay box) so the table can see them
    DrawPattern(r);
    ASSERT_EQ(g_quads.size(), 2u) << c.cell << "/" << c.next << "/" << c.blend;
    EXPECT_EQ(g_quads[1].texture, nullptr);  // the overlay box follows its picture
    const Mrv6QuadOut& q = g_quads[0];
    EXPECT_NEAR(q.x[0], c.left, 1e-3) << c.blend;
    EXPECT_NEAR(q.y[0], c.top, 1e-3) << c.blend;
    EXPECT_NEAR(q.x[3] - q.x[0], c.width, 1e-3) << c.blend;
    EXPECT_NEAR(static_cast<double>(q.colour >> 24), c.alpha, 1.0) << c.blend;
    EXPECT_EQ(q.bucket, 12);
  }
  // Unknown cells and no data queue nothing.
  g_quads.clear();
  for (int32_t cell : {-1, 2, 5000}) {
    PaniDrawRequest r;
    r.data = d;
    r.cell = cell;
    DrawPattern(r);
  }
  PaniDrawRequest none;
  none.cell = 0;
  DrawPattern(none);
  EXPECT_TRUE(g_quads.empty());
  FreePatData(d);
}

TEST(PaniDrawer, TransparentPartsAreSkippedUnlessAsked) {
  CPatData* d = MakeBoxes(4, {Place(0, 0, 0x00FFFFFFu)});
  g_quads.clear();
  PaniDrawRequest r;
  r.data = d;
  r.cell = 0;
  DrawPattern(r);
  EXPECT_TRUE(g_quads.empty());
  FreePatData(d);
}

// Screens are made of the same cut data as fighters: a part whose rect set
// names a primitive is drawn as that primitive's segments, not as a picture.
TEST(PaniDrawer, PrimitivePartsDrawTheirSegments) {
  struct Case {
    const char* what;
    std::vector<int32_t> values;  // the part's rect set
    size_t quads;
  };
  const Case cases[] = {
      {"image", {1}, 1},
      {"filled rectangle", {2, 0, 0, 5, 6, 30, 12}, 1},
      {"ring of 8", {3, 0, 0, 40, 10, 8, 10000}, 8},
      {"ring of none", {3, 0, 0, 40, 10, 0, 10000}, 0},
      {"donut of 6", {4, 0, 0, 40, 10, 6, 10000}, 6},
      {"cone 4 x 2", {6, 0, 0, 40, 30, 4, 2, 10000}, 8},
      {"sphere 4 x 3", {5, 0, 0, 40, 4, 3, 10000, 10000}, 12},
      {"unknown kind", {9}, 0},
  };
  for (const Case& c : cases) {
    CPatData* d = MakeBoxes(16, {Place(100, 50)});
    auto* set = new PatRectSet();
    for (size_t i = 0; i < c.values.size(); ++i) set->values[i] = c.values[i];
    d->rect_sets.push_back(set);
    d->rect_set_names.push_back("prim");
    d->slot_rect_sets[0] = 1;
    g_quads.clear();
    PaniDrawRequest r;
    r.data = d;
    r.cell = 0;
    DrawPattern(r);
    EXPECT_EQ(g_quads.size(), c.quads) << c.what;
    FreePatData(d);
  }
}

TEST(PaniDrawer, FilledRectangleTweensItsSizeTowardThePartner) {
  CPatData* d = MakeBoxes(16, {Place(100, 50), Place(100, 50)});
  for (int32_t w : {30, 50}) {
    auto* set = new PatRectSet();
    const int32_t v[] = {2, 0, 0, 5, 6, w, 12};
    std::copy(std::begin(v), std::end(v), set->values);
    d->rect_sets.push_back(set);
    d->rect_set_names.push_back("rect");
  }
  // Each pattern's placement shows the part through its own slot's set.
  d->part_slots[1] = 0;
  d->slot_rect_sets[0] = 1;
  d->slot_rect_sets[1] = 2;
  d->patterns[1]->placements[0]->part_slot = 1;
  const struct {
    float blend;
    float width;
  } cases[] = {{1.0f, 30}, {0.5f, 40}, {0.0f, 50}};
  for (const auto& c : cases) {
    g_quads.clear();
    PaniDrawRequest r;
    r.data = d;
    r.cell = 0;
    r.next_cell = 1;
    r.blend = c.blend;
    r.matrix = PaniMatrix::Identity();
    DrawPattern(r);
    ASSERT_EQ(g_quads.size(), 1u) << c.blend;
    EXPECT_NEAR(g_quads[0].x[1] - g_quads[0].x[0], c.width, 1e-3) << c.blend;
    EXPECT_NEAR(g_quads[0].y[2] - g_quads[0].y[0], 12.0f, 1e-3) << c.blend;
  }
  FreePatData(d);
}

namespace gfx {

class PaniDrawScreenTest : public GfxDeviceTest {};

TEST_F(PaniDrawScreenTest, AnimationDrawsItsCellAtItsPlaceInItsColour) {
  DxTexHandle white = SolidTexture(8, 8, 0xFFFFFFFFu);
  CPatData* boxes = MakeBoxes(8, {Place(4, 2)});
  boxes->pages[0]->texture = white;
  {
    CPaniData data;
    data.Adopt(boxes);
    CPaniData_Anime anime;
    anime.SetCDat(&data);
    anime.AddFrame("box0", 1.0f);
    anime.SetPosition(200, 100);
    anime.colour = 0xFF00FF00u;
    anime.Render();
    const std::vector<uint32_t> px = RenderScreen();
    // The part covers 204..211 x 102..109.
    EXPECT_EQ(At(px, 207, 105) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(At(px, 204, 102) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(At(px, 211, 109) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(At(px, 203, 105) & 0xFFFFFFu, 0u);
    EXPECT_EQ(At(px, 212, 105) & 0xFFFFFFu, 0u);
    EXPECT_EQ(At(px, 207, 110) & 0xFFFFFFu, 0u);
    boxes->pages[0]->texture = nullptr;  // the test owns the texture
  }
  DeleteDxTexture(white);
}

}  // namespace gfx

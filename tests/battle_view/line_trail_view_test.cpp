// A line trail's ribbon: one quad per segment of a pixel or more, and
// nothing from a trail that is not active or has no such segment.
#include "battle_view/line_trail_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/objects/battle_camera.h"
#include "gfx/draw_list.h"
#include "gfx/gfx_frame.h"

using namespace battle;

namespace {

// A trail of four slots fed the given x positions (battle units), one a step.
void Feed(CBtlLinePrim* trail, const std::vector<int32_t>& xs) {
  trail->Init();
  trail->ResetWithLength(4);
  for (int32_t x : xs) {
    trail->Update(x, 0, 0);
    trail->StepAndMeasure();
  }
}

TEST(LineTrailView, DrawsASegmentOnlyFromAnActiveTrailThatMeasuredOne) {
  gfx::StartUpCreateDefaultDrawList();
  const battle_view::BattleViewMatrices m = battle_view::MakeBattleViewMatrices(CBtlCamera{});
  struct Case {
    const char* what;
    std::vector<int32_t> xs;
    bool reset;  // the trail's ring is taken away afterwards
    int32_t forced_segments;  // -1: as measured
    int32_t quads;
  };
  const Case cases[] = {
      {"three moves of ten pixels", {0, 1280, 2560, 3840}, false, -1, 3},
      {"every point within a pixel", {0, 60, 120, 127}, false, -1, 0},
      {"one point only", {0}, false, -1, 0},
      {"no ring, whatever its count says", {}, true, 3, 0},
  };
  for (const Case& c : cases) {
    CBtlLinePrim trail;
    Feed(&trail, c.xs);
    if (c.reset) trail.Init();
    if (c.forced_segments >= 0) trail.segments = c.forced_segments;
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    EXPECT_EQ(battle_view::CBtlLinePrim_Draw3D(trail, m), c.quads) << c.what;
    if (c.quads == 0) {
      EXPECT_EQ(gfx::GetDefaultDrawList()->Cursor(), 0u) << c.what;
    }
  }
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

// The ribbon goes into the bucket of the trail's own priority: after a
// marker one bucket below it and before one a bucket above, whatever
// priority the trail has.
TEST(LineTrailView, QueuesIntoTheTrailsOwnPriority) {
  gfx::StartUpCreateDefaultDrawList();
  const battle_view::BattleViewMatrices m = battle_view::MakeBattleViewMatrices(CBtlCamera{});
  constexpr uint32_t kBelow = 0x11111111u, kAbove = 0x22222222u, kRibbon = 0xFF00FF00u;
  for (int32_t priority : {100, 556, 900}) {
    CBtlLinePrim trail;
    Feed(&trail, {0, 1280, 2560});
    trail.priority = priority;
    trail.colour = kRibbon;
    gfx::CDrawList* list = gfx::GetDefaultDrawList();
    gfx::CDrawList::Reset(list);
    gfx::DrawVertex2D below[4] = {}, above[4] = {};
    for (int i = 0; i < 4; ++i) {
      below[i].diffuse = kBelow;
      above[i].diffuse = kAbove;
    }
    ASSERT_EQ(gfx::QueueProjectedQuad(nullptr, above, nullptr, priority + 1), 1);
    ASSERT_EQ(battle_view::CBtlLinePrim_Draw3D(trail, m), 2);
    ASSERT_EQ(gfx::QueueProjectedQuad(nullptr, below, nullptr, priority - 1), 1);
    std::vector<uint32_t> order;
    list->ForEachCommand([&](const gfx::CDrawCmd* c) {
      if (c->kind == gfx::kCmdQuad2D) order.push_back(c->quad2d.v[0].diffuse);
    });
    EXPECT_EQ(order, (std::vector<uint32_t>{kBelow, kRibbon, kRibbon, kAbove})) << priority;
  }
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

}  // namespace

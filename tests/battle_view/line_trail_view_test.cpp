// A line trail's ribbon: one quad per segment of a pixel or more, and
// nothing from a trail that is not active or has no such segment.
#include "battle_view/line_trail_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_camera.h"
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
    EXPECT_EQ(battle_view::CBtlLinePrim_Draw3D(trail, m, 10), c.quads) << c.what;
    if (c.quads == 0) {
      EXPECT_EQ(gfx::GetDefaultDrawList()->Cursor(), 0u) << c.what;
    }
  }
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

}  // namespace

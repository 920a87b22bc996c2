// A fighter's glow as drawn: its bucket for each priority type, the blur
// passes' power, the private list fitted to the half-size target, and no
// drawing while the aura is off or there is no device.
#include "battle_view/aura_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/mrv6_fixture.h"
#include "battle_view/chara_draw_battle.h"

using namespace chardata;
using namespace battle;

namespace {

struct AuraPriorityCase {
  int32_t priority_type;
  int32_t stored;
  bool kind2_layer;
  int32_t want;
};

}  // namespace

TEST(AuraView, GlowBucketFollowsThePriorityType) {
  // The owner's layer value, as a fighter has it.
  constexpr int32_t kLayerValue = 100;
  Mrv6DataList* list = Mrv6DataList_New();
  Mrv6Frame& frame = mrv6test::AddPartLayerPattern(list, 2, 5);
  auto owner = std::make_unique<PL_EFFECT>();
  owner->anim.patterns = list;
  owner->anim.pattern = 0;
  owner->anim.frame = 0;
  ASSERT_NE(owner->CurrentFrame(), nullptr);
  const AuraPriorityCase cases[] = {
      {0, 349, false, 254 + kLayerValue},  // just behind the body
      {0, 349, true, 338},                                        // over a kind-2 layer
      {1, 349, false, kLayerValue + 258},  // just over the body
      {1, 349, true, kLayerValue + 258},
      {2, 349, false, 349},  // the record's own
      {5, 900, true, 900},
  };
  for (const AuraPriorityCase& c : cases) {
    frame.image.layers[2].kind = c.kind2_layer ? 2 : 1;
    PcAuraEffect aura;
    aura.priority_type = c.priority_type;
    aura.priority = c.stored;
    EXPECT_EQ(battle_view::PcAuraEffect_DrawPriority(aura, *owner, kLayerValue), c.want)
        << c.priority_type << " " << c.kind2_layer;
  }
  // An unused layer of kind 2 does not count.
  frame.image.layers[2].kind = 2;
  frame.image.layers[2].cell = -1;
  PcAuraEffect aura;
  EXPECT_EQ(battle_view::PcAuraEffect_DrawPriority(aura, *owner, 10), 264);
  FreeMrv6Data(list);
}

TEST(AuraView, BlurPowerIsAStepOfTheHalfSizeTarget) {
  float p[4];
  battle_view::PcAuraEffect_BlurPower(6.0f, p);
  EXPECT_FLOAT_EQ(p[0], 6.0f / 640.0f);
  EXPECT_FLOAT_EQ(p[1], 6.0f / 360.0f);
  EXPECT_FLOAT_EQ(p[2], 0.0028125f);
  EXPECT_FLOAT_EQ(p[3], 0.005f);
  battle_view::PcAuraEffect_BlurPower(0.0f, p);
  EXPECT_EQ(p[0], 0.0f);
  EXPECT_EQ(p[1], 0.0f);
}

TEST(AuraView, ScalingAListMovesOnlyScreenPositions) {
  gfx::CDrawList list;
  gfx::CDrawList::Create(&list, 2, 8);
  gfx::DrawColorQuad(&list, 100, 40, 200, 80, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  gfx::QueueAlphaTestState(&list, 1, 1);
  gfx::ScaleListPositions(&list, 0.5f, 0.5f);
  int quads = 0;
  list.ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind != gfx::kCmdQuad2D) return;
    ++quads;
    EXPECT_FLOAT_EQ(c->quad2d.v[0].x, 50.0f);
    EXPECT_FLOAT_EQ(c->quad2d.v[0].y, 20.0f);
    EXPECT_FLOAT_EQ(c->quad2d.v[3].x, 150.0f);
    EXPECT_FLOAT_EQ(c->quad2d.v[3].y, 60.0f);
    EXPECT_FLOAT_EQ(c->quad2d.v[3].rhw, 1.0f);
  });
  EXPECT_EQ(quads, 1);
  gfx::ScaleListPositions(nullptr, 0.5f, 0.5f);  // nothing
  gfx::CDrawList::Reset(&list);
  gfx::CDrawList::Release(&list);
}

// Headless (no device) or off, the glow draws nothing and never asks for
// the sprite.
TEST(AuraView, NoGlowWhileOffOrWithoutADevice) {
  auto owner = std::make_unique<PL_EFFECT>();
  int asked = 0;
  PcAuraEffect aura;
  aura.type = 1;
  for (int32_t index : {-1, 0, 3, 4}) {
    battle_view::PcAuraEffect_Draw(aura, index, *owner, 300, [&](gfx::CDrawList*) { ++asked; });
  }
  aura.type = -1;
  battle_view::PcAuraEffect_Draw(aura, 0, *owner, 300, [&](gfx::CDrawList*) { ++asked; });
  EXPECT_EQ(asked, 0);
  battle_view::PcAuraEffect_ReleaseAll();
}

// Stage-light shadows and the floor reflection: which objects cast them,
// which passes a stage asks for, the reflection's colour and the stage's
// lights as the light pass reads them.
#include <gtest/gtest.h>

#include <memory>

#include "battle_view/chara_draw_battle.h"
#include "gfx/battle_setup_helpers.h"

using namespace gfx;
using namespace battle;

using battle_view::Chara_PlanStageShadows;

// A fighter is kind 1 without any flag. An effect is 0 until it carries the shadow flag, and then
// 2, so the two casters can be told apart.
TEST(StageShadow, FightersAndMarkedEffectsCastShadows) {
  auto fighter = std::make_unique<PLAYER_DATA>();
  auto effect = std::make_unique<PL_EFFECT>();
  EXPECT_EQ(battle_view::Chara_ShadowKind(*fighter), 1);
  EXPECT_EQ(battle_view::Chara_ShadowKind(*effect), 0);
  effect->object_flags |= battle_view::kObjFlagStageShadow;
  EXPECT_EQ(battle_view::Chara_ShadowKind(*effect), 2);
}

// A hidden stage, shadow type -1, talk mode 0 or an object of kind 0 each rules out everything.
// Otherwise shadows are cast, and talk modes 1 and 2 or a stage without lights reduce them to one
// black pass. The reflection needs its own alpha and is dropped in talk modes 1 and 2.
TEST(StageShadow, PassesFollowTheStageAndTheTalkMode) {
  BTLBG_DATA lit;
  lit.shadow_light_count = 2;
  lit.shadow_reflex_color[3] = 0.5f;
  BTLBG_DATA plain;  // no lights, no reflection
  BTLBG_DATA off;
  off.shadow_light_type = -1;
  // Full reflection alpha, so that the case shows type -1 stopping the reflection as well.
  off.shadow_reflex_color[3] = 1.0f;
  const struct {
    const char* name;
    bool shows;
    const BTLBG_DATA* stage;
    int32_t mode, kind;
    bool shadows, black, reflection;
  } cases[] = {
      {"lit stage, no talk", true, &lit, -1, 1, true, false, true},
      {"stage hidden", false, &lit, -1, 1, false, false, false},
      {"shadow type -1", true, &off, -1, 1, false, false, false},
      {"talk mode 0", true, &lit, 0, 1, false, false, false},
      {"casts none", true, &lit, -1, 0, false, false, false},
      {"talk mode 1: one black, no reflection", true, &lit, 1, 2, true, true, false},
      {"talk mode 2", true, &lit, 2, 1, true, true, false},
      {"talk mode 3", true, &lit, 3, 1, true, false, true},
      {"no lights: one black pass", true, &plain, -1, 1, true, true, false},
  };
  for (const auto& c : cases) {
    const battle_view::StageShadowPlan p = Chara_PlanStageShadows(c.shows, *c.stage, c.mode, c.kind);
    EXPECT_EQ(p.shadows, c.shadows) << c.name;
    EXPECT_EQ(p.one_black_pass, c.black) << c.name;
    EXPECT_EQ(p.reflection, c.reflection) << c.name;
  }
  // An alpha below 1/256 gives K = 0: no reflection.
  lit.shadow_reflex_color[3] = 0.003f;
  // 256 x 0.003 is 0.768, which is cut to 0.
  EXPECT_FALSE(Chara_PlanStageShadows(true, lit, -1, 1).reflection);
}

TEST(StageShadow, ReflectionColourScalesTheObjectsColour) {
  const float half[4] = {0.5f, 1.0f, 0.25f, 0.5f};
  // Red 200 x 0.5 = 100, green 100 x 1 = 100, blue 50 x 0.25 = 12.5, cut to 12. Alpha is 256 x 0.5
  // = 128 and comes from the stage alone: the object's own alpha is not used, as the next two
  // cases also show.
  EXPECT_EQ(battle_view::Chara_ReflectionColour(0xFFC86432u, half), 0x8064640Cu);
  // Alpha 1.0 is 256 x 1.0 = 256, drawn as 255.
  const float full[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_EQ(battle_view::Chara_ReflectionColour(0x00FFFFFFu, full), 0xFFFFFFFFu);
  const float none[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  EXPECT_EQ(battle_view::Chara_ReflectionColour(0xFF102030u, none), 0x00102030u);
}

TEST(StageShadow, StageLightsCarryOverAndStopAtEight) {
  BTLBG_DATA stage;
  stage.shadow_light_type = 3;
  stage.shadow_light_count = 12;  // more than a stage holds
  // Filling entry 1 and not 0 shows that lights keep their places. The fourth colour value becomes
  // the alpha factor.
  stage.shadow_lights[1] = {1, -0.5f, 0.8f, {0.2f, 0.4f, 0.6f, 0.9f}};
  const StageLightSet set = battle_view::Chara_StageShadowLights(stage);
  EXPECT_EQ(set.count, 8);
  EXPECT_EQ(set.shadowKind, 3);
  EXPECT_EQ(set.lights[1].kind, 1);
  EXPECT_FLOAT_EQ(set.lights[1].x, -0.5f);
  EXPECT_FLOAT_EQ(set.lights[1].range, 0.8f);
  EXPECT_FLOAT_EQ(set.lights[1].red, 0.2f);
  EXPECT_FLOAT_EQ(set.lights[1].green, 0.4f);
  EXPECT_FLOAT_EQ(set.lights[1].blue, 0.6f);
  EXPECT_FLOAT_EQ(set.lights[1].alphaFactor, 0.9f);
  // The count is held at both ends: 12 became 8, and a negative count becomes 0.
  stage.shadow_light_count = -3;
  EXPECT_EQ(battle_view::Chara_StageShadowLights(stage).count, 0);
}

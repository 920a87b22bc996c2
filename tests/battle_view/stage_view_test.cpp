// The battle view's small rules: the stage quad's colour and pass, the
// cut-in overlay's colour and the sprite shake.
#include <gtest/gtest.h>

#include <cstring>

#include "battle_view/chara_draw_battle.h"
#include "battle_view/cutin_view.h"
#include "battle_view/stage_view.h"

using namespace gfx;
using namespace battle;

namespace {

TEST(StageViewRules, CompositeColourAndPass) {
  struct Case {
    int32_t bg, specular;
    uint32_t colour;
    const char* technique;
  };
  const Case cases[] = {
      {-1, 0, 0xFFABABABu, "TecBgNoSpeculer"},  // no background colour: RGB 171
      {static_cast<int32_t>(0xFFFFFFFFu), 0x102030, 0xFFABABABu, "TecBgSpeculer"},
      {static_cast<int32_t>(0x80FF0000u), 0, 0x80AB0000u, "TecBgNoSpeculer"},
      {0x00646464, 0, 0x00434343u, "TecBgNoSpeculer"},  // 100 x 0.6708 = 67
  };
  for (const Case& c : cases) {
    EXPECT_EQ(battle_view::BtlBg_CompositeColour(c.bg), c.colour) << std::hex << c.bg;
    EXPECT_STREQ(battle_view::BtlBg_CompositeTechnique(c.specular), c.technique) << c.specular;
  }
}

TEST(StageViewRules, CutInOverlayColour) {
  EXPECT_EQ(battle_view::CutInOverlayColour(1.0f, 0xFF000000u), 0xFF000000u);
  EXPECT_EQ(battle_view::CutInOverlayColour(0.5f, 0x00FFFFFFu), 0x7FFFFFFFu);
  EXPECT_EQ(battle_view::CutInOverlayColour(0.0f, 0x12345678u), 0x00345678u);
}

TEST(StageViewRules, ShakeOffset) {
  struct Case {
    uint8_t shake, facing;
    int32_t px;
  };
  const Case cases[] = {{3, 1, 4}, {3, 0, -4}, {25, 1, 20}, {25, 0, -20}, {7, 1, 7}, {2, 1, 0}, {0, 1, 0}, {255, 1, 20}};
  for (const Case& c : cases)
    EXPECT_EQ(battle_view::Chara_ShakeOffset(c.shake, c.facing), c.px) << int{c.shake} << " " << int{c.facing};
}

}  // namespace

namespace {

TEST(StageViewRules, AntiAliasSettingsStayWithinZeroToOne) {
  struct Case {
    float in, kept;
  };
  for (const Case& c : {Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{3.0f, 1.0f}}) {
    battle_view::BtlBg_SetAntiAliasThreshold(c.in);
    battle_view::BtlBg_SetAntiAliasLerp(c.in);
    EXPECT_EQ(battle_view::BtlBg_GetAntiAlias().threshold, c.kept) << c.in;
    EXPECT_EQ(battle_view::BtlBg_GetAntiAlias().lerp, c.kept) << c.in;
  }
  battle_view::BtlBg_SetAntiAliasThreshold(0.2f);
  battle_view::BtlBg_SetAntiAliasLerp(0.5f);
}

TEST(StageViewRules, TheGlowTakesTheStagesBackgroundBloomKeys) {
  BTLBG_DATA e;  // a fresh entry: background bloom off, the listed values
  BloomStageParams b = battle_view::BtlBg_BloomParams(e);
  EXPECT_EQ(b.enable, 0) << "IsBloom alone does not turn it on";
  EXPECT_EQ(b.textureSide, 256);
  EXPECT_EQ(b.blurRadius, 3.0f);
  EXPECT_EQ(b.compositeAlpha, 0.5f);
  e.bg_bloom_enable = 1;
  e.bloom_bias[2] = 2.0f;
  b = battle_view::BtlBg_BloomParams(e);
  EXPECT_EQ(b.enable, 1);
  EXPECT_EQ(b.biasB, 2.0f);
}

}  // namespace

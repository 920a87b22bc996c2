// The battle view's small rules: the stage quad's colour and pass, the
// cut-in overlay's colour and the sprite shake.
#include <gtest/gtest.h>

#include <cstring>

#include "battle_view/chara_draw_battle.h"
#include "battle_view/cutin_view.h"
#include "battle_view/stage_view.h"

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

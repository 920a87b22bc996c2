// The look of a battle object before it is drawn: shown or not, alpha,
// shake and its two colours from flash, tint and the stage tint.
#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_words.h"
#include "battle/chara_color_effect.h"
#include "battle/chara_data.h"
#include "battle/effect_object.h"
#include "battle/stage_list.h"
#include "battle_view/battle_object_look.h"

namespace {

std::unique_ptr<PL_EFFECT> LookEffect() {
  auto e = std::make_unique<PL_EFFECT>();
  e->exist = 1;
  e->object_no = 254;
  e->move.name = "Mv_Spark";
  return e;
}

TEST(BattleObjectLook, ShownOrHidden) {
  auto e = LookEffect();
  EXPECT_TRUE(battle_view::Chara_IsShown(*e));
  // A move ended with a new one pending: not drawn this frame.
  e->move.name.clear();
  e->next_move.name = "Mv_Next";
  EXPECT_FALSE(battle_view::Chara_IsShown(*e));
  e->move.name = "Mv_Spark";
  e->object_flags = _ObjFlags_NoRender;
  EXPECT_FALSE(battle_view::Chara_IsShown(*e));
  // Focus mode: restricted effects show only on the focused side.
  e->object_flags = _ObjFlags_NoRenderOrder;
  e->side = 1;
  g_BtlDrawFocus = {1, 0, 0};
  EXPECT_FALSE(battle_view::Chara_IsShown(*e));
  g_BtlDrawFocus = {1, 1, 0};
  EXPECT_TRUE(battle_view::Chara_IsShown(*e));
  e->object_flags |= _ObjFlags_NoRenderOrderPlus;
  g_BtlDrawFocus = {1, 1, 1};
  EXPECT_FALSE(battle_view::Chara_IsShown(*e));
  g_BtlDrawFocus = {};
  EXPECT_TRUE(battle_view::Chara_IsShown(*e));
}

TEST(BattleObjectLook, ColoursAlphaAndShake) {
  auto e = LookEffect();
  e->pos_x = 1000;
  e->ofs_x = 28;
  e->shake_level = 3;
  e->muki = 1;
  battle_view::BattleObjectLook look = battle_view::Chara_GetLook(*e, true);
  EXPECT_EQ(look.x, 1028);
  EXPECT_EQ(look.shake_x, 4);  // shake 3 gives 4 px
  EXPECT_EQ(look.multiply, 0xFFFFFFFFu);
  EXPECT_EQ(look.add, 0u);

  e->draw_alpha.value = 128;
  e->draw_alpha.time = 5;
  Chara_SetFlash(e.get(), 0xFFFF0000u, 0, 10, 0);
  e->flash_time = 5;  // half-way through
  Chara_SetTint(e.get(), 0xFF0000FFu, 3, 10, 0);
  look = battle_view::Chara_GetLook(*e, true);
  EXPECT_EQ(look.alpha, 128);
  EXPECT_EQ(look.add, 0x7F0000u);
  EXPECT_EQ(look.multiply, 0x800000FFu);

  // The stage's character tint modulates the multiplying colour.
  BtlBg_SetCharaColor(0x00808080);
  look = battle_view::Chara_GetLook(*e, true);
  EXPECT_EQ(look.multiply, 0x80000080u);
  BtlBg_ResetColours();
}

TEST(BattleObjectLook, Modulate) {
  EXPECT_EQ(battle_view::ColorRGB_Modulate(0xFF804020u, -1), 0xFF804020u);
  EXPECT_EQ(battle_view::ColorRGB_Modulate(0xFFFFFFFFu, 0x00FF8000), 0xFFFF8000u);
  EXPECT_EQ(battle_view::ColorRGB_Modulate(0x10FF00FFu, 0x007F7F7F), 0x107F007Fu);
}

}  // namespace

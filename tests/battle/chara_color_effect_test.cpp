// The flash and tint records: their shapes over time, the set rules and the
// colours the sprite draw takes from them.
#include <gtest/gtest.h>

#include <memory>

#include "battle/objects/chara_color_effect.h"
#include "battle/objects/chara_data.h"

using namespace battle;

namespace {

CharaColorEffect Effect(int type, int left, int total, int fade, uint32_t color = 0xFFFFFFFFu) {
  return {color, static_cast<int16_t>(left), static_cast<int16_t>(total), static_cast<int16_t>(fade),
          static_cast<uint8_t>(type)};
}

TEST(CharaColorEffect, FlashFactors) {
  struct Case {
    CharaColorEffect flash;
    float factor;
  };
  const Case cases[] = {
      {Effect(0, 5, 10, 0), 0.5f},             // fades out over the whole time
      {Effect(0, 5, 0, 0), 0.0f},              // no total: nothing
      {Effect(1, 7, 8, 0), 1.0f},              // 7 mod 4 = 3: a four-step blink
      {Effect(1, 6, 8, 0), 2.0f / 3.0f},
      {Effect(1, 5, 8, 0), 1.0f / 3.0f},
      {Effect(1, 4, 8, 0), 0.0f},
      {Effect(2, 31, 40, 0), 1.0f},            // triangle of 31 frames
      {Effect(2, 15, 40, 0), 0.0f},
      {Effect(3, 10, 10, 0), 1.0f},            // no fade: full
      {Effect(3, 28, 30, 4), 0.5f},            // fading in: 2 of 4 frames
      {Effect(3, 10, 30, 4), 1.0f},            // held
      {Effect(3, 2, 30, 4), 0.5f},             // fading out
      {Effect(9, 5, 10, 0), 0.0f},             // unknown type
      {Effect(0, 0, 10, 0), 0.0f},             // off
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ColorEffect_FlashFactor(c.flash), c.factor)
        << int{c.flash.type} << " L=" << c.flash.left << " T=" << c.flash.total << " F=" << c.flash.fade;
  }
}

TEST(CharaColorEffect, TintFactors) {
  struct Case {
    CharaColorEffect tint;
    float factor;
  };
  const Case cases[] = {
      {Effect(0, 20, 20, 0), 1.0f},   // full tint throughout without fade
      {Effect(0, 15, 20, 10), 0.5f},  // fading out over the first 10 frames
      {Effect(4, 25, 30, 10), 0.5f},  // fading in
      {Effect(4, 20, 30, 10), 1.0f},  // full after 10 frames
      {Effect(4, 1, 30, 10), 1.0f},   // and kept
      {Effect(3, 7, 30, 10), 1.0f},
      {Effect(1, 6, 30, 0), 2.0f / 3.0f},
      {Effect(2, 31, 30, 0), 1.0f},
      {Effect(7, 5, 30, 0), 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ColorEffect_TintFactor(c.tint), c.factor)
        << int{c.tint.type} << " L=" << c.tint.left << " T=" << c.tint.total << " F=" << c.tint.fade;
  }
}

TEST(CharaColorEffect, Colours) {
  // Flash: the colour scaled, truncated; off gives black.
  EXPECT_EQ(ColorEffect_FlashColor(Effect(0, 5, 10, 0, 0xFFFF80FFu)), 0x7F407Fu);
  EXPECT_EQ(ColorEffect_FlashColor(Effect(0, 0, 10, 0, 0xFFFFFFFFu)), 0u);
  // Tint: white moved towards the colour; off gives white whatever it holds.
  EXPECT_EQ(ColorEffect_TintColor(Effect(3, 5, 10, 0, 0xFF0000FFu)), 0x0000FFu);
  EXPECT_EQ(ColorEffect_TintColor(Effect(0, 15, 20, 10, 0xFF000000u)), 0x808080u);  // 255 - trunc(127.5)
  EXPECT_EQ(ColorEffect_TintColor(Effect(3, 0, 10, 5, 0xFF000000u)), 0xFFFFFFu);
}

// A time set negative counts nothing down; its colours stay in range: a
// negative blink factor adds nothing and leaves the tint white.
TEST(CharaColorEffect, NegativeTimesKeepTheColoursInRange) {
  struct Case {
    CharaColorEffect effect;
    uint32_t flash, tint;
  };
  const Case cases[] = {
      {Effect(1, -5, -5, 0, 0xFFFFFFFFu), 0x000000u, 0xFFFFFFu},  // (-5 mod 4) / 3 = -1/3
      {Effect(1, -3, -3, 0, 0xFF204080u), 0x000000u, 0xFFFFFFu},
      {Effect(0, -5, -5, 0, 0xFF204080u), 0x204080u, 0x204080u},  // L / T = 1; tint type 0 without fade: 1 - 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorEffect_FlashColor(c.effect), c.flash) << int{c.effect.type} << " L=" << c.effect.left;
    EXPECT_EQ(ColorEffect_TintColor(c.effect), c.tint) << int{c.effect.type} << " L=" << c.effect.left;
  }
}

TEST(CharaColorEffect, SetRules) {
  auto object = std::make_unique<PL_EFFECT>();
  Chara_SetTint(object.get(), 0xFF112233u, 4, 20, 50);
  CharaColorEffect tint = Chara_GetTint(*object);
  EXPECT_EQ(tint.fade, 20);  // a fade longer than the time is cut to it
  EXPECT_EQ(tint.left, 20);
  EXPECT_EQ(tint.total, 20);
  EXPECT_EQ(tint.color, 0xFF112233u);
  Chara_SetFlash(object.get(), 0xFF445566u, 3, 100000, 50);
  const CharaColorEffect flash = Chara_GetFlash(*object);
  EXPECT_EQ(flash.left, 32767);  // beyond 16 bits: the longest the record holds
  EXPECT_EQ(flash.fade, 50);
  EXPECT_EQ(flash.type, 3);
  Chara_ClearTint(object.get());
  tint = Chara_GetTint(*object);
  EXPECT_EQ(tint.color, 0xFFFFFFFFu);
  EXPECT_EQ(tint.left + tint.total + tint.fade + tint.type, 0);
}

}  // namespace

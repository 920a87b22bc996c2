// The battle's text font: the font numbered 20 wherever the table holds it,
// else the language's default font.
#include <gtest/gtest.h>

#include "battle_view/battle_fonts.h"
#include "gfx/bmfont.h"

using namespace battle_view;

namespace {

TEST(BattleFonts, Slot20WhereverItIsElseTheDefault) {
  using gfx::BMFontTable;
  // The table and default slot are global, so both are saved; emptying the table keeps fonts
  // loaded elsewhere from matching.
  gfx::CBMFont* saved[gfx::kBMFontSlots];
  for (int32_t i = 0; i < gfx::kBMFontSlots; ++i) {
    saved[i] = BMFontTable(i);
    BMFontTable(i) = nullptr;
  }
  const int32_t saved_default = gfx::DefaultFontSlot;
  gfx::CBMFont base, other, twenty;
  base.owner_slot = 4;
  other.owner_slot = 21;
  twenty.owner_slot = 20;
  gfx::DefaultFontSlot = 4;
  BMFontTable(4) = &base;
  BMFontTable(7) = &other;
  // Slot 7 holds number 21, so nothing matches and default slot 4 answers.
  EXPECT_EQ(FindBMFontSlot20(), &base);
  BMFontTable(9) = &twenty;
  BMFontTable(30) = &other;
  EXPECT_EQ(FindBMFontSlot20(), &twenty);
  // Slots 7 and 30 stay filled, but with number 21, so the result is null.
  BMFontTable(4) = BMFontTable(9) = nullptr;
  EXPECT_EQ(FindBMFontSlot20(), nullptr);
  // The fonts are locals, so the table must drop them before they go out of scope.
  for (int32_t i = 0; i < gfx::kBMFontSlots; ++i) BMFontTable(i) = saved[i];
  gfx::DefaultFontSlot = saved_default;
}

}  // namespace

// The side timer on screen: drawn only while its side's status line waits
// (state 1) and a text font is loaded.
#include "battle_view/side_timer_view.h"

#include <gtest/gtest.h>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"

using namespace battle;

namespace {

TEST(SideTimerView, DrawnOnlyWhileTheStatusLineWaits) {
  gfx::CBMFont* saved[gfx::kBMFontSlots];
  for (int32_t i = 0; i < gfx::kBMFontSlots; ++i) {
    saved[i] = gfx::BMFontTable(i);
    gfx::BMFontTable(i) = nullptr;
  }
  const int32_t saved_default = gfx::DefaultFontSlot;
  gfx::CDrawList list;
  gfx::CDrawList::Create(&list, 1000, 16);
  SideTimer timer;
  SideTimer_Start(&timer, 61);
  EXPECT_FALSE(battle_view::SideTimer_Draw(&list, timer, 1, "", 0)) << "no font: nothing to draw with";
  gfx::CBMFont font;
  font.owner_slot = 20;
  gfx::BMFontTable(3) = &font;
  for (int32_t state : {0, 2, 3, 5}) EXPECT_FALSE(battle_view::SideTimer_Draw(&list, timer, state, "", 0)) << state;
  EXPECT_TRUE(battle_view::SideTimer_Draw(&list, timer, 1, "P1", battle_view::kSideTimerNameColour));
  gfx::CDrawList::Reset(&list);
  gfx::CDrawList::Release(&list);
  for (int32_t i = 0; i < gfx::kBMFontSlots; ++i) gfx::BMFontTable(i) = saved[i];
  gfx::DefaultFontSlot = saved_default;
}

}  // namespace

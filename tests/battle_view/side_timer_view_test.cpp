// The side timer on screen: drawn only while its side's status line waits
// (state 1) and a text font is loaded.
#include "battle_view/side_timer_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "core/battle_setting.h"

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

namespace {

// Every battle but the arcade-style training leaves the top of the screen
// to the head-up display: the playing status line alone would show a
// "Time 00:00" there that never moves.
TEST(SideTimerView, OnlyTheArcadeTrainingsWaitingSideShowsItsTimerInABattle) {
  // The battle drawn has words of its own; the menus' say versus meanwhile.
  const CBtlSetting saved_setting = g_BtlSetting;
  g_BtlSetting.SetMode(1, kSinglePlayNormal);
  const auto battle = std::make_unique<BattleState>(HeadlessHosts());
  struct Case {
    int32_t game_mode, kind, main_side, active0, active1;
    bool shown0, shown1;
  };
  const Case cases[] = {
      {1, kSinglePlayNormal, 0, 1, 1, false, false},      // versus
      {0, kSinglePlayNormal, 0, 1, 1, false, false},      // the arcade
      {3, kSinglePlayNormal, 0, 1, 1, false, false},      // training
      {0, kSinglePlayTrainingAC, 0, 1, 1, false, true},   // the waiting side only
      {0, kSinglePlayTrainingAC, 1, 1, 1, true, false},
      {0, kSinglePlayTrainingAC, 0, 1, 0, false, false},  // not started
      {0, kSinglePlayTrainingAC, 0, 1, 255, false, false},  // frozen
  };
  const BattleView view(*battle);
  for (const Case& c : cases) {
    BtlSetting(*battle).SetMode(c.game_mode, c.kind);
    BtlSetting(*battle).main_side = c.main_side;
    battle->BtlPcInfo[0].timer.active = c.active0;
    battle->BtlPcInfo[1].timer.active = c.active1;
    EXPECT_EQ(battle_view::SideTimer_IsShownInBattle(view, 0), c.shown0) << c.game_mode << " " << c.kind << " " << c.main_side;
    EXPECT_EQ(battle_view::SideTimer_IsShownInBattle(view, 1), c.shown1) << c.game_mode << " " << c.kind << " " << c.main_side;
  }
  g_BtlSetting = saved_setting;
}

}  // namespace

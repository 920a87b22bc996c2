// The cockpit's fade and slide, its saved block and its life gauges.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/records/win_mark.h"
#include "core/battle_setting.h"
#include "hud/battle_cockpit.h"
#include "hud/cockpit_gauges.h"

using namespace core;
using namespace battle;

namespace hud {
namespace {

TEST(CockpitFade, FadeAlphaScalesByTheFadeValue) {
  CBattleCockpit c;
  c.fade_value = 5000;
  EXPECT_EQ(c.GetFadeAlpha(100), 49);
  EXPECT_EQ(c.GetFadeAlpha(255), 127);
  EXPECT_EQ(c.GetFadeAlpha(1000), 127);  // the argument is clamped to 255
  c.fade_value = 0;
  EXPECT_EQ(c.GetFadeAlpha(255), 0);
  EXPECT_EQ(c.GetFadeAlpha(100), 0);
  c.fade_value = kFadeFull;
  EXPECT_EQ(c.GetFadeAlpha(255), 255);
}

TEST(CockpitFade, AFadeInStaysClearFor30FramesAndSlidesInFromAbove) {
  CBattleCockpit c;
  c.BeginHide(1);
  c.Update();
  c.BeginFadeIn(0);
  EXPECT_EQ(c.fade_state, 1);
  EXPECT_EQ(c.GetSlideOffset(), 180);
  int32_t first_visible = -1, full = -1, slide_start = -1, slide_end = -1;
  for (int32_t frame = 0; frame < 120; ++frame) {
    const float before = c.slide;
    c.Update();
    if (first_visible < 0 && c.GetFadeAlpha(255) > 0) first_visible = frame;
    if (full < 0 && c.fade_value == kFadeFull) full = frame;
    if (slide_start < 0 && c.slide < before) slide_start = frame;
    if (slide_end < 0 && before > 0.0f && c.slide == 0.0f) slide_end = frame;
  }
  EXPECT_GE(first_visible, 30);
  EXPECT_LE(full, 75);
  EXPECT_EQ(slide_start, 11);
  EXPECT_EQ(slide_end, 46);
  EXPECT_EQ(c.fade_value2, kFadeFull);
  EXPECT_EQ(c.fade_done[0], 1);
  EXPECT_EQ(c.GetSlideOffset(), 0);
}

TEST(CockpitFade, AFadeInInDisplayModeTwoShowsAtOnce) {
  CBattleCockpit c;
  c.BeginHide(1);
  c.display_mode = 2;
  c.BeginFadeIn(0);
  EXPECT_EQ(c.fade_value, kFadeFull);
  EXPECT_EQ(c.fade_state, 0);
}

TEST(CockpitFade, TheGameModePicksTheDisplayMode) {
  const int32_t cases[][2] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {5, 2}};
  for (const auto& c : cases) EXPECT_EQ(Cockpit_DisplayModeFor(c[0]), c[1]) << "game mode " << c[0];
  // The skill lessons' cockpit draws none of its elements.
  CBattleCockpit* cockpit = Cockpit_Create(Cockpit_DisplayModeFor(5));
  cockpit->LoadResources();
  std::vector<CockpitCell> cells;
  cockpit->SetCellLog(&cells);
  cockpit->Update();
  cockpit->Draw(BattleView(BtlState()));
  EXPECT_TRUE(cells.empty());
  cockpit->display_mode = 0;
  cockpit->Draw(BattleView(BtlState()));
  EXPECT_FALSE(cells.empty());
  cockpit->SetCellLog(nullptr);
  Cockpit_Destroy();
}

// The display shows the view the battle holds for the scripts (the
// requests and their answers are the battle's: battle_script's tests).
TEST(CockpitView, TheDisplayShowsTheViewTheBattleHolds) {
  Cockpit_ShowView(1);  // no cockpit: nothing to show it on
  Cockpit_Create(0);
  for (const int32_t view : {1, 2, 0}) {
    Cockpit_ShowView(view);
    EXPECT_EQ(Cockpit_Get()->view_mode, view);
  }
  Cockpit_SetPrioU(1);
  EXPECT_EQ(Cockpit_Get()->draw_priority, 706);
  Cockpit_SetPrioU(0);
  EXPECT_EQ(Cockpit_Get()->draw_priority, 320);
  Cockpit_Destroy();
}

// A match's first round brings the display in slowly from above; a later
// round and training show it at once; the finish slides it away. The mode
// and the rounds are those of the battle the display is over: the menus'
// words say otherwise meanwhile.
TEST(CockpitView, EachBattleStartBringsTheDisplayIn) {
  const CBtlSetting saved = g_BtlSetting;
  const auto battle = std::make_unique<BattleState>(HeadlessHosts());
  const BattleView view(*battle);
  BtlSetting(*battle).game_mode = 1;
  g_BtlSetting.game_mode = 3;
  Btl_GetWinMark().rounds_played = 1;
  CBattleCockpit* c = Cockpit_Create(0);
  c->view_mode = 1;
  Cockpit_StartBattle(view);
  EXPECT_EQ(c->view_mode, 0);
  EXPECT_EQ(c->fade_state, 1);
  EXPECT_EQ(c->GetFadeAlpha(255), 0);
  EXPECT_EQ(c->GetSlideOffset(), 180);
  for (int32_t frame = 0; frame < 80; ++frame) c->Update();
  EXPECT_EQ(c->fade_value, kFadeFull);
  EXPECT_EQ(c->GetSlideOffset(), 0);
  Cockpit_HideForFinish();
  EXPECT_EQ(c->fade_state, 2);
  EXPECT_EQ(c->GetFadeAlpha(255), 0);

  Btl_GetWinMark(*battle).rounds_played = 1;
  Cockpit_StartBattle(view);
  EXPECT_EQ(c->fade_value, kFadeFull);
  EXPECT_EQ(c->GetSlideOffset(), 0);
  Btl_GetWinMark(*battle).rounds_played = 0;
  BtlSetting(*battle).game_mode = 3;
  Cockpit_StartBattle(view);
  EXPECT_EQ(c->fade_value, kFadeFull);
  EXPECT_EQ(c->fade_state, 0);
  Cockpit_Destroy();
  Cockpit_StartBattle(view);  // without a cockpit: nothing
  Btl_GetWinMark().rounds_played = 0;
  g_BtlSetting = saved;
}

TEST(CockpitState, ASavedBlockLoadsBackByteForByte) {
  CBattleCockpit a;
  a.ResetForBattle();
  a.slide = 0.123456789f;
  a.Hp(1)->trailing_ratio = 0.75f;
  a.Reactor(0)->value = 15000;
  a.SetTopPriority(1);
  std::vector<uint8_t> image(4096), again(4096);
  BtlStateWriter w(image.data(), image.size());
  a.SaveState(w);
  ASSERT_TRUE(w.ok());
  image.resize(w.size());

  CBattleCockpit b;
  BtlStateReader r(image.data(), image.size());
  b.LoadState(r);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.consumed(), image.size());
  uint32_t bits_a = 0, bits_b = 0;
  std::memcpy(&bits_a, &a.slide, 4);
  std::memcpy(&bits_b, &b.slide, 4);
  EXPECT_EQ(bits_a, bits_b);
  BtlStateWriter w2(again.data(), again.size());
  b.SaveState(w2);
  again.resize(w2.size());
  EXPECT_EQ(image, again);

  // A short block changes nothing.
  CBattleCockpit c;
  BtlStateReader short_reader(image.data(), image.size() - 1);
  c.LoadState(short_reader);
  EXPECT_FALSE(short_reader.ok());
  EXPECT_EQ(c.Reactor(0)->value, 0);
  EXPECT_EQ(c.draw_priority, kCockpitPriority);
}

TEST(LifeGauge, TheTrailingBarShrinksByFifteenPercentOfTheGap) {
  CBattleCockpit c;
  c.LoadResources();
  CBCockpit_HP& hp = *c.Hp(0);
  hp.trailing_ratio = 1.0f;
  hp.trailing_target = 0.5f;
  hp.Update();
  EXPECT_FLOAT_EQ(hp.trailing_ratio, 0.925f);
  hp.trailing_ratio = 0.5005f;
  hp.Update();
  EXPECT_FLOAT_EQ(hp.trailing_ratio, 0.5f);  // at least 0.001, never past the target
  hp.trailing_target = 0.8f;
  hp.Update();
  EXPECT_FLOAT_EQ(hp.trailing_ratio, 0.8f);  // a rising target is taken at once
}

// The solid bar's cell of a life gauge drawn twice (the second draw shows
// the first draw's values).
std::vector<CockpitCell> DrawLifeTwice(int32_t side, float ratio, int32_t alternate) {
  CBattleCockpit c;
  c.LoadResources();
  std::vector<CockpitCell> cells;
  CBCockpit_HP& hp = *c.Hp(side);
  hp.life_ratio = ratio;
  hp.alternate_colour = alternate;
  hp.Update();
  hp.Draw();
  c.SetCellLog(&cells);
  hp.Draw();
  return cells;
}

TEST(LifeGauge, AFullBarUsesTheFullRowAndAnyLossTheOtherRow) {
  struct Case {
    int32_t side;
    float ratio;
    int32_t alternate;
    int32_t x, w, sx, sw, row;
  };
  const Case cases[] = {
      {0, 1.0f, 0, 144, 440, 439, -440, 0},
      {0, 0.999f, 0, 145, 439, 438, -439, 16},
      {1, 0.5f, 0, 696, 220, 0, 220, 16},
      {1, 0.5f, 1, 696, 220, 0, 220, 32},
  };
  for (const Case& k : cases) {
    const std::vector<CockpitCell> cells = DrawLifeTwice(k.side, k.ratio, k.alternate);
    bool found = false;
    for (const CockpitCell& cell : cells) {
      if (cell.texture != 2 || cell.sh != 16 || cell.sy > 32) continue;
      found = true;
      EXPECT_EQ(cell.x, k.x);
      EXPECT_EQ(cell.w, k.w);
      EXPECT_EQ(cell.sx, k.sx);
      EXPECT_EQ(cell.sw, k.sw);
      EXPECT_EQ(cell.sy, k.row);
      EXPECT_EQ(cell.y, 59);
    }
    EXPECT_TRUE(found) << k.side << " " << k.ratio;
  }
}

TEST(LifeGauge, TheHudShowsThePreviousDrawsValues) {
  CBattleCockpit c;
  c.LoadResources();
  CBCockpit_HP& hp = *c.Hp(1);
  hp.life_ratio = 0.5f;
  hp.Update();
  hp.Draw();
  hp.life_ratio = 0.25f;
  hp.Update();
  std::vector<CockpitCell> cells;
  c.SetCellLog(&cells);
  hp.Draw();
  bool half = false;
  for (const CockpitCell& cell : cells)
    if (cell.texture == 2 && cell.sy == 16) half = cell.w == 220;
  EXPECT_TRUE(half);
  EXPECT_FLOAT_EQ(hp.displayed_ratio, 0.25f);  // the element keeps its own values
}

}  // namespace
}  // namespace hud

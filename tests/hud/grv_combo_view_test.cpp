#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/hits/combo_disp.h"
#include "battle/grv_gauge.h"
#include "battle/records/hit_disp.h"
#include "battle/hits/training_counters.h"
#include "core/battle_setting.h"
#include "hud/battle_cockpit.h"
#include "hud/battle_hud.h"
#include "hud/combo_view.h"
#include "hud/grv_view.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

TEST(ComboView, HitCountAndNumbersAsDrawn) {
  EXPECT_EQ(hud::ComboHitText(150), "99");
  EXPECT_EQ(hud::ComboHitText(3), " 3");
  EXPECT_EQ(hud::ComboNumberText(-123456, hud::kComboNumberDamage), "-99999");
  EXPECT_EQ(hud::ComboNumberText(123456, hud::kComboNumberWhite), "99999");
  EXPECT_EQ(hud::ComboNumberText(250, hud::kComboNumberBlue), "+250");
}

std::vector<std::string> Cells(const std::vector<hud::ComboQuad>& quads) {
  std::vector<std::string> out;
  for (const hud::ComboQuad& q : quads) out.push_back(q.cell);
  return out;
}

TEST(ComboView, CounterLayout) {
  CBtlComboDisp d;
  d.Init(1);
  EXPECT_TRUE(hud::ComboDisp_Layout(d).empty());  // idle
  d.alpha = 1.0f;
  d.record.hits = 150;
  d.record.damage[0] = 1;
  d.record.damage[2] = -123456;
  const std::vector<hud::ComboQuad> quads = hud::ComboDisp_Layout(d);
  EXPECT_EQ(Cells(quads), (std::vector<std::string>{"combo_9_10", "combo_9_10", "combo_hit_10", "damage_9", "damage_9",
                                                    "damage_9", "damage_9", "damage_9", "damage_minus",
                                                    "damage_damage01", "hit_blood000"}));
  EXPECT_EQ(quads[0].x, 860 + 210);
  EXPECT_EQ(quads[1].x, 860 + 260);
  // The damage is right-aligned: its last digit one step left of 5 steps on.
  EXPECT_EQ(quads[3].x, 860 + 50 + 58 + 4 * 22);
  EXPECT_EQ(quads[8].x, 860 + 50 + 58 - 22);
  for (const hud::ComboQuad& q : quads) EXPECT_NE(hud::ComboSheet_Find(q.cell), nullptr) << q.cell;
  // Red once a hit-count line was announced; the blank of " 3" is skipped.
  d.record.hits = 3;
  d.record.announced = 1;
  d.record.damage[0] = 0;
  EXPECT_EQ(Cells(hud::ComboDisp_Layout(d)), (std::vector<std::string>{"combo_r3_10", "combo_rhit_10", "hit_blood000"}));
  EXPECT_EQ(hud::ComboDisp_Layout(d)[0].x, 860 + 260);
}

// The gauge under the count: a level's cell of the mark kind fading into
// the next level's by the progress, one cell once both are the same, none
// before the first level; every kind's nine cells are on the sheet.
TEST(ComboView, GaugeCellsBlendByTheLevelsProgress) {
  CBtlComboDisp d;
  d.Init(0);
  d.alpha = 1.0f;
  d.record.hits = 2;
  d.mark_kind = 6;
  d.level = 2;
  d.next_level = 3;
  d.level_progress = 0.25f;
  std::vector<hud::ComboQuad> quads = hud::ComboDisp_Layout(d);
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[2].cell, "hit_blood_roxx012");
  EXPECT_EQ(quads[2].x, 215);
  EXPECT_EQ(quads[2].y, 200);
  EXPECT_EQ(quads[2].colour >> 24, 191u);
  EXPECT_EQ(quads[3].cell, "hit_blood_roxx100");
  EXPECT_EQ(quads[3].colour >> 24, 63u);
  d.level = d.next_level = 5;
  d.level_progress = 1.0f;
  quads = hud::ComboDisp_Layout(d);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[2].colour, 0xFFFFFFFFu);
  d.level = -1;
  EXPECT_EQ(hud::ComboDisp_Layout(d).size(), 2u);
  EXPECT_EQ(hud::ComboGaugeCell(0, 0), "hit_blood000");
  EXPECT_EQ(hud::ComboGaugeCell(8, 1), "hit_blood301");
  EXPECT_EQ(hud::ComboGaugeCell(4, 8), "hit_bloodxxx201");
  EXPECT_EQ(hud::ComboGaugeCell(10, 0), "");
  for (int32_t kind = 0; kind < hud::kComboGaugeKinds; ++kind) {
    for (int32_t step = 0; step < hud::kComboGaugeSteps; ++step) {
      const hud::ComboSheetCell* c = hud::ComboSheet_Find(hud::ComboGaugeCell(kind, step));
      ASSERT_NE(c, nullptr) << kind << "," << step;
      EXPECT_LE(c->y + c->h, hud::kComboSheetHeight);
      EXPECT_LE(c->x + c->w, hud::kComboSheetWidth);
    }
  }
}

// The banner slides in from the side's edge, holds, and fades over its last
// frames; once it is gone the indicator's label stays above the counter at
// the indicator's alpha.
TEST(HitIndicatorView, BannerThenLabel) {
  CBtlHitDisp d;
  d.Build(1);
  d.Reset();
  EXPECT_TRUE(hud::HitIndicators_Layout(d).empty());
  d.StartAnnounce(kHitAnnounceCounter);
  const hud::ComboSheetCell* banner = hud::ComboSheet_Find("C_Counter");
  ASSERT_NE(banner, nullptr);
  struct Case {
    int32_t frame, x;
  };
  const Case cases[] = {{0, 1280}, {5, 1280 - banner->w + 10 * banner->w / 15}, {15, 1280 - banner->w}, {75, 1280 - banner->w},
                        {82, 1280 - banner->w}};
  for (const Case& c : cases) {
    d.announce.frame = c.frame;
    const std::vector<hud::ComboQuad> q = hud::HitIndicators_Layout(d);
    ASSERT_EQ(q.size(), 1u) << c.frame;
    EXPECT_EQ(q[0].cell, "C_Counter");
    EXPECT_EQ(q[0].x, c.x) << c.frame;
    EXPECT_EQ(q[0].y, 355);
    EXPECT_EQ(q[0].colour >> 24, c.frame == 82 ? 255u * 6 / 12 : 255u) << c.frame;
  }
  // The pictures have run: the indicator's label, or nothing once it faded.
  d.announce.frame = kHitAnnounceFrames;
  d.indicator_kind = kHitAnnouncePunish;
  d.indicator_alpha = 0.5f;
  std::vector<hud::ComboQuad> q = hud::HitIndicators_Layout(d);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].cell, "I_Punish");
  EXPECT_EQ(q[0].x, 860 + 212);
  EXPECT_EQ(q[0].colour, 127u << 24 | 0xFFFFFFu);
  EXPECT_NE(hud::ComboSheet_Find("I_Punish"), nullptr);
  d.indicator_alpha = 0.0f;
  EXPECT_TRUE(hud::HitIndicators_Layout(d).empty());
  // A side-0 banner comes in from the left edge.
  d.side = 0;
  d.StartAnnounce(kHitAnnounceGrvBreak);
  q = hud::HitIndicators_Layout(d);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].cell, "C_GrvBreak");
  EXPECT_EQ(q[0].x, -hud::ComboSheet_Find("C_GrvBreak")->w);
}

// A captured victim: the full bar in the plain colours, the part in all 12
// longer, over the black strip; side 0's bar ends at its right edge.
TEST(ComboView, TimerBarOfACapturedVictim) {
  PLAYER_DATA& victim = BtlState().PlayerData[1];
  PLAYER_DATA* saved = BtlState().BtlActiveFighter[1];
  BtlState().BtlActiveFighter[1] = &victim;
  victim.obj_flag_byte = 1;
  victim.start_correct[3] = 30;  // prorated to 30 %: the second colour
  CBtlComboDisp d;
  d.Init(0);
  EXPECT_TRUE(hud::ComboDisp_TimerBar(BtlState(), d).empty());  // no combo
  d.record.running = 1;
  const std::vector<hud::ComboBar> bars = hud::ComboDisp_TimerBar(BtlState(), d);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].x, 12);
  EXPECT_EQ(bars[0].w, 278);
  EXPECT_EQ(bars[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(bars[1].x, 0);
  EXPECT_EQ(bars[1].w, 290);
  EXPECT_EQ(bars[1].colour, 0xFF3CE6F0u);
  EXPECT_EQ(bars[2].w, 292);
  EXPECT_EQ(bars[2].y, 233);
  victim.obj_flag_byte = 0;
  victim.start_correct[3] = 0;
  BtlState().BtlActiveFighter[1] = saved;
}

// The combo counters and hit lines draw with a loaded cockpit, not while the
// scripts hide it, and in training only with the combo display on.
TEST(HitIndicatorView, HitDisplaysFollowTheCockpitsView) {
  const CBtlSetting saved_mode = g_BtlSetting;
  EXPECT_FALSE(hud::HitDisplays_Shown(BattleView(BtlState())));  // no cockpit
  hud::CBattleCockpit* c = hud::Cockpit_Create(0);
  EXPECT_FALSE(hud::HitDisplays_Shown(BattleView(BtlState())));  // nothing loaded
  c->resources_loaded = 1;
  EXPECT_TRUE(hud::HitDisplays_Shown(BattleView(BtlState())));
  hud::Cockpit_ShowView(1);  // hidden
  EXPECT_FALSE(hud::HitDisplays_Shown(BattleView(BtlState())));
  hud::Cockpit_ShowView(2);  // the balloons-only view keeps them
  EXPECT_TRUE(hud::HitDisplays_Shown(BattleView(BtlState())));
  EXPECT_TRUE(hud::BtlProc_IsCockpitShown(false));
  EXPECT_FALSE(hud::BtlProc_IsCockpitShown(true));
  hud::Cockpit_ShowView(0);
  g_BtlSetting.game_mode = 3;
  BtlState().BtlTrainingSettings.show_combo = 0;
  EXPECT_FALSE(hud::HitDisplays_Shown(BattleView(BtlState())));
  BtlState().BtlTrainingSettings.show_combo = 1;
  EXPECT_TRUE(hud::HitDisplays_Shown(BattleView(BtlState())));
  g_BtlSetting.game_mode = 1;
  BtlState().BtlTrainingSettings.show_combo = 0;
  EXPECT_TRUE(hud::HitDisplays_Shown(BattleView(BtlState())));
  BtlState().BtlTrainingSettings.show_combo = 1;
  g_BtlSetting = saved_mode;
  hud::Cockpit_Destroy();
}

TEST(GrvView, CellRowPositions) {
  const int32_t xs[12] = {-124, -106, -88, -70, -52, -34, 2, 20, 38, 56, 74, 92};
  const int32_t ys[12] = {12, 3, 12, 3, 12, 3, 3, 12, 3, 12, 3, 12};
  for (int32_t c = 0; c < 12; ++c) {
    EXPECT_EQ(hud::GrvGridCell(c).x, xs[c]) << c;
    EXPECT_EQ(hud::GrvGridCell(c).y, ys[c]) << c;
  }
}

TEST(GrvView, SideOneFillsFromTheRight) {
  GrvGaugeState s;
  s.gauge[1].side = 1;
  s.gauge[1].shown_cells = 2;
  s.gauge[1].shown_partial = 2500;
  std::vector<hud::GrvQuad> cells;
  for (const hud::GrvQuad& q : hud::GrvGauge_Layout(s)) {
    if (q.h == hud::kGrvCellH) cells.push_back(q);
  }
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].x, 640 + 92);  // grid cell 11
  EXPECT_EQ(cells[1].x, 640 + 74);  // grid cell 10
  // Grid cell 9 as an 8-pixel partial flush with the cell's right edge.
  EXPECT_EQ(cells[2].w, 8);
  EXPECT_EQ(cells[2].x, 640 + 56 + 1 + 24);
  EXPECT_EQ(cells[2].sx, 341 + 24);
  EXPECT_EQ(cells[2].texture, 2);
}

TEST(GrvView, BreakDimsTheSide) {
  GrvGaugeState s;
  s.gauge[0].side = 0;
  s.gauge[1].side = 1;
  s.gauge[0].shown_cells = 1;
  s.gauge[0].break_state = 1;
  const std::vector<hud::GrvQuad> quads = hud::GrvGauge_Layout(s);
  EXPECT_EQ(quads[0].colour, 0xFFA5A5A5u);  // opaque grey 165
  bool plate = false;
  for (const hud::GrvQuad& q : quads) {
    if (q.w == 136 && q.x == 504) {
      plate = true;
      EXPECT_EQ(q.colour, 0xFF404040u);
    }
  }
  EXPECT_TRUE(plate);
}

// The side frame by break state: a converted break shows its time left as a
// sheet bar with a pulsing glow and frame; a plain break a grey bar, a dim
// cap and the frame pulsing in black.
TEST(GrvView, SideFrameByBreakState) {
  auto frame_of = [](int32_t side, int32_t break_state, int32_t timer, int32_t stepped) {
    GrvGaugeState s;
    s.gauge[0].side = 0;
    s.gauge[1].side = 1;
    CBtlGrvGauge& g = s.gauge[side];
    g.break_state = break_state;
    g.break_time = 300;
    g.break_timer = timer;
    g.stepped_frames = stepped;
    std::vector<hud::GrvQuad> out;
    for (const hud::GrvQuad& q : hud::GrvGauge_Layout(s, 10)) {
      const bool on_side = side == 0 ? q.x < 640 : q.x >= 617 && q.x != 640;
      if (on_side && q.y >= 652 + 10 && q.y <= 673 + 10 && q.w != hud::kGrvCellW && q.w != 136) out.push_back(q);
    }
    return out;
  };
  std::vector<hud::GrvQuad> q = frame_of(0, 10, 150, 3);  // half the time, pulse 0
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].x, 413);
  EXPECT_EQ(q[0].w, 43);
  EXPECT_EQ(q[0].sx, 424);
  EXPECT_EQ(q[1].w, 104);
  EXPECT_EQ(q[2].texture, 2);
  EXPECT_EQ(q[2].sy, 304);
  EXPECT_EQ(q[3].w, 248);
  EXPECT_EQ(q[3].colour, 0x00FFFFFFu);
  EXPECT_EQ(q[3].priority, 705);
  q = frame_of(1, 10, 300, 0);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].x, 867 - 86);
  EXPECT_EQ(q[0].sx, 504 - 86);
  EXPECT_EQ(q[3].x, 617);
  EXPECT_EQ(q[3].colour, 0xFFFFFFFFu);
  q = frame_of(0, 2, 300, 0);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].texture, -1);
  EXPECT_EQ(q[0].x, 512 - 86);
  EXPECT_EQ(q[2].colour, 0xFF000000u);
  EXPECT_EQ(q[2].priority, 704);
}

TEST(GrvView, ClockQuartersFollowTheTimer) {
  GrvGaugeState s;
  s.judge_period = 60000;
  s.judge_timer = 36000;  // 60 %
  std::vector<hud::GrvQuad> quarters;
  for (const hud::GrvQuad& q : hud::GrvClock_Layout(s)) {
    if (q.w == 32) quarters.push_back(q);
  }
  ASSERT_EQ(quarters.size(), 3u);
  EXPECT_EQ(quarters[0].sx, 32 * 15);  // cell 31: column 15, row 15
  EXPECT_EQ(quarters[0].sy, 32 * 15);
  EXPECT_EQ(quarters[1].sx, 32 * 15);
  EXPECT_EQ(quarters[2].sx, 32 * 12);  // cell 12: column 12, row 14
  EXPECT_EQ(quarters[2].sy, 32 * 14);
  EXPECT_EQ(quarters[2].rotation, 2);
}

}  // namespace

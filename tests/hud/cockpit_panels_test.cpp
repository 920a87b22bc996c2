// The EXM gauge's layout and digits, the round and timer panel, the
// round-win marks, the portraits' shake and the player lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/cockpit_feed.h"
#include "core/mode_words.h"
#include "hud/battle_cockpit.h"
#include "hud/cockpit_feed.h"
#include "hud/cockpit_gauges.h"
#include "hud/cockpit_panels.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace hud {
namespace {

TEST(ExmGauge, BlocksPartialBarAndSeparatorsFollowTheValue) {
  const ExmGaugeLayout two = MakeExmGaugeLayout(15000, 20000, false);
  EXPECT_EQ(two.drawn, 148);
  EXPECT_EQ(two.exact, 222);
  EXPECT_EQ(two.separators, std::vector<int32_t>{144});
  EXPECT_FALSE(two.all_full);
  EXPECT_EQ(MakeExmGaugeLayout(0, 30000, false).separators, (std::vector<int32_t>{94, 188}));
  EXPECT_EQ(MakeExmGaugeLayout(15000, 20000, true).drawn, 222);  // unleash shows the exact length
  EXPECT_TRUE(MakeExmGaugeLayout(20000, 20000, false).all_full);
  // No maximum: an empty gauge, not a division by zero.
  const ExmGaugeLayout none = MakeExmGaugeLayout(5000, 0, false);
  EXPECT_EQ(none.exact, 0);
  EXPECT_EQ(none.drawn, 0);
}

std::vector<int32_t> GlyphXs(int32_t value) {
  CNumFont_BCReactor digits;
  digits.value = value;
  std::vector<int32_t> xs;
  for (const CNumFont_BCReactor::Glyph& g : digits.Layout(0, 0)) xs.push_back(g.x);
  return xs;
}

TEST(ExmGauge, DigitsPrintThePercentageRightAligned) {
  EXPECT_EQ(CNumFont_BCReactor::Text(15000), "150.00");
  // Three large digits 15 apart, the point, two small digits 12 apart.
  EXPECT_EQ(GlyphXs(15000), (std::vector<int32_t>{0, 15, 30, 40, 48, 60}));
  // 0.00 leaves out the two leading characters and keeps its place.
  EXPECT_EQ(CNumFont_BCReactor::Text(0), "000.00");
  EXPECT_EQ(GlyphXs(0), (std::vector<int32_t>{30, 40, 48, 60}));
  EXPECT_EQ(GlyphXs(5000), (std::vector<int32_t>{15, 30, 40, 48, 60}));
  CNumFont_BCReactor digits;
  digits.value = 15000;
  const std::vector<CNumFont_BCReactor::Glyph> g = digits.Layout(110, 640);
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g[0].sx, 24);  // "1", large
  EXPECT_EQ(g[0].sy, 400);
  EXPECT_EQ(g[3].sx, 264);  // the point, small
  EXPECT_EQ(g[3].y, 648);
  EXPECT_EQ(g[4].sy, 432);
}

// However long unleash ran (a real one lasts seconds), the label fades out
// over the frames after it ends.
TEST(ExmGauge, TheUnleashLabelStaysSixteenFramesAfterUnleashEnds) {
  for (int32_t unleash_frames : {1, 16, 300}) {
    CBattleCockpit c;
    c.LoadResources();
    CBCockpit_Reactor& exm = *c.Reactor(0);
    exm.unleash_state = 1;
    for (int32_t i = 0; i < unleash_frames; ++i) exm.Update();
    exm.unleash_state = 0;
    int32_t frames_shown = 0;
    for (int32_t i = 0; i < 40; ++i) {
      exm.Update();
      std::vector<CockpitCell> cells;
      c.SetCellLog(&cells);
      exm.Draw();
      c.SetCellLog(nullptr);
      for (const CockpitCell& cell : cells)
        if (cell.sx == 336 && cell.w == 152) {
          ++frames_shown;
          EXPECT_LE(cell.x, 100);  // moving outward
        }
    }
    EXPECT_EQ(frames_shown, 15) << "after " << unleash_frames << " frames of unleash";
  }
}

TEST(TimerPanel, BelowElevenSecondsTheTimerBlinks) {
  CBattleCockpit c;
  CBCockpit_Info& info = *c.Info();
  info.SetTimer(10.5f);
  EXPECT_EQ(CBCockpit_Info::TimerText(10.5f), "10");
  EXPECT_EQ(info.blinking, 1);
  std::vector<int32_t> levels;
  for (int32_t i = 0; i < 18; ++i) {
    info.Update();
    levels.push_back(info.blink_level);
  }
  EXPECT_EQ(levels[0], 16);
  EXPECT_EQ(levels[14], 240);
  EXPECT_EQ(levels[15], 255);
  EXPECT_EQ(levels[16], 239);
  info.SetTimer(30.0f);
  EXPECT_EQ(info.blinking, 0);
  EXPECT_EQ(info.blink_level, 0);
}

TEST(TimerPanel, DigitsAndRoundCells) {
  CBattleCockpit c;
  c.LoadResources();
  CBCockpit_Info& info = *c.Info();
  std::vector<CockpitCell> cells;
  c.SetCellLog(&cells);
  CockpitCounter_Set(&info, 3);
  info.SetTimer(150.0f);
  info.Draw();
  std::vector<int32_t> digit_x;
  for (const CockpitCell& cell : cells) {
    if (cell.sy == 208 && cell.h == 40) {
      digit_x.push_back(cell.x);
      EXPECT_EQ(cell.filter, 2);
      EXPECT_EQ(cell.colour, 0xFFFFFFFFu);  // three digits are not faded
    }
  }
  EXPECT_EQ(digit_x, (std::vector<int32_t>{596, 624, 652}));
  bool number = false, suffix = false;
  for (const CockpitCell& cell : cells) {
    number |= cell.sx == 320 && cell.sy == 304;
    suffix |= cell.sx == 448 && cell.sy == 192;
  }
  EXPECT_TRUE(number);
  EXPECT_TRUE(suffix);
  cells.clear();
  CockpitCounter_Set(&info, 9);
  info.SetTimer(10.5f);
  info.Draw();
  int32_t round_cells = 0, faded = 0;
  for (const CockpitCell& cell : cells) {
    round_cells += cell.y == 88 ? 1 : 0;
    faded += cell.sy == 208 && cell.colour == 0xFFFFFFFFu && cell.filter != 2 ? 1 : 0;
  }
  EXPECT_EQ(round_cells, 0);  // round index 9 has no picture
  EXPECT_EQ(faded, 2);
}

TEST(WinMarks, WonMarksAndEmptyMarks) {
  CBattleCockpit c;
  c.LoadResources();
  CockpitWinMarks marks[2];
  marks[0].needed = 2;
  marks[0].won = 1;
  marks[0].kinds[0] = 6;
  marks[1].needed = 5;  // no mark places
  c.WinCount()->SetMarks(marks);
  std::vector<CockpitCell> cells;
  c.SetCellLog(&cells);
  c.WinCount()->Draw();
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].x, 450);  // the frame
  EXPECT_EQ(cells[1].sx, 144);
  EXPECT_EQ(cells[1].x, 490);
  EXPECT_EQ(cells[2].sx, 0);
  EXPECT_EQ(cells[2].x, 510);
  int32_t x = 0, y = 0;
  EXPECT_FALSE(c.WinCount()->GetMarkPos(1, 0, &x, &y));
  EXPECT_TRUE(c.WinCount()->GetMarkPos(0, 3, &x, &y));
  EXPECT_EQ(x, 550);
}

TEST(Portrait, AHitShakesThePortraitOutward) {
  CBattleCockpit c;
  CBCockpit_CharaGrp& left = *c.CharaGrp(0);
  left.shake_counter = 10;
  int32_t x = 0, y = 0;
  left.shake_frame = 0;
  left.GetShakeOffset(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 2);
  x = y = 0;
  left.shake_frame = 2;
  left.GetShakeOffset(&x, &y);
  EXPECT_EQ(x, -10);
  EXPECT_EQ(y, -2);
  CBCockpit_CharaGrp& right = *c.CharaGrp(1);
  right.shake_counter = 10;
  right.shake_frame = 2;
  x = y = 0;
  right.GetShakeOffset(&x, &y);
  EXPECT_EQ(x, 10);
  Cockpit_SetCharaShake(0, 5);  // no cockpit: nothing
}

TEST(Portrait, APartnerSwapLoadsTheOtherPictureAndStartsTheShakeOver) {
  EXPECT_EQ(Cockpit_SwapCharaPicture(0, 3, 7), 1) << "no cockpit: nothing";
  CBattleCockpit* c = Cockpit_Create(0);
  CBCockpit_CharaGrp& right = *c->CharaGrp(1);
  right.shake_counter = 10;
  right.shake_frame = 4;
  // Slot 3 is side 1; no picture of character 999 exists, so none is
  // shown, while the battle's record of the pick is the same as with one.
  EXPECT_EQ(Cockpit_SwapCharaPicture(3, 999, 7), 1);
  EXPECT_EQ(right.Texture(), nullptr);
  EXPECT_EQ(right.character, 999);
  EXPECT_EQ(right.colour_value, 7);
  EXPECT_EQ(right.shake_counter, 0);
  EXPECT_EQ(right.shake_frame, 0);
  EXPECT_EQ(Cockpit_SwapCharaPicture(-1, 999, 9), 1);
  EXPECT_EQ(right.colour_value, 7) << "a negative slot changes nothing";
  Cockpit_Destroy();
}

TEST(PlayerLine, ScoreShowsNineDigitsWithCommas) {
  std::string shown;
  std::vector<int32_t> xs;
  const std::vector<PlayerInfoText> digits = ScoreDigits(1234567, 700, 38);
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    shown += it->text;
    xs.push_back(it->x);
  }
  EXPECT_EQ(shown, "001,234,567");
  EXPECT_EQ(digits.front().x, 872);  // the last digit, drawn first
  EXPECT_EQ(digits[3].text, ",");
  EXPECT_EQ(digits[3].x, 845);
  EXPECT_EQ(digits[4].x, 833);
}

TEST(PlayerLine, TimesFromOneHundredMinutesShowTheLargestTime) {
  uint32_t m = 0, s = 0, h = 0;
  TimeParts(3600 * 2 + 60 * 5 + 30, &m, &s, &h);
  EXPECT_EQ(m, 2u);
  EXPECT_EQ(s, 5u);
  EXPECT_EQ(h, 50u);
  TimeParts(3600 * 100, &m, &s, &h);
  EXPECT_EQ(m, 99u);
  EXPECT_EQ(s, 59u);
  EXPECT_EQ(h, 99u);
}

TEST(PlayerLine, HiddenAndEmptyLinesDrawNothing) {
  CBattleCockpit c;
  CBCockpit_PlayerInfo& p = *c.PlayerInfo(0);
  EXPECT_TRUE(p.Layout().empty());
  p.score = 1234567;
  p.line_hidden = 2;
  EXPECT_EQ(p.Layout().size(), 12u);  // the label, nine digits, two commas
  p.hidden = 1;
  EXPECT_TRUE(p.Layout().empty());
}

// What each mode puts on the lines under the gauges.
// Score attack's line shows the run's score: the earlier stages' total and
// this stage's points, not the feed's sort key (a hundred times as much).
TEST(PlayerLine, ScoreAttackShowsTheRunsScore) {
  const CBtlSetting saved_mode = g_BtlSetting;
  const CBtlPcInfo saved_info = BtlState().BtlPcInfo[0];
  PLAYER_DATA* const saved_active = BtlState().BtlActiveFighter[0];
  PLAYER_DATA& f = BtlState().PlayerData[0];
  f.exist = 1;
  BtlState().BtlActiveFighter[0] = &f;
  BtlState().BtlPcInfo[0].total_score = 120000;
  BtlState().BtlPcInfo[0].bonus_score = 3456;
  g_BtlSetting.SetMode(0, 2);
  BtlProc_FeedCockpit();
  CBattleCockpit c;
  CBCockpit_PlayerInfo& p = *c.PlayerInfo(0);
  Cockpit_FeedPlayerInfo(BattleView(BtlState()), p, 0, true);
  EXPECT_EQ(p.score, 123456);
  g_BtlSetting = saved_mode;
  BtlState().BtlPcInfo[0] = saved_info;
  BtlState().BtlActiveFighter[0] = saved_active;
  f.exist = 0;
}

TEST(PlayerLine, TheModeDecidesWhatTheLinesCount) {
  const CBtlSetting saved_mode = g_BtlSetting;
  const CBtlPcInfo saved_info = BtlState().BtlPcInfo[0];
  const int32_t saved_active = g_BtlSceneWords.active_player;
  CBattleCockpit c;
  CBCockpit_PlayerInfo& p = *c.PlayerInfo(0);
  CBtlPcInfo& info = BtlState().BtlPcInfo[0];
  info.stage_route.loaded = 1;
  info.stage_route.count = 4;
  info.route_index = 1;
  info.stage_time.total = 600;
  info.stage_time.current = 30;
  info.survival_wins = 7;

  // The plate shows the records as the match found them: a match taken
  // since (outside any frame) shows from the next match on.
  info.at_match_start.vs_won = 3;
  info.at_match_start.vs_played = 5;
  info.at_match_start.vs_drawn = 1;
  info.vs_won = 4;
  info.vs_played = 6;
  info.vs_drawn = 2;
  struct Case {
    int32_t mode, sub;
    bool human;
    int32_t stage, time, count, hidden, line_hidden, kind;
    int32_t wins = 0, losses = -1, draws = -1;
  };
  const Case cases[] = {
      {0, 0, true, 2, -1, -1, 0, 0, 0},      // arcade: the stage on the route
      {0, 0, false, -1, -1, -1, 1, 0, -1},   // the CPU's side shows nothing
      {0, 3, true, -1, 630, -1, 0, 0, 3},    // time attack: total and current
      {0, 4, true, -1, -1, 7, 0, 0, 4},      // survival: the wins
      {4, 0, true, -1, -1, -1, 1, 1, -1},    // a tutorial hides the lines
      {0, 1, true, -1, -1, -1, 1, 1, 1},     // training: side 0 is not the local player
      {1, 0, true, -1, -1, -1, 0, 1, -1, 3, 2, 1},  // versus: wins, losses, draws
      {2, 0, false, -1, -1, -1, 1, 1, -1, 3, 2, 1},
  };
  g_BtlSceneWords.active_player = 1;
  for (const Case& k : cases) {
    g_BtlSetting.game_mode = k.mode;
    g_BtlSetting.single_play_kind = k.sub;
    Cockpit_FeedPlayerInfo(BattleView(BtlState()), p, 0, k.human);
    EXPECT_EQ(p.stage, k.stage) << k.mode << "," << k.sub;
    EXPECT_EQ(p.time, k.time) << k.mode << "," << k.sub;
    EXPECT_EQ(p.count, k.count) << k.mode << "," << k.sub;
    EXPECT_EQ(p.hidden, k.hidden) << k.mode << "," << k.sub;
    EXPECT_EQ(p.line_hidden, k.line_hidden) << k.mode << "," << k.sub;
    EXPECT_EQ(p.kind, k.kind) << k.mode << "," << k.sub;
    if (k.mode != 0) {
      EXPECT_EQ(p.wins, k.wins) << k.mode << "," << k.sub;
    }
    EXPECT_EQ(p.progress_current, k.losses) << k.mode << "," << k.sub;
    EXPECT_EQ(p.progress_total, k.draws) << k.mode << "," << k.sub;
  }
  // Online, or with the records off, versus shows no numbers.
  g_BtlSetting.game_mode = 1;
  for (uint8_t* off : {&BtlState().BtlSessionWords.online, &BtlState().BtlSessionWords.stats_off}) {
    *off = 1;
    Cockpit_FeedPlayerInfo(BattleView(BtlState()), p, 0, true);
    EXPECT_EQ(p.wins, 0);
    EXPECT_EQ(p.progress_total, -1);
    *off = 0;
  }
  // Counts past four digits stop at 9999.
  info.at_match_start.vs_won = 20000;
  info.at_match_start.vs_played = 40000;
  info.at_match_start.vs_drawn = 10000;
  Cockpit_FeedPlayerInfo(BattleView(BtlState()), p, 0, true);
  EXPECT_EQ(p.wins, 9999);
  EXPECT_EQ(p.progress_current, 9999);
  EXPECT_EQ(p.progress_total, 9999);
  // On the route's last entry the final stage.
  g_BtlSetting.game_mode = g_BtlSetting.single_play_kind = 0;
  info.route_index = 3;
  Cockpit_FeedPlayerInfo(BattleView(BtlState()), p, 0, true);
  EXPECT_EQ(p.stage, INT32_MAX);
  EXPECT_EQ(p.kind, 0) << "an arcade run is named";
  // Off any route (the runner's quick battle) neither the stage nor the
  // arcade's name shows.
  info.stage_route.loaded = 0;
  Cockpit_FeedPlayerInfo(BattleView(BtlState()), p, 0, true);
  EXPECT_EQ(p.stage, -1);
  EXPECT_EQ(p.kind, -1);

  g_BtlSetting = saved_mode;
  BtlState().BtlPcInfo[0] = saved_info;
  g_BtlSceneWords.active_player = saved_active;
}

}  // namespace
}  // namespace hud

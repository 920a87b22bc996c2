// The cockpit's and the GRV gauge's animations: what starts them, where they
// stand, that the cockpit's block carries their play, and that the demo
// pictures hold every cell they name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/grv_gauge.h"
#include "battle/records/sp_gauge.h"
#include "battle/hits/training_counters.h"
#include "core/mode_words.h"
#include "gfx/pat_file.h"
#include "hud/battle_cockpit.h"
#include "hud/cockpit_feed.h"
#include "hud/cockpit_gauges.h"
#include "hud/cockpit_panels.h"
#include "hud/grv_view.h"
#include "hudsheets_writers.h"
#include "scene/part_anime_manager.h"
#include "battle/battle_state.h"

using namespace gfx;
using namespace core;
using namespace scene;
using namespace battle;

namespace hud {
namespace {

// Searches the main set only. The training readouts (tm_ names) have to be looked up through
// TrainingSet, and the GRV marks through GrvGauge_AnimeSet.
CPaniData_Anime* Anime(CBattleCockpit& c, const char* name) { return c.MainSet().FindByName(name); }

// One cockpit frame as the battle's feed runs it: the side gauges, then the
// rest of the cockpit.
void Step(CBattleCockpit& c) {
  CockpitGauges_UpdateTransforms(c);
  c.Update();
}

// A cockpit in place and past its first frames, as mid-battle.
void SettleCockpit(CBattleCockpit& c) {
  c.LoadResources();
  for (int32_t i = 0; i < 3; ++i) Step(c);
}

TEST(CockpitAnime, ANewWinStartsTheFlashOnItsMark) {
  CBattleCockpit c;
  SettleCockpit(c);
  CockpitWinMarks marks[2];
  // Two wins needed give each side two mark places. Side 1 gets both its wins in one call, and the
  // flash expected below is the one for its latest win, kinds[1].
  marks[0].needed = marks[1].needed = 2;
  marks[0].won = 1;
  marks[0].kinds[0] = 1;
  marks[1].won = 2;
  marks[1].kinds[1] = 5;  // a special win: the other flash
  c.WinCount()->SetMarks(marks);
  const CPaniData_Anime* left = Anime(c, "winmk_0_0");
  const CPaniData_Anime* right = Anime(c, "winmk_1_1");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->visible, 1);
  EXPECT_EQ(left->position_x, 490 + 18);
  EXPECT_EQ(left->position_y, 90);
  EXPECT_EQ(right->visible, 1);
  // Side 1 counts its marks leftwards from 766, 20 apart, so its second mark stands at 746 and the
  // flash 18 further on, at 764. Side 0 counts rightwards from 490, so its first mark needs no
  // step.
  EXPECT_EQ(right->position_x, 766 - 20 + 18);
  // The ordinary flash of side 1 stays hidden: its first win came with the same call and gets no
  // flash of its own.
  EXPECT_EQ(Anime(c, "winmk_1_0")->visible, 0);
  // The same marks again start nothing; the flash ends by itself.
  c.WinCount()->SetMarks(marks);
  for (int32_t i = 0; i < 30; ++i) Step(c);
  EXPECT_EQ(left->visible, 0);
  EXPECT_EQ(right->visible, 0);
}

TEST(CockpitAnime, FlashesWaitForTheFirstFramesAndAStillDisplay) {
  CBattleCockpit c;
  // SettleCockpit is left out on purpose here: the test needs the cockpit still in its start
  // countdown, with the display slid away.
  c.LoadResources();
  c.ResetForBattle();  // start countdown 2, slid off the top
  c.Reactor(0)->StartChargeFlash();
  EXPECT_EQ(Anime(c, "charge_0")->visible, 0);
  c.BeginFadeIn(1);
  Step(c);
  Step(c);
  // Both conditions have to hold before the second half means anything: with the countdown running
  // or the display still sliding, a flash that fails to start would prove nothing about side 1.
  ASSERT_EQ(c.start_countdown, 0);
  ASSERT_EQ(c.GetSlideOffset(), 0);
  c.Reactor(1)->StartChargeFlash();
  c.Reactor(1)->StartUnleashFlash();
  // Checked after both starts, so this also shows that the unleash flash does not replace a charge
  // flash already running on the same side.
  EXPECT_EQ(Anime(c, "charge_1")->visible, 1);
  EXPECT_EQ(Anime(c, "charge_1")->position_x, 1018);
  EXPECT_EQ(Anime(c, "unleash_1")->position_x, 1100);
  EXPECT_EQ(Anime(c, "unleash_1")->position_y, 652);
  // Eight frames of 0.05 s: gone after 24 updates.
  for (int32_t i = 0; i < 23; ++i) Step(c);
  EXPECT_EQ(Anime(c, "charge_1")->visible, 1);
  // After 23 updates 23/60 s, about 0.383 s, of the flash's 0.4 s have run. Two more make 25/60 s,
  // about 0.417 s, which is past the end without resting on how the exact boundary rounds.
  Step(c);
  Step(c);
  EXPECT_EQ(Anime(c, "charge_1")->visible, 0);
}

TEST(CockpitAnime, UnleashGlowsFollowTheUnleashState) {
  CBattleCockpit c;
  SettleCockpit(c);
  // The state picks the glow: 3 shows the unleashc_g animation and 2 the unleash_g one. Only the
  // field is set here; the glows appear and go with the next Step.
  c.Reactor(0)->unleash_state = 3;
  c.Reactor(1)->unleash_state = 2;
  Step(c);
  EXPECT_EQ(Anime(c, "unleashc_g0")->visible, 1);
  EXPECT_EQ(Anime(c, "unleash_g0")->visible, 0);
  EXPECT_EQ(Anime(c, "unleash_g1")->visible, 1);
  EXPECT_EQ(Anime(c, "unleash_g1")->position_x, 1020);
  EXPECT_EQ(Anime(c, "unleash_g1")->priority, kExmPriority - 10);
  // The glows loop while unleash lasts.
  for (int32_t i = 0; i < 60; ++i) Step(c);
  EXPECT_EQ(Anime(c, "unleash_g1")->visible, 1);
  c.Reactor(1)->unleash_state = 0;
  Step(c);
  EXPECT_EQ(Anime(c, "unleash_g1")->visible, 0);
}

TEST(CockpitAnime, TheSpGaugeFeedsLiberateAndFlashesOnce) {
  CBattleCockpit c;
  SettleCockpit(c);
  CBCockpit_Reactor& exm = *c.Reactor(0);
  CBtlSpGauge g;
  g.Init();
  g.maximum = 30000;
  g.value = 15000;
  Cockpit_FeedExmGauge(exm, g);
  EXPECT_EQ(exm.unleash_state, 0);
  EXPECT_EQ(exm.value, 15000);
  EXPECT_EQ(exm.maximum, 30000);
  EXPECT_EQ(Anime(c, "unleash_0")->visible, 0);
  // A block filled outside Liberate: the full-bar event flashes the gauge.
  g.value = 20000;
  // Going from 15000 to 20000 completes the second of the three 10000 blocks in a 30000 gauge. The
  // gauge ticks between the new value and the feed, so the feed finds the event.
  g.Tick();
  Cockpit_FeedExmGauge(exm, g);
  EXPECT_EQ(Anime(c, "charge_0")->visible, 1);
  Step(c);
  // Liberate: its time shows, the flash starts once, the label fades in.
  g.StartLiberate();
  Cockpit_FeedExmGauge(exm, g);
  // Liberate started at 20000 of 30000, from a part-filled gauge, gives state 1. The cases below
  // cover the other starts: a full gauge gives 2, and type 2 gives 3 however full the gauge was.
  EXPECT_EQ(exm.unleash_state, 1);
  EXPECT_EQ(exm.value, 20000);
  EXPECT_EQ(exm.maximum, 30000);
  EXPECT_EQ(Anime(c, "unleash_0")->visible, 1);
  Step(c);
  EXPECT_EQ(exm.label_fade, 15);
  for (int32_t i = 0; i < 30; ++i) Step(c);
  // The first flash must be over before the next feed, or a flash still running could not be told
  // from one started again.
  ASSERT_EQ(Anime(c, "unleash_0")->visible, 0);
  Cockpit_FeedExmGauge(exm, g);
  EXPECT_EQ(Anime(c, "unleash_0")->visible, 0) << "a running Liberate does not flash again";
  struct Case {
    const char* name;
    int32_t value, type, state;
  };
  const Case cases[] = {{"from a full gauge", 30000, 0, 2}, {"type 2", 30000, 2, 3}, {"type 2, part", 10000, 2, 3}};
  for (const Case& k : cases) {
    g.EndLiberate();
    g.value = k.value;
    g.StartLiberate();
    // The type is written after StartLiberate and before the feed, so the feed reads this case's
    // value whatever the start leaves in the field.
    g.convert_mode = k.type;
    Cockpit_FeedExmGauge(exm, g);
    EXPECT_EQ(exm.unleash_state, k.state) << k.name;
  }
  g.EndLiberate();
  Cockpit_FeedExmGauge(exm, g);
  EXPECT_EQ(exm.unleash_state, 0);
  // The bar reads empty once Liberate ends, not the 10000 the last case started from.
  EXPECT_EQ(exm.value, 0);
}

TEST(CockpitAnime, LifeLostShakesThePortraitAndHoldsTheDamageBar) {
  CBattleCockpit c;
  SettleCockpit(c);
  Cockpit_FeedLife(c, 1, 1.0f, 1.0f, false);
  EXPECT_EQ(c.CharaGrp(1)->shake_counter, 0) << "a filled gauge is no hit";
  // Life falls from 1.0 to 0.9, which starts the shake at 10 on side 1 alone. The last argument
  // says the combo is still running, so the trailing bar stays at 1.0, while the 0.95 goes
  // straight to second_ratio.
  Cockpit_FeedLife(c, 1, 0.9f, 0.95f, true);
  EXPECT_EQ(c.CharaGrp(1)->shake_counter, 10);
  EXPECT_EQ(c.CharaGrp(0)->shake_counter, 0);
  EXPECT_EQ(c.Hp(1)->flags[0], 1);
  EXPECT_EQ(c.Hp(1)->trailing_target, 1.0f) << "the combo against the side runs";
  EXPECT_EQ(c.Hp(1)->second_ratio, 0.95f);
  Step(c);
  // The Step took the shake from 10 to 9. Feeding the same 0.9 must not set it back to 10, and
  // with the combo over the trailing bar is released to 0.9.
  Cockpit_FeedLife(c, 1, 0.9f, 0.9f, false);
  EXPECT_EQ(c.CharaGrp(1)->shake_counter, 9) << "the same life: no new shake";
  EXPECT_EQ(c.Hp(1)->trailing_target, 0.9f);
}

TEST(CockpitAnime, TheReadoutsShowWhereTheTrainingModeAsks) {
  // No LoadResources call here: the animations the readouts use are already in their sets once the
  // cockpit is constructed.
  CBattleCockpit c;
  c.SetDamageDisplay(1, 0, 1, 0, 1);
  const CPaniData_Anime* damage = c.TrainingSet().FindByName("tm_damagedisp0");
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(damage->visible, 1);
  EXPECT_EQ(damage->position_x, 640);
  EXPECT_EQ(damage->position_y, 134);
  EXPECT_EQ(c.TrainingSet().FindByName("tm_damagedisp1")->visible, 0);
  // One readout is spread over two sets: this part is in the main set at y 132, its partner in the
  // training set at 134.
  EXPECT_EQ(Anime(c, "mi_damagedisp0")->position_y, 132);
  EXPECT_EQ(c.TrainingSet().FindByName("tm_attackstatusdisp1")->position_x, 911);
  EXPECT_EQ(c.attack_status[0], 0);
  EXPECT_EQ(c.attack_status[1], 1);
  c.SetDamageDisplay(0, 0, 0, 0, 0);
  EXPECT_EQ(damage->visible, 0);
}

// A training battle's feed shows the readouts its display options ask for;
// other battles leave them hidden.
TEST(CockpitAnime, TrainingBattlesFeedTheReadouts) {
  const CBtlSetting saved_mode = g_BtlSetting;
  // Cockpit_FeedFromBattle takes no cockpit argument, so the cockpit has to be the one installed
  // by Cockpit_Create, and Cockpit_Destroy must take it away again for later tests.
  CBattleCockpit* c = Cockpit_Create(0);
  const CPaniData_Anime* damage = c->TrainingSet().FindByName("tm_damagedisp1");
  const CPaniData_Anime* status = c->TrainingSet().FindByName("tm_attackstatusdisp0");
  ASSERT_NE(damage, nullptr);
  ASSERT_NE(status, nullptr);
  g_BtlSetting.game_mode = 1;
  Cockpit_FeedFromBattle(BattleView(BtlState()));
  EXPECT_EQ(damage->visible, 0);
  // Mode 3 is training. The display options are not set first: this feed relies on both already
  // being 1, which is also why they are put back to 1 at the end.
  g_BtlSetting.game_mode = 3;
  Cockpit_FeedFromBattle(BattleView(BtlState()));
  EXPECT_EQ(damage->visible, 1);
  EXPECT_EQ(status->visible, 1);
  EXPECT_EQ(c->attack_status[0], 1);
  BtlState().BtlTrainingSettings.show_damage = 0;
  BtlState().BtlTrainingSettings.show_attack_status = 0;
  Cockpit_FeedFromBattle(BattleView(BtlState()));
  EXPECT_EQ(damage->visible, 0);
  EXPECT_EQ(status->visible, 0);
  BtlState().BtlTrainingSettings.show_damage = 1;
  BtlState().BtlTrainingSettings.show_attack_status = 1;
  g_BtlSetting = saved_mode;
  Cockpit_Destroy();
}

TEST(CockpitAnime, TheBlockCarriesARunningFlash) {
  CBattleCockpit a;
  SettleCockpit(a);
  a.Reactor(0)->StartChargeFlash();
  // Seven updates are 7/60 s, about 0.117 s, which with frames of 0.05 s is partway into the
  // third. The block therefore has to carry both the frame and the time spent in it.
  for (int32_t i = 0; i < 7; ++i) a.Update();
  std::vector<uint8_t> image(8192);
  BtlStateWriter w(image.data(), image.size());
  a.SaveState(w);
  ASSERT_TRUE(w.ok());
  // Cut to the bytes written, so that the consumed count below can show that loading reads exactly
  // what saving wrote.
  image.resize(w.size());

  // This cockpit never started a flash or loaded resources, so the running flash it shows can only
  // come from the block.
  CBattleCockpit b;
  BtlStateReader r(image.data(), image.size());
  b.LoadState(r);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.consumed(), image.size());
  const CPaniData_Anime* flash = Anime(b, "charge_0");
  EXPECT_EQ(flash->visible, 1);
  EXPECT_EQ(flash->item_index, Anime(a, "charge_0")->item_index);
  EXPECT_EQ(flash->time_in_item, Anime(a, "charge_0")->time_in_item);
  // Both go on alike.
  for (int32_t i = 0; i < 5; ++i) {
    a.Update();
    b.Update();
  }
  EXPECT_EQ(Anime(b, "charge_0")->item_index, Anime(a, "charge_0")->item_index);

  // A block cut inside the animations' play changes nothing.
  CBattleCockpit c;
  BtlStateReader cut(image.data(), 200);
  c.LoadState(cut);
  EXPECT_FALSE(cut.ok());
  EXPECT_EQ(Anime(c, "charge_0")->visible, 0);
}

TEST(CockpitAnime, CheckingASavedBlockLeavesTheGrvAnimationsAlone) {
  CBattleCockpit live;
  live.LoadResources();
  // The GRV set is shared, not held by one cockpit, so checking a block could disturb the
  // animations in use. The count must be above zero, or the comparison at the end would hold for a
  // set that was never built.
  const size_t built = GrvGauge_AnimeSet().Count();
  ASSERT_GT(built, 0u);
  std::vector<uint8_t> image(8192);
  image.resize(static_cast<size_t>(Cockpit_SaveBlock(image.data(), image.size())));
  EXPECT_GT(Cockpit_CheckBlock(image.data(), image.size()), 0);
  EXPECT_EQ(GrvGauge_AnimeSet().Count(), built);
}

TEST(CockpitAnime, TrainingShowsTheGaugesOnlyWithItsOption) {
  const CBtlSetting saved_mode = g_BtlSetting;
  const int32_t saved_option = BtlState().BtlTrainingSettings.show_gauges;
  CBattleCockpit c;
  SettleCockpit(c);
  std::vector<CockpitCell> cells;
  // Draw adds its cells to this list, so an empty list means nothing was drawn. The list keeps
  // growing from one Draw to the next and has to be cleared before a new case is judged.
  c.SetCellLog(&cells);
  g_BtlSetting.game_mode = 3;
  BtlState().BtlTrainingSettings.show_gauges = 0;
  c.Draw(BattleView(BtlState()));
  EXPECT_TRUE(cells.empty());
  EXPECT_FALSE(Cockpit_GaugesShownInMode(BattleView(BtlState())));
  BtlState().BtlTrainingSettings.show_gauges = 1;
  c.Draw(BattleView(BtlState()));
  EXPECT_FALSE(cells.empty());
  // Outside training the option does not matter.
  cells.clear();
  g_BtlSetting.game_mode = 1;
  BtlState().BtlTrainingSettings.show_gauges = 0;
  c.Draw(BattleView(BtlState()));
  EXPECT_FALSE(cells.empty());
  g_BtlSetting = saved_mode;
  BtlState().BtlTrainingSettings.show_gauges = saved_option;
}

// The GRV animations stand where the battle's restart marks put them.
TEST(GrvAnime, FlashesPlayFromTheirRestartMarks) {
  CBattleCockpit cockpit;
  // The cockpit is here only for this call, which fills the shared GRV set looked up below.
  cockpit.LoadResources();
  GrvGaugeState s;
  for (auto& row : s.flash_start)
    for (int32_t& v : row) v = -1;
  // The marks are frame numbers on the same count as step_frames, and -1 means not started. An
  // animation's age is the difference: here 4 frames for the flash, 0 for the break and 10 for the
  // banner.
  s.step_frames = 100;
  s.flash_start[1][2] = 96;
  s.break_start[0] = 100;
  s.announce_kind = 2;
  s.announce_start = 90;
  // The animations are placed from the marks in a single call, with no cockpit updates between.
  // That lets the test jump the frame count from 100 to 109, 122, 200 and 500.
  GrvGauge_SyncAnimes(s, 0);
  CPaniData_AnimeManager& set = GrvGauge_AnimeSet();
  const CPaniData_Anime* flash = set.FindByName("fl_1_02");
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->visible, 1);
  // Translation, then five frames of 5/60 s: four frames in, the first.
  EXPECT_EQ(flash->item_index, 1);
  EXPECT_EQ(set.FindByName("fl_1_03")->visible, 0);
  EXPECT_EQ(set.FindByName("fl_0_02")->visible, 0);
  EXPECT_EQ(set.FindByName("break_0_05")->visible, 1);
  EXPECT_EQ(set.FindByName("break_1_00")->visible, 0);
  EXPECT_EQ(set.FindByName("win2")->visible, 1);
  EXPECT_EQ(set.FindByName("win1")->visible, 0);
  // The banner's nine frames of 2/60 s are over 18 frames on.
  s.step_frames = 90 + 19;
  // At frame 109 the banner is 19 frames old, past its 18, while the flash from 96 is 13 frames
  // old and has 25 to run.
  GrvGauge_SyncAnimes(s, 0);
  EXPECT_EQ(set.FindByName("win2")->visible, 0);
  EXPECT_EQ(set.FindByName("fl_1_02")->visible, 1);
  // Five frames of 5/60 s.
  s.step_frames = 96 + 26;
  // 122 less 96 is 26, one frame past the flash's 25.
  GrvGauge_SyncAnimes(s, 0);
  EXPECT_EQ(set.FindByName("fl_1_02")->visible, 0);
  // A side holding its fervor (here without a fighter to ask) wears the mark
  // as long as it lasts.
  const GrvGaugeState before = BtlState().GrvGaugeState;
  // The fervor is read from the battle's own gauge state, not from the state passed to the sync,
  // so the global is changed here and put back afterwards.
  BtlState().GrvGaugeState.gauge[1].judge_result = 1;
  for (int32_t frame : {200, 500}) {
    s.step_frames = frame;
    GrvGauge_SyncAnimes(s, 0);
    EXPECT_EQ(set.FindByName("solvp_1p000")->visible, 1) << frame;
    EXPECT_EQ(set.FindByName("solvp_0p000")->visible, 0) << frame;
  }
  BtlState().GrvGaugeState = before;
}

// Takes over the picture and frees it. The names are copied into strings first, so the set
// outlives it; empty pattern slots are skipped.
std::set<std::string> CellNames(CPatData* pic) {
  std::set<std::string> names;
  for (const PatPattern* p : pic->patterns)
    if (p != nullptr) names.insert(p->name);
  FreePatData(pic);
  return names;
}

void ExpectCellsIn(const CPaniData_AnimeManager& set, const std::set<std::string>& cells) {
  for (size_t i = 0; i < set.Count(); ++i) {
    for (const CPaniData_AniFrameTag* item : set.At(i)->items) {
      // Items of other kinds, such as the translation that opens a GRV flash, draw no cell and
      // have no name to check.
      if (item->Kind() != kPaniItemFrame) continue;
      EXPECT_TRUE(cells.count(item->GetCellName()) == 1) << set.NameAt(i) << ": " << item->GetCellName();
    }
  }
}

TEST(HudEffectPictures, EveryCellTheAnimationsNameIsDrawn) {
  CBattleCockpit c;
  c.LoadResources();
  const std::set<std::string> cockpit_cells = CellNames(hudsheets::MakeCockpitEffects());
  ExpectCellsIn(c.MainSet(), cockpit_cells);
  ExpectCellsIn(c.TrainingSet(), cockpit_cells);
  ExpectCellsIn(GrvGauge_AnimeSet(), CellNames(hudsheets::MakeGrvEffects()));
  // An empty set would pass the loops above without checking a single cell, so the sizes are fixed
  // here: 13 in the main set and 41 in the GRV set. Adding or removing an animation means changing
  // these numbers.
  EXPECT_EQ(c.MainSet().Count(), 13u);
  EXPECT_EQ(GrvGauge_AnimeSet().Count(), 3u + 24u + 12u + 2u);
}

}  // namespace
}  // namespace hud

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/records/battle_state_stream.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/combo_disp.h"
#include "battle/hits/combo_state.h"
#include "battle/records/hit_disp.h"
#include "battle/hits/hit_indicator.h"
#include "battle/hit_spark.h"
#include "battle/data/vector_table.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

std::vector<std::string> Lines(const CBtlHitDisp& d) {
  std::vector<std::string> out;
  for (const HitDispTextList::Slot& s : d.text_list.slots) out.push_back(s.state == kLineEmpty ? "-" : s.text);
  return out;
}

TEST(HitDisplay, TheEighthLinePushesTheOldestOut) {
  CBtlHitDisp d;
  d.Build(0);
  d.Reset();
  for (int32_t i = 1; i <= 8; ++i) d.SetInfoText(std::to_string(i).c_str(), 0);
  EXPECT_EQ(Lines(d), (std::vector<std::string>{"8", "7", "6", "5", "4", "3", "2"}));
  EXPECT_EQ(d.text_list.slots[6].state, kLineLeaving);
  EXPECT_EQ(d.text_list.slots[3].state, kLineMovingDown);
  for (int32_t f = 0; f < 6; ++f) d.Update();
  EXPECT_EQ(d.text_list.slots[6].state, kLineEmpty);  // left in 6 frames
  EXPECT_EQ(d.text_list.slots[3].state, kLineShown);
  d.SetInfoText(nullptr, 0);  // nothing
  EXPECT_EQ(d.text_list.slots[0].text, "8");
}

TEST(HitDisplay, ALineSlidesInStaysAndFades) {
  CBtlHitDisp d;
  d.Build(1);
  d.Reset();
  d.SetInfoText("12 HITS", 1);
  std::vector<int32_t> changes;
  int32_t last = d.text_list.slots[0].state;
  for (int32_t f = 1; f <= 120; ++f) {
    d.Update();
    if (d.text_list.slots[0].state != last) {
      last = d.text_list.slots[0].state;
      changes.push_back(f);
    }
  }
  // Shown after 6 frames, fading after 90 more, empty 6 after that.
  EXPECT_EQ(changes, (std::vector<int32_t>{6, 96, 102}));
  EXPECT_EQ(d.text_list.mode, 0);
}

TEST(HitDisplay, AnnouncementsRunTheirFrames) {
  CBtlHitDisp d;
  d.Build(0);
  d.Reset();
  EXPECT_FALSE(d.AnnounceShowing());
  d.StartGrvBreakAnnounce();
  EXPECT_EQ(d.announce.kind, kHitAnnounceGrvBreak);
  EXPECT_EQ(d.announce.restart, -1);
  for (int32_t f = 0; f < kHitAnnounceFrames; ++f) {
    EXPECT_TRUE(d.AnnounceShowing()) << f;
    d.Update();
  }
  EXPECT_FALSE(d.AnnounceShowing());
}

TEST(ComboRecordRates, ViewPointAndRecentList) {
  ComboRecord r;
  r.Reset();
  r.hits = 3;
  r.combo_rate = 40;
  EXPECT_EQ(r.ApplyComboView(50, 2, 0, true), 1);  // mode 2 takes a from the rate, at least 1
  r.combo_rate = 80;
  EXPECT_EQ(r.ApplyComboView(50, 1, 0, true), 40);
  EXPECT_EQ(r.ApplyComboView(30, 0, 0, true), 30);
  EXPECT_EQ(r.ApplyComboView(99, 1, 0, false), 30);  // without apply: unchanged
  ComboRecord first;
  EXPECT_EQ(first.ApplyComboView(50, 1, 70, true), 70);  // the first hit takes b
  EXPECT_EQ(first.ApplyComboPoint(0, 60), 60);
  EXPECT_EQ(first.ApplyComboPoint(50, 0), 30);
  first.SetComboPoint(500);
  EXPECT_EQ(first.combo_point, 100);

  ComboRecord recent;
  for (int32_t v : {7, 8, 9}) recent.PushRecent(v);
  EXPECT_EQ(recent.recent_counter, 3);
  recent.PushRecent(7);  // third in the list: to the front, counter unchanged
  EXPECT_EQ(std::vector<int32_t>(recent.recent, recent.recent + 4), (std::vector<int32_t>{7, 9, 8, 0}));
  EXPECT_EQ(recent.recent_counter, 3);
}

TEST(ComboRecordRates, HitsAndDamageSum) {
  ComboRecord r;
  const int32_t hit[10] = {800, 100, 900, 0, 0, 0, 1, 2, 3, 4};
  EXPECT_EQ(r.AddHit(BtlState(), 1, hit, true), 1);
  EXPECT_EQ(r.AddHit(BtlState(), 2, hit, false), 3);
  EXPECT_EQ(r.running, 1);
  EXPECT_EQ(r.counted_hits, 1);
  EXPECT_EQ(r.damage[2], 1800);
  EXPECT_EQ(r.further[2], 6);
  EXPECT_EQ(r.last_hit[0], 900);
  EXPECT_FALSE(r.IsFirstHit());
}

// Only fighter 1 (side 1) is in the battle; the rest of the records as the
// other tests left them, put back afterwards.
class ComboCounter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t i = 0; i < kPlayerDataCount; ++i) saved_exist_[i] = BtlState().PlayerData[i].exist;
    saved_ = BtlState().PlayerData[1].guard_rec;
    saved_side_ = BtlState().PlayerData[1].side;
    saved_capture_ = BtlState().PlayerData[1].obj_flag_byte;
    saved_guard_ = BtlState().PlayerData[1].guard_state;
    saved_parent_ = BtlState().PlayerData[1].parent;
    for (PLAYER_DATA& p : BtlState().PlayerData) p.exist = 0;
    PLAYER_DATA& victim = BtlState().PlayerData[1];
    victim.exist = 1;
    victim.side = 1;
    victim.obj_flag_byte = 0;
    victim.guard_state = 0;
    victim.parent = nullptr;
  }
  void TearDown() override {
    PLAYER_DATA& victim = BtlState().PlayerData[1];
    victim.guard_rec = saved_;
    victim.side = saved_side_;
    victim.obj_flag_byte = saved_capture_;
    victim.guard_state = saved_guard_;
    victim.parent = saved_parent_;
    for (int32_t i = 0; i < kPlayerDataCount; ++i) BtlState().PlayerData[i].exist = saved_exist_[i];
  }
  uint8_t saved_exist_[kPlayerDataCount] = {};
  CHARA_STATUS_REC saved_;
  uint8_t saved_side_ = 0, saved_capture_ = 0, saved_guard_ = 0;
  CHARA_DATA* saved_parent_ = nullptr;
};

TEST_F(ComboCounter, AVictimThatRecoversEndsTheCounterAndItFades) {
  CBtlComboDisp d;
  d.Init(0);
  BtlState().PlayerData[1].guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 2;  // held
  const int32_t hit[10] = {1000, 0, 1000, 0, 0, 0, 0, 0, 0, 0};
  d.record.AddHit(BtlState(), 1, hit, true);
  d.Update(BtlState());
  EXPECT_EQ(d.state, kComboRunning);
  EXPECT_TRUE(d.Visible());
  for (int32_t f = 0; f < 40; ++f) d.Update(BtlState());
  EXPECT_EQ(d.level, 5);  // the gauge filled in 3+3+3+3+16 frames
  BtlState().PlayerData[1].guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 0;  // recovers
  d.Update(BtlState());
  EXPECT_EQ(d.state, kComboFinished);
  EXPECT_EQ(d.record.running, 0);
  int32_t finished_frames = 1;
  while (d.state == kComboFinished && finished_frames < 100) {
    d.Update(BtlState());
    ++finished_frames;
  }
  EXPECT_EQ(finished_frames, 41);  // 40 frames finished, then the fade
  int32_t fade_frames = 0;
  while (d.state == kComboFading && fade_frames < 100) {
    d.Update(BtlState());
    ++fade_frames;
  }
  EXPECT_EQ(fade_frames, 24);
  EXPECT_EQ(d.state, kComboIdle);
  EXPECT_FALSE(d.Visible());
}

// A victim in a bound stays held while no way out is queued: a queued move
// with a new reaction pending (another hit) keeps it, a queued move without
// one (its recovery) ends the combo, and so does the pair-play exclusion.
TEST_F(ComboCounter, AQueuedWayOutOfTheBoundEndsTheCombo) {
  using Rec = CHARA_STATUS_REC;
  PLAYER_DATA& victim = BtlState().PlayerData[1];
  const int32_t hit[10] = {1000, 0, 1000, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    const char* queued;
    int32_t pending;
    int32_t flags;
    int32_t running;
  };
  for (const Case& c : {Case{"nothing queued", "", 0, 0, 1}, Case{"another hit's reaction", "Mv_Bound", 1, 0, 1},
                        Case{"its recovery", "Mv_Neutral", 0, 0, 0}, Case{"excluded", "", 0, 0x4, 0}}) {
    CBtlComboDisp d;
    d.Init(0);
    victim.guard_rec.words[Rec::kBoundKind] = 2;
    victim.next_move.name = c.queued;
    victim.capture_rec.words[Rec::kPending] = c.pending;
    victim.player_flags = c.flags;
    d.record.AddHit(BtlState(), 1, hit, true);
    d.Update(BtlState());
    EXPECT_EQ(d.record.running, c.running) << c.what;
  }
  victim.next_move.name.clear();
  victim.capture_rec = Rec{};
  victim.player_flags = 0;
}

// Held by a catch is the victim's capture byte: a captured victim with no
// bound record keeps the combo going, while an opponent that is itself
// holding someone (its own holding flag) and is free does not.
TEST_F(ComboCounter, ACapturedVictimKeepsTheComboAndAFreeCatcherDoesNot) {
  PLAYER_DATA& victim = BtlState().PlayerData[1];
  const int32_t hit[10] = {1000, 0, 1000, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    uint8_t captured, holding;
    int32_t running;
  };
  for (const Case& c : {Case{"captured", 1, 0, 1}, Case{"holding someone", 0, 1, 0}}) {
    CBtlComboDisp d;
    d.Init(0);
    victim.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 0;
    victim.obj_flag_byte = c.captured;
    victim.capture_flag = c.holding;
    d.record.AddHit(BtlState(), 1, hit, true);
    d.Update(BtlState());
    EXPECT_EQ(d.record.running, c.running) << c.what;
  }
  victim.obj_flag_byte = 0;
  victim.capture_flag = 0;
}

// Player 0 attacking and player 1 held by the combo (captured), as the hit
// code leaves them; put back afterwards.
class HitIndicatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t i = 0; i < 2; ++i) {
      PLAYER_DATA& p = BtlState().PlayerData[i];
      p.exist = 1;
      p.side = static_cast<uint8_t>(i);
      p.owner = nullptr;
      p.parent = nullptr;
      for (uint8_t& b : p.work_byte_11) b = 0;
    }
    BtlState().PlayerData[1].obj_flag_byte = 1;
    // No hit marks: the counter hit spawns no spark of fighters that have no
    // pictures.
    saved_vectors_ = BtlVectorTable();
    BtlVectorTable() = nullptr;
    for (int32_t side = 0; side < 2; ++side) {
      saved_active_[side] = BtlState().BtlActiveFighter[side];
      BtlState().BtlActiveFighter[side] = &BtlState().PlayerData[side];
    }
    HitDisp_ResetAll(BtlState());
  }
  void TearDown() override {
    for (int32_t i = 0; i < 2; ++i) {
      PLAYER_DATA& p = BtlState().PlayerData[i];
      p.exist = 0;
      p.side = 0;
      p.obj_flag_byte = 0;
      for (uint8_t& b : p.work_byte_11) b = 0;
    }
    BtlVectorTable() = saved_vectors_;
    for (int32_t side = 0; side < 2; ++side) BtlState().BtlActiveFighter[side] = saved_active_[side];
    HitDisp_ResetAll(BtlState());
  }
  CBtlVectorTable* saved_vectors_ = nullptr;
  PLAYER_DATA* saved_active_[2] = {};
  PLAYER_DATA& attacker = BtlState().PlayerData[0];
  PLAYER_DATA& target = BtlState().PlayerData[1];
};

// The hit code announces a counter hit once per combo; the indicator takes
// over from that announcement and follows the combo without announcing
// again, then outlasts the banner's pictures and fades.
TEST_F(HitIndicatorTest, ACounterHitIsAnnouncedOnceAndTheIndicatorFollowsItsCombo) {
  const CBtlHitDisp& d = BtlState().BtlHitDisp[0];
  EXPECT_EQ(d.indicator_kind, 0);
  EXPECT_EQ(d.indicator_index, -1);
  target.work_byte_11[1] = 1;  // the hit code marks a counter hit on its target
  Combo_AddHit(BtlState(), 0, 1, 100);
  Hit_AnnounceCounter(&target, &attacker);
  EXPECT_EQ(d.announce.kind, kHitAnnounceCounter);
  HitDisp_UpdateAll(BtlState());
  EXPECT_EQ(d.indicator_kind, kHitAnnounceCounter);
  EXPECT_EQ(d.indicator_index, 0);
  EXPECT_EQ(d.indicator_alpha, 1.0f);
  // Two more counter hits in the same combo: neither restarts the banner.
  for (int32_t f = 1; f < 30; ++f) {
    if (f % 10 == 0) {
      Combo_AddHit(BtlState(), 0, 1, 100);
      Hit_AnnounceCounter(&target, &attacker);
    }
    HitDisp_UpdateAll(BtlState());
  }
  EXPECT_EQ(d.announce.frame, 30);
  EXPECT_EQ(d.indicator_frames, 29);
  EXPECT_EQ(Btl_GetComboRecord(0).hits, 3);
  // The combo ends (the target is free) before the banner's pictures have
  // run: the indicator stays until they have, then fades.
  target.obj_flag_byte = 0;
  int32_t cleared_at = -1;
  float last_alpha = 1.0f;
  for (int32_t f = 30; f < 200 && cleared_at < 0; ++f) {
    HitDisp_UpdateAll(BtlState());
    EXPECT_EQ(d.announce.frame, f + 1) << "the banner restarted at " << f;
    if (d.indicator_kind == 0) {
      cleared_at = f;
      break;
    }
    if (d.indicator_frames < kHitAnnounceFrames) {
      EXPECT_EQ(d.indicator_alpha, 1.0f) << f;
    }
    EXPECT_LE(d.indicator_alpha, last_alpha) << f;
    last_alpha = d.indicator_alpha;
  }
  EXPECT_EQ(cleared_at, kHitAnnounceFrames + kHitIndicatorFadeFrames - 1);
  EXPECT_EQ(d.indicator_index, -1);
  EXPECT_EQ(Btl_GetComboRecord(0).running, 0);
}

// A punish the move script announces: the indicator shows while the combo it
// opened runs, long after the banner, and the other side's stays clear.
TEST_F(HitIndicatorTest, APunishIndicatorLastsAsLongAsItsCombo) {
  Combo_AddHit(BtlState(), 0, 1, 100);
  BtlState().BtlHitDisp[0].StartAnnounce(kHitAnnouncePunish);
  for (int32_t f = 0; f < 300; ++f) HitDisp_UpdateAll(BtlState());
  EXPECT_EQ(BtlState().BtlHitDisp[0].indicator_kind, kHitAnnouncePunish);
  EXPECT_EQ(BtlState().BtlHitDisp[0].indicator_alpha, 1.0f);
  EXPECT_EQ(BtlState().BtlHitDisp[0].announce.kind, kHitAnnouncePunish);
  EXPECT_EQ(BtlState().BtlHitDisp[1].indicator_kind, 0);
  // A guard break is announced but leaves no indicator.
  BtlState().BtlHitDisp[1].StartGrvBreakAnnounce();
  HitDisp_UpdateAll(BtlState());
  EXPECT_EQ(BtlState().BtlHitDisp[1].indicator_kind, 0);
  // A slot without display data evaluates nothing.
  HitIndicatorSlot empty;
  HitIndicatorSlot_Init(&empty, 1, nullptr);
  HitIndicators_Evaluate(BtlState(), empty);
  EXPECT_EQ(empty.side, 1);
}

// What the counter's timer bar measures of the victim (the other side's
// active fighter), case by case.
TEST_F(HitIndicatorTest, TheTimerMeasuresTheVictimsHold) {
  const CBtlComboDisp& c = BtlState().BtlComboDisp[0];
  int32_t rem = -1, all = -1, style = -1, measure = -1;
  EXPECT_EQ(c.ComputeTimer(BtlState(), &rem, &all, &style, &measure), 0);  // no combo runs
  EXPECT_EQ(rem + all + style + measure, 0);
  Combo_AddHit(BtlState(), 0, 1, 100);
  using Rec = CHARA_STATUS_REC;
  struct Case {
    const char* what;
    int32_t captured, bound, ukemi, frames, count_now, count_max, wall;
    int32_t result, rem, all, style, measure;
  };
  const Case cases[] = {
      {"captured", 1, 0, 0, 0, 0, 0, 0, 10000, 45, 45, 2, 0},
      {"recovery time", 0, 2, 40, 10, 0, 0, 0, 7500, 30, 40, 2, 1},
      {"recovery time over", 0, 2, 40, 50, 0, 0, 0, 10000, 45, 45, 2, 1},
      {"no recovery: the count", 0, 1, 0, 0, 5, 20, 0, 2500, 5, 20, 2, 2},
      {"three walls", 0, 2, 40, 10, 0, 0, 3, 10000, 45, 45, 1, 0},
      {"standing", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    target.obj_flag_byte = static_cast<uint8_t>(k.captured);
    target.guard_rec.words[Rec::kBoundKind] = k.bound;
    target.ukemi_time = static_cast<int16_t>(k.ukemi);
    target.state_code = static_cast<decltype(target.state_code)>(k.frames);
    target.guard_rec.words[Rec::kCountNow] = k.count_now;
    target.guard_rec.words[Rec::kCountMax] = k.count_max;
    target.wall_count = static_cast<uint8_t>(k.wall);
    EXPECT_EQ(c.ComputeTimer(BtlState(), &rem, &all, &style, &measure), k.result) << k.what;
    EXPECT_EQ(rem, k.rem) << k.what;
    EXPECT_EQ(all, k.all) << k.what;
    EXPECT_EQ(style, k.style) << k.what;
    EXPECT_EQ(measure, k.measure) << k.what;
  }
  target.guard_rec = Rec{};
  target.ukemi_time = 0;
  target.state_code = 0;
  target.wall_count = 0;
}

TEST(HitComboBlock, SaveLoadSaveIsExact) {
  HitDisp_ResetAll(BtlState());
  BtlState().BtlHitDisp[0].indicator_kind = kHitAnnouncePunish;
  BtlState().BtlHitDisp[0].indicator_index = 1;
  BtlState().BtlHitDisp[0].indicator_frames = 7;
  BtlState().BtlHitDisp[0].indicator_alpha = 0.25f;
  BtlState().BtlHitDisp[1].SetInfoText("COUNTER", 2);
  BtlState().BtlHitDisp[0].StartAnnounce(kHitAnnouncePunish);
  const int32_t hit[10] = {300, 0, 300, 0, 0, 0, 0, 0, 0, 0};
  BtlState().BtlComboDisp[0].record.AddHit(BtlState(), 3, hit, true);
  BtlState().BtlComboDisp[0].record.PushRecent(5);
  BtlState().BtlComboDisp[0].alpha = 0.5f;
  std::vector<uint8_t> a(4096), b(4096);
  BtlStateWriter w(a.data(), a.size());
  HitDisp_SaveAll(BtlState(), w);
  ASSERT_TRUE(w.ok());
  a.resize(w.size());
  HitDisp_ResetAll(BtlState());
  BtlStateReader check(a.data(), a.size());
  ASSERT_TRUE(HitDisp_LoadAll(BtlState(), check, false));
  EXPECT_EQ(BtlState().BtlComboDisp[0].record.hits, 0);  // a check changes nothing
  BtlStateReader r(a.data(), a.size());
  ASSERT_TRUE(HitDisp_LoadAll(BtlState(), r, true));
  EXPECT_EQ(r.consumed(), a.size());
  EXPECT_EQ(BtlState().BtlComboDisp[0].record.hits, 3);
  EXPECT_EQ(BtlState().BtlHitDisp[1].text_list.slots[0].text, "COUNTER");
  EXPECT_EQ(BtlState().BtlHitDisp[0].indicator_kind, kHitAnnouncePunish);
  EXPECT_EQ(BtlState().BtlHitDisp[0].indicator_index, 1);
  EXPECT_EQ(BtlState().BtlHitDisp[0].indicator_frames, 7);
  EXPECT_EQ(BtlState().BtlHitDisp[0].indicator_alpha, 0.25f);
  BtlStateWriter w2(b.data(), b.size());
  HitDisp_SaveAll(BtlState(), w2);
  b.resize(w2.size());
  EXPECT_EQ(a, b);
  // Cut short anywhere: refused, and the displays stay as they were.
  HitDisp_ResetAll(BtlState());
  std::vector<uint8_t> reset(4096);
  BtlStateWriter w3(reset.data(), reset.size());
  HitDisp_SaveAll(BtlState(), w3);
  reset.resize(w3.size());
  for (size_t n : {size_t{0}, a.size() / 2, a.size() - 1}) {
    BtlStateReader cut(a.data(), n);
    EXPECT_FALSE(HitDisp_LoadAll(BtlState(), cut, true)) << n;
    std::vector<uint8_t> now(4096);
    BtlStateWriter w4(now.data(), now.size());
    HitDisp_SaveAll(BtlState(), w4);
    now.resize(w4.size());
    EXPECT_EQ(now, reset) << n;
  }
  HitDisp_ResetAll(BtlState());
}

}  // namespace

// The hit rules case by case: box geometry, the strike pass's one hit per
// frame and its eight-entry list, the guard by held direction, hit stop,
// reflex vectors, the guard record's chip scaling, damage, proration and the
// clash, on hand-made frames.
#include <gtest/gtest.h>

#include <algorithm>

#include <utility>
#include <vector>

#include "battle/base/attack_data.h"
#include "battle/records/battle_info.h"
#include "battle/hits/body_push.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/move_phase.h"
#include "battle/input/chara_input.h"
#include "battle/hits/clash.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/damage_calc.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/hit_resolve.h"
#include "battle/objects/update_list.h"
#include "hit_frame.h"
#include "battle/battle_state.h"
#include "battle/grv_gauge.h"
#include "core/battle_setting.h"

using namespace chardata;

namespace {

using hit_test::HitFrame;
using hit_test::Place;

TEST(HitGeometry, RectanglesTouchOnlyWhenTheyOverlapStrictly) {
  const struct {
    const char* name;
    battle::HitRect b;
    bool touch;
  } cases[] = {
      {"overlap", {50, 50, 150, 150, 0}, true},
      {"right edge shared", {100, 0, 200, 100, 0}, false},
      {"bottom edge shared", {0, 100, 100, 200, 0}, false},
      {"inside", {10, 10, 20, 20, 0}, true},
      {"apart", {101, 0, 200, 100, 0}, false},
  };
  const battle::HitRect a{0, 0, 100, 100, 0};
  for (const auto& c : cases) {
    battle::HitRect contact;
    EXPECT_EQ(battle::Rect_Intersect(a, c.b, &contact), c.touch) << c.name;
  }
  battle::HitRect contact;
  ASSERT_TRUE(battle::Rect_Intersect(a, battle::HitRect{50, 60, 150, 150, 0}, &contact));
  EXPECT_EQ(contact.left, 50);
  EXPECT_EQ(contact.top, 60);
  EXPECT_EQ(contact.right, 100);
  EXPECT_EQ(contact.bottom, 100);
}

TEST(HitGeometry, ABoxGivesTheSameRectangleMirroredInBothFacings) {
  battle::PLAYER_DATA p;
  const Mrv6HitRect upside_down{10, -20, 40, -80, 0};
  const battle::HitRect right = battle::Chara_ToWorldRect(&p, upside_down);
  p.muki = 1;
  const battle::HitRect left = battle::Chara_ToWorldRect(&p, upside_down);
  EXPECT_EQ(right.top, -80 * 128);
  EXPECT_EQ(right.bottom, -20 * 128);
  EXPECT_EQ(left.left, -right.right);
  EXPECT_EQ(left.right, -right.left);
  EXPECT_EQ(left.top, right.top);
}

TEST(StrikePass, EdgesThatOnlyTouchDoNotHit) {
  HitFrame atk(true), def(false);
  battle::PLAYER_DATA a, t;
  a.attack_active = 1;
  // The reach ends 50 pixels in front; the hurt box starts 10 pixels before
  // the target's origin: 60 apart the two share an edge.
  Place(&a, atk, 0, 0, 0);
  Place(&t, def, 60, 1, 1);
  battle::Chara_CheckStrikeHits(BtlState(), &a, {&a, &t});
  EXPECT_EQ(t.hit_rect_count, 0);
  EXPECT_EQ(a.attack_active, 1);
  Place(&t, def, 59, 1, 1);
  battle::Chara_CheckStrikeHits(BtlState(), &a, {&a, &t});
  EXPECT_EQ(t.hit_rect_count, 1);
  EXPECT_EQ(a.attack_active, 0);
}

TEST(BoxQuery, TheFirstObjectTouchedBySideAndAttack) {
  HitFrame atk(true), def(false);
  battle::PLAYER_DATA& a = battle::BtlState().PlayerData[0];
  battle::PLAYER_DATA& t = battle::BtlState().PlayerData[1];
  for (battle::PLAYER_DATA* p : {&a, &t}) {
    p->ReleaseAll();
    p->exist = 1;
  }
  Place(&a, atk, 0, 0, 0);
  Place(&t, def, 40, 1, 1);
  // The caller's attack boxes against the other's hurt boxes.
  EXPECT_EQ(battle::Btl_FindBoxContact(battle::BtlState(), &a, 0, 2, 0, 1, 0), &t);
  EXPECT_EQ(battle::Btl_FindBoxContact(battle::BtlState(), &a, 0, 2, 1, 1, 0), nullptr) << "own side only";
  EXPECT_EQ(battle::Btl_FindBoxContact(battle::BtlState(), &a, 0, 2, 2, 1, 0), &t) << "both sides";
  Place(&t, def, 60, 1, 1);
  EXPECT_EQ(battle::Btl_FindBoxContact(battle::BtlState(), &a, 0, 2, 0, 1, 0), nullptr) << "edges that only touch";
  // The caller's hurt boxes against the other's attack, by the filter.
  Place(&t, atk, 40, 1, 1);
  t.attack_active = 0;
  struct Case { const char* name; int32_t guard, active, filter; bool found; };
  const Case cases[] = {
      {"an attack no longer out", 0x5, 0, 0, false},   {"any attack with the tens digit", 0x5, 0, 10, true},
      {"a strike guardable standing", 0x5, 1, 1, true}, {"only crouching", 0x4, 1, 1, false},
      {"guardable crouching", 0x4, 1, 2, true},        {"a strike is no catch", 0x5, 1, 4, false},
      {"any strike", 0, 1, 3, true},
  };
  for (const Case& c : cases) {
    atk.attack.atgd = c.guard;
    t.attack_active = static_cast<uint8_t>(c.active);
    EXPECT_EQ(battle::Btl_FindBoxContact(battle::BtlState(), &a, 2, 0, 0, 1, c.filter) == &t, c.found) << c.name;
  }
  t.out_flag = 1;
  EXPECT_EQ(battle::Btl_FindBoxContact(battle::BtlState(), &a, 2, 0, 0, 1, 10), nullptr) << "an object that is out";
  for (battle::PLAYER_DATA* p : {&a, &t}) {
    p->ReleaseAll();
    p->exist = 0;
    p->frame = nullptr;
  }
}

TEST(StrikePass, ThreeTargetsUseOneHit) {
  HitFrame atk(true), def(false);
  battle::PLAYER_DATA a, t[3];
  a.attack_active = 2;
  Place(&a, atk, 0, 0, 0);
  std::vector<battle::CHARA_DATA*> list{&a};
  for (battle::PLAYER_DATA& p : t) {
    Place(&p, def, 40, 1, 1);
    list.push_back(&p);
  }
  battle::Chara_CheckStrikeHits(BtlState(), &a, list);
  for (const battle::PLAYER_DATA& p : t) EXPECT_EQ(p.hit_rect_count, 1);
  EXPECT_EQ(a.attack_active, 1);
  EXPECT_EQ(a.start_correct[4], 1);  // one landed hit
}

TEST(StrikePass, TheNinthContactOnOneTargetIsDropped) {
  HitFrame atk(true), def(false);
  battle::PLAYER_DATA attackers[9], t;
  Place(&t, def, 40, 1, 1);
  for (battle::PLAYER_DATA& a : attackers) {
    a.attack_active = 1;
    Place(&a, atk, 0, 0, 0);
    battle::Chara_CheckStrikeHits(BtlState(), &a, {&a, &t});
  }
  EXPECT_EQ(t.hit_rect_count, 8);
  EXPECT_EQ(attackers[7].attack_active, 0);
  EXPECT_EQ(attackers[8].attack_active, 1);  // nothing recorded: the hit stays
}

TEST(GuardCheck, HeldDirectionMakesTheGuard) {
  HitFrame atk(true), def(false);
  battle::PLAYER_DATA a, t;
  Place(&a, atk, 0, 0, 0);
  Place(&t, def, 40, 1, 1);  // faces its opponent
  const struct {
    int32_t dir;
    bool facing_away;
    int32_t want;
  } cases[] = {
      {4, false, battle::kGuardStand}, {6, false, battle::kGuardNone}, {1, false, battle::kGuardCrouch}, {3, false, battle::kGuardNone},
      {5, false, battle::kGuardNone},  {6, true, battle::kGuardStand},
  };
  for (const auto& c : cases) {
    t.muki = c.facing_away ? 0 : 1;
    battle::InputRecord_SetDirection(t.input_a, c.dir);
    EXPECT_EQ(battle::Chara_GetGuardPosture(&t, 0, c.facing_away ? nullptr : &a), c.want)
        << "direction " << c.dir << (c.facing_away ? " facing away" : "");
  }
  // With force, holding 3 crouches.
  t.muki = 1;
  battle::InputRecord_SetDirection(t.input_a, 3);
  EXPECT_EQ(battle::Chara_GetGuardPosture(&t, 1, &a), battle::kGuardCrouch);
}

TEST(GuardCheck, AttackGuardWordDecides) {
  HitFrame atk(true), def(false);
  battle::PLAYER_DATA a, t;
  Place(&a, atk, 0, 0, 0);
  Place(&t, def, 40, 1, 1);
  int32_t index = -1;
  EXPECT_EQ(battle::Chara_CheckGuardFlags(BtlState(), &t, &a, battle::kGuardStand, &index, 0), 1);
  EXPECT_EQ(index, 0);
  atk.attack.atgd = static_cast<int32_t>(battle::kGuardFlagNone);
  EXPECT_EQ(battle::Chara_CheckGuardFlags(BtlState(), &t, &a, battle::kGuardStand, &index, 0), 0);
  // The shield rule: an unshieldable standing attack is not guarded.
  atk.attack.atgd = 0x5 | static_cast<int32_t>(battle::_GuardFlag_ShieldXStand);
  t.guard_sp = 1;
  EXPECT_EQ(battle::Chara_CheckGuardFlags(BtlState(), &t, &a, battle::kGuardStand, &index, 0), 0);
}

TEST(GuardCheck, TheTrainingDummysGuardPostureForAnAttack) {
  // A crouching dummy against an attack it may guard standing or crouching:
  // it stands up for it unless it guards at random, which takes no side.
  HitFrame def(false);
  def.state.posture = 2;
  battle::PLAYER_DATA t;
  Place(&t, def, 40, 1, 1);
  battle::BtlHitsState& hits = BtlState();
  const int32_t saved_flag = hits.BtlTrainingAutoGuard;
  const int32_t saved_setting = hits.BtlTrainingSettings.guard;
  const struct {
    const char* name;
    int32_t auto_guard, setting;
    int32_t want;
  } cases[] = {
      {"no dummy guard", 0, 0, battle::kGuardStand},
      {"dummy guards always", 1, 1, battle::kGuardStand},
      {"dummy guards at random", 1, 2, battle::kGuardCrouch},
  };
  for (const auto& c : cases) {
    hits.BtlTrainingAutoGuard = c.auto_guard;
    hits.BtlTrainingSettings.guard = c.setting;
    EXPECT_EQ(battle::Chara_GetGuardKindForAttack(hits, &t, 0, 0x5), c.want) << c.name;
  }
  // Standing, it guards standing whatever the setting.
  def.state.posture = 0;
  EXPECT_EQ(battle::Chara_GetGuardKindForAttack(hits, &t, 0, 0x5), battle::kGuardStand);
  hits.BtlTrainingAutoGuard = saved_flag;
  hits.BtlTrainingSettings.guard = saved_setting;
}

TEST(HitParam, HitStopAndCounterHitStop) {
  Mrv6AttackBlock atk;
  atk.aths = 10;
  battle::CBtlHitParam rec;
  battle::HitParam_Set(&rec, &atk, 0, 0);
  battle::HitParam_SetHitStop(&rec);
  EXPECT_EQ(rec.target_hit_stop, 10);
  EXPECT_EQ(rec.attacker_hit_stop, 10);
  rec.counter = 1;
  battle::HitParam_SetHitStop(&rec);
  EXPECT_EQ(rec.target_hit_stop, 13);
  atk.atf1 = static_cast<int32_t>(battle::_AtkFlag_NoAttackerHitStop);
  battle::HitParam_SetHitStop(&rec);
  EXPECT_EQ(rec.attacker_hit_stop, 0);
}

TEST(HitParam, ReflexVector) {
  const struct {
    int32_t r;
    uint32_t flags;
    bool before;
    int32_t want;
  } cases[] = {
      {10005, 0, true, 5},           {10005, 0, false, -1}, {5, 0, true, -1},
      {5, battle::_AtkFlag_ReflexVector, true, 5}, {-1, battle::_AtkFlag_ReflexVector, true, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(battle::HitParam_ReflexVector(c.r, c.flags, c.before), c.want) << c.r << " " << c.flags << " " << c.before;
}

TEST(HitParam, InitClearsEveryWordAndSetKeepsTheFirstThree) {
  Mrv6AttackBlock atk;
  battle::CBtlHitParam rec;
  rec.vector = 9;
  rec.attacker_life_gain = 5;
  rec.counter = 2;
  battle::HitParam_Set(&rec, &atk, 2, 1);
  EXPECT_EQ(rec.attack, &atk);
  EXPECT_EQ(rec.posture, 2);
  EXPECT_EQ(rec.outcome, 1);
  EXPECT_EQ(rec.vector, 0);
  EXPECT_EQ(rec.counter, 0);
  EXPECT_EQ(rec.attacker_life_gain, 0);
  battle::HitParam_Init(&rec);
  EXPECT_EQ(rec.attack, nullptr);
  EXPECT_EQ(rec.outcome, 0);
}

TEST(HitParam, ARepeatedMoveCorrectsTheProration) {
  battle::PLAYER_DATA a;
  a.player = &a;
  a.move.name = "Mv_5A";
  a.skill_str.Add("Mv_5A");
  Mrv6AttackBlock atk;
  battle::CBtlHitParam rec;
  battle::HitParam_Set(&rec, &atk, 0, 0);
  struct Case { int32_t p, s; int32_t want; };
  // 100 - (100 - p) x s / 100, s 50 when 0, p 96 (no status record) when 0.
  const Case cases[] = {{90, 0, 95}, {90, 100, 90}, {80, 25, 95}, {0, 0, 98}, {100, 0, 100}};
  for (const Case& c : cases) {
    atk.atc0[0] = c.p;
    atk.atc0[1] = c.s;
    EXPECT_EQ(battle::HitParam_RepeatCorrection(&rec, &a), c.want) << c.p << " " << c.s;
  }
  atk.atc0[0] = 90;
  atk.atc0[1] = 0;
  a.no_hosei_hit_flag.value = 0x80;
  a.no_hosei_hit_flag.time = 10;
  EXPECT_EQ(battle::HitParam_RepeatCorrection(&rec, &a), 0) << "held off by the no-correction latch";
  a.no_hosei_hit_flag.Clear();
  a.move.name = "Mv_2B";
  EXPECT_EQ(battle::HitParam_RepeatCorrection(&rec, &a), 0) << "a move not used before";
}

TEST(HitParam, ACatchFollowUpMarksTheHeldTarget) {
  battle::PLAYER_DATA a, t;
  a.player = &a;
  t.player = &t;
  a.side = 0;
  t.side = 1;
  Mrv6AttackBlock atk;
  atk.atkk = static_cast<uint8_t>(battle::kCatchAttack | 0x10 | 0x80);
  atk.atf1 = static_cast<int32_t>(battle::_AtkFlag_HitMark);
  battle::CBtlHitParam rec;
  battle::HitParam_Set(&rec, &atk, 0, 0);
  rec.vector = -1;
  t.counter_hit = 1;
  battle::Hit_PostResponse(BtlState(), &t, &a, rec);
  EXPECT_EQ(a.capture_chara, &t);
  EXPECT_EQ(t.counter_hit, 0);
  EXPECT_EQ(t.last_damage_chara, &a);
  EXPECT_EQ(t.obj_flag_byte, 1 | 0x10 | 0x80);
  EXPECT_EQ(t.work_byte_15[0], 1) << "a landed hit with the mark flag";
  // Without the mark flag the mark is cleared; a catch flag of 0x20 alone
  // marks a target held while bound or throw-invulnerable no further.
  battle::PLAYER_DATA b, u;
  b.player = &b;
  u.player = &u;
  u.muteki_nage = 1;
  u.work_byte_15[0] = 1;
  atk.atkk = static_cast<uint8_t>(battle::kCatchAttack | 0x20);
  atk.atf1 = 0;
  battle::Hit_PostResponse(BtlState(), &u, &b, rec);
  EXPECT_EQ(u.obj_flag_byte, 1 + 8 + 0x10) << "bit 0x20 of the catch counts for a throw-invulnerable target";
  EXPECT_EQ(u.work_byte_15[0], 0);
}

class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    battle::BtlState().BattleInfo = battle::BattleInfo{};
    for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
    battle::BtlState().BtlDamageLevel = 2;
    a_.side = 0;
    t_.side = 1;
  }
  void TearDown() override {
    battle::BtlState().BtlDamageLevel = 2;
    for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
  }
  int32_t Damage(int32_t base, int32_t flags = 0) {
    battle::DamageCalcParam p;
    p.attacker = &a_;
    p.defender = &t_;
    p.base_damage = base;
    p.flags = flags;
    return battle::ComboManage_ComputeDamage(BtlState(), &p);
  }
  battle::PLAYER_DATA a_, t_;
};

TEST_F(DamageTest, BaseGuardedAndLevels) {
  EXPECT_EQ(Damage(1000), 1000);
  EXPECT_EQ(Damage(100, battle::kDamageFlagGuarded), 12);
  EXPECT_EQ(Damage(0), 0);
  const struct {
    int32_t level;
    int32_t want;
  } levels[] = {{9, 1800}, {4, 1800}, {-1, 700}, {0, 700}, {1, 850}, {3, 1250}};
  for (const auto& l : levels) {
    battle::BtlState().BtlDamageLevel = l.level;
    EXPECT_EQ(Damage(1000), l.want) << l.level;
  }
}

TEST_F(DamageTest, TheMovesRateScalesItsDamage) {
  a_.move.SetDamageRateCorrect(50);
  EXPECT_EQ(Damage(1000), 500);
  a_.move.SetDamageRateCorrect(150);
  EXPECT_EQ(Damage(1000), 1500);
  a_.move.SetDamageRateCorrect(100);
  EXPECT_EQ(Damage(1000), 1000);
}

TEST_F(DamageTest, SurvivalsOpponentsHitHarderFromThePlayersTenthWin) {
  const core::CBtlSetting saved = core::g_BtlSetting;
  battle::CBtlPcInfo& player = battle::BtlState().BtlPcInfo[0];
  const int32_t saved_wins = player.survival_wins;
  core::g_BtlSetting.SetMode(0, core::kSinglePlaySurvival);
  core::g_BtlSetting.main_side = 0;
  a_.side = 1;  // the computer's side hits the player's
  t_.side = 0;
  const struct {
    int32_t wins;
    int32_t want;
  } cases[] = {{9, 1000}, {10, 1010}, {15, 1060}};
  for (const auto& c : cases) {
    player.survival_wins = c.wins;
    EXPECT_EQ(Damage(1000), c.want) << c.wins;
  }
  // The player's own hits, and another mode's battles, stay as they were.
  a_.side = 0;
  t_.side = 1;
  EXPECT_EQ(Damage(1000), 1000);
  a_.side = 1;
  core::g_BtlSetting.SetMode(0, core::kSinglePlayNormal);
  EXPECT_EQ(Damage(1000), 1000);
  player.survival_wins = saved_wins;
  core::g_BtlSetting = saved;
}

TEST_F(DamageTest, HitsTakenInSuperArmourWearItDown) {
  t_.player = &t_;
  t_.super_armor.value = 1;  // 90 % a hit
  t_.super_armor.time = 60;
  ASSERT_TRUE(battle::Chara_IsSuperArmor(&t_));
  for (const int32_t want : {1000, 900, 810, 720}) EXPECT_EQ(Damage(1000), want);
  // A guard takes chip damage as ever and leaves the armour's wear alone.
  EXPECT_EQ(Damage(800, battle::kDamageFlagGuarded), 100);
  EXPECT_EQ(Damage(1000), 640) << "the fifth hit";
  // An armour of its own rate; the first hit without armour ends the wear.
  t_.pwork_4 = 0;
  t_.super_armor.value = 50;
  EXPECT_EQ(Damage(1000), 1000);
  EXPECT_EQ(Damage(1000), 500);
  t_.super_armor.Clear();
  EXPECT_EQ(Damage(1000), 1000);
  EXPECT_EQ(t_.pwork_4, 0);
  EXPECT_EQ(Damage(1000), 1000);
}

TEST_F(DamageTest, LiberateAndTheGrvJudgeAddToAHit) {
  battle::CHARA_STATUS as, ts;
  battle::CharaStatus_InitDefaults(&as);
  battle::CharaStatus_InitDefaults(&ts);
  as.words[battle::CHARA_STATUS::kAttackRate] = 100;
  a_.status = &as;
  t_.status = &ts;
  a_.player = &a_;
  battle::GrvGaugeState& grv = battle::BtlState().GrvGaugeState;
  battle::CBtlGrvGauge& mine = grv.gauge[0];
  battle::CBtlGrvGauge& theirs = grv.gauge[1];
  const battle::CBtlGrvGauge saved_mine = mine, saved_theirs = theirs;
  const auto fresh = [&] {
    mine = saved_mine;
    theirs = saved_theirs;
    mine.break_state = theirs.break_state = 0;
    mine.judge_result = theirs.judge_result = 0;
    a_.fervor_mode = 0;
    a_.sp_gauge.state = 0;
  };
  fresh();
  EXPECT_EQ(Damage(1000), 1000) << "no gauge state";
  // Liberate: the attacker's own rate of it.
  as.words[battle::CHARA_STATUS::kLiberateAttackPlus] = 120;
  a_.sp_gauge.state = battle::CBtlSpGauge::kStateDrain;
  EXPECT_EQ(Damage(1000), 1200);
  fresh();
  EXPECT_EQ(Damage(1000), 1000) << "Liberate over";
  // The judge won: the whole rate; even: half of it (rounded down).
  as.grv.judge_win_attack_plus_val = 130;
  as.grv.judge_solvane_win_attack_plus_val = 140;
  const struct {
    const char* name;
    int32_t state, count, result, held;
    int32_t want;
  } judges[] = {
      {"won", 0, 0, 1, 0, 1300},
      {"even", 0, 0, 3, 0, 1150},
      {"lost", 0, 0, 2, 0, 1000},
      {"a turned break, still running, kept the win", 10, 5, 2, 1, 1300},
      {"a turned break run out", 10, 0, 2, 1, 1000},
      {"broken", 1, 30, 1, 0, 1000},
  };
  for (const auto& j : judges) {
    fresh();
    mine.break_state = j.state;
    mine.break_timer = j.count;
    mine.judge_result = j.result;
    mine.result_before_convert = j.held;
    EXPECT_EQ(Damage(1000), j.want) << j.name;
  }
  fresh();
  mine.judge_result = 1;
  a_.fervor_mode = 1;
  EXPECT_EQ(Damage(1000), 1400) << "in fervor";
  fresh();
  as.grv.judge_win_attack_plus_val = 95;
  mine.judge_result = 3;
  EXPECT_EQ(Damage(1000), 970) << "an even judge of a rate below 100 rounds down";
  // Against a broken gauge, the defender's rate; a record without GRV
  // values (0) adds nothing.
  fresh();
  as.grv.judge_win_attack_plus_val = 100;
  theirs.break_state = 2;
  ts.grv.enemy_grv_break_attack_plus_val = 150;
  EXPECT_EQ(Damage(1000), 1500);
  ts.grv.enemy_grv_break_attack_plus_val = 0;
  EXPECT_EQ(Damage(1000), 1000);
  mine = saved_mine;
  theirs = saved_theirs;
  a_.status = t_.status = nullptr;
}

TEST_F(DamageTest, SurvivalBonusAndStepLookup) {
  EXPECT_EQ(battle::Damage_SurvivalBonus(1000, 15, 1), 1120);
  EXPECT_EQ(battle::Damage_SurvivalBonus(1000, 9, 2), 1000);
  const std::vector<std::pair<int32_t, int32_t>> steps{{60, 100}, {120, 80}, {0, 50}};
  EXPECT_EQ(battle::Damage_StepLookup(steps, 30), 100);
  EXPECT_EQ(battle::Damage_StepLookup(steps, 90), 80);
  EXPECT_EQ(battle::Damage_StepLookup(steps, 200), 50);
}

TEST_F(DamageTest, PostureRates) {
  battle::BtlState().BattleInfo.damage_val_crouch = 110;
  HitFrame crouching(false);
  crouching.state.posture = _Status_Crouch;
  t_.frame = &crouching.frame;
  EXPECT_EQ(Damage(1000), 1100);
}

// The part of the damage that cannot be recovered: the rate (or the
// attacker's "VS_AtkVal" below 1, or its overrides), then a share of the
// rest by each fighter's life quarter (life total 4000: quarters of 1000).
TEST_F(DamageTest, ScaleDamageByRateOverridesAndLifeQuarters) {
  battle::CHARA_STATUS as, ts;
  battle::CharaStatus_InitDefaults(&as);
  battle::CharaStatus_InitDefaults(&ts);
  for (battle::CHARA_STATUS* s : {&as, &ts}) {
    s->words[battle::CHARA_STATUS::kLifeBase] = 4000;
    s->vs_atk_val = 20;
    const int32_t bands[4] = {0, 5, 10, 15};
    std::copy(bands, bands + 4, s->vs_atk_val_hp);
    std::copy(bands, bands + 4, s->vs_def_val_hp);
  }
  a_.status = &as;
  t_.status = &ts;
  const struct {
    const char* name;
    int32_t rate, a_hp, t_hp;
    battle::CHARA_TIMED_FLAG a_vs, t_def;
    int32_t want;
  } cases[] = {
      // 1000 x 50 % = 500; attacker quarter 0 adds 0, target quarter 0 adds 0.
      {"rate, low life", 50, 500, 500, {}, {}, 500},
      // Rate below 1: "VS_AtkVal" 20 gives 200; full life adds 15 % of 800
      // (320), then 15 % of 680 (422).
      {"status rate, full life", 0, 4000, 4000, {}, {}, 422},
      // Quarter 2 of the attacker: 200 + 10 % of 800 = 280; target quarter 1:
      // + 5 % of 720 = 316.
      {"middle quarters", 0, 2500, 1500, {}, {}, 316},
      // An override of the rate (second value 0) replaces it: 100 % is all.
      {"override replaces", 50, 0, 0, {100, 0, 0, 10}, {}, 1000},
      // Second value 1 scales it: 50 % of 50 % = 250.
      {"override scales", 50, 0, 0, {50, 1, 0, 10}, {}, 250},
      // The target's override of its share replaces 15 with 100: all of it.
      {"target override", 50, 0, 4000, {}, {100, 0, 0, 10}, 1000},
  };
  for (const auto& c : cases) {
    a_.hp = c.a_hp;
    t_.hp = c.t_hp;
    a_.vs_value = c.a_vs;
    t_.vs_def_value = c.t_def;
    EXPECT_EQ(battle::HitParam_ScaleDamage(&a_, &t_, 1000, c.rate), c.want) << c.name;
  }
  // Without status records only the rate counts; never below 0.
  a_.status = t_.status = nullptr;
  a_.vs_value = t_.vs_def_value = battle::CHARA_TIMED_FLAG{};
  EXPECT_EQ(battle::HitParam_ScaleDamage(&a_, &t_, 1000, 30), 300);
  EXPECT_EQ(battle::HitParam_ScaleDamage(&a_, &t_, 1000, 0), 0);
  EXPECT_EQ(battle::HitParam_ScaleDamage(&a_, &t_, -1000, 30), 0);
}

// The recovery a hit leaves the target: each recovery allowed unless the
// attack forbids it, the attack's recovery time (18/10 on a counter hit),
// and the bound-time correction unless switched off (the attacker's
// override wins over the attack's flag).
TEST_F(DamageTest, RecoverySettingsOfAHit) {
  struct Want {
    uint8_t correct, air, ground, wall;
    int16_t time;
  };
  const struct {
    const char* name;
    int32_t vector;
    uint32_t flags;
    int16_t time;
    int32_t counter;
    battle::CHARA_TIMED_FLAG override;
    Want want;
  } cases[] = {
      {"no reaction: untouched", -1, 0, 30, 0, {}, {9, 9, 9, 9, 99}},
      {"plain", 0, 0, 30, 0, {}, {1, 1, 1, 1, 30}},
      {"counter hit", 0, 0, 30, 1, {}, {1, 1, 1, 1, 54}},
      {"no air recovery", 0, battle::_AtkFlag_NoAirUkemi, 30, 0, {}, {1, 0, 1, 1, -1}},
      {"no ground or wall recovery", 0, battle::_AtkFlag_NoGroundUkemi | battle::_AtkFlag_NoWallUkemi, 30, 0, {}, {1, 1, 0, 0, 30}},
      {"time -1", 0, 0, -1, 0, {}, {1, 0, 1, 1, -1}},
      {"no bound correction", 0, battle::_AtkFlag_NoBoundCorrect, 30, 0, {}, {0, 1, 1, 1, 30}},
      {"override allows it", 0, battle::_AtkFlag_NoBoundCorrect, 30, 0, {0, 0, 0, 10}, {1, 1, 1, 1, 30}},
  };
  for (const auto& c : cases) {
    Mrv6AttackBlock atk;
    atk.atf1 = static_cast<int32_t>(c.flags);
    atk.atgn = c.time;
    battle::CBtlHitParam rec;
    battle::HitParam_Set(&rec, &atk, 0, 0);
    rec.vector = c.vector;
    rec.counter = c.counter;
    for (int i = 1; i <= 4; ++i) t_.work_byte_13[i] = 9;
    t_.ukemi_time = 99;
    a_.no_bound_correct = c.override;
    battle::HitParam_ApplyRecovery(&rec, &t_, &a_);
    const Want got{t_.work_byte_13[1], t_.work_byte_13[2], t_.work_byte_13[3], t_.work_byte_13[4], t_.ukemi_time};
    EXPECT_EQ(got.correct, c.want.correct) << c.name;
    EXPECT_EQ(got.air, c.want.air) << c.name;
    EXPECT_EQ(got.ground, c.want.ground) << c.name;
    EXPECT_EQ(got.wall, c.want.wall) << c.name;
    EXPECT_EQ(got.time, c.want.time) << c.name;
  }
}

TEST(Proration, FirstHitThenEachHitsPercent) {
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
  battle::PLAYER_DATA a, t;
  a.side = 0;
  t.side = 1;
  Mrv6AttackBlock first, second, third;
  first.atc0[2] = 80;  // first-hit proration
  second.atc0[0] = 90;
  third.atc0[0] = 50;
  const struct {
    const Mrv6AttackBlock* attack;
    int32_t want;
  } hits[] = {{&first, 80}, {&second, 72}, {&third, 36}};
  for (const auto& h : hits) {
    battle::Combo_AddHit(BtlState(), 0, 1, 0);
    battle::Combo_ApplyProration(BtlState(), &t, &a, *h.attack);
    EXPECT_EQ(battle::Btl_GetComboRecord(0).combo_point, h.want);
    EXPECT_EQ(t.start_correct[3], h.want);
  }
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
}

// The second proration's start value: a combo's first hit starts it, unless
// the attacker waits for it (start_correct[1] -1), which takes the value
// (marked taken, -2) and leaves the combo to its per-hit factor.
TEST(Proration, AWaitingAttackerTakesTheSecondStartValue) {
  const struct {
    const char* name;
    int16_t waiting;
    int16_t value_after, state_after;
    int32_t started, rate;
  } cases[] = {{"not waiting", 0, 0, 0, 1, 60}, {"waiting", -1, 60, -2, 0, 100}, {"taken", -2, 0, -2, 1, 60}};
  for (const auto& c : cases) {
    for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
    battle::PLAYER_DATA a, t;
    a.side = 0;
    t.side = 1;
    a.start_correct[1] = c.waiting;
    Mrv6AttackBlock atk;
    atk.atrf = 60;
    atk.atng = 100;
    battle::Combo_AddHit(BtlState(), 0, 1, 0);
    battle::Combo_ApplyProration(BtlState(), &t, &a, atk);
    EXPECT_EQ(a.start_correct[0], c.value_after) << c.name;
    EXPECT_EQ(a.start_correct[1], c.state_after) << c.name;
    EXPECT_EQ(battle::Btl_GetComboRecord(0).rate_started, c.started) << c.name;
    EXPECT_EQ(battle::Btl_GetComboRecord(0).combo_rate, c.rate) << c.name;
  }
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
}

// A running no-correction override latches the attacker's hit record, so the
// hits after the latching one are not prorated; a hit record already running
// is left alone when the override's mode has its top bit.
TEST(Proration, TheNoCorrectionLatchAndItsModeException) {
  const struct {
    const char* name;
    uint8_t mode;
    int32_t hit_record_time;
    int32_t value_after, time_after;
  } cases[] = {{"latches", 0, 0, 0x80, 1000000},
               {"latches over a running record", 0, 5, 0x80, 1000000},
               {"mode top bit, record running", 0x80, 5, 1, 5},
               {"mode top bit, no record", 0x80, 0, 0x80, 1000000}};
  for (const auto& c : cases) {
    for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
    battle::PLAYER_DATA a, t;
    a.side = 0;
    t.side = 1;
    a.no_hosei_flag.value = 1;
    a.no_hosei_flag.time = 30;
    a.no_hosei_flag.mode = c.mode;
    a.no_hosei_hit_flag.value = c.hit_record_time > 0 ? 1 : 0;
    a.no_hosei_hit_flag.time = c.hit_record_time;
    Mrv6AttackBlock atk;
    atk.atc0[0] = 50;
    battle::Combo_AddHit(BtlState(), 0, 1, 0);
    battle::Combo_ApplyProration(BtlState(), &t, &a, atk);
    EXPECT_EQ(a.no_hosei_hit_flag.value, c.value_after) << c.name;
    EXPECT_EQ(a.no_hosei_hit_flag.time, c.time_after) << c.name;
  }
  // Latched, the next hit is not prorated.
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
  battle::PLAYER_DATA a, t;
  a.side = 0;
  t.side = 1;
  a.no_hosei_flag.value = 1;
  a.no_hosei_flag.time = 30;
  Mrv6AttackBlock atk;
  atk.atc0[0] = 50;
  for (int hit = 0; hit < 2; ++hit) {
    battle::Combo_AddHit(BtlState(), 0, 1, 0);
    battle::Combo_ApplyProration(BtlState(), &t, &a, atk);
  }
  EXPECT_EQ(battle::Btl_GetComboRecord(0).combo_point, 50) << "only the latching hit prorates";
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
}

// A move the attacker used again in the combo prorates by its repeat scale:
// p = 90 with scale 0 (read as 50) gives 90 x (100 - 10 x 50 / 100) / 100
// = 85; without the repeat the hit takes its plain 90.
TEST(Proration, ARepeatedMoveProratesHarder) {
  const struct {
    const char* name;
    bool repeated;
    int32_t scale;
    int32_t want;
  } cases[] = {{"new move", false, 0, 90}, {"repeated, scale 0", true, 0, 85}, {"repeated, scale 100", true, 100, 81}};
  for (const auto& c : cases) {
    for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
    battle::PLAYER_DATA a, t;
    a.player = &a;
    a.side = 0;
    t.side = 1;
    a.move.name = "Mv_5A";
    if (c.repeated) a.skill_str.Add("Mv_5A");
    Mrv6AttackBlock atk;
    atk.atc0[0] = 90;
    atk.atc0[1] = static_cast<uint8_t>(c.scale);
    battle::Combo_AddHit(BtlState(), 0, 1, 0);
    battle::Combo_ApplyProration(BtlState(), &t, &a, atk);
    EXPECT_EQ(battle::Btl_GetComboRecord(0).combo_point, c.want) << c.name;
    EXPECT_EQ(battle::Btl_GetComboRecord(0).last_combo_point, c.want) << c.name;
  }
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
}

// The attacker's status table scales the target's shown proration at the
// combo value: half of 72 is 36; a table that gives 0 (the reader's default
// pair) shows 1, never 0. The combo's own percent is not touched.
TEST(Proration, TheStatusTableScalesTheShownPercent) {
  const struct {
    const char* name;
    battle::StatusTable table;
    int32_t shown;
  } cases[] = {{"full", {{0, 100}}, 72}, {"half", {{0, 50}}, 36}, {"default pair", {{0, 0}}, 1}};
  for (const auto& c : cases) {
    for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
    battle::PLAYER_DATA a, t;
    a.side = 0;
    t.side = 1;
    battle::CHARA_STATUS status;
    battle::CharaStatus_InitDefaults(&status);
    status.tables[battle::CHARA_STATUS::kCpTimeVal] = c.table;
    a.status = &status;
    Mrv6AttackBlock first, second;
    first.atc0[2] = 80;
    second.atc0[0] = 90;
    for (const Mrv6AttackBlock* atk : {&first, &second}) {
      battle::Combo_AddHit(BtlState(), 0, 1, 0);
      battle::Combo_ApplyProration(BtlState(), &t, &a, *atk);
    }
    EXPECT_EQ(battle::Btl_GetComboRecord(0).combo_point, 72) << c.name;
    EXPECT_EQ(t.start_correct[3], c.shown) << c.name;
    EXPECT_EQ(battle::Btl_GetComboRecord(0).last_combo_point, c.shown) << c.name;
    a.status = nullptr;
  }
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
}

// A move's own proration settles on its side's combo at a move change:
// kind -2 lowers the percent to its value (never raising it) and clears
// itself; kind -3 waits one change; any other kind is dropped.
TEST(Proration, AMovesPendingProrationSettlesAtTheMoveChange) {
  const struct {
    const char* name;
    int16_t value, kind;
    int32_t percent_before;
    int32_t percent, last;
    int16_t value_after, kind_after;
  } cases[] = {
      {"now, lower", 80, battle::kProrationNow, 90, 80, 80, 0, 0},
      {"now, higher keeps the percent", 95, battle::kProrationNow, 90, 90, 95, 0, 0},
      {"now, from a fresh combo", 70, battle::kProrationNow, 0, 70, 70, 0, 0},
      {"next move", 80, battle::kProrationAtNextMove, 90, 90, 7, 80, battle::kProrationNow},
      {"next move without a value", 0, battle::kProrationAtNextMove, 90, 90, 7, 0, battle::kProrationAtNextMove},
      {"now without a value", 0, battle::kProrationNow, 90, 90, 7, 0, 0},
      {"other kind", 50, 4, 90, 90, 7, 0, 0},
  };
  for (const auto& c : cases) {
    for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
    battle::ComboRecord& r = battle::Btl_GetComboRecord(1);
    r.combo_point = c.percent_before;
    r.last_combo_point = 7;
    battle::PLAYER_DATA o;
    o.side = 1;
    o.pending_proration[0] = c.value;
    o.pending_proration[1] = c.kind;
    battle::Chara_SettleProration(BtlState(), &o);
    EXPECT_EQ(r.combo_point, c.percent) << c.name;
    EXPECT_EQ(r.last_combo_point, c.last) << c.name;
    EXPECT_EQ(o.pending_proration[0], c.value_after) << c.name;
    EXPECT_EQ(o.pending_proration[1], c.kind_after) << c.name;
    EXPECT_EQ(battle::Btl_GetComboRecord(0).combo_point, 100) << c.name << ": the other side's combo";
  }
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
}

// The objects' move change reaches the combo and the side's character
// through the host the record hands its objects' part.
TEST(Proration, TheObjectsMoveChangeSettlesThroughTheBattle) {
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
  battle::ComboRecord& r = battle::Btl_GetComboRecord(1);
  r.combo_point = 90;
  const int32_t chara_before = battle::BtlState().BtlPcInfo[1].chara_no;
  battle::BtlState().BtlPcInfo[1].chara_no = 5;
  battle::PLAYER_DATA o;
  o.side = 1;
  o.pending_proration[0] = 80;
  o.pending_proration[1] = battle::kProrationNow;
  ASSERT_EQ(battle::Chara_ReserveMove(&o, "Mv_Test", 1), 1);
  EXPECT_EQ(battle::Chara_CallLastUpdate(&o, 1), 1);
  EXPECT_EQ(r.combo_point, 80);
  EXPECT_EQ(o.pending_proration[1], 0);
  EXPECT_EQ(o.mv_status_bf.CharaNo, 5);
  battle::BtlState().BtlPcInfo[1].chara_no = chara_before;
  for (int32_t s = 0; s < 2; ++s) battle::BtlState().BtlComboDisp[s].Init(s);
}

TEST(Clash, NeedsEqualLevelsAndGivesHitStop) {
  const struct {
    int32_t level_a, level_b;
    bool clash;
  } cases[] = {{1, 1, true}, {2, 3, false}, {0, 0, false}};
  for (const auto& c : cases) {
    HitFrame fa(true), fb(true);
    battle::PLAYER_DATA a, b;
    Place(&a, fa, 0, 0, 0);
    Place(&b, fb, 70, 1, 1);  // the two reaches overlap, neither hurt box
    a.attack_active = b.attack_active = 1;
    a.skill_lv = c.level_a;
    b.skill_lv = c.level_b;
    const bool could = battle::Chara_CanClash(&a) && battle::Chara_CanClash(&b) && a.skill_lv == b.skill_lv;
    EXPECT_EQ(could, c.clash) << c.level_a << " " << c.level_b;
    if (could) {
      battle::Chara_ApplyClashHit(&a);
      EXPECT_EQ(a.hit_stop, battle::kClashHitStop);
      EXPECT_EQ(a.attack_active, 0);
    }
  }
  EXPECT_STREQ(battle::kClashSparkName, "Eff_Sousai");
}

TEST(BodyPush, OverlapSplit) {
  const struct {
    int32_t w1, w2, overlap, mine, theirs;
  } cases[] = {
      {0, 0, 100, 100, 0},  // under a pixel: the object takes it all
      {0, 0, 301, 151, 150},
      {255, 0, 300, 0, 300},  // the heavier does not move
      {0, 255, 300, 300, 0},
      {10, 10, 300, 150, 150},
  };
  for (const auto& c : cases) {
    battle::PLAYER_DATA o, r;
    if (c.w1 != 0) o.kasanari_value = battle::CHARA_TIMED_FLAG{c.w1, 0, 0, 10};
    if (c.w2 != 0) r.kasanari_value = battle::CHARA_TIMED_FLAG{c.w2, 0, 0, 10};
    int32_t mine = -1, theirs = -1;
    battle::Chara_SplitOverlap(&o, &r, &mine, &theirs, c.overlap);
    EXPECT_EQ(mine, c.mine) << c.w1 << "/" << c.w2 << " " << c.overlap;
    EXPECT_EQ(theirs, c.theirs) << c.w1 << "/" << c.w2 << " " << c.overlap;
  }
}

TEST(BodyPush, PushesApartAwayFromEachOther) {
  battle::PLAYER_DATA o, r;
  o.pos_x = 1000;
  r.pos_x = 0;
  EXPECT_EQ(battle::Chara_PushApart(&o, &r, 301), 150);
  EXPECT_EQ(o.pos_x, 1151);
  EXPECT_EQ(r.pos_x, -150);
  o.exist_level = 0x100;
  EXPECT_FALSE(battle::Chara_CanBePushed(&o));
  o.exist_level = 0;
  o.obj_flag_byte = 1;
  EXPECT_FALSE(battle::Chara_CanBePushed(&o));
}

// The push pass finds the objects with a pushable body once and pushes each
// against those alone: every object ends where a walk of the whole list,
// resolving each object in turn, leaves it. A chain of overlapping bodies of
// both sides (a later body pushed back into an earlier one), among effect
// objects without a body, a removed entry, a held body and an effect object
// with a body.
TEST(BodyPush, ThePassMovesEveryObjectAsAWalkOfTheWholeList) {
  using namespace battle;
  const HitFrame frame(false);
  BattleState& s = BtlState();
  const int32_t stage_width = s.BtlCamera.stage_width;
  s.BtlCamera.stage_width = 4000;
  PLAYER_DATA* p = s.PlayerData;
  PL_EFFECT* e = s.PlEffect;
  const struct {
    CHARA_DATA* object;
    int32_t x;  // pixels
    uint8_t side;
    bool body;
    uint8_t entry_flags;
    uint8_t held;
  } spots[] = {{&p[0], 0, 0, true, 0, 0},        {&e[0], 5, 1, false, 0, 0},
               {&p[1], 15, 1, true, 0, 0},       {&e[1], 0, 0, false, 0, 0},
               {&e[2], -12, 1, true, 0, 0},      {&p[2], 4, 1, true, kUpdateEntryRemoved, 0},
               {&p[3], -5, 1, true, 0, 1},       {&p[4], 30, 0, true, 0, 0}};
  const auto set_exist = [](CHARA_DATA* o, uint8_t exist) {
    if (o->GetObjectKind() == 1) static_cast<PLAYER_DATA*>(o)->exist = exist;
    else static_cast<PL_EFFECT*>(o)->exist = exist;
  };
  const auto set_up = [&] {
    UpdateList_Clear();
    BtlUpdateList& list = s.BtlUpdateList;
    for (const auto& spot : spots) {
      CHARA_DATA* o = spot.object;
      o->Reset(o->GetObjectKind() == 1 ? 0 : 240);
      set_exist(o, 1);
      o->frame = spot.body ? &frame.frame : nullptr;
      o->pos_x = spot.x * 128;
      o->side = spot.side;
      o->obj_flag_byte = spot.held;
      list.entries[list.count++] = BtlUpdateEntry{o, spot.entry_flags};
    }
  };
  const auto positions = [&] {
    std::vector<int32_t> x;
    for (const auto& spot : spots) x.push_back(spot.object->pos_x);
    return x;
  };
  set_up();
  const std::vector<int32_t> start = positions();
  for (int32_t i = 0; i < s.BtlUpdateList.count; ++i) {
    const BtlUpdateEntry& entry = s.BtlUpdateList.entries[i];
    if (entry.object->IsExist() != 0 && (entry.flags & kUpdateEntryRemoved) == 0) Chara_ResolveBodyBox(BtlState(), entry.object);
  }
  const std::vector<int32_t> walked = positions();
  EXPECT_NE(walked, start);
  set_up();
  Btl_RunBodyBoxPass(BtlState());
  EXPECT_EQ(positions(), walked);

  for (const auto& spot : spots) {
    spot.object->Reset(spot.object->GetObjectKind() == 1 ? 0 : 240);
    set_exist(spot.object, 0);
  }
  UpdateList_Clear();
  s.BtlCamera.stage_width = stage_width;
}

// The side order follows the fighters' x at each push pass and keeps the
// last order where x cannot tell: at the same x, while one holds the other
// and while one keeps the other in its combo (with its placed flag up).
class SideOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    battle::BattleState& s = battle::BtlState();
    saved_width_ = s.BtlCamera.stage_width;
    s.BtlCamera.stage_width = 4000;
    std::copy(std::begin(s.position_order), std::end(s.position_order), saved_order_);
    battle::UpdateList_Clear();
    battle::BtlUpdateList& list = s.BtlUpdateList;
    for (int32_t i = 0; i < 2; ++i) {
      battle::PLAYER_DATA& p = s.PlayerData[i];
      p.Reset(0);
      p.exist = 1;
      p.player_no = static_cast<uint8_t>(i);
      p.side = static_cast<uint8_t>(i);
      p.frame = &free_.frame;
      list.entries[list.count++] = battle::BtlUpdateEntry{&p, 0};
    }
    a_ = &s.PlayerData[0];
    b_ = &s.PlayerData[1];
  }
  void TearDown() override {
    battle::BattleState& s = battle::BtlState();
    for (int32_t i = 0; i < 2; ++i) {
      s.PlayerData[i].Reset(0);
      s.PlayerData[i].exist = 0;
      s.PlayerData[i].frame = nullptr;
    }
    battle::UpdateList_Clear();
    std::copy(std::begin(saved_order_), std::end(saved_order_), s.position_order);
    s.BtlCamera.stage_width = saved_width_;
  }
  // Places of a and b after a refresh with a at ax and b at bx (pixels).
  std::pair<int32_t, int32_t> Refresh(int32_t ax, int32_t bx) {
    a_->pos_x = ax * 128;
    b_->pos_x = bx * 128;
    battle::Btl_UpdateSideOrder(battle::BtlState());
    return {battle::BtlState().position_order[0], battle::BtlState().position_order[1]};
  }
  HitFrame free_{false};
  HitFrame busy_{false};
  battle::PLAYER_DATA* a_ = nullptr;
  battle::PLAYER_DATA* b_ = nullptr;
  int32_t saved_width_ = 0;
  int32_t saved_order_[12] = {};
};

TEST_F(SideOrderTest, TheOrderFollowsXAndKeepsItselfWhereXCannotTell) {
  using Places = std::pair<int32_t, int32_t>;
  EXPECT_EQ(Refresh(0, 100), (Places{0, 1}));
  for (int32_t i = 2; i < 12; ++i) EXPECT_EQ(battle::BtlState().position_order[i], battle::kSideOrderUnplaced) << i;
  EXPECT_EQ(Refresh(100, 0), (Places{1, 0})) << "b jumped over";
  EXPECT_EQ(Refresh(50, 50), (Places{1, 0})) << "the same x keeps the order";
  EXPECT_EQ(Refresh(0, 100), (Places{0, 1}));
  EXPECT_EQ(Refresh(50, 50), (Places{0, 1}));
  // b held by a stands at a's x, whatever its own.
  b_->obj_flag_byte = 1;
  a_->capture_chara = b_;
  EXPECT_EQ(Refresh(50, -200), (Places{0, 1}));
  b_->obj_flag_byte = 0;
  a_->capture_chara = nullptr;
  EXPECT_EQ(Refresh(50, -200), (Places{1, 0}));
}

TEST_F(SideOrderTest, AFighterKeepingItsOpponentInAComboKeepsTheOrder) {
  using Places = std::pair<int32_t, int32_t>;
  EXPECT_EQ(Refresh(0, 100), (Places{0, 1}));
  // a is busy hitting b, which its last hit put in a reaction.
  busy_.state.asmv = 0;
  a_->frame = &busy_.frame;
  a_->last_hit_chara = b_;
  b_->guard_rec.words[battle::CHARA_STATUS_REC::kBoundKind] = 1;
  EXPECT_EQ(Refresh(100, 0), (Places{0, 1})) << "pinned: the order stays";
  // A script lowers a's placed flag: the pin does not hold for one refresh,
  // after which the flag is up again.
  a_->pos_buffer_flag = 0;
  EXPECT_EQ(Refresh(100, 0), (Places{1, 0}));
  EXPECT_EQ(a_->pos_buffer_flag, 1);
  EXPECT_EQ(Refresh(0, 100), (Places{1, 0})) << "pinned again";
  // Without the reaction there is no pin.
  b_->guard_rec.words[battle::CHARA_STATUS_REC::kBoundKind] = 0;
  EXPECT_EQ(Refresh(0, 100), (Places{0, 1}));
}

// The set-up sorts the fighters by where the placement put them before the
// update list is built: a wall start's pinned fighter, a step nearer the
// wall, comes first whatever the player numbers, so the wall taking both to
// one x leaves it there.
TEST_F(SideOrderTest, TheSetUpsPassOrdersTheFightersByTheirStartX) {
  battle::BattleState& s = battle::BtlState();
  battle::UpdateList_Clear();
  a_->frame = b_->frame = nullptr;
  for (int32_t i = 0; i < 12; ++i) s.position_order[i] = i;
  a_->pos_x = -1260 * 128;
  b_->pos_x = -1270 * 128;
  battle::Btl_SortSideOrderByX(s);
  EXPECT_LT(s.position_order[1], s.position_order[0]);
  // The wall brings both to one x: the push keeps the pinned one outside.
  a_->pos_x = b_->pos_x = -1250 * 128;
  battle::Chara_PushApart(&s, a_, b_, 256);
  EXPECT_GT(a_->pos_x, b_->pos_x);
}

TEST_F(SideOrderTest, FightersAtOneXArePushedApartByTheirPlaces) {
  for (const bool a_right : {false, true}) {
    Refresh(a_right ? 10 : 0, a_right ? 0 : 10);
    a_->pos_x = b_->pos_x = 0;
    // Facing each other the wrong way round does not swap them.
    a_->muki = a_right ? 0 : 1;
    b_->muki = a_right ? 1 : 0;
    battle::Chara_PushApart(&battle::BtlState(), a_, b_, 256);
    EXPECT_EQ(a_->pos_x > b_->pos_x, a_right) << a_right;
  }
}

// A catch starts only on a free victim by a free catcher: each refusal alone
// keeps both as they were; with none the victim is held.
TEST(CaptureStart, EachRefusalKeepsBothAsTheyWere) {
  const struct {
    const char* name;
    int refusal;  // 0 none
  } cases[] = {{"free", 0},           {"already held by this catcher", 1}, {"catcher holds another", 2},
               {"victim held", 3},    {"catcher in a bound", 4},           {"victim guarding", 5}};
  for (const auto& c : cases) {
    battle::PLAYER_DATA a, t, other;
    a.player = &a;
    t.player = &t;
    a.side = 0;
    t.side = 1;
    switch (c.refusal) {
      case 1: t.capture_chara = &a; break;
      case 2: a.capture_chara = &other; break;
      case 3: t.obj_flag_byte = 1; break;
      case 4: a.guard_rec.words[battle::CHARA_STATUS_REC::kBoundKind] = 1; break;
      case 5: t.guard_state = 1; break;
      default: break;
    }
    const uint8_t flag_before = t.obj_flag_byte;
    EXPECT_EQ(battle::Capture_TryStart(&a, &t), c.refusal == 0 ? 1 : 0) << c.name;
    if (c.refusal == 0) {
      EXPECT_EQ(a.capture_chara, &t) << c.name;
      EXPECT_NE(t.obj_flag_byte, 0) << c.name;
    } else {
      EXPECT_EQ(t.obj_flag_byte, flag_before) << c.name;
      EXPECT_EQ(a.capture_flag, 0) << c.name;
    }
  }
}

}  // namespace

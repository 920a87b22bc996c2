// What a resolved contact leaves besides damage: the gauge gains of both
// sides, the spark it shows, the move's hit interrupt afterwards, the
// knock-out test, and the training options that decide guards and counter
// hits, each on hand-made fighters.
#include <gtest/gtest.h>

#include <string>

#include "battle/base/attack_data.h"
#include "battle/battle_result.h"
#include "battle/records/battle_info.h"
#include "battle/battle_round.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/combo_state.h"
#include "battle/objects/effect_object.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hit_gauge.h"
#include "battle/hit_pass.h"
#include "battle/hits/hit_resolve.h"
#include "battle/hit_spark.h"
#include "battle/std_call.h"
#include "battle/hits/training_counters.h"
#include "battle/data/vector_table.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/script_host.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace core;
using namespace battle;

namespace {

// Two fighters with status records and empty gauges, the rules file's
// values as the demo set gives them.
class GaugeGainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlState().BattleInfo = BattleInfo{};
    BtlState().BattleInfo.exm_guard_plus_val_attack = 85;
    for (int32_t s = 0; s < 2; ++s) BtlState().BtlComboDisp[s].Init(s);
    for (PLAYER_DATA* p : {&a_, &t_}) {
      p->status = new CHARA_STATUS();
      CharaStatus_InitDefaults(p->status);
      p->sp_gauge.Reset();
      p->player = p;
    }
    a_.side = 0;
    t_.side = 1;
  }
  void TearDown() override {
    for (PLAYER_DATA* p : {&a_, &t_}) {
      delete p->status;
      p->status = nullptr;
    }
    BtlState().BattleInfo = BattleInfo{};
    for (int32_t s = 0; s < 2; ++s) BtlState().BtlComboDisp[s].Init(s);
  }
  // The gains of one contact: outcome 0 hit, 1 guard.
  CBtlHitParam Gain(int32_t outcome, int32_t attack_damage, int32_t dealt) {
    attack_.atat = attack_damage;
    CBtlHitParam rec;
    HitParam_Set(&rec, &attack_, 0, outcome);
    rec.final_damage = dealt;
    HitParam_GainGauges(BtlState(), &rec, &t_, &a_);
    return rec;
  }
  Mrv6AttackBlock attack_;
  PLAYER_DATA a_, t_;
};

TEST_F(GaugeGainTest, HitsAndGuardsByDamage) {
  const struct {
    const char* name;
    int32_t outcome, attack_damage, dealt;
    int32_t attacker, defender;
  } cases[] = {
      {"hit", 0, 1000, 1000, 1000, 300},             // all of it, and "EXM_DamagePlusVal" 30 %
      {"hit for nothing", 0, 1000, 0, 0, 111},       // "EXM_DamagePlusZero"
      {"guard", 1, 1000, 125, 850, 150},             // "EXM_GuardPlusVal_Attack" 85 %, "EXM_GuardPlusVal" 15 %
      {"guard of no damage", 1, 0, 0, 0, 89},        // "EXM_GuardPlusZero"
  };
  for (const auto& c : cases) {
    a_.sp_gauge.Reset();
    t_.sp_gauge.Reset();
    const CBtlHitParam rec = Gain(c.outcome, c.attack_damage, c.dealt);
    EXPECT_EQ(rec.attacker_gain, c.attacker) << c.name;
    EXPECT_EQ(rec.defender_gain, c.defender) << c.name;
    EXPECT_EQ(a_.sp_gauge.value, c.attacker) << c.name;
    EXPECT_EQ(t_.sp_gauge.value, c.defender) << c.name;
  }
}

TEST_F(GaugeGainTest, ActionEntryComboTimeAndLimits) {
  // The attacker's current action picks its "MvActionParam" entry.
  a_.move.name = "Mv_5A";
  a_.move.action = 3;
  a_.status->mv_action_param[3][0] = 50;   // attacker on a hit
  a_.status->mv_action_param[3][2] = 200;  // defender base on a hit
  CBtlHitParam rec = Gain(0, 1000, 1000);
  EXPECT_EQ(rec.attacker_gain, 500);
  EXPECT_EQ(rec.defender_gain, 600);
  // A long combo lowers the defender's gain by the combo-time step.
  BtlState().BattleInfo.plus_correct_combo_time.count = 2;
  BtlState().BattleInfo.plus_correct_combo_time.entries[0] = {{300, 75, 0}};
  BtlState().BattleInfo.plus_correct_combo_time.entries[1] = {{0, 100, 0}};
  Btl_GetComboRecord(0).combo_frames = 400;
  rec = Gain(0, 1000, 1000);
  EXPECT_EQ(rec.defender_gain, 450);
  // The gauge limit of the combo scales what the attacker gains.
  a_.sp_gauge.combo_limit = 10;
  rec = Gain(0, 1000, 1000);
  EXPECT_EQ(rec.attacker_gain, 50);
  // A full gauge takes nothing more; the gain says what was asked.
  a_.sp_gauge.combo_limit = 0;
  a_.sp_gauge.value = a_.sp_gauge.maximum;
  rec = Gain(0, 1000, 1000);
  EXPECT_EQ(rec.attacker_gain, 500);
  EXPECT_EQ(a_.sp_gauge.value, a_.sp_gauge.maximum);
}

TEST_F(GaugeGainTest, StandbyPartnerGainsNothing) {
  t_.player_flags = 0x4;
  const CBtlHitParam rec = Gain(0, 1000, 1000);
  EXPECT_EQ(rec.attacker_gain, 0);
  EXPECT_EQ(rec.defender_gain, 0);
  EXPECT_EQ(a_.sp_gauge.value, 0);
}

TEST_F(GaugeGainTest, AttackerShareOfTheRulesFile) {
  BtlState().BattleInfo.exm_limit_val_attack = 48;
  struct Case { const char* name; bool liberate, hit; int32_t gain, want; };
  const Case cases[] = {
      {"hit", false, true, 1000, 1000},         {"hit in Liberate", true, true, 1000, 480},
      {"guard", false, false, 1000, 850},       {"guard in Liberate", true, false, 1000, 408},
      {"guard of nothing", true, false, 0, 0},  {"hit of nothing", true, true, 0, 0},
  };
  for (const Case& c : cases) {
    a_.sp_gauge.state = c.liberate ? CBtlSpGauge::kStateDrain : 0;
    EXPECT_EQ(BattleInfo_ScaleAttackerGain(BtlState(), &a_, c.gain, c.hit), c.want) << c.name;
  }
  // Liberate is the owner's for an effect object.
  PL_EFFECT shot;
  shot.owner = &a_;
  a_.sp_gauge.state = CBtlSpGauge::kStateDrain;
  EXPECT_EQ(BattleInfo_ScaleAttackerGain(BtlState(), &shot, 1000, true), 480);
  a_.sp_gauge.state = 0;
}

TEST_F(GaugeGainTest, SwingGaugeUsesOnePaymentAFrame) {
  a_.status->words[CHARA_STATUS::kSwingExmPlus] = 50;
  a_.attack_active3 = 2;
  EXPECT_EQ(Chara_AddSwingGauge(BtlState(), &a_, 400), 200);
  EXPECT_EQ(a_.attack_active3, 1);
  EXPECT_EQ(Chara_AddSwingGauge(BtlState(), &a_, 400), 200);
  EXPECT_EQ(a_.attack_active3, 0);
  EXPECT_EQ(Chara_AddSwingGauge(BtlState(), &a_, 400), 0) << "no payment left";
  EXPECT_EQ(a_.sp_gauge.value, 400);
}

// The swing gauge's change reaches the training display's event log in a
// training battle (as a gauge event), and no other battle keeps one.
TEST_F(GaugeGainTest, SwingGaugeIsLoggedForTheTrainingDisplay) {
  const int32_t mode = g_BtlSetting.game_mode;
  a_.status->words[CHARA_STATUS::kSwingExmPlus] = 100;
  for (const bool training : {false, true}) {
    BtlState().BtlTrainingLog = BtlTrainingLog{};
    g_BtlSetting.game_mode = training ? 3 : 0;
    a_.attack_active3 = 1;
    a_.sp_gauge.Reset();
    const int32_t applied = Chara_AddSwingGauge(BtlState(), &a_, 400);
    ASSERT_EQ(applied, 400);
    if (!training) {
      EXPECT_EQ(BtlState().BtlTrainingLog.count, 0);
      continue;
    }
    ASSERT_EQ(BtlState().BtlTrainingLog.count, 1);
    const BtlTrainingEvent* e = BtlState().BtlTrainingLog.Recent(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, BtlTrainingEvent::kGauge);
    EXPECT_EQ(e->words[5], applied);
    EXPECT_EQ(BtlState().BtlTrainingLog.Recent(1), nullptr);
  }
  g_BtlSetting.game_mode = mode;
  BtlState().BtlTrainingLog = BtlTrainingLog{};
}

// The log keeps the last 20 events, newest first when read back.
TEST(TrainingLog, KeepsTheLastTwentyEvents) {
  const int32_t mode = g_BtlSetting.game_mode;
  g_BtlSetting.game_mode = 3;
  BtlState().BtlTrainingLog = BtlTrainingLog{};
  for (int32_t i = 1; i <= 25; ++i) Training_LogValue(BtlState(), BtlTrainingEvent::kDamage, i);
  EXPECT_EQ(BtlState().BtlTrainingLog.count, 25);
  EXPECT_EQ(BtlState().BtlTrainingLog.Recent(0)->words[5], 25);
  EXPECT_EQ(BtlState().BtlTrainingLog.Recent(19)->words[5], 6);
  EXPECT_EQ(BtlState().BtlTrainingLog.Recent(20), nullptr);
  g_BtlSetting.game_mode = mode;
  BtlState().BtlTrainingLog = BtlTrainingLog{};
}

TEST(GaugeRules, PlusCorrectByComboValue) {
  BtlState().BattleInfo = BattleInfo{};
  EXPECT_EQ(BattleInfo_PlusCorrectPercent(BtlState(), 300), 100);  // empty table
  BattleInfoTable& t = BtlState().BattleInfo.plus_correct;
  t.count = 3;
  t.entries[0] = {{20, 100, 0}};
  t.entries[1] = {{40, 80, 0}};
  t.entries[2] = {{70, 60, 0}};
  EXPECT_EQ(BattleInfo_PlusCorrectPercent(BtlState(), 150), 100);
  EXPECT_EQ(BattleInfo_PlusCorrectPercent(BtlState(), 300), 80);
  EXPECT_EQ(BattleInfo_PlusCorrectPercent(BtlState(), 500), 100);   // only the last entry is left: none
  EXPECT_EQ(BattleInfo_PlusCorrectPercent(BtlState(), 1000), 100);  // 1000 and more: none
  BtlState().BattleInfo = BattleInfo{};
}

// The vector table's hit marks: the demo set's names.
class SparkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = BtlVectorTable();
    ASSERT_TRUE(table_.ReadText(&vm_,
                                "VectorList <- { Tbl = [], SetTbl = [] }\n"
                                "HitMarkList <- { List = [ { name = \"a\", word = \"Eff_Hit_PunchA\" },\n"
                                "  { name = \"c\", word = \"Eff_Hit_PunchC\", limit = 2, wordex = \"Eff_Hit_PunchB\" } ],\n"
                                "  Guard = { name = \"g\", word = \"Eff_Hit_Guard\" },\n"
                                "  GuardEx = { name = \"gx\", word = \"Eff_Hit_GuardEx\" },\n"
                                "  CounterHit = { name = \"ch\", word = \"Eff_Hit_Counter\" } }"));
    BtlVectorTable() = &table_;
  }
  void TearDown() override {
    BtlVectorTable() = saved_;
    delete t_.status;
    t_.status = nullptr;
  }
  CSquirrel vm_{1024};
  CBtlVectorTable table_;
  CBtlVectorTable* saved_ = nullptr;
  PLAYER_DATA t_;
};

TEST_F(SparkTest, MarkByKindIndexAndShield) {
  t_.player = &t_;
  EXPECT_EQ(Hit_SparkName(&t_, kSparkHit, 0), "Eff_Hit_PunchA");
  EXPECT_EQ(Hit_SparkName(&t_, kSparkHit, 1), "Eff_Hit_PunchC");  // below its limit
  EXPECT_EQ(Hit_SparkName(&t_, kSparkHit, 2), "");                // past the list: no spark
  EXPECT_EQ(Hit_SparkName(&t_, kSparkHit, -1), "");
  EXPECT_EQ(Hit_SparkName(&t_, kSparkGuard, 0), "Eff_Hit_Guard");
  t_.guard_sp_success = 1;
  EXPECT_EQ(Hit_SparkName(&t_, kSparkGuard, 0), "Eff_Hit_GuardEx");
  // The defender's own guard effects, unless the shield succeeded.
  t_.status = new CHARA_STATUS();
  t_.status->guard_eff_name = "Eff_OwnGuard";
  t_.status->failed_guard_eff_name = "Eff_OwnGuardFailed";
  EXPECT_EQ(Hit_SparkName(&t_, kSparkGuard, 0), "Eff_Hit_GuardEx");
  t_.guard_sp_success = 0;
  EXPECT_EQ(Hit_SparkName(&t_, kSparkGuard, 0), "Eff_OwnGuard");
  EXPECT_EQ(Hit_SparkName(&t_, kSparkFailedGuard, 0), "Eff_OwnGuardFailed");
  // Without the common effect data the spark makes nothing, and no crash.
  CCharaDataSet* const shared = PlEffect_GetSharedEffectData();
  PlEffect_SetSharedEffectData(nullptr);
  const int32_t before = HitEffect_CountLive("Eff_Hit_PunchA");
  PLAYER_DATA a;
  Hit_SpawnSpark(&t_, &a, kSparkHit, 0);
  EXPECT_EQ(HitEffect_CountLive("Eff_Hit_PunchA"), before);
  PlEffect_SetSharedEffectData(shared);
}

TEST(HitInterrupt, RunsOnceTheAttackIsSpentOrHasLanded) {
  const struct {
    uint8_t value, bound;
    bool runs;
  } cases[] = {{0, 0, true}, {2, 2, false}, {2, 3, true}, {1, 0, false}};
  for (const auto& c : cases) {
    PLAYER_DATA p;
    p.exist = 1;
    p.hit_status = 0x2 | kHitStatusFirstUpdate;
    p.attack_active = c.value;
    p.attack_active2 = c.bound;
    Chara_RunHitInterrupt(&p, kHitTriggerResolved);
    EXPECT_EQ((p.hit_status & kHitStatusFirstUpdate) == 0, c.runs) << int(c.value) << " " << int(c.bound);
    // Other triggers leave the bit to the resolved pass.
    p.hit_status |= kHitStatusFirstUpdate;
    Chara_RunHitInterrupt(&p, kHitTriggerDetect);
    EXPECT_NE(p.hit_status & kHitStatusFirstUpdate, 0u);
  }
}

TEST(KnockOut, OnlyLifeBelowZeroKnocksOut) {
  PLAYER_DATA p;
  p.player = &p;
  p.hp = 0;
  EXPECT_EQ(Chara_RunKoCheck(&p, 1), 0);
  p.hp = -200;
  p.next_move.name = "Mv_Jump";
  EXPECT_EQ(Chara_RunKoCheck(&p, 1), 1);  // no script: "KoCheck" accepts
  EXPECT_EQ(p.hp, 0);
  EXPECT_FALSE(p.next_move.HasName());
  p.hp = -1;
  p.ko_state[0] = 1;
  EXPECT_EQ(Chara_RunKoCheck(&p, 1), 2);  // already down
  EXPECT_EQ(p.hp, -1);
}

class TrainingOptionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_BtlSetting.SetMode(0, 0);
    BtlState().BtlTrainingSettings = BtlTrainingSettings{};
    BtlState().BtlTutorialSettings = BtlTutorialSettings{};
  }
};

// A hit on a fighter caught in its own attack counts as a counter, unless
// the training's counter choice is "never"; "always" makes a counter of a
// hit that would be none.
TEST_F(TrainingOptionTest, TheCounterChoiceOverridesTheTargetsOwnCounter) {
  struct Case { const char* name; int32_t setting, own, want; };
  constexpr int32_t kTrainingCounterNever = -1;
  const Case cases[] = {
      {"as the moves make them", 0, 1, 1}, {"never, though caught attacking", kTrainingCounterNever, 1, 0},
      {"never, idle", kTrainingCounterNever, 0, 0}, {"always", 1, 0, 2},
  };
  g_BtlSetting.SetMode(3, 0);
  for (const Case& c : cases) {
    PLAYER_DATA a, t;
    a.player = &a;
    t.player = &t;
    t.counter_hit = static_cast<uint8_t>(c.own);
    Mrv6AttackBlock attack;
    attack.atat = 100;
    BtlState().BtlTrainingSettings.counter_hit = c.setting;
    CBtlHitParam rec;
    HitParam_Set(&rec, &attack, 0, 0);
    HitParam_FillHit(BtlState(), &rec, &t, &a);
    EXPECT_EQ(rec.counter, c.want) << c.name;
  }
}

TEST_F(TrainingOptionTest, KnockOutsNeedTheActiveFighterAndTheModesConsent) {
  PLAYER_DATA body, partner;
  body.side = partner.side = 1;
  PLAYER_DATA* const saved = BtlState().BtlActiveFighter[1];
  BtlState().BtlActiveFighter[1] = &body;
  struct Case { const char* name; int32_t mode, sub, training_ko, lesson_ko; const CHARA_DATA* who; int32_t want; };
  const Case cases[] = {
      {"versus", 0, 0, 0, 0, &body, 7},           {"a waiting partner", 0, 0, 1, 1, &partner, 0},
      {"training, KO on", 3, 0, 1, 0, &body, 7},  {"training, KO off", 3, 0, 0, 0, &body, 0},
      {"lesson allows", 4, 0, 1, 1, &body, 7},    {"lesson forbids", 5, 0, 1, 0, &body, 0},
  };
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(c.mode, c.sub);
    BtlState().BtlTrainingSettings.ko = c.training_ko;
    BtlState().BtlTutorialSettings.allow_ko = c.lesson_ko;
    EXPECT_EQ(HitParam_KoAllowed(BtlState(), c.who, 7), c.want) << c.name;
  }
  BtlState().BtlActiveFighter[1] = saved;
}

TEST_F(TrainingOptionTest, ModesAndCounterKinds) {
  const struct {
    int32_t mode, sub;
    bool training, tutorial;
  } modes[] = {{0, 1, true, false}, {3, 0, true, false}, {0, 0, false, false}, {1, 1, false, false},
               {4, 0, false, true}, {5, 0, false, true}};
  for (const auto& m : modes) {
    g_BtlSetting.game_mode = m.mode;
    g_BtlSetting.single_play_kind = m.sub;
    EXPECT_EQ(Btl_IsTrainingMode(), m.training) << m.mode << "/" << m.sub;
    EXPECT_EQ(Btl_IsTutorialMode(), m.tutorial) << m.mode << "/" << m.sub;
  }
  EXPECT_EQ(Training_CounterHitKind(BtlState(), 0), 0);
  EXPECT_EQ(Training_CounterHitKind(BtlState(), 1), 2);
  EXPECT_EQ(Training_CounterHitKind(BtlState(), 2), 1);
  BtlState().BtlTrainingSettings.counter_percent = 100;
  EXPECT_EQ(Training_CounterHitKind(BtlState(), 3), 2);
  EXPECT_EQ(Training_CounterHitKind(BtlState(), 4), 1);
  BtlState().BtlTrainingSettings.counter_percent = 0;
  EXPECT_EQ(Training_CounterHitKind(BtlState(), 3), 0);
  BtlState().BtlTutorialSettings.alternate = 1;
  EXPECT_EQ(Tutorial_CounterHitKind(BtlState(), 3), 2);
  BtlState().BtlTutorialSettings.alternate = 0;
  EXPECT_EQ(Tutorial_CounterHitKind(BtlState(), 4), 0);
  BtlState().BtlTutorialSettings.force_counter = 1;
  EXPECT_EQ(Tutorial_CounterHitKind(BtlState(), 0), 2);
  EXPECT_TRUE(Btl_RollPercent(100));
  EXPECT_FALSE(Btl_RollPercent(0));
  EXPECT_FALSE(Btl_RollPercent(-5));
}

TEST_F(TrainingOptionTest, DummyGuardsOnlyInTrainingAsComputer) {
  PLAYER_DATA p;
  p.control_kind = 1;
  BtlState().BtlTrainingSettings.guard = 1;
  EXPECT_EQ(Training_UpdateAutoGuard(BtlState(), &p), 0);  // not training
  g_BtlSetting.game_mode = 3;
  EXPECT_EQ(Training_UpdateAutoGuard(BtlState(), &p), 1);
  p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 1;
  EXPECT_EQ(Training_UpdateAutoGuard(BtlState(), &p), 0);  // in a reaction
  p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 0;
  p.control_kind = 0;
  EXPECT_EQ(Training_UpdateAutoGuard(BtlState(), &p), 0);  // a player guards by hand
  p.control_kind = 1;
  BtlState().BtlTrainingSettings.guard = 2;
  BtlState().BtlTrainingSettings.guard_percent = 100;
  EXPECT_EQ(Training_UpdateAutoGuard(BtlState(), &p), 1);
  BtlState().BtlTrainingSettings.guard_percent = 0;
  EXPECT_EQ(Training_UpdateAutoGuard(BtlState(), &p), 0);
}

// A side-0 fighter and a side-1 target at 5,000 life, both gauges empty,
// with both sides' combo displays fresh: the life calls' cast.
struct LifeCallPair {
  PLAYER_DATA a, t;
  LifeCallPair() {
    for (int32_t s = 0; s < 2; ++s) BtlState().BtlComboDisp[s].Init(s);
    a.side = 0;
    t.side = 1;
    a.player = &a;
    t.player = &t;
    t.hp = t.hp_source = 5000;
    a.sp_gauge.Reset();
    t.sp_gauge.Reset();
  }
};

// Frames' standard calls that hurt, heal and fill gauges.
TEST(StdCallLife, DamageGaugeAndHeal) {
  // Life and gauge change only without the no-damage flag, which a finish
  // of an earlier case may have left held.
  BtlResult_Get().gauge_freeze = 0;
  LifeCallPair pair;
  PLAYER_DATA& a = pair.a;
  PLAYER_DATA& t = pair.t;
  // Type 5 acts on the captured target only.
  BtlStdCallRecord call;
  call.type = 5;
  call.no = 1;
  call.p[0] = 400;
  call.p[2] = 7;
  EXPECT_EQ(PlEffect_RunStdCall(&a, &call), 1);
  EXPECT_EQ(t.hp, 5000);
  a.capture_chara = &t;
  PlEffect_RunStdCall(&a, &call);
  EXPECT_EQ(t.hp, 4600);
  EXPECT_EQ(Btl_GetComboRecord(0).damage[2], 400);
  EXPECT_EQ(t.hit_stop, 7);
  EXPECT_EQ(a.hit_stop, 7);
  // Through the combo damage rules: a counted (empty) combo hit, then the
  // damage a guarded eighth would not be: the full 400 at level 2.
  call.p[4] = 1;
  PlEffect_RunStdCall(&a, &call);
  EXPECT_EQ(t.hp, 4200);
  EXPECT_EQ(Btl_GetComboRecord(0).running, 1);
  // Type 5 number 3: the target's gauge up, then down.
  call.no = 3;
  call.p[0] = 700;
  PlEffect_RunStdCall(&a, &call);
  EXPECT_EQ(t.sp_gauge.value, 700);
  call.p[0] = -300;
  PlEffect_RunStdCall(&a, &call);
  EXPECT_EQ(t.sp_gauge.value, 400);
  // Type 6 number 4: heals up to the recoverable part, and gauge.
  call.type = 6;
  call.no = 4;
  call.p[0] = 1000;
  call.p[1] = 50;
  t.hp = 4500;
  t.hp_source = 5000;
  PlEffect_RunStdCall(&t, &call);
  EXPECT_EQ(t.hp, 5000);
  EXPECT_EQ(t.sp_gauge.value, 450);
  for (int32_t s = 0; s < 2; ++s) BtlState().BtlComboDisp[s].Init(s);
}

// The no-damage flag keeps the target's life and gauge out of type 5 (its
// combo record and hit stop still count); type 6 number 4 heals nothing in
// the arcade's special modes nor while its owner is frozen.
TEST(StdCallLife, NoDamageSpecialModesAndFreezeHold) {
  struct Case {
    const char* what;
    int32_t no_damage, variant, freeze;
    int32_t hp_after_hit, gauge_after_gain, hp_after_heal;
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, 4600, 700, 5000},
      {"no damage", 1, 0, 0, 5000, 0, 5000},
      {"no damage held by a finish", 255, 0, 0, 5000, 0, 5000},
      {"special mode", 0, 1, 0, 4600, 700, 4600},
      {"frozen owner", 0, 0, 1, 4600, 700, 4600},
  };
  for (const Case& c : cases) {
    LifeCallPair pair;
    PLAYER_DATA& a = pair.a;
    PLAYER_DATA& t = pair.t;
    a.capture_chara = &t;
    BtlResult_Get().gauge_freeze = c.no_damage;
    g_BtlSetting.arcade_variant[1] = c.variant;
    t.obj_flag_byte = static_cast<uint8_t>(c.freeze);
    BtlStdCallRecord call;
    call.type = 5;
    call.no = 1;
    call.p[0] = 400;
    call.p[2] = 7;
    PlEffect_RunStdCall(&a, &call);
    EXPECT_EQ(t.hp, c.hp_after_hit) << c.what;
    EXPECT_EQ(Btl_GetComboRecord(0).damage[2], 400) << c.what;
    EXPECT_EQ(t.hit_stop, 7) << c.what;
    call.no = 3;
    call.p[0] = 700;
    PlEffect_RunStdCall(&a, &call);
    EXPECT_EQ(t.sp_gauge.value, c.gauge_after_gain) << c.what;
    call.type = 6;
    call.no = 4;
    call.p[0] = 1000;
    call.p[1] = 0;
    PlEffect_RunStdCall(&t, &call);
    EXPECT_EQ(t.hp, c.hp_after_heal) << c.what;
  }
  BtlResult_Get().gauge_freeze = 0;
  g_BtlSetting.arcade_variant[1] = 0;
  for (int32_t s = 0; s < 2; ++s) BtlState().BtlComboDisp[s].Init(s);
}

// The reflex vector in a hit: vector 0 names "reflexhit_vector" 10005, so
// once the target's fighter was hit by another instance of the attacker's
// pattern, the hit takes vector 5 (without the attack's reflex flag).
TEST(ReflexRecord, ASecondInstanceOfAPatternTakesTheReflexVector) {
  CBtlVectorTable* const saved = BtlVectorTable();
  CSquirrel vm{1024};
  CBtlVectorTable table;
  ASSERT_TRUE(table.ReadText(&vm,
                             "VectorList <- { Tbl = [], SetTbl = [\n"
                             "  { number = 0, name = \"punch\", reflexhit_vector = 10005 },\n"
                             "  { number = 5, name = \"reflex\" } ] }"));
  BtlVectorTable() = &table;
  PLAYER_DATA a, t;
  a.player = &a;
  t.player = &t;
  Mrv6AttackBlock attack;
  attack.atat = 100;
  a.anim.pattern = 12;
  a.anim.stamp = 1;
  const auto vector_of_hit = [&] {
    CBtlHitParam rec;
    HitParam_Set(&rec, &attack, 0, 0);
    HitParam_FillHit(BtlState(), &rec, &t, &a);
    return rec.vector;
  };
  EXPECT_EQ(vector_of_hit(), 0);  // first hit: remembered
  EXPECT_EQ(vector_of_hit(), 0);  // the same instance again
  a.anim.stamp = 2;               // the pattern started anew
  EXPECT_EQ(vector_of_hit(), 5);
  t.skill_pat.Clear();
  EXPECT_EQ(vector_of_hit(), 0);
  BtlVectorTable() = saved;
}

}  // namespace

// tDDC (mode questions, life and corrections, and the gauge calls of
// systems this game does not have, which answer "not in use"), the script
// stopwatch of BMvDeb, and effect calls given something other than a table.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_result.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_timers.h"
#include "battle_script/battle_script.h"
#include "battle_script/debug_timer.h"
#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "platform/perf_counter.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

// Calls from the script tables tDDC, BMvDeb and BMvEff are evaluated as text in a battle VM, and
// the tests compare the returned number and the fields the call left on the fighter. As evaluates
// an expression with a given object as the current character, while a plain EvalBattleScript runs
// it without one, which many calls answer differently. GaugeCompatTest changes global settings and
// match words, so it copies them before each test and puts them back afterwards. ProcTimerTest
// replaces the performance counter with a number the tests advance by hand, which makes elapsed
// times exact. DdcObject stands for an object that is not a player and has only a parent.
struct DdcObject : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

class GaugeCompatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBoundBattleVm();
    setting_ = g_BtlSetting;
    session_ = BtlState().BtlSessionWords;
    match_ = BtlState().BtlMatchWords;
    result_ = BtlResult_Get();
    p_.exist = 1;
    // The fighter is its own player, so calls that work on the current character's player end at
    // p_ as well.
    p_.player = &p_;
    p_.status = new CHARA_STATUS;
    // The life base is the ceiling HP_Add clamps to, and the delay below is what it writes to
    // hp_regen_wait; the tests expect exactly 10000 and 90.
    p_.status->words[CHARA_STATUS::kLifeBase] = 10000;
    p_.status->words[CHARA_STATUS::kRegenDelay] = 90;
  }
  void TearDown() override {
    BtlState().BtlStatusStack.Clear();
    // These records are global and outlive the fixture, so a mode or finish state left here would
    // change the answers in later tests.
    g_BtlSetting = setting_;
    BtlState().BtlSessionWords = session_;
    BtlState().BtlMatchWords = match_;
    BtlResult_Get() = result_;
    BattleScript_Release();
  }
  int32_t As(CHARA_DATA* c, const std::string& expr) { return EvalBattleScriptAs(c, expr); }

  PLAYER_DATA p_;
  CBtlSetting setting_;
  BtlSessionWords session_;
  BtlMatchWords match_;
  BtlResultRecord result_;
};

TEST_F(GaugeCompatTest, IsSingleModeByModeAndKind) {
  struct Case {
    int32_t mode, kind, single;
  };
  // In mode 0 the kind decides, and training and story are not single. Modes 1 and 3 answer 0 even
  // for the normal kind, while mode 5 answers 1 with no kind at all.
  const Case cases[] = {
      {0, kSinglePlayNormal, 1},     {0, kSinglePlayTrainingAC, 0}, {0, kSinglePlayScoreAttack, 1},
      {0, kSinglePlayTimeAttack, 1}, {0, kSinglePlaySurvival, 1},   {0, kSinglePlayCsStory, 0},
      {1, kSinglePlayNormal, 0},     {3, kSinglePlayNormal, 0},     {5, kSinglePlayNone, 1},
  };
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(c.mode, c.kind);
    EXPECT_EQ(EvalBattleScript("tDDC.IsSingleMode()"), c.single) << c.mode << " " << c.kind;
  }
}

TEST_F(GaugeCompatTest, PlayModeAndEnemySide) {
  // Each of these words can change one of the answers, so all are set to a known state before the
  // first question.
  g_BtlSetting.demo_battle = 0;
  BtlState().BtlSessionWords.online = 0;
  BtlState().BtlSessionWords.replay_mode = 0;
  BtlState().BtlMatchWords.spectator = 0;
  g_BtlSetting.main_side = 0;
  p_.side = 0;
  EXPECT_EQ(EvalBattleScript("tDDC.IsNotPlayMode()"), 0);
  // Offline every character is "enemy", the local player's own included.
  EXPECT_EQ(As(&p_, "tDDC.IsNotEnemySide()"), 0);
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  EXPECT_EQ(EvalBattleScript("tDDC.IsNotPlayMode()"), 1);
  BtlState().BtlSessionWords.replay_mode = kReplayModeRecord;
  EXPECT_EQ(EvalBattleScript("tDDC.IsNotPlayMode()"), 0);
  // The replay word still says recording, which alone answers 0; the demo flag is enough to turn
  // the answer to 1.
  g_BtlSetting.demo_battle = 1;
  EXPECT_EQ(EvalBattleScript("tDDC.IsNotPlayMode()"), 1);
  g_BtlSetting.demo_battle = 0;

  BtlState().BtlSessionWords.online = 1;
  EXPECT_EQ(EvalBattleScript("tDDC.IsNotPlayMode()"), 0);
  // Online the character's side is compared with main_side: 0 against 0 is the own side, and side
  // 1 below is the enemy's.
  EXPECT_EQ(As(&p_, "tDDC.IsNotEnemySide()"), 1);
  p_.side = 1;
  EXPECT_EQ(As(&p_, "tDDC.IsNotEnemySide()"), 0);
  EXPECT_EQ(EvalBattleScript("tDDC.IsNotEnemySide()"), 0) << "no current character";
  // A machine that only watches plays nobody and sides with everybody.
  BtlState().BtlMatchWords.spectator = 1;
  EXPECT_EQ(EvalBattleScript("tDDC.IsNotPlayMode()"), 1);
  // The fighter is still on side 1, which answered 0 a moment ago, so watching outweighs the
  // comparison of sides.
  EXPECT_EQ(As(&p_, "tDDC.IsNotEnemySide()"), 1);
}

TEST_F(GaugeCompatTest, HpAddClampsAndRestartsRecovery) {
  p_.hp = 4000;
  p_.hp_source = 6000;
  // Each key is added to its own field: 4000 + 500 = 4500 and 6000 - 200 = 5800.
  EXPECT_EQ(As(&p_, "tDDC.HP_Add({ hp = 500, hpsource = -200 })"), 1);
  EXPECT_EQ(p_.hp, 4500);
  EXPECT_EQ(p_.hp_source, 5800);
  EXPECT_EQ(p_.hp_regen_wait, 90);
  // Past the maximum and below zero both clamp; the source life is never
  // below the life.
  EXPECT_EQ(As(&p_, "tDDC.HP_Add({ hp = 9000 })"), 1);
  EXPECT_EQ(p_.hp, 10000);
  EXPECT_EQ(p_.hp_source, 10000);
  EXPECT_EQ(As(&p_, "tDDC.HP_Add({ hp = -20000, hpsource = -20000 })"), 1);
  EXPECT_EQ(p_.hp, 0);
  EXPECT_EQ(p_.hp_source, 0);
  // A non-table reads as an empty table.
  p_.hp = 300;
  // Zeroed so that the 90 below can only come from this call: the recovery wait restarts even when
  // no life is added.
  p_.hp_regen_wait = 0;
  EXPECT_EQ(As(&p_, "tDDC.HP_Add(7)"), 1);
  EXPECT_EQ(p_.hp, 300);
  EXPECT_EQ(p_.hp_regen_wait, 90);
  EXPECT_EQ(EvalBattleScript("tDDC.HP_Add({ hp = 5 })"), 0) << "no current character";
  // During a knock-out life stays as it is.
  BtlResult_Get().finish_state = 208;
  EXPECT_EQ(As(&p_, "tDDC.HP_Add({ hp = 1000 })"), 0);
  EXPECT_EQ(p_.hp, 300);
  // So from the first step a finish condition holds, before the state moves.
  BtlResult_Get().finish_state = 0;
  // finish_state is back at 0 here, so the counter alone has to block the change.
  BtlResult_Get().confirm_counter = 1;
  EXPECT_EQ(As(&p_, "tDDC.HP_Add({ hp = 1000 })"), 0);
  EXPECT_EQ(p_.hp, 300);
}

TEST_F(GaugeCompatTest, SourceDamageModeFollowsTheTimedSlotRule) {
  // A reference to the fighter's own slot, so every expectation below sees what the latest call
  // left there.
  const CHARA_TIMED_FLAG& slot = p_.hp_source_dam_mode;
  EXPECT_EQ(As(&p_, "tDDC.HP_SourceDamMode({ value = 300, time = -1, flag = 1 })"), 1);
  EXPECT_EQ(slot.time, kTimedUntilEvent);
  // 300 does not fit in a byte: 300 - 256 = 44.
  EXPECT_EQ(slot.value, 44) << "the value is read as a byte";
  EXPECT_EQ(slot.mode, 1);
  // Without an ending event a time of -1 stays -1.
  EXPECT_EQ(As(&p_, "tDDC.HP_SourceDamMode({ value = 5, time = -1 })"), 1);
  EXPECT_EQ(slot.time, -1);
  EXPECT_EQ(As(&p_, "tDDC.HP_SourceDamMode({ value = 7, time = 20, flag = 0x180 })"), 1);
  EXPECT_EQ(slot.time, 20);
  EXPECT_EQ(slot.mode, 0x80) << "only the flag's low byte is kept";
  // Kept while it runs.
  EXPECT_EQ(As(&p_, "tDDC.HP_SourceDamMode({ value = 9, time = 50, flag = 0x80 })"), 1);
  EXPECT_EQ(slot.value, 7);
  EXPECT_EQ(slot.time, 20);
  EXPECT_EQ(As(&p_, "tDDC.HP_SourceDamMode({ value = 9, time = 50 })"), 1);
  EXPECT_EQ(slot.value, 9);
  // Null gives no values, so the time becomes 0 and the running mode ends.
  EXPECT_EQ(As(&p_, "tDDC.HP_SourceDamMode(null)"), 1);
  EXPECT_EQ(slot.time, 0);
  EXPECT_EQ(EvalBattleScript("tDDC.HP_SourceDamMode({ time = 5 })"), 0);
}

TEST_F(GaugeCompatTest, ReverseCorrectionStaysInItsRange) {
  struct Case {
    int32_t before, hold_before;
    const char* call;
    int32_t after, hold_after;
  };
  // The correction is added and kept within 0 to 10000: 30 - 50 gives 0, and 9990 + 20 gives
  // 10000. The hold time only grows, to the larger of the old one and the one asked for, which is
  // 60 when not given: 10 asked against 100 held stays 100, and 120 against 10 becomes 120.
  const Case cases[] = {
      {30, 0, "{ hosei = -50 }", 0, 60},
      {9990, 100, "{ hosei = 20, recovery = 10 }", 10000, 100},
      {500, 10, "{ hosei = 250, recovery = 120 }", 750, 120},
      {500, 10, "3", 500, 60},  // a non-table: no change, recovery at least 60
  };
  for (const Case& c : cases) {
    p_.reverse_correct = c.before;
    p_.reverse_hold = c.hold_before;
    // The call answers 0 even when it changes the values, so the result cannot tell a caller
    // whether anything happened.
    EXPECT_EQ(As(&p_, std::string("tDDC.ReverseCorrect_Set(") + c.call + ")"), 0) << c.call;
    EXPECT_EQ(p_.reverse_correct, c.after) << c.call;
    EXPECT_EQ(p_.reverse_hold, c.hold_after) << c.call;
  }
  // An object without a player of its own changes its parent's player.
  DdcObject spark;
  spark.parent = &p_;
  p_.reverse_correct = 0;
  As(&spark, "tDDC.ReverseCorrect_Set({ hosei = 40 })");
  EXPECT_EQ(p_.reverse_correct, 40);
}

TEST_F(GaugeCompatTest, OtherGaugeSystemsAnswerNotInUse) {
  struct Case {
    const char* call;
    int32_t result;
  };
  // The idle answer differs by call: 0, -1, 1 or null. Since the helper returns an integer, null
  // is compared inside the script and shows as 1.
  const Case cases[] = {
      {"tDDC.Heat_UseGauge()", 0},
      {"tDDC.PowerUpSys_GetLast()", -1},
      {"tDDC.PowerUpSys_IsDouble(2)", -1},
      {"tDDC.Ace_TimeAdd(1, \"x\")", 0},
      {"tDDC.Blast_SetParam({ a = 1 })", 0},
      {"tDDC.Orbit_ChangeOrbitDriveTimeSpeed(3)", 1},
      {"tDDC.Gem_SetMessageEx(1, 2, \"text\", 3)", 1},
      {"tDDC.Support_SetMessage(\"text\", 1, 2)", 1},
      {"tDDC.ExGem_Attack(1, 2) == null ? 1 : 0", 1},
      {"tDDC.AchievementSousai() == null ? 1 : 0", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(As(&p_, c.call), c.result) << c.call;
  // The table keeps BMvConst reachable.
  EXPECT_EQ(EvalBattleScript("BMvConst._KOMode_ToEndWait"), 208);
}

// A value that is not a table is no script error for these effect calls:
// each answers as for nothing asked, and changes nothing.
TEST_F(GaugeCompatTest, EffectCallsGivenANonTable) {
  struct Case {
    const char* call;
    int32_t with_chara, without_chara;
  };
  // Every call runs twice, with p_ as the current character and with none. A row of 1, 0 is a call
  // that accepts the empty request but needs a character; a row of 1, 1 gives the same answer
  // either way.
  const Case cases[] = {
      {"BMvEff.StdCall(5)", 0, 0},
      {"BMvEff.StdCall(null)", 0, 0},
      {"BMvEff.StdCall({})", 0, 0},
      {"BMvEff.Slowmotion_Set(5)", 1, 0},
      {"BMvEff.SetCharaFlash(5)", 1, 0},
      {"BMvEff.SetCharaColor(5)", 1, 0},
      {"BMvEff.SetCharaDrawType(5)", 1, 0},
      {"BMvEff.PcAfterImage_Set(5)", 1, 0},
      {"BMvEff.PcAuraEffect_Set(5)", 1, 0},
      {"BMvEff.LinePrim_Set(5)", 1, 0},
      {"BMvEff.LinePrim_SetTypeParam(5)", 0, 0},  // no trail
      {"BMvEff.BGM_Set(5) == null ? 1 : 0", 1, 1},
      {"BMvEff.SetBgPrioEx(5) == null ? 1 : 0", 1, 1},
      {"BMvEff.SetBgColor(5) == null ? 1 : 0", 1, 1},
      {"BMvEff.SetBgSpeculer(5) == null ? 1 : 0", 1, 1},
      {"BMvEff.AttackInfoString_Set(5) == null ? 1 : 0", 1, 1},
      {"BMvEff.CheckHantei(5).IsDone", 0, 0},
      {"BMvEff.CheckHantei2(5).IsDone", 0, 0},
      {"BMvEff.GetHanteiRect(5).sx", 0, 0},
      {"BMvEff.SetPlayerTimer(5)", 0, 0},
      {"BMvEff.SetBoundSt(5)", 0, 0},
      {"BMvEff.SetUkemiTime(5)", 0, 0},
      {"BMvEff.SetCamera_Quake(5)", 0, 0},
      {"BMvEff.SetCamera_Focus(5)", 0, 0},
      {"BMvEff.CameraShift_Set(5) == null ? 1 : 0", 1, 1},
      {"BMvEff.GetCameraPosition(5).x", 0, 0},
      {"BMvEff.GetCameraRect(5).ex", 0, 0},
      {"BMvEff.SetStopTime(5)", 0, 0},
      {"BMvEff.SetStopTimeAll(5)", 1, 1},
  };
  // A marker colour: a flash call that wrote a default in spite of the bad argument would
  // overwrite it.
  p_.flash_color = 0x12345678u;
  for (const Case& c : cases) {
    EXPECT_EQ(As(&p_, c.call), c.with_chara) << c.call;
    EXPECT_EQ(EvalBattleScript(c.call), c.without_chara) << c.call << " without a character";
  }
  EXPECT_EQ(p_.flash_color, 0x12345678u);
  EXPECT_EQ(p_.line_prim, nullptr);
  EXPECT_EQ(p_.stop_id, 0) << "no stop entry was taken";
  // A real table does reach the field, so the unchanged colour above comes from the bad argument
  // and not from a call that does nothing.
  EXPECT_EQ(As(&p_, "BMvEff.SetCharaFlash({ color = 7 })"), 1);
  EXPECT_EQ(p_.flash_color, 7u);
}

// ---- The stopwatch ----------------------------------------------------------

int64_t g_fake_ticks = 0;
// Time stands still until a test adds to the counter. The expectations read 250,000,000 ticks as
// 250 milliseconds, so one tick is a nanosecond.
int64_t FakeTicks() { return g_fake_ticks; }

class ProcTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    battle_script::BindBattleTables(BattleVm());
    g_fake_ticks = 1000;
    vrk::SetPerfCounterSource(&FakeTicks);
  }
  void TearDown() override {
    // The source is global, so it is taken out again before other tests can read the frozen clock.
    vrk::SetPerfCounterSource(nullptr);
    BattleScript_Release();
  }
  // Milliseconds a script expression gives.
  static int32_t Ms(const std::string& expr) { return EvalBattleScript("(" + expr + " * 1000 + 0.5).tointeger()"); }
};

TEST_F(ProcTimerTest, StoppedKeepsItsTimeAndRestartGrowsAgain) {
  ASSERT_TRUE(RunBattleScript("_timer <- BMvDeb.ProcTimer();"));
  // The timer runs from its creation, but GetTime gives only what End has stored, while GetNowTime
  // also reads a running timer.
  EXPECT_EQ(Ms("_timer.GetTime()"), 0) << "nothing read before End";
  g_fake_ticks += 250'000'000;
  EXPECT_EQ(Ms("_timer.GetNowTime()"), 250);
  ASSERT_TRUE(RunBattleScript("_timer.End();"));
  g_fake_ticks += 500'000'000;
  // The clock moved on by 500 ms after End, and both readings stay at 250.
  EXPECT_EQ(Ms("_timer.GetNowTime()"), 250);
  EXPECT_EQ(Ms("_timer.GetTime()"), 250);
  // A second End changes nothing.
  ASSERT_TRUE(RunBattleScript("_timer.End();"));
  EXPECT_EQ(Ms("_timer.GetTime()"), 250);
  ASSERT_TRUE(RunBattleScript("_timer.ReStart();"));
  g_fake_ticks += 100'000'000;
  // ReStart counts from zero: neither the 250 ms measured before nor the 500 ms spent stopped is
  // included.
  EXPECT_EQ(Ms("_timer.GetNowTime()"), 100);
  g_fake_ticks += 100'000'000;
  EXPECT_EQ(Ms("_timer.GetNowTime()"), 200);
  // The printing calls are checked only for running without a script error; their output is not
  // compared.
  EXPECT_TRUE(RunBattleScript(
      "_timer.SetName(\"walk\"); _timer.PrintTime_Int(); _timer.PrintNowTime_Int(); _timer.EndPrint_Off();"));
}

TEST_F(ProcTimerTest, NamesAndTheEngineClass) {
  // Used directly from C++, the timer also starts running, and NowCount gives raw ticks, so an
  // advance of 3 reads as 3.
  battle_script::BtlSqDebugCode::PTClass t;
  EXPECT_FALSE(t.Stopped());
  EXPECT_EQ(t.Name(), "");
  g_fake_ticks += 3;
  EXPECT_EQ(t.NowCount(), 3);
  t.End();
  EXPECT_TRUE(t.Stopped());
  EXPECT_EQ(EvalBattleScript("BMvDeb.ProcTimer() instanceof BMvDeb.ProcTimer ? 1 : 0"), 1);
  struct Case {
    const char* given;
    const char* name;
  };
  // A name need not be a string: the number 12 becomes the text "12", and null gives an empty
  // name.
  const Case cases[] = {{"\"walk\"", "walk"}, {"12", "12"}, {"null", ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(RunBattleScript(std::string("_timer <- BMvDeb.ProcTimer(); _timer.SetName(") + c.given + ");"));
    HSQUIRRELVM v = BattleVm();
    // The stack height is kept because the lookup below leaves two values behind, the root table
    // and the instance; sq_settop removes both before the next case.
    const SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, "_timer", -1);
    // The key is on top and the root table just below it at -2; sq_get replaces the key with the
    // instance, which is then at -1.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    battle_script::BtlSqDebugCode::PTClass* timer = nullptr;
    // The pointer leads to the object inside the script instance, which the root entry _timer
    // keeps alive until the next case replaces it.
    ASSERT_TRUE(Sqrat::GetInstance(v, -1, &timer) && timer != nullptr);
    EXPECT_EQ(timer->Name(), c.name) << c.given;
    EXPECT_FALSE(timer->Stopped());
    sq_settop(v, top);
  }
}

}  // namespace

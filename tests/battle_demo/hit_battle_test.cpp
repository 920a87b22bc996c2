// Hits in whole demo battles: the demo fighters (who start with the full
// life of their definition script) and their punch against a standing
// fighter, a fighter holding back and another punch, stepped from an input
// script, against the life trace in tests/battle/data/hit_trace.txt. After
// a meant change, rewrite the trace with BATTLE_WRITE_GOLDEN=1
// build/dev/tests/battle_demo/battle_demo_tests --gtest_filter='HitBattle.*'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/objects/effect_object.h"
#include "battle/base/runner_input.h"
#include "battle/records/side_block.h"
#include "battle/score_calc.h"
#include "core/mode_words.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

constexpr int32_t kHitTraceLife = 10000;
constexpr int kHitTraceEvery = 10;  // frames between trace lines

std::string HitTracePath(const std::string& name) {
  return std::string(GAME_SOURCE_DIR) + "/tests/battle/data/" + name;
}

struct HitRun {
  std::vector<std::string> trace;  // frame, then life and hit stop per fighter
  std::vector<std::string> moves[2];
  std::vector<int32_t> hp[2];
  std::vector<int32_t> hp_source[2];
  std::vector<int32_t> hit_stop[2];
  std::vector<int32_t> gauge[2];
  std::vector<int64_t> score[2];  // the sides' bonus score
  int32_t ko = 0;  // player 2's knock-out word at the end
  int32_t punches[2] = {};  // side word 0: the punches each side threw
};

// Steps the hit inputs up to `frames` frames (all of them for -1); `low_life`
// above 0 is player 2's life at the start instead of the full life.
HitRun RunHitInputs(int64_t frames = -1, int32_t low_life = 0) {
  HitRun run;
  DemoBattle b;
  EXPECT_TRUE(b.Start());
  // The fighters' definition script gives them their life.
  for (int i = 0; i < 2 && low_life == 0; ++i) {
    EXPECT_EQ(BtlState().PlayerData[i].hp, kHitTraceLife);
    EXPECT_EQ(BtlState().PlayerData[i].hp_source, kHitTraceLife);
  }
  battle::InputScript script;
  std::string error;
  EXPECT_TRUE(script.Load(HitTracePath("hit_trace_inputs.txt"), &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  if (low_life > 0) BtlState().PlayerData[1].hp = BtlState().PlayerData[1].hp_source = low_life;
  const int64_t end = frames < 0 ? inputs.ScriptLength() : std::min(frames, inputs.ScriptLength());
  for (int64_t f = 0; f < end; ++f) {
    b.Step(inputs.At(f));
    for (int i = 0; i < 2; ++i) {
      run.moves[i].push_back(BtlState().PlayerData[i].move.name);
      run.hp[i].push_back(BtlState().PlayerData[i].hp);
      run.hp_source[i].push_back(BtlState().PlayerData[i].hp_source);
      run.hit_stop[i].push_back(BtlState().PlayerData[i].hit_stop);
      run.gauge[i].push_back(BtlState().PlayerData[i].sp_gauge.value);
      run.score[i].push_back(BtlState().BtlPcInfo[i].bonus_score);
    }
    if (f % kHitTraceEvery == 0) {
      std::ostringstream line;
      line << f;
      for (int i = 0; i < 2; ++i)
        line << ' ' << BtlState().PlayerData[i].hp << ' ' << BtlState().PlayerData[i].hit_stop << ' '
             << BtlState().PlayerData[i].sp_gauge.value;
      run.trace.push_back(line.str());
    }
  }
  run.ko = BtlState().PlayerData[1].ko_state[0];
  for (int i = 0; i < 2; ++i) run.punches[i] = BtlState().BtlSideVars[i].values[0];
  return run;
}

// The first frame at or after `from` on which the fighter's move is `move`.
int64_t FirstMove(const HitRun& run, int who, const std::string& move, int64_t from) {
  for (size_t f = static_cast<size_t>(from); f < run.moves[who].size(); ++f)
    if (run.moves[who][f] == move) return static_cast<int64_t>(f);
  return -1;
}

TEST(HitBattle, PunchHitsIsGuardedAndClashes) {
  const HitRun run = RunHitInputs();
  // The hit: 1000 off player 2's life, 10 frames of hit stop on both, then
  // the knock-back pushes player 2 away.
  const int64_t hit = FirstMove(run, 1, "Mv_Bound", 0);
  ASSERT_GE(hit, 0);
  const size_t h = static_cast<size_t>(hit);
  EXPECT_EQ(run.hp[1][h], kHitTraceLife - 1000);
  EXPECT_EQ(run.hp[0][h], kHitTraceLife);
  // The recoverable life drops only by the part that cannot be recovered:
  // the status's 20 %, and for both fighters in their top life quarter 15 %
  // of the rest in turn (200, 320, 422 of the 1000).
  EXPECT_EQ(run.hp_source[1][h], kHitTraceLife - 422);
  EXPECT_EQ(run.hit_stop[1][h], 10);
  EXPECT_EQ(run.hit_stop[0][h], 10);
  // Gauge: the attacker gains the damage (action entry 100 %), the defender
  // 30 % of it (the rules file's "EXM_DamagePlusVal").
  EXPECT_EQ(run.gauge[0][h], 1000);
  EXPECT_EQ(run.gauge[1][h], 300);
  // The guard: only the chip (an eighth) comes off, and player 2 slides
  // back in its guard.
  const int64_t guard = FirstMove(run, 1, "Mv_Guard", hit);
  ASSERT_GE(guard, 0);
  EXPECT_EQ(run.hp[1][static_cast<size_t>(guard)], kHitTraceLife - 1000 - 125);
  // A guard gains from the attack's damage: the attacker 85 % of it
  // ("EXM_GuardPlusVal_Attack"), the defender 15 % ("EXM_GuardPlusVal").
  EXPECT_EQ(run.gauge[0][static_cast<size_t>(guard)], 1000 + 850);
  EXPECT_EQ(run.gauge[1][static_cast<size_t>(guard)], 300 + 150);
  // The clash: both punches meet, both take 25 frames of hit stop and
  // neither loses life.
  const int64_t clash_from = guard + 60;
  int64_t clash = -1;
  for (size_t f = static_cast<size_t>(clash_from); f < run.hit_stop[0].size(); ++f) {
    if (run.hit_stop[0][f] == 25 && run.hit_stop[1][f] == 25) {
      clash = static_cast<int64_t>(f);
      break;
    }
  }
  ASSERT_GE(clash, 0);
  EXPECT_EQ(run.hp[0].back(), kHitTraceLife);
  EXPECT_EQ(run.hp[1].back(), kHitTraceLife - 1125);
  // The punch move counts itself in its side's script word 0.
  EXPECT_EQ(run.punches[0], 3);
  EXPECT_EQ(run.punches[1], 1);

  const std::string path = HitTracePath("hit_trace.txt");
  if (std::getenv("BATTLE_WRITE_GOLDEN") != nullptr) {
    std::ofstream out(path);
    out << "# every " << kHitTraceEvery << "th frame: frame, then per fighter: life hit-stop gauge\n";
    for (const std::string& line : run.trace) out << line << '\n';
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  std::vector<std::string> golden;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') golden.push_back(line);
  }
  ASSERT_EQ(golden.size(), run.trace.size());
  for (size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(run.trace[i], golden[i]) << "line " << i;
}

// A landed hit earns its attacker the damage's points on the score's curve
// in a single-play battle; the guard's chip and the clash earn nothing, and
// in a versus battle nobody earns anything.
TEST(HitBattle, ALandedHitAddsItsPointsToTheAttackersScore) {
  struct Case {
    const char* name;
    int32_t mode;
    int64_t earned;  // side 0's score after the hit
  };
  for (const Case& c : {Case{"single play", 0, ScoreCalc_PointsForDamage(1000)}, Case{"versus", 1, 0}}) {
    SCOPED_TRACE(c.name);
    core::g_BtlSetting.SetMode(c.mode, 0);
    const HitRun run = RunHitInputs();
    core::g_BtlSetting.SetMode(0, 0);
    const int64_t hit = FirstMove(run, 1, "Mv_Bound", 0);
    ASSERT_GE(hit, 1);
    const size_t h = static_cast<size_t>(hit);
    EXPECT_EQ(run.score[0][h - 1], 0);
    EXPECT_EQ(run.score[0][h], c.earned);
    EXPECT_EQ(run.score[0].back(), c.earned) << "only the landed hit scores";
    EXPECT_EQ(run.score[1].back(), 0);
  }
}

// The sparks that hits, guards and the clash leave at the point of contact
// come back whole through the state image: at every frame of the hit inputs
// a save, a load and a save again give the same bytes, and a replay of the
// next 4 frames from a load lands on the straight run's image. Every spark
// ends on its own.
TEST(HitBattle, SparksComeBackWholeThroughTheImageAndEnd) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(HitTracePath("hit_trace_inputs.txt"), &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  constexpr int64_t kReplay = 4;
  std::set<std::string> sparks;
  for (int64_t f = 0; f < inputs.ScriptLength(); ++f) {
    const std::vector<uint8_t> saved = b.Save();
    ASSERT_TRUE(b.Load(saved)) << "frame " << f;
    const std::vector<uint8_t> again = b.Save();
    ASSERT_TRUE(saved == again) << "frame " << f << ", block " << FirstDifferingBlock(saved, again);
    if (f + kReplay <= inputs.ScriptLength()) {
      b.Run(&inputs, f, f + kReplay);
      const std::vector<uint8_t> straight = b.Save();
      ASSERT_TRUE(b.Load(saved));
      b.Run(&inputs, f, f + kReplay);
      const std::vector<uint8_t> replayed = b.Save();
      ASSERT_TRUE(straight == replayed) << "frames " << f << " to " << f + kReplay << ", block "
                                        << FirstDifferingBlock(straight, replayed);
      ASSERT_TRUE(b.Load(saved));
    }
    b.Step(inputs.At(f));
    int32_t cursor = -1;
    while (PL_EFFECT* e = EffectList_Next(&cursor)) {
      // A spark spawned this frame starts its move with its first update.
      if (e->object_no == kObjectKindSharedData) sparks.insert(e->move.HasName() ? e->move.name : e->next_move.name);
    }
  }
  EXPECT_EQ(sparks, (std::set<std::string>{"Mv_Eff_Hit_PunchA", "Mv_Eff_Hit_Guard", "Mv_Eff_Sousai"}));
  int32_t cursor = -1;
  EXPECT_EQ(EffectList_Next(&cursor), nullptr) << "a spark is still alive at the end";
}

// A punch that takes more life than is left knocks the fighter out: its
// life stops at 0 and the knock-out is recorded on it. A hit that leaves
// exactly 0 would not (only a life below 0 is a knock-out).
TEST(HitBattle, PunchKnocksOutAFighterWithLittleLife) {
  const HitRun run = RunHitInputs(120, 500);
  const int64_t hit = FirstMove(run, 1, "Mv_Bound", 0);
  ASSERT_GE(hit, 0);
  EXPECT_EQ(run.hp[1][static_cast<size_t>(hit)], 0);
  EXPECT_EQ(run.hp[1][static_cast<size_t>(hit) - 1], 500);
  EXPECT_EQ(run.ko, 1);
  EXPECT_EQ(run.hp[0].back(), kHitTraceLife);
}

// The proximity guard: player 1 punches from across the stage, out of
// reach; player 2, holding back (or down and back), takes its guard stance
// while the punch's attack is out and goes back to its ground moves after.
// Standing still it does nothing.
TEST(HitBattle, AnAttackCloseInFrontMakesAGuardingFighterTakeItsStance) {
  const struct {
    const char* name;
    const char* hold;
    const char* stance;
  } cases[] = {
      {"holding back", "6", "Mv_VGuard_Stand"},
      {"holding down and back", "3", "Mv_VGuard_Crouch"},
      {"standing", "5", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    const std::string text = std::string("20 5 5\n1 5A ") + c.hold + "\n30 5 " + c.hold + "\n20 5 5\n";
    battle::InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(text, &error)) << error;
    battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
    int64_t attack_out = -1, stance_from = -1, stance_to = -1;
    for (int64_t f = 0; f < inputs.ScriptLength(); ++f) {
      b.Step(inputs.At(f));
      const PLAYER_DATA& attacker = BtlState().PlayerData[0];
      const PLAYER_DATA& defender = BtlState().PlayerData[1];
      if (attack_out < 0 && attacker.attack_active != 0) attack_out = f;
      const bool in_stance = c.stance != nullptr && defender.move.name == c.stance;
      if (in_stance && stance_from < 0) stance_from = f;
      if (in_stance) stance_to = f;
      EXPECT_NE(defender.move.name, "Mv_Guard") << f;  // nothing reaches it
      EXPECT_NE(defender.move.name, "Mv_Bound") << f;
      if (c.stance == nullptr) {
        EXPECT_EQ(defender.move.name.rfind("Mv_VGuard", 0), std::string::npos) << f;
      }
    }
    ASSERT_GE(attack_out, 0);
    if (c.stance == nullptr) continue;
    // The stance starts while the attack is out, and ends once it is gone.
    EXPECT_GE(stance_from, attack_out);
    EXPECT_LE(stance_from, attack_out + 1);
    EXPECT_LT(stance_to, inputs.ScriptLength() - 1);
    EXPECT_EQ(BtlState().PlayerData[1].move.name, "Mv_Neutral");
  }
}

}  // namespace

// The demo fighters' move list in whole battles: one input file per group of
// moves (tests/battle/data/moves_*.txt), each run in this process and held
// against what the moves must visibly do and against its golden trace
// (moves_*_trace.txt): per frame, each fighter's move, pattern, life,
// position and hit stop, the fireballs and embers in flight and where the
// first ember is. The trace rather than
// the whole state image's checksum: in this process the unit cases before
// leave words of the effect pool and the camera behind that a new battle
// does not reset, which the fighters never read. After a meant change of the
// moves, rewrite the traces with
//   BATTLE_WRITE_GOLDEN=1 build/dev/tests/battle_demo/battle_demo_tests --gtest_filter='MoveListBattle.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

std::string MoveDataPath(const std::string& name) { return std::string(GAME_SOURCE_DIR) + "/tests/battle/data/" + name; }

// What each frame of a run showed, per player.
struct MoveRun {
  std::vector<std::string> trace;  // one line a frame
  std::vector<std::string> moves[2];
  std::vector<std::string> patterns[2];
  std::vector<int32_t> hp[2];
  std::vector<int32_t> x[2];
  std::vector<int32_t> y[2];
  std::vector<int32_t> fireballs;  // live fireball objects
  std::vector<int32_t> embers;     // live embers of the fire
  // While a fireball and an ember fly: how far (pixels, along x) the first
  // ember is from the end of the first fireball's trail, where it heads;
  // -1 on other frames.
  std::vector<int32_t> ember_gap;
};

std::string PatternName(const PLAYER_DATA& p) {
  for (const char* name : {"Entry", "Stand", "Kick", "HeavyKick", "CrouchPunch", "CrouchKick", "Sweep", "JumpKick",
                           "Fire", "Guard", "CrouchGuard", "VGuard", "VGuardCrouch", "KnockDown", "WakeUp", "Hit",
                           "Crouch", "Walk", "WalkBack", "JumpUp", "JumpFall", "Land", "Punch"}) {
    if (p.FindPatternIndex(name, -1) == p.anim.pattern) return name;
  }
  return "?";
}

MoveRun RunMoves(const std::string& file) {
  MoveRun run;
  DemoBattle b;
  EXPECT_TRUE(b.Start());
  battle::InputScript script;
  std::string error;
  EXPECT_TRUE(script.Load(MoveDataPath(file), &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  for (int64_t f = 0; f < inputs.ScriptLength(); ++f) {
    b.Step(inputs.At(f));
    std::ostringstream line;
    line << f + 1;
    for (int i = 0; i < 2; ++i) {
      const PLAYER_DATA& p = BtlState().PlayerData[i];
      run.moves[i].push_back(p.move.name);
      run.patterns[i].push_back(PatternName(p));
      run.hp[i].push_back(p.hp);
      run.x[i].push_back(p.pos_x + p.ofs_x);
      run.y[i].push_back(p.pos_y + p.ofs_y);
      line << " | " << p.move.name << ' ' << run.patterns[i].back() << ' ' << p.hp << ' ' << p.pos_x + p.ofs_x << ' '
           << p.pos_y + p.ofs_y << ' ' << p.hit_stop;
    }
    int32_t balls = 0, embers = 0, cursor = -1;
    const PL_EFFECT* ball = nullptr;
    const PL_EFFECT* ember = nullptr;
    while (PL_EFFECT* e = EffectList_Next(&cursor)) {
      if (e->move.name == "Mv_Fireball" && balls++ == 0) ball = e;
      if (e->move.name == "Mv_FireEmber" && embers++ == 0) ember = e;
    }
    run.fireballs.push_back(balls);
    run.embers.push_back(embers);
    int32_t gap = -1;
    if (ball != nullptr && ember != nullptr) {
      constexpr int32_t kTrailEnd = 24;  // the fireball's point, behind its centre
      const int32_t trail_x = ball->pos_x + ball->ofs_x - (ball->muki != 0 ? -1 : 1) * kTrailEnd * 128;
      gap = std::abs(ember->pos_x + ember->ofs_x - trail_x) / 128;
    }
    run.ember_gap.push_back(gap);
    line << " | " << balls << ' ' << embers;
    if (ember != nullptr) line << ' ' << ember->pos_x + ember->ofs_x << ' ' << ember->pos_y + ember->ofs_y;
    run.trace.push_back(line.str());
  }
  return run;
}

// The frames (in order) on which the player's move is `move`; the first
// frame of each stretch.
std::vector<size_t> MoveStarts(const MoveRun& run, int who, const std::string& move) {
  std::vector<size_t> out;
  for (size_t f = 0; f < run.moves[who].size(); ++f) {
    if (run.moves[who][f] == move && (f == 0 || run.moves[who][f - 1] != move)) out.push_back(f);
  }
  return out;
}

bool Shows(const MoveRun& run, int who, const std::string& pattern) {
  for (const std::string& p : run.patterns[who])
    if (p == pattern) return true;
  return false;
}

// Life lost by player 2 within `frames` frames after `from`.
int32_t LifeLostAfter(const MoveRun& run, size_t from, size_t frames) {
  const size_t to = std::min(from + frames, run.hp[1].size() - 1);
  return run.hp[1][from] - run.hp[1][to];
}

void ExpectNormals(const MoveRun& run) {
  // Each normal starts once and each lands: player 2 loses the table's
  // damage (less the combo's proration for the ones that follow within a
  // reaction) soon after it starts.
  for (const char* move : {"Mv_5B", "Mv_5C", "Mv_2A", "Mv_2B"}) {
    const std::vector<size_t> starts = MoveStarts(run, 0, move);
    ASSERT_EQ(starts.size(), 1u) << move;
    EXPECT_GT(LifeLostAfter(run, starts[0] > 0 ? starts[0] - 1 : 0, 12), 0) << move << " did not land";
  }
  for (const char* pattern : {"Kick", "HeavyKick", "CrouchPunch", "CrouchKick"}) EXPECT_TRUE(Shows(run, 0, pattern)) << pattern;
  // The crouching ones end back in the crouch.
  const size_t after = MoveStarts(run, 0, "Mv_2A")[0];
  bool crouched = false;
  for (size_t f = after; f < after + 30 && f < run.moves[0].size(); ++f) crouched = crouched || run.moves[0][f] == "Mv_Crouch";
  EXPECT_TRUE(crouched);
  // The heavy kick's table damage, 1400, is the largest single loss.
  const size_t c = MoveStarts(run, 0, "Mv_5C")[0];
  EXPECT_EQ(LifeLostAfter(run, c - 1, 14), 1400);
}

void ExpectJumpAttack(const MoveRun& run) {
  const std::vector<size_t> starts = MoveStarts(run, 0, "Mv_JumpA");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_TRUE(Shows(run, 0, "JumpKick"));
  EXPECT_EQ(run.hp[1].back(), 10000 - 800);
  // It lands and stands again.
  EXPECT_EQ(run.moves[0].back(), "Mv_Neutral");
}

void ExpectProjectile(const MoveRun& run) {
  const std::vector<size_t> fires = MoveStarts(run, 0, "Mv_Skill236B");
  ASSERT_EQ(fires.size(), 2u);
  EXPECT_TRUE(Shows(run, 0, "Fire"));
  // A fireball leaves the hands, travels while player 1 is free again, and
  // is gone once it hit.
  size_t born = 0, gone = 0;
  for (size_t f = fires[0]; f < run.fireballs.size(); ++f) {
    if (born == 0 && run.fireballs[f] == 1) born = f;
    if (born != 0 && run.fireballs[f] == 0) {
      gone = f;
      break;
    }
  }
  ASSERT_GT(born, 0u);
  ASSERT_GT(gone, born);
  EXPECT_EQ(run.hp[1][gone], 10000 - 900) << "the fireball's damage";
  EXPECT_EQ(run.moves[0][born + 30], "Mv_Neutral") << "the thrower waits for its fireball";
  // The second is guarded: chip damage only, and player 2 takes its guard.
  const std::vector<size_t> guards = MoveStarts(run, 1, "Mv_Guard");
  ASSERT_FALSE(guards.empty());
  EXPECT_GT(guards[0], fires[1]);
  const int32_t chip = run.hp[1][fires[1]] - run.hp[1][guards[0] + 2];
  EXPECT_GT(chip, 0);
  EXPECT_LT(chip, 900 / 4);
  // Two embers follow each fireball out of the hands and chase the end of
  // its trail (the point its frames carry): once under way an ember keeps
  // within a few pixels of it, trailing as the ball flies on.
  int32_t most_embers = 0, chasing = 0;
  for (size_t f = fires[0]; f < run.embers.size(); ++f) {
    most_embers = std::max(most_embers, run.embers[f]);
    if (run.ember_gap[f] < 0 || f < 2 || run.ember_gap[f - 2] < 0) continue;  // just out of the hands
    ++chasing;
    EXPECT_LE(run.ember_gap[f], 24) << "frame " << f + 1;
  }
  EXPECT_EQ(most_embers, 2);
  EXPECT_GE(chasing, 10);
  // Then the lunge.
  EXPECT_EQ(MoveStarts(run, 0, "Mv_Skill236A").size(), 1u);
  EXPECT_EQ(run.fireballs.back(), 0);
}

void ExpectKnockDown(const MoveRun& run) {
  const std::vector<size_t> sweeps = MoveStarts(run, 0, "Mv_2C");
  ASSERT_EQ(sweeps.size(), 1u);
  EXPECT_EQ(LifeLostAfter(run, sweeps[0] - 1, 14), 1200);
  // Player 2 lies flat, slides away, gets up and stands.
  size_t down = 0;
  for (size_t f = sweeps[0]; f < run.patterns[1].size(); ++f) {
    if (run.patterns[1][f] == "KnockDown") {
      down = f;
      break;
    }
  }
  ASSERT_GT(down, 0u);
  const std::vector<size_t> wake = MoveStarts(run, 1, "Mv_WakeUp");
  ASSERT_EQ(wake.size(), 1u);
  EXPECT_GE(wake[0], down + 40);
  EXPECT_GT(run.x[1][wake[0]], run.x[1][down]) << "slid away";
  EXPECT_TRUE(Shows(run, 1, "WakeUp"));
  EXPECT_EQ(run.moves[1].back(), "Mv_Neutral");
}

void ExpectCrouchGuard(const MoveRun& run) {
  // The low kick and the punch meet the crouching guard; the second low kick
  // meets a standing guard and hits.
  const std::vector<size_t> kicks = MoveStarts(run, 0, "Mv_2B");
  ASSERT_EQ(kicks.size(), 2u);
  const std::vector<size_t> guards = MoveStarts(run, 1, "Mv_Guard");
  ASSERT_EQ(guards.size(), 2u);
  EXPECT_EQ(run.patterns[1][guards[0] + 1], "CrouchGuard");
  EXPECT_EQ(run.patterns[1][guards[1] + 1], "CrouchGuard");
  EXPECT_LT(LifeLostAfter(run, kicks[0], 12), 700 / 4) << "chip only";
  const std::vector<size_t> hits = MoveStarts(run, 1, "Mv_Bound");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_GT(hits[0], kicks[1]);
  EXPECT_EQ(LifeLostAfter(run, kicks[1], 12), 700);
}

// Both fighters walk, crouch and jump their own way: the light demo_a
// (player 1) walks 3.5 pixels a frame forward and 2.75 back, the heavy
// demo_b 2.5 and 2; demo_a's jumps rise higher and stay up longer.
void ExpectMovement(const MoveRun& run) {
  const int32_t walk_front[2] = {448, 320}, walk_back[2] = {352, 256};
  int32_t air_time[2] = {}, peak[2] = {};
  for (int who = 0; who < 2; ++who) {
    SCOPED_TRACE(who == 0 ? "demo_a" : "demo_b");
    for (const char* move : {"Mv_WalkFront", "Mv_WalkBack", "Mv_Crouch", "Mv_Jump", "Mv_JumpBack", "Mv_JumpFront"})
      EXPECT_EQ(MoveStarts(run, who, move).size(), 1u) << move;
    for (const char* pattern : {"Walk", "WalkBack", "Crouch", "JumpUp", "JumpFall", "Land"})
      EXPECT_TRUE(Shows(run, who, pattern)) << pattern;
    const int32_t forward = who == 0 ? 1 : -1;  // player 2 faces left
    const size_t front = MoveStarts(run, who, "Mv_WalkFront")[0], back = MoveStarts(run, who, "Mv_WalkBack")[0];
    EXPECT_EQ((run.x[who][front + 20] - run.x[who][front + 10]) * forward, 10 * walk_front[who]);
    EXPECT_EQ((run.x[who][back + 20] - run.x[who][back + 10]) * forward, -10 * walk_back[who]);
    // The neutral jump: straight up and down again.
    const size_t jump = MoveStarts(run, who, "Mv_Jump")[0];
    size_t f = jump;
    while (f < run.y[who].size() && (f == jump || run.y[who][f] < 0)) {
      peak[who] = std::max(peak[who], -run.y[who][f]);
      ++f;
    }
    air_time[who] = static_cast<int32_t>(f - jump);
    EXPECT_EQ(run.x[who][f], run.x[who][jump]);
    // The back jump lands behind where it left, the forward one in front.
    const size_t jb = MoveStarts(run, who, "Mv_JumpBack")[0], jf = MoveStarts(run, who, "Mv_JumpFront")[0];
    EXPECT_LT((run.x[who][jf - 1] - run.x[who][jb - 1]) * forward, 0);
    EXPECT_GT((run.x[who].back() - run.x[who][jf - 1]) * forward, 0);
    EXPECT_EQ(run.moves[who].back(), "Mv_Neutral");
    EXPECT_EQ(run.y[who].back(), 0);
  }
  EXPECT_GT(peak[0], peak[1]);
  EXPECT_GT(air_time[0], air_time[1]);
}

// The heavy demo_b (player 2) on the attack against demo_a standing: its
// fire with the embers after it, the heavy kick, the sweep that knocks
// demo_a down, the throw and the jump kick, each landing with its own
// damage.
void ExpectHeavyAttacks(const MoveRun& run) {
  const auto lost = [&](size_t from, size_t frames) {
    const size_t to = std::min(from + frames, run.hp[0].size() - 1);
    return run.hp[0][from] - run.hp[0][to];
  };
  for (const char* move : {"Mv_Skill236B", "Mv_5C", "Mv_2C", "Mv_Throw", "Mv_JumpA"})
    ASSERT_EQ(MoveStarts(run, 1, move).size(), 1u) << move;
  for (const char* pattern : {"Fire", "HeavyKick", "Sweep", "JumpKick"}) EXPECT_TRUE(Shows(run, 1, pattern)) << pattern;
  // The fireball hits for its table's damage, two embers chasing it.
  const size_t fire = MoveStarts(run, 1, "Mv_Skill236B")[0];
  EXPECT_EQ(lost(fire, 70), 900);
  EXPECT_EQ(*std::max_element(run.embers.begin() + static_cast<std::ptrdiff_t>(fire), run.embers.end()), 2);
  EXPECT_EQ(lost(MoveStarts(run, 1, "Mv_5C")[0] - 1, 14), 1400);
  // The sweep knocks demo_a flat; it gets up again.
  EXPECT_EQ(lost(MoveStarts(run, 1, "Mv_2C")[0] - 1, 14), 1200);
  EXPECT_TRUE(Shows(run, 0, "KnockDown"));
  EXPECT_EQ(MoveStarts(run, 0, "Mv_WakeUp").size(), 1u);
  // The throw takes hold and lets go.
  EXPECT_EQ(MoveStarts(run, 0, "Mv_Bound_Capture").size(), 1u);
  EXPECT_EQ(lost(MoveStarts(run, 1, "Mv_JumpA")[0], 40), 800);
  EXPECT_EQ(run.moves[1].back(), "Mv_Neutral");
}

TEST(MoveListBattle, EachGroupOfMovesPlaysAndKeepsItsTrace) {
  const struct {
    const char* file;
    std::function<void(const MoveRun&)> expect;
  } cases[] = {
      {"moves_normals", ExpectNormals},
      {"moves_jump_attack", ExpectJumpAttack},
      {"moves_projectile", ExpectProjectile},
      {"moves_knock_down", ExpectKnockDown},
      {"moves_crouch_guard", ExpectCrouchGuard},
      {"moves_movement", ExpectMovement},
      {"moves_heavy", ExpectHeavyAttacks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const MoveRun run = RunMoves(std::string(c.file) + ".txt");
    c.expect(run);
    std::string got;
    for (const std::string& line : run.trace) got += line + "\n";
    const std::string golden = MoveDataPath(std::string(c.file) + "_trace.txt");
    if (std::getenv("BATTLE_WRITE_GOLDEN")) {
      std::ofstream(golden, std::ios::binary) << got;
      continue;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden file; write it with BATTLE_WRITE_GOLDEN=1";
    std::stringstream want;
    want << in.rdbuf();
    if (got == want.str()) continue;
    std::istringstream a(got), w(want.str());
    std::string line_got, line_want;
    while (std::getline(a, line_got) && std::getline(w, line_want)) {
      ASSERT_EQ(line_got, line_want) << "first differing frame";
    }
    FAIL() << "the run and the golden file differ in length";
  }
}

}  // namespace

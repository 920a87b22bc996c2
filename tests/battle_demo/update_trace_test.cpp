// The character update over a whole demo battle: both fighters' positions,
// patterns and moves on every frame of a 600-frame input file, against the
// trace recorded in tests/battle/data/update_trace.txt. Walking into the
// other fighter and into the wall, the spread limit, jumping and landing all
// show there. After a meant change of the update, rewrite the trace with
// BATTLE_WRITE_GOLDEN=1 build/dev/tests/battle_demo/battle_demo_tests
// --gtest_filter='*UpdateTrace*'.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

std::string TraceDataPath(const std::string& name) {
  return std::string(GAME_SOURCE_DIR) + "/tests/battle/data/" + name;
}

std::string TraceLine(int64_t frame) {
  std::ostringstream line;
  line << frame;
  for (const PLAYER_DATA* p : {&BtlState().PlayerData[0], &BtlState().PlayerData[1]}) {
    line << ' ' << p->pos_x << ' ' << p->pos_y << ' ' << p->anim.pattern << ':' << p->anim.frame << ' '
         << (p->move.name.empty() ? "-" : p->move.name) << ' ' << int{p->muki_req} << ' ' << p->sp_prio;
  }
  return line.str();
}

TEST(UpdateTrace, DemoBattleFollowsTheRecordedTrace) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(TraceDataPath("update_trace_inputs.txt"), &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  const int64_t frames = inputs.ScriptLength();
  ASSERT_EQ(frames, 600);
  std::vector<std::string> trace;
  bool landed_twice = false;
  int32_t landings = 0;
  for (int64_t f = 0; f < frames; ++f) {
    const int32_t before = BtlState().PlayerData[0].pos_y;
    b.Run(&inputs, f, f + 1);
    if (before < 0 && BtlState().PlayerData[0].pos_y == 0) ++landings;
    trace.push_back(TraceLine(f + 1));
  }
  landed_twice = landings == 2;
  EXPECT_TRUE(landed_twice) << landings;

  const std::string path = TraceDataPath("update_trace.txt");
  if (std::getenv("BATTLE_WRITE_GOLDEN") != nullptr) {
    std::ofstream out(path);
    out << "# frame, then per fighter: x y pattern:frame move wanted-facing draw-priority\n";
    for (const std::string& line : trace) out << line << '\n';
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  std::vector<std::string> golden;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') golden.push_back(line);
  }
  ASSERT_EQ(golden.size(), trace.size());
  for (size_t i = 0; i < trace.size(); ++i) ASSERT_EQ(trace[i], golden[i]) << "first difference at frame " << i + 1;
}

}  // namespace

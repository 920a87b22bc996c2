// A demo fighter whose move script raises an error halfway through a phase,
// in a whole demo battle: the error is reported once with the move and the
// phase, the fighter stays in its move and the battle goes on.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/objects/chara_data.h"
#include "battle/base/runner_input.h"
#include "core/main_script_vm.h"
#include "core/script_host.h"
#include "support/demo_battle.h"
#include "support/script_print_capture.h"
#include "squirrel/squirrel.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

std::string& g_script_output = test_support::CapturedScriptOutput();

const PLAYER_DATA* MainFighter(int32_t side) {
  for (const PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.object_no == 0 && p.side == side) return &p;
  }
  return nullptr;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ScriptErrorBattle, AFailingMoveIsReportedOnceAndTheFighterStaysInItWhileTheBattleGoesOn) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start());
  HSQUIRRELVM vm = BattleScript_GetVM()->GetVM();
  g_script_output.clear();
  const SQPRINTFUNCTION kept = sq_getprintfunc(vm);
  sq_setprintfunc(vm, test_support::CaptureScriptPrint);
  // The first fighter's neutral move (its entrance is over once the round's
  // call has let the fighters go) fails in the middle of its Update from now
  // on: after the stick was read, before the move could change.
  const std::string broken =
      "DEMO_A_MoveTable.Mv_Neutral.Update <- function() {"
      "  local stick = BMvTbl.GetMvName(); local nothing = null; nothing.field <- stick; };";
  ASSERT_TRUE(RunScriptBuffer(vm, broken.c_str(), static_cast<int32_t>(broken.size()), "broken move"));
  const PLAYER_DATA* a = MainFighter(0);
  const PLAYER_DATA* b = MainFighter(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const int32_t b_start = b->pos_x;
  const uint32_t steps = BtlProc_UnheldSteps();
  battle::FrameInput input;
  input.players[0].direction = 6;
  input.players[1].direction = 4;
  for (int32_t f = 0; f < 120; ++f) {
    battle.Step(input);
    ASSERT_EQ(a->move.name, "Mv_Neutral") << "frame " << f << ": the fighter stays in its move";
  }
  EXPECT_EQ(Occurrences(g_script_output, "Mv_Neutral.Update"), 1u) << g_script_output;
  EXPECT_EQ(BtlProc_UnheldSteps(), steps + 120) << "the battle went on";
  EXPECT_NE(BtlState().BtlRoundFlow.round_state, 0);
  EXPECT_NE(b->pos_x, b_start) << "the other fighter still walks";
  sq_setprintfunc(vm, kept);
}

}  // namespace

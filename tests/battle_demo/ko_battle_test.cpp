// A knock-out in a whole demo battle: the punches of the match's input file
// take the second fighter's life, its character-level "KoCheck" runs, its
// life stays at 0 while the winner goes on punching, and the round flow
// records the knock-out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/headless_hosts.h"
#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/objects/chara_data.h"
#include "battle/base/runner_input.h"
#include "battle/sound_request_key.h"
#include "battle/hit_pass.h"
#include "battle/std_call.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "support/demo_battle.h"
#include "squirrel/bind/sqrat.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

bool KoRun(const std::string& text) {
  HSQUIRRELVM vm = BattleScript_GetVM()->GetVM();
  return RunScriptBuffer(vm, text.c_str(), static_cast<int32_t>(text.size()), "ko test");
}

int32_t KoSlot(const char* name) {
  return GetSlotInt(Sqrat::RootTable(BattleScript_GetVM()->GetVM()), name, -1);
}

// Keeps the sounds the battle asks for.
class SoundRequests : public HeadlessPresenter {
 public:
  void PlaySe(const BtlSoundRequest& request) override { requests.push_back({request.list, request.number}); }
  std::vector<std::pair<int32_t, int32_t>> requests;
};

TEST(KoBattle, TheLosersKoCheckRunsAndItsLifeStaysAtZero) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start());
  SoundRequests sounds;
  test_support::UseHost(&battle::BtlHosts::presenter, &sounds);
  // Both fighters' knock-out query notes whose it was and how often it ran.
  ASSERT_TRUE(KoRun(
      "::ko_side <- -1; ::ko_calls <- 0;"
      "foreach (t in [DEMO_A_MoveTable, DEMO_B_MoveTable])"
      "  t.KoCheck <- function() { ::ko_side = BMvTbl.GetPlayerSide(); ::ko_calls += 1; return 1; };"));
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  int64_t f = 0;
  for (; f < inputs.ScriptLength() && !BtlRound_IsKoRegistered(); ++f) battle.Step(inputs.At(f));
  ASSERT_TRUE(BtlRound_IsKoRegistered()) << "no knock-out in " << f << " frames";
  EXPECT_EQ(KoSlot("ko_side"), 1);
  EXPECT_EQ(KoSlot("ko_calls"), 1);
  const PLAYER_DATA* loser = nullptr;
  for (const PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.object_no == 0 && p.side == 1) loser = &p;
  }
  ASSERT_NE(loser, nullptr);
  EXPECT_NE(loser->ko_state[0], 0);
  // The knock-out check of the hit plays the loser's cry, sound 99 of its
  // own list, once.
  int32_t cries = 0;
  for (const auto& [list, number] : sounds.requests) {
    if (list == loser->player_no && number == kKoCheckSound) ++cries;
  }
  EXPECT_EQ(cries, 1);
  for (int64_t end = f + 60; f < end && f < inputs.ScriptLength(); ++f) {
    battle.Step(inputs.At(f));
    ASSERT_EQ(loser->hp, 0) << "frame " << f;
  }
  EXPECT_EQ(KoSlot("ko_calls"), 1) << "a fighter already down is not asked again";
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
}

// The hit resolution's KO check only queues the cry: it plays in the
// standard-call pass after the hits, not from inside them; a paused battle
// keeps it waiting, it plays once, and a state image taken in between
// brings it back (a rollback over that frame must play it again).
TEST(KoBattle, TheKoCheckQueuesTheCryForTheStandardCallPass) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start());
  SoundRequests sounds;
  test_support::UseHost(&battle::BtlHosts::presenter, &sounds);
  PLAYER_DATA* loser = nullptr;
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.object_no == 0 && p.side == 1) loser = &p;
  }
  ASSERT_NE(loser, nullptr);
  const auto cries = [&] {
    int32_t n = 0;
    for (const auto& [list, number] : sounds.requests) {
      if (list == loser->player_no && number == kKoCheckSound) ++n;
    }
    return n;
  };
  loser->hp = -5;
  EXPECT_EQ(Chara_RunKoCheck(loser, 1), 1);
  EXPECT_EQ(loser->hp, 0);
  EXPECT_EQ(cries(), 0) << "the check itself plays nothing";
  EXPECT_EQ(loser->ko_cry_queued, 1);
  const std::vector<uint8_t> queued = battle.Save();

  BtlState().BtlHoldWords.pause_state = 1;
  Btl_RunPlayerStdCalls();
  EXPECT_EQ(cries(), 0) << "a paused battle keeps the cry waiting";
  BtlState().BtlHoldWords.pause_state = 0;
  Btl_RunPlayerStdCalls();
  Btl_RunPlayerStdCalls();
  EXPECT_EQ(cries(), 1);
  EXPECT_EQ(loser->ko_cry_queued, 0);

  ASSERT_TRUE(battle.Load(queued));
  EXPECT_EQ(loser->ko_cry_queued, 1);
  Btl_RunPlayerStdCalls();
  EXPECT_EQ(cries(), 2);
  // The script's own KO check (ForceKO) never queues one.
  loser->hp = -1;
  loser->ko_state[0] = 0;
  Chara_RunKoCheck(loser, 0);
  EXPECT_EQ(loser->ko_cry_queued, 0);
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
}

// A fighter's frame calls wait out a held battle (here the tutorial's
// hold) and run in the first free frame, once.
TEST(KoBattle, AHeldBattleKeepsAFightersFrameCallsForTheFirstFreeFrame) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start());
  PLAYER_DATA* fighter = nullptr;
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.object_no == 0 && p.side == 0) fighter = &p;
  }
  ASSERT_NE(fighter, nullptr);
  ASSERT_NE(fighter->CurrentFrame(), nullptr);
  fighter->work_byte_6 = 1;
  BtlState().BtlHoldWords.tutorial_hold = 1;
  Btl_RunPlayerStdCalls();
  EXPECT_EQ(fighter->work_byte_6, 1) << "held: the calls wait";
  BtlState().BtlHoldWords.tutorial_hold = 0;
  Btl_RunPlayerStdCalls();
  EXPECT_EQ(fighter->work_byte_6, 0) << "free: they ran";
}

// The knocked-out fighter lies where it fell through the KO call and the
// winner's banner: it stood up in neutral half a second after the knock-out
// when its lying pose ended its pattern.
TEST(KoBattle, TheLoserStaysDownThroughTheBanner) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start());
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  const PLAYER_DATA* loser = nullptr;
  for (const PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.object_no == 0 && p.side == 1) loser = &p;
  }
  ASSERT_NE(loser, nullptr);
  int64_t f = 0;
  for (; f < inputs.ScriptLength() && loser->move.name != "Mv_Ko"; ++f) battle.Step(inputs.At(f));
  ASSERT_EQ(loser->move.name, "Mv_Ko") << "no knock-out in " << f << " frames";
  const int32_t down = loser->anim.pattern;
  // Longer than the KO call and the winner's pose.
  for (int64_t end = f + 150; f < end && f < inputs.ScriptLength(); ++f) {
    battle.Step(inputs.At(f));
    ASSERT_EQ(loser->move.name, "Mv_Ko") << "frame " << f;
    ASSERT_EQ(loser->anim.pattern, down) << "frame " << f;
  }
}

}  // namespace

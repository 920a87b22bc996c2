// A combo in a whole demo battle: player 1's punches land on player 2 while
// it still reels, each adding to player 1's combo; once player 2 stands
// again the combo ends, its counter finishes and fades, and the side keeps
// the combo as its best. The inputs are the battle view's combo inputs.
#include <gtest/gtest.h>

#include <string>

#include "battle/objects/chara_data.h"
#include "battle/hits/combo_disp.h"
#include "battle/hits/combo_state.h"
#include "battle/battle_setup.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

TEST(ComboBattle, PunchComboEndsOnceTheVictimStandsAndItsCounterFades) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle_view/data/combo_inputs.txt", &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  const ComboRecord& combo = Btl_GetComboRecord(0);
  const CBtlComboDisp& shown = BtlState().BtlComboDisp[0];
  int32_t most_hits = 0;
  int64_t ended_at = -1, idle_at = -1;
  bool was_running = false;
  // The input file and then neutral frames until the counter is gone.
  for (int64_t f = 0; f < inputs.ScriptLength() + 200 && idle_at < 0; ++f) {
    b.Step(inputs.At(f));
    most_hits = std::max(most_hits, combo.hits);
    if (combo.running != 0) was_running = true;
    if (was_running && combo.running == 0 && ended_at < 0) {
      ended_at = f;
      // The victim is free: back in its own moves with no bound record.
      EXPECT_EQ(BtlState().PlayerData[1].guard_rec.words[CHARA_STATUS_REC::kBoundKind], 0) << "frame " << f;
      EXPECT_EQ(shown.state, kComboFinished) << "frame " << f;
    }
    if (ended_at >= 0 && shown.state == kComboIdle) idle_at = f;
  }
  EXPECT_GE(most_hits, 3);
  ASSERT_GE(ended_at, 0) << "the combo never ended";
  ASSERT_GE(idle_at, 0) << "the counter never went away";
  // 40 finished frames, then a 24-frame fade.
  EXPECT_NEAR(static_cast<double>(idle_at - ended_at), 64.0, 2.0);
  EXPECT_EQ(combo.ended, 1);
  EXPECT_EQ(BtlState().BtlPcInfo[0].best_combo_hits, most_hits);
  EXPECT_GT(BtlState().BtlPcInfo[0].best_combo_damage, 0);
  EXPECT_EQ(Btl_GetComboRecord(1).hits, 0) << "player 2 never hit";
  // Each punch is a command of its own: the combo lists them as its moves,
  // the last one first.
  EXPECT_GE(combo.recent_counter, 2);
  EXPECT_LE(combo.recent_counter, most_hits);
  EXPECT_NE(combo.recent[0], 0);
  EXPECT_NE(combo.recent[0], combo.recent[1]);
}

}  // namespace

// The demo power-up in a whole battle: player 1 walks in, powers up (D),
// and punches player 2, who guards. The power-up mends 500 life and, for
// 120 frames, makes a guarded punch take half the punch's damage instead of
// the chip; the override travels in the battle state image. The same
// battle without the power-up is the yardstick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

constexpr int32_t kPowerUpStartLife = 6000;

// Frames, player 1, player 2 (player 2 faces left: 6 holds back).
std::string PowerUpInputs(bool power_up) {
  return std::string("20 5 5\n75 6 5\n") + (power_up ? "1 5D 5\n" : "1 5 5\n") +
         "66 5 5\n1 5A 6\n12 5 6\n60 5 5\n";
}

struct PowerUpRun {
  std::vector<int32_t> hp[2], hp_source[2];
  std::vector<std::string> moves[2];
  std::vector<int32_t> override_time;  // player 1's source-damage override
  int32_t override_value = 0;          // at the power-up
  int64_t power_up = -1;  // the frame player 1's power-up began
  bool image_replays = false;
};

PowerUpRun RunPowerUp(bool power_up) {
  PowerUpRun run;
  DemoBattle b;
  EXPECT_TRUE(b.Start());
  BtlState().PlayerData[0].hp = BtlState().PlayerData[0].hp_source = kPowerUpStartLife;
  battle::InputScript script;
  std::string error;
  EXPECT_TRUE(script.Parse(PowerUpInputs(power_up), &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  for (int64_t f = 0; f < inputs.ScriptLength(); ++f) {
    b.Step(inputs.At(f));
    for (int i = 0; i < 2; ++i) {
      run.hp[i].push_back(BtlState().PlayerData[i].hp);
      run.hp_source[i].push_back(BtlState().PlayerData[i].hp_source);
      run.moves[i].push_back(BtlState().PlayerData[i].move.name);
    }
    run.override_time.push_back(BtlState().PlayerData[0].hp_source_dam_mode.time);
    if (run.power_up < 0 && run.moves[0].back() == "Mv_PowerUp") {
      run.power_up = f;
      run.override_value = BtlState().PlayerData[0].hp_source_dam_mode.value;
      // The override runs on through a reload: ten frames straight and ten
      // again from the image give the same battle.
      const std::vector<uint8_t> saved = b.Save();
      b.Run(&inputs, f + 1, f + 11);
      const std::vector<uint8_t> straight = b.Save();
      EXPECT_TRUE(b.Load(saved));
      b.Run(&inputs, f + 1, f + 11);
      run.image_replays = straight == b.Save();
      EXPECT_TRUE(b.Load(saved));
    }
  }
  return run;
}

int64_t FirstGuard(const PowerUpRun& run) {
  for (size_t f = 0; f < run.moves[1].size(); ++f)
    if (run.moves[1][f] == "Mv_Guard") return static_cast<int64_t>(f);
  return -1;
}

TEST(PowerUpBattle, MendsLifeAndMakesAGuardedPunchCostHalfItsDamage) {
  const PowerUpRun with = RunPowerUp(true);
  const PowerUpRun without = RunPowerUp(false);
  ASSERT_GE(with.power_up, 0) << "player 1 never powered up";
  const size_t p = static_cast<size_t>(with.power_up);
  EXPECT_EQ(with.hp[0][p], kPowerUpStartLife + 500);
  EXPECT_EQ(with.hp_source[0][p], kPowerUpStartLife + 500);
  EXPECT_EQ(without.hp[0][p], kPowerUpStartLife);
  EXPECT_TRUE(with.image_replays);
  EXPECT_EQ(with.override_value, 50);
  EXPECT_GE(with.override_time[p], 119);
  EXPECT_EQ(with.override_time.back(), 0) << "the override ends with its time";

  // Both punches (1000 damage) are guarded: without the power-up the guard
  // loses the chip, an eighth; after it, half the damage. Either way the
  // guard's recoverable life stays where it was.
  const int64_t guard_with = FirstGuard(with), guard_without = FirstGuard(without);
  ASSERT_GE(guard_with, 0);
  ASSERT_GE(guard_without, 0);
  const size_t gw = static_cast<size_t>(guard_with), go = static_cast<size_t>(guard_without);
  EXPECT_EQ(without.hp[1][go], 10000 - 125);
  EXPECT_EQ(with.hp[1][gw], 10000 - 500);
  EXPECT_EQ(with.hp_source[1][gw], 10000);
}

}  // namespace

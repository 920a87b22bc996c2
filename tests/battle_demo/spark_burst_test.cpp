// Effect objects in a whole demo battle: the demo fighter's burst (B, C and D
// held) fires 3,000 sparks from one script loop. The pool takes the first
// 2,000, the rest get empty handles; the sparks fly, fall and end, and the
// battle saves, reloads and replays them like any other state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/objects/chara_data.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

using battle::BattleInputs;
using battle::FrameInput;
using battle::InputScript;

int32_t LiveEffects() {
  int32_t n = 0;
  for (const PL_EFFECT& e : BtlState().PlEffect) n += e.exist != 0 ? 1 : 0;
  return n;
}

BattleInputs Inputs(const char* text) {
  InputScript script;
  std::string error;
  EXPECT_TRUE(script.Parse(text, &error)) << error;
  return BattleInputs::FromScript(std::move(script));
}

// The save that hashes as it writes (the rollback session's and the
// runner's) gives the plain save's bytes and the checksum of all of them.
void ExpectTheSummedSaveIsTheSaveAndItsChecksum() {
  for (bool network : {false, true}) {
    std::vector<uint8_t> plain(kBtlStateBufferSize), summed(kBtlStateBufferSize, 0xA5);
    const size_t size = BtlState_Save(network, plain.data(), plain.size());
    uint64_t sum = 0;
    ASSERT_EQ(BtlState_SaveAndChecksum(network, summed.data(), summed.size(), &sum), size) << network;
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(size), summed.begin()));
    EXPECT_EQ(sum, BtlState_Checksum(plain.data(), size)) << network;
  }
}

// Player 1 bursts at frame 10, holds the buttons, lets go and bursts again
// while its sparks still fill the pool, then both stand.
constexpr const char* kBurstTwice =
    "10 5 5\n"
    "4 5BCD 5\n"
    "3 5 5\n"
    "2 5BCD 5\n"
    "120 5 5\n";

TEST(SparkBurst, ThePoolFillsFurtherSparksGetNothingAndAllEnd) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = Inputs(kBurstTwice);
  const PLAYER_DATA* p1 = &BtlState().PlayerData[0];
  b.Run(&inputs, 0, 10);
  EXPECT_EQ(LiveEffects(), 0);
  ExpectTheSummedSaveIsTheSaveAndItsChecksum();
  // Frame by frame: the pool fills at the first burst and never holds more;
  // the second burst comes while it is still full.
  int32_t bursts = 0;
  int64_t filled_at = -1;
  std::string last_move = p1->move.name;
  for (int64_t f = 10; f < 30; ++f) {
    b.Run(&inputs, f, f + 1);
    if (p1->move.name == "Mv_Burst" && last_move != "Mv_Burst") {
      ++bursts;
      if (bursts == 2) {
        EXPECT_EQ(LiveEffects(), kPlEffectCount) << "the second burst at frame " << f;
      }
    }
    last_move = p1->move.name;
    if (filled_at < 0 && LiveEffects() == kPlEffectCount) filled_at = f;
    ASSERT_LE(LiveEffects(), kPlEffectCount);
  }
  EXPECT_EQ(bursts, 2);
  ASSERT_GE(filled_at, 10);
  EXPECT_EQ(BtlState().EffectList.count, kPlEffectCount);
  EXPECT_EQ(p1->my_object_count, kPlEffectCount);
  // The sparks run their own move from the fighter's move table.
  EXPECT_EQ(BtlState().PlEffect[0].move.name, "Mv_Spark");
  EXPECT_LT(BtlState().PlEffect[0].pos_y, -60 * 128);
  // Every spark falls back to the ground and ends: the pool, the effect
  // list and the fighter's list of owned objects are empty again.
  b.Run(&inputs, 30, inputs.ScriptLength());
  EXPECT_EQ(LiveEffects(), 0);
  EXPECT_EQ(BtlState().EffectList.count, 0);
  EXPECT_EQ(p1->my_object_count, 0);
  EXPECT_LE(p1->my_objects.size(), static_cast<size_t>(kPlEffectCount));
}

// Mid-flight, a full pool saves, runs on, reloads and replays the same.
TEST(SparkBurst, AFullPoolReplaysAfterALoad) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = Inputs(kBurstTwice);
  b.Run(&inputs, 0, 16);
  ASSERT_EQ(LiveEffects(), kPlEffectCount);
  const std::vector<uint8_t> saved = b.Save();
  ASSERT_FALSE(saved.empty());
  // The rollback session's save hashes the megabytes of the pool as it
  // writes them.
  ExpectTheSummedSaveIsTheSaveAndItsChecksum();
  const std::vector<uint64_t> first = b.Run(&inputs, 16, 40);
  const int32_t live_first = LiveEffects();
  // Let the sparks change and end, then go back.
  b.Run(&inputs, 40, 80);
  ASSERT_TRUE(b.Load(saved));
  EXPECT_EQ(LiveEffects(), kPlEffectCount);
  EXPECT_EQ(b.Run(&inputs, 16, 40), first);
  EXPECT_EQ(LiveEffects(), live_first);
}

}  // namespace

// A paused demo battle goes on, once resumed, exactly as the battle that
// was never paused: the pause holds simulated time still, and nothing of it
// is left in the battle state afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_mode.h"
#include "battle/battle_words.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"

using namespace battle;

namespace {

using battle::FrameInput;

constexpr int64_t kPauseRunFrames = 200;

FrameInput WithPause(FrameInput input) {
  input.players[0].buttons |= battle::kRunnerButtonPause;
  return input;
}

TEST(BattlePause, ResumedBattleGoesOnFrameForFrameAsTheUnpausedOne) {
  battle::BattleInputs seeded = battle::BattleInputs::FromSeed(5150);
  std::vector<FrameInput> inputs;
  for (int64_t f = 0; f < kPauseRunFrames; ++f) inputs.push_back(seeded.At(f));
  std::vector<std::vector<uint8_t>> straight;
  {
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    for (const FrameInput& in : inputs) {
      b.Step(in);
      straight.push_back(b.Save());
    }
  }
  struct Case {
    int64_t at;    // the simulated frame the pause comes before
    int64_t held;  // paused frames between the two presses (a release)
  };
  for (const Case& c : {Case{0, 2}, Case{41, 1}, Case{97, 45}, Case{kPauseRunFrames - 1, 3}}) {
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    std::vector<std::vector<uint8_t>> simulated;
    auto step = [&](const FrameInput& in) {
      b.Step(in);
      if (Btl_GetHoldKind() == 0) simulated.push_back(b.Save());
    };
    for (int64_t f = 0; f < c.at; ++f) step(inputs[static_cast<size_t>(f)]);
    // While paused the players keep holding what they held before it.
    const FrameInput before = c.at > 0 ? inputs[static_cast<size_t>(c.at - 1)] : FrameInput{};
    step(WithPause(before));
    ASSERT_EQ(Btl_GetHoldKind(), 100) << "pause at " << c.at;
    for (int64_t i = 0; i < c.held; ++i) step(before);
    ASSERT_EQ(Btl_GetHoldKind(), 100) << "still paused at " << c.at;
    // The resuming press is the last paused frame.
    step(WithPause(before));
    for (int64_t f = c.at; f < kPauseRunFrames; ++f) {
      step(inputs[static_cast<size_t>(f)]);
      ASSERT_EQ(Btl_GetHoldKind(), 0) << "resumed at " << c.at;
    }
    ASSERT_EQ(simulated.size(), straight.size()) << "pause at " << c.at;
    for (size_t f = 0; f < straight.size(); ++f) {
      ASSERT_EQ(FirstDifferingBlock(straight[f], simulated[f]), "none")
          << "pause at " << c.at << " for " << c.held << ": first mismatch at simulated frame " << f + 1;
    }
  }
}

}  // namespace

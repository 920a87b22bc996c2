// What a test of battles in records of their own starts from: the battle
// data the shell's start-up loads once for every battle of the process
// (the battle tables, the battle VM with its scripts and the CPU's script
// calls), and a run's pad input read through the pads once and handed to
// the battles as values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/base/runner_input.h"
#include "battle/records/frame_input.h"

// A fixture that loads the battle data before each test and lets it go
// after (the data root back to none).
class BattleDataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// `count` frames of the inputs as the pads read them (the pads are reset
// before and after).
std::vector<battle::BtlFrameInput> PadFrames(battle::BattleInputs inputs, int64_t count);

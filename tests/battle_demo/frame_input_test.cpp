// The frame's input as a value: the battle reads what it is handed, never the
// pads, and the pads' reading gives the battle what their settings say.
#include "battle/records/frame_input.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "battle/chara_input.h"
#include "battle/base/runner_input.h"
#include "battle_view/battle_pads.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "battle/battle_state.h"

namespace {

using battle::BtlFrameInput;

class FrameInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    battle_view::StopFeedingInput();
    input::ResetPadInputState();
    for (int32_t pad = 0; pad < input::kPadCount; ++pad) input::GetPadConfig(pad).ResetToDefaults();
    battle::BtlState().BattleInput = battle::BattleInputState{};
    battle::Btl_SetFrameInput(BtlFrameInput{});
  }
  static battle::FrameInput Held(uint8_t dir0, uint8_t buttons0) {
    battle::FrameInput f;
    f.players[0].direction = dir0;
    f.players[0].buttons = buttons0;
    return f;
  }
  // Side 0's word as the fighters get it from what the battle was handed.
  static uint32_t SideWord() {
    battle::Input_PackSides(0);
    uint32_t word = 0;
    battle::Input_ReadSide(&word, 0, false);
    return word;
  }
};

// The pads hold a direction and a button; the battle handed a frame of no
// input reads none, and only the frame read from the pads carries them.
TEST_F(FrameInputTest, TheBattleReadsTheHandedInValueNotThePads) {
  battle_view::FeedFrameInput(Held(6, battle::kRunnerButtonA));
  input::UpdatePadInputsStep(1);
  battle::Btl_SetFrameInput(BtlFrameInput{});
  EXPECT_EQ(SideWord(), 0u);
  battle::Btl_SetFrameInput(battle_view::ReadBattlePads());
  EXPECT_EQ(SideWord(), 6u << 24 | battle::kRunnerButtonA);
  // The value outlives the pads: they let go, the handed frame still holds.
  battle_view::StopFeedingInput();
  input::UpdatePadInputsStep(1);
  EXPECT_EQ(SideWord(), 6u << 24 | battle::kRunnerButtonA);
}

// The attack bits the value gives each pad button are the pad layer's own
// answer for the same buttons, under each pad's settings and the system's.
TEST_F(FrameInputTest, AttackBitsFollowEveryPadsButtonSettings) {
  struct Case {
    int32_t entry;
    int32_t button;
  };
  // A moved to button 5, C to button 0 (where A was), the A+B entry on 7, an
  // entry on a button past the pad's, the restart entry (not a battle one)
  // on button 1.
  const Case cases[] = {{0, 5}, {2, 0}, {4, 7}, {3, 40}, {9, 1}};
  for (const Case& c : cases) input::GetPadConfig(1).SetAssignment(c.entry, c.button);
  input::GetSystemPadConfig().SetAssignment(1, 6);
  const BtlFrameInput frame = battle_view::ReadBattlePads();
  for (int32_t pad = -1; pad < input::kPadCount; ++pad) {
    const input::CPadConfigSys& config = pad < 0 ? input::GetSystemPadConfig() : input::GetPadConfig(pad);
    for (uint32_t held = 0; held < 256; ++held) {
      uint8_t buttons[battle::kFramePadButtons] = {};
      for (int32_t b = 0; b < 8; ++b) buttons[b] = (held >> b) & 1u ? input::kPadHeld : 0;
      ASSERT_EQ(battle::FrameInput_HeldAttackBits(frame, pad, buttons), config.GetHeldButtons(buttons))
          << "pad " << pad << " held " << held;
    }
  }
  input::GetSystemPadConfig().ResetToDefaults();
}

}  // namespace

// The frame's input as a value: the battle reads what it is handed, never the
// pads, and the pads' reading gives the battle what their settings say.
#include "battle/records/frame_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "battle/input/chara_input.h"
#include "battle/net_battle.h"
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
    battle::Input_PackSides(battle::BtlState(), 0);
    uint32_t word = 0;
    battle::Input_ReadSide(battle::BtlState(), &word, 0, false);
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

// A rollback session hands the battle the input both sides' words make
// (each side's direction, attacks, start and function buttons, keyboard
// keys), and the battle fills its sides' lines from it as from the pads
// themselves: a battle played on pads with the settings they come with is
// the same battle straight and under a session, byte for byte.
TEST_F(FrameInputTest, TheSessionsWordsFillTheSidesLinesAsThePadsDo) {
  using battle::kRunnerButtonA, battle::kRunnerButtonB, battle::kRunnerButtonC, battle::kRunnerButtonD;
  const uint8_t kPresses[] = {0,
                              kRunnerButtonA,
                              kRunnerButtonB | kRunnerButtonD,
                              kRunnerButtonA | kRunnerButtonB | kRunnerButtonC | kRunnerButtonD,
                              battle::kRunnerButtonPause,
                              battle::kRunnerButtonFn1,
                              battle::kRunnerButtonFn2 | kRunnerButtonC};
  for (const uint8_t direction : {1, 5, 6, 9}) {
    for (const uint8_t press : kPresses) {
      battle::FrameInput f = Held(direction, press);
      f.players[1].direction = static_cast<uint8_t>(10 - direction);
      f.players[1].buttons = static_cast<uint8_t>(press >> 1);
      battle_view::FeedFrameInput(f);
      input::UpdatePadInputsStep(1);
      const BtlFrameInput pads = battle_view::ReadBattlePads();
      uint8_t words[battle::kNetBattleInputSize * 2];
      for (int32_t side = 0; side < 2; ++side) battle::NetBattle_PackSide(pads, side, words + side * battle::kNetBattleInputSize);
      const BtlFrameInput session = battle::NetBattle_FrameInput(words);
      battle::SideInputLine lines[2][2];
      uint32_t read[2][2] = {};
      for (int32_t way = 0; way < 2; ++way) {
        battle::BtlState().BattleInput = battle::BattleInputState{};
        for (battle::SideInputLine& line : battle::BtlState().SideLines) line = battle::SideInputLine{};
        battle::Btl_SetFrameInput(way == 0 ? pads : session);
        battle::Input_PackSides(battle::BtlState(), 0);
        for (int32_t side = 0; side < 2; ++side) {
          lines[way][side] = battle::BtlState().SideLines[side];
          battle::Input_ReadSide(battle::BtlState(), &read[way][side], side, false);
        }
      }
      for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(std::memcmp(&lines[0][side], &lines[1][side], sizeof lines[0][side]), 0)
            << "side " << side << ", direction " << int{direction} << ", buttons " << int{press};
        EXPECT_EQ(read[0][side], read[1][side]) << "side " << side << ", buttons " << int{press};
        EXPECT_EQ(session.players[side].function_buttons, pads.players[side].function_buttons);
      }
    }
  }
}

// A peer's words are read as what they can be: a direction outside the
// numpad is none, the keyboard's attack bits are the four attacks.
TEST_F(FrameInputTest, APeersWordsAreBounded) {
  uint8_t words[battle::kNetBattleInputSize * 2] = {};
  battle::NetBattle_PackInput(200, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, words);
  battle::NetBattle_PackInput(7, 0, 0, 0, words + battle::kNetBattleInputSize);
  words[battle::kNetKeyDirectionByte] = 77;
  words[battle::kNetKeyButtonsByte] = 0xFF;
  words[battle::kNetBattleInputSize + battle::kNetKeyDirectionByte] = 3;
  const BtlFrameInput f = battle::NetBattle_FrameInput(words);
  EXPECT_EQ(f.players[0].fighter.direction, 0);
  EXPECT_EQ(f.key_direction[0], 0);
  EXPECT_EQ(f.key_buttons[0], 0xF);
  EXPECT_EQ(f.players[0].function_buttons, 3);
  EXPECT_EQ(f.players[1].fighter.direction, 7);
  EXPECT_EQ(f.key_direction[1], 3);
  // Only the attacks, start and the function buttons are held.
  for (int32_t b = 0; b < battle::kFramePadButtons; ++b) {
    const bool held = b < 4 || b == battle::kFrameStartButton || b == battle::kFrameFn1Button || b == battle::kFrameFn2Button;
    EXPECT_EQ(f.players[0].fighter.buttons[b] != 0, held) << "button " << b;
  }
  for (int32_t side = 0; side < 2; ++side) EXPECT_EQ(f.players[side].pad, side);
}

}  // namespace

// Shared set-up of the input tests: every pad input, lock, table and battle
// input word back to its first state, a keyboard without any window, and
// keys pressed by virtual-key code.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "battle/battle_state.h"
#include "battle/input/chara_input.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    battle::ResetCharaInputState(battle::BtlState());
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    vrk::InputDeviceManager::Instance().CreateMouse();
    vrk::InputDeviceManager::Instance().SetOverlayActive(false);
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
  }
  // Leaves no key held and no pad or battle input state behind: tests of
  // other suites share the process and read the same devices.
  void TearDown() override {
    if (auto* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard()) {
      uint8_t none[256] = {};
      keyboard->SetState(1, none);
    }
    input::ResetPadInputState();
    battle::ResetCharaInputState(battle::BtlState());
    input::ResetKeyboardContext();
  }

  // One frame with exactly these keys down: the keyboard snapshot, then the
  // pad step.
  static void Frame(std::initializer_list<int> keys) {
    uint8_t bytes[256] = {};
    for (int k : keys) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
  }

  static constexpr int kUp = 0x26, kRight = 0x27, kDown = 0x28, kLeft = 0x25;
  static constexpr int kKeyA = 'Z', kKeyB = 'X', kKeyC = 'C', kKeyD = 'V';
};

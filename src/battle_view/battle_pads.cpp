#include "battle_view/battle_pads.h"

#include <cstring>

#include "input/keyboard_key_states.h"
#include "input/pad_config.h"
#include "input/pad_input.h"

namespace battle_view {

namespace {

// The entry of a pad's button settings that holds the training's reset.
constexpr int32_t kResetButtonEntry = 9;
// The entries of the training's function buttons FN1 and FN2.
constexpr int32_t kFunctionButtonEntries[2] = {10, 11};
// The bits the keyboard's battle keys FN1 and FN2 (its keys 14 and 15) give
// in its button mask.
constexpr int32_t kKeyboardFn1Bit = 32, kKeyboardFn2Bit = 64;

// A function button's pad button: the pad's own setting, else the one the
// button table gives it.
int32_t FunctionPadButton(int32_t pad, int32_t which) {
  const int32_t entry = kFunctionButtonEntries[which];
  const int32_t b = input::GetPadConfig(pad).Assignment(entry);
  if (b >= 0 && b < input::kPadButtons) return b;
  return input::GetLogicalButton(entry).default_button;
}

void CopyRead(const input::CPadSnapshot& snap, bool readable, battle::BtlPadRead* out) {
  out->readable = readable;
  out->direction = snap.Direction();
  static_assert(sizeof out->buttons == sizeof snap.buttons);
  std::memcpy(out->buttons, snap.buttons, sizeof out->buttons);
}

// The attack bits each pad button carries under one configuration: the
// battle entries among the queried ones (the pad layer's held-buttons rule).
void AttackBits(const input::CPadConfigSys& config, int32_t out[battle::kFramePadButtons]) {
  for (int32_t b = 0; b < battle::kFramePadButtons; ++b) out[b] = 0;
  for (int32_t entry = 0; entry < input::kQueriedButtons; ++entry) {
    const input::LogicalButtonEntry& logical = input::GetLogicalButton(entry);
    const int32_t button = config.Assignment(entry);
    if (logical.system_flag != 0 || button < 0 || button >= battle::kFramePadButtons) continue;
    out[button] |= logical.bits;
  }
}

}  // namespace

battle::BtlPlayerInput ReadBattlePlayer(int32_t side) {
  battle::BtlPlayerInput player;
  player.pad = input::GetPlayerPad(side);
  input::CPadSnapshot snap;
  const bool fighter = snap.ReadNetPad(side);
  CopyRead(snap, fighter, &player.fighter);
  const bool menu = snap.ReadPlayerPad(side, 0);
  CopyRead(snap, menu, &player.menu);
  player.reset_button = input::GetPadConfig(player.pad).GetButton(kResetButtonEntry);
  // The menu's read holds the keyboard player's menu keys as well.
  for (int32_t which = 0; which < 2 && menu; ++which) {
    const int32_t b = FunctionPadButton(player.pad, which);
    if (b >= 0 && b < battle::kFramePadButtons && (player.menu.buttons[b] & battle::kFrameButtonHeld) != 0) {
      player.function_buttons |= static_cast<uint8_t>(1u << which);
    }
  }
  // The first two pads' keyboard players have battle keys of their own for
  // FN1 and FN2: held, they are the function buttons as the pad's are.
  if (player.pad == 0 || player.pad == 1) {
    const int32_t keys = input::GetKeyBlockButtons(input::KeyboardKeyStates(), player.pad);
    if ((keys & kKeyboardFn1Bit) != 0) player.function_buttons |= 1u;
    if ((keys & kKeyboardFn2Bit) != 0) player.function_buttons |= 2u;
  }
  return player;
}

battle::BtlFrameInput ReadBattlePads() {
  battle::BtlFrameInput frame;
  for (int32_t side = 0; side < 2; ++side) frame.players[side] = ReadBattlePlayer(side);
  for (int32_t pad = 0; pad < battle::kFramePadSlots; ++pad) AttackBits(input::GetPadConfig(pad), frame.attack_bits[pad]);
  AttackBits(input::GetSystemPadConfig(), frame.system_attack_bits);
  for (int32_t pad = 0; pad < 2; ++pad) {
    frame.key_direction[pad] = input::GetKeyboardDirection(pad);
    frame.key_buttons[pad] = input::GetKeyBlockButtons(input::KeyboardKeyStates(), pad);
  }
  return frame;
}

void FeedFrameInput(const battle::FrameInput& frame) {
  for (int32_t side = 0; side < 2; ++side) {
    int32_t pad = input::GetPlayerPad(side);
    if (pad < 0) {
      pad = side;
      input::SetPlayerPad(side, pad);
    }
    // The pad button that carries each attack under this pad's settings.
    uint32_t pad_buttons = 0;
    for (int32_t b = 0; b < 4; ++b) {
      if (!(frame.players[side].buttons & (1u << b))) continue;
      int32_t button = input::GetPadConfig(pad).GetButton(b);
      if (button < 0) button = input::GetLogicalButton(b).default_button;
      if (button >= 0 && button < input::kPadButtons) pad_buttons |= 1u << button;
    }
    if (frame.players[side].buttons & battle::kRunnerButtonPause) pad_buttons |= 1u << input::kPadStart;
    const uint8_t function_bits[2] = {battle::kRunnerButtonFn1, battle::kRunnerButtonFn2};
    for (int32_t which = 0; which < 2; ++which) {
      const int32_t button = FunctionPadButton(pad, which);
      if ((frame.players[side].buttons & function_bits[which]) != 0 && button >= 0 && button < input::kPadButtons) {
        pad_buttons |= 1u << button;
      }
    }
    input::SetScriptedPad(pad, frame.players[side].direction, pad_buttons);
  }
}

void StopFeedingInput() { input::ClearScriptedPads(); }

}  // namespace battle_view

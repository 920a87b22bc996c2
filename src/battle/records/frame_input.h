// Public header of src/battle/records (namespace battle).
// The players' input for one battle frame, as a value: what the battle reads
// of the pads, the keyboard players' keys and the pads' button settings. The
// simulation never asks the pad layer; whoever drives the battle reads the
// pads (battle_view/battle_pads.h), a test fills one in, and the rollback
// session turns the peers' words into the same value (battle/net_battle.h). So a
// frame's input is a thing that can be kept, compared and handed in again,
// and two battles in one process each read their own.
//
// The value a run hands in lasts until the next one: the steps a run repeats
// within one game frame (fast forward) read the same frame's input, as they
// read the same pads before.
#pragma once

#include <cstdint>

namespace battle {

struct BtlRecordsState;

inline constexpr int32_t kFramePadButtons = 32;
inline constexpr int32_t kFramePadSlots = 4;
// Button flag bytes, as the pad layer keeps them.
inline constexpr uint8_t kFrameButtonHeld = 1, kFrameButtonPushed = 2;
// The pad button of the start (pause) button.
inline constexpr int32_t kFrameStartButton = 8;
// The pad buttons of the training's function buttons FN1 and FN2 under the
// settings pads come with.
inline constexpr int32_t kFrameFn1Button = 11, kFrameFn2Button = 10;

// One pad as read for the frame: whether it could be read at all (a pad is
// there and no input lock is up over the battle), its numpad direction (0
// when it could not) and its 32 button flag bytes.
struct BtlPadRead {
  bool readable = false;
  uint8_t direction = 0;
  uint8_t buttons[kFramePadButtons] = {};
};

// One player's side.
struct BtlPlayerInput {
  // The player's pad slot (0 to 3; -1: the player has none).
  int32_t pad = -1;
  // The pad as the fighters read it: the pads alone, no key repeat.
  BtlPadRead fighter;
  // The pad as the pause and the training keys read it: the keyboard
  // player's keys too, with key repeat on the direction.
  BtlPadRead menu;
  // The pad button the player's settings give the training's reset (-1
  // none).
  int32_t reset_button = -1;
  // The training's function buttons held (bit 0 FN1, bit 1 FN2), the
  // keyboard's keys for them included: the training's shortcuts read them
  // as they read the rest of the frame's input, so a re-simulated frame
  // sees the presses its live step saw.
  uint8_t function_buttons = 0;
};

struct BtlFrameInput {
  BtlPlayerInput players[2];
  // The attack bits (A 1, B 2, C 4, D 8) each pad button carries under each
  // pad slot's button settings and under the system settings: a button's
  // bits are those of every battle entry it is set for.
  int32_t attack_bits[kFramePadSlots][kFramePadButtons] = {};
  int32_t system_attack_bits[kFramePadButtons] = {};
  // The keyboard players' key blocks (pads 0 and 1): the numpad direction
  // and the attack bits of their keys this frame, 0 when none is down.
  int32_t key_direction[2] = {};
  int32_t key_buttons[2] = {};
};

// Hands in the input the battle reads until the next one (BattleScene_Update
// does it with the frame's input it is handed; tests that step the battle
// themselves do it before they step).
void Btl_SetFrameInput(BtlRecordsState& records, const BtlFrameInput& input);
const BtlFrameInput& Btl_FrameInput(const BtlRecordsState& records);

// The attack bits of the held buttons among `buttons` (flag bytes) under a
// pad slot's settings, or the system settings for a slot below 0.
int32_t FrameInput_HeldAttackBits(const BtlFrameInput& input, int32_t pad, const uint8_t buttons[kFramePadButtons]);
// The keyboard block of a pad (0 for pads other than 0 and 1).
int32_t FrameInput_KeyDirection(const BtlFrameInput& input, int32_t pad);
int32_t FrameInput_KeyButtons(const BtlFrameInput& input, int32_t pad);
// Whether any button of `mask` (bit n: button n) has `flag` on the pad read.
bool FrameInput_Any(const BtlPadRead& read, uint32_t mask, uint8_t flag);

}  // namespace battle

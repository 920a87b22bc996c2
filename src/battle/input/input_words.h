// Public header of src/battle/input (namespace battle).
// The input's words its part of the record keeps (input_state.h): the
// hand-out's words, the training dummy's recorder, each side's delay line,
// the global input record and the command search's alternative.
#pragma once

#include <cstdint>

namespace battle {

// ---- battle input state (the battle process owns the words) ----
struct BattleInputState {
  int32_t input_delay = 0;
  int32_t round_state = 0;          // 0 no round running; 2 and above: fighting
  int32_t battle_frame = 0;
  int32_t hold_value = 0;           // non-zero: no input is handed out
  int32_t startup_frames = 0;       // 1 while the battle's start-up frames run
  int32_t local_side = 0;
  int32_t training_delay = 0;
  int32_t training_swap_state = 0;
  // Keyboard-block countdowns of the side reader and the button reader.
  int32_t dir_hold_count = 0, dir_hold_side = -1;
  int32_t button_block_count = 0, button_block_pad = -1;
};

// ---- training dummy recorder (its buffers belong to the save data) ----
struct TrainingRecorder {
  int32_t slot_state[2] = {};       // 0 off, 1 recording, 2 playing; [0] = A, [1] = B
  int32_t pause = 0;
  int32_t side = 0;                 // the recorder's side
  int32_t side_flag = 0;
  int32_t second_buffer_active = 0;
  uint16_t words[2][2] = {};        // [slot][side]: direction << 8 | buttons
};

// ---- side lines ----
// A side's line holds the pad's first twelve buttons: the attacks, start,
// the training's reset and function buttons.
inline constexpr int32_t kSideLineButtons = 12;
struct SideLineEntry {
  uint8_t direction = 0;
  uint8_t buttons[32] = {};  // 1 = held
};
inline constexpr int kSideLineEntries = 9;
struct SideInputLine {
  SideLineEntry entries[kSideLineEntries];
};

// The battle's one global ten-word input record: kept in the state image
// beside the fighters' own records (40 bytes, big-endian) so that a load
// restores it with them.
struct InputWordRecord {
  int32_t words[10] = {};
};

// The last matched alternative (value, index; 0 when none).
struct CmdSubCommand {
  int32_t value = 0;
  int32_t index = 0;
};

}  // namespace battle

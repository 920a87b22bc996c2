/*
 * Stores one frame's input in the battle records and answers questions about held buttons and
 * keys. The stored input is a copy, so the caller may change its own afterwards; the helpers work
 * on the input they are handed, not on the stored one.
 */
#include "battle/records/frame_input.h"
#include "battle/records/records_state.h"

namespace battle {

namespace {
}  // namespace

void Btl_SetFrameInput(BtlRecordsState& records, const BtlFrameInput& input) { records.frame_input = input; }
const BtlFrameInput& Btl_FrameInput(const BtlRecordsState& records) { return records.frame_input; }

int32_t FrameInput_HeldAttackBits(const BtlFrameInput& input, int32_t pad, const uint8_t buttons[kFramePadButtons]) {
  // The mask wraps a pad past the last slot into the table: pad 5 reads slot 1.
  const int32_t* bits = pad < 0 ? input.system_attack_bits : input.attack_bits[pad & (kFramePadSlots - 1)];
  int32_t held = 0;
  for (int32_t b = 0; b < kFramePadButtons; ++b) {
    if (buttons[b] & kFrameButtonHeld) held |= bits[b];
  }
  return held;
}

int32_t FrameInput_KeyDirection(const BtlFrameInput& input, int32_t pad) {
  return pad >= 0 && pad < 2 ? input.key_direction[pad] : 0;
}

int32_t FrameInput_KeyButtons(const BtlFrameInput& input, int32_t pad) {
  return pad >= 0 && pad < 2 ? input.key_buttons[pad] : 0;
}

bool FrameInput_Any(const BtlPadRead& read, uint32_t mask, uint8_t flag) {
  for (int32_t b = 0; b < kFramePadButtons; ++b) {
    if (((mask >> b) & 1u) && (read.buttons[b] & flag)) return true;
  }
  return false;
}

}  // namespace battle

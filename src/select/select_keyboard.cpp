/*
 * Turns one keyboard player's bound keys into a direction and button marks for the select screens.
 * The output is cleared first, then the pad number, the second-player switch, the input level and
 * the device are checked in turn, so each early exit leaves nothing set.
 */
#include "select/select_keyboard.h"

#include "input/keyboard_bindings.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"

namespace selection {

namespace {

// Menu key entries 4 to 7 stand for pad buttons 2, 3, 0 and 1, as where
// the pads fold them in.
constexpr int32_t kEntryButtons[4] = {input::kPadFaceB, input::kPadFaceA, input::kPadFaceX, input::kPadFaceY};

}  // namespace

bool SelectKeyboard_Read(int32_t pad, SelectKeys* out) {
  *out = SelectKeys{};
  if (pad != 0 && pad != 1) return false;
  if (pad == 1 && !input::TwoKeyboardPlayers()) return false;
  if (!input::IsInputLevelActive(0)) return false;
  const vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard();
  const int32_t* keys = input::KeyboardBindings(pad);
  if (keyboard == nullptr || keys == nullptr) return false;
  const auto held = [&](int32_t entry) { return keys[entry] != 0 && keyboard->IsHeld(keys[entry]); };
  const bool up = held(0), right = held(1), down = held(2), left = held(3);
  // Down wins over up and left over right when opposite keys are held together.
  if (down) out->direction = left ? 1 : right ? 3 : 2;
  else if (up) out->direction = left ? 7 : right ? 9 : 8;
  else if (left) out->direction = 4;
  else if (right) out->direction = 6;
  // Pushes count here, not holds. One key may set two fields, its decide or cancel meaning and its
  // own mark.
  for (int32_t entry = 4; entry < 8; ++entry) {
    if (keys[entry] == 0 || !keyboard->IsPushed(keys[entry])) continue;
    const int32_t button = kEntryButtons[entry - 4];
    if (input::IsDecideButtonBit(button)) out->decide = true;
    if (input::IsCancelButtonBit(button)) out->cancel = true;
    if (button == input::kPadFaceX) out->mark_x = true;
    if (button == input::kPadFaceY) out->mark_y = true;
  }
  return true;
}

}  // namespace selection

// The pad step of the frame ages the keyboard key history only on frames
// that read input.
#include <gtest/gtest.h>

#include "app/shell_steps.h"
#include "input/keyboard_bindings.h"
#include "input/keyboard_key_states.h"
#include "platform/input_devices.h"

using namespace input;

// The shell under test.
using namespace app;

namespace {

const int32_t kCodes[2][16] = {{'Z'}, {}};

TEST(KeyboardFrameGate, HeldKeyAgesOnlyOnFramesThatReadInput) {
  // Z is held on the keyboard device, and was already held before: it reads
  // held, never pushed.
  vrk::InputDeviceManager& devices = vrk::InputDeviceManager::Instance();
  devices.CreateKeyboard();
  devices.SetOverlayActive(false);
  uint8_t keys[256] = {};
  keys['Z'] = 0x80;
  devices.GetKeyboard()->SetState(1, keys);
  devices.GetKeyboard()->SetState(1, keys);
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < kKeyboardBindingKeys; ++k) KeyboardBindings(p)[k] = kCodes[p][k];
  KeyboardKeyStates() = CKeyboardKeyStates{};

  struct Case {
    int update_input;
    int32_t hold_after;
  };
  // The hold counter counts the frames the key has been seen held.
  const Case cases[] = {{1, 1}, {1, 2}, {0, 2}, {0, 2}, {1, 3}};
  for (const Case& c : cases) {
    app::UpdatePads(c.update_input);
    EXPECT_EQ(KeyboardKeyStates().hold[0][0][0], c.hold_after) << "update_input " << c.update_input;
  }
  ResetKeyboardContext();
  const uint8_t up[256] = {};
  devices.GetKeyboard()->SetState(1, up);
  KeyboardKeyStates() = CKeyboardKeyStates{};
}

}  // namespace

// The pad step of the frame: it takes the keyboard keys from the save
// data's options, and ages the keyboard key history only on frames that
// read input.
#include <gtest/gtest.h>

#include <cstring>

#include "app/shell_steps.h"
#include "input/keyboard_bindings.h"
#include "input/keyboard_key_states.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

using namespace input;

// The shell under test.
using namespace app;

namespace {

const uint8_t kCodes[16] = {'Z'};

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
  save::sysdata::Reset();
  save::sysdata::SetBattleKeys(save::sysdata::Get(), 0, kCodes);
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
  save::sysdata::Reset();
}

// The default keys on a plain keyboard, one frame at a time through the
// shell's pad step.
class DefaultKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    save::sysdata::Reset();
    ResetPadInputState();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    vrk::InputDeviceManager::Instance().SetOverlayActive(false);
    Press({});
    KeyboardKeyStates() = CKeyboardKeyStates{};
  }
  void TearDown() override {
    Press({});
    ResetKeyboardContext();
    ResetPadInputState();
    KeyboardKeyStates() = CKeyboardKeyStates{};
    save::sysdata::Reset();
  }
  // One frame with these keys down (they were up the frame before).
  static void Press(std::initializer_list<int> codes) {
    uint8_t keys[256] = {};
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, keys);
    for (int code : codes) keys[code] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, keys);
    app::UpdatePads(1);
  }
  static bool StartPushed(int32_t pad) {
    return (MainPadInput().Pad(pad).buttons[kPadStart] & kPadPushed) != 0;
  }
};

TEST_F(DefaultKeys, ReturnPausesWithoutAttackingAndTheAttackKeysDoNotPause) {
  constexpr int kReturn = 0x0D;
  Press({kReturn});
  EXPECT_TRUE(StartPushed(0)) << "the menu slot puts Return on the pads' start";
  EXPECT_EQ(GetKeyBlockButtons(KeyboardKeyStates(), 0), 0) << "Return is no battle key";
  for (int key : {'U', 'I', 'K', 'J'}) {
    Press({key});
    EXPECT_FALSE(StartPushed(0)) << static_cast<char>(key);
    EXPECT_NE(GetKeyBlockButtons(KeyboardKeyStates(), 0), 0) << static_cast<char>(key);
  }
  Press({'U'});
  EXPECT_EQ(GetKeyBlockButtons(KeyboardKeyStates(), 0), 1) << "U is A";
}

TEST_F(DefaultKeys, PlayerTwoPlaysFromTheKeyboardOnlyOnceTheSystemPageTurnsItOn) {
  constexpr int kUp = 0x26, kNum4 = 0x64;
  Press({kUp, kNum4});
  EXPECT_EQ(GetKeyBlockDirection(KeyboardKeyStates(), 1), 0);
  EXPECT_EQ(GetKeyBlockButtons(KeyboardKeyStates(), 1), 0);
  save::sysdata::Get().settings[save::sysdata::kSetSecondRowInUse] = 1;
  Press({kUp, kNum4});
  EXPECT_EQ(GetKeyBlockDirection(KeyboardKeyStates(), 1), 8);
  EXPECT_EQ(GetKeyBlockButtons(KeyboardKeyStates(), 1), 1);
  // A key page's change holds from the next frame on.
  uint8_t keys[16];
  save::sysdata::GetBattleKeys(save::sysdata::Get(), keys, 1);
  keys[4] = 'M';
  save::sysdata::SetBattleKeys(save::sysdata::Get(), 1, keys);
  Press({'M'});
  EXPECT_EQ(GetKeyBlockButtons(KeyboardKeyStates(), 1), 1);
}

}  // namespace

// The pad step of the frame ages the keyboard key history only on frames
// that read input.
#include <gtest/gtest.h>

#include "input/keyboard_key_states.h"
#include "app/shell_steps.h"

// The shell under test.
using namespace app;

namespace {

const int32_t kCodes[2][16] = {{'Z'}, {}};

TEST(KeyboardFrameGate, HeldKeyAgesOnlyOnFramesThatReadInput) {
  KeyboardKeySource source;
  source.held = [](int32_t c) { return c == 'Z'; };
  source.pushed = [](int32_t) { return false; };
  source.key_codes = [](int32_t p) -> const int32_t* { return kCodes[p]; };
  source.second_keyboard = [] { return 1; };
  SetKeyboardKeySource(source);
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
  SetKeyboardKeySource(KeyboardKeySource{});
  KeyboardKeyStates() = CKeyboardKeyStates{};
}

}  // namespace

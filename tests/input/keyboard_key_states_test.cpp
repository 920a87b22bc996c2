// Keyboard key states: repeats, cancelling, history, unassigned keys,
// players not read, glyph table.
#include "input/keyboard_key_states.h"

#include <gtest/gtest.h>

#include <cstring>

#include "input/keyboard_bindings.h"
#include "platform/input_devices.h"

using namespace input;

namespace {

// Plays a keyboard frame by frame and checks the key-state table that UpdateKeyRepeat builds from
// it. A test sets keys in g_down and may change g_codes or g_second; Frame then hands bindings and
// keys to the input layer and advances the table by one frame, after which the readers are asked.
// The keyboard device, the bindings and the table are shared by the whole process, so the fixture
// resets them around each test. The last test checks the key glyph lookups, which need no frames.
bool g_down[256];
// Key codes by player and key slot, where 0 means no key. A change takes effect at the next Frame,
// which copies them over.
int32_t g_codes[2][16];
int32_t g_second = 1;

class KeyStates : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_down, 0, sizeof g_down);
    std::memset(g_codes, 0, sizeof g_codes);
    // Player 0: arrows and Z X C V; player 1: W D S A and J K L I.
    const int32_t p0[8] = {38, 39, 40, 37, 'Z', 'X', 'C', 'V'};
    const int32_t p1[8] = {'W', 'D', 'S', 'A', 'J', 'K', 'L', 'I'};
    for (int i = 0; i < 8; ++i) {
      g_codes[0][i] = p0[i];
      g_codes[1][i] = p1[i];
    }
    g_codes[0][13] = 'Q';
    g_codes[0][15] = 'E';
    g_second = 1;
    // The keys come from the keyboard device, whose own pushed state is
    // "down now, up the frame before"; every key starts up.
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    vrk::InputDeviceManager::Instance().SetOverlayActive(false);
    Feed();
    ResetKeyboardContext();
    // Replaces the whole table, which also sets back the history and the history_offset that one
    // test moves.
    KeyboardKeyStates() = CKeyboardKeyStates{};
  }
  void TearDown() override {
    ResetKeyboardContext();
    std::memset(g_down, 0, sizeof g_down);
    // The keyboard device outlives the test, so a key left down there would not count as newly
    // pushed in a later one.
    Feed();
    KeyboardKeyStates() = CKeyboardKeyStates{};
  }
  // The test's key table and option become the input layer's.
  static void Bind() {
    for (int p = 0; p < 2; ++p)
      for (int k = 0; k < kKeyboardBindingKeys; ++k) BattleKeyBindings(p)[k] = g_codes[p][k];
    SetTwoKeyboardPlayers(g_second != 0);
  }
  static void Feed() {
    uint8_t bytes[256] = {};
    for (int i = 0; i < 256; ++i) bytes[i] = g_down[i] ? 0x80 : 0;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
  }
  // The bindings must be in place before the update reads them. Feed runs once a frame, because a
  // second feed of the same keys would already turn pushed into held.
  void Frame() {
    Bind();
    Feed();
    UpdateKeyRepeat();
  }
};

TEST_F(KeyStates, HeldKeyTriggersFirstThenEveryFourthFrameAfterTwenty) {
  g_down[int{'Z'}] = true;
  std::vector<int> triggered;
  for (int frame = 1; frame <= 40; ++frame) {
    Frame();
    // The indexes are player, key slot and frames back; slot 4 is player 0's Z.
    if (KeyboardKeyStates().trigger[0][4][0]) triggered.push_back(frame);
  }
  // The hold count is 0 in the frame of the push, so frame 25 has a count of 24. Repeats come at
  // multiples of four above 20: 24, 28, 32 and 36. The count of exactly 20, in frame 21, does not
  // trigger.
  EXPECT_EQ(triggered, (std::vector<int>{1, 25, 29, 33, 37}));
  EXPECT_EQ(KeyboardKeyStates().hold[0][4][0], 39);
  EXPECT_EQ(GetKeyboardButtons(0), 0);  // pushed only in the first frame
}

TEST_F(KeyStates, DirectionsCombineAndOppositesCancel) {
  struct Case {
    std::vector<int> keys;
    int32_t direction;
  };
  // Here up and down together give neutral, and a third key still counts: up, left and right give
  // 8.
  const Case cases[] = {{{38, 39}, 9}, {{38, 37}, 7}, {{40, 39}, 3}, {{40, 37}, 1}, {{39}, 6},
                        {{37}, 4},     {{37, 39}, 0}, {{38, 40}, 0}, {{38, 37, 39}, 8}, {{}, 0}};
  for (const auto& c : cases) {
    std::memset(g_down, 0, sizeof g_down);
    for (int k : c.keys) g_down[k] = true;
    Frame();
    EXPECT_EQ(GetKeyboardDirection(0), c.direction);
  }
}

TEST_F(KeyStates, HistoryOffsetReadsEarlierFrames) {
  g_down[int{'Z'}] = true;
  Frame();  // A pushed
  g_down[int{'Z'}] = false;
  g_down[int{'X'}] = true;
  Frame();  // B pushed
  g_down[int{'X'}] = false;
  Frame();
  Frame();
  // The offset counts back from the newest of the four frames: 3 reaches the first, where Z was
  // pushed (bit 1), and 2 the second, where X was (bit 2).
  KeyboardKeyStates().history_offset = 3;
  EXPECT_EQ(GetKeyboardButtons(0), 1);
  KeyboardKeyStates().history_offset = 2;
  EXPECT_EQ(GetKeyboardButtons(0), 2);
  KeyboardKeyStates().history_offset = 0;
  EXPECT_EQ(GetKeyboardButtons(0), 0);
}

TEST_F(KeyStates, ButtonMasksAndFunctionKeys) {
  g_down[int{'Z'}] = g_down[int{'C'}] = g_down[int{'Q'}] = g_down[int{'E'}] = true;
  Frame();
  // Z and C give 1 and 4; the keys in slots 13 and 15, Q and E, give 16 and 64.
  EXPECT_EQ(GetKeyboardButtons(0), 1 | 4 | 16 | 64);
  EXPECT_EQ(GetKeyBlockButtons(KeyboardKeyStates(), 0), 1 | 4 | 16 | 64);
  EXPECT_EQ(GetKeyboardPushedKey15(0), 1);
  EXPECT_EQ(GetKeyboardTriggerKey13(0), 1);
  // There is no player 2, and the reader answers with no buttons.
  EXPECT_EQ(GetKeyboardButtons(2), 0);
}

TEST_F(KeyStates, UnassignedKeyIsNeverHeld) {
  g_codes[0][5] = 0;
  // Key byte 0 is down, so a plain lookup of code 0 would find the unassigned slot held.
  g_down[0] = true;
  Frame();
  EXPECT_EQ(KeyboardKeyStates().held[0][5][0], 0);
}

TEST_F(KeyStates, SecondPlayerNotReadHasEveryKeyUp) {
  g_down[int{'W'}] = g_down[int{'J'}] = true;
  Frame();
  EXPECT_EQ(GetKeyboardDirection(1), 8);
  g_second = 0;
  // W and J are still down; only the option has changed, and all sixteen slots must read up.
  Frame();
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(KeyboardKeyStates().held[1][k][0], 0) << k;
    EXPECT_EQ(KeyboardKeyStates().pushed[1][k][0], 0) << k;
  }
}

TEST_F(KeyStates, DisabledKeyboardReadsEveryKeyUpButKeepsTheHistory) {
  g_down[int{'Z'}] = g_down[38] = true;
  Frame();
  SetKeyboardDisabled(true);
  // The disabled frame is stored like any other, as all keys up, and moves the frame with Z held
  // one place back.
  Frame();
  SetKeyboardDisabled(false);
  EXPECT_EQ(GetKeyboardDirection(0), 0);
  EXPECT_EQ(KeyboardKeyStates().held[0][4][0], 0);
  EXPECT_EQ(KeyboardKeyStates().held[0][4][1], 1) << "the frame before is still there";
  // The keys were never let go, so they read as held again as soon as the keyboard is enabled.
  Frame();
  EXPECT_EQ(GetKeyboardDirection(0), 8);
}

TEST(KeyGlyphs, CodesAndCells) {
  EXPECT_EQ(KeyNameToCode(0x1B), 74);
  EXPECT_EQ(KeyNameToCode(0x5B), -1);
  EXPECT_EQ(KeyNameToCode('A'), 0);
  EXPECT_EQ(KeyGlyphX(13), 0);
  EXPECT_EQ(KeyGlyphY(13), 256);
  // Code 12 lies twelve 32-pixel steps along and code 13 is back at x 0, so a row holds thirteen
  // glyphs.
  EXPECT_EQ(KeyGlyphX(12), 32 * 12);
  EXPECT_EQ(KeyGlyphY(96), 480);
  EXPECT_EQ(KeyGlyphWidth(97), 1);
  EXPECT_EQ(KeyGlyphX(97), 0);
  const int32_t block0[16] = {38, 39, 40, 37, 'Z', 'X', 'C', 'V'};
  const int32_t* const blocks[2] = {block0, block0};
  const int32_t* list = GetKeyCodesForButton(1, 0, blocks);
  EXPECT_EQ(list[0], 87);  // up
  EXPECT_EQ(list[1], 89);  // left
  EXPECT_EQ(list[4], -1);
  EXPECT_EQ(GetKeyCodesForButton(6, 0, blocks)[0], KeyNameToCode('V'));
  // An unknown button gives a list holding just the end mark -1, so callers can walk the result
  // without a null check.
  EXPECT_EQ(GetKeyCodesForButton(99, 0, blocks)[0], -1);
}

}  // namespace

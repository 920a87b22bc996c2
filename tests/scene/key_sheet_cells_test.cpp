// The key sheet's layout: nine rows of 32 x 32 cells from y 224, one key
// group per row (letters in two rows of 13, digits, function keys, keypad
// digits, keypad operators, editing keys, punctuation, arrows with the
// modifiers). The first and last key of every row pin each row's length.
#include <gtest/gtest.h>

#include "input/keyboard_key_states.h"

using namespace input;

namespace {

TEST(KeySheetCells, FirstAndLastKeyOfEveryRow) {
  struct Case {
    const char* key;
    int32_t virtual_key;
    int32_t cell;
    int32_t x, y;
  };
  const Case cases[] = {
      {"A", 'A', 0, 0, 224},
      {"M", 'M', 12, 384, 224},
      {"N", 'N', 13, 0, 256},
      {"Z", 'Z', 25, 384, 256},
      {"1", '1', 26, 0, 288},
      {"0", '0', 35, 288, 288},
      {"F1", 0x70, 36, 0, 320},
      {"F12", 0x7B, 47, 352, 320},
      {"keypad 1", 0x61, 48, 0, 352},
      {"keypad 0", 0x60, 57, 288, 352},
      {"keypad divide", 0x6F, 58, 0, 384},
      {"keypad separator", 0x6C, 63, 160, 384},
      {"Insert", 0x2D, 64, 0, 416},
      {"Escape", 0x1B, 74, 320, 416},
      {"minus", 0xBD, 75, 0, 448},
      {"backslash", 0xDC, 86, 352, 448},
      {"Up", 0x26, 87, 0, 480},
      {"right Alt", 0xA5, 96, 288, 480},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyNameToCode(c.virtual_key), c.cell) << c.key;
    EXPECT_EQ(KeyGlyphX(c.cell), c.x) << c.key;
    EXPECT_EQ(KeyGlyphY(c.cell), c.y) << c.key;
    EXPECT_EQ(KeyGlyphWidth(c.cell), 32) << c.key;
    EXPECT_EQ(KeyGlyphHeight(c.cell), 32) << c.key;
  }
}

}  // namespace

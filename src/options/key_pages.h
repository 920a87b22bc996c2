// Public header of src/options (namespace options): the keyboard key pages.
//
// Two pages bind keyboard keys for keyboard players 1 and 2, one column
// each (player 2's only while the system page's second keyboard player is
// on): COptionKeyboard the battle keys (four directions, A to D and their
// pairs, restart and two function keys) with a live key test, and
// COptionKeyboardMenu the menu keys (four directions and ten pad buttons).
// Decide on a row waits for the next key pushed on the keyboard; a key bound
// elsewhere on the page swaps with the edited cell rather than being
// doubled. Player 1's directions and first buttons can never be left empty,
// so a keyboard player can always find the way back. Every change goes into
// the save data's options at once (the battle and the pads take it on the
// next frame). Game thread only.
#pragma once

#include <cstdint>

#include "options/option_page.h"
#include "scene/select_cursor.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace options {

// The display name of a virtual-key code; null for a key that cannot be
// bound (Escape, F9 to F12, Insert, Delete, ...). The arrows go by their
// words: the game's fonts have no arrow letters.
const char* KeyName(int32_t code);

class COptionKeyPage : public COptionCSComponent {
 public:
  static constexpr int32_t kMaxKeyRows = 16;
  // Key-test states.
  static constexpr int32_t kTestIdle = 0, kTestFadeIn = 1, kTestShown = 10, kTestFadeOut = 255;

  // The page edits the keys of `sysdata`.
  COptionKeyPage(save::sysdata::SysSaveData& sysdata, bool battle);
  // Column 0 is keyboard player 1; column 1 player 2 while the second
  // keyboard player is on. Both read pads 0 and 1 for their navigation.
  void SetColumns();
  void SetDefaults() override {}
  void StoreSettings() override;
  void LoadSettings() override;
  void BuildItems() override;
  int32_t Update() override;
  void Draw() override;
  uint32_t GetItemColor(int32_t, int32_t, uint32_t colour) override { return colour; }

  // The first cell holding the key (column 0 before column 1).
  bool FindKey(int32_t key, int32_t* column, int32_t* row) const;
  // Both columns' defaults, hidden or not.
  void SetDefaultKeys();

  bool IsBattlePage() const { return battle_; }
  int32_t KeyRows() const { return key_rows_; }
  int32_t Rows() const { return rows_; }
  int32_t Key(int32_t column, int32_t row) const;
  bool ColumnShown(int32_t column) const { return column_player_[column & 1] >= 0; }
  int32_t CaptureColumn() const { return capture_column_; }
  int32_t CursorColumn() const { return cursor_column_; }
  int32_t CursorRow() const { return cursor_row_; }
  // Battle page: key-test record r's shown bits (buttons in bits 0..7, the
  // numpad direction in bits 16..23) and state.
  int32_t TestBits(int32_t r) const { return test_[r & 1].bits; }
  int32_t TestState(int32_t r) const { return test_[r & 1].state; }
  int32_t Lockout() const { return lockout_; }

 private:
  struct KeyTest {
    int32_t bits = 0;
    int32_t first_row = -1;  // -1: no direction yet
    int32_t state = kTestIdle;
    int32_t alpha = 0;
  };
  bool Mandatory(int32_t column, int32_t row) const { return column == 0 && row < mandatory_rows_; }
  int32_t HandleInput(int32_t reader);
  int32_t CaptureStep(const input::CPadSnapshot& a, const input::CPadSnapshot& b);
  void KeyTestStep(int32_t reader, const input::CPadSnapshot& a);
  bool NavKeyPushed(int32_t which) const;
  void DrawColumn(int32_t column, int32_t x, int32_t text_alpha);

  save::sysdata::SysSaveData& sysdata_;
  bool battle_;
  int32_t key_rows_, rows_, mandatory_rows_, test_row_, reset_row_, back_row_;
  int32_t capture_column_ = -1;
  int32_t column_player_[2] = {-1, -1};
  int32_t second_pad_[2] = {-1, -1};
  int32_t cursor_column_ = 0, cursor_row_ = 0;
  uint8_t keys_[2][kMaxKeyRows] = {};
  // Decide, up, right, down, left of players 1 and 2 (battle page).
  int32_t nav_keys_[2][5] = {};
  KeyTest test_[2];
  int32_t lockout_ = 0;
  int32_t frame_counter_ = 0;
  scene::CSelectCursor row_cursor_;
};

class COptionKeyboard : public COptionKeyPage {
 public:
  explicit COptionKeyboard(save::sysdata::SysSaveData& sysdata) : COptionKeyPage(sysdata, true) {}
};

class COptionKeyboardMenu : public COptionKeyPage {
 public:
  explicit COptionKeyboardMenu(save::sysdata::SysSaveData& sysdata) : COptionKeyPage(sysdata, false) {}
};

}  // namespace options

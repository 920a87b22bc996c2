/*
 * Edits keyboard bindings in a working copy, keys_, where 0 is an empty cell; a constructor flag
 * picks the battle or the menu layout. Each Update lets two readers feed HandleInput, which moves
 * one shared cursor, waits in CaptureStep for a new key or runs the key test, and then writes the
 * copy back to the save data. BuildItems has to come before the first Update, because it loads the
 * copy and an unloaded one would be stored as all empty cells. SetColumns has to come first too:
 * until then both columns count as hidden and no pad is read.
 */
#include "options/key_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/draw_list.h"
#include "input/keyboard_key_states.h"
#include "input/pad_input.h"
#include "options/option_texts.h"
#include "platform/input_devices.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/key_sheet.h"
#include "scene/sys_window.h"

namespace options {

namespace {

namespace sd = save::sysdata;

// Centre of the 1280 by 720 screen; the layout below is offset from it.
constexpr int32_t kCentreX = 640, kCentreY = 360;
constexpr int32_t kRowLabels = 29;       // T[29]: the button rows and the actions
constexpr int32_t kRowColumnHeader = 61;
constexpr int32_t kRowGuideOne = 69, kRowGuideTwo = 76;
constexpr int32_t kRowCapture = 70;
constexpr int32_t kRowTitleBattle = 77, kRowTitleMenu = 78;
constexpr int32_t kMenuDecideRow = 5;  // the menu slot's "A"
constexpr int32_t kCaptureLockout = 5;
constexpr int32_t kVkShift = 16, kVkAlt = 18;
constexpr uint32_t kYellow = 0xFFE800u, kWhite = 0xFFFFFFu;

// In the order of key rows 0..3, which kRowDirection and the direction entries of nav_keys_ follow
// as well.
constexpr const char* kDirectionLabels[4] = {"UP", "RIGHT", "DOWN", "LEFT"};
// Entry i labels row i + 4, so "A" at index 1 is row 5, the row kMenuDecideRow names.
constexpr const char* kMenuLabels[10] = {"B", "A", "X", "Y", "R1", "L1", "START", "BACK", "R2", "L2"};
// The battle rows 4..12 as the key test shows them.
constexpr int32_t kRowBits[9] = {1, 2, 4, 8, 3, 9, 6, 7, 15};
// The numpad direction of rows 0..3.
constexpr int32_t kRowDirection[4] = {8, 6, 2, 4};

vrk::KeyboardDevice* Keyboard() { return vrk::InputDeviceManager::Instance().GetKeyboard(); }
// Code 0 is an empty binding and counts as not pushed, so unset entries of nav_keys_ do nothing.
// Without a keyboard device the answer is false too.
bool Pushed(int32_t code) {
  vrk::KeyboardDevice* k = Keyboard();
  return code != 0 && k != nullptr && k->IsPushed(code);
}
bool Held(int32_t code) {
  vrk::KeyboardDevice* k = Keyboard();
  return code != 0 && k != nullptr && k->IsHeld(code);
}
// Codes 16 to 18 are the side-neutral Shift, Ctrl and Alt. A scan from 0 upwards would meet them
// before the left and right codes 160 to 165, and since KeyName has no name for them, pushing Left
// Shift would be refused instead of bound.
bool Skipped(int32_t code) { return code >= kVkShift && code <= kVkAlt; }

// A negative pad number, as a hidden column has, gives a cleared snapshot, so callers can test it
// without a special case.
void ReadPad(input::CPadSnapshot* snap, int32_t pad, int32_t level) {
  if (pad < 0) {
    snap->Clear();
    return;
  }
  snap->ReadPad(pad, level);
}

// Null measures as 0, so Centred can pass on a missing option text, which Text then ignores.
int32_t TextWidth(const char* text) {
  return text != nullptr ? static_cast<int32_t>(scene::MeasureGlyphText(text, 100, 100, 0)) : 0;
}

void Text(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority) {
  if (text == nullptr || *text == 0) return;
  scene::DrawGlyphTextAligned(x, y, text, scene::GetGuideIconTexture(), colour, priority, false, 100, 100, 0);
}

void Centred(int32_t cx, int32_t y, const char* text, uint32_t colour, int32_t priority) {
  Text(cx - TextWidth(text) / 2, y, text, colour, priority);
}

// Puts a clamped alpha in the top byte: yellow 0xFFE800 with alpha 128 gives 0x80FFE800, and an
// alpha of 300 counts as 255.
uint32_t WithAlpha(uint32_t rgb, int32_t alpha) {
  return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

// The numpad direction with its buttons, as the key test writes them.
std::string TestLine(int32_t bits) {
  // With bits 0x90005 the direction is 9 and button bits 0 and 2 are set, which gives "9  A+C". No
  // direction is written as 5, the middle of the numpad.
  std::string line;
  const int32_t direction = (bits >> 16) & 0xFF;
  line += direction != 0 ? std::to_string(direction) : std::string("5");
  static constexpr const char* kNames[4] = {"A", "B", "C", "D"};
  bool first = true;
  for (int32_t b = 0; b < 4; ++b) {
    if ((bits & (1 << b)) == 0) continue;
    line += first ? "  " : "+";
    line += kNames[b];
    first = false;
  }
  return line;
}

}  // namespace

// Doubles as the list of bindable keys: CaptureStep refuses a code that gets null here and the key
// test passes over it. The punctuation codes from 186 up are named as on a Japanese keyboard.
// Names are static strings, so the caller frees nothing.
const char* KeyName(int32_t code) {
  static const struct {
    int32_t code;
    const char* name;
  } kNamed[] = {{8, "Back"},       {9, "Tab"},         {13, "Return"},    {32, "Space"},      {33, "PageUp"},
                {34, "PageDown"},  {35, "End"},        {36, "Home"},      {37, "Left"},      {38, "Up"},
                {39, "Right"},     {40, "Down"}, {106, "Num*"}, {107, "Num+"},      {108, "NumEnter"},
                {109, "Num-"},     {110, "Num."},      {111, "Num/"},     {160, "LeftShift"}, {161, "RightShift"},
                {162, "LeftCtrl"}, {163, "RightCtrl"}, {164, "LeftAlt"},  {165, "RightAlt"},  {186, ":"},
                {187, ";"},        {188, ","},         {189, "-"},        {190, "."},         {191, "/"},
                {192, "@"},        {219, "["},         {221, "]"}};
  for (const auto& k : kNamed) {
    if (k.code == code) return k.name;
  }
  static constexpr const char* kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static constexpr const char* kLetters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                               "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static constexpr const char* kNumpad[10] = {"Num0", "Num1", "Num2", "Num3", "Num4",
                                              "Num5", "Num6", "Num7", "Num8", "Num9"};
  static constexpr const char* kFunction[8] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};
  // Virtual-key codes of digits and letters equal their ASCII values, so the character constants
  // serve as bounds.
  if (code >= '0' && code <= '9') return kDigits[code - '0'];
  if (code >= 'A' && code <= 'Z') return kLetters[code - 'A'];
  if (code >= 96 && code <= 105) return kNumpad[code - 96];
  if (code >= 112 && code <= 119) return kFunction[code - 112];
  return nullptr;
}

// The action rows follow the key rows directly: 16 keys, then test, reset and back at 16 to 18, or
// 14 keys, then reset and back at 14 and 15. The menu page has no test row, and its -1 can't match
// the cursor. The mandatory counts cover the four directions plus the first four battle buttons or
// the first two menu buttons.
COptionKeyPage::COptionKeyPage(sd::SysSaveData& sysdata, bool battle)
    : sysdata_(sysdata),
      battle_(battle),
      key_rows_(battle ? 16 : 14),
      rows_(battle ? 19 : 16),
      mandatory_rows_(battle ? 8 : 6),
      test_row_(battle ? 16 : -1),
      reset_row_(battle ? 17 : 14),
      back_row_(battle ? 18 : 15) {
  CreateItems(rows_);
  if (battle_) {
    // The page moves on the menu keys as they were when it opened.
    const bool second = sd::SettingWord(sysdata_, sd::kSetSecondRowInUse) != 0;
    for (int32_t p = 0; p < 2; ++p) {
      if (p == 1 && !second) continue;
      uint8_t menu[16];
      sd::GetMenuKeys(sysdata_, menu, p);
      // Slot 0 is decide and slots 1 to 4 are up, right, down and left, the indexes NavKeyPushed
      // takes. This is a copy, so the keys used to move around stay put while bindings are edited.
      nav_keys_[p][0] = menu[kMenuDecideRow];
      for (int32_t d = 0; d < 4; ++d) nav_keys_[p][1 + d] = menu[d];
    }
  }
}

void COptionKeyPage::SetColumns() {
  column_player_[0] = 0;
  // -1 hides the second column. The number also serves as the pad HandleInput reads and, plus one,
  // as the player number in the column header.
  column_player_[1] = sd::SettingWord(sysdata_, sd::kSetSecondRowInUse) != 0 ? 1 : -1;
  second_pad_[0] = 0;
  second_pad_[1] = 1;
}

void COptionKeyPage::LoadSettings() {
  for (int32_t p = 0; p < 2; ++p) {
    uint8_t keys[16];
    if (battle_) {
      sd::GetBattleKeys(sysdata_, keys, p);
    } else {
      sd::GetMenuKeys(sysdata_, keys, p);
    }
    // Copies all 16 bytes on both pages, though the menu page uses only the first 14 as rows.
    std::memcpy(keys_[p], keys, sizeof keys_[p]);
  }
}

void COptionKeyPage::StoreSettings() {
  for (int32_t p = 0; p < 2; ++p) {
    if (battle_) {
      sd::SetBattleKeys(sysdata_, p, keys_[p]);
    } else {
      sd::SetMenuKeys(sysdata_, p, keys_[p]);
    }
  }
}

void COptionKeyPage::BuildItems() {
  EnsureOptionTexts();
  SetGeometry(battle_ ? 672 : 608);
  row_cursor_.SetKind(0);
  // Drops a key test left over from an earlier showing, so the page opens on navigation.
  test_[0] = test_[1] = KeyTest{};
  const char* title = OptionText(battle_ ? kRowTitleBattle : kRowTitleMenu, 0);
  SetTitles(title, nullptr);
  LoadSettings();
}

int32_t COptionKeyPage::Key(int32_t column, int32_t row) const {
  return row >= 0 && row < key_rows_ ? keys_[column & 1][row] : 0;
}

bool COptionKeyPage::FindKey(int32_t key, int32_t* column, int32_t* row) const {
  // Empty cells hold 0, so a search for 0 would report the first empty cell as a binding.
  if (key == 0) return false;
  // Searches both columns even while the second is hidden, so a captured key can be swapped out of
  // a cell that isn't on screen.
  for (int32_t c = 0; c < 2; ++c) {
    for (int32_t r = 0; r < key_rows_; ++r) {
      if (keys_[c][r] != key) continue;
      *column = c;
      *row = r;
      return true;
    }
  }
  return false;
}

void COptionKeyPage::SetDefaultKeys() {
  // Copies 16 bytes whichever page this is, so each default table must be at least that long.
  for (int32_t p = 0; p < 2; ++p)
    std::memcpy(keys_[p], battle_ ? sd::DefaultBattleKeys(p) : sd::DefaultMenuKeys(p), sizeof keys_[p]);
}

bool COptionKeyPage::NavKeyPushed(int32_t which) const {
  return Pushed(nav_keys_[0][which]) || Pushed(nav_keys_[1][which]);
}

int32_t COptionKeyPage::Update() {
  ++frame_counter_;
  if (battle_) {
    // The test bits are rebuilt from the held keys each frame; without this reset a released key
    // would stay lit.
    for (KeyTest& t : test_) {
      t.bits = 0;
      t.first_row = -1;
    }
  }
  // Input waits until the opening zoom is done and stops once the page is closing.
  if (!IsClosing() && IsZoomDone()) {
    for (int32_t reader = 0; reader < 2; ++reader) {
      const int32_t r = HandleInput(reader);
      // Closing skips the StoreSettings below, which is why the edits in HandleInput and
      // CaptureStep store themselves at once.
      if (r == -1) return kPageClose;
      // A result of 1 means the input was used. Both readers see the same keyboard, so letting the
      // second one run would apply a single key push twice.
      if (r == 1) break;
    }
  }
  StepZoom();
  row_cursor_.Update();
  StoreSettings();
  // Runs in the capture frame too, so a lockout of 5 is 4 by the end of that frame and the next
  // four frames ignore input.
  if (!battle_ && lockout_ > 0) --lockout_;
  return kPageStay;
}

// Returns -1 to leave the page, 1 when the input was used and 0 when the other reader may still
// act. The order matters: lockout, capture and key test each come before navigation, so start
// can't close the page while a key is awaited or a test is running.
int32_t COptionKeyPage::HandleInput(int32_t reader) {
  if (!battle_ && lockout_ > 0) return 0;
  input::CPadSnapshot a, b;
  ReadPad(&a, column_player_[reader], ReadLevel());
  ReadPad(&b, second_pad_[reader], ReadLevel());
  if (capture_column_ != -1) return CaptureStep(a, b);
  if (battle_ && test_[reader].state != kTestIdle) {
    KeyTestStep(reader, a);
    return 0;
  }
  // With one column shown, the second reader has no test of its own and would otherwise move the
  // cursor behind the running test.
  if (battle_ && !ColumnShown(1) && test_[0].state != kTestIdle) return 0;
  const int32_t dir_a = input::DirByte(a.dir, 1), dir_b = input::DirByte(b.dir, 1);
  if (a.TestStartButton(1) || b.TestStartButton(1)) {
    PlaySe(kSeDecide);
    return -1;
  }
  // nav_keys_ is filled on the battle page only; the menu page moves by the snapshots alone.
  const bool keys = battle_;
  bool moved = false;
  if (dir_a == 8 || dir_b == 8 || (keys && NavKeyPushed(1))) {
    // Wraps through the action rows as well: up from row 0 lands on row 18 of the battle page.
    cursor_row_ = cursor_row_ == 0 ? rows_ - 1 : cursor_row_ - 1;
    moved = true;
  } else if (dir_a == 2 || dir_b == 2 || (keys && NavKeyPushed(3))) {
    cursor_row_ = cursor_row_ == rows_ - 1 ? 0 : cursor_row_ + 1;
    moved = true;
  } else if (ColumnShown(1)) {
    if (dir_a == 4 || (keys && NavKeyPushed(4))) {
      // With two columns, left and right both just switch to the other one.
      cursor_column_ = cursor_column_ == 0 ? 1 : 0;
      moved = true;
    } else if (dir_a == 6 || (keys && NavKeyPushed(2))) {
      cursor_column_ = cursor_column_ == 1 ? 0 : 1;
      moved = true;
    }
  }
  if (moved) {
    PlaySe(kSeCursor);
    return 1;
  }
  if (a.IsDecidePushed(1) || b.IsDecidePushed(1) || (keys && NavKeyPushed(0))) {
    if (cursor_row_ == test_row_) {
      // Both records start together when both columns are shown, since either player's held keys
      // can light up either column.
      for (int32_t r = 0; r < 2; ++r) {
        if (r == 1 && !ColumnShown(1)) break;
        test_[r].state = kTestFadeIn;
        test_[r].alpha = 0;
      }
      PlaySe(kSeDecide);
      // Returning 0 is harmless here: the second reader finds a test running and can't take the
      // same push as navigation.
      return 0;
    }
    if (cursor_row_ == reset_row_) {
      SetDefaultKeys();
      MarkSaveDirty();
      StoreSettings();
      PlaySe(kSeDecide);
      return 1;
    }
    if (cursor_row_ == back_row_) {
      PlaySe(kSeDecide);
      row_cursor_.Finalize();
      return -1;
    }
    // The row being edited stays in cursor_row_, which nothing moves during a capture. Returning 1
    // keeps the second reader out of CaptureStep this frame, where the decide key just pushed
    // would be taken as the new binding.
    capture_column_ = cursor_column_;
    PlaySe(kSeDecide);
    return 1;
  }
  if (a.IsBackPushed() || b.IsBackPushed()) {
    // Action rows hold no key to clear, and their index lies beyond the page's key rows.
    if (cursor_row_ >= key_rows_) return 1;
    if (Mandatory(cursor_column_, cursor_row_)) {
      PlaySe(kSeCancel);
    } else {
      // Emptying a cell is allowed outside player 1's mandatory rows, which covers the whole
      // second column.
      keys_[cursor_column_][cursor_row_] = 0;
      MarkSaveDirty();
      StoreSettings();
      PlaySe(kSeDecide);
    }
    return 1;
  }
  return 0;
}

int32_t COptionKeyPage::CaptureStep(const input::CPadSnapshot& a, const input::CPadSnapshot& b) {
  int32_t key = 0;
  // If several keys go down in the same frame, the lowest code wins: Return (13) beats A (65).
  for (int32_t code = 0; code < 256; ++code) {
    if (!Skipped(code) && Pushed(code)) {
      key = code;
      break;
    }
  }
  if (key == 0) {
    // A player without a keyboard leaves the capture from the pad, the
    // binding as it was.
    if (a.IsCancelPushed(1) || b.IsCancelPushed(1)) {
      capture_column_ = -1;
      PlaySe(kSeCancel);
      return 1;
    }
    return 0;
  }
  const int32_t column = capture_column_;
  capture_column_ = -1;
  // Set even when the key is refused below, so the push that ended the capture doesn't also work
  // the menu page.
  if (!battle_) lockout_ = kCaptureLockout;
  if (KeyName(key) == nullptr) {
    PlaySe(kSeCancel);
    return 1;
  }
  uint8_t& cell = keys_[column][cursor_row_];
  int32_t c = 0, w = 0;
  // Look the key up before writing the cell, or the search could find the new entry itself. If B
  // is pushed on a cell holding A, the cell that had B gets A. Pushing the key the cell already
  // has changes nothing.
  if (FindKey(key, &c, &w)) {
    // Taking a key from a mandatory cell of player 1 would leave it empty.
    if (cell == 0 && Mandatory(c, w)) {
      PlaySe(kSeCancel);
      return 1;
    }
    keys_[c][w] = cell;
  }
  cell = static_cast<uint8_t>(key);
  MarkSaveDirty();
  StoreSettings();
  PlaySe(kSeDecide);
  return 1;
}

void COptionKeyPage::KeyTestStep(int32_t reader, const input::CPadSnapshot& a) {
  KeyTest& t = test_[reader];
  if (t.state == kTestFadeIn) {
    // Steps of 32 take eight frames, as 7 * 32 = 224 and the eighth step passes 255; the fade out
    // takes eight as well.
    t.alpha += 32;
    if (t.alpha >= 255) {
      t.alpha = 255;
      t.state = kTestShown;
    }
    return;
  }
  if (t.state == kTestFadeOut) {
    t.alpha -= 32;
    if (t.alpha <= 0) {
      t.alpha = 0;
      t.state = kTestIdle;
    }
    return;
  }
  // The result goes to the column that owns the key, not to the reader. With two columns both
  // readers run this scan in the same frame, and setting the same bits again does no harm.
  for (int32_t code = 0; code < 256; ++code) {
    if (Skipped(code) || !Held(code) || KeyName(code) == nullptr) continue;
    int32_t c = 0, w = 0;
    if (!FindKey(code, &c, &w)) continue;
    KeyTest& shown = test_[c];
    if (w >= 4 && w <= 12) {
      // A row can stand for several buttons: row 8 takes kRowBits[4], which is 3, and shows as
      // A+B.
      shown.bits |= kRowBits[w - 4];
      continue;
    }
    // Rows 13 to 15 have neither a button bit nor a direction to show.
    if (w > 3) continue;
    // "First" is by key code, not by which key went down earlier, because the scan runs upwards
    // through the codes.
    if (shown.first_row < 0) {
      shown.first_row = w;
      shown.bits = (shown.bits & 0xFFFF) | kRowDirection[w] << 16;
      continue;
    }
    if (shown.first_row == w) continue;
    const bool first_vertical = shown.first_row == 0 || shown.first_row == 2;
    const bool vertical = w == 0 || w == 2;
    if (first_vertical == vertical) {
      // Two opposite directions show nothing this frame.
      shown.bits = 0;
      break;
    }
    // Sorts the pair into its vertical and its sideways row, whichever was found first. Up (0)
    // with right (1) gives 9; down (2) with left (3) gives 1.
    const int32_t up_down = first_vertical ? shown.first_row : w;
    const int32_t side = first_vertical ? w : shown.first_row;
    const int32_t diagonal = up_down == 0 ? (side == 3 ? 7 : 9) : (side == 3 ? 1 : 3);
    shown.bits = (shown.bits & 0xFFFF) | diagonal << 16;
  }
  if (a.TestStartButton(1)) {
    // Start on either reader's pad ends the test for both columns.
    for (int32_t r = 0; r < 2; ++r) {
      if (r == 1 && !ColumnShown(1)) break;
      test_[r].state = kTestFadeOut;
    }
  }
}

// ---- drawing ----

void COptionKeyPage::Draw() {
  const int32_t p = DrawPriority();
  const float f = ZoomFraction();
  const float scale = Scale();
  const int32_t text_alpha = ZoomAlpha();
  // Rises from 0 to 127 as the page opens and falls back to 0 as it closes.
  const int32_t dim = IsClosing() ? 127 - static_cast<int32_t>(127.5f * f) : static_cast<int32_t>(127.5f * f);
  if (dim > 0) {
    const uint32_t c = static_cast<uint32_t>(dim) << 24;
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, c, c, c, c, p - 1, 1);
  }
  // Row offsets are multiplied by the scale, so at tiny scales the rows would pile up on one
  // another; just the dimming is drawn then. Priorities from here on are p for lines and frame, p
  // + 1 for text and cursor, p + 2 for the capture panel and p + 3 for what lies over it.
  if (scale <= 0.05f) return;
  const uint32_t white = WithAlpha(kWhite, text_alpha);
  const bool two = ColumnShown(1);
  // Title.
  if (!Title().empty()) {
    const int32_t w = TextWidth(Title().c_str());
    Text(std::max(40, kCentreX - w / 2), static_cast<int32_t>((kCentreY - 320) * scale), Title().c_str(), white,
         p + 1);
  }
  // Row labels with their separators.
  for (int32_t k = 0; k < key_rows_; ++k) {
    const int32_t y = battle_ ? kCentreY - 77 + static_cast<int32_t>((29 * k - 175) * scale)
                              : kCentreY - 51 + static_cast<int32_t>((32 * k - 170) * scale);
    // Battle rows 4 to 13 use texts 0 to 9 and rows 14 and 15 use texts 13 and 14, because 11 and
    // 12 are the reset and back labels drawn below.
    const char* label = k < 4 ? kDirectionLabels[k]
                        : battle_ ? OptionText(kRowLabels, k <= 13 ? k - 4 : k - 1)
                                  : kMenuLabels[k - 4];
    Centred(kCentreX - 320, y - 12, label, white, p + 1);
    const int32_t sy = battle_ ? kCentreY - 74 + static_cast<int32_t>((29 * k - 153) * scale)
                               : kCentreY - 48 + static_cast<int32_t>((32 * k - 148) * scale);
    const uint32_t line = WithAlpha(0x808080u, text_alpha / 2);
    gfx::DrawColorQuad(nullptr, kCentreX - 425, sy - 4, 210, 2, line, line, line, line, p, 1);
  }
  if (ColumnShown(0)) DrawColumn(0, kCentreX, text_alpha);
  if (two) DrawColumn(1, kCentreX + 320, text_alpha);
  // The action rows under the keys.
  const int32_t action_x = kCentreX + (two ? 160 : 0);
  // Must match the row formula used for the labels and in DrawColumn, or cursor and keys drift
  // apart. At full scale battle row 0 is at 360 - 77 - 175 = 108 and row 18 at 630.
  auto row_y = [&](int32_t k) {
    return battle_ ? kCentreY - 77 + static_cast<int32_t>((29 * k - 175) * scale)
                   : kCentreY - 51 + static_cast<int32_t>((32 * k - 170) * scale);
  };
  if (battle_) Centred(action_x, row_y(test_row_) - 12, OptionText(kRowLabels, 15), white, p + 1);
  Centred(action_x, row_y(reset_row_) - 12, OptionText(kRowLabels, 11), white, p + 1);
  Centred(action_x, row_y(back_row_) - 12, OptionText(kRowLabels, 12), white, p + 1);
  // Cursor.
  const bool on_action = cursor_row_ >= key_rows_;
  int32_t cx = on_action ? action_x : (cursor_column_ == 0 ? kCentreX : kCentreX + 320);
  const char* prefix = nullptr;
  int32_t frames = 0, cursor_width = 0;
  // Stretches the cursor to a fixed width in thousandths: a picture 210 wide gets 2000. The width
  // check guards the division.
  if (scene::CSelectCursor::KindFrames(0, &prefix, &frames, &cursor_width) && cursor_width > 0)
    row_cursor_.x_scale = 420 * 1000 / cursor_width;
  row_cursor_.visible = 1;
  row_cursor_.alpha = text_alpha;
  row_cursor_.priority = p + 1;
  row_cursor_.x = cx;
  row_cursor_.y = row_y(cursor_row_);
  row_cursor_.SyncAnimations();
  row_cursor_.Render();
  const uint32_t hl = WithAlpha(0x4060A0u, text_alpha / 3);
  gfx::DrawColorQuad(nullptr, cx - 150, row_y(cursor_row_) - 14, 300, 28, hl, hl, hl, hl, p, 1);
  // Frame and guide.
  const int32_t height = static_cast<int32_t>((battle_ ? 540.0f : 510.0f) * scale);
  scene::DrawCenteredWindowFrame(kCentreX, kCentreY, 720 + (two ? 320 : 0), height, white, p);
  if (const char* guide = OptionText(two ? kRowGuideTwo : kRowGuideOne, 0))
    scene::DrawGuideLine(kCentreX, 688, 2, guide, white, p + 1, frame_counter_);
  // The capture panel over the waiting column.
  if (capture_column_ >= 0) {
    // The panel is 320 wide, the distance between the columns, so it covers the waiting column and
    // leaves the other readable.
    const int32_t x = capture_column_ == 0 ? kCentreX : kCentreX + 320;
    const int32_t h = battle_ ? 474 : 458;
    gfx::DrawColorQuad(nullptr, x - 160, kCentreY - h / 2, 320, h, 0xC0404040u, 0xC0404040u, 0xC0404040u, 0xC0404040u,
                       p + 2, 1);
    Centred(x, kCentreY - 40, OptionText(kRowCapture, 0), white, p + 3);
    Centred(x, kCentreY, OptionText(kRowCapture, 1), white, p + 3);
  }
}

void COptionKeyPage::DrawColumn(int32_t column, int32_t x, int32_t text_alpha) {
  const int32_t p = DrawPriority();
  const float scale = Scale();
  const uint32_t white = WithAlpha(kWhite, text_alpha);
  char header[96];
  const char* before = OptionText(kRowColumnHeader, 0);
  const char* after = OptionText(kRowColumnHeader, 1);
  // A missing text becomes an empty string, since passing null to %s is undefined; snprintf cuts
  // an overlong header to the buffer.
  std::snprintf(header, sizeof header, "%s%d%s", before != nullptr ? before : "", column_player_[column] + 1,
                after != nullptr ? after : "");
  // One row step above the first key: 79 against 108 on the battle page at full scale, 107 against
  // 139 on the menu page.
  const int32_t top = battle_ ? kCentreY - 77 + static_cast<int32_t>(-204 * scale)
                              : kCentreY - 51 + static_cast<int32_t>(-202 * scale);
  Centred(x, top - 12, header, WithAlpha(kYellow, text_alpha), p + 1);
  const gfx::DxTexHandle sheet = scene::GetKeySheet();
  for (int32_t k = 0; k < key_rows_; ++k) {
    const int32_t y = battle_ ? kCentreY - 77 + static_cast<int32_t>((29 * k - 175) * scale)
                              : kCentreY - 51 + static_cast<int32_t>((32 * k - 170) * scale);
    const int32_t code = keys_[column][k];
    if (code == 0) continue;
    const int32_t cell = input::KeyNameToCode(code);
    // Without a sheet or a picture for the key, its name below still shows the binding.
    if (sheet != nullptr && cell >= 0) {
      const int32_t size = battle_ ? 90 : 100;
      scene::DrawGlyphImageCell(nullptr, x - 60, y, size, size, cell, sheet, white, p + 1);
    }
    Text(x - 30, y - 12, KeyName(code), white, p + 1);
  }
  // The key test beside the column.
  if (battle_ && test_[0].state != kTestIdle) {
    const KeyTest& t = test_[column];
    const int32_t tx = ColumnShown(1) ? (column == 0 ? x + 50 : x - 130) : x - 50;
    // Taking the smaller alpha lets the test fade by itself and also vanish with the page.
    const uint32_t colour = WithAlpha(kYellow, std::min(t.alpha, text_alpha));
    const int32_t ty = kCentreY + static_cast<int32_t>(220 * scale);
    Centred(tx, ty, TestLine(t.bits).c_str(), colour, p + 3);
    if (column == 0) {
      const int32_t lx = ColumnShown(1) ? kCentreX + 160 : x - 50;
      Centred(lx, ty - 32, OptionText(kRowLabels, 15), WithAlpha(kWhite, std::min(t.alpha, text_alpha)), p + 3);
      Centred(lx, ty + 32, "%START% Back", WithAlpha(kWhite, std::min(t.alpha, text_alpha)), p + 3);
    }
  }
}

}  // namespace options

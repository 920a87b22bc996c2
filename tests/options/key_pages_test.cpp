// The keyboard key pages and the controller page without a window: keys
// taken from the keyboard device, pads read through the keyboard's pad keys
// (the input layer's own defaults: arrows, Z cancel, X decide), everything
// stored in the save data's options block.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_call_log.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "options/controller_page.h"
#include "options/key_pages.h"
#include "options/option_pages.h"
#include "options/options_scene.h"
#include "platform/input_devices.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

using namespace options;

namespace key_pages_test {

namespace sd = save::sysdata;

// Letter keys are their own upper-case character codes, while the others are virtual-key numbers.
// All are below 256, so each can index the 256-byte key state that Frame fills.
constexpr int kUp = 0x26, kRight = 0x27, kDown = 0x28, kLeft = 0x25;
constexpr int kDecide = 'X', kCancel = 'Z', kBackKey = 'B', kStartKey = 'G';
constexpr int kNum1 = 0x61, kEscape = 0x1B, kF9 = 0x78, kInsert = 0x2D, kDelete = 0x2E, kShift = 16,
              kLeftShift = 160;

// Drives the pages by hand, one input step and one page update at a time, with no scene loop
// around them. The tests share the global input state, so SetUp and TearDown both reset it.
class KeyPages : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    // The pads' back (button 9) and start (button 8) on keys of their own.
    input::KeyboardBindings(0)[11] = kBackKey;
    // The index here is not the pad button number: start is button 8 at index 10, and further down
    // button 4 is bound at index 8.
    input::KeyboardBindings(0)[10] = kStartKey;
    // This has to come before the first Frame, which uses the keyboard device without checking
    // that there is one.
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    sd::ClearSavePending();
    log_ = std::make_unique<audio::SoundCallLog>();
    Frame({});
  }
  void TearDown() override {
    COptionCS::Release();
    log_.reset();
    Frame({});
    input::ResetKeyboardContext();
    input::ResetPadInputState();
  }
  // Replaces the whole key state, so a key left out of the list is released. The pad step runs
  // after SetState because it derives the pads from the new bytes.
  static void Frame(std::initializer_list<int> keys) {
    uint8_t bytes[256] = {};
    for (int k : keys) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
  }
  // Returns the result of the press frame. The release frame lets the next tap of the same key
  // count as a new press; the page is updated for it only if it stayed open. A tap on an open page
  // therefore costs two updates.
  static int32_t Tap(COptionCSComponent& page, std::initializer_list<int> keys) {
    Frame(keys);
    const int32_t r = page.Update();
    Frame({});
    if (r == kPageStay) page.Update();
    return r;
  }
  std::unique_ptr<COptionKeyPage> Open(bool battle, bool second) {
    // Written before the page is made, because it decides whether player 2's column is shown.
    data_.settings[sd::kSetSecondRowInUse] = second ? 1 : 0;
    std::unique_ptr<COptionKeyPage> page;
    if (battle) {
      page = std::make_unique<COptionKeyboard>(data_);
    } else {
      page = std::make_unique<COptionKeyboardMenu>(data_);
    }
    page->SetColumns();
    page->BuildItems();
    // Zero zoom frames, so the very first Update already reads input.
    page->ResetZoomKind(0, 1);
    return page;
  }
  // Moves to a cell and starts its capture.
  static void StartCapture(COptionKeyPage& page, int32_t column, int32_t row) {
    // The steps are counted from the top left cell, so this needs a freshly opened page.
    if (column == 1) Tap(page, {kRight});
    for (int32_t r = 0; r < row; ++r) Tap(page, {kDown});
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(page.CursorRow(), row);
    // Tap's release frame also keeps X itself from being taken as the captured key.
    Tap(page, {kDecide});
    ASSERT_EQ(page.CaptureColumn(), column);
  }
  // Gives -1 when no sound has started, so a silent page fails the comparison instead of reading
  // the back of an empty list.
  int32_t LastSound() const {
    const std::vector<int32_t> s = log_->Elements(audio::SoundCall::kStartAtOnce);
    return s.empty() ? -1 : s.back();
  }
  // Reads through the save accessors and not the page, which proves that the page really wrote the
  // record. The row must be 0 to 15; the battle page's rows 16 and 17 hold no key.
  uint8_t Stored(bool battle, int32_t player, int32_t row) const {
    uint8_t keys[16];
    if (battle) {
      sd::GetBattleKeys(data_, keys, player);
    } else {
      sd::GetMenuKeys(data_, keys, player);
    }
    return keys[row];
  }

  std::unique_ptr<audio::SoundCallLog> log_;
  // The record the pages are handed (new data).
  std::unique_ptr<sd::SysSaveData> record_ = sd::NewRecord();
  // Bound to what record_ owns, so it must stay declared after it: members are initialised in
  // declaration order.
  sd::SysSaveData& data_ = *record_;
};

TEST_F(KeyPages, CaptureTakesANamedKeySwapsAndKeepsPlayerOnesMustHaveKeys) {
  struct Case {
    const char* what;
    bool second;
    int32_t column, row;
    std::vector<int> pushed;  // one frame
    // 156 is heard when a key is taken, 143 when it is refused or the capture is cancelled.
    int32_t want_sound;
    // Cells expected afterwards: (column, row, key).
    std::vector<std::array<int32_t, 3>> cells;
  };
  // Player 1's U sits in row 4. Moving it to an empty cell would leave row 4 with nothing, so that
  // is refused; onto a filled cell the two keys swap, and row 4 gets player 2's up arrow. Of Q
  // (0x51) and E (0x45), E has the lower code and wins.
  const Case cases[] = {
      {"the key the cell holds", false, 0, 4, {'U'}, 156, {{0, 4, 'U'}}},
      {"player 1's A into an empty player-2 cell", true, 1, 8, {'U'}, 143, {{0, 4, 'U'}, {1, 8, 0}}},
      {"player 1's A into an empty player-1 cell", false, 0, 8, {'U'}, 143, {{0, 4, 'U'}, {0, 8, 0}}},
      {"player 1's A onto a filled player-2 cell", true, 1, 0, {'U'}, 156, {{1, 0, 'U'}, {0, 4, kUp}}},
      {"Escape", false, 0, 4, {kEscape}, 143, {{0, 4, 'U'}}},
      {"F9", false, 0, 4, {kF9}, 143, {{0, 4, 'U'}}},
      {"Insert", false, 0, 4, {kInsert}, 143, {{0, 4, 'U'}}},
      {"Delete", false, 0, 4, {kDelete}, 143, {{0, 4, 'U'}}},
      {"left shift", false, 0, 4, {kLeftShift}, 156, {{0, 4, kLeftShift}}},
      {"two keys: the lower code", false, 0, 9, {'Q', 'E'}, 156, {{0, 9, 'E'}}},
      {"a free key onto an empty cell", false, 0, 12, {'M'}, 156, {{0, 12, 'M'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh data for each case, before the page opens, so that one case's swap cannot reach the
    // next.
    sd::InitNew(&data_, 1);
    std::unique_ptr<COptionKeyPage> page = Open(true, c.second);
    StartCapture(*page, c.column, c.row);
    Frame({});
    page->Update();
    EXPECT_EQ(page->CaptureColumn(), c.column) << "no key yet: still waiting";
    std::vector<int> pushed = c.pushed;
    // Frame takes an initializer list, which cannot be made from a vector, so its steps are
    // repeated here.
    uint8_t bytes[256] = {};
    for (int k : pushed) bytes[k] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
    page->Update();
    EXPECT_EQ(page->CaptureColumn(), -1);
    EXPECT_EQ(LastSound(), c.want_sound);
    for (const auto& cell : c.cells) {
      EXPECT_EQ(page->Key(cell[0], cell[1]), cell[2]) << "cell " << cell[0] << "," << cell[1];
      EXPECT_EQ(Stored(true, cell[0], cell[1]), cell[2]) << "stored " << cell[0] << "," << cell[1];
    }
    Frame({});
  }
}

TEST_F(KeyPages, TheGenericShiftIsIgnoredAndAPadCancelLeavesTheCaptureAsItWas) {
  std::unique_ptr<COptionKeyPage> page = Open(true, false);
  StartCapture(*page, 0, 5);
  Frame({kShift});
  page->Update();
  EXPECT_EQ(page->CaptureColumn(), 0) << "Shift (16) is never a key of its own";
  Frame({});
  page->Update();
  // Cancel on the pad: the keyboard's Z is cancel on pad 0, but a key is a
  // key first; a pad-only cancel comes from a scripted pad.
  input::SetScriptedPad(0, 5, 1u << input::kPadFaceB);
  // No keyboard key is down in this step, so only the scripted button can end the capture.
  input::UpdatePadInputsStep(1);
  page->Update();
  input::ClearScriptedPads();
  EXPECT_EQ(page->CaptureColumn(), -1);
  EXPECT_EQ(LastSound(), 143);
  EXPECT_EQ(page->Key(0, 5), 'I');
}

TEST_F(KeyPages, AKeyFromPlayerTwosFunctionRowMovesThereAndBackOutOfTheExtraBlock) {
  uint8_t p2[16];
  sd::GetBattleKeys(data_, p2, 1);
  p2[14] = 'Y';
  sd::SetBattleKeys(data_, 1, p2);
  std::unique_ptr<COptionKeyPage> page = Open(true, true);
  StartCapture(*page, 0, 4);
  Tap(*page, {'Y'});
  EXPECT_EQ(page->Key(0, 4), 'Y');
  EXPECT_EQ(page->Key(1, 14), 'U');
  // Player 2's row 14 lives outside the settings block, in the low byte of this word. U arrives
  // there because Y and U changed places.
  EXPECT_EQ(data_.extra_keys[1] & 0xFF, 'U');
}

TEST_F(KeyPages, ClearingRefusesPlayerOnesMustHaveRowsAndResetWritesBothColumns) {
  std::unique_ptr<COptionKeyPage> page = Open(true, false);
  for (int r = 0; r < 7; ++r) Tap(*page, {kDown});
  Tap(*page, {kBackKey});
  EXPECT_EQ(LastSound(), 143);
  EXPECT_EQ(page->Key(0, 7), 'J');
  // Player 2's column is hidden; the reset still writes its defaults.
  sd::SetBattleKeys(data_, 1, std::vector<uint8_t>(16, 0).data());
  // The record was changed behind the open page, so the page has to read it again.
  page->LoadSettings();
  Tap(*page, {kDown});
  Tap(*page, {kDecide});
  Tap(*page, {'M'});
  EXPECT_EQ(page->Key(0, 8), 'M');
  Tap(*page, {kBackKey});
  EXPECT_EQ(page->Key(0, 8), 0);
  EXPECT_EQ(LastSound(), 156);
  while (page->CursorRow() != 17) Tap(*page, {kDown});
  Tap(*page, {kDecide});
  // These cells were zeroed above, so the arrow and the numpad key can only come from the reset.
  EXPECT_EQ(Stored(true, 1, 0), kUp);
  EXPECT_EQ(Stored(true, 1, 7), kNum1);
  EXPECT_EQ(Stored(true, 0, 4), 'U');
  EXPECT_EQ(sd::SavePending(), 1);
}

TEST_F(KeyPages, TheKeyTestShowsDirectionsAndButtonsOfTheHeldKeys) {
  std::unique_ptr<COptionKeyPage> page = Open(true, true);
  while (page->CursorRow() != 16) Tap(*page, {kUp});
  Tap(*page, {kDecide});
  for (int i = 0; i < 10; ++i) {
    Frame({});
    page->Update();
  }
  ASSERT_EQ(page->TestState(0), COptionKeyPage::kTestShown);
  ASSERT_EQ(page->TestState(1), COptionKeyPage::kTestShown);
  struct Case {
    std::vector<int> held;
    int32_t bits0, bits1;
  };
  // The upper 16 bits hold the direction as a numpad digit: W is 8, W with D is 9, S with A is 1,
  // and A with D cancel to 0. The low bits are buttons, with U in row 4 as bit 0 and J in row 7 as
  // bit 3. U, W and D together give 1 + 9 * 65536 = 589825.
  const Case cases[] = {
      {{'W', 'D'}, 9 << 16, 0},
      {{kUp, kRight}, 0, 9 << 16},
      {{'A', 'D'}, 0, 0},
      {{'U', 'W', 'D'}, 1 | 9 << 16, 0},
      {{'S', 'A', 'K', 'J'}, 4 | 8 | 1 << 16, 0},
      {{'W'}, 8 << 16, 0},
  };
  for (const Case& c : cases) {
    uint8_t bytes[256] = {};
    for (int k : c.held) bytes[k] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
    page->Update();
    EXPECT_EQ(page->TestBits(0), c.bits0) << c.held.size() << " keys, first " << c.held[0];
    EXPECT_EQ(page->TestBits(1), c.bits1) << c.held.size() << " keys, first " << c.held[0];
  }
  // Start on player 1's pad ends the test for both columns.
  Tap(*page, {kStartKey});
  EXPECT_EQ(page->TestState(0), COptionKeyPage::kTestFadeOut);
  EXPECT_EQ(page->TestState(1), COptionKeyPage::kTestFadeOut);
}

TEST_F(KeyPages, TheMenuPageRestsFiveFramesAfterAKeyAndKeepsTheSlotsLastBytes) {
  // A marker in a byte of the slot that the page must not overwrite when it stores its keys.
  data_.settings[sd::kSetMenuKeys + 14] = 0x55;
  std::unique_ptr<COptionKeyPage> page = Open(false, false);
  EXPECT_EQ(page->Rows(), 16);
  StartCapture(*page, 0, 10);
  Frame({'Q'});
  page->Update();
  EXPECT_EQ(Stored(false, 0, 10), 'Q');
  // The frame that took the key and the four after it read nothing.
  for (int i = 0; i < 4; ++i) {
    // Down is pressed afresh on frames 0 and 2, so a page that did read input would move. Frame 3
    // is empty, which makes the Down after the loop a new press too.
    if (i % 2 == 0) {
      Frame({kDown});
    } else {
      Frame({});
    }
    page->Update();
    EXPECT_EQ(page->CursorRow(), 10) << "no input while the lockout runs, frame " << i;
  }
  Frame({kDown});
  page->Update();
  EXPECT_EQ(page->CursorRow(), 11);
  EXPECT_EQ(data_.settings[sd::kSetMenuKeys + 14], 0x55);
}

TEST_F(KeyPages, ControllerCollectEditApplyRestoresAndBytesNoButtonHasReadAsNone) {
  // b -> g as the pictures go; start (8) has no picture.
  const int32_t glyph[12] = {7, 6, 4, 5, 11, 8, 12, 9, -1, 15, 13, 10};
  for (int32_t b = 0; b < 12; ++b) {
    EXPECT_EQ(PadButtonGlyph(b), glyph[b]) << b;
    if (glyph[b] >= 0) {
      EXPECT_EQ(PadGlyphButton(glyph[b]), b) << b;
    }
  }
  // Points into the record itself, so later reads through it see what the page has stored.
  uint8_t* row = data_.settings + sd::kSetPadMaps;
  // Button 8 has no picture and 40 is past the twelve buttons, so both must read as none.
  row[2] = 8;
  row[3] = 40;
  COptionController page(data_);
  page.SetPadIndex(0, 0);
  page.BuildItems();
  page.ResetZoomKind(0, 1);
  EXPECT_EQ(page.Value(0, 2), -1);
  EXPECT_EQ(page.Value(0, 3), -1);
  EXPECT_EQ(page.Value(0, 8), -1) << "the default row has no button for slot 8";
  page.CollectAssignments();
  // Slot 0 gets pad button 4 (a keyboard pad key), then the page is left.
  input::KeyboardBindings(0)[8] = 'R';
  Tap(page, {kDown});
  Tap(page, {'R'});
  EXPECT_EQ(static_cast<int8_t>(row[0]), 4);
  page.ApplyPadAssignments();
  // Slot 0 goes from the edited 4 back to 0. Slot 2 does not get its raw 8 back but the none it
  // was read as, stored as 0xFF, which is -1 when signed.
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(static_cast<int8_t>(row[2]), -1);
  // Start leaves; with no second player the page closes on that frame.
  EXPECT_EQ(Tap(page, {kStartKey}), kPageClose);
  EXPECT_EQ(page.PadIndex(0), -1);
}

TEST_F(KeyPages, AControllerPageNoPadJoinsClosesOnItsFirstFrameZoomOrNot) {
  COptionController page(data_);
  page.BuildItems();
  page.ResetZoomKind(4, 1);
  EXPECT_EQ(page.Update(), kPageClose);
  // A pad the host gave takes input while the page still zooms open.
  COptionController joined(data_);
  joined.SetPadIndex(0, 0);
  joined.BuildItems();
  joined.ResetZoomKind(4, 1);
  // Unlike the plain option pages, this one takes the Down during its four zoom frames, and the
  // cursor lands on row 0.
  EXPECT_EQ(Tap(joined, {kDown}), kPageStay);
  EXPECT_EQ(joined.CursorRow(0), 0);
}

}  // namespace key_pages_test

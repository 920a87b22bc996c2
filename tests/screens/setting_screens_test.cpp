// The keyboard and pad setting screens: loading, the page's zoom in and out,
// and bindings changed on the pages that the pads then use.
#include <algorithm>

#include "core/save_file.h"
#include "screens/setting_screens.h"
#include "screens_fixture.h"

using namespace input;
using namespace screens;
using namespace core;

namespace {

using screenstest::Sounds;

class SettingScreens : public screenstest::ScreenTest {
 protected:
  // A key tapped: down for one frame, up for the next, the screen updated
  // after each.
  template <typename Screen>
  static void Tap(Screen& s, int key) {
    Frame({key});
    s.Update();
    Frame({});
    s.Update();
  }
  static bool Has(int32_t sound) {
    const std::vector<int32_t> sounds = Sounds();
    return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
  }
};

TEST_F(SettingScreens, KeyboardScreenRebindsAKeyThatThePadsThenUse) {
  CKeyboardSetCS screen;
  screen.InitPageOptions();
  ASSERT_TRUE(screen.StartLoad());
  EXPECT_EQ(screen.state(), SettingScreenBase::kLoading);
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  ASSERT_TRUE(screen.IsLoaded());
  ASSERT_NE(screen.page()->cursor, nullptr);
  EXPECT_EQ(screen.page()->priority, 800);
  EXPECT_EQ(screen.page()->height, 720);
  auto* page = static_cast<KeyBindingPage*>(screen.page());
  EXPECT_EQ(page->column_player(1), -1);  // no second keyboard player
  // Down to the "A" row, decide, then the new key.
  for (int i = 0; i < 4; ++i) Tap(screen, kDown);
  EXPECT_EQ(page->row(), 4);
  EXPECT_TRUE(Has(150));
  Tap(screen, kDecideKey);
  EXPECT_TRUE(page->capturing());
  Tap(screen, 'Q');
  EXPECT_FALSE(page->capturing());
  EXPECT_EQ(KeyboardBindings(0)[4], 'Q');
  // The pad reads the new key: Q holds pad button 2, Z no longer does.
  Frame({'Q'});
  EXPECT_NE(MainPadInput().Pad(0).buttons[2] & kPadHeld, 0);
  Frame({'Z'});
  EXPECT_EQ(MainPadInput().Pad(0).buttons[2] & kPadHeld, 0);
  // Cancel (now on Q) leaves; the page zooms out over four frames.
  Frame({});
  screen.Update();
  Tap(screen, 'Q');
  EXPECT_EQ(screen.state(), SettingScreenBase::kClosing);
  for (int i = 0; i < 6 && !screen.IsFinished(); ++i) {
    Frame({});
    screen.Update();
  }
  EXPECT_TRUE(screen.IsFinished());
  EXPECT_TRUE(Has(143));
  screen.Release();
  EXPECT_FALSE(screen.IsLoaded());
}

TEST_F(SettingScreens, AKeyBoundElsewhereIsSwappedAndEscapeGivesUp) {
  CKeyboardSetCS screen;
  screen.InitPageOptions();
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  // Row 0 (up) takes X, which was B's key: B gets the up arrow.
  Tap(screen, kDecideKey);
  Tap(screen, 'X');
  EXPECT_EQ(KeyboardBindings(0)[0], 'X');
  EXPECT_EQ(KeyboardBindings(0)[5], kUp);
  // Decide is key B's, now the up arrow; Escape while waiting keeps the key.
  Tap(screen, kUp);
  EXPECT_TRUE(static_cast<KeyBindingPage*>(screen.page())->capturing());
  Tap(screen, 0x1B);
  EXPECT_FALSE(static_cast<KeyBindingPage*>(screen.page())->capturing());
  EXPECT_EQ(KeyboardBindings(0)[0], 'X');
}

TEST_F(SettingScreens, SecondKeyboardPlayerGetsAColumn) {
  SetSecondKeyboardPad(1);
  CKeyboardSetCS screen;
  screen.InitPageOptions();
  SetSecondKeyboardPad(0);
  auto* page = static_cast<KeyBindingPage*>(screen.page());
  EXPECT_EQ(page->column_player(0), 0);
  EXPECT_EQ(page->column_player(1), 1);
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  Tap(screen, kRight);
  EXPECT_EQ(page->column(), 1);
  Tap(screen, kDecideKey);
  Tap(screen, 'K');
  EXPECT_EQ(KeyboardBindings(1)[0], 'K');
  EXPECT_EQ(KeyboardBindings(0)[0], kUp);
}

TEST_F(SettingScreens, MissingCursorPictureEndsTheScreenAtOnce) {
  SetDataRoot((screenstest::kRoot / "nothing").string());
  CPadSetCS screen;
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  EXPECT_EQ(screen.state(), SettingScreenBase::kFinished);
  EXPECT_TRUE(screen.IsFinished());
  EXPECT_FALSE(screen.IsLoaded());
  screen.Draw();  // draws nothing, does not crash
}

class PadSettingScreen : public SettingScreens {
 protected:
  void SetUp() override {
    SettingScreens::SetUp();
    ASSERT_TRUE(InitInputDevices(nullptr));
    pad_ = vrk::AttachVirtualPad(true);
    ASSERT_GE(pad_, 0);
    Poll();
    ASSERT_EQ(vrk::InputDeviceManager::Instance().GetPadCount(), 1);
  }
  void TearDown() override {
    vrk::DetachVirtualPad(pad_);
    FinalizeInputDevices();
    SettingScreens::TearDown();
  }
  static void Poll() {
    PollInputDevicesStep(1);
    UpdatePadInputsStep(1);
  }
  // One press of a virtual pad button: down for a frame, up for the next.
  void Press(CPadSetCS& screen, int32_t button) {
    vrk::SetVirtualPadButton(pad_, button, true);
    Poll();
    screen.Update();
    vrk::SetVirtualPadButton(pad_, button, false);
    Poll();
    screen.Update();
  }
  int32_t pad_ = -1;
};

TEST_F(PadSettingScreen, AButtonAssignedOnThePageIsWhatThePadThenUses) {
  CPadSetCS screen;
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  EXPECT_EQ(screen.page()->height, 600);
  auto* page = static_cast<PadBindingPage*>(screen.page());
  // Player 2's pad 1 does not exist: that panel empties itself.
  EXPECT_EQ(page->config(0), 0);
  EXPECT_EQ(page->config(1), -1);
  EXPECT_EQ(page->value(0, 0), 0);  // collected: weak A on face X
  // On slot 0, push the right shoulder (pad button 4).
  Press(screen, vrk::kVpRightShoulder);
  EXPECT_EQ(page->value(0, 0), 4);
  EXPECT_EQ(GetSavedPadAssignments().rows[0][0], 4);
  // Face Y (button 1, middle B's) on slot 0: the two slots swap.
  Press(screen, vrk::kVpY);
  EXPECT_EQ(page->value(0, 0), 1);
  EXPECT_EQ(page->value(0, 1), 4);
  // The configuration is untouched until the page closes.
  EXPECT_EQ(GetPadConfig(0).GetButton(0), 0);
  // Up wraps to "Exit"; decide (face A) leaves; the page zooms out.
  Press(screen, vrk::kVpDpadUp);
  EXPECT_EQ(page->cursor_row(0), PadBindingPage::kExitRow);
  Press(screen, vrk::kVpA);
  EXPECT_EQ(screen.state(), SettingScreenBase::kClosing);
  for (int i = 0; i < 6 && !screen.IsFinished(); ++i) {
    Poll();
    screen.Update();
  }
  ASSERT_TRUE(screen.IsFinished());
  EXPECT_EQ(GetPadConfig(0).GetButton(0), 1);
  EXPECT_EQ(GetPadConfig(0).GetButton(1), 4);
  // The pad uses it: the right shoulder now gives middle B (bit 2), face Y
  // weak A (bit 1).
  CPadSnapshot snap;
  vrk::SetVirtualPadButton(pad_, vrk::kVpRightShoulder, true);
  Poll();
  snap.ReadPad(0, 0);
  EXPECT_EQ(GetPadConfig(0).GetPushedButtons(snap, 0), 2);
  vrk::SetVirtualPadButton(pad_, vrk::kVpRightShoulder, false);
  vrk::SetVirtualPadButton(pad_, vrk::kVpY, true);
  Poll();
  snap.ReadPad(0, 0);
  EXPECT_EQ(GetPadConfig(0).GetPushedButtons(snap, 0), 1);
  vrk::SetVirtualPadButton(pad_, vrk::kVpY, false);
  // The next run reads the same assignment from the pad settings file.
  GetPadConfig(0).ResetToDefaults();
  LoadPadConfigs();
  EXPECT_EQ(GetPadConfig(0).GetButton(0), 1);
  EXPECT_EQ(GetPadConfig(0).GetButton(1), 4);
}

TEST_F(PadSettingScreen, HoldingSidewaysClearsASlotAndStartLeaves) {
  CPadSetCS screen;
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  auto* page = static_cast<PadBindingPage*>(screen.page());
  vrk::SetVirtualPadButton(pad_, vrk::kVpDpadRight, true);
  for (int i = 0; i < 15; ++i) {
    Poll();
    screen.Update();
  }
  EXPECT_EQ(page->value(0, 0), 0);  // not yet
  Poll();
  screen.Update();
  EXPECT_EQ(page->value(0, 0), -1);  // the 16th frame clears it
  vrk::SetVirtualPadButton(pad_, vrk::kVpDpadRight, false);
  Press(screen, vrk::kVpStart);
  EXPECT_EQ(screen.state(), SettingScreenBase::kClosing);
}

TEST_F(PadSettingScreen, ALockAboveThePageHidesThePads) {
  CPadSetCS screen;
  screen.SetInputLevel(0);
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  PushInputLock(3);
  auto* page = static_cast<PadBindingPage*>(screen.page());
  Press(screen, vrk::kVpRightShoulder);
  EXPECT_EQ(page->value(0, 0), 0);
  PopInputLock(3);
  Press(screen, vrk::kVpRightShoulder);
  EXPECT_EQ(page->value(0, 0), 4);
}

TEST_F(PadSettingScreen, AFailedFileWriteKeepsTheOldFileAndTheAssignment) {
  // An earlier file: player 1's weak A on button 7.
  int32_t rows[2][32];
  for (auto& r : rows)
    for (int32_t& v : r) v = -1;
  rows[0][0] = 7;
  ASSERT_TRUE(SavePadSettingFile(rows));
  SetReplaceHostFileInterrupted(true);
  CPadSetCS screen;
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  Press(screen, vrk::kVpRightShoulder);
  Press(screen, vrk::kVpStart);
  for (int i = 0; i < 6 && !screen.IsFinished(); ++i) {
    Poll();
    screen.Update();
  }
  SetReplaceHostFileInterrupted(false);
  ASSERT_TRUE(screen.IsFinished());
  EXPECT_EQ(GetPadConfig(0).GetButton(0), 4);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadHostFile(ResolveSavePath(kPadSettingPath), &bytes));
  int32_t back[2][32];
  ASSERT_TRUE(ParsePadSettingFile(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back[0][0], 7);
}

}  // namespace

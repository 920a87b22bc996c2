// The keyboard and pad setting screens: loading, the page's zoom in and out,
// and bindings changed on the pages that the pads then use.
#include <algorithm>

#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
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

uint8_t BattleKey(const save::sysdata::SysSaveData& data, int32_t player, int32_t row) {
  uint8_t keys[16];
  save::sysdata::GetBattleKeys(data, keys, player);
  return keys[row];
}

TEST_F(SettingScreens, KeyboardScreenRebindsABattleKeyInTheOptionsAndLeaves) {
  CKeyboardSetCS screen(data_);
  screen.InitPageOptions();
  ASSERT_TRUE(screen.StartLoad());
  EXPECT_EQ(screen.state(), SettingScreenBase::kLoading);
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  ASSERT_TRUE(screen.IsLoaded());
  EXPECT_EQ(screen.page()->priority, 800);
  options::COptionKeyPage* page = static_cast<OptionKeyboardHost*>(screen.page())->page();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->ColumnShown(1));  // no second keyboard player
  // Past the opening zoom, down to the "A" row, decide, then the new key.
  for (int i = 0; i < 4; ++i) {
    Frame({});
    screen.Update();
  }
  for (int i = 0; i < 4; ++i) Tap(screen, kDown);
  EXPECT_EQ(page->CursorRow(), 4);
  EXPECT_TRUE(Has(150));
  Tap(screen, kDecideKey);
  EXPECT_EQ(page->CaptureColumn(), 0);
  Tap(screen, 'Q');
  EXPECT_EQ(page->CaptureColumn(), -1);
  EXPECT_EQ(BattleKey(data_, 0, 4), 'Q');
  EXPECT_EQ(save::sysdata::SavePending(), 1);
  // Up past the top wraps to the back row; decide leaves with a zoom-out.
  for (int i = 0; i < 5; ++i) Tap(screen, kUp);
  EXPECT_EQ(page->CursorRow(), 18);
  Tap(screen, kDecideKey);
  EXPECT_EQ(screen.state(), SettingScreenBase::kClosing);
  for (int i = 0; i < 6 && !screen.IsFinished(); ++i) {
    Frame({});
    screen.Update();
  }
  EXPECT_TRUE(screen.IsFinished());
  screen.Release();
  EXPECT_FALSE(screen.IsLoaded());
}

TEST_F(SettingScreens, SecondKeyboardPlayerGetsAColumnAndAKeyFromPlayerOneSwaps) {
  data_.settings[save::sysdata::kSetSecondRowInUse] = 1;
  CKeyboardSetCS screen(data_);
  screen.InitPageOptions();
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  options::COptionKeyPage* page = static_cast<OptionKeyboardHost*>(screen.page())->page();
  EXPECT_TRUE(page->ColumnShown(1));
  for (int i = 0; i < 4; ++i) {
    Frame({});
    screen.Update();
  }
  Tap(screen, kRight);
  EXPECT_EQ(page->CursorColumn(), 1);
  // Player 2's up (the arrow) takes K, player 1's C: the two keys swap.
  Tap(screen, kDecideKey);
  Tap(screen, 'K');
  EXPECT_EQ(BattleKey(data_, 1, 0), 'K');
  EXPECT_EQ(BattleKey(data_, 0, 6), kUp);
}

TEST_F(SettingScreens, MissingCursorPictureEndsTheScreenAtOnce) {
  SetDataRoot((screenstest::kRoot / "nothing").string());
  CPadSetCS screen(data_);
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

int8_t SavedRow(const save::sysdata::SysSaveData& data, int32_t pad, int32_t slot) {
  return static_cast<int8_t>(save::sysdata::PadButtonMap(data, pad)[slot]);
}

TEST_F(PadSettingScreen, AButtonAssignedOnThePageIsWhatThePadThenUses) {
  CPadSetCS screen(data_);
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  EXPECT_EQ(screen.page()->height, 600);
  options::COptionController* page = static_cast<OptionControllerHost*>(screen.page())->page();
  // Player 2's pad 1 does not exist: that panel stays empty.
  EXPECT_EQ(page->PadIndex(0), 0);
  EXPECT_EQ(page->PadIndex(1), -1);
  EXPECT_EQ(page->Value(0, 0), options::PadButtonGlyph(0));  // weak A on face X
  for (int i = 0; i < 4; ++i) {
    Poll();
    screen.Update();
  }
  // The cursor starts on "leave"; down wraps to slot 0, then the right
  // shoulder (pad button 4) is pushed there.
  Press(screen, vrk::kVpDpadDown);
  EXPECT_EQ(page->CursorRow(0), 0);
  Press(screen, vrk::kVpRightShoulder);
  EXPECT_EQ(SavedRow(data_, 0, 0), 4);
  // Face Y (button 1, middle B's) on slot 0: the two slots swap.
  Press(screen, vrk::kVpY);
  EXPECT_EQ(SavedRow(data_, 0, 0), 1);
  EXPECT_EQ(SavedRow(data_, 0, 1), 4);
  // The configuration is untouched until the page closes.
  EXPECT_EQ(GetPadConfig(0).GetButton(0), 0);
  // Up goes back to "leave"; decide (face A) leaves; the page zooms out.
  Press(screen, vrk::kVpDpadUp);
  EXPECT_EQ(page->CursorRow(0), options::COptionController::kLeaveRow);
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
}

TEST_F(PadSettingScreen, HoldingSidewaysClearsASlotAndStartLeaves) {
  CPadSetCS screen(data_);
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  options::COptionController* page = static_cast<OptionControllerHost*>(screen.page())->page();
  for (int i = 0; i < 4; ++i) {
    Poll();
    screen.Update();
  }
  Press(screen, vrk::kVpDpadDown);
  vrk::SetVirtualPadButton(pad_, vrk::kVpDpadRight, true);
  for (int i = 0; i < 15; ++i) {
    Poll();
    screen.Update();
  }
  EXPECT_EQ(page->Value(0, 0), options::PadButtonGlyph(0));  // not yet
  Poll();
  screen.Update();
  EXPECT_EQ(page->Value(0, 0), -1);  // the 16th frame clears it
  EXPECT_EQ(SavedRow(data_, 0, 0), -1);
  // Held on, a cleared slot stays as it is.
  for (int i = 0; i < 16; ++i) {
    Poll();
    screen.Update();
  }
  EXPECT_EQ(page->Value(0, 0), -1);
  vrk::SetVirtualPadButton(pad_, vrk::kVpDpadRight, false);
  Press(screen, vrk::kVpStart);
  EXPECT_EQ(screen.state(), SettingScreenBase::kClosing);
}

TEST_F(PadSettingScreen, ALockAboveThePageHidesThePads) {
  CPadSetCS screen(data_);
  screen.SetInputLevel(0);
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  for (int i = 0; i < 4; ++i) {
    Poll();
    screen.Update();
  }
  PushInputLock(3);
  options::COptionController* page = static_cast<OptionControllerHost*>(screen.page())->page();
  Press(screen, vrk::kVpDpadDown);
  EXPECT_EQ(page->CursorRow(0), options::COptionController::kLeaveRow);
  PopInputLock(3);
  Press(screen, vrk::kVpDpadDown);
  Press(screen, vrk::kVpRightShoulder);
  EXPECT_EQ(SavedRow(data_, 0, 0), 4);
}

}  // namespace

// The pad join check and the controller select panel, driven by keyboard
// players and software pads.
#include <algorithm>

#include "online/online_state.h"
#include "scene/scene_dlg.h"
#include "scene/sys_window.h"
#include "scene/system_strings.h"
#include "screens/pad_select.h"
#include "screens_fixture.h"

using namespace input;
using namespace screens;
using namespace core;
using namespace scene;

namespace {

using screenstest::Sounds;

class PadJoin : public screenstest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The dialog needs only the loaded word of the system windows, not their
    // pictures.
    windows_loaded_ = GetSysWindowSheets().loaded;
    GetSysWindowSheets().loaded = 1;
    CPadJoinCheck& c = check_;
    c.dialog.reset();
    c.mode = 0;
    c.suppressed = 0;
    c.missing = c.missing_side = c.missing_pad = 0;
    LoadSystemStringTableFromText("[STRINGTABLE]\r\nJOINPADWAIT=Connect controller %d (100%%)\r\n"
                                  "JOINPADWAIT_ALL=Connect a controller %s\r\n");
  }
  void TearDown() override {
    check_.dialog.reset();
    check_.suppressed = 1;
    check_.mode = 0;
    GetSysWindowSheets().loaded = windows_loaded_;
    online::NetOnlineFlag = 0;
    SystemStringTable_FreeAll();
    ScreenTest::TearDown();
  }
  // The run's one check, as the shell builds it.
  CPadJoinCheck check_;

 private:
  int32_t windows_loaded_ = 0;
};

TEST_F(PadJoin, WhenAPadCountsAsMissing) {
  struct Case {
    const char* what;
    int32_t mode, suppressed, side0, side1, flag0;
    bool second_keyboard, battle_pad0;
    int32_t missing, missing_side, missing_pad;
  };
  const Case cases[] = {
      {"mode 0, keyboard only", 0, 0, -1, -1, 0, false, false, 0, 0, 0},
      {"mode 1, side 0 on the keyboard pad, side 1 unassigned", 1, 0, 0, -1, 0, false, false, 0, 0, 0},
      {"mode 1, side 0 on a pad that is not there", 1, 0, 2, -1, 0, false, false, 1, 0, 2},
      {"mode 1, side 1's pad 1 is not there", 1, 0, 0, 1, 0, false, false, 1, 1, 1},
      {"mode 1, pad 1 is the second keyboard player", 1, 0, 0, 1, 0, true, false, 0, 0, 0},
      {"mode 1, no side assigned", 1, 0, -1, -1, 0, false, false, 1, 0, 0},
      {"mode 1, a side whose flag is set is not required", 1, 0, 3, -1, 1, false, false, 1, 0, 0},
      {"mode 1, the battle puts the sides on pad 0", 1, 0, -1, -1, 0, false, true, 0, 0, 0},
      {"mode 1, suppressed", 1, 1, 2, -1, 0, false, false, 0, 0, 2},
      {"another mode always misses", 2, 0, 0, 1, 0, true, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SetPlayerPad(0, c.side0);
    SetPlayerPad(1, c.side1);
    SetPlayerPadFlag(0, c.flag0);
    SetSecondKeyboardPad(c.second_keyboard ? 1 : 0);
    SetBtlPadJoinShareFlag(c.battle_pad0);
    CPadJoinCheck& check = check_;
    check.mode = c.mode;
    check.suppressed = c.suppressed;
    check.missing_side = check.missing_pad = 0;
    check.Check();
    EXPECT_EQ(check.missing, c.missing) << c.what;
    EXPECT_EQ(check.missing_side, c.missing_side) << c.what;
    EXPECT_EQ(check.missing_pad, c.missing_pad) << c.what;
  }
}

TEST_F(PadJoin, TheDialogHoldsTheLockUntilThePadIsBack) {
  SetPlayerPad(0, 0);
  SetPlayerPad(1, 1);
  CPadJoinCheck& check = check_;
  check.mode = 1;
  check.Check();
  ASSERT_EQ(check.missing, 1);
  check.Update();
  ASSERT_NE(check.Dialog(), nullptr);
  const CSceneMessageDlg& d = *check.Dialog();
  EXPECT_EQ(d.kind, kDlgMessageOnly);
  EXPECT_EQ(d.layout, 1);
  EXPECT_EQ(d.priority, 1158);
  EXPECT_EQ(d.pad_mask, 1);
  ASSERT_EQ(d.MessageLineCount(), 1);
  // The data's text is never a format: only its "%d" and "%%" are filled.
  EXPECT_STREQ(d.lines.At(0)->GetText(), "Connect controller 2 (100%)");
  EXPECT_EQ(CurrentInputLockLevel(), 1);
  // Level-0 readers see nothing while the dialog is up.
  Frame({kDecideKey});
  CPadSnapshot s;
  s.ReadPad(0, 0);
  EXPECT_FALSE(s.IsDecidePushed(1));
  for (int i = 0; i < 20; ++i) {
    Frame({});
    check.Check();
    check.Update();
  }
  ASSERT_NE(check.Dialog(), nullptr);  // input cannot close it
  // The second keyboard player brings pad 1 back: the dialog fades out.
  SetSecondKeyboardPad(1);
  int frames = 0;
  while (check.Dialog() != nullptr && frames < 30) {
    Frame({});
    check.Check();
    check.Update();
    ++frames;
  }
  EXPECT_EQ(check.Dialog(), nullptr);
  EXPECT_EQ(frames, 8);  // the 8-frame close, then deleted
  EXPECT_EQ(CurrentInputLockLevel(), 0);
  check.Check();
  EXPECT_EQ(check.missing, 0);
}

TEST_F(PadJoin, TheWaitingTextIsNeverAFormat) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"Pad %d please", "Pad 4 please"},
      {"%s %n %d %d %", "%s %n 4 %d %"},
      {"no number", "no number"},
      {"%%d", "%d"},
  };
  SetPlayerPad(0, 3);
  CPadJoinCheck& check = check_;
  check.mode = 1;
  for (const Case& c : cases) {
    const std::string ini = std::string("[STRINGTABLE]\r\nJOINPADWAIT=") + c.text + "\r\n";
    LoadSystemStringTableFromText(ini.c_str());
    check.dialog.reset();
    check.Check();
    check.Update();
    ASSERT_NE(check.Dialog(), nullptr) << c.text;
    EXPECT_STREQ(check.Dialog()->lines.At(0)->GetText(), c.shown) << c.text;
  }
}

TEST_F(PadJoin, ModeZeroTextAndNoDialogWithoutSystemWindows) {
  CPadJoinCheck& check = check_;
  check.mode = 5;
  GetSysWindowSheets().loaded = 0;
  check.Check();
  check.Update();
  EXPECT_EQ(check.missing, 1);
  EXPECT_EQ(check.Dialog(), nullptr);
  GetSysWindowSheets().loaded = 1;
  online::NetOnlineFlag = 1;
  check.Update();
  ASSERT_NE(check.Dialog(), nullptr);
  EXPECT_STREQ(check.Dialog()->lines.At(0)->GetText(), "Connect a controller %s");
  EXPECT_EQ(CurrentInputLockLevel(), 0);  // online play takes no lock
  // Suppress ends it at once, even while it is still fading in.
  check.Suppress();
  EXPECT_EQ(check.suppressed, 1);
  check.Check();
  check.Update();
  EXPECT_EQ(check.Dialog(), nullptr);
  EXPECT_EQ(check.missing, 0);
  // The suppressed flag survives a trip through its saved slot.
  check.SaveSuppressed();
  check.suppressed = 0;
  check.RestoreSuppressed();
  EXPECT_EQ(check.suppressed, 1);
}

// ---- controller select panel ----

class PlayerPadTable : public screenstest::ScreenTest {
 protected:
  void TearDown() override {
    panel_.Reset(0);
    ScreenTest::TearDown();
  }
  CPadSelect panel_;
};

TEST_F(PlayerPadTable, PlayersStartOnPadsZeroAndOneUntilAPanelClearsThem) {
  struct Case {
    int32_t mode;
    int32_t side0, side1;
  };
  // Mode 0 only closes the panel; any panel mode starts from no pads.
  const Case cases[] = {{0, 0, 1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}, {4, -1, -1}};
  for (const Case& c : cases) {
    ResetPadInputState();
    ASSERT_EQ(GetPlayerPad(0), 0) << c.mode;
    ASSERT_EQ(GetPlayerPad(1), 1) << c.mode;
    panel_.Reset(c.mode);
    EXPECT_EQ(GetPlayerPad(0), c.side0) << c.mode;
    EXPECT_EQ(GetPlayerPad(1), c.side1) << c.mode;
    // Player 1's reader follows the table: the keyboard pad, or nothing.
    Frame({kRight});
    CPadSnapshot s;
    EXPECT_EQ(s.ReadPlayerPad(0, 0), c.side0 == 0) << c.mode;
    EXPECT_EQ(s.Direction(), c.side0 == 0 ? 6 : 0) << c.mode;
  }
}


class PadSelectTest : public screenstest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Keyboard player 2: I J K L for the directions, G (A, cancel) and H (B, decide).
    const int32_t keys[16] = {'I', 'L', 'K', 'J', 'G', 'H', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(keys, keys + 16, KeyboardBindings(1));
    ASSERT_TRUE(device_.Start());
    panel_.Release();
  }
  void TearDown() override {
    panel_.Release();
    panel_.Reset(0);
    device_.Stop();
    ScreenTest::TearDown();
  }
  screenstest::HeadlessDevice device_;
  // The panel its screen (the main menu) owns.
  CPadSelect panel_;
  // Opens the panel and waits until it selects.
  void OpenPanel(int32_t mode) {
    CPadSelect& p = panel_;
    p.Reset(mode);
    ASSERT_TRUE(p.Open());
    for (int i = 0; i < 2000 && p.state == CPadSelect::kOpening; ++i) {
      Frame({});
      p.Update();
      if (p.state == CPadSelect::kOpening && i > 10) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(p.state, CPadSelect::kSelecting);
  }
  void Step(std::initializer_list<int> keys) {
    Frame(keys);
    panel_.Update();
    panel_.Draw();
  }
  void Tap(int key) {
    Step({key});
    Step({});
  }
  int RunUntilResult() {
    int frames = 0;
    while (panel_.result == CPadSelect::kNone && frames < 200) {
      Step({});
      ++frames;
    }
    return frames;
  }
};

TEST_F(PadSelectTest, APadPressingDecideJoinsASide) {
  OpenPanel(1);
  CPadSelect& p = panel_;
  EXPECT_EQ(p.loaded, 1);
  EXPECT_EQ(p.alpha, 255);
  EXPECT_EQ(p.present_count, 1);
  // Decide in the middle takes the free left side...
  Tap(kDecideKey);
  EXPECT_EQ(p.pad_side[0], 0);
  EXPECT_EQ(p.side_decided[0], 0);
  EXPECT_EQ(Sounds().back(), 150);
  // ...and decide again decides it.
  Tap(kDecideKey);
  EXPECT_GT(p.side_decided[0], 0);
  EXPECT_EQ(p.icon_pos[0][0], CPadSelect::kSideX[0]);
  EXPECT_EQ(p.state, CPadSelect::kDecided);
  EXPECT_EQ(Sounds().back(), 156);
  EXPECT_TRUE(p.IsComplete());
  const int frames = RunUntilResult();
  EXPECT_EQ(p.result, CPadSelect::kResultDecided);
  EXPECT_EQ(frames, 30 + 8 - 1);  // the 30-frame pause and the 8-frame fade (one pause frame was the tap's)
  EXPECT_EQ(p.state, CPadSelect::kIdle);
  EXPECT_EQ(p.loaded, 0);
  p.ApplySides();
  EXPECT_EQ(GetPlayerPad(0), 0);
  EXPECT_EQ(GetPlayerPad(1), -1);
}

TEST_F(PadSelectTest, ThePanelIsDrawnFromItsSheets) {
  OpenPanel(1);
  Step({});
  const std::vector<uint32_t> px = screenstest::HeadlessDevice::RenderScreen();
  ASSERT_EQ(px.size(), 1280u * 720u);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)] & 0xFFFFFFu; };
  // The left side frame's border, and pad 0's controller picture in the
  // middle column ((720 - 150) / 2 - 32 = 253 from the top).
  EXPECT_EQ(at(1, 89), 0xD0D8F0u);
  EXPECT_EQ(at(512 + 1, 253 + 1), 0xA0A0A0u);
  // The right frame is the left one mirrored: its border on the far right.
  EXPECT_EQ(at(832 + 446, 89), 0xD0D8F0u);
}

TEST_F(PadSelectTest, ADecidedPadIsDrawnWholeFromTheDecidedPicture) {
  OpenPanel(2);  // one pad: deciding a side leaves the panel selecting
  CPadSelect& p = panel_;
  Tap(kLeft);
  Tap(kDecideKey);
  ASSERT_GT(p.side_decided[0], 0);
  ASSERT_EQ(p.icon_pos[0][0], CPadSelect::kSideX[0]);
  ASSERT_EQ(p.icon_pos[0][1], CPadSelect::kSideY);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());  // this frame's draws only
  Step({});
  const std::vector<uint32_t> px = screenstest::HeadlessDevice::RenderScreen();
  ASSERT_EQ(px.size(), 1280u * 720u);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)] & 0xFFFFFFu; };
  // The picture at (232 - 128, 186) from the decided row of the sheet: the
  // controller's border, then pad 1's label (from row 0 of the labels) in the
  // clear lower part and its tag in the window at the top.
  const int32_t x = CPadSelect::kSideX[0], y = CPadSelect::kSideY;
  struct Point {
    int32_t x, y;
    uint32_t colour;
  };
  const Point points[] = {
      {x - 127, y + 1, 0xFFE800u},    // decided border, top left
      {x + 126, y + 90, 0xFFE800u},   // decided border, bottom right
      {x - 79, y + 97, 0xFFFFFFu},    // label border
      {x + 79, y + 143, 0xFFFFFFu},   // label border, the picture's last rows
      {x - 24, y + 8, 0xFFFFFFu},     // tag border
  };
  for (const Point& q : points) EXPECT_EQ(at(q.x, q.y), q.colour) << q.x << "," << q.y;
}

TEST_F(PadSelectTest, InModeOneTheSecondPadCannotTakeASide) {
  SetSecondKeyboardPad(1);
  OpenPanel(1);
  CPadSelect& p = panel_;
  EXPECT_EQ(p.present_count, 2);
  // Two present pads stand one above the other in the middle column.
  EXPECT_EQ(p.icon_target[0][1], (720 - 300) / 2 - 32);
  EXPECT_EQ(p.icon_target[1][1], (720 - 300) / 2 - 32 + 150);
  Tap(kLeft);
  EXPECT_EQ(p.pad_side[0], 0);
  EXPECT_FALSE(p.IsSideFree(1));
  Tap('L');  // pad 1 right
  Tap('H');  // pad 1 decide
  EXPECT_EQ(p.pad_side[1], -1);
  // Pad 0 moving right from the left side goes back to the middle.
  Tap(kRight);
  EXPECT_EQ(p.pad_side[0], -1);
  EXPECT_EQ(Sounds().back(), 143);
  // Now pad 1 may take the right side.
  Tap('L');
  EXPECT_EQ(p.pad_side[1], 1);
}

TEST_F(PadSelectTest, ModeTwoWithOnePadNeverDecidesAndCancelGivesTwo) {
  OpenPanel(2);
  CPadSelect& p = panel_;
  Tap(kLeft);
  Tap(kDecideKey);
  EXPECT_GT(p.side_decided[0], 0);
  EXPECT_EQ(p.state, CPadSelect::kSelecting);  // the other side is still open
  EXPECT_FALSE(p.IsComplete());
  Tap(kCancelKey);  // undecides
  EXPECT_EQ(p.side_decided[0], 0);
  EXPECT_EQ(p.pad_side[0], -1);
  Tap(kCancelKey);  // in the middle: closes, cancelled
  EXPECT_EQ(p.state, CPadSelect::kClosingCancelled);
  RunUntilResult();
  EXPECT_EQ(p.result, CPadSelect::kResultCancelled);
}

TEST_F(PadSelectTest, ModeFourUsesTheLeftSideOnly) {
  OpenPanel(4);
  CPadSelect& p = panel_;
  Tap(kRight);
  EXPECT_EQ(p.pad_side[0], -1);
  Tap(kDecideKey);
  EXPECT_EQ(p.pad_side[0], 0);
  Tap(kDecideKey);
  EXPECT_EQ(p.state, CPadSelect::kDecided);
  RunUntilResult();
  EXPECT_EQ(p.result, CPadSelect::kResultDecided);
}

TEST_F(PadSelectTest, ModeThreeDecidesThePadOnTheOtherSideToo) {
  SetSecondKeyboardPad(1);
  OpenPanel(3);
  CPadSelect& p = panel_;
  Tap(kLeft);
  Tap('L');
  EXPECT_EQ(p.pad_side[1], 1);
  Tap(kDecideKey);
  EXPECT_GT(p.side_decided[0], 0);
  EXPECT_GT(p.side_decided[1], 0);
  EXPECT_EQ(p.decided_side, 0);
  EXPECT_EQ(p.state, CPadSelect::kDecided);
  RunUntilResult();
  p.ApplySides();
  EXPECT_EQ(GetPlayerPad(0), 0);
  EXPECT_EQ(GetPlayerPad(1), 1);
}

TEST_F(PadSelectTest, MissingSheetsCancel) {
  SetDataRoot((screenstest::kRoot / "nothing").string());
  CPadSelect& p = panel_;
  p.Reset(1);
  ASSERT_TRUE(p.Open());
  for (int i = 0; i < 2000 && p.result == CPadSelect::kNone; ++i) {
    Step({});
    if (p.result == CPadSelect::kNone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(p.state, CPadSelect::kLoadFailed);
  EXPECT_EQ(p.result, CPadSelect::kResultCancelled);
}

TEST_F(PadSelectTest, OpeningAgainAfterAHalfFailedLoadKeepsNoStraySheet) {
  // Only the panel sheet is there: the first opening fails with it loaded.
  const std::filesystem::path half = screenstest::kRoot / "half";
  std::error_code ec;
  std::filesystem::create_directories(half / "grpdat/System", ec);
  std::filesystem::copy_file(screenstest::DataRoot() / "grpdat/System/sys_controller00.png",
                             half / "grpdat/System/sys_controller00.png",
                             std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  SetDataRoot(half.string());
  CPadSelect& p = panel_;
  p.Reset(1);
  ASSERT_TRUE(p.Open());
  for (int i = 0; i < 2000 && p.result == CPadSelect::kNone; ++i) {
    Step({});
    if (p.result == CPadSelect::kNone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(p.state, CPadSelect::kLoadFailed);
  EXPECT_NE(p.panel_sheet, nullptr);
  // The owner opens it again with every sheet there: a clean load, and the
  // sheet of the failed one is not left behind (the leak check sees it).
  SetDataRoot(screenstest::DataRoot().string());
  OpenPanel(1);
  EXPECT_EQ(p.loaded, 1);
  Tap(kDecideKey);
  Tap(kDecideKey);
  RunUntilResult();
  EXPECT_EQ(p.result, CPadSelect::kResultDecided);
  EXPECT_EQ(p.panel_sheet, nullptr);
  EXPECT_EQ(p.controller_sheet, nullptr);
}

TEST_F(PadSelectTest, APadThatLeavesGoesBackToTheMiddleAndNoPadCancels) {
  SetSecondKeyboardPad(1);
  OpenPanel(2);
  CPadSelect& p = panel_;
  Tap('J');  // pad 1 left
  EXPECT_EQ(p.pad_side[1], 0);
  SetSecondKeyboardPad(0);
  Step({});
  EXPECT_EQ(p.pad_side[1], -1);
  EXPECT_EQ(p.present_count, 1);
  EXPECT_TRUE(p.IsSideFree(0));
}

TEST_F(PadSelectTest, FindJoiningPadWantsStartOnAFreePad) {
  SetSecondKeyboardPad(1);
  KeyboardBindings(1)[10] = 'S';  // key 10 is start (pad button 8)
  SetPlayerPad(0, 0);
  SetPlayerPad(1, -1);
  Frame({});
  EXPECT_EQ(FindJoiningPad(), -1);
  Frame({'S'});
  EXPECT_EQ(FindJoiningPad(), 1);
  SetPlayerPad(1, 1);
  EXPECT_EQ(FindJoiningPad(), -1);
}

class PadSelectWithPads : public PadSelectTest {
 protected:
  void SetUp() override {
    PadSelectTest::SetUp();
    ASSERT_TRUE(InitInputDevices(nullptr));
    for (int i = 0; i < 3; ++i) {
      ids_[i] = vrk::AttachVirtualPad(true);
      ASSERT_GE(ids_[i], 0);
    }
    PollInputDevicesStep(1);
    ASSERT_EQ(vrk::InputDeviceManager::Instance().GetPadCount(), 3);
  }
  void TearDown() override {
    for (int32_t id : ids_) {
      if (id >= 0) vrk::DetachVirtualPad(id);
    }
    FinalizeInputDevices();
    PadSelectTest::TearDown();
  }
  void PadStep(int pad, int32_t button) {
    vrk::SetVirtualPadButton(ids_[pad], button, true);
    PollInputDevicesStep(1);
    Step({});
    vrk::SetVirtualPadButton(ids_[pad], button, false);
    PollInputDevicesStep(1);
    Step({});
  }
  int32_t ids_[3] = {-1, -1, -1};
};

TEST_F(PadSelectWithPads, AMiddlePadWithBothSidesTakenOnlyCancels) {
  OpenPanel(2);
  CPadSelect& p = panel_;
  EXPECT_EQ(p.present_count, 3);
  PadStep(0, vrk::kVpDpadLeft);
  PadStep(1, vrk::kVpDpadRight);
  ASSERT_EQ(p.pad_side[0], 0);
  ASSERT_EQ(p.pad_side[1], 1);
  PadStep(2, vrk::kVpA);  // decide: both sides taken
  EXPECT_EQ(p.pad_side[2], -1);
  EXPECT_EQ(p.state, CPadSelect::kSelecting);
  // Decide and cancel together: the panel closes.
  vrk::SetVirtualPadButton(ids_[2], vrk::kVpA, true);
  vrk::SetVirtualPadButton(ids_[2], vrk::kVpB, true);
  PollInputDevicesStep(1);
  Step({});
  EXPECT_EQ(p.state, CPadSelect::kClosingCancelled);
}

}  // namespace

// The message dialog driven frame by frame with scripted pad input: kinds,
// cursor moves and wrapping with key repeat, the cancel jump, auto-close
// with its hold, the input-lock level and the system-message wiring.
#include "scene/scene_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "audio/sound_call_log.h"
#include "scene/credit_service.h"
#include "gfx/bmfont.h"
#include "guide_font_fixture.h"
#include "gfx/draw_list.h"
#include "gfx/pat_file.h"
#include "gfx/language_font.h"
#include "input/pad_input.h"
#include "scene/sys_window.h"
#include "scene/system_strings.h"
#include "guide_sheet.h"

using namespace audio;
using namespace input;
using namespace gfx;
using namespace scene;

namespace {

constexpr uint8_t kUp = 8, kDown = 2, kNeutral = 0;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPadInputState();
    SetButtonRole(1);
    LoadSystemStringTableFromText(
        "[STRINGTABLE]\r\nACCEPT=Accept\r\nCANCEL=Cancel\r\nYES_E=Yes\r\nNO_E=No\r\nOK_E=OK\r\n"
        "SELECT=Select\r\nEN_TIME=Time\r\n");
  }
  void TearDown() override {
    SystemStringTable_FreeAll();
    ResetPadInputState();
  }

  // The pads for one frame: pad 0 holds a direction and buttons.
  static void PadFrame(uint8_t dir, std::initializer_list<int> buttons) {
    PadRecord raw;
    raw.raw_dir = MakeDirWord(dir, 0xFF, 0xFF);
    raw.raw_device_dir = raw.raw_dir;
    for (int b : buttons) raw.raw_buttons[b] = 1;
    MainPadInput().SetRawRecord(0, raw);
    MainPadInput().UpdateLogicalStates();
  }
  static void Frame(CSceneMessageDlg& d, uint8_t dir = kNeutral, std::initializer_list<int> buttons = {}) {
    PadFrame(dir, buttons);
    d.Update();
  }
  static void Frames(CSceneMessageDlg& d, int n) {
    for (int i = 0; i < n; ++i) Frame(d);
  }
  // Opened, answering to pad 0, through the 8 opening frames.
  static void OpenOnPad0(CSceneMessageDlg& d, int32_t kind) {
    d.Open(kind, 0);
    d.SetInputSource(0, 0);
    d.BeginOpen();
    Frames(d, 8);
    ASSERT_EQ(d.state, kDlgOpen);
  }
  static constexpr int kDecide = kPadFaceA;
  static constexpr int kCancel = kPadFaceB;

  // The "normal_se" elements the dialog asked the sound layer for.
  std::vector<int32_t> Sounds() const { return sound_log.Elements(SoundCall::kStartAtOnce); }
  SoundCallLog sound_log;
};

TEST_F(DialogTest, OpenBuildsTheChoicesOfEachKind) {
  struct Case {
    int32_t kind, layout_arg;
    std::vector<std::string> texts;
    std::vector<int32_t> ids;
    int32_t selected, cancel_choice, layout;
  };
  const Case cases[] = {
      {kDlgAcceptCancel, 0, {"Accept", "Cancel"}, {2, 1}, 1, 1, 1},
      {kDlgYesNo, 0, {"Yes", "No"}, {2, 1}, 0, 1, 1},
      {kDlgOk, 0, {"OK"}, {2}, 0, -1, 1},
      {kDlgClosableMessage, 0, {}, {}, 0, -1, 2},
      {kDlgMessageOnly, 1, {}, {}, 0, -1, 1},
      {kDlgCustomChoices, 0, {}, {}, 0, -1, 2},
  };
  CSceneMessageDlg d;
  EXPECT_EQ(d.pad_mask, 1);
  EXPECT_EQ(d.priority, 999);
  EXPECT_EQ(d.lock_level, -1);
  for (const Case& c : cases) {
    d.CopyText("old guide");
    EXPECT_EQ(d.Open(c.kind, c.layout_arg), 1);
    ASSERT_EQ(d.ChoiceCount(), static_cast<int32_t>(c.texts.size())) << c.kind;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_STREQ(d.choices.At(static_cast<int32_t>(i))->GetText(), c.texts[i].c_str());
      EXPECT_EQ(d.choices.At(static_cast<int32_t>(i))->GetId(), c.ids[i]);
    }
    EXPECT_EQ(d.selected, c.selected) << c.kind;
    EXPECT_EQ(d.cancel_choice, c.cancel_choice) << c.kind;
    EXPECT_EQ(d.layout, c.layout) << c.kind;
    EXPECT_EQ(d.pad_mask, 0);  // the owner must name the pads
    EXPECT_EQ(d.cancelled, 1);
    EXPECT_EQ(d.guide_override[0], '\0');
  }
}

TEST_F(DialogTest, YesNoCancelMovesTheCursorThenAnswersNoAfterTheClose) {
  CSceneMessageDlg d;
  OpenOnPad0(d, kDlgYesNo);
  ASSERT_EQ(d.selected, 0);  // on yes
  Frame(d, kNeutral, {kCancel});
  EXPECT_EQ(d.selected, 1);  // the cursor jumps to no first
  EXPECT_EQ(d.state, kDlgOpen);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({kSeCursorMove}));
  Frames(d, 5);
  EXPECT_EQ(d.state, kDlgOpen);  // still showing where cancel leads
  Frame(d);
  EXPECT_EQ(d.state, kDlgClosing);  // six frames after the cancel
  EXPECT_EQ(d.answer, 1);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({kSeCursorMove, kSeCancel}));
  Frames(d, 7);
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.result, kDlgResultNone);
  Frame(d);  // the 8-frame close is over
  EXPECT_EQ(d.state, kDlgIdle);
  EXPECT_EQ(d.result, kDlgResultNegative);
  EXPECT_EQ(d.answer, 1);
  EXPECT_EQ(d.ChoiceCount(), 0);
}

TEST_F(DialogTest, AcceptCancelOpensOnCancelAndDecideOnAcceptIsPositive) {
  CSceneMessageDlg d;
  OpenOnPad0(d, kDlgAcceptCancel);
  Frame(d, kNeutral, {kCancel});  // the cursor is on cancel already: answers at once
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.answer, 1);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({kSeCancel}));

  sound_log.Clear();
  OpenOnPad0(d, kDlgAcceptCancel);
  Frame(d, kUp);
  EXPECT_EQ(d.selected, 0);
  Frame(d, kNeutral, {kDecide});
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.answer, 2);
  Frames(d, 8);
  EXPECT_EQ(d.state, kDlgIdle);
  EXPECT_EQ(d.result, kDlgResultPositive);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({kSeCursorMove, kSeDecide}));
}

TEST_F(DialogTest, ChoicesWrapBothWays) {
  CSceneMessageDlg d;
  OpenOnPad0(d, kDlgYesNo);
  Frame(d, kUp);  // up on the first selects the last
  EXPECT_EQ(d.selected, 1);
  Frame(d);
  Frame(d, kDown);  // down on the last selects the first
  EXPECT_EQ(d.selected, 0);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({kSeCursorMove, kSeCursorMove}));
}

TEST_F(DialogTest, HeldDirectionMovesWithKeyRepeatAndWraps) {
  CSceneMessageDlg d;
  d.Open(kDlgCustomChoices, 0);
  for (int32_t i = 0; i < 5; ++i) d.AddChoice(("entry" + std::to_string(i)).c_str(), nullptr, 10 + i, 1);
  d.SetInputSource(0, 0);
  d.BeginOpen();
  Frames(d, 8);
  // Down held for 34 frames: entered on frame 0, then again on frames 21,
  // 25, 29 and 33: five moves over five choices come back to the first.
  std::vector<int32_t> moved_on;
  for (int f = 0; f < 34; ++f) {
    const int32_t before = d.selected;
    Frame(d, kDown);
    if (d.selected != before) moved_on.push_back(f);
  }
  EXPECT_EQ(moved_on, std::vector<int32_t>({0, 21, 25, 29, 33}));
  EXPECT_EQ(d.selected, 0);
  EXPECT_EQ(Sounds().size(), 5u);
  Frame(d);
  Frame(d, kUp);
  EXPECT_EQ(d.selected, 4);
}

TEST_F(DialogTest, CustomChoicesRefuseDisabledAndHonourCancelAllowed) {
  CSceneMessageDlg d;
  d.Open(kDlgCustomChoices, 0);
  d.AddChoice("on", nullptr, 7, 1);
  d.AddChoice("off", nullptr, 8, 0);
  d.SetInputSource(0, 0);
  d.BeginOpen();
  Frames(d, 8);
  Frame(d, kDown);
  Frame(d, kNeutral, {kDecide});  // disabled: refused
  EXPECT_EQ(d.state, kDlgOpen);
  d.cancel_allowed = 0;
  Frame(d);
  Frame(d, kNeutral, {kCancel});  // cancel not allowed: nothing
  EXPECT_EQ(d.state, kDlgOpen);
  Frame(d, kUp);
  Frame(d, kNeutral, {kDecide});
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.answer, 7);
  Frames(d, 8);
  EXPECT_EQ(d.result, kDlgResultPositive);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({kSeCursorMove, kSeCancel, kSeCursorMove, kSeDecide}));
}

TEST_F(DialogTest, AutoCloseAnswersAfter600FramesThenHolds8) {
  CSceneMessageDlg d;
  OpenOnPad0(d, kDlgOk);
  MessageDlgAutoClose block;
  block.enabled = 1;
  d.SetAutoClose(block);
  Frames(d, 599);
  EXPECT_EQ(d.state, kDlgOpen);
  EXPECT_EQ(d.auto_close.timer, 1);
  Frame(d);  // frame 600: acts as decide
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.answer, 2);
  const int32_t alpha = d.fade_alpha;
  for (int i = 0; i < 8; ++i) {
    Frame(d);
    EXPECT_EQ(d.frame_counter, 0) << i;  // frozen: the close waits
    EXPECT_EQ(d.fade_alpha, alpha) << i;
  }
  EXPECT_EQ(d.auto_close.hold, 0);
  Frames(d, 7);
  EXPECT_EQ(d.state, kDlgClosing);
  Frame(d);
  EXPECT_EQ(d.state, kDlgIdle);
  EXPECT_EQ(d.result, kDlgResultPositive);
}

TEST_F(DialogTest, AutoCloseDecidesOnItsChoiceAndAUserAnswerHasNoHold) {
  CSceneMessageDlg d;
  OpenOnPad0(d, kDlgYesNo);
  MessageDlgAutoClose block;
  block.enabled = 1;
  block.timer = 3;
  block.action = 0;
  block.choice = 1;  // the no choice
  d.SetAutoClose(block);
  Frames(d, 3);
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.answer, 1);
  Frames(d, 16);
  EXPECT_EQ(d.result, kDlgResultNegative);

  OpenOnPad0(d, kDlgYesNo);
  d.SetAutoClose(block);
  Frame(d, kNeutral, {kDecide});  // the user answers first: no hold
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.auto_close.hold, 0);
  Frames(d, 8);
  EXPECT_EQ(d.state, kDlgIdle);
  EXPECT_EQ(d.result, kDlgResultPositive);
}

TEST_F(DialogTest, MessageKindsAndClose) {
  CSceneMessageDlg d;
  OpenOnPad0(d, kDlgMessageOnly);
  Frame(d, kNeutral, {kDecide, kCancel});
  Frame(d);
  Frame(d, kNeutral, {kCancel});
  EXPECT_EQ(d.state, kDlgOpen);  // input cannot close it
  EXPECT_TRUE(d.Close(false));
  EXPECT_FALSE(d.Close(false));  // already closing
  Frames(d, 8);
  EXPECT_EQ(d.result, kDlgResultNegative);
  EXPECT_FALSE(d.Close(true));  // idle

  OpenOnPad0(d, kDlgClosableMessage);
  Frame(d, kNeutral, {kDecide});
  EXPECT_EQ(d.state, kDlgOpen);
  Frame(d);
  Frame(d, kNeutral, {kCancel});
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.answer, 0);  // closed without an answer
  Frames(d, 8);
  EXPECT_EQ(d.result, kDlgResultNegative);

  // Close(true) on yes/no gives the negative result even on yes.
  OpenOnPad0(d, kDlgYesNo);
  ASSERT_EQ(d.selected, 0);
  EXPECT_TRUE(d.Close(true));
  EXPECT_EQ(d.state, kDlgIdle);
  EXPECT_EQ(d.result, kDlgResultNegative);

  // State 4 set from outside ends the dialog at the next update.
  OpenOnPad0(d, kDlgYesNo);
  d.state = kDlgFinishRequest;
  Frame(d);
  EXPECT_EQ(d.state, kDlgIdle);
  EXPECT_EQ(d.result, kDlgResultNegative);
}

TEST_F(DialogTest, WithoutPadsTheDialogDoesNotAnswer) {
  CSceneMessageDlg d;
  d.Open(kDlgYesNo, 0);
  d.BeginOpen();
  Frames(d, 8);
  Frame(d, kNeutral, {kDecide});
  Frame(d, kDown);
  EXPECT_EQ(d.state, kDlgOpen);
  EXPECT_EQ(d.selected, 0);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(DialogTest, InputDelayAndMute) {
  CSceneMessageDlg d;
  OpenOnPad0(d, kDlgYesNo);
  d.SetInputDelay60();
  d.sound_muted = 1;
  Frame(d, kDown);  // frame counter 1: not read yet
  EXPECT_EQ(d.selected, 0);
  Frames(d, 58);
  Frame(d, kNeutral);
  Frame(d, kDown);  // counter 61
  EXPECT_EQ(d.selected, 1);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(DialogTest, DialogHoldsAnInputLockLevelWhileOpen) {
  CSceneMessageDlg d;
  d.Open(kDlgYesNo, 0);
  d.SetInputSource(0, 0);
  d.AcquireInputLock(5);
  d.AcquireInputLock(7);  // already holding one: ignored
  d.BeginOpen();
  EXPECT_EQ(d.lock_level, 5);
  EXPECT_EQ(CurrentInputLockLevel(), 5);
  Frames(d, 8);
  // Readers below the level see nothing; the dialog reads at its own.
  PadFrame(kNeutral, {kDecide});
  CPadSnapshot below;
  below.ReadPad(0, 0);
  EXPECT_FALSE(below.IsDecidePushed(1));
  d.Update();
  EXPECT_EQ(d.state, kDlgClosing);
  Frames(d, 8);
  EXPECT_EQ(d.state, kDlgIdle);
  EXPECT_EQ(d.lock_level, -1);
  EXPECT_EQ(CurrentInputLockLevel(), 0);  // released with the close
  EXPECT_EQ(InputLockCount(), 0);
}

TEST_F(DialogTest, ActiveFramesCountOnlyAtTheTopLevel) {
  CSceneMessageDlg d;
  OpenOnPad0(d, kDlgYesNo);
  d.AcquireInputLock(2);
  const int32_t before = d.active_frames;
  Frame(d);
  EXPECT_EQ(d.active_frames, before + 1);
  PushInputLock(3);  // another screen above the dialog
  Frame(d, kDown);
  EXPECT_EQ(d.active_frames, before + 1);
  EXPECT_EQ(d.selected, 0);  // and it sees no pads
  PopInputLock(3);
  d.ReleaseInputLock();
}

TEST_F(DialogTest, AFullLockStackIsNotTakenAndNotReleased) {
  for (int i = 0; i < kInputLockDepth; ++i) PushInputLock(3);
  CSceneMessageDlg d;
  d.Open(kDlgYesNo, 0);
  d.AcquireInputLock(3);
  EXPECT_EQ(d.lock_level, 3);  // the level is held though the push was refused
  EXPECT_EQ(InputLockCount(), kInputLockDepth);
  d.Close(true);
  d.Reset();
  EXPECT_EQ(d.lock_level, -1);
  EXPECT_EQ(InputLockCount(), kInputLockDepth);  // nobody else's entry removed
  ClearInputLocks();
}

TEST_F(DialogTest, OverAFullLockStackTheDialogStillAnswersAtItsLevel) {
  for (int i = 0; i < kInputLockDepth; ++i) PushInputLock(3);
  CSceneMessageDlg d;
  d.Open(kDlgYesNo, 0);
  d.SetInputSource(0, 0);
  d.AcquireInputLock(3);
  d.BeginOpen();
  Frames(d, 8);
  Frame(d, kNeutral, {kDecide});  // read at level 3, which the stack lets through
  EXPECT_EQ(d.state, kDlgClosing);
  EXPECT_EQ(d.answer, 2);
  Frames(d, 8);
  EXPECT_EQ(d.result, kDlgResultPositive);
  EXPECT_EQ(InputLockCount(), kInputLockDepth);
  ClearInputLocks();
}

TEST_F(DialogTest, CancelByKind) {
  struct Case {
    int32_t kind, selected_before;
    int32_t state, answer, selected_after;
    std::vector<int32_t> sounds;
    int32_t result;  // once idle; 0 = still open
  };
  const Case cases[] = {
      {kDlgAcceptCancel, 1, kDlgClosing, 1, 1, {kSeCancel}, kDlgResultNegative},  // already on cancel
      {kDlgAcceptCancel, 0, kDlgOpen, 0, 1, {kSeCursorMove}, kDlgResultNegative},  // jumps first
      {kDlgYesNo, 0, kDlgOpen, 0, 1, {kSeCursorMove}, kDlgResultNegative},
      {kDlgYesNo, 1, kDlgClosing, 1, 1, {kSeCancel}, kDlgResultNegative},
      {kDlgOk, 0, kDlgOpen, 0, 0, {}, kDlgResultNone},  // no negative choice to answer with
      {kDlgClosableMessage, 0, kDlgClosing, 0, 0, {}, kDlgResultNegative},
      {kDlgMessageOnly, 0, kDlgOpen, 0, 0, {}, kDlgResultNone},
      {kDlgCustomChoices, 0, kDlgClosing, 0, 0, {kSeCancel}, kDlgResultNegative},
  };
  for (const Case& c : cases) {
    CSceneMessageDlg d;
    OpenOnPad0(d, c.kind);
    d.selected = c.selected_before;
    sound_log.Clear();
    Frame(d, kNeutral, {kCancel});
    EXPECT_EQ(d.state, c.state) << c.kind << "/" << c.selected_before;
    EXPECT_EQ(d.answer, c.answer) << c.kind << "/" << c.selected_before;
    EXPECT_EQ(d.selected, c.selected_after) << c.kind << "/" << c.selected_before;
    EXPECT_EQ(Sounds(), c.sounds) << c.kind << "/" << c.selected_before;
    Frames(d, 14);
    EXPECT_EQ(d.result, c.result) << c.kind << "/" << c.selected_before;
    EXPECT_EQ(d.state, c.result == kDlgResultNone ? kDlgOpen : kDlgIdle) << c.kind << "/" << c.selected_before;
  }
}

TEST_F(DialogTest, FadeAndPublishedAlpha) {
  CSceneMessageDlg d;
  d.Open(kDlgOk, 0);
  d.SetInputSource(0, 0);
  d.BeginOpen();
  EXPECT_EQ(d.Draw(), 1);  // alpha 0 before the first update: nothing to draw
  Frame(d);
  EXPECT_EQ(d.fade_alpha, 31);
  EXPECT_EQ(d.published_alpha, 0);
  EXPECT_EQ(d.open_fraction, 255 - 255 / 8);
  d.alpha_mode = 1;
  Frame(d);
  EXPECT_EQ(d.published_alpha, 62);
  Frames(d, 7);
  EXPECT_EQ(d.fade_alpha, 255);
  EXPECT_EQ(d.published_alpha, 255);
}

TEST_F(DialogTest, AddMessageReplacesWordsAndSplitsLines) {
  const std::string words = "name,Ann\r\n";
  gfx::GetGlobalReplaceWords().LoadFromText(words.data(), words.size());
  SetDialogWordReplaceList(&gfx::GetGlobalReplaceWords());
  CSceneMessageDlg d;
  d.Open(kDlgClosableMessage, 0);
  d.AddMessage("Hello <name>!\r\n\r\nBye <none>\nlast\r\n", 0);
  ASSERT_EQ(d.MessageLineCount(), 3);
  EXPECT_STREQ(d.lines.At(0)->GetText(), "Hello Ann!");
  EXPECT_STREQ(d.lines.At(1)->GetText(), "Bye <none>");
  EXPECT_STREQ(d.lines.At(2)->GetText(), "last");
  d.AddMessageLine("a\nb", -1);  // as it stands
  EXPECT_STREQ(d.lines.At(3)->GetText(), "a\nb");
  EXPECT_EQ(d.lines.At(3)->GetFontIndex(), -1);
  SetDialogWordReplaceList(nullptr);
  gfx::GetGlobalReplaceWords().Release();
}

TEST_F(DialogTest, GuideLineByKind) {
  CSceneMessageDlg d;
  char g[256];
  d.Open(kDlgYesNo, 0);
  d.BuildGuideText(g);
  EXPECT_STREQ(g, "%DPAD_V%Select %OK%Accept %CANCEL%Cancel");
  d.Open(kDlgOk, 0);
  d.BuildGuideText(g);
  EXPECT_STREQ(g, "");
  d.Open(kDlgClosableMessage, 0);
  d.BuildGuideText(g);
  EXPECT_STREQ(g, "%DPAD_V%Select %OK%Accept");
  d.Open(kDlgMessageOnly, 0);
  d.BuildGuideText(g);
  EXPECT_STREQ(g, "");
  d.Open(kDlgCustomChoices, 0);
  d.AddChoice("x", nullptr, 1, 1);
  d.BuildGuideText(g);
  EXPECT_STREQ(g, "%DPAD_V%Select %OK%Accept %CANCEL%Cancel ");
  d.cancel_allowed = 0;
  d.BuildGuideText(g);
  EXPECT_STREQ(g, "%DPAD_V%Select %OK%Accept ");
  d.CopyText("%OK%Go");
  d.BuildGuideText(g);
  EXPECT_STREQ(g, "%OK%Go");
  const std::string huge(400, 'x');
  d.CopyText(huge.c_str());  // cut to 255 bytes, never past the buffer
  EXPECT_EQ(std::string(d.guide_override).size(), 255u);
  d.no_guide = 1;
  d.BuildGuideText(g);
  EXPECT_STREQ(g, "");
}

TEST_F(DialogTest, PollMergesPadsOfTheMask) {
  SetSecondKeyboardPad(1);  // pad 1 counts as present
  PadRecord raw;
  raw.raw_dir = MakeDirWord(kUp, 0xFF, 0xFF);
  MainPadInput().SetRawRecord(0, raw);
  PadRecord idle;
  MainPadInput().SetRawRecord(1, idle);
  MainPadInput().UpdateLogicalStates();
  SceneDlgInputRecord r;
  r.pad_mask = 3;
  SceneDlgInput_Poll(&r);
  EXPECT_EQ(r.direction, kUp);  // the idle pad after it does not wipe it out
  // Players' pads: player 1 has pad 0, player 2 none.
  SetPlayerPad(0, 0);
  SetPlayerPad(1, -1);
  MainPadInput().UpdateLogicalStates();  // the same raw state one frame later
  SceneDlgInputRecord players;
  players.input_mode = 1;
  players.pad_mask = 3;
  SceneDlgInput_Poll(&players);
  EXPECT_EQ(players.direction, 0);  // held since the last frame: no new entry
  PadRecord pushed;
  pushed.raw_buttons[kDecide] = 1;
  MainPadInput().SetRawRecord(0, pushed);
  MainPadInput().UpdateLogicalStates();
  SceneDlgInput_Poll(&players);
  EXPECT_EQ(players.decide, 1);
  EXPECT_EQ(players.other, 1);
  // The controlling pad.
  SceneDlgInputRecord control;
  control.input_mode = 2;
  control.pad_mask = 1;
  SetControllingPad(-1);
  SceneDlgInput_Poll(&control);
  EXPECT_EQ(control.decide, 0);
  SetControllingPad(0);
  SceneDlgInput_Poll(&control);
  EXPECT_EQ(control.decide, 1);
}

TEST_F(DialogTest, SystemMessageServiceRunsOnTheSharedDialog) {
  InstallDialogServices();
  AppSysMessageState& s = GetAppSysMessageState();
  s.texts = {"Quit?", "", "", "", "Saved."};
  AppSysMessage_Show(0);  // yes/no, cursor on no, any pad
  CSceneMessageDlg& d = GetSystemMessageDlg();
  EXPECT_EQ(d.kind, kDlgYesNo);
  EXPECT_EQ(d.selected, 1);
  EXPECT_EQ(d.pad_mask, 15);
  EXPECT_EQ(d.state, kDlgOpening);
  ASSERT_EQ(d.MessageLineCount(), 1);
  EXPECT_STREQ(d.lines.At(0)->GetText(), "Quit?");
  for (int i = 0; i < 9; ++i) {
    PadFrame(kNeutral, {});
    AppSysMessage_Update();
  }
  PadFrame(kNeutral, {kCancel});
  AppSysMessage_Update();
  for (int i = 0; i < 8; ++i) {
    PadFrame(kNeutral, {});
    AppSysMessage_Update();
  }
  EXPECT_EQ(d.result, kDlgResultNegative);
  EXPECT_EQ(s.pending, 0);
  // The credit service reads no pads while a modal screen holds a level.
  CAppCredit credit;
  auto pads_locked = [&credit] {
    PadFrame(kNeutral, {});
    PadFrame(kNeutral, {kPadStart});
    credit.Update();
    return credit.players[0].start_pushed == 0;
  };
  EXPECT_FALSE(pads_locked());
  d.AcquireInputLock(1);
  EXPECT_TRUE(pads_locked());
  ReleaseGlobalDialogs();
  EXPECT_FALSE(pads_locked());
  s = AppSysMessageState{};
  SetDialogWordReplaceList(nullptr);
}

// ---- Draw ----

struct WindowCall {
  int32_t layout, cx, cy, width, height;
  float open;
};

struct DlgQuad {
  int32_t x, y, w, h;
  bool operator==(const DlgQuad& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
  bool operator<(const DlgQuad& o) const { return std::tie(x, y, w, h) < std::tie(o.x, o.y, o.w, o.h); }
};

class DialogDrawTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 64, 1024);
  }
  void TearDown() override {
    PutWindowSheets(false);
    scene_test::PutGuideSheet(nullptr);
    gfx::UnloadBMFont(3);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    DialogTest::TearDown();
  }
  // A guide font in slot 3 whose characters are all 11 pixels wide.
  static void LoadGuideFont() {
    gfx::CBMFont* font = MakeGuideFont('*');
    ASSERT_NE(font, nullptr);
    gfx::BMFontTable(3) = font;
  }
  static std::vector<DlgQuad> Quads() {
    std::vector<DlgQuad> out;
    gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) {
      if (c->kind != gfx::kCmdQuad2D) return;
      const auto& v = c->quad2d.v;
      out.push_back({static_cast<int32_t>(v[0].x), static_cast<int32_t>(v[0].y),
                     static_cast<int32_t>(v[3].x - v[0].x), static_cast<int32_t>(v[3].y - v[0].y)});
    });
    return out;
  }
  // Stand-in handles for the system window sheets, so the window drawers
  // queue their pieces (there is nothing in them to sample).
  void PutWindowSheets(bool on) {
    for (int i = 0; i < kSysSheetCount; ++i) {
      sheet_ptrs_[i] = &sheet_tex_[i];
      GetSysWindowSheets().sheets[i] = on ? &sheet_ptrs_[i] : nullptr;
    }
  }
  // The pieces the system window drawer of a layout queues for a window,
  // sorted; the list is left empty.
  static std::vector<DlgQuad> WindowPieces(const WindowCall& w) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    if (w.layout == 1) {
      DrawDialogTitledWindow(w.cx, w.cy, w.width, w.height, w.open, 0xFFFFFFFFu, 9);
    } else {
      DrawCenteredWindowFrame(w.cx, w.cy, w.width, w.height, 0xFFFFFFFFu, 9);
    }
    std::vector<DlgQuad> out = Quads();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    std::sort(out.begin(), out.end());
    return out;
  }
  // How many whole windows of `pieces` the sorted quads `drawn` hold.
  static int WindowsIn(std::vector<DlgQuad> drawn, const std::vector<DlgQuad>& pieces) {
    int windows = 0;
    while (!pieces.empty()) {
      for (const DlgQuad& p : pieces) {
        auto at = std::find(drawn.begin(), drawn.end(), p);
        if (at == drawn.end()) return windows;
        drawn.erase(at);
      }
      ++windows;
    }
    return windows;
  }
  gfx::CDxTex sheet_tex_[kSysSheetCount];
  gfx::CDxTex* sheet_ptrs_[kSysSheetCount] = {};
};

TEST_F(DialogDrawTest, WindowHeightAndCursorFollowTheLinesChoicesAndFade) {
  // No fonts: lines are 24 high and measure 0, so the compact window is 64
  // wide, or the guide line's pictures (104) + 64 when it has one. H = 24 x
  // lines + 32 (with lines) + 24 x choices + 32 (with choices) - 16; the
  // window is centred on 360; the cursor sits at 367 + (choice top - 358 +
  // 30 x index) x e. The fade is full (e = 1) after nine updates.
  ASSERT_EQ(gfx::GetBMFont(0), nullptr);
  struct Case {
    int32_t kind, layout, lines, selected, updates;
    WindowCall window;
    int32_t cursor_y;  // -1: no cursor
  };
  const Case cases[] = {
      // H 144, top 288, choice top 368.
      {kDlgYesNo, 0, 2, 0, 9, {1, 640, 360, 168, 144, 1.0f}, 377},
      {kDlgYesNo, 0, 2, 1, 9, {1, 640, 360, 168, 144, 1.0f}, 407},
      // Five frames in, alpha 155: e = (int)(0.846 x 144) / 144 = 121 / 144.
      {kDlgYesNo, 0, 2, 0, 5, {1, 640, 360, 168, 144, 121.0f / 144.0f}, 375},
      // Eight frames in, alpha 248: e = 143 / 144.
      {kDlgYesNo, 0, 2, 1, 8, {1, 640, 360, 168, 144, 143.0f / 144.0f}, 406},
      // OK only (no guide line), no lines: H 40, top 340, choice top 340.
      {kDlgOk, 0, 0, 0, 9, {1, 640, 360, 64, 40, 1.0f}, 349},
      // Wide layout, three lines and no choices: H 88, top 316; the frame is
      // drawn at top + 50, 1280 - 450 wide, H + 20 high.
      {kDlgClosableMessage, 0, 3, 0, 9, {2, 640, 366, 830, 108, 1.0f}, -1},
  };
  // The window is read from what the dialog queued: the system window
  // drawer's pieces for exactly that layout, place, size and open factor.
  PutWindowSheets(true);
  for (const Case& c : cases) {
    const std::vector<DlgQuad> window = WindowPieces(c.window);
    ASSERT_FALSE(window.empty()) << c.kind;
    CSceneMessageDlg d;
    d.Open(c.kind, c.layout);
    for (int32_t i = 0; i < c.lines; ++i) d.AddMessageLine("line", 0);
    d.selected = c.selected;
    d.SetPriority(10);  // inside the test list's buckets
    d.BeginOpen();
    d.cursor.y = -1;
    Frames(d, c.updates);
    d.Draw();
    std::vector<DlgQuad> drawn = Quads();
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(WindowsIn(drawn, window), 1) << c.kind << "/" << c.selected << "@" << c.updates;
    EXPECT_EQ(d.cursor.y, c.cursor_y) << c.kind << "/" << c.selected << "@" << c.updates;
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  PutWindowSheets(false);
}

TEST_F(DialogDrawTest, GuideStripNeedsTheGlyphSheet) {
  LoadGuideFont();
  CSceneMessageDlg d;
  d.Open(kDlgYesNo, 0);
  d.CopyText("****");  // 44 pixels of guide text
  d.SetPriority(10);      // inside the test list's buckets
  d.BeginOpen();
  Frames(d, 8);
  d.Draw();
  // The text at 1232 - 44; no strip without a sheet to cut it from.
  for (const DlgQuad& q : Quads()) EXPECT_NE(q.h, 40) << q.x << "," << q.y;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());

  static gfx::CDxTex* no_texture = nullptr;
  scene_test::PutGuideSheet(&no_texture);
  d.Draw();
  const std::vector<DlgQuad> q = Quads();
  EXPECT_NE(std::find(q.begin(), q.end(), DlgQuad{1328 - 44, 680, 44, 40}), q.end());
}

TEST_F(DialogDrawTest, TheCursorTakesDrawsPlacementAtTheNextUpdate) {
  // Cut data with the four cells of cursor kind 0 (no pictures).
  auto* pat = new CPatData();
  for (int i = 0; i < 4; ++i) {
    auto* cell = new PatPattern();
    std::snprintf(cell->name, sizeof cell->name, "cursor384_ac_%d", 100 + i);
    pat->patterns[static_cast<size_t>(i)] = cell;
  }
  CPaniData data;
  data.Adopt(pat);
  SetCursorCutData(&data);
  {
    CSceneMessageDlg d;
    d.Open(kDlgYesNo, 0);
    d.SetInputSource(0, 0);
    d.BeginOpen();
    // Opening: Draw places the cursor lower each frame as the window opens;
    // the animation renders where the previous frame's Draw put it.
    int32_t placed = 0;  // nothing drawn before the first update
    for (int f = 0; f < 10; ++f) {
      Frame(d);
      const CPaniData_Anime* a = d.cursor.manager.At(0);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->position_y, placed) << f;
      EXPECT_EQ(a->visible, f == 0 ? 0 : 1) << f;  // hidden by the rebuild until a Draw shows it
      d.Draw();
      EXPECT_EQ(a->position_y, placed) << f;  // not moved by Draw itself
      placed = d.cursor.y;
      gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    }
    EXPECT_EQ(placed, 337);  // fully open: H 64, choice top 328, 367 + (328 - 358)
  }
  SetCursorCutData(nullptr);
}

TEST(DialogLayout, EaseAndLerpTruncate) {
  EXPECT_EQ(DlgEaseOut(100, 0.0f), 0);
  EXPECT_EQ(DlgEaseOut(100, 0.5f), 75);
  EXPECT_EQ(DlgEaseOut(100, 1.0f), 100);
  EXPECT_EQ(DlgEaseOut(-100, 0.5f), -75);
  EXPECT_EQ(DlgLerp(10, 0, 0.55f), 5);
  EXPECT_EQ(DlgLerp(0, 10, 0.55f), 5);  // 10 + (int)(-5.5)
}

}  // namespace

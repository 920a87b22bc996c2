/*
 * Drives the credit counter through scripted pads, frame by frame, and then the system message
 * dialog through its answers. A side that starts goes to state 2 with a 600-frame countdown, or to
 * state 3 with a long one of 1200; when that runs out or is cut short it enters state 5 for 180
 * frames and then returns to 0. Starting one side moves a playing other side to state 5. Pads,
 * hooks, play timers, draw list and dialog are global, so each test has to put back what it
 * touches.
 */
#include "scene/credit_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/perf_timer.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "scene/scene_dlg.h"

using namespace input;
using namespace scene;

namespace {

class CreditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetCreditServiceHooks() = CreditServiceHooks{};
    ResetPadInputState();
  }
  // A side that finishes stops its play time: nothing of it stays behind.
  void TearDown() override {
    GetCreditServiceHooks() = CreditServiceHooks{};
    ResetPadInputState();
    core::ResetPlayTimeTimers();
    core::PlayTimeRecord() = core::PlayTimeFields{};
  }
  // One frame of the pads, scripted on pads 0 and 1: while decide_ is set
  // pad 0 (side 0's) gets a fresh press of decide, so decide counts as
  // pushed in every frame; the pads in start_pads_ get a fresh start press.
  void Update(int frames = 1) {
    // Each frame takes two pad steps, released and then pressed. Without the released step a
    // button would count as held from the second frame on, not as newly pushed.
    for (int i = 0; i < frames; ++i) {
      Pads(false);
      Pads(true);
      credit.Update();
    }
  }
  // Sets both pads before the single step, so they change together. Decide goes to pad 0 only, so
  // side 1 never gets it.
  void Pads(bool press) {
    for (int pad = 0; pad < 2; ++pad) {
      uint32_t buttons = 0;
      if (press && pad == 0 && decide_) buttons |= 1u << kPadFaceA;  // the decide mask, 8
      for (int p : start_pads_)
        if (press && p == pad) buttons |= 1u << kPadStart;  // the start mask, 256
      SetScriptedPad(pad, 5, buttons);
    }
    UpdatePadInputsStep(1);
  }
  CAppCredit credit;
  bool decide_ = false;
  std::vector<int> start_pads_;
};

TEST_F(CreditTest, CreditAndCoinTexts) {
  credit.blocks[0].credits = 3;
  EXPECT_EQ(credit.GetCreditText(0), "CREDIT(S) 03");
  credit.blocks[1].credits = 12;
  EXPECT_EQ(credit.GetCreditText(1), "CREDIT(S) 12");
  // Side 1 still has its own 12 credits, but they are ignored while credits are shared.
  credit.per_side = 0;
  EXPECT_EQ(credit.GetCreditText(1), "CREDIT(S) 03") << "shared credits come from side 0";
  // Free play takes precedence over the 3 credits still stored.
  credit.free_play = 1;
  EXPECT_EQ(credit.GetCreditText(0), "FREE PLAY");
  EXPECT_EQ(credit.GetCoinText(0, false), "") << "every side is in entry mode 2";
  credit.players[0].entry_kind = 2;
  EXPECT_EQ(credit.GetStatusText(0), "UnSTATUS");
  credit.players[0].state = 1;
  credit.players[0].message = "hello";
  EXPECT_EQ(credit.GetStatusText(0), "hello");
}

TEST_F(CreditTest, DecideShortensTheCountdown) {
  struct Case {
    int32_t remaining;
    int32_t after;  // after the update, which also counts one frame down
    int32_t state;
  };
  // At 100 and 61 frames decide drops the countdown to 60, and the update's own step makes it 59.
  // At 40 the side finishes at once and shows the full 180 frames of state 5. At 500 decide has no
  // effect beyond the usual one frame.
  const Case cases[] = {{470, 418, 2}, {100, 59, 2}, {40, 180, 5}, {500, 499, 2}, {61, 59, 2}};
  for (const Case& c : cases) {
    credit.Reset();
    credit.StartPlayerMessage(0);
    ASSERT_EQ(credit.players[0].state, 2);
    credit.players[0].countdown_remaining = c.remaining;
    decide_ = true;
    Update();
    decide_ = false;
    EXPECT_EQ(credit.players[0].countdown_remaining, c.after) << c.remaining;
    EXPECT_EQ(credit.players[0].state, c.state) << c.remaining;
  }
}

TEST_F(CreditTest, FrozenLongCountdownIgnoresDecide) {
  credit.StartLongCountdown(0);
  credit.SetEntryKind(1);
  decide_ = true;
  // Entry kind 1 holds the long countdown: after 50 updates with decide pushed in each, all 1200
  // frames are left.
  Update(50);
  EXPECT_EQ(credit.players[0].countdown_remaining, 1200);
  EXPECT_EQ(credit.players[0].state, 3);
  // Decide is still being pushed, yet a single frame goes, so this is ordinary counting.
  credit.SetEntryKind(0);
  Update(1);
  EXPECT_EQ(credit.players[0].countdown_remaining, 1199);
}

TEST_F(CreditTest, StartingOneSideSendsThePlayingOtherSideAway) {
  // Both sides get a pad and a set flag first, so that the release at the end of a side can be
  // seen.
  SetPlayerPad(0, 0);
  SetPlayerPadFlag(0, 1);
  SetPlayerPad(1, 1);
  SetPlayerPadFlag(1, 1);
  // Gives the first side whose pad is -1 and whose flag is 0, or -1 while neither has been
  // released.
  auto finished = [] {
    for (int side = 0; side < 2; ++side)
      if (GetPlayerPad(side) == -1 && GetPlayerPadFlag(side) == 0) return side;
    return -1;
  };
  credit.ClearPlayerMessage(1);
  credit.StartPlayerMessage(0);
  EXPECT_EQ(credit.players[1].state, 5);
  EXPECT_EQ(credit.GetEntryKind(), 1);
  // One update short of the 180 frames, to pin down the exact frame on which the side ends.
  Update(179);
  EXPECT_EQ(credit.players[1].state, 5);
  Update(1);
  EXPECT_EQ(credit.players[1].state, 0);
  EXPECT_EQ(finished(), 1);
  EXPECT_EQ(credit.players[0].state, 2);
  // Side 0 has been counting all along: 600 - 180 = 420 frames are left. Entry kind 1 does not
  // hold this countdown, unlike the long one.
  Update(420);
  EXPECT_EQ(credit.players[0].state, 5) << "the 600-frame countdown ran out";
  Update(180);
  EXPECT_EQ(credit.players[0].state, 0);
  EXPECT_FALSE(credit.IsAnyPlayerActive());
}

TEST_F(CreditTest, CountdownsAndTimeLeft) {
  CAppCreditPlayerStatus p;
  struct Case {
    int32_t remaining, seconds, hundredths;
  };
  // Seconds are frames / 60 and hundredths the remainder * 100 / 60, rounded down: 599 gives 9 and
  // 59 * 100 / 60 = 98. A negative count reads as zero.
  for (const Case& c : {Case{599, 9, 98}, Case{60, 1, 0}, Case{0, 0, 0}, Case{-5, 0, 0}}) {
    p.countdown_remaining = c.remaining;
    // Starting at -1 shows that both results are written even when they are 0.
    int32_t s = -1, h = -1;
    p.GetTimeLeft(&s, &h);
    EXPECT_EQ(s, c.seconds) << c.remaining;
    EXPECT_EQ(h, c.hundredths) << c.remaining;
  }
  credit.StartPlayerMessage(0);
  credit.StartLongCountdown(1);
  credit.SetEntryKind(0);  // a long countdown with entry kind 1 would stand still
  credit.CutCountdowns();
  // After the cut, one update takes both kinds of countdown to state 5, and from there a side
  // cannot start.
  Update();
  EXPECT_EQ(credit.players[0].state, 5);
  EXPECT_EQ(credit.players[1].state, 5);
  EXPECT_TRUE(credit.CanPlayerStart(0) == false);
}

TEST_F(CreditTest, StartButtonsUnlessInputIsLocked) {
  // Start is read from pad 1 for side 1 whatever pad the side is assigned.
  SetPlayerPad(1, -1);
  start_pads_ = {1};
  Update();
  EXPECT_TRUE(credit.IsStartPushed());
  EXPECT_EQ(credit.players[1].start_pushed, 1);
  ASSERT_TRUE(PushInputLock(1));
  // Start is pressed again, but the lock hides it. The update itself still runs: counter_c has
  // counted both frames.
  Update();
  EXPECT_FALSE(credit.IsStartPushed());
  EXPECT_EQ(credit.counter_c, 2);
  EXPECT_EQ(credit.players[1].blink, 1);
}

TEST_F(CreditTest, DisplayModesDecideWhatIsDrawn) {
  gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 1000);
  // Counts the queued quads and then empties the list, so each call covers only what was drawn
  // since the last one.
  auto commands = [] {
    int n = 0;
    gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) { n += c->kind == gfx::kCmdQuad2D; });
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    return n;
  };
  credit.notice_counter = 5;
  struct Case {
    int32_t mode;
    int quads;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{0, 1}}) {
    credit.SetDisplayMode(c.mode);
    EXPECT_EQ(credit.DrawAll(), c.mode);
    EXPECT_EQ(commands(), c.quads) << c.mode;
  }
  // The display mode is still 0, which drew a quad just before, so the missing one is due to the
  // counter alone, run down from 5.
  Update(5);
  credit.Draw();
  EXPECT_EQ(commands(), 0) << "the notice ends with its counter";
  gfx::CDrawList::Release(gfx::GetDefaultDrawList());
}

// The system messages on the real shared dialog: what each kind opens, and
// how answers move between kinds.
TEST(SystemMessages, ShowAndAnswer) {
  CSceneMessageDlg& d = GetSystemMessageDlg();
  auto line = [&d](int i) { return std::string(d.lines.At(i)->GetText()); };
  // An answer as the dialog gives it when its closing ends: choice id 2 is
  // the positive one.
  auto answer = [&d](int32_t choice_id) {
    d.answer = choice_id;
    d.Finish();
  };
  AppSysMessageState& s = GetAppSysMessageState();
  s = AppSysMessageState{};
  // Text n reads "mn", so a line shows which text was used. The kind is not always the index: kind
  // 1 shows text 2.
  for (int i = 0; i < 11; ++i) s.texts.push_back("m" + std::to_string(i));
  AppSysMessage_Show(0);
  EXPECT_EQ(d.kind, kDlgYesNo);
  ASSERT_EQ(d.MessageLineCount(), 1);
  EXPECT_EQ(line(0), "m0");
  EXPECT_EQ(d.choices.At(d.selected)->GetId(), 1) << "the cursor on choice 1";
  EXPECT_EQ(d.pad_mask, 15);
  EXPECT_EQ(d.state, kDlgOpening);
  EXPECT_EQ(s.pending, 1);
  AppSysMessage_Update();
  EXPECT_EQ(s.current, 0) << "unanswered";
  answer(2);
  AppSysMessage_Update();
  EXPECT_EQ(s.current, 1);
  EXPECT_EQ(d.kind, kDlgMessageOnly);
  ASSERT_EQ(d.MessageLineCount(), 1);
  EXPECT_EQ(line(0), "m2");
  // Answering now leads to the queued kind 3, and the queue falls back to 12, which stands for no
  // message. The answer after that finds nothing queued, so the current kind becomes 12 and
  // nothing is pending.
  s.queued = 3;
  answer(2);
  AppSysMessage_Update();
  EXPECT_EQ(s.current, 3);
  EXPECT_EQ(s.queued, 12);
  answer(2);
  AppSysMessage_Update();
  EXPECT_EQ(s.current, 12);
  EXPECT_EQ(s.pending, 0);
  AppSysMessage_Show(9);
  answer(2);
  AppSysMessage_Update();
  EXPECT_EQ(s.pending, 0) << "an answered message with nothing queued is no longer pending";
  AppSysMessage_Show(12);
  EXPECT_EQ(s.current, 12);
  // The dialog and the message state are global and have no fixture here, so the test clears both
  // itself. The reference d must not be used after this.
  ReleaseGlobalDialogs();
  s = AppSysMessageState{};
}

}  // namespace

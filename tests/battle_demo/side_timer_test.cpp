/*
 * Checks the per-side countdown and the time formats used beside it, at 60 frames a second. Most
 * tests start a timer on the stack, feed SideTimer_Update one hand-made SideTimerFrame per step
 * and compare the frames it took off with the fields left in the timer. Fighters, labels, the
 * challenge byte and pad assignments live in global state, so the tests that change them put them
 * back at their end. The last test joins the parts: raw pad record, logical state, frame reading,
 * then timer.
 */
#include "battle/side_timer.h"

#include <gtest/gtest.h>

#include <array>

#include "battle/battle_start.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle_view/battle_pads.h"
#include "input/pad_input.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

constexpr int32_t kFourButtons = 0xF;

// Sets both framesLeft and totalFrames, so 100 seconds gives 6,000 of each. Tests that overwrite
// framesLeft afterwards keep totalFrames as the upper limit.
SideTimer StartedTimer(int32_t seconds) {
  SideTimer t;
  SideTimer_Start(&t, seconds);
  return t;
}

TEST(SideTimer, StartAndInit) {
  SideTimer t;
  t.words[4] = 7;
  t.heldFrames = 3;
  EXPECT_EQ(SideTimer_Init(&t), &t);
  EXPECT_EQ(t.side, 0);
  EXPECT_EQ(t.framesLeft, 30000);
  EXPECT_EQ(t.totalFrames, 30000);
  EXPECT_EQ(t.words[4], 0);
  EXPECT_EQ(t.heldFrames, 0);
  EXPECT_EQ(t.active, 1);
  // 1,000 seconds would be 60,000 frames; the result is cut to the 30,000 of totalFrames. The
  // negative value below is cut to 0 in the same way.
  EXPECT_EQ(SideTimer_SetSeconds(&t, 1000), 30000);
  EXPECT_EQ(t.framesLeft, 30000) << "never above the total";
  SideTimer_SetSeconds(&t, -4);
  EXPECT_EQ(t.framesLeft, 0);
}

TEST(SideTimer, HeldButtonsSpeedUpInSteps) {
  SideTimer t = StartedTimer(600);
  // The extra bit 0x100 shows that other buttons may be down too: the speed-up asks for all four
  // low bits, not for an exact match.
  const SideTimerFrame held{0, 0, kFourButtons | 0x100};
  // Step n of the hold removes: 1 up to 60, then 20, 60 after 180, 180 after 300.
  for (int32_t n = 1; n <= 301; ++n) {
    const int32_t step = SideTimer_Update(&t, held);
    // The whole hold takes 60 + 120 * 20 + 120 * 60 + 180 = 9,840 frames, well inside the 36,000
    // the timer starts with, so the end of the countdown never cuts a step short.
    const int32_t want = n > 300 ? 180 : n > 180 ? 60 : n > 60 ? 20 : 1;
    ASSERT_EQ(step, want) << "held step " << n;
    if (n == 301) {
      EXPECT_EQ(step, 180);
      EXPECT_EQ(t.speedLevel, 3);
      EXPECT_EQ(SideTimer_TextColour(t), 0xFFFF0000u);
    }
  }
  // Letting go of one button: back to one frame a step.
  EXPECT_EQ(SideTimer_Update(&t, SideTimerFrame{0, 0, 0x7}), 1);
  EXPECT_EQ(t.heldFrames, 0);
  EXPECT_EQ(t.speedLevel, 0);
  EXPECT_EQ(SideTimer_TextColour(t), 0xFFFFFF00u);
  // No pad assigned: no speed-up.
  EXPECT_EQ(SideTimer_Update(&t, SideTimerFrame{0, 0, -1}), 1);
}

// A returned 0 means that the step took nothing off. Of the five steps here only the last two
// count, which is how 600 becomes 598.
TEST(SideTimer, ScenesAndChallengeHoldTheCountdown) {
  SideTimer t = StartedTimer(10);
  EXPECT_EQ(SideTimer_Update(&t, SideTimerFrame{kSceneArcadeTalk, 0, -1}), 0);
  EXPECT_EQ(SideTimer_Update(&t, SideTimerFrame{3, 1, -1}), 0);
  EXPECT_EQ(t.framesLeft, 600);
  // The battle preparation freezes an active timer, and the next scene
  // makes it inactive, but an inactive timer still counts.
  EXPECT_EQ(SideTimer_Update(&t, SideTimerFrame{kSceneBattlePreparation, 0, -1}), 0);
  EXPECT_EQ(t.active, kSideTimerFrozen);
  EXPECT_EQ(SideTimer_Update(&t, SideTimerFrame{kSceneBattlePreparation, 0, -1}), 1);
  EXPECT_EQ(SideTimer_Update(&t, SideTimerFrame{3, 0, -1}), 1);
  EXPECT_EQ(t.active, 0);
  EXPECT_EQ(t.framesLeft, 598);
}

// The step from 1 to 0 leaves the input on; only the next step, which would go below zero, turns
// the key check off while framesLeft stays at 0. The fighter is set up in the global battle state
// because SideTimer_Update is handed only the timer and the reading.
TEST(SideTimer, InputLocksOnlyBelowZero) {
  PLAYER_DATA& p = BtlState().PlayerData[0];
  PLAYER_DATA* const before = BtlState().BtlActiveFighter[0];
  p.exist = 1;
  p.side = 0;
  BtlState().BtlActiveFighter[0] = &p;
  Chara_SetKeyCheck(&p, true);
  SideTimer t = StartedTimer(0);
  t.framesLeft = 1;
  SideTimer_Update(&t, SideTimerFrame{});
  EXPECT_EQ(t.framesLeft, 0);
  EXPECT_TRUE(Chara_IsKeyCheckOn(&p)) << "reaching 0 locks nothing yet";
  SideTimer_Update(&t, SideTimerFrame{});
  EXPECT_EQ(t.framesLeft, 0);
  EXPECT_FALSE(Chara_IsKeyCheckOn(&p));
  Chara_SetKeyCheck(&p, true);
  p.exist = 0;
  BtlState().BtlActiveFighter[0] = before;
}

TEST(SideTimer, TextRoundsSecondsUp) {
  SideTimer t = StartedTimer(100);
  std::array<char, 32> text{};
  // 3,601 frames are one frame more than a minute, and that started second is shown whole, as
  // 01:01. The display therefore reaches 00:00 only when no frame is left.
  t.framesLeft = 3601;
  SideTimer_FormatText(t, text.data(), text.size());
  EXPECT_STREQ(text.data(), "Time 01:01");
  t.framesLeft = 3600;
  SideTimer_FormatText(t, text.data(), text.size());
  EXPECT_STREQ(text.data(), "Time 01:00");
  t.framesLeft = 0;
  SideTimer_FormatText(t, text.data(), text.size());
  EXPECT_STREQ(text.data(), "Time 00:00");
}

TEST(SideTimer, PlayTimeSettings) {
  EXPECT_EQ(SideTimer_SettingSeconds(0), 600);
  EXPECT_EQ(SideTimer_SettingSeconds(1), 240);
  EXPECT_EQ(SideTimer_SettingSeconds(9), 1800);
  EXPECT_EQ(SideTimer_SettingSeconds(10), 600);
  EXPECT_EQ(SideTimer_SettingSeconds(-1), 600);
}

// The label beside the time follows the battle's label mode word.
TEST(SideTimer, LabelByTheLabelMode) {
  // Kept as a copy because the test overwrites a name; the labels are simply reset to their
  // defaults at the end.
  const BtlSideNames names = BtlState().BtlSideNames;
  BtlState().BtlSideNames.name[1] = "RIKU";
  BtlState().SideTimerLabels.texts = {"", "", "CHALLENGER", "FREE PLAY"};
  struct Case {
    int32_t mode, side;
    const char* text;
    uint32_t colour;
  } cases[] = {
      {0, 1, "", 0xFFFFFFFFu},
      {1, 1, "RIKU", kSideTimerNameColour},
      {2, 0, "CHALLENGER", 0xFFFFFFFFu},
      {3, 1, "FREE PLAY", 0xFFFFFFFFu},
      {4, 1, "", 0xFFFFFFFFu},   // past the list
      {-2, 1, "", 0xFFFFFFFFu},  // a damaged word
  };
  for (const Case& c : cases) {
    BtlState().SideTimerLabels.mode = c.mode;
    const SideTimerLabel label = SideTimer_GetLabel(c.side);
    EXPECT_EQ(label.text, c.text) << c.mode;
    // The colour is compared only where there is text to draw.
    if (!label.text.empty()) {
      EXPECT_EQ(label.colour, c.colour) << c.mode;
    }
  }
  BtlState().SideTimerLabels = SideTimerLabels{};
  BtlState().BtlSideNames = names;
}

// With 3,059 frames left, the 50 whole seconds count as 3,000. Setting 1 adds nothing, setting 2
// adds 600, and settings 0, 4 and the out-of-range 11 add 1,800.
TEST(SideTimer, WinBonusAddsWholeSecondsWithinTheTotal) {
  struct Case {
    int32_t setting, frames_left, want;
  };
  // Started with 100 seconds (6,000 frames); 59 odd frames are dropped.
  for (const Case& c : {Case{1, 3059, 3000}, Case{2, 3059, 3600}, Case{0, 3000, 4800}, Case{4, 3000, 4800},
                        Case{10, 3000, 6000}, Case{9, 0, 6000}, Case{11, 3000, 4800}}) {
    SideTimer t = StartedTimer(100);
    t.framesLeft = c.frames_left;
    // Starts inactive so that the check below proves the bonus makes the timer active again.
    t.active = 0;
    SideTimer_AddWinBonusTo(&t, c.setting);
    EXPECT_EQ(t.framesLeft, c.want) << "setting " << c.setting;
    EXPECT_EQ(t.active, 1);
  }
}

// The block is 40 bytes with the high byte of each number first: 6,000 is 0x1770, so bytes 6 and 7
// hold 0x17 and 0x70. Loading must leave framesLeft and active as they were, so whoever restores a
// timer has to bring those two back separately.
TEST(SideTimer, StateBlockLeavesFramesLeftAndActiveOut) {
  SideTimer t = StartedTimer(100);
  t.side = 1;
  t.heldFrames = 70;
  t.speedLevel = 1;
  t.words[4] = 12;
  std::array<uint8_t, 40> b{};
  ASSERT_EQ(SideTimer_SaveState(t, b.data()), 40);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(b[6], 0x17);  // 6,000 frames
  EXPECT_EQ(b[7], 0x70);
  EXPECT_EQ(b[35], 12);
  SideTimer loaded;
  loaded.framesLeft = 5;
  loaded.active = 255;
  ASSERT_EQ(SideTimer_LoadState(&loaded, b.data()), 40);
  EXPECT_EQ(loaded.framesLeft, 5);
  EXPECT_EQ(loaded.active, 255);
  EXPECT_EQ(loaded.totalFrames, 6000);
  EXPECT_EQ(loaded.heldFrames, 70);
  EXPECT_EQ(loaded.words[4], 12);
}

TEST(TimeFormats, SplitPackUnpack) {
  struct Case {
    int32_t frames;
    SplitTime split;
  };
  // Odd frames become hundredths rounded down: 59 * 100 / 60 gives 98. Exactly 360,000 frames
  // still split into 100 minutes, while one frame more is held at 99:59.99.
  const Case cases[] = {
      {360000, {100, 0, 0}}, {360001, {99, 59, 99}}, {3601, {1, 0, 1}}, {59, {0, 0, 98}}, {3599, {0, 59, 98}},
      {0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const SplitTime s = Time_SplitFrames(c.frames);
    EXPECT_EQ(s.minutes, c.split.minutes) << c.frames;
    EXPECT_EQ(s.seconds, c.split.seconds) << c.frames;
    EXPECT_EQ(s.hundredths, c.split.hundredths) << c.frames;
  }
  // The packed form has minutes, seconds and hundredths in one byte each, from high to low, so
  // 0x633B63 is 99, 59, 99. Zero frames pack to that same limit, although splitting 0 gives zeros.
  EXPECT_EQ(Time_PackFrames(0), 0x633B63u);
  EXPECT_EQ(Time_PackFrames(3601), 0x010001u);
  EXPECT_EQ(Time_PackFrames(360001), 0x633B63u);
  const SplitTime u = Time_UnpackFrames(0xFFFFFFFFu);
  EXPECT_EQ(u.minutes, 99);
  EXPECT_EQ(u.seconds, 59);
  EXPECT_EQ(u.hundredths, 99);
  // 7,385 frames are 2 minutes, 3 seconds and 5 frames; 5 * 100 / 60 rounds down to 8. Packing
  // drops the rest, so the exact frame count cannot be regained.
  const SplitTime v = Time_UnpackFrames(Time_PackFrames(7385));
  EXPECT_EQ(v.minutes, 2);
  EXPECT_EQ(v.seconds, 3);
  EXPECT_EQ(v.hundredths, 8);
}

}  // namespace

namespace {

// The timed training's start: the play time of the setting (0 and a
// setting outside the table play the default 600 seconds; 8 and 9 reach
// past the seven times the arcade menu once listed), the side's character
// and colour twice and the opponent kept in the record.
TEST(SideTimer, TimedTrainingStartsFromThePlayTimeSetting) {
  struct Case {
    int32_t setting, seconds;
  };
  const Case cases[] = {{0, 600}, {1, 240}, {4, 600}, {7, 1200}, {8, 1500}, {9, 1800}, {10, 600}, {-3, 600}};
  for (const Case& c : cases) {
    SideTimer t;
    // Stale values go in first, so the checks below show that a start clears the hold and the last
    // word and makes the timer active.
    t.active = 0;
    t.heldFrames = 40;
    t.words[5] = 9;
    SideTimer_StartTraining(&t, c.setting, 3, 12, 5);
    EXPECT_EQ(t.framesLeft, c.seconds * 60) << "setting " << c.setting;
    EXPECT_EQ(t.totalFrames, c.seconds * 60) << "setting " << c.setting;
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(t.heldFrames, 0);
    EXPECT_TRUE(SideTimer_IsStarted(t));
    const std::array<int32_t, 6> words = {t.words[0], t.words[1], t.words[2], t.words[3], t.words[4], t.words[5]};
    EXPECT_EQ(words, (std::array<int32_t, 6>{3, 3, 12, 12, 5, 0}));
  }
  EXPECT_FALSE(SideTimer_IsStarted(SideTimer{})) << "a timer never started has no play time";
}

// The reading a scene's step hands the timer: the scene, the versus
// challenge byte and the side's held buttons; -1 for a side without a pad,
// so that no speed-up is read from another side's pad.
TEST(SideTimer, TheFrameReadsTheSidesPadAndTheChallengeByte) {
  using namespace input;
  const int32_t kept_pad[2] = {GetPlayerPad(0), GetPlayerPad(1)};
  SetPlayerPad(0, 0);
  SetPlayerPad(1, -1);
  PadRecord raw;
  for (int32_t b = 0; b < 4; ++b) raw.raw_buttons[b] = 1;
  raw.raw_buttons[kPadStart] = 1;
  MainPadInput().SetRawRecord(0, raw);
  // The reading uses logical states, so a new raw record has no effect until this update has run.
  MainPadInput().UpdateLogicalStates();
  BtlState().BtlMatchWords.versus_challenge = 1;
  SideTimerFrame f = SideTimer_ReadFrame(0, kSceneBattlePreparation, battle_view::ReadBattlePlayer(0));
  EXPECT_EQ(f.scene, kSceneBattlePreparation);
  EXPECT_EQ(f.challenge_state, 1);
  EXPECT_EQ(f.held_buttons, 0xF | 1 << kPadStart);
  f = SideTimer_ReadFrame(1, 1, battle_view::ReadBattlePlayer(1));
  // Pad 0 is still held here, yet side 1 reads none of it. As a number -1 has every bit set, so it
  // must be recognised as the no-pad mark before any button bits are tested.
  EXPECT_EQ(f.held_buttons, -1);
  // The challenge byte has to be cleared before the loop, since a set one holds the countdown and
  // no step would count.
  BtlState().BtlMatchWords.versus_challenge = 0;
  // Held for 61 frames the four buttons take 20 frames a step.
  SideTimer t = StartedTimer(100);
  for (int32_t i = 0; i < 61; ++i) SideTimer_Update(&t, SideTimer_ReadFrame(0, 1, battle_view::ReadBattlePlayer(0)));
  EXPECT_EQ(t.speedLevel, 1);
  EXPECT_EQ(t.framesLeft, 6000 - 60 - 20);
  // An empty record and another update release the buttons, so later tests do not find them held.
  MainPadInput().SetRawRecord(0, PadRecord{});
  MainPadInput().UpdateLogicalStates();
  SetPlayerPad(0, kept_pad[0]);
  SetPlayerPad(1, kept_pad[1]);
}

}  // namespace

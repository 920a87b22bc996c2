/*
 * Runs a countdown per side in frames, 60 to the second, and converts frame counts for display and
 * storage. Start fills a timer, SideTimer_ReadFrame gathers a frame's scene and buttons, and
 * SideTimer_Update uses that reading to choose the step and count down. Setting seconds or adding
 * a win bonus never lifts the time above totalFrames, so a timer must be started first. The time
 * formats and the label lookup stand apart from the countdown.
 */
#include "battle/side_timer.h"

#include <algorithm>
#include <cstdio>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/records/frame_input.h"
#include "battle/battle_start.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

void SideTimer_Start(SideTimer* t, int32_t seconds) {
  t->framesLeft = t->totalFrames = seconds * 60;
  t->heldFrames = 0;
  t->speedLevel = 0;
  for (int32_t& w : t->words) w = 0;
  t->active = 1;
}

SideTimer* SideTimer_Init(SideTimer* t) {
  t->side = 0;
  SideTimer_Start(t, 500);
  return t;
}

int32_t SideTimer_SetSeconds(SideTimer* t, int32_t seconds) {
  const int64_t frames = static_cast<int64_t>(seconds) * 60;
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp requires. The
  // product is 64-bit so that large seconds cannot overflow before the clamp.
  t->framesLeft = static_cast<int32_t>(std::clamp<int64_t>(frames, 0, std::max(t->totalFrames, 0)));
  return t->totalFrames;
}

void SideTimer_ClearSpeedUp(SideTimer* t) {
  t->heldFrames = 0;
  t->speedLevel = 0;
}

namespace {

// Every used player slot that is its side's active fighter.
void LockMainFighters() {
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    // The side is tested before it indexes the active-fighter table.
    if (p.exist == 0 || p.side > 1 || BtlState().BtlActiveFighter[p.side] != &p) continue;
    Chara_SetKeyCheck(&p, false);
  }
}

}  // namespace

int32_t SideTimer_Update(SideTimer* t, const SideTimerFrame& frame) {
  // Returns before the button check, so a speed-up hold is neither advanced nor reset in these
  // frames.
  if (frame.scene == kSceneArcadeTalk || frame.challenge_state != 0) return 0;
  if (frame.scene == kSceneBattlePreparation) {
    // Only the frame that turns 1 into frozen is skipped; later frames in this scene fall through
    // and count.
    if (t->active == 1) {
      t->active = kSideTimerFrozen;
      return 0;
    }
  } else if (t->active == kSideTimerFrozen) {
    // Leaving the scene gives 0, not 1; SideTimer_Start and SideTimer_AddWinBonusTo are what set 1
    // here.
    t->active = 0;
  }
  // An inactive timer still counts.
  int32_t step = 1;
  // -1 has all four low bits set, so without the first test a side with no pad would speed up.
  const bool all_four = frame.held_buttons != -1 && (frame.held_buttons & 0xF) == 0xF;
  if (all_four) {
    ++t->heldFrames;
    // The count is raised before the tests, so the 61st held frame is the first to step 20. After
    // 180 held frames 60 + 120 * 20 = 2460 frames are gone, 41 seconds.
    if (t->heldFrames > 300) {
      step = 180;
      t->speedLevel = 3;
    } else if (t->heldFrames > 180) {
      step = 60;
      t->speedLevel = 2;
    } else if (t->heldFrames > 60) {
      step = 20;
      t->speedLevel = 1;
    }
  } else {
    SideTimer_ClearSpeedUp(t);
  }
  t->framesLeft -= step;
  // Once at 0, each further counted update goes below 0 again and so repeats the lock.
  if (t->framesLeft < 0) {
    t->framesLeft = 0;
    LockMainFighters();
  }
  // The nominal step, even when fewer frames were left: 5 left with a step of 20 returns 20.
  return step;
}

bool SideTimer_IsStarted(const SideTimer& t) { return t.totalFrames > 0; }

SideTimerFrame SideTimer_ReadFrame(int32_t side, int32_t scene, const BtlPlayerInput& player) {
  SideTimerFrame frame;
  frame.scene = scene;
  frame.challenge_state = BtlState().BtlMatchWords.versus_challenge;
  // Returning here leaves held_buttons at -1, which SideTimer_Update takes as no hold.
  if (side < 0 || side > 1 || player.pad < 0 || !player.menu.readable) return frame;
  frame.held_buttons = 0;
  // The limit of 31 keeps the shift within a signed int and the result from ever being -1.
  for (int32_t b = 0; b < kFramePadButtons && b < 31; ++b) {
    if ((player.menu.buttons[b] & kFrameButtonHeld) != 0) frame.held_buttons |= 1 << b;
  }
  return frame;
}

void SideTimer_StartTraining(SideTimer* t, int32_t setting, int32_t chara, int32_t colour, int32_t opponent) {
  SideTimer_Start(t, SideTimer_SettingSeconds(setting));
  t->words[0] = t->words[1] = chara;
  t->words[2] = t->words[3] = colour;
  t->words[4] = opponent;
}

// 61 frames show 2 seconds, 60 and 1 both show 1, and 0 shows 0.
int32_t SideTimer_ShownSeconds(const SideTimer& t) { return (std::max(t.framesLeft, 0) + 59) / 60; }

void SideTimer_FormatText(const SideTimer& t, char* out, size_t size) {
  const int32_t s = SideTimer_ShownSeconds(t);
  std::snprintf(out, size, "Time %02d:%02d", s / 60, s % 60);
}

uint32_t SideTimer_TextColour(const SideTimer& t) { return t.speedLevel == 0 ? 0xFFFFFF00u : 0xFFFF0000u; }

int32_t SideTimer_SettingSeconds(int32_t setting) {
  // Setting 10 lies outside this table and plays the default 600 seconds, though the win bonus
  // table has an entry for it.
  static constexpr int32_t kSeconds[9] = {240, 360, 480, 600, 720, 900, 1200, 1500, 1800};
  if (setting == 0) setting = 4;
  // A setting outside the table (a damaged settings file) plays the default.
  if (setting < 1 || setting > 9) setting = 4;
  return kSeconds[setting - 1];
}

int32_t SideTimer_WinBonusSeconds(int32_t setting) {
  static constexpr int32_t kBonus[10] = {0, 10, 15, 30, 45, 60, 90, 120, 240, 360};
  if (setting == 0) setting = 4;
  // A setting outside the table (a damaged settings file) adds the default's.
  if (setting < 1 || setting > 10) setting = 4;
  return kBonus[setting - 1];
}

void SideTimer_AddWinBonusTo(SideTimer* t, int32_t setting) {
  // The started second is dropped before the bonus: 125 frames at setting 4 become (2 + 30) * 60 =
  // 1920, total permitting. At setting 1 the bonus is 0 and 125 becomes 120.
  const int64_t frames = (static_cast<int64_t>(t->framesLeft / 60) + SideTimer_WinBonusSeconds(setting)) * 60;
  t->framesLeft = static_cast<int32_t>(std::clamp<int64_t>(frames, 0, std::max(t->totalFrames, 0)));
  t->active = 1;
}

int32_t SideTimer_SaveState(const SideTimer& t, uint8_t* out) {
  const int32_t words[10] = {t.side,     t.totalFrames, t.heldFrames, t.speedLevel, t.words[0],
                             t.words[1], t.words[2],    t.words[3],   t.words[4],   t.words[5]};
  for (int i = 0; i < 10; ++i) PutBe32(out + 4 * i, static_cast<uint32_t>(words[i]));
  return kSideTimerImageSize;
}

int32_t SideTimer_LoadState(SideTimer* t, const uint8_t* in) {
  // Same order as the words in SideTimer_SaveState; change both together. framesLeft and active
  // keep their present values.
  int32_t* words[10] = {&t->side,     &t->totalFrames, &t->heldFrames, &t->speedLevel, &t->words[0],
                        &t->words[1], &t->words[2],    &t->words[3],   &t->words[4],   &t->words[5]};
  for (int i = 0; i < 10; ++i) *words[i] = static_cast<int32_t>(GetBe32(in + 4 * i));
  return kSideTimerImageSize;
}

SplitTime Time_SplitFrames(int32_t frames) {
  if (frames > 360000) return SplitTime{99, 59, 99};
  frames = std::max(frames, 0);
  // 4000 frames split into 1 minute, 6 seconds and 40 * 100 / 60 = 66 hundredths. Hundredths reach
  // 98 at most here.
  return SplitTime{frames / 3600, frames % 3600 / 60, frames % 60 * 100 / 60};
}

uint32_t Time_PackFrames(int32_t frames) {
  // Only exactly 0 is replaced; a negative count is raised to 0 by the split and packs as 0.
  const SplitTime s = frames == 0 ? SplitTime{99, 59, 99} : Time_SplitFrames(frames);
  return static_cast<uint32_t>(s.minutes) << 16 | static_cast<uint32_t>(s.seconds) << 8 |
         static_cast<uint32_t>(s.hundredths);
}

// 360,000 frames pack as 100 minutes and come back as 99:00.00 because of the cap.
SplitTime Time_UnpackFrames(uint32_t packed) {
  return SplitTime{static_cast<int32_t>(std::min<uint32_t>(packed >> 16, 99)),
                   static_cast<int32_t>(std::min<uint32_t>(packed >> 8 & 0xFF, 59)),
                   static_cast<int32_t>(std::min<uint32_t>(packed & 0xFF, 99))};
}

SideTimerLabel SideTimer_GetLabel(int32_t side) {
  SideTimerLabel label;
  const int32_t mode = BtlState().SideTimerLabels.mode;
  if (mode == 0) return label;
  if (mode == 1) {
    if (side == 0 || side == 1) label.text = BtlState().BtlSideNames.name[side];
    label.colour = kSideTimerNameColour;
    return label;
  }
  // Modes 0 and 1 have returned by now, so the first two entries are never shown. A negative mode
  // leaves the label empty.
  if (mode > 0 && static_cast<size_t>(mode) < BtlState().SideTimerLabels.texts.size()) label.text = BtlState().SideTimerLabels.texts[static_cast<size_t>(mode)];
  return label;
}

}  // namespace battle

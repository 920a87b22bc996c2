// Public header of src/battle (namespace battle).
// The side timers: each side's play-time countdown, kept in its battle
// information. It starts from the play time of the system settings, counts
// down once a frame in every scene but the arcade talk scene, runs faster
// while its player holds the four face buttons, gains time when its side
// wins, and when it runs out locks every main fighter's input. Also the
// frame-count time formats of the result screens and boards (60 frames a
// second).
//
// The scene dispatcher updates both timers every frame and the battle's
// overlay step does too; what they read of the world (the scene, the versus
// challenge byte, the side's held buttons) is handed in, so the timer itself
// stays a plain record.
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/records/frame_input.h"

namespace battle {

struct SideTimer {
  int32_t side = 0;
  int32_t framesLeft = 0;
  int32_t totalFrames = 0;
  int32_t heldFrames = 0;  // frames the four speed-up buttons have been held
  int32_t speedLevel = 0;  // 0..3
  // Cleared by Start; words[4] holds the side's waiting character.
  int32_t words[6] = {};
  int32_t active = 0;      // 1 active, 255 frozen in the battle preparation, 0 inactive
};

inline constexpr int32_t kSideTimerFrozen = 255;
inline constexpr int32_t kSideTimerImageSize = 40;
inline constexpr int32_t kSceneArcadeTalk = 12;
inline constexpr int32_t kSceneBattlePreparation = 15;

// What a frame's update needs to know: the running scene, the versus
// challenge state byte (the countdown runs only at 0) and the buttons the
// side's pad holds (bit n = button n; -1 when no pad is assigned).
struct SideTimerFrame {
  int32_t scene = 0;
  int32_t challenge_state = 0;
  int32_t held_buttons = -1;
};

// Frames left = total = seconds x 60; speed-up and the six words cleared;
// active.
void SideTimer_Start(SideTimer* t, int32_t seconds);
// Side 0 with 500 seconds.
SideTimer* SideTimer_Init(SideTimer* t);
// Frames left = seconds x 60 within 0..total; returns the total.
int32_t SideTimer_SetSeconds(SideTimer* t, int32_t seconds);
void SideTimer_ClearSpeedUp(SideTimer* t);
// One frame. Holding buttons 0..3 together steps 1 frame, then after 60,
// 180 and 300 held frames 20, 60 and 180. A step below 0 leaves 0 and
// locks the input of every main fighter (the sides' active fighters); the
// step that reaches 0 exactly locks nothing yet. Returns the frames taken.
int32_t SideTimer_Update(SideTimer* t, const SideTimerFrame& frame);
// A timer is started once it has a play time (total frames above 0): the
// scene dispatcher steps the active player's started timer every frame of
// the arcade-style training, also once it has run out, so that the fighters
// stay locked.
bool SideTimer_IsStarted(const SideTimer& t);
// This frame's reading for `side`'s timer in `scene`: the versus challenge
// byte and the buttons the side's pad holds (`player`: that side's input of
// the frame; -1 when the side has no pad or it cannot be read).
SideTimerFrame SideTimer_ReadFrame(int32_t side, int32_t scene, const BtlPlayerInput& player);
// The timed training's start: the play time of `setting` (0 counts as 4,
// SideTimer_SettingSeconds), and the record keeps the side's character
// twice, its colour twice and the opponent (words 0 to 4; word 4 is the
// waiting character its waiting text names).
void SideTimer_StartTraining(SideTimer* t, int32_t setting, int32_t chara, int32_t colour, int32_t opponent);
// Seconds shown, rounded up.
int32_t SideTimer_ShownSeconds(const SideTimer& t);
// "Time %02d:%02d" of the shown seconds.
void SideTimer_FormatText(const SideTimer& t, char* out, size_t size);
// Yellow at speed level 0, red while sped up.
uint32_t SideTimer_TextColour(const SideTimer& t);

// What the timer shows beside the time, by the battle's label mode word: 0
// nothing, 1 the side's player name (light blue), any other value that
// entry of the battle's label texts (white; nothing for an entry the list
// lacks). The battle's set-up fills both for the mode it starts.
struct SideTimerLabels {
  int32_t mode = 0;
  std::vector<std::string> texts;
};
inline constexpr uint32_t kSideTimerNameColour = 0xFF00C8FFu;
struct SideTimerLabel {
  std::string text;  // empty: no label
  uint32_t colour = 0xFFFFFFFFu;
};
SideTimerLabel SideTimer_GetLabel(int32_t side);
// Start seconds of a play-time setting (0 counts as 4): 240, 360, 480, 600,
// 720, 900, 1200, 1500, 1800.
int32_t SideTimer_SettingSeconds(int32_t setting);
// Seconds a win adds by the same setting (0 counts as 4): 0, 10, 15, 30, 45,
// 60, 90, 120, 240, 360 for settings 1 to 10.
int32_t SideTimer_WinBonusSeconds(int32_t setting);
// A win: frames left = (whole seconds left + the setting's bonus) x 60,
// within 0..total; the timer becomes active.
void SideTimer_AddWinBonusTo(SideTimer* t, int32_t setting);

// The 40 bytes of the battle state image: side, total frames, held frames,
// speed level and the six words (frames left and the active word are not in
// the image: the countdown runs outside the battle). Both return 40.
int32_t SideTimer_SaveState(const SideTimer& t, uint8_t* out);
int32_t SideTimer_LoadState(SideTimer* t, const uint8_t* in);

// ---- time formats ----

struct SplitTime {
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t hundredths = 0;
};
// Above 360,000 frames 99:59.99; 360,000 itself is 100:00.00.
SplitTime Time_SplitFrames(int32_t frames);
// minutes << 16 | seconds << 8 | hundredths; 0 frames pack as 99:59.99.
uint32_t Time_PackFrames(int32_t frames);
// Each part capped at 99, 59 and 99.
SplitTime Time_UnpackFrames(uint32_t packed);

}  // namespace battle

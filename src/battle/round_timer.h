// The round timer: counts a round's time down from the battle's time setting
// (45, 80, 99 or 120 seconds, or no limit) and counts the frames the round
// has run. The battle set-up sets the setting, each round start resets the
// timer, the round update ticks it once per battle frame and reads `expired`
// for the time-up decision; the head-up display shows GetSeconds. The record
// is block 7 of the battle state image (22 bytes, big-endian).
//
// Game thread only.
#pragma once

#include <cstdint>

inline constexpr int32_t kRoundTimerNone = -1;      // no setting: the side timer's time
inline constexpr int32_t kRoundTimerNoLimit = 4;    // never expires
inline constexpr int32_t kRoundTimerImageSize = 22;
// Seconds by setting 0..3.
inline constexpr int32_t kRoundTimerSeconds[4] = {45, 80, 99, 120};

struct RoundTimer {
  int32_t expired = 0;     // 1 once the time ran out while the round ran
  int32_t setting = 0;     // -1 none, 0..3 a limit, 4 no limit
  // Cleared by the head-up display while it shows; the battle's free-running
  // test wants it 0.
  uint8_t timerHold = 0;
  int32_t framesLeft = 0;  // -1 with no limit
  uint8_t counting = 1;    // the elapsed counter runs
  int32_t elapsed = 0;
  // A battle started without a time setting takes the player's side-timer
  // time here (whole seconds).
  int32_t startSeconds = 0;
};

RoundTimer& RoundTimer_Get();
// setting 0, expired 0, frames left 0, counting, elapsed 0.
void RoundTimer_Init();
// Clamped to -1..4.
void RoundTimer_SetSetting(int32_t n);
// Round start: not expired, counting from 0; frames left seconds x 60 - 1 for
// settings 0..3 (the first frame shows the full seconds), -1 for no limit,
// unchanged without a setting.
void RoundTimer_Reset();
// One battle frame. Nothing unless the round runs (or there is no setting);
// the countdown stops at 0, and reaching 0 while the round runs expires it.
void RoundTimer_Tick(int32_t running);
// Whole seconds shown, rounded up: -1 with no limit, 0 at 0 frames; with
// `cap`, at most 999.
int32_t RoundTimer_GetSeconds(int32_t cap);
// -1.0 with no limit, else frames left / 60, not below 0.
float RoundTimer_GetSecondsExact();
// Both return 22; a load takes the flag bytes as 0 or 1.
int32_t RoundTimer_SaveState(uint8_t* p);
int32_t RoundTimer_LoadState(const uint8_t* p);

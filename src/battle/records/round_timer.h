// Public header of src/battle/records (namespace battle).
// The round timer: counts a round's time down from the battle's time
// setting, and says when it ran out. The round update ticks it once per
// battle step; the finish sequence asks it for time-up and for the seconds
// the bonuses count; the head-up display shows its seconds. It is one block
// of the battle state image (22 bytes, big-endian).
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlRecordsState;

// Time settings: 0 to 3 index kRoundTimerSeconds, 4 is a round without a
// limit, -1 a battle that runs without a setting of its own (its clock is the
// side timer's, see `startSeconds`).
inline constexpr int32_t kRoundTimerNone = -1;
inline constexpr int32_t kRoundTimerNoLimit = 4;
inline constexpr int32_t kRoundTimerSeconds[4] = {45, 80, 99, 120};
inline constexpr int32_t kRoundTimerImageSize = 22;

struct RoundTimer {
  int32_t expired = 0;     // the time ran out while the round ran
  int32_t setting = 0;     // -1 .. 4 (see above)
  uint8_t timerHold = 0;   // saved with the state; the free-running test wants it 0
  int32_t framesLeft = 0;  // -1 with no limit
  uint8_t counting = 1;    // `elapsed` runs
  int32_t elapsed = 0;     // frames counted while `counting`
  // A battle started without a setting (-1) keeps the player's side-timer
  // time here, in whole seconds.
  int32_t startSeconds = 0;
};

RoundTimer& RoundTimer_Get(BtlRecordsState& records);
// Setting 0, nothing expired, no frames, counting, elapsed 0.
void RoundTimer_Init(BtlRecordsState& records);
// Below -1 becomes -1, above 4 becomes 4.
void RoundTimer_SetSetting(BtlRecordsState& records, int32_t setting);
// Round start: nothing expired, counting from 0; frames left from the
// setting (seconds x 60 - 1: the last frame shows "0"), -1 for no limit,
// unchanged for a battle without a setting.
void RoundTimer_Reset(BtlRecordsState& records);
// One battle step: only with a setting of -1 or while the round runs. The
// time runs out (expired) when the frames reach 0 on a running step.
void RoundTimer_Tick(BtlRecordsState& records, int32_t running);
// -1 for no limit; 0 once no frames are left; else the seconds left rounded
// up (80 on the first frame of an 80-second round), at most 999 with `cap`.
int32_t RoundTimer_GetSeconds(BtlRecordsState& records, bool cap);
// -1.0 for no limit, else frames left / 60, never below 0.
float RoundTimer_GetSecondsExact(BtlRecordsState& records);
bool RoundTimer_IsExpired(BtlRecordsState& records);

int32_t RoundTimer_SaveState(BtlRecordsState& records, uint8_t* out);       // 22
int32_t RoundTimer_LoadState(BtlRecordsState& records, const uint8_t* in);  // 22

}  // namespace battle

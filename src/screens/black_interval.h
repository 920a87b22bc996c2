// The black pauses between screens: their clock (the scene clock, counted
// from the pause's start) and the system voice player that a voice asked
// for on an earlier screen plays under them.
#pragma once

#include <cstdint>

namespace screens {

// A pause starts: the clock from 0, the music stopped, the system voice
// stopped and released, "normal_se" 155 (153 for a kind other than 1), the
// sub-counter running from 0.
void ResetBlackoutScreen(int32_t kind);
// More than two and a half seconds since the reset (150 frames are not).
bool BlackInterval_IsDone();
// The pause's black: a 1280 x 720 opaque quad at priority 0.
void BlackInterval_DrawBlack();
// The system voice player's step (a requested voice starts loading, then
// playing) and whether it is at work.
void SysVoicePlayer_Step();
bool SysVoicePlayer_IsBusy();
void SysVoicePlayer_StopLoader();
// At exit: the voice loader stops.
void BlackInterval_Release();

}  // namespace screens

/*
 * Keeps the one round clock as a countdown in frames beside a counter of elapsed frames. Choosing
 * a setting does not touch the countdown; RoundTimer_Reset turns the setting into frames, and
 * RoundTimer_Tick then runs them down to the expired flag.
 */
#include "battle/round_timer.h"

#include <algorithm>

#include "core/byte_order.h"

namespace {
RoundTimer g_RoundTimer;
}  // namespace

RoundTimer& RoundTimer_Get() { return g_RoundTimer; }

void RoundTimer_Init() {
  RoundTimer& t = g_RoundTimer;
  t.setting = 0;
  t.expired = 0;
  // Not yet a usable countdown: a running tick before RoundTimer_Reset would expire the round at
  // once.
  t.framesLeft = 0;
  t.counting = 1;
  t.elapsed = 0;
}

void RoundTimer_SetSetting(int32_t n) { g_RoundTimer.setting = std::clamp(n, kRoundTimerNone, kRoundTimerNoLimit); }

void RoundTimer_Reset() {
  RoundTimer& t = g_RoundTimer;
  t.expired = 0;
  t.counting = 1;
  t.elapsed = 0;
  if (t.setting == kRoundTimerNoLimit) {
    t.framesLeft = -1;
  } else if (t.setting >= 0 && t.setting < kRoundTimerNoLimit) {
    // One frame short, so the first frame still shows the full seconds.
    t.framesLeft = kRoundTimerSeconds[t.setting] * 60 - 1;
  }
}

void RoundTimer_Tick(int32_t running) {
  RoundTimer& t = g_RoundTimer;
  if (t.setting != kRoundTimerNone && running == 0) return;
  if (t.counting != 0) ++t.elapsed;
  if (t.setting == kRoundTimerNoLimit || t.expired != 0) return;
  t.framesLeft = std::max(t.framesLeft - 1, 0);
  // Without a setting the countdown can reach 0 while the round stands still; it then waits at 0
  // and expires on the next running tick.
  if (t.framesLeft == 0 && running != 0) t.expired = 1;
}

int32_t RoundTimer_GetSeconds(int32_t cap) {
  const RoundTimer& t = g_RoundTimer;
  if (t.setting == kRoundTimerNoLimit) return -1;
  if (t.framesLeft <= 0) return 0;
  const int32_t seconds = t.framesLeft / 60 + 1;
  return cap != 0 && seconds >= 1000 ? 999 : seconds;
}

float RoundTimer_GetSecondsExact() {
  const RoundTimer& t = g_RoundTimer;
  if (t.setting == kRoundTimerNoLimit) return -1.0f;
  return std::max(static_cast<float>(t.framesLeft) / 60.0f, 0.0f);
}

int32_t RoundTimer_SaveState(uint8_t* p) {
  const RoundTimer& t = g_RoundTimer;
  PutBe32(p, static_cast<uint32_t>(t.expired));
  PutBe32(p + 4, static_cast<uint32_t>(t.setting));
  // The flags take one byte each, so the fields after them sit at unaligned offsets, and
  // RoundTimer_LoadState must use the same ones.
  p[8] = t.timerHold != 0 ? 1 : 0;
  PutBe32(p + 9, static_cast<uint32_t>(t.framesLeft));
  p[13] = t.counting != 0 ? 1 : 0;
  PutBe32(p + 14, static_cast<uint32_t>(t.elapsed));
  PutBe32(p + 18, static_cast<uint32_t>(t.startSeconds));
  return kRoundTimerImageSize;
}

int32_t RoundTimer_LoadState(const uint8_t* p) {
  RoundTimer& t = g_RoundTimer;
  t.expired = static_cast<int32_t>(GetBe32(p));
  t.setting = static_cast<int32_t>(GetBe32(p + 4));
  t.timerHold = p[8] != 0 ? 1 : 0;
  t.framesLeft = static_cast<int32_t>(GetBe32(p + 9));
  t.counting = p[13] != 0 ? 1 : 0;
  t.elapsed = static_cast<int32_t>(GetBe32(p + 14));
  t.startSeconds = static_cast<int32_t>(GetBe32(p + 18));
  return kRoundTimerImageSize;
}

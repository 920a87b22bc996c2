/*
 * Counts a round down in frames, sixty to a second, and turns them into seconds on request.
 * SetSetting alone changes no time: Reset turns the setting into frames, then Tick takes them off
 * one by one and raises expired, which stays set until Reset, Init or a load. Elapsed frames are
 * counted apart from the time left, so they go on without a limit and after expiry.
 */
#include "battle/records/round_timer.h"

#include <algorithm>

#include "core/byte_order.h"
#include "battle/records/records_state.h"

namespace battle {

using namespace core;

namespace {
constexpr int32_t kSecondsCap = 999;
}  // namespace

RoundTimer& RoundTimer_Get(BtlRecordsState& records) { return records.round_timer; }

void RoundTimer_Init(BtlRecordsState& records) {
  RoundTimer& t = records.round_timer;
  t.setting = 0;
  t.expired = 0;
  t.framesLeft = 0;
  t.counting = 1;
  t.elapsed = 0;
}

void RoundTimer_SetSetting(BtlRecordsState& records, int32_t setting) {
  records.round_timer.setting = std::clamp(setting, kRoundTimerNone, kRoundTimerNoLimit);
}

void RoundTimer_Reset(BtlRecordsState& records) {
  RoundTimer& t = records.round_timer;
  t.expired = 0;
  t.counting = 1;
  t.elapsed = 0;
  if (t.setting == kRoundTimerNoLimit) {
    t.framesLeft = -1;
  } else if (t.setting >= 0) {
    // Setting 1 gives 80 x 60 - 1 = 4799 frames. A setting of -1 fails both tests, which keeps it
    // from indexing the table.
    t.framesLeft = kRoundTimerSeconds[t.setting] * 60 - 1;
  }
}

void RoundTimer_Tick(BtlRecordsState& records, int32_t running) {
  RoundTimer& t = records.round_timer;
  if (t.setting != kRoundTimerNone && running == 0) return;
  if (t.counting != 0) ++t.elapsed;
  if (t.setting == kRoundTimerNoLimit || t.expired != 0) return;
  t.framesLeft = std::max(0, t.framesLeft - 1);
  // With a setting of -1, steps outside a running round still count down but cannot expire; the
  // frames wait at 0 and the next running step raises expired.
  if (t.framesLeft == 0 && running != 0) t.expired = 1;
}

int32_t RoundTimer_GetSeconds(BtlRecordsState& records, bool cap) {
  const RoundTimer& t = records.round_timer;
  if (t.setting == kRoundTimerNoLimit) return -1;
  if (t.framesLeft <= 0) return 0;
  // 4799 / 60 + 1 gives 80 and 59 / 60 + 1 gives 1, so a limited round reads 0 only when no frame
  // is left.
  const int32_t seconds = t.framesLeft / 60 + 1;
  return cap && seconds >= 1000 ? kSecondsCap : seconds;
}

float RoundTimer_GetSecondsExact(BtlRecordsState& records) {
  const RoundTimer& t = records.round_timer;
  if (t.setting == kRoundTimerNoLimit) return -1.0f;
  return std::max(0.0f, static_cast<float>(t.framesLeft) / 60.0f);
}

bool RoundTimer_IsExpired(BtlRecordsState& records) { return records.round_timer.expired != 0; }

int32_t RoundTimer_SaveState(BtlRecordsState& records, uint8_t* out) {
  const RoundTimer& t = records.round_timer;
  PutBe32(out, static_cast<uint32_t>(t.expired));
  PutBe32(out + 4, static_cast<uint32_t>(t.setting));
  out[8] = t.timerHold != 0 ? 1 : 0;
  // The one-byte flags at 8 and 13 put the later words at offsets 9, 14 and 18; LoadState reads
  // the same offsets.
  PutBe32(out + 9, static_cast<uint32_t>(t.framesLeft));
  out[13] = t.counting != 0 ? 1 : 0;
  PutBe32(out + 14, static_cast<uint32_t>(t.elapsed));
  PutBe32(out + 18, static_cast<uint32_t>(t.startSeconds));
  return kRoundTimerImageSize;
}

int32_t RoundTimer_LoadState(BtlRecordsState& records, const uint8_t* in) {
  RoundTimer& t = records.round_timer;
  t.expired = static_cast<int32_t>(GetBe32(in));
  // A damaged image must not index the seconds table out of range.
  t.setting = std::clamp(static_cast<int32_t>(GetBe32(in + 4)), kRoundTimerNone, kRoundTimerNoLimit);
  t.timerHold = in[8] != 0 ? 1 : 0;
  t.framesLeft = static_cast<int32_t>(GetBe32(in + 9));
  t.counting = in[13] != 0 ? 1 : 0;
  t.elapsed = static_cast<int32_t>(GetBe32(in + 14));
  t.startSeconds = static_cast<int32_t>(GetBe32(in + 18));
  return kRoundTimerImageSize;
}

}  // namespace battle

/*
 * Runs a gauge that is either normal, where value fills and is spent, or draining, where converted
 * counts down as the time left. StartLiberate turns value into converted and enters the drain;
 * TickMoving, called once per moving frame, wears it down and returns to normal when it is used
 * up. The consume calls change converted too, but at 0 they only return 1 and leave the state to
 * the next tick or EndLiberate. Saving and loading pass through the same Fields list, so their
 * order agrees.
 */
#include "battle/records/sp_gauge.h"

#include <algorithm>
#include <limits>

#include "battle/records/battle_state_stream.h"

namespace battle {

namespace {

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

class GaugeWriteIo {
 public:
  explicit GaugeWriteIo(BtlStateWriter& w) : w_(w) {}
  void I32(const int32_t& v) { w_.I32(v); }
  void Flag(const uint8_t& v) { w_.Flag(v != 0); }

 private:
  BtlStateWriter& w_;
};

class GaugeReadIo {
 public:
  explicit GaugeReadIo(BtlStateReader& r) : r_(r) {}
  void I32(int32_t& v) { v = r_.I32(); }
  void Flag(uint8_t& v) { v = r_.Flag() ? 1 : 0; }

 private:
  BtlStateReader& r_;
};

}  // namespace

CBtlSpGauge& CBtlSpGauge::Init() {
  maximum = kDefaultMax;
  // The maximum has to be set first, because Reset copies it into converted_max. Reset leaves the
  // rates and factors alone.
  Reset();
  return *this;
}

void CBtlSpGauge::Reset() {
  state = kStateNormal;
  drain_select = convert_select = word_3 = factor_select = 0;
  value = previous_value = pending = convert_mode = 0;
  frame_counter = full_bar_event = full_bar_countdown = 0;
  countdown_1 = countdown_2 = 0;
  combo_latch = bound_byte = 0;
  combo_limit = combo_limit_time = bound_limit = bound_limit_time = 0;
  converted = 0;
  drain_percent = 100;
  converted_max = maximum;
}

void CBtlSpGauge::SetStartValues(const int32_t (&values)[7]) {
  gain_rate = values[0];
  maximum = values[1];
  rate_a = values[2];
  rate_b = values[3];
  factor_1 = values[4];
  factor_2 = values[5];
  factor_3 = values[6];
}

int32_t CBtlSpGauge::AddValue(int32_t amount, int32_t direction, bool use_rate) {
  if (amount == kAmountMax) amount = maximum;
  if (amount == kAmountPending) {
    // The pending amount is used once. During a drain it goes to the time left instead of value,
    // and direction and use_rate play no part.
    amount = pending;
    pending = 0;
    if (state == kStateDrain) {
      ConsumeLiberateTimeScaled(amount);
      return 0;
    }
  }
  // A direction other than 0 or 1 gives sign 0, so nothing changes.
  const int32_t sign = direction == 0 ? 1 : direction == 1 ? -1 : 0;
  int64_t change = int64_t{sign} * amount;
  if (state == kStateDrain && change > 0) return 0;
  // Only gains are scaled: 50 at a gain rate of 150 becomes 75.
  if (use_rate && sign == 1 && gain_rate != 100) change = change * gain_rate / 100;
  value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + change, 0, std::max(maximum, 0)));
  // This is the change asked for, not the part that fitted: adding 50 to 90 with a maximum of 100
  // leaves 100 and returns 50.
  return ClampToInt32(change);
}

void CBtlSpGauge::TickMoving() {
  full_bar_event = 0;
  if (state == kStateDrain) {
    const int64_t rate = drain_select != 0 ? rate_b : rate_a;
    // At least 1 comes off each tick, so a low rate or percentage cannot hold the drain open. A
    // rate of 30 at 50 percent takes 15.
    const int64_t drain = std::max<int64_t>(rate * drain_percent / 100, 1);
    const int64_t left = int64_t{converted} - drain;
    if (left <= 0) {
      converted = 0;
      state = kStateNormal;
    } else {
      converted = static_cast<int32_t>(left);
    }
    full_bar_countdown = 0;
  } else if (full_bar_countdown == 0 && value / kBarSize > previous_value / kBarSize) {
    // The event lasts one tick, as the next call clears it first. It marks value passing a
    // multiple of kBarSize since the last tick.
    full_bar_event = 1;
    full_bar_countdown = kFullBarHold;
  }
  // Updated even while the countdown holds events back, so a bar filled in that time is not
  // announced later.
  previous_value = value;
  for (int32_t* c : {&countdown_1, &countdown_2, &bound_limit_time}) {
    if (*c > 0) --*c;
  }
  if (combo_latch == 0 && combo_limit_time > 0) --combo_limit_time;
  ++frame_counter;
  if (state != kStateDrain && full_bar_countdown > 0) --full_bar_countdown;
}

namespace {

// The time left after a change, kept within 0 and the time maximum; 1 when
// none is left.
int32_t SetLiberateTime(CBtlSpGauge& g, int64_t time) {
  time = std::min<int64_t>(time, g.converted_max);
  if (time <= 0) {
    g.converted = 0;
    return 1;
  }
  g.converted = static_cast<int32_t>(time);
  return 0;
}

}  // namespace

void CBtlSpGauge::StartLiberate() {
  state = kStateDrain;
  converted = converted_max = maximum;
  drain_percent = 100;
  factor_select = drain_select = convert_select = 0;
  // A partly filled gauge gets time equal to its value; a full one, or a maximum of 0, keeps the
  // whole maximum and selects the second rate for both drain and conversion. From value 0 the time
  // is 0, and the next tick ends the drain.
  if (maximum != 0 && value != maximum) {
    // The value spent, taken through floats as the gauge always has: a
    // value that is not a whole float step may lose a point.
    const float v = static_cast<float>(value), m = static_cast<float>(maximum);
    converted = static_cast<int32_t>(v / m * m);
    if (value >= 2 * kBarSize) convert_select = 1;
  } else {
    drain_select = convert_select = 1;
  }
  if (word_3 != 0) factor_select = 1;
  value = 0;
}

int32_t CBtlSpGauge::ConsumeLiberateTime(int32_t amount, int32_t kind) {
  if (state != kStateDrain) return 0;
  int64_t taken = 0;
  if (kind == 0) {
    taken = amount;
  } else if (kind == 1 || kind == 2) {
    // Kind 1 takes a percentage of the full time, kind 2 of what is left: with 400 and 200, an
    // amount of 25 takes 100 or 50. Other kinds take nothing.
    const int64_t base = kind == 1 ? converted_max : converted;
    if (base > 0) taken = int64_t{amount} * base / 100;
  }
  return SetLiberateTime(*this, int64_t{converted} - taken);
}

int32_t CBtlSpGauge::ConsumeLiberateTimeScaled(int32_t amount) {
  if (state != kStateDrain) return 0;
  const int64_t rate = convert_select != 0 ? rate_b : rate_a;
  const int64_t factor = convert_mode == 2 ? (factor_select != 0 ? factor_3 : factor_2) : factor_1;
  // The amount is cut to whole hundreds first, so anything below 100 counts as 0. 1000 becomes
  // -10, and with factor 50 and rate 20 that takes 100 off the time.
  return SetLiberateTime(*this, int64_t{converted} + (int64_t{amount / -100} * factor * rate) / 100);
}

void CBtlSpGauge::EndLiberate() {
  if (state != kStateDrain) return;
  state = kStateNormal;
  // converted keeps what was left; the next StartLiberate overwrites it.
  factor_select = drain_select = convert_select = 0;
}

void CBtlSpGauge::SetLiberateMinusValue(int32_t percent) {
  // Holds until the next StartLiberate or Reset puts it back to 100.
  if (state == kStateDrain) drain_percent = percent;
}

size_t CBtlSpGauge::SaveState(uint8_t* out, size_t room) const {
  if (out == nullptr || room < kImageSize) return 0;
  BtlStateWriter w(out, room);
  GaugeWriteIo io(w);
  Fields(*this, io);
  return w.ok() ? w.size() : 0;
}

size_t CBtlSpGauge::LoadState(const uint8_t* in, size_t room) {
  // A short buffer is refused here, before any field of the gauge changes.
  if (in == nullptr || room < kImageSize) return 0;
  BtlStateReader r(in, room);
  GaugeReadIo io(r);
  Fields(*this, io);
  return r.ok() ? kImageSize : 0;
}

}  // namespace battle

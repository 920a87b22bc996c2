// Public header of src/battle/records (namespace battle).
// The SP gauge record every battle object carries: the special gauge value
// with its maximum, a rate applied to gains, and a converted value that
// fills from a pending amount and drains while the gauge is in its drain
// state (Liberate). The battle changes it through `Chara_AddSpGauge` and the
// gauge script calls, ticks it once per frame in the character update,
// resets it with its object and saves it with the object into the battle
// state image (114 bytes, the fields in the order below).
//
// The fields keep their record order: the status record's seven start
// values land in the gain rate, the maximum, the two rates and the three
// factors (`SetStartValues`), and the image is the fields in order. Game
// thread only.
//
// The drain state is Liberate, which the head-up display calls unleash. Its
// fields go by the record's names: the drain selector is Liberate's full
// flag (it started from a full gauge), the conversion selector its over flag
// (a full gauge or 20000 and more), `word_3` the spare flag and the factor
// selector its copy taken at the start, the conversion mode the Liberate
// type, the drain percent its minus value, and the converted value and
// maximum its time value and time maximum.
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle {

struct CBtlSpGauge {
  static constexpr int32_t kDefaultMax = 10000;
  // One bar: passing into a new block of this size raises the full-bar event.
  static constexpr int32_t kBarSize = 10000;
  // Frames after a full-bar event in which no new one is raised.
  static constexpr int32_t kFullBarHold = 30;
  static constexpr size_t kImageSize = 114;
  static constexpr int32_t kStateNormal = 0;
  static constexpr int32_t kStateDrain = 1;  // gains refused, the converted value drains
  // AddValue's amounts that are not amounts.
  static constexpr int32_t kAmountMax = -1;
  static constexpr int32_t kAmountPending = -2;

  int32_t state = kStateNormal;
  int32_t drain_select = 0;    // nonzero: drain at rate B, else rate A
  int32_t convert_select = 0;  // nonzero: convert at rate B, else rate A
  int32_t word_3 = 0;
  int32_t factor_select = 0;  // conversion mode 2: nonzero factor 3, else factor 2
  int32_t value = 0;
  int32_t previous_value = 0;  // the value at the end of the last tick
  // Percent applied to gains that ask for it; a record no status record
  // filled leaves gains as they are.
  int32_t gain_rate = 100;
  int32_t maximum = 0;
  int32_t pending = 0;
  int32_t rate_a = 0, rate_b = 0;
  int32_t convert_mode = 0;
  int32_t drain_percent = 0;
  int32_t factor_1 = 0, factor_2 = 0, factor_3 = 0;
  int32_t frame_counter = 0;
  int32_t full_bar_event = 0;  // 1 in the tick the value entered a new bar
  int32_t full_bar_countdown = 0;
  int32_t countdown_1 = 0, countdown_2 = 0;
  // The combo's gain limit: the latch (set while a combo runs) holds its
  // time from counting down.
  uint8_t combo_latch = 0;
  int32_t combo_limit = 0;
  int32_t combo_limit_time = 0;
  // The bound gain limit and its time, and the combo flag of the fighter
  // being comboed: raised when a combo's first bound begins, lowered with
  // both counters when the bound ends (battle/hits/chara_bound.h). The scripts
  // read it as the bound status's bound flag.
  uint8_t bound_byte = 0;
  int32_t bound_limit = 0;
  int32_t bound_limit_time = 0;
  int32_t converted = 0;
  int32_t converted_max = 0;

  // Maximum 10000, then Reset.
  CBtlSpGauge& Init();
  // Everything a round starts from; the gain rate, maximum, rates and
  // factors stay, the converted maximum becomes the maximum.
  void Reset();
  // The status record's start values, in the record's order: gain rate,
  // maximum, rate A, rate B, factors 1 to 3.
  void SetStartValues(const int32_t (&values)[7]);
  // direction 0 adds, 1 subtracts, anything else changes nothing; -1 is the
  // maximum, -2 the pending amount (converted instead while draining); gains
  // are refused while draining; `use_rate` scales gains by the gain rate.
  // Returns the signed change asked for (before the limits), 0 when refused
  // or converted.
  int32_t AddValue(int32_t amount, int32_t direction, bool use_rate);
  // One frame: the drain, the full-bar event and the countdowns. Every
  // battle object ticks its gauge each frame (a full effect pool 2,000 of
  // them) and nearly every one is at rest: not draining, its value where
  // the last tick left it and no count running. Such a tick only clears
  // the event and counts the frame, in line; any other goes the whole way.
  void Tick() {
    if (state != kStateDrain && value == previous_value &&
        (full_bar_countdown | countdown_1 | countdown_2 | bound_limit_time | combo_limit_time) == 0) {
      full_bar_event = 0;
      ++frame_counter;
      return;
    }
    TickMoving();
  }

  // ---- Liberate ----
  // Starts it: the time is the value spent (the maximum from a full gauge),
  // the gauge empties.
  void StartLiberate();
  // Takes time while Liberate runs: kind 0 the amount, 1 amount % of the time
  // maximum, 2 amount % of the time left, other kinds nothing. Returns 1 when
  // no time is left.
  int32_t ConsumeLiberateTime(int32_t amount, int32_t kind);
  // The pending amount's conversion while Liberate runs: amount / -100 scaled
  // by the factor and rate the start chose. Returns 1 when no time is left.
  int32_t ConsumeLiberateTimeScaled(int32_t amount);
  void EndLiberate();
  void SetLiberateMinusValue(int32_t percent);
  bool LiberateRunning() const { return state == kStateDrain; }
  // 0 not running, 2 running from a full gauge, else 1.
  int32_t LiberateKind() const { return state != kStateDrain ? 0 : drain_select != 0 ? 2 : 1; }

  // 114 bytes, big-endian words, the two bytes as 0 or 1; each returns 114,
  // or 0 when `room` is short (nothing is read then).
  size_t SaveState(uint8_t* out, size_t room) const;
  size_t LoadState(const uint8_t* in, size_t room);

  // Tick for a gauge that is not at rest.
  void TickMoving();

  // Visits the image's fields in order with any state-image cursor that
  // offers I32 and Flag on the field (const fields for a writer).
  template <class Self, class Io>
  static void Fields(Self& g, Io& io) {
    for (auto* w : {&g.state, &g.drain_select, &g.convert_select, &g.word_3, &g.factor_select, &g.value,
                    &g.previous_value, &g.gain_rate, &g.maximum, &g.pending, &g.rate_a, &g.rate_b, &g.convert_mode,
                    &g.drain_percent, &g.factor_1, &g.factor_2, &g.factor_3, &g.frame_counter, &g.full_bar_event,
                    &g.full_bar_countdown, &g.countdown_1, &g.countdown_2}) {
      io.I32(*w);
    }
    io.Flag(g.combo_latch);
    io.I32(g.combo_limit);
    io.I32(g.combo_limit_time);
    io.Flag(g.bound_byte);
    for (auto* w : {&g.bound_limit, &g.bound_limit_time, &g.converted, &g.converted_max}) io.I32(*w);
  }
};

}  // namespace battle

// Public header of src/battle/hits (namespace battle).
// The training mode's counters that run inside the battle step: the
// training dummy's five reaction counters and five further counters. The
// training screens set them; the character update counts them down once per
// step, so they stay in step with the battle (paused battles hold them).
#pragma once

#include <cstdint>

namespace battle {

struct BtlHitsState;
struct BtlRecordsState;

struct BtlTrainingCounters {
  int32_t reaction[5] = {};
  int32_t other[5] = {};
};

// Each counter drops by 1 while positive.
void TrainingCounters_Step(BtlHitsState& hits);

// The training display's event log: the damage of each resolved contact
// and each gauge change the battle reports, newest last, in a ring of 20.
// Only a training battle keeps it (nothing else shows it). It feeds the
// display's damage readouts, which ride in the battle state image, so the
// training mode's block carries the log too: a frame stepped again logs
// its events over the log as it stood before them.
struct BtlTrainingEvent {
  static constexpr int32_t kDamage = 1;
  static constexpr int32_t kGauge = 2;
  int32_t words[6] = {};  // the damage or gauge change in word 5
  int32_t kind = 0;
};
struct BtlTrainingLog {
  static constexpr int32_t kEntries = 20;
  BtlTrainingEvent entries[kEntries];
  int32_t count = 0;  // events logged (past 20 the oldest are overwritten)
  // The event logged `back` events ago (0 the newest); null past the ring.
  const BtlTrainingEvent* Recent(int32_t back) const;
};
// Logs the event in a training battle; ignored in any other.
void Training_LogEvent(BtlHitsState& hits, const BtlTrainingEvent& event);
// A change of `amount` (signed) as a gauge or damage event.
void Training_LogValue(BtlHitsState& hits, int32_t kind, int32_t amount);

// The training and tutorial options the battle reads (the training and
// tutorial screens set them; a battle outside those modes never reads
// them). Until those screens exist every option keeps its default: the
// dummy does not guard, no counter hits are forced and knock-outs happen.
struct BtlTrainingSettings {
  int32_t guard = 0;            // dummy guard: 0 none, 1 always, 2 at random
  int32_t guard_percent = 0;    // chance of a guard with guard 2
  int32_t counter_hit = 0;      // 0 off, 1 always (kind 2), 2 always (kind 1), 3 and 4 at random
  int32_t counter_percent = 0;  // chance of a counter with settings 3 and 4
  int32_t ko = 1;               // 0: hits never knock out in training
  // The head-up display's gauges show in training (the display reads it).
  int32_t show_gauges = 1;
  // The combo counters and hit displays show in training (the display
  // reads it).
  int32_t show_combo = 1;
  // The damage readouts and the attack-status readouts of the training
  // display show (the display reads them).
  int32_t show_damage = 1;
  int32_t show_attack_status = 1;
  // What the character scripts ask of the training menu: its numbered
  // settings (number 4 lets the enemy shield, 6 on are the gauge choices),
  // the GRV/fervor training mode (3 to 7), the enemy shield and quick
  // recovery choices (1: on), and the side the player trains (the side the
  // training display shows).
  static constexpr int32_t kNumbered = 32;
  int32_t numbered[kNumbered] = {};
  int32_t fervor_mode = 0;
  int32_t enemy_shield = 0;
  int32_t quick_recover = 0;
  int32_t display_side = 0;
  // The cancel-shield drill: the move count at which the dummy is told to
  // shield (0: off) and the percent chance that it does.
  int32_t cancel_shield_timing = 0;
  int32_t cancel_shield_rate = 0;
  // The training menu's round call: 1 has the FIGHT call hold the fighters
  // at every start and restart, as a match's round does; 0 lets them go at
  // once.
  int32_t round_call = 0;
  // The level the training menu chose for the computer's side (0..4); -1
  // until a menu chose one, when the system settings' training level holds.
  int32_t cpu_level = -1;
};

struct BtlTutorialSettings {
  int32_t counter_hit = 0;  // as the training setting; 3 and 4 alternate
  int32_t force_counter = 0;  // a lesson forces setting 1
  int32_t allow_ko = 0;       // a lesson lets hits knock out
  int32_t alternate = 0;      // the battle's alternating bit
  // The CPU level a lesson's stance asked for (-1: none).
  int32_t lesson_cpu_level = -1;
  // The lesson's down status: 2 once the lesson's opponent was knocked down
  // by a script's report.
  int32_t down_status = 0;
};

// Training: game mode 0 with sub-mode 1, or game mode 3. Tutorial: game
// modes 4 and 5.
bool Btl_IsTrainingMode(const BtlRecordsState& records);
bool Btl_IsTutorialMode(const BtlRecordsState& records);
// The counter-hit kind a training setting gives (0 none, 1, 2); settings 3
// and 4 draw from the battle random generator.
int32_t Training_CounterHitKind(BtlHitsState& hits, int32_t setting);
// The tutorial's: settings 3 and 4 alternate with the battle's alternating
// bit instead of drawing.
int32_t Tutorial_CounterHitKind(const BtlHitsState& hits, int32_t setting);

}  // namespace battle

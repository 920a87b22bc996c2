// Training's gauge upkeep: in training (game mode 0 with sub-mode 1, and
// game mode 3) the cockpit feed keeps the fighters' life and special gauges
// where the training settings put them, once per stepped frame while the
// battle runs (not held, no slow-motion tick).
//
// Life: each side's life setting s (0 to 10) holds its fighters at
// 100 - 10 s percent of their life maximum whenever the side is not being
// hit (a hit side only loses life), and a reset latch lets a side that was
// hit come back once it is free again. Gauge: the recovery setting refills
// (1, 3) or drains (2) a gauge by a thirty-second of its maximum a frame,
// and in every counted frame a gauge is pinned at its side's gauge value in
// twentieths of the maximum (full with recovery 1 and 3).
//
// The settings are the training menu's; the reset latch's armed flag is the
// upkeep's own.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;

struct BtlTrainingGaugeSettings {
  int32_t gauge_recovery = 0;  // 0 off, 1 refill while unhit, 2 drain while unhit, 3 refill always
  int32_t player_side = 0;     // the side the settings call the player's
  int32_t life[2] = {};        // life setting 0..10 of the player side, of the other side
  int32_t gauge[2] = {};       // gauge in twentieths (0..20) of the player side, of the other side
  int32_t reset_request = 0;   // the immediate-reset request of the reset latch
  int32_t reset_armed = 0;     // the latch's armed flag
  // GRV: the cells each side starts with again in every counted frame (0:
  // left as they are), the judge clock's place in tenths of its period
  // (0: left running), and the judge-cycle option (1: the judge the GRV
  // mode asks for comes every frame, not only in counted ones). The GRV mode
  // itself is the training menu's fervor mode (training_counters.h).
  int32_t grv_start[2] = {};
  int32_t grv_clock_tenths = 0;
  int32_t grv_cycle = 0;
};

// The life step of one fighter; returns the fighter's low-life flag result
// (0 when the flag was left alone).
int32_t Chara_ApplyTrainingLife(CHARA_DATA* fighter);
// The upkeep of one frame; nothing outside training, while the battle is
// held or the slow-motion tick is set.
void TrainingGauge_Upkeep();

// The GRV drills of the training menu's GRV mode g, with P the player side
// and O the other: 1 and 2 keep O's or P's GRV empty and out of the judge;
// 3 and 4 do the same and bring the judge on at once for the other side
// while it is not broken; 5 makes every judge even; 6 and 7 are 3 and 4
// whose judge also turns fervor on. Then, in counted frames, the clock and
// start-cell settings. `counted`: the frame counters counted this step.
void TrainingGrv_Upkeep(bool counted);
// Both sides have an active fighter for the cockpit to show.
bool Cockpit_AreBothSidesActive();

}  // namespace battle

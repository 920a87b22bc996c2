// Public header of src/battle/hits (namespace battle).
// Each side's combo display: the running combo's bookkeeping as the screen
// shows it (hit count, damage sums, the combo rate and combo point that the
// scripts read and change, a list of recently used values) and the state of
// the counter drawn while a combo runs (fading in and out, the gauge of
// marks that follows the victim's wall count).
//
// Battle state: block 13 of the battle state image holds, per side, the hit
// display (hit_disp.h) and then this record. The hit resolution feeds it
// through combo_state.h, the battle step updates it, and the head-up display
// (src/hud) draws it.
#pragma once

#include <cstdint>

namespace battle {

struct BtlHitsState;
struct BtlObjectsState;

class BtlStateReader;
class BtlStateWriter;

struct ComboRecord {
  int32_t side = 0;
  int32_t ended = 1;            // 1 after a reset and when a combo has ended
  int32_t running = 0;          // from the first hit until the combo ends
  int32_t rate_started = 0;
  int32_t point_started = 0;
  int32_t announce_requests = 0;
  int32_t announced = 0;        // lines shown; while above 0 the counter is red
  int32_t reserved = 0;
  int32_t hits = 0;
  int32_t combo_rate = 100;     // percent
  int32_t rate_factor = 100;
  int32_t first_value = 100;
  int32_t counted_hits = 0;
  int32_t combo_point = 100;    // percent 1..100
  int32_t last_combo_point = 100;
  int32_t damage[4] = {};       // base damage, bonus, total damage, fourth value
  int32_t last_hit[2] = {};
  int32_t further[3] = {};
  int32_t last_word9 = 0;
  int32_t sum_word9 = 0;
  int32_t last_rate_factor = 0;
  int32_t last_first_value = 0;
  int32_t combo_frames = 0;     // counted while the battle runs freely
  int32_t record_frames = 0;
  int32_t rate_steps = 0;
  int32_t combo_rate_value = 100;
  int32_t recent_counter = 0;
  int32_t recent_copy = 0;      // not saved
  int32_t recent[8] = {};       // most recent first

  void Reset();
  // Adds n hits and a hit record's ten words (0 base damage, 1 bonus,
  // 2 total, 3 fourth value, 6..8 further sums, 9); returns the hit count.
  int32_t AddHit(BtlHitsState& part, int32_t n, const int32_t (&record)[10], bool count);
  int32_t SetFirstValue(bool which, int32_t a, int32_t b);
  int32_t ApplyComboPoint(int32_t a, int32_t b);
  void SetComboPoint(int32_t a);
  int32_t ApplyComboView(int32_t a, int32_t mode, int32_t b, bool apply);
  int32_t StepComboRate(int32_t n, int32_t b);
  void SetRateValue(int32_t v) {
    if (running != 0) combo_rate_value = v;
  }
  bool IsFirstHit() const { return hits < 2; }
  void PushRecent(int32_t v);
};

// Counter states.
inline constexpr int32_t kComboIdle = -1;
inline constexpr int32_t kComboStarting = 0;
inline constexpr int32_t kComboRunning = 10;
inline constexpr int32_t kComboFinished = 100;
inline constexpr int32_t kComboFading = 255;

class CBtlComboDisp {
 public:
  int32_t side = 0;
  ComboRecord record;
  int32_t display_frames = 0;
  int32_t state = kComboIdle;
  int32_t state_frames = 0;
  float alpha = 0.0f;
  int32_t level = 0;        // 0..5
  int32_t next_level = 0;
  float level_progress = 0.0f;
  int32_t reserved = 0;
  int32_t mark_kind = 0;    // 0..9
  int32_t flags = 0;        // bit 0: a wall mark was seen (kinds 8 and 9 from then on)

  void Init(int32_t side_arg);
  // The script's ComboView_Clear: the record and the counter back to idle.
  void Clear();
  // Once per battle frame, before the side's hit display.
  void Update(BtlHitsState& hits);
  // Whether the counter draws: visible and at least one hit.
  bool Visible() const;
  // What is left of the victim's hold, for the counter's timer bar: the
  // fraction left x 10000, with the frames left and in all, the bar's
  // style (1 the wall-limit colours, 0 and 2 the plain ones) and what was
  // measured (0 nothing: 45 of 45; 1 the recovery time; 2 the reaction's
  // count). All 0 while the combo does not run or its victim is neither
  // captured nor reeling. The victim is the other side's active fighter.
  int32_t ComputeTimer(const BtlObjectsState& objects, int32_t* remaining, int32_t* total, int32_t* style, int32_t* measure) const;

  void SaveState(BtlStateWriter& w) const;
  void LoadState(BtlStateReader& r);
};

// The combo manager's share of the battle frame, side by side: the combo
// display, the hit indicator (hit_indicator.h), then the hit display.
void HitDisp_UpdateAll(BtlHitsState& hits);
// Both sides' displays back to their start (battle set-up, each round).
void HitDisp_ResetAll(BtlHitsState& hits);
// Block 13: per side the hit display and then the combo display.
void HitDisp_SaveAll(const BtlHitsState& hits, BtlStateWriter& w);
// The load reads into scratch records and, with `commit` and a clean read,
// reads the bytes again into the displays; false (nothing changed) when the
// bytes do not read.
bool HitDisp_LoadAll(BtlHitsState& hits, BtlStateReader& r, bool commit);
// The load of bytes a check (HitDisp_LoadAll with commit false) has read
// cleanly: straight into the displays.
bool HitDisp_LoadChecked(BtlHitsState& hits, BtlStateReader& r);

}  // namespace battle

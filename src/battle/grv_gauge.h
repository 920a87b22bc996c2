// Public header of src/battle (namespace battle).
// The GRV gauge and its judge: a row of 12 cells shared by the two sides
// (side 0 fills from the left, side 1 from the right; together they never
// hold more than 12). GRV comes from a per-frame gain by cells held, from
// keeping the opponent bound in a combo and from the battle scripts; breaks
// take cells away and lock a side out of the judge. A judge clock runs in
// cycles; when it expires the side holding more GRV wins the judge (result
// 1, "fervor"), the other loses (2), or both are even (3).
//
// All of it is battle state: one global block (BtlState().GrvGaugeState) saved in the
// battle state image. The head-up display (src/hud) draws it and plays its
// animations from the restart marks kept here (frame numbers of the step
// counter), so that the state never holds anything of the drawing.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;

inline constexpr int32_t kGrvCells = 12;
inline constexpr int32_t kGrvCellUnits = 10000;  // GRV of one cell

struct CBtlGrvGauge {
  // Words 0..52: the character's GRV parameters.
  static constexpr int32_t kParamWords = 53;
  static constexpr int32_t kAutoFramePlus = 0;    // 12 words: gain per frame by cells held
  static constexpr int32_t kBoundTimePlus = 12;   // 12 (time, value) pairs
  static constexpr int32_t kShieldFramePlus = 36;
  static constexpr int32_t kJustShieldPlus = 37;
  static constexpr int32_t kPassiveMovePlus = 38;
  static constexpr int32_t kPressureMin = 39;     // percent
  static constexpr int32_t kPressureMax = 40;
  static constexpr int32_t kMaxKeepTime = 41;
  static constexpr int32_t kBreakTime = 42;       // frames
  static constexpr int32_t kOverBreakTime = 43;   // frames
  static constexpr int32_t kJustShieldMinus = 44;
  static constexpr int32_t kFaildGuardMinus = 45;
  static constexpr int32_t kLiberateAutoPlusVal = 46;  // percent
  static constexpr int32_t kReduceSuccessPlus = 47;
  static constexpr int32_t kJudgeWinExmPlusVal = 48;   // 48..52: judge rewards
  int32_t params[kParamWords] = {};

  int32_t side = 0;
  int32_t anchor_x = 0, anchor_y = 0;  // carried only
  int32_t shown_cells = 0, shown_partial = 0;  // the display's eased copy
  int32_t cells = 0;     // 0..12
  int32_t partial = 0;   // 0..9999 toward the next cell
  int32_t empty_countdown = 0;
  int32_t spare = 0;
  int32_t break_state = 0;  // 0 none, 1 first break, 2 second, 10 converted
  int32_t cells_at_break = 0;
  int32_t break_timer = 0, break_time = 0;
  int32_t break_impact = 0;
  int32_t position = 100;  // 0..100: how far the fighter stands from its own edge
  int32_t liberate_active = 0;
  int32_t liberate_type = 0;
  int32_t judge_gains = 0;    // positive additions since the last judge
  int32_t judge_share = 5000; // 0..10000
  int32_t judge_result = 0;   // 0 none, 1 won, 2 lost, 3 even
  int32_t judge_wins = 0;
  int32_t no_count = 0;       // training: judges not counted
  int32_t result_before_convert = 0;
  int32_t drawn_frames = 0;
  int32_t stepped_frames = 0;
  int32_t lock = 0;           // while positive: no additions, out of the judge
  int32_t exclusion = 0;      // training and tutorials: out of the judge
  int32_t even_window = 0;

  CBtlGrvGauge() { ClearParams(); }
  // Words 0..45 zero except the pressure bounds (100) and the three times
  // (300); the judge rewards 100.
  void ClearParams();
  // Cells, breaks, counters, locks and flags 0; position 100; share 5000.
  void Reset();
  CBtlGrvGauge& Other() const;

  // Adds GRV (negative takes it away); with `pressure` the amount is scaled
  // by the fighter's distance from its own edge. The shared 12-cell limit
  // takes any excess from this side.
  void AddValue(int32_t amount, bool pressure);
  // A break: the first empties nothing but caps the cells at 6; a second one
  // empties the gauge. Negative times take "BreakTime" / "OverBreakTime".
  void SetBreak(int32_t first_time, int32_t second_time);
  void SetConvertBreak(int32_t time);
  void ClearBreak();
  int32_t UseStock(int32_t n);
  int32_t GetStock() const { return cells + (partial != 0 ? 1 : 0); }
  bool HasStock(int32_t n) const { return cells >= n; }
  bool IsFull() const { return empty_countdown == 0 && cells > 11; }
  bool OutOfJudge() const { return break_state != 0 || lock > 0 || exclusion != 0; }
  // Liberate state from the fighter's gauge record.
  void SetLiberateState(int32_t active, int32_t type);
  // Position percent from the fighter's world x and the view range.
  void UpdatePosition(int32_t x, bool faces_left, int32_t view_left, int32_t view_right);
  // The bound-time gain for a combo of `combo_frames` against this side.
  void AddBoundTimeGain(int32_t combo_frames);
  // One battle frame of this side (from GrvGauge_StepFrame).
  void StepFrame(bool runs_freely, bool captured, bool own_combo_running, int32_t combo_rate,
                 int32_t combo_frames, bool own_combo_ended);
};

struct GrvGaugeState {
  CBtlGrvGauge gauge[2];
  uint8_t broken[kGrvCells] = {};  // side s's break sets 6s..6s+5
  int32_t draw_frames = 0;
  int32_t step_frames = 0;
  int32_t judge_timer = 0;
  int32_t judge_cycle = 0;
  int32_t judge_period = 60000;
  int32_t first_period = 60000, default_period = 60000, period_limit = 60000, period_step = 0;
  int32_t clock_rate = 0;     // percent; 0 = 100 %
  int32_t judge_disabled = 0;
  int32_t judge_mode = 0;     // < 0 no judge; n >= 2: the clock runs n times as fast
  float judge_ratio = 0.5f;
  float shown_ratio = 0.5f;
  int32_t ratio_direction = 0;
  float ratio_speed = 0.0f;
  int32_t force_even = 0;
  // The cockpit's slide offset has its place in the block but stays 0: the
  // drawing passes it to the display instead of writing battle state.
  int32_t slide_offset = 0;
  // Restart marks for the display's animations (step frame numbers, -1 never
  // started): each cell's fill flash, each side's shatter, and the judge
  // announcement with its kind (1 side 0 won, 2 side 1 won, 3 even).
  int32_t flash_start[2][kGrvCells] = {};
  int32_t break_start[2] = {-1, -1};
  int32_t announce_start = -1;
  int32_t announce_kind = 0;
};

// What the step needs from a side's fighters: whether the side counts as
// captured (Btl_IsSideNotCaptured false), its combo (the side's combo,
// against the other side).
struct GrvSideInput {
  bool captured = false;
  bool combo_running = false;  // this side's own combo
  int32_t combo_rate = 100;
  int32_t combo_frames = 0;
  bool combo_ended = true;
  bool victim_held = false;    // this side's fighter is captured or bound
};

// The per-frame step of both sides and the judge; 2 after a judge, else 1.
int32_t GrvGauge_StepFrame(bool force, bool runs_freely, const GrvSideInput (&sides)[2]);
// The judge clock; 2 when the judge happened.
int32_t GrvJudge_Step(const GrvSideInput (&sides)[2]);
bool GrvJudge_CanForce();
void GrvJudge_AddTime(int32_t amount);
void GrvJudge_SetTimer(int32_t v, bool percent);
void GrvJudge_Trigger();
void GrvJudge_ClearTimer();
int32_t GRV_GetTime(bool remaining);
// Both sides' drawn frames and the state's draw count + 1. The battle step
// does not call it: a count of draws in the battle state would make a
// replayed or paused battle differ from one drawn every frame.
void GrvGauge_CountFrames();
// Periods from the battle rules, both gauges reset, clocks and ratios back
// to their start. The battle start set-up runs it.
void Cockpit_ResetRoundValues();
void Cockpit_ResetRoundValuesAndMode();
// A side that won the last judge (result 1) while its fighter's fervor mode
// is on, or whose fighter has no status record: the display marks it.
bool GrvGauge_IsSolvaneFervor(int32_t side);
// The script getters' encodings.
int32_t GRV_GetJudgeResult(int32_t side);
int32_t GRV_GetBreak(int32_t side);

// What the feed reads of one side: its fighters and its combo.
GrvSideInput GrvGauge_ReadSideInput(int32_t side);
// The battle's own per-frame feed: reads both sides' fighters and combos,
// steps the gauges and the judge. From the battle step.
void GrvGauge_BattleStep();

// The block of the battle state image: the broken-cell flags, the clock
// words, ratios, both gauges' state words (not their parameters), the
// animation restart marks, then the grid's cell width and height.
inline constexpr int32_t kGrvGaugeStateSize = 12 + 12 * 4 + 4 + 4 + 4 + 4 + 4 + 2 * 28 * 4 + (2 * 12 + 2 + 2) * 4 + 8;
int32_t GrvGauge_SaveState(uint8_t* out);
int32_t GrvGauge_LoadState(const uint8_t* in);

}  // namespace battle

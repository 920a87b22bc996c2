// Public header of src/battle (namespace battle).
// The cockpit feed: once per stepped battle frame (the battle step's combo
// bookkeeping, after the hit displays) the battle's numbers that the head-up
// display shows are gathered into one plain record: the round timer and per
// side the life, gauge, score and win-record values and the position marker
// (the player plates, which ask the online state, are the battle view's:
// battle_view/player_plate.h). The head-up display (src/hud) reads the
// record with BtlCockpit_GetFeed and only smooths, animates and draws it.
//
// The record is derived from the battle state each frame and is not part of
// the battle state image: a loaded image gives the same record at the next
// step.
#pragma once

#include <cstdint>

namespace battle {

// Every fighter slot.
inline constexpr int32_t kCockpitPlateCount = 12;
// Shown seconds below this blink a warning.
inline constexpr int32_t kCockpitTimerWarning = 11;
inline constexpr int32_t kCockpitTimerBlink = 16;

struct BtlCockpitTimerFeed {
  int32_t counter = 0;     // the round counter shown (10 while the counter flag is set; -1 none)
  int32_t mode_word = 0;   // 0 in game mode 0, 1 in the modes without a round timer of their own
  int32_t second_counter = 0;
  float seconds = -1.0f;   // whole seconds shown; -1 no time limit
  int32_t warning = 0;     // set below 11 seconds
  int32_t blink_time = 0;  // 16 while warning
  int32_t blink_phase = 0;
};

struct BtlCockpitSideFeed {
  int32_t present = 0;       // the side's active fighter exists
  int32_t cpu = 0;
  int32_t mode_flag = 0;     // game mode nonzero
  int32_t game_mode = 0;
  int32_t counters[3] = {-1, -1, -1};  // the win-record numbers of the mode, -1 none
  int64_t score = -1;        // the score key (score x 100), -1 where the mode shows none
  int32_t low_life = 0;
  float life = 0.0f;         // hp / life maximum, 0..1
  float life_source = 0.0f;  // the recoverable life likewise
  int32_t knocked_out = 0;
  int32_t gauge_value = 0;
  int32_t gauge_max = 0;
  int32_t gauge_stock = 0;   // value / 10000
  int32_t marker = 0;        // the fighter's place across the view, 0..100 from its own side
};

struct BtlCockpitFeed {
  BtlCockpitTimerFeed timer;
  BtlCockpitSideFeed sides[2];
};

// What the round flow tells the timer.
struct CockpitTimerInput {
  int32_t game_mode = 0;
  int32_t timer_kind = 4;      // 4: no time limit
  int32_t frames_left = 0;
  int32_t counter_flag = 0;    // the round counter shows 10 while set
  int32_t counter_word = 0;
  int32_t second_counter = 0;
  int32_t mode_frames_left = 0;  // the time limit of game modes 4 and 5, frames (0: none)
};
void CockpitTimer_Feed(BtlCockpitTimerFeed* timer, const CockpitTimerInput& in);

// The round counter under the timer says what the round call says
// (CBtlAnnounce_Round::kind): the round index for a numbered round (the
// counter's last label, 8, for any later one), the final-round flag for a
// round that can end the match for both or an extra round, and the first
// round where no round is called (training). The lessons show none (the
// timer feed sets -1 for game modes 4 and 5).
inline constexpr int32_t kCockpitLastRoundNumber = 8;
void Cockpit_RoundCounterOf(int32_t round_call_kind, int32_t* word, int32_t* flag);

// The position marker of a fighter at x between the view's edges (battle
// units): percent of the way from its own side (the right edge for a fighter
// facing left), 0..100; 0 when the view is narrower than 100 units.
int32_t Cockpit_PositionMarker(int32_t x, int32_t left, int32_t right, bool facing_left);

// Survival grows harder with a long run: from the player side's 40th
// survival win on, every other fighter's special gauge gains a 256th of its
// maximum (at least 10) each frame while the round is open.
inline constexpr int32_t kSurvivalBonusWins = 40;
inline constexpr int32_t kSurvivalBonusLeast = 10;
void Btl_SurvivalGaugeBonus();

// Arcade-style training: while the side timer of the side the player does
// not train on is running (active), it counts down with the battle, and the
// round timer shows its time. Nothing while the battle is held, so a pause
// takes no time off it. The presenter draws the side timers.
void TrainingSideTimer_Step();

// Gathers the feed (the battle step runs it once per stepped frame; the
// survival bonus only while the battle is not held). The training side
// timer steps first, so the timer fed is the one it leaves.
void BtlProc_FeedCockpit();
const BtlCockpitFeed& BtlCockpit_GetFeed();

// The view the scripts ask of the head-up display is battle state, not the
// display's: a script branches on the answer, which must be the same with
// a display, without one, and after a rollback. The battle keeps it (the
// state image carries it) and the presenter shows it. Views: 0 shown, 1
// hidden, 2 all but the talk balloons; every round starts shown.
inline constexpr int32_t kCockpitViewShown = 0;
inline constexpr int32_t kCockpitViewHidden = 1;
inline constexpr int32_t kCockpitViewBalloonsOnly = 2;
// A script's request: mode 0 hides, 1 shows, 2 leaves the balloons, any
// other mode only asks. The answer is the script's word for the view then
// held: 0 hidden, 1 shown, 2 balloons only.
int32_t BtlCockpit_RequestView(int32_t mode);
int32_t BtlCockpit_View();
void BtlCockpit_ResetView();

}  // namespace battle

// Public header of src/battle (namespace battle).
// Per-side team records, the battle settings and the battle globals that a
// new match or a new battle resets, with the routines that reset them (the
// character table they read is the loaded data's, battle/data/chara_table.h). The resets call the result record, the effect pool and the
// network wait statistics directly; the object numbers and the cached
// character pictures belong to the layers below the battle that its caller
// (the match flow) frees itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/objects/chara_timers.h"
#include "battle/side_timer.h"
#include "battle/battle_choices.h"
#include "battle/battle_start.h"
#include "core/battle_setting.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_table.h"

namespace battle {

// A list of per-stage values with its running total: the current stage's
// value, stored at a stage's index and added to the total when the stage
// ends (the stage times of a side are one).
struct StageValues {
  static constexpr int32_t kEntries = 32;
  int32_t total = 0;
  int32_t current = 0;
  int32_t entries[kEntries] = {};

  // Entry index (0..31); 0 outside.
  int32_t Get(int32_t index) const;
  // Entry index (0..31) = the current value; nothing outside.
  void SetCurrent(int32_t index);
  // Adds the current value to the total, clears it and returns it.
  int32_t Commit();
  void Clear() { total = current = 0; }
  // Total, current and the 32 entries, big-endian; both return 136.
  int32_t SaveState(uint8_t* out) const;
  int32_t LoadState(const uint8_t* in);
};
inline int32_t StageValues_Get(const StageValues& list, int32_t index) { return list.Get(index); }
inline void StageValues_SetCurrent(StageValues& list, int32_t index) { list.SetCurrent(index); }
inline int32_t StageValues_Commit(StageValues& list) { return list.Commit(); }
inline void StageValues_Clear(StageValues& list) { list.Clear(); }
inline int32_t StageValues_SaveState(const StageValues& list, uint8_t* out) { return list.SaveState(out); }
inline int32_t StageValues_LoadState(StageValues& list, const uint8_t* in) { return list.LoadState(in); }

// What the battle's frames change of a side's battle information: every
// field the side's block of the state image carries (but the side timer,
// of which the image keeps part), and the GRV judges the side won, which
// a judge counts inside a frame. A plain record, so that the rollback
// snapshot copies it whole; a frame taken back gives every field back.
struct CBtlPcInfoState {
  int32_t side = 0;
  int32_t tag = 0;  // 1: the side fights as a tag pair
  int32_t members[3] = {0, 1, 2};
  int32_t member_index = 0;  // the team member now fighting
  int32_t member_words[4] = {};
  int32_t is_player = 0;  // a human plays the side
  int32_t chara_no = 0;   // index into the character table
  int32_t colour = 0;
  int32_t colour_words[2] = {};
  int32_t reset_word = 0;  // -1 after BtlInfo_ResetBoth
  int64_t total_score = 0;
  // The score of the single-play modes (battle/score_calc.h): the bonus
  // score (kept within 0..999,999,999), the points of the stage being
  // fought, moved into the total when the stage ends. The round-end bonus
  // record and the best combo are the score block's (below).
  int64_t bonus_score = 0;
  static constexpr int32_t kStageScoreSlots = 16;
  int64_t stage_scores[kStageScoreSlots] = {};
  int32_t time_words[2] = {};
  int32_t timer_words[2] = {};
  int32_t streak_word = 0;
  int32_t route_mode = 0;  // 4: a survival run
  int32_t route_word = 0;
  // The index of the current battle on the single-player route.
  int32_t route_index = 0;
  // Survival's wins.
  int32_t survival_wins = 0;
  int32_t carried_life = 0;  // survival: life and SP gauge carried into the next battle
  int32_t carried_sp = 0;
  // The match's four result counters, counted at each round's end for its
  // winner and cleared when a match starts: rounds won at full life, won
  // on time or in a double knock-out, won with a special finish (knock-out
  // grade 2) and with an EX special finish (grade 3). The win demo's play
  // points read them.
  int32_t perfect_wins = 0;
  int32_t special_finishes = 0;
  int32_t timeup_wins = 0;
  int32_t ex_special_finishes = 0;
  // Per played round, the battle core's word for it.
  static constexpr int32_t kRoundHistory = 256;
  int32_t round_history[kRoundHistory] = {};
  int32_t history_words[2] = {};
  // The stage times in frames: `current` the stage being fought.
  StageValues stage_time;
  int32_t bonus_tail_words[5] = {};
  // Judges of the GRV gauge this side won. Not in the state image.
  int32_t fervor_count = 0;
  // Fills the last eight bytes: the snapshot copies the record whole over
  // a side's information, so it must have no tail padding that the rest of
  // the information could be laid out in.
  int32_t tail_fill = 0;
};

// The team part of a side's battle information: the battle's part
// (CBtlPcInfoState) and what the menus, the select screens and the match
// records keep with the side between battles.
struct CBtlPcInfo : CBtlPcInfoState {
  int32_t counters[2] = {0, 0};
  int32_t member_flags[3] = {1, 1, 1};
  int32_t spare = 0;
  // Win records shown in the side texts and under the gauges: the versus win
  // streak (back to 0 when the side loses a match) and its best, versus
  // matches won, played and drawn, and the consecutive wins of the other
  // modes. Counted when a decided match is taken, never inside a frame
  // (the frames read the copy the match started with, below).
  int32_t vs_streak = 0;
  int32_t vs_best_streak = 0;
  int32_t vs_won = 0;
  int32_t vs_played = 0;  // won and lost; a drawn match counts in vs_drawn alone
  int32_t vs_drawn = 0;
  int32_t mode_streak = 0;
  // The round's total and the match's, which ClearRound folds together.
  int32_t round_total = 0;
  int32_t match_total = 0;
  // What the single-play modes keep of the side's run for the records: time
  // attack's cleared flag and stage times (frames, 0 or less for a stage not
  // fought); survival's wins are `survival_wins`. Score attack's key comes
  // from the score itself (GetScoreSortKey).
  static constexpr int32_t kStageTimeSlots = 39;
  uint8_t time_attack_cleared = 0;
  int32_t stage_times[kStageTimeSlots] = {};
  // Set when a match end of this run beat the character's kept best for the
  // run's mode: the result screen shows the new-record mark by it, since by
  // then the kept best already is the run's own.
  uint8_t run_new_record = 0;
  // The round-end bonus record (life, time, combo, straight victory,
  // perfect, finish) and the best combo the side has shown (hits and
  // damage): the score block of the state image carries them.
  int32_t round_bonus[6] = {};
  int32_t best_combo_hits = 0;
  int32_t best_combo_damage = 0;
  // Chosen before the battle and kept through it: the side's rapid-beat
  // setting (0 to 3) and the arcade route its player is on, with the boss
  // word of each stage (current -1: no stage). The select screens and the
  // story route fill them; a battle started without them has setting 0 and
  // no route.
  int32_t rapid_beat = 0;
  struct RouteStage {
    int32_t boss = 0;
    int32_t chara = -1;  // the character fought there (-1: not named)
  };
  struct ArcadeRoute {
    int32_t current = -1;
    int32_t active = 0;
    std::vector<RouteStage> stages;
  };
  ArcadeRoute route;

  // The single-player route read from the character's battle table (the
  // current battle on it is `route_index`).
  CBtlStageTable stage_route;
  // Shots at a streak: attempts, successes, the current streak, the longest.
  int32_t streak_attempts = 0;
  int32_t streak_successes = 0;
  int32_t streak = 0;
  int32_t streak_longest = 0;
  // A count against its best, and the value recorded with the best.
  int32_t best_counter = 0;
  int32_t best_count = 0;
  int32_t best_value = 0;
  // The versus records as the match found them, kept as it is set up: what
  // the battle's frames show of them (the plates under the gauges). The
  // take counts the match into the records outside any frame, and a frame
  // stepped again after the take must show what it showed the first time.
  struct MatchStartRecords {
    int32_t vs_streak = 0;
    int32_t vs_won = 0;
    int32_t vs_played = 0;
    int32_t vs_drawn = 0;
  };
  MatchStartRecords at_match_start;
  void KeepRecordsAtMatchStart();
  // Matches the side won in the current run of matches; a new match keeps
  // it unless asked (ResetMatch).
  int32_t win_count = 0;
  // What the arcade menu leaves with the side: the single-play kind it made
  // current, whether the route's opening talk has been shown, and the
  // stage of the timed training (the picked opponent's home stage).
  int32_t single_play_kind = -1;
  int32_t opening_talk_done = 0;
  int32_t training_stage = 0;

  int32_t reset_word_2 = 0;
  // The run's time so far, the stage being fought included (the stage
  // ends fold it into the total): the clear time the time attack's play
  // points are paid by. Within 0..the largest 32-bit value.
  int32_t ClearTime() const;
  // The image keeps all of it but the frames left and the active word.
  SideTimer timer;
  // Survival: the opponents beaten so far, in order.
  static constexpr int32_t kSurvivalOpponents = 1000;
  std::vector<int32_t> survival_opponents;
  void ClearMatchCounters() { perfect_wins = special_finishes = timeup_wins = ex_special_finishes = 0; }
  // The play points the side's game has earned at its match ends (the win
  // demo's grants), from the character's choice on (Reset). Only the win
  // demo writes it, between battles, so it is no part of the state image.
  int64_t game_points = 0;
  void AddGamePoints(int32_t points) { game_points += points; }

  // The side's block of the battle state image (1,496 bytes, big-endian).
  static constexpr int32_t kImageSize = 1496;
  int32_t SaveState(uint8_t* out) const;
  int32_t LoadState(const uint8_t* in);
  // End of a stage: the stage score joins the total (and the stage-score list
  // below position 16); unless `keep`, the stage time is stored at the route
  // position (or a survival win is counted) and joins the total stage time,
  // and the route moves on. The stage time is cleared either way.
  void AddRoundTime(int32_t keep);

  // Adds the round's total into the match total and clears the round.
  void ClearRound();
  // The score as the boards and the head-up display order it: the run's
  // score (total and the stage's bonus score, within 0..999,999,999) times
  // 100; the hundredths are a tie value the side does not keep, 0.
  int64_t GetScoreSortKey() const;
  // Empties the route (loaded flag, count and current index 0).
  void ClearMatchRecord();
  // A new match: the route emptied, the round cleared and the round's and
  // the match's totals 0; with `clear_wins` the run's win count too.
  void ResetMatch(int32_t clear_wins);
  // Between two matches of a run: the counters, the round, the score and
  // round histories and the totals 0; the character and the route stay.
  void ClearForNextMatch();
  // Loads the route of a route kind (the mode kinds of game_mode_query.h);
  // true when one was loaded. Kind 3 is the one-entry default route; the
  // other kinds come from the character's battle table
  // ("./BattleRes/BattleTable/battle_table_<name>.txt"), which loads nothing
  // when it is missing, does not compile or lacks the kind's table. No
  // character (chara_no below 0): false.
  bool LoadRoute(int32_t kind);
  // The route after a win (kind 2), a loss (kind 1) or for the running mode
  // (kind 6 or 7 under the arcade variant flags, else 0); the one-entry
  // default route when that kind loads nothing.
  void RouteForWin();
  void RouteForLoss();
  void SetResultByMode();
  // The routes the arcade menu builds: the running mode's (as
  // SetResultByMode), score attack's (kind 1) and time attack's (kind 2);
  // each the one-entry default route when its table does not load. A new
  // run of the mode's route has not told its opening talk yet.
  void BuildModeRoute() {
    opening_talk_done = 0;
    SetResultByMode();
  }
  void BuildScoreAttackRoute() { RouteForLoss(); }
  void BuildTimeAttackRoute() { RouteForWin(); }
  // Clears the route; with a character set, the one-entry default route.
  void DefaultRoute();
  void RotateRoute(int32_t start) { stage_route.Rotate(start); }
  // True with no route loaded or on its last entry.
  bool IsLastEntry() const;
  int32_t AddToTotal(int32_t amount) { return match_total += amount; }
  // Counts an attempt; a hit extends the streak, a miss ends it. Returns the
  // streak.
  int32_t CountStreak(bool hit);
  void ClearStreaks() { streak_attempts = streak_successes = streak = streak_longest = 0; }
  // Counts one more; a count that reaches the best so far becomes the best,
  // recorded with `value` (the character number for a negative value).
  void CountBest(int32_t value);
  // The side's battle information back to no character and no totals (with
  // `full` also anything attached to the side; nothing is attached yet). The
  // win records stay: they are the profile's, not the match's.
  void Reset(int32_t full);
};
// The boss word of the side's current arcade route stage; 0 without one.
int32_t BtlPcInfo_GetRouteBoss(int32_t side);

// The per-player position table: rows of twelve words by player number.
// Row 0 is the facing tie-break order (the lower entry takes the left when
// two fighters stand at the same x); it starts as the slot order with every
// battle and round, and a throw release may swap two fighters' entries.
// Other rows read 0. Row 0 is battle state: its image is twelve big-endian
// words (48 bytes); a load refuses entries outside 0..11.
inline constexpr int32_t kBtlPositionRows = 1;
inline constexpr int32_t kBtlPositionOrderImageSize = 48;
void Btl_ResetPositionOrder();
// Exchanges the row 0 entries of two player numbers (0..11; others: nothing).
void Btl_SwapPositionOrder(int32_t a, int32_t b);
int32_t Btl_PositionOrder_Save(uint8_t* out);
// 48, or 0 with nothing changed for an entry outside 0..11.
int32_t Btl_PositionOrder_Load(const uint8_t* in);

// Per side, what the story route and the VS screen set for the coming battle:
// the input word the side plays with and its data variant (a non-zero flag
// loads the variant's files: kind 9 with the variant number).
struct BtlPlayerSettings {
  int32_t input = 0;
  int32_t variant_flag = 0;
  int32_t variant_number = 0;
};

// What a battle carries from one match to the next: the two sides' team
// records (their picks, routes, streaks and scores), the settings each side
// plays the coming battle with, the choices made for it before it starts,
// and the names the sides are shown with. The screens that set a match up
// write them, and the ones after a match read them back, through this part
// of the record, which the shell hands them; nobody above the battle
// reaches the rest of the record that way. The battle's own frames keep
// them as the rest of its record.
struct BtlCarriedRecords {
  battle::CBtlPcInfo BtlPcInfo[2];
  battle::BtlPlayerSettings BtlPlayerSettings[2];
  battle::BtlChoices BtlChoices;
  battle::BtlSideNames BtlSideNames;
};

// The battle settings record (CBtlSetting) is core/battle_setting.h; a
// battle reaches its own through BtlSetting() (battle/records/record_words.h).

struct BattleSetupGlobals {
  int32_t state_words[17] = {};
  int32_t round_flow_word = 0;
  int32_t blackout_flag = 0;
  int32_t stage_bg_id[2] = {-1, -1};
  int32_t stage_bg_word = 0;
  int32_t match_flag = 0;
  int32_t match_word = 0;
  uint8_t match_byte = 0;
  uint8_t match_byte_2 = 0;
};

// Both sides: round cleared, counters 0, members 0, 1, 2, member flags 1;
// a side whose character is in use in the table takes the entry's tag (a
// tag pair gets members side, side + 2, 0). A character number that names
// no entry in use leaves the tag flag as it was.
void ResetBattleCharaSlots();
// The settings' leading words, the state words, the result record and the
// stage-background words; the black-out flag set.
void ResetBattleGlobals();
// Every effect killed, both sides' information reset, ResetBattleGlobals, the
// match words and the network wait statistics cleared. The caller frees the
// object numbers of every kind and the cached character pictures.
void ResetBattleForNewMatch();

}  // namespace battle

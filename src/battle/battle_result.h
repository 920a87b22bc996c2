// Public header of src/battle (namespace battle).
// The round-result record: how the round finished, who won, what the match
// result is, and where the finish sequence (battle/battle_finish.h) is. One
// global record, reset with the battle and at every new round, and one block
// of the battle state image (176 bytes, big-endian words; the banner scale's
// float is copied as it lies in memory, little-endian): a rollback, a replay
// or a training slot resumes a finish sequence exactly.
//
// Also the finish sequence's screen fade and rating banner, its skip check,
// and the match-result display phase (not in the image: a match is recorded
// once, whatever is reloaded afterwards).
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BattleState;

// Finish kinds.
inline constexpr int32_t kFinishNone = 0;
inline constexpr int32_t kFinishKo = 1;
inline constexpr int32_t kFinishTimeUp = 2;
inline constexpr int32_t kFinishDoubleKo = 3;
inline constexpr int32_t kFinishFlagged = 4;
// Result codes.
inline constexpr int32_t kResultGoesOn = 0;
inline constexpr int32_t kResultNoDecision = 1;
inline constexpr int32_t kResultSessionEnd = 2;
inline constexpr int32_t kResultMainLost = 3;
inline constexpr int32_t kResultRouteComplete = 100;
// Next actions handed to the game-mode flow.
inline constexpr int32_t kNextRound = 0;
inline constexpr int32_t kNextMatchOver = 1;
inline constexpr int32_t kNextMatchOverNoWinner = 2;
inline constexpr int32_t kNextReentry = 255;

inline constexpr int32_t kBtlResultImageSize = 176;

struct BtlResultRecord {
  int32_t finish_kind = 0;
  int32_t ko_grade = 0;        // largest KO type of the knocked-out fighters
  int32_t winner = -1;         // the winning side; -1: nobody won the round
  int32_t winner_chara = 0;
  int32_t loser_chara = 0;
  int32_t main_lost = 0;       // a round ended without the main side winning
  int32_t perfect = 0;         // the winner ended at full life
  int32_t winner_life_percent = 0;
  int32_t result_flag = 0;     // the round decided the match
  int32_t result_code = 0;
  int32_t finish_state = 0;    // 0: fighting (see battle_finish.h)
  int32_t frames_since_finish = 0;
  int32_t entry_flag = 0;
  int32_t once_flag = 0;
  int32_t wait = 0;
  int32_t frames_after_wait = 0;
  int32_t frames_in_finish = 0;
  int32_t arcade_event = 0;
  int32_t skip_flag = 0;
  int32_t no_skip = 0;
  int32_t fade_done = 0;
  int32_t fade_active = -1;
  int32_t fade_frame = 0;
  int32_t fade_length = 0;
  uint32_t fade_colour = 0;
  int32_t fade_alpha = 0;
  int32_t winner_override = -1;
  int32_t override_count = 0;
  int32_t gauge_freeze = 0;     // 255 from a finish on: gauges gain nothing
  int32_t confirm_counter = 0;  // steps a finish condition has held (0..5, 6 triggered)
  int32_t next_action = 0;
  int32_t side_wins[2] = {0, 0};
  int32_t side_reserved[2] = {0, 0};
  int32_t chara[2] = {0, 0};    // each side's character number
  int32_t side_flag[2] = {0, 0};  // the side's main fighter is the computer's
  int32_t banner_state = 0;     // 0 idle, 1 grow, 10 hold, 11 count, 20 hold, 999 done
  int32_t banner_frame = 0;
  int32_t banner_total = 0;
  float banner_scale = 0.0f;
  int32_t banner_value = 0;     // 0..1000
  // Not in the image.
  int32_t finish_count = 0;     // rounds finished in this battle
  // What the records of the single-play modes read (save/play_records.h):
  // whether each side is a player's, the stages of the route and the stage
  // each side reached.
  uint8_t in_use[2] = {0, 0};
  int32_t stage_count = 0;
  int32_t stage_value[2] = {0, 0};
};
// The record of `battle`; the form without one reads the battle being run.
BtlResultRecord& BtlResult_Get(BattleState& battle);
const BtlResultRecord& BtlResult_Get(const BattleState& battle);
BtlResultRecord& BtlResult_Get();
// Every field to its reset value (and the battle's finish words with it).
void BtlResult_Reset();
// The reset, and the match-result display phase back to 0.
void BtlResult_ResetAll();
int32_t BtlResult_SaveState(uint8_t* out);       // 176
int32_t BtlResult_LoadState(const uint8_t* in);  // 176
void BtlResult_SetWait(int32_t frames);
// A knock-out runs: the finish state has moved on, or a finish condition has
// begun to hold (the round is being decided from its first step).
bool BtlResult_KnockOutRuns();

// The match-result display phase: 0 idle, 1 a decided match waits to be
// recorded, 2 recorded.
int32_t BtlRound_GetDisplayPhase();
void BtlRound_SetDisplayPhase(int32_t phase);

// The finish states 200 to 255 that close the sequence (200, 209, 253, 254,
// 255): a pause is refused in them. `offset` is the state - 200.
bool BtlFinish_IsClosingState(int32_t offset);
// The 56-entry flag table of the finish states 200 to 255 that the pause
// rule reads (position = state - 200): 0 where the entry is 1 (a closing
// state: no pause), else 1; a position outside the table reads 1.
int32_t CharaFlagTable_IsNotOne(int32_t position);
inline constexpr int32_t kFinishFlagStateFirst = 200;
inline constexpr int32_t kFinishFlagStateLast = 255;

// The skip check: a set skip flag stays; nothing is skipped while the
// no-skip flag is set, once a versus session ended, or in the lesson modes;
// otherwise a player who pushed A, B, C or D sets it. Returns the flag.
int32_t BtlResult_CheckSkip();
bool BtlResult_IsSkipBlocked();

// The fade over the whole screen that ends a round: length in frames to full
// cover, colour's low 24 bits.
void BtlFade_Start(int32_t frames, uint32_t colour);
// One frame of the fade; 1 while one is active.
int32_t BtlFade_Step();
bool BtlFade_IsDone();
int32_t BtlFade_GetFrame();

// The rating banner of an online ranked match.
void BtlBanner_Start();
void BtlBanner_Clear();
// 1 while the banner runs.
int32_t BtlBanner_Step();

}  // namespace battle

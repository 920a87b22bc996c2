// Public header of src/battle (namespace battle).
// The round flow as the battle step sees it: the round state, the screen
// flash, the per-frame round update and the round set-up.
//
// The round set-up starts the round (round state 1), its timer and its match
// points, and puts every fighter into its entrance move. The round update
// counts the round timer, runs the finish sequence (battle/battle_finish.h)
// and records a decided match once. When the finish sequence hands over the
// next round, the battle creates itself again (BtlProc_Create), which sets up
// the next round of the same match: the fighters rebuilt at their places,
// the win marks and scores kept.
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle {

struct CHARA_DATA;

struct BtlRoundFlow {
  // Nonzero while a round runs: the mode flow, the hit passes and the
  // character update run only then.
  int32_t round_state = 0;
  // The screen flash: alpha 0..255 while it shows (-1 none) and its colour
  // (low 24 bits).
  int32_t flash_alpha = -1;
  uint32_t flash_color = 0;
};

// The round flow's step; `running` is 1 when the round runs this frame (round
// state set, battle not held, no slow-motion tick).
void BtlRound_Update(int32_t running);
// Records a decided match once (offline versus records; display phase 1 to
// 2), on the first step at least 18 frames after its finish when called from
// the round update. 1 when it recorded.
int32_t BtlMatch_UpdateFinish(int32_t from_round_update);
// What the match changed of each side's rating, as the online result gave
// it, and what the end of the match shows of it: points for the side's
// character, the change, the three words cleared with it, and the shown
// change and points that count up while the finish sequence runs.
struct BtlSideRating {
  int32_t points = 0;
  // From the side's profile, filled with the points before a battle: its
  // rating of its best character (a ranked result's reference when it
  // wins) and whether it is a guest (rated as 0, and it loses nothing).
  int32_t best_points = 0;
  uint8_t guest = 0;
  int32_t delta = 0;
  int32_t word2 = 0;
  int32_t word3 = -1;
  int32_t word4 = 0;
  int32_t word5 = 0;
  int32_t shown_delta = 0;
  int32_t shown_points = 0;
};
// Both sides: change 0, second word 0, third -1, fourth and fifth 0.
void BtlRound_ClearRatingWords();
// The rank points a match won by `winner` moves (core/rank_points.h): each
// side's points become the new rating and its change the difference; a
// guest counts as 0 points. Nothing without a winner.
void BtlRound_ComputeRankPoints(int32_t winner);
// The shown change and points `frames_in_finish` frames into the finish:
// 0 before frame 150; from there, once the match is recorded (display phase
// 2), full x (t - 150) / 120 until 120 frames later, then full.
void BtlRound_AnimateRatingDisplay();
// The matchup table's weight of a won match: the round wins' difference
// within 1..10.
int32_t BtlRound_MatchupWeight(int32_t winner_rounds, int32_t loser_rounds);

// The last match of each side as the network menu shows it: when it was
// played ("%04d%02d%02d%02d%02d%02d", local time), how it went (0 won, 1 lost,
// 2 drawn), the side's points for its character and its opponent's (-1 when
// the opponent word is -1).
struct BtlLastMatch {
  char date[16] = {};
  int32_t result = 0;
  int32_t own_points = 0;
  int32_t opponent_points = 0;
  int32_t opponent_word = 0;
};
// The local time the last-match records are stamped with: year, month, day,
// hour, minute, second. Reads the wall clock unless a test has set it; it
// never reaches the battle's state.
void BtlRound_SetLastMatchClock(const int32_t* fields);
// Writes that local time into a record's date text as "%04d%02d%02d%02d%02d%02d"
// (at most size - 1 characters); a time that does not make exactly 14
// characters leaves the text empty instead of a misleading date.
void StampLocalDateTime(char* date, size_t size);
// Fills both records: result 2 without a winner (`winner` not 0 or 1), else
// 0 for the winner and 1 for the other; the points from the rating record.
void BtlRound_WriteLastMatch(int32_t char0, int32_t char1, int32_t winner);

// The main side's arcade result record of the running single-play kind:
// score attack, time attack and survival ask for theirs (kind 0, 1 and 2);
// other kinds nothing. Returns the kind asked for, -1 when none. The
// records live in the players' profiles above the battle: the request waits
// in the decided match's hand-over below.
int32_t BtlRound_ComputeModeRecord();

// What the battle leaves for the records above it (the match flow,
// match/match_record.h, takes it after the battle step): the rounds that
// ended since the last take, and the decided match the round update
// recorded, with what the match's end asked of the players' records at the
// moment it was recorded (the main side and the single-play kind change
// right after).
//
// A rollback steps frames again, and an online battle steps frames it later
// takes back: so the battle only counts round ends and decided matches in
// its state image (the round ledger below, with the match-result display
// phase), and everything the end of a round or match changes outside the
// image (the save data's wins, the profiles' matchups and grade points, the
// sides' versus counts and ratings, the credit service) is done by the take,
// once per counted end, when the frame it happened in is final: at once
// without a session and under the self-test, online once every input up to
// that frame is confirmed. The hand-over's data are those of the latest
// simulation of the match's end.
struct BtlMatchHandOver {
  int32_t winner = -1;  // -1 without a winner
  int32_t chara[2] = {-1, -1};
  int32_t round_wins[2] = {0, 0};
  // The arcade result record asked for: side and kind (-1 none).
  int32_t mode_record_side = 0;
  int32_t mode_record_kind = -1;
  // 1 when the match ended in the battle's first finish.
  int32_t first_finish = 0;
  int32_t game_mode = 0;
  int32_t versus_challenge = 0;
  int32_t online = 0;
  // An online ranked match: the players count their matches against each
  // other's characters and their ratings moved.
  int32_t ranked = 0;
  // A room's player match (online match kind 2), with what the room's
  // result record keeps of it: both sides' colours, the stage and the music.
  int32_t player_match = 0;
  int32_t colour[2] = {0, 0};
  int32_t stage = -1;
  int32_t music = -1;
  // How the match ended, for the credit service's hand-back: the finish
  // kind of the last round, the result code, the single-play kind at the
  // finish and the main side after the match (a challenger who won it
  // took it over).
  int32_t finish_kind = 0;
  int32_t result_code = 0;
  int32_t single_play_kind = -1;
  int32_t main_side = 0;
  // What the take's bookkeeping reads of the finish: the main side before
  // a winning challenger took it over, and the winner's character of the
  // finish (-1: the side's own).
  int32_t main_side_before = 0;
  int32_t winner_chara = -1;
};
// The number of rounds that ended since the last take, once the last of
// them is final (0 until then).
int32_t BtlRound_TakeRoundEnds();
// The decided match not yet taken, once its frame is final: true once per
// recorded match. The take also does the match end's bookkeeping outside
// the state image: the rank points and shown ratings, a versus session's
// streaks and last-match records, the offline versus counts and the wait
// statistics, and the timed training's win bonus.
bool BtlMatch_TakeHandOver(BtlMatchHandOver* out);
// Both back to nothing waiting, for a test that starts from a clean slate
// (the frame takes whatever waits after every battle step).
void BtlMatch_ClearHandOver();

// The round ledger of the state image: rounds ended and matches decided in
// this battle, the battle runs since the last of each, the match-result
// display phase and the round result's finish count (24 bytes, big-endian).
// A new battle (not the next round of a match) starts it again, and the
// takes with it; BtlProc_Run ages it once per updating run, the unit the
// rollback session counts frames in.
inline constexpr int32_t kBtlRoundLedgerImageSize = 24;
int32_t BtlRoundLedger_Save(uint8_t* block);
int32_t BtlRoundLedger_Load(const uint8_t* block);
void BtlRound_ResetLedger();
void BtlRound_AgeLedger();

// In single-play kind 1 a won match adds the side-timer setting's win bonus
// to the main side's side timer (side_timer.h).
void SideTimer_AddWinBonus();
// The next round of a match: every effect object gone, each side's active
// fighter rebuilt (full life, gauge kept); the start set-up that follows
// puts it at its start position.
void BtlRound_SetUpNextRound();
// Round set-up: the side blocks and the timer of the round, then every
// existing fighter's entrance move; the round state becomes 1. The stage
// music's round hook follows it (BtlStart_InitRound).
void Btl_InitRound();
// A survival run's battle starts the main side's fighter from what it kept
// of the battle it won (battle_finish.h): its life and its SP gauge. The
// carried values are used up. Called by the start set-up (BtlStart_Setup).
void BtlRound_ApplySurvivalCarryOver();
// Whether a knock-out has been registered in this round (commands marked
// "failedko" are not taken then): a fighter's KO type is set.
bool BtlRound_IsKoRegistered();

// The knock-out test after damage (hit resolution, ForceKO): 2 when the
// object's fighter is already knocked out, 0 while its life is 0 or more;
// otherwise the character script's "KoCheck" runs, the pending move request
// is dropped and life becomes 0: 100 when the script asked for a forced
// knock-out (answered 100), else 1.
// With `queue` (the hit resolution's check) the knocked-out fighter's cry
// is queued for the step's standard-call pass (Chara_QueueStdCall9,
// battle/std_call.h).
int32_t Chara_RunKoCheck(CHARA_DATA* object, int32_t queue);

// The round flow's part of the battle state image: round state, flash alpha
// and colour, big-endian (12 bytes).
int32_t BtlRoundFlow_Save(uint8_t* block);
int32_t BtlRoundFlow_Load(const uint8_t* block);

// The round ledger (in the state image) and what the takes have taken of
// it (not in it: a rollback does not give back what the records above
// the battle already hold).
struct RoundLedger {
  int32_t round_ends = 0;
  int32_t round_end_age = 0;
  int32_t matches = 0;
  int32_t match_age = 0;
};

}  // namespace battle

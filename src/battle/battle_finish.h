// Public header of src/battle (namespace battle).
// The round finish sequence: once per advancing battle step the round update
// calls BtlFinish_Update. While the round is fought it watches for its end
// (a knock-out, a double knock-out, the round timer running out, a fighter
// whose script finished the round); a finish holds for six steps before it
// counts, so a knock-out undone within five steps never ends the round. Then
// it drives the finish: the KO announcement and its sound, the wait for the
// fighters to come to rest, the winners' result motions, win marks and
// score bonuses, the winner announcement, the fade, and the hand-over to the
// game-mode flow (the next round, or the end of the match).
//
// Its whole state is the round-result record (battle/battle_result.h), part
// of the battle state image.
//
// Finish states:
//   0   fighting: watch for the end of the round
//   199 wait for the KO announcement and for the fighters to come to rest
//   2   the winners' result motions
//   201 win marks' display, survival carry-over, score bonuses, the winner
//   203 arcade stage-result rows
//   204 lesson end (tutorial modes), 205 hand it over, 206 idle,
//   207 all lessons cleared
//   208 decide how the battle goes on
//   209 fade to black
//   210 online ranked match: rating banner
//   253 end of the sequence's own work
//   254 ask the battle scene to set itself up again
//   255 compute the next action; practice-mode resets
//   200 wait for the fade, then hand the next action to the game-mode flow
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

// One step; 1 on the step the round ended (a finish was triggered).
int32_t BtlFinish_Update();

// What the game-mode flow does once the sequence handed over: -1 nothing
// yet; 255 the next round (the battle scene sets itself up again); 0 the
// next round of a replay; 1 the match is over; 2 over without a winner.
int32_t BtlRound_GetRoundEndAction();
void BtlRound_SetRoundEndAction(int32_t action);
// True once the match is over (round-end action 1 or 2).
bool BtlRound_IsMatchOver();
// A lesson's end handed to the game-mode flow (state 205): the main side,
// 1 when it is not side 0. Taking it answers it once (-1: none waits).
int32_t BtlRound_TakeLessonEndRequest();

// A side's main fighter's survival carry-over: life after the round's
// bonuses (seconds left, at most 100, -1 without a limit) and its KO grade.
int32_t BtlFinish_SurvivalLife(int32_t life, int32_t life_max, int32_t seconds, int32_t ko_grade);

}  // namespace battle

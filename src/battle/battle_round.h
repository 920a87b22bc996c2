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

#include <cstdint>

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
extern BtlRoundFlow g_BtlRoundFlow;

// The round flow's step; `running` is 1 when the round runs this frame (round
// state set, battle not held, no slow-motion tick).
void BtlRound_Update(int32_t running);
// Records a decided match once (offline versus records; display phase 1 to
// 2), on the first step at least 18 frames after its finish when called from
// the round update. 1 when it recorded.
int32_t BtlMatch_UpdateFinish(int32_t from_round_update);
// In single-play kind 1 a won match adds the side-timer setting's win bonus
// to the main side's side timer (side_timer.h).
void SideTimer_AddWinBonus();
// The next round of a match: every effect object gone, each side's active
// fighter rebuilt (full life, gauge kept) at its starting place.
void BtlRound_SetUpNextRound();
// Where a round puts the fighters: this far left and right of the centre.
inline constexpr int32_t kRoundStartOffset = 160 * 128;
// Round set-up for the first round: the stage music's round hook, then every
// existing fighter's entrance move; the round state becomes 1.
void Btl_InitRound();
// Whether a knock-out has been registered in this round (commands marked
// "failedko" are not taken then): a fighter's KO type is set.
bool BtlRound_IsKoRegistered();

// The knock-out test after damage (hit resolution, ForceKO): 2 when the
// object's fighter is already knocked out, 0 while its life is 0 or more;
// otherwise the character script's "KoCheck" runs, the pending move request
// is dropped and life becomes 0: 100 when the script asked for a forced
// knock-out (answered 100), else 1.
int32_t Chara_RunKoCheck(CHARA_DATA* object, int32_t queue);

// The round flow's part of the battle state image: round state, flash alpha
// and colour, big-endian (12 bytes).
int32_t BtlRoundFlow_Save(uint8_t* block);
int32_t BtlRoundFlow_Load(const uint8_t* block);

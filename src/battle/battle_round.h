// The round flow as the battle step sees it: the round state, the screen
// flash, the per-frame round update and the round set-up.
//
// So far the least a battle needs to run: the round set-up starts the round
// (round state 1) and puts every fighter into its entrance move; the round
// update does nothing (no KO, no timer, no round calls) until the round flow
// lands.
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
// Round set-up for the first round: the stage music's round hook, then every
// existing fighter's entrance move; the round state becomes 1.
void Btl_InitRound();
// Whether a knock-out has been registered in this round (commands marked
// "failedko" are not taken then). No knock-out is registered until the
// round flow's knock-out lands.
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

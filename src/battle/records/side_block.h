// Public header of src/battle/records (namespace battle).
// The per-side battle block: what the battle keeps per side beside the side's
// fighters: the side's battle-time counter and its guard record. (The side's
// combo record is its combo display's, battle/hits/combo_disp.h.)
#pragma once

#include <cstdint>

#include "battle/base/guard_record.h"

namespace battle {

struct BtlRecordsState;

struct BtlSideBlock {
  // Frames the side has been in a free-running battle (counted for the local
  // side in single play).
  uint32_t battle_time = 0;
  // How worn the side's guard is; the hit resolution fills it, the
  // character update lets it fall off.
  BtlGuardRec guard;
};

// Both sides' battle-time counters, then both guard records, big-endian.
inline constexpr int32_t kBtlSideBlockBytes = 48;
int32_t BtlSideBlock_Save(BtlRecordsState& records, uint8_t* block);
int32_t BtlSideBlock_Load(BtlRecordsState& records, const uint8_t* block);
// A new round: both guard records back to their first values.
void BtlSideBlock_InitRound(BtlRecordsState& records);

// What the side's character scripts keep for the whole battle: 256 script
// variables (the scripts' SP words) and the skill counters the moves raise
// for the side's records. A new battle clears them; the next round of the
// same match keeps them, so a script can carry a state from round to round.
struct BtlSideVars {
  static constexpr int32_t kValues = 256;
  static constexpr int32_t kSkillCounters = 17;
  int32_t values[kValues] = {};
  int32_t skill_counts[kSkillCounters] = {};
};

// Side 0's values and skill counters, then side 1's, big-endian words.
inline constexpr int32_t kBtlSideVarsBytes = 2 * (BtlSideVars::kValues + BtlSideVars::kSkillCounters) * 4;
int32_t BtlSideVars_Save(BtlRecordsState& records, uint8_t* block);
int32_t BtlSideVars_Load(BtlRecordsState& records, const uint8_t* block);
void BtlSideVars_Reset(BtlRecordsState& records);

}  // namespace battle

// The per-side battle block: what the battle keeps per side beside the side's
// fighters: the side's battle-time counter and its combo record.
#pragma once

#include <cstdint>

struct BtlSideBlock {
  // Frames the side has been in a free-running battle (counted for the local
  // side in single play).
  uint32_t battle_time = 0;
};
extern BtlSideBlock g_BtlSideBlock[2];

// Both sides' battle-time counters, then both sides' combo records
// (battle/combo_state.h), big-endian.
inline constexpr int32_t kBtlSideBlockImageSize = 8 + 2 * 13 * 4;
int32_t BtlSideBlock_Save(uint8_t* block);
int32_t BtlSideBlock_Load(const uint8_t* block);

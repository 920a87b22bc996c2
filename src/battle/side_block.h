// The per-side battle block: what the battle keeps per side beside the side's
// fighters. So far the side's battle-time counter.
#pragma once

#include <cstdint>

struct BtlSideBlock {
  // Frames the side has been in a free-running battle (counted for the local
  // side in single play).
  uint32_t battle_time = 0;
};
extern BtlSideBlock g_BtlSideBlock[2];

// Both sides' battle-time counters, big-endian (8 bytes).
int32_t BtlSideBlock_Save(uint8_t* block);
int32_t BtlSideBlock_Load(const uint8_t* block);

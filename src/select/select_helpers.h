// Small helpers the selection screens and the fighter loaders share: the
// character table's entries, select grid and two-body pairs, the select
// screen's fade ramp and a slot's custom colour row.
#pragma once

#include <cstdint>

#include "battle/battle_setup.h"
#include "chardata/palette_set.h"

namespace selection {

// Entry i when it is inside the table and valid, else null.
const battle::CBtlCharaTable::Entry* BtlCharaTbl_GetEntry(const battle::CBtlCharaTable* table, int32_t i);
// The character in grid cell `cell` (row cell / columns, column cell mod
// columns); -1 for a grid of no columns or a cell outside it.
int32_t BtlCharaTbl_GetGridChara(const battle::CBtlCharaTable* table, int32_t cell);
int32_t BtlCharaTbl_GetGridCharaAt(const battle::CBtlCharaTable* table, int32_t column, int32_t row);
// True for a valid two-body character (pair flag set, pair kind 1), with its
// two bodies in out; otherwise false with out[0] = chara.
bool BtlCharaTbl_GetPairBodies(int32_t chara, int32_t out[2]);
// The folder name of a valid entry, else null.
const char* CharaTable_GetName(int32_t chara);
// The name a player reads: the display name of a valid entry, its folder
// name when it has none, else null.
const char* CharaTable_GetShownName(int32_t chara);

// The select screen's fade-in: with m = min(max, 255), m x step / length
// (capped at m) while 0 <= step < length, and fully opaque (255) otherwise,
// also past the end of a ramp whose max was below 255.
int32_t SelectFade(int32_t step, int32_t length, int32_t max);

// The eight colour values a slot's palettes are built from. A plain colour
// (0-41 of one of the 64 characters the custom colour table covers) is all
// eight `color`; a custom colour 42 + k is row k of the character in
// `table` (64 characters x 8 slots x 8 bytes; null when the owner's profile
// is not loaded): all zero past the table, for slot 8 and above, or without a
// table. `chara` is the picked character (the two-body pick for its bodies).
inline constexpr int32_t kCustomColorCharas = 64;
inline constexpr int32_t kCustomColorSlots = 8;
inline constexpr int32_t kFirstCustomColor = 42;
void BuildCustomColorRow(int32_t chara, int32_t color, const uint8_t* table, int32_t out[8]);
// The two halves of that rule. A plain colour: all eight `color` when chara
// is below 64 and color at most 41, else false with out zeroed.
bool FillPaletteRowIndex(int32_t chara, int32_t color, int32_t out[8]);
// The custom half is the palette builder's `GetCustomColorEntry`
// (chardata/palette_set.h).

}  // namespace selection

// src/menus (namespace menus): the fight record texts of the end-of-match
// menu: a side's record line ("VS_FIGHT_RECORD", its wins and its losses,
// each with its unit word) and its win ratio ("66%  (2/3)"). They draw with
// the current bitmap font at 100 % and take their words from the system
// texts by key; a missing table gives empty words.
//
// The wins block of a record line ends at a place that depends only on the
// widest count drawn last (the record column), so that the two sides'
// columns line up whatever their own counts. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace menus {

// The system text of a key ("" when the key or the table is missing).
const char* VsText(const char* key);

// n below 1,000,000, else 999,999.
uint32_t VsRecord_ClampCount(uint32_t n);
// Width of "%u" of the clamped n.
int32_t VsRecord_NumberWidth(uint32_t n);
// Width of the number, 8 pixels and "VS_WIN_SHORT" (or "VS_LOSE_SHORT").
int32_t VsRecord_WinsWidth(uint32_t n);
int32_t VsRecord_LossesWidth(uint32_t n);
// "%d" of n at (x, y), then the unit word 8 pixels after the drawn number;
// answers the total width.
int32_t VsRecord_DrawWins(int32_t x, int32_t y, int32_t n, uint32_t colour, int32_t priority);
int32_t VsRecord_DrawLosses(int32_t x, int32_t y, int32_t n, uint32_t colour, int32_t priority);

// Where a record line puts its two blocks.
struct VsRecordLineLayout {
  int32_t wins_x = 0;
  int32_t losses_x = 0;
};
// The layout of a record line at x, `width` wide (counts capped at 9999,
// the record column set to the wider); no drawing.
VsRecordLineLayout VsRecord_LayoutLine(int32_t x, int32_t width, int32_t wins, int32_t losses);
// The label at (x, y) and both blocks as laid out; the variant without the
// label draws only the blocks.
void VsRecord_DrawLine(int32_t x, int32_t y, int32_t width, int32_t wins, int32_t losses, uint32_t colour,
                       int32_t priority);
void VsRecord_DrawBlocks(int32_t x, int32_t y, int32_t width, int32_t wins, int32_t losses, uint32_t colour,
                         int32_t priority);
// The record column width: max(a, b).
void VsRecord_SetColumn(int32_t a, int32_t b);
int32_t VsRecord_Column();

// The win ratio in percent: (wins x 10000 / total) / 100 in unsigned
// 64-bit arithmetic, 0 for no games.
uint64_t VsRecord_RatioPercent(uint32_t total, uint32_t wins);
// "%lu" of the percentage into out (size bytes).
void VsRecord_FormatRatio(char* out, size_t size, uint32_t total, uint32_t wins);
// Where the ratio's three parts go: the number, the percent word, and the
// bracketed counts "(%u/%u)" (each capped at 9999) ending at x + width.
struct VsRecordRatioLayout {
  int32_t number_x = 0;
  int32_t word_x = 0;
  int32_t counts_x = 0;
};
VsRecordRatioLayout VsRecord_LayoutRatio(int32_t x, int32_t width, uint32_t total, uint32_t wins);
void VsRecord_DrawRatio(int32_t x, int32_t y, int32_t width, uint32_t total, uint32_t wins, uint32_t colour,
                        int32_t priority);
// Width of a text, 8 pixels and the percent word.
int32_t VsRecord_RatioWidth(const char* text);

}  // namespace menus

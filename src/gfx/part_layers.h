// Part-pattern layers of character frames: a layer of kind 1 shows a whole
// pattern of the character's part pictures (".pat"). This file holds the
// pieces the part drawer is made of: the cached draw order of a pattern,
// the placement colour and add colour with interpolation towards the next
// frame's placement, the palette tint, and the process-wide draw-hook slots
// the frame fills each frame.
#pragma once

#include <cstdint>

#include "gfx/pat_file.h"

// Number of placements to draw; fills the pattern's cached order (slots
// whose part and page exist, by ascending priority) on first use.
int32_t Mrv6Parts_GetOrder(const CPatData* parts, PatPattern* pattern);

// Placement colour: A's colour, moved towards B's by s = 1 - t (B's when
// t = 0), then multiplied by the layer colour (with the palette tint on the
// 2D path when `tint` and the part's palette byte is non-zero).
uint32_t Mrv6Part_LerpColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerColour,
                             bool tint, uint8_t paletteByte);
// Placement add colour against the layer's add colour.
uint32_t Mrv6Part_AddColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerAdd);
// The tint colour of a palette byte: FF DC (128 + (255 - c) mod 128) (128 + c mod 128).
uint32_t Mrv6Part_TintColour(uint8_t c);

// Hook slots (0 part-blur draw, 1 part-blur begin, 2 part-mask draw,
// 3 part-mask begin), filled by the frame before the lists render.
using Mrv6DrawHook = int32_t (*)(void* argument);
void Mrv6_SetDrawHook(Mrv6DrawHook function, int32_t slot);
// Calls the slot when set; 0 for an empty or unknown slot.
int32_t Mrv6_CallDrawHook(int32_t slot, void* argument);

// Part-pattern layers of character frames: a layer of kind 1 shows a whole
// pattern of the character's part pictures (".pat"). This file holds the
// pieces the part drawer is made of: the cached draw order of a pattern,
// the placement colour and add colour with interpolation towards the next
// frame's placement, the palette tint, and the process-wide draw-hook slots
// the frame fills each frame.
#pragma once

#include <cstdint>

#include "gfx/chara_sprite.h"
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
// The part's cut of its page as the quad's source rectangle, mirrored as
// the placement asks.
void Mrv6Part_SetSourceRect(const PatPart& part, const PatPlacement& placement, Mrv6QuadOut& q);
uint32_t Mrv6Part_AddColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerAdd);
// The tint colour of a palette byte: FF DC (128 + (255 - c) mod 128) (128 + c mod 128).
uint32_t Mrv6Part_TintColour(uint8_t c);

// The process-wide hook slots of the shader registry (0 part-blur draw,
// 1 part-blur begin, 2 part-mask draw, 3 part-mask begin), which the frame
// fills before the lists render. The argument is the layer's priority for
// the draw slots and 0 for the begin slots.
using Mrv6DrawHook = int32_t (*)(int32_t argument);
void Mrv6_SetDrawHook(Mrv6DrawHook function, int32_t slot);
// Calls the slot when set; 0 for an empty or unknown slot.
int32_t Mrv6_CallDrawHook(int32_t slot, int32_t argument);

// The part perspective: a point at depth 0 maps to itself, a part turned
// about X or Y shows perspective as seen by a camera whose view at depth 0
// spans +-640 by +-480 pixels.
const Mrv6Matrix& Mrv6_PartPerspective();
// Placement matrix: zoom, (anchor), rotations Z, X, Y, position; values
// moved towards B by s = 1 - t.
Mrv6Matrix Mrv6Part_Matrix(const PatPlacement& a, const PatPlacement* b, float t);

// Draws part pattern `pattern` of `parts` on the 2D path: image placements
// (rect-set type 1) as quads through the drawer's quad sink, in the cached
// order, with `layer` the layer matrix (already times the draw's 2D matrix).
void Mrv6PartSprite_DrawBlended(const CharaDrawParam& param, const CPatData* parts, int32_t pattern,
                                const Mrv6Matrix& layer, uint32_t layerColour, uint32_t layerAdd, int32_t priority);
// The same on the 3D path: `layer` is the layer matrix times the world;
// each image placement goes out as a 3D quad in the part's own pixel space
// with placement x perspective x layer as its matrix (no palette tint).
void Mrv6PartSprite_DrawBlended3D(const CharaDrawParam& param, const CPatData* parts, int32_t pattern,
                                  const Mrv6Matrix& layer, uint32_t layerColour, uint32_t layerAdd, int32_t priority);

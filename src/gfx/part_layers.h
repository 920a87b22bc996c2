// Public header of src/gfx (namespace gfx).
// Part-pattern layers of character frames: a layer of kind 1 shows a whole
// pattern of the character's part pictures (".pat"): placements of image
// parts and of generated primitives (filled rectangle, ring, donut, sphere,
// cone, made by the part animation's primitive renderers), each moving
// towards the same placement of the next frame's pattern. This file holds
// the part drawer and its pieces: the cached draw order of a pattern, the
// placement colour and add colour, the palette tint, the placement matrix
// and the process-wide draw-hook slots the frame fills each frame.
#pragma once

#include <cstdint>

#include "gfx/chara_sprite.h"
#include "gfx/pat_file.h"

namespace gfx {

// Number of placements to draw; fills the pattern's cached order (slots
// whose part and page exist, by ascending priority) on first use.
int32_t Mrv6Parts_GetOrder(const CPatData* parts, PatPattern* pattern);

// Placement colour: A's colour, moved towards B's by s = 1 - t (B's when
// t = 0), then multiplied by the layer colour (with the palette tint on the
// 2D path when `tint` and the part's palette byte is non-zero).
uint32_t Mrv6Part_LerpColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerColour,
                             bool tint, uint8_t paletteByte);
// The part's cut of its page as the quad's source rectangle, mirrored as
// the placement asks.
void Mrv6Part_SetSourceRect(const PatPart& part, const PatPlacement& placement, Mrv6QuadOut& q);
// Placement add colour against the layer's add colour.
uint32_t Mrv6Part_AddColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerAdd);
// The tint colour of a palette byte: FF DC (128 + (255 - c) mod 128) (128 + c mod 128).
uint32_t Mrv6Part_TintColour(uint8_t c);

// Calls a part effect of the shader registry by its slot (0 part-blur draw,
// 1 part-blur begin, 2 part-mask draw, 3 part-mask begin; gfx/chara_shaders.h).
// The argument is the layer's priority for the draw slots and 0 for the
// begin slots. 0 for an unknown slot.
int32_t Mrv6_CallDrawHook(int32_t slot, int32_t argument);

// The part perspective: a point at depth 0 maps to itself, a part turned
// about X or Y shows perspective as seen by a camera whose view at depth 0
// spans +-640 by +-480 pixels.
const Mrv6Matrix& Mrv6_PartPerspective();
// Placement matrix: zoom, (anchor), rotations Z, X, Y, position; values
// moved towards B by s = 1 - t.
Mrv6Matrix Mrv6Part_Matrix(const PatPlacement& a, const PatPlacement* b, float t);

// One part layer as the frame drawer hands it over.
struct Mrv6PartLayerCtx {
  gfx::CDrawList* list = nullptr;
  int32_t priority = 0;
  int32_t blendMode = 1;  // resolved by the frame drawer; placements bring their own
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t addColour = 0;
  uint32_t partFlags = 0;  // bit 0 overlay boxes, bit 1 palette tint (2D)
  int32_t technique = 0;
  int32_t pattern = -1;
  int32_t nextPattern = -1;  // the next frame's pattern of this layer, or -1
  gfx::CDxTex** paletteTexture = nullptr;
  const uint8_t* paletteData = nullptr;
  Mrv6Matrix matrix;  // 2D: times the draw's 2D matrix; 3D: times the world
  const Mrv6Matrix* view = nullptr;
  const Mrv6Matrix* proj = nullptr;
  float t = 1.0f;  // eased; s = 1 - t is the fraction towards the next frame
  int32_t interpFlags = 0;  // bit 1: part images slide towards the next frame's
  const CPatData* parts = nullptr;
  const CBmpCutSheet* sheet = nullptr;
  int32_t keepDepth = 0;
};

// The image rectangle of a placement's part for the generated primitives:
// mirrored as the placement asks, and with bit 1 of the flags its corner
// moving towards the next placement's part (with A's mirroring) by s,
// truncated.
struct Mrv6PartRect {
  int32_t u = 0, v = 0, w = 0, h = 0;
};
Mrv6PartRect Mrv6Part_ImageRect(const PatPart& part, const PatPlacement& a, const PatPart* partB, int32_t interpFlags,
                                float s);

// Draws the part pattern of a layer, placements in their cached order, each
// interpolated towards the same slot of the next frame's pattern: images,
// filled rectangles, rings, donuts, spheres and cones. The 2D path queues
// screen quads (the part perspective and the palette tint apply, and
// hooked placements call the part-blur hooks); the 3D path queues quads in
// the part's own space with the placement matrix.
// The Build forms append the quads (and the placements' draw state) to out
// without queueing anything.
void Mrv6PartSprite_DrawBlended(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx);
void Mrv6PartSprite_BuildBlended(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx, Mrv6QuadBuffer* out);
void Mrv6PartSprite_BuildBlended3D(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx, Mrv6QuadBuffer* out);

}  // namespace gfx

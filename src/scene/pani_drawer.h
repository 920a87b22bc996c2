// Public header of src/scene (namespace scene).
// The part drawer: turns one pattern draw of a part animation into the
// part-layer draw of the graphics library, so screens draw image parts and
// generated primitives (rectangles, rings, donuts, spheres, cones) the way
// fighters do. A pattern drawn with a blend partner moves each part toward
// the partner's part in the same placement slot (position, scale, rotation,
// colour, primitive shape) by the request's weight.
#pragma once

#include "gfx/chara_sprite.h"
#include "scene/part_anime.h"

namespace scene {

// Queues the quads of one request (nothing for an unknown cell or no data).
void PaniPart_DrawPattern(const PaniDrawRequest& request);
// The quads PaniPart_DrawPattern queues, appended to out.
void PaniPart_BuildPattern(const PaniDrawRequest& request, gfx::Mrv6QuadBuffer* out);

}  // namespace scene

// Public header of src/netmenu (namespace netmenu): the two small drawing
// steps the network menu's screens share: a colour faded by an alpha of 0
// to 255 (its own alpha scaled, the colour kept), and a quad of one colour
// on the default draw list.
#pragma once

#include <cstdint>

#include "gfx/draw_list.h"

namespace netmenu {

inline uint32_t ScaleAlpha(uint32_t colour, int32_t alpha) {
  const uint32_t a = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  return (colour & 0x00FFFFFFu) | (((colour >> 24) * a / 255) << 24);
}

inline void FlatQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t layer) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, layer, 1);
}

}  // namespace netmenu

// The untextured and textured 2D quads a draw list holds, read back in the
// renderer's order with the bucket (draw priority) each was queued at: what
// tests of screens and overlays check their drawing against.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/draw_list.h"

namespace quads_test {

struct QueuedQuad {
  uint32_t colour;  // the first corner's
  int32_t bucket;
  int32_t x, y, w, h;
  bool operator==(const QueuedQuad&) const = default;
};

inline std::vector<QueuedQuad> QueuedQuads(const gfx::CDrawList* list = gfx::GetDefaultDrawList()) {
  std::vector<QueuedQuad> out;
  int32_t bucket = -1;
  list->ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdNode) {
      ++bucket;
      return;
    }
    if (c->kind != gfx::kCmdQuad2D) return;
    const auto& v = c->quad2d.v;
    out.push_back({v[0].diffuse, bucket, static_cast<int32_t>(v[0].x), static_cast<int32_t>(v[0].y),
                   static_cast<int32_t>(v[3].x - v[0].x), static_cast<int32_t>(v[3].y - v[0].y)});
  });
  return out;
}

}  // namespace quads_test

// What the part-animation tests hand the player: cut data with named cells
// the real part drawer can draw, and a reader of the part quads it queued
// (its sounds go to the sound layer, whose request log the tests read).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/mrv6_fixture.h"
#include "gfx/draw_list.h"
#include "gfx/pat_file.h"
#include "scene/part_anime.h"

namespace pani_test {

// A cell's part is (kCellSide + cell) texels wide and its placement sits
// kCellStep pixels right of the cell before it: a queued quad tells which
// cell drew it (its width, at scale 1) and how far it moved toward a blend
// partner (its left edge).
inline constexpr int32_t kCellSide = 4;
inline constexpr float kCellStep = 100.0f;

// Cut data with the named cells at indexes 0, 1, 2, ...: cell i places one
// white part of (kCellSide + i) texels square, its top-left corner at
// (step x i, 0) (kCellStep unless a case wants every cell at the origin).
inline gfx::CPatData* MakeCells(const std::vector<std::string>& names, float step = kCellStep) {
  auto* data = new gfx::CPatData();
  for (size_t i = 0; i < names.size(); ++i) {
    const auto cell = static_cast<int32_t>(i);
    mrv6test::AddPart(data, cell, kCellSide + cell, kCellSide + cell);
    gfx::PatPlacement* at = mrv6test::AddPlacement(data, cell, cell);
    at->x = static_cast<int32_t>(step) * cell;
    at->colour = 0xFFFFFFFFu;
    std::snprintf(data->patterns[i]->name, sizeof(data->patterns[i]->name), "%s", names[i].c_str());
  }
  return data;
}

// One part quad as the default list holds it.
struct PartDraw {
  int32_t priority = 0;  // its bucket
  uint32_t colour = 0;   // diffuse colour
  uint32_t colour2 = 0;  // additive (specular) colour
  float left = 0, top = 0, width = 0;
  // The cell of MakeCells that drew it (at scale 1).
  int32_t cell() const { return static_cast<int32_t>(std::lround(width)) - kCellSide; }
  // Where the cell's placement landed after the request's matrix: its left
  // edge less the cell's own offset (the matrix's x translation when the
  // cell is drawn alone).
  float shift() const { return left - kCellStep * static_cast<float>(cell()); }
};

// The default list, made again at the game's size for a case; its part
// quads read back in the order they were queued (bucket by bucket; a bucket
// holds its latest command first). MakeCells' parts are narrower than one
// cell step: the covers and panels a screen queues beside them are not.
class Recorder {
 public:
  Recorder() {
    gfx::CDrawList::Release(gfx::GetDefaultDrawList());
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 12000);
  }
  ~Recorder() { gfx::CDrawList::Reset(gfx::GetDefaultDrawList()); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  std::vector<PartDraw> Draws() const {
    std::vector<PartDraw> out, bucket;
    int32_t priority = -1;
    auto flush = [&] {
      out.insert(out.end(), bucket.rbegin(), bucket.rend());
      bucket.clear();
    };
    gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) {
      if (c->kind == gfx::kCmdNode) {
        flush();
        ++priority;
      }
      if (c->kind != gfx::kCmdQuad2D) return;
      const auto& v = c->quad2d.v;
      PartDraw d;
      d.priority = priority;
      d.colour = v[0].diffuse;
      d.colour2 = v[0].specular;
      d.left = std::min({v[0].x, v[1].x, v[2].x, v[3].x});
      d.top = std::min({v[0].y, v[1].y, v[2].y, v[3].y});
      d.width = std::max({v[0].x, v[1].x, v[2].x, v[3].x}) - d.left;
      if (d.width < kCellStep) bucket.push_back(d);
    });
    flush();
    return out;
  }
  void Clear() { gfx::CDrawList::Reset(gfx::GetDefaultDrawList()); }
};

}  // namespace pani_test

// A quad sink that records every quad the sheet painter queues.
#pragma once

#include <vector>

#include "netwidgets/net_sheets.h"

struct FakeQuad {
  gfx::DxTexHandle sheet;
  int32_t x, y, w, h, sx, sy, sw, sh;
  uint32_t colour;
  int32_t layer;
};

class FakeQuadSink final : public netwidgets::NetQuadSink {
 public:
  void Quad(gfx::CDrawList*, gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
            int32_t sy, int32_t sw, int32_t sh, uint32_t colour, int32_t layer) override {
    quads.push_back({sheet, x, y, w, h, sx, sy, sw, sh, colour, layer});
  }
  std::vector<FakeQuad> quads;
};

// Stand-in sheets: distinct non-null handles that are never dereferenced.
struct FakeSheets {
  gfx::CDxTex* cells[32] = {};
  gfx::DxTexHandle Sheet(int i) { return &cells[i]; }
};

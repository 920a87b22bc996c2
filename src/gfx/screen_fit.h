// Where the 16:9 picture sits on a window of another shape: the fitted size
// and offsets for an aspect kind, then the screen-size mode's crop and scale.
#pragma once

#include <cstdint>

namespace gfx {

struct FitRecord {
  int32_t width = 0, height = 0;   // in: W x H; out: fitted size
  int32_t x = 0, y = 0;            // out: offsets
  int32_t kind = 0;
  int32_t custom_width = 0, custom_height = 0;
};
int FitToAspect(FitRecord* fit);
void ApplyScreenSizeMode(FitRecord* fit, int mode);

}  // namespace gfx

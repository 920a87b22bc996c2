/*
 * Shrinks a picture rectangle along one axis so that 16:9 content keeps its proportions on a
 * display of another shape, then optionally crops and scales it about its centre. The fit assigns
 * the offsets while the size mode adds to them, so the fit has to come first.
 */
#include "gfx/screen_fit.h"

namespace gfx {

int FitToAspect(FitRecord* fit) {
  int d = 16, c = 9;
  switch (fit->kind) {
    // Returns before the offsets are cleared, so the record stays untouched.
    case 1:
      return 0;
    case 2: d = 4; c = 3; break;
    case 4: d = 16; c = 10; break;
    case 5: d = 5; c = 4; break;
    case 6: d = 15; c = 9; break;
    case 7: d = 21; c = 9; break;
    case 0:
    case 8:
      d = fit->custom_width;
      c = fit->custom_height;
      break;
    default:
      break;
  }
  // A custom size with a zero side has no shape to fit to.
  if (d <= 0 || c <= 0) return 0;
  const int32_t w = fit->width;
  const int32_t h = fit->height;
  fit->x = 0;
  fit->y = 0;
  // The shape comes from d and c alone, not from w and h. With 4:3 and 1600 x 1200 the height
  // becomes 36 / 48 * 1200 = 900 and y = 150.
  if (static_cast<float>(d) / static_cast<float>(c) > 16.0f / 9.0f) {
    fit->width = static_cast<int32_t>(static_cast<float>(c * 16) / static_cast<float>(d * 9) * static_cast<float>(w));
    fit->x = (w - fit->width) / 2;
  } else {
    fit->height = static_cast<int32_t>(static_cast<float>(d * 9) / static_cast<float>(c * 16) * static_cast<float>(h));
    fit->y = (h - fit->height) / 2;
  }
  return (fit->width != w || fit->height != h) ? 1 : 0;
}

void ApplyScreenSizeMode(FitRecord* fit, int mode) {
  static const struct {
    bool crop;
    int per_mille;
  } kModes[10] = {{false, 1000}, {true, 1000}, {false, 850}, {true, 850}, {false, 900},
                  {true, 900},   {false, 950}, {true, 950},  {false, 975}, {true, 975}};
  if (mode < 1 || mode > 9) return;
  // The crop precedes the scale: mode 3 turns 1280 x 720 into 1280 x 540 at y 90, then 1088 x 459
  // at x 96, y 130.
  if (kModes[mode].crop) {
    const int32_t h = fit->height * 3 / 4;
    fit->y += (fit->height - h) / 2;
    fit->height = h;
  }
  if (kModes[mode].per_mille != 1000) {
    const int32_t w = fit->width * kModes[mode].per_mille / 1000;
    const int32_t h = fit->height * kModes[mode].per_mille / 1000;
    fit->x += (fit->width - w) / 2;
    fit->y += (fit->height - h) / 2;
    fit->width = w;
    fit->height = h;
  }
}

}  // namespace gfx

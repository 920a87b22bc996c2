#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"
#include "gfx/pat_file.h"
#include "pat_builder.h"
#include "hudsheets_writers.h"

using namespace gfx;

namespace hudsheets {
namespace {

constexpr int32_t kPage = 256;

// A picture file under construction: one 256 x 256 page, parts cut from it
// with their centre as pivot, and patterns that place parts.
class EffectFile {
 public:
  using Place = patbuild::PatBuilder::Place;
  EffectFile() : canvas_(kPage, kPage) {}
  Canvas& canvas() { return canvas_; }
  // A part over the page rectangle; returns its slot.
  int32_t Part(const char* name, int32_t u, int32_t v, int32_t w, int32_t h) { return file_.Part(name, u, v, w, h); }
  void Pattern(const std::string& name, const std::vector<Place>& places) { file_.Pattern(name, places); }
  CPatData* Take() { return file_.Take("effects", canvas_.Take(), false); }

 private:
  Canvas canvas_;
  patbuild::PatBuilder file_;
};

// A training readout's box, placed about the point the head-up display
// shows the readout at: its centre, size and label.
struct ReadoutBox {
  const char* cell;
  int32_t cx, cy, w, h;
  int32_t label;
};
// The damage panel's rows (hit, combo, best) span x 531 to 817 and y 150 to
// 212 about (640, 134); the recorder's line spans x 485 to 805 at y 240,
// with its hold bar below to y 270, about (624, 232); a frame-data panel's
// four rows end at x 68 right of its point (365 or 911, 134) and span y 150
// to 234. The boxes hold them and stay clear of one another.
constexpr ReadoutBox kTrainingReadoutBoxes[] = {
    {"training_info000", 5, 44, 370, 80, 0},
    {"training_info001", 21, 17, 370, 56, 1},
    {"training_info102", 8, 56, 140, 104, 2},
};

uint32_t Alpha(uint32_t rgb, int32_t a) { return static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24 | (rgb & 0xFFFFFFu); }

std::string Name(const char* format, int32_t a, int32_t b = 0) {
  char text[40];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// A soft white disc: full in the middle, fading to the rim.
void SoftDisc(Canvas& c, int32_t cx, int32_t cy, int32_t r) {
  for (int32_t j = -r; j <= r; ++j)
    for (int32_t i = -r; i <= r; ++i) {
      const int32_t d2 = i * i + j * j;
      if (d2 <= r * r) c.Put(cx + i, cy + j, Alpha(0xFFFFFF, 255 - 255 * d2 / (r * r)));
    }
}

// A white band whose alpha swells toward its middle line.
void SoftBand(Canvas& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  for (int32_t j = 0; j < h; ++j) {
    const int32_t a = 255 - 255 * std::abs(2 * j - (h - 1)) / h;
    for (int32_t i = 0; i < w; ++i) {
      const int32_t edge = std::min(std::min(i, w - 1 - i) * 16, 255);
      c.Put(x + i, y + j, Alpha(0xFFFFFF, a * edge / 255));
    }
  }
}

}  // namespace

CPatData* MakeCockpitEffects() {
  EffectFile f;
  Canvas& c = f.canvas();
  c.Ring(24, 24, 22, 4, kWhite);
  const int32_t ring = f.Part("ring", 0, 0, 48, 48);
  SoftDisc(c, 72, 24, 22);
  const int32_t disc = f.Part("disc", 48, 0, 48, 48);
  SoftBand(c, 0, 48, 160, 32);
  const int32_t band = f.Part("band", 0, 48, 160, 32);
  c.Fill(0, 80, 240, 48, 0xC0101828u);
  c.Frame(0, 80, 240, 48, 2, kGold);
  const int32_t panel = f.Part("panel", 0, 80, 240, 48);
  const char* labels[4] = {"DAMAGE", "DUMMY", "STATUS", "MISSION"};
  int32_t label[4];
  for (int32_t i = 0; i < 4; ++i) {
    c.Outlined(2, 130 + 16 * i, labels[i], 1, kGold);
    label[i] = f.Part(labels[i], 0, 128 + 16 * i, 64, 16);
  }
  for (int32_t k = 0; k < 8; ++k) {
    const float grow = 0.6f + 0.15f * static_cast<float>(k);
    const int32_t fade = 255 - 30 * k;
    f.Pattern(Name("win_n%03d", k), {{disc, 0, 0, grow, grow, Alpha(0xFFE8C060u, fade / 2), 1},
                                     {ring, 0, 0, grow, grow, Alpha(0xFFFFE8A0u, fade), 0}});
    f.Pattern(Name("win_c%03d", k), {{disc, 0, 0, grow, grow, Alpha(0xFFFF80F0u, fade / 2), 1},
                                     {ring, 0, 0, grow * 1.2f, grow * 1.2f, Alpha(0xFFFFC0FFu, fade), 0}});
  }
  for (int32_t n = 1; n <= 2; ++n) {
    for (int32_t k = 0; k < 8; ++k) {
      const float t = static_cast<float>(k) / 7.0f;
      // The unleash flash widens and fades; the glows breathe while it runs.
      f.Pattern(Name("unleash_%dp%03d", n, k),
                {{band, 0, 0, 1.0f + t, 1.6f - t, Alpha(0xFFFF90F0u, 255 - 28 * k), 1}});
      const int32_t breath = 120 + static_cast<int32_t>(60.0f * std::sin(t * 6.2831853f));
      f.Pattern(Name("unleash_%dp%03d_g", n, k), {{band, 0, 0, 2.0f, 0.7f, Alpha(0xFFFF60E0u, breath), 1}});
      f.Pattern(Name("ccv_off_%dp%03d_g", n, k), {{band, 0, 0, 2.0f, 0.7f, Alpha(0xFFB070FFu, breath), 1}});
      f.Pattern(Name("exm_%dpmax_%03d", n, k),
                {{band, 0, 0, 2.0f, 0.5f + 0.1f * static_cast<float>(k), Alpha(0xFFC0F8FFu, 255 - 30 * k), 1}});
    }
  }
  // The training readouts' backgrounds: a framed box sized to the rows the
  // training draws on it (their places are fixed in screen pixels), with its
  // label in the top left corner. Each box is a fill and four gold edges,
  // one small block each stretched to size, so a box of any size keeps a
  // two-pixel frame; point sampling keeps the edges sharp.
  c.Fill(96, 128, 8, 8, 0xC0101828u);
  const int32_t fill = f.Part("box_fill", 96, 128, 8, 8);
  c.Fill(112, 128, 8, 8, kGold);
  const int32_t edge = f.Part("box_edge", 112, 128, 8, 8);
  for (const ReadoutBox& r : kTrainingReadoutBoxes) {
    const float w = static_cast<float>(r.w) / 8.0f, h = static_cast<float>(r.h) / 8.0f, t = 2.0f / 8.0f;
    const int32_t left = r.cx - r.w / 2, top = r.cy - r.h / 2;
    // A pattern's first place lies on top: the label, the edges, then the fill.
    f.Pattern(r.cell, {{label[r.label], left + 36, top + 9, 1.0f, 1.0f, kWhite, 0},
                       {edge, r.cx, top + 1, w, t, kWhite, 0, 0},
                       {edge, r.cx, top + r.h - 1, w, t, kWhite, 0, 0},
                       {edge, left + 1, r.cy, t, h, kWhite, 0, 0},
                       {edge, left + r.w - 1, r.cy, t, h, kWhite, 0, 0},
                       {fill, r.cx, r.cy, w, h, kWhite, 0, 0}});
  }
  // The lesson's mission readout keeps the plain panel.
  f.Pattern("tutorial_info000", {{panel, 0, 0, 1.0f, 1.0f, kWhite, 0}, {label[3], -84, -14, 1.0f, 1.0f, kWhite, 0}});
  return f.Take();
}

CPatData* MakeGrvEffects() {
  EffectFile f;
  Canvas& c = f.canvas();
  // A cell's outline, lit: the fill flash.
  for (int32_t j = 0; j < 18; ++j)
    for (int32_t i = 0; i < 32; ++i) {
      const int32_t d = std::abs(2 * i - 31) * 9 + std::abs(2 * j - 17) * 16;
      if (d <= 288) c.Put(i, j, Alpha(0xFFFFFF, d > 200 ? 255 : 96));
    }
  const int32_t diamond = f.Part("diamond", 0, 0, 32, 18);
  // The shatter's two pieces: the diamond's left and right halves, split
  // along a slant.
  for (int32_t j = 0; j < 18; ++j)
    for (int32_t i = 0; i < 32; ++i) {
      const int32_t d = std::abs(2 * i - 31) * 9 + std::abs(2 * j - 17) * 16;
      if (d > 288) continue;
      const bool left = i < 16 + (j - 9) / 2;
      c.Put((left ? 32 : 64) + i, j, left ? 0xFFD0D0D0u : 0xFFA0A0A0u);
    }
  const int32_t piece_l = f.Part("piece_l", 32, 0, 32, 18);
  const int32_t piece_r = f.Part("piece_r", 64, 0, 32, 18);
  SoftDisc(c, 120, 16, 14);
  const int32_t spark = f.Part("spark", 104, 0, 32, 32);
  // The judge's banners.
  const char* banners[3] = {"1P WINS", "2P WINS", "EVEN"};
  const uint32_t banner_colour[3] = {0xFFFF80E8u, 0xFF60C0FFu, 0xFFE0E0E0u};
  int32_t banner[3];
  for (int32_t i = 0; i < 3; ++i) {
    c.Fill(0, 48 + 24 * i, 192, 24, 0xC0101018u);
    c.Frame(0, 48 + 24 * i, 192, 24, 1, banner_colour[i]);
    c.InCell(0, 48 + 24 * i, 192, 24, banners[i], 2, banner_colour[i]);
    banner[i] = f.Part(banners[i], 0, 48 + 24 * i, 192, 24);
  }
  c.Ring(220, 160, 20, 3, kWhite);
  c.InCell(196, 136, 48, 48, "F", 3, kWhite);
  const int32_t mark = f.Part("fervor", 196, 136, 48, 48);

  for (int32_t k = 0; k < 9; ++k) {
    // The banner drops into place, holds and fades over its last frames.
    const float s = k < 3 ? 1.4f - 0.13f * static_cast<float>(k) : 1.0f;
    const int32_t a = k < 6 ? 255 : 255 - 70 * (k - 5);
    for (int32_t who = 0; who < 2; ++who)
      f.Pattern(Name("grv_%dpwin%03d", who + 1, k), {{banner[who], 0, -40, s, s, Alpha(banner_colour[who], a), 0}});
    if (k < 6) f.Pattern(Name("grv_draw%03d", k), {{banner[2], 0, -40, s, s, Alpha(kWhite, k < 4 ? 255 : 160), 0}});
  }
  const uint32_t side_colour[2] = {0xFFFF90E8u, 0xFF80C8FFu};
  for (int32_t n = 1; n <= 2; ++n) {
    for (int32_t k = 0; k < 5; ++k) {
      const float t = static_cast<float>(k) / 4.0f;
      f.Pattern(Name("rhombic_%dp%03d", n, k),
                {{spark, 0, 0, 1.0f + t, 0.6f + 0.6f * t, Alpha(side_colour[n - 1], 200 - 45 * k), 1},
                 {diamond, 0, 0, 1.0f + 0.3f * t, 1.0f + 0.3f * t, Alpha(kWhite, 255 - 60 * k), 1}});
      f.Pattern(Name("solvp_%dp%03d", n, k),
                {{mark, n == 1 ? -196 : 196, -2, 1.0f + 0.05f * static_cast<float>(k % 3), 1.0f,
                  Alpha(side_colour[n - 1], 255 - 30 * k), 0}});
    }
  }
  // The shatter: the crack holds, then the halves drift apart and fade.
  for (const char* prefix : {"break_a", "break_b"}) {
    const int32_t drop = std::strcmp(prefix, "break_a") == 0 ? 1 : -1;
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t a = 255 - 55 * k;
      char name[16];
      std::snprintf(name, sizeof name, "%s%03d", prefix, k);
      f.Pattern(name,
                {{piece_l, -3 * k, drop * 3 * k, 1.0f, 1.0f, Alpha(kWhite, a), 0},
                 {piece_r, 3 * k, -drop * 3 * k, 1.0f, 1.0f, Alpha(kWhite, a), 0}});
    }
  }
  return f.Take();
}

}  // namespace hudsheets

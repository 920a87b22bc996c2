/*
 * Computes pictures and sound directly from a frame or sample number, and builds the text of a
 * movie list. Both Write functions pass the encoder two callbacks, one filling an RGB frame and
 * one filling a block of interleaved float samples, with sizes and rates taken from the same spec.
 * No state is kept between calls, so a frame or block comes out the same whenever it is asked for.
 * The opening's picture and sound share only their timing: the clash at 0.8 seconds is written
 * into each separately.
 */
#include "demo_movie.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/debug_font_glyphs.h"

namespace moviegen {

Rgb SegmentColour(int32_t frame, int32_t fps) {
  static const Rgb kColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // At 30 fps a segment is 15 frames, so frame 47 gives 47 / 15 = 3, white, and frame 60 is red
  // again. Below 2 fps the half would be zero, so each frame is its own segment.
  const int32_t segment = fps > 1 ? frame / (fps / 2) : frame;
  return kColours[segment % 4];
}

void FillDemoFrame(int32_t frame, int32_t fps, int32_t width, int32_t height, uint8_t* rgb, int32_t stride) {
  const Rgb c = SegmentColour(frame, fps);
  const int32_t coloured_rows = height * 3 / 4;
  for (int32_t y = 0; y < height; ++y) {
    // The stride is in bytes and may exceed width * 3; padding bytes are left untouched.
    uint8_t* row = rgb + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int32_t x = 0; x < width; ++x) {
      const bool lit = y < coloured_rows;
      row[x * 3 + 0] = lit ? c.r : 0;
      row[x * 3 + 1] = lit ? c.g : 0;
      row[x * 3 + 2] = lit ? c.b : 0;
    }
  }
}

void FillDemoTone(int64_t first, int32_t count, int32_t rate, int32_t channels, float* interleaved) {
  constexpr double kTwoPi = 6.283185307179586;
  for (int32_t i = 0; i < count; ++i) {
    // Time comes from the absolute sample number, so the wave runs on unbroken from one block to
    // the next.
    const double t = static_cast<double>(first + i) / rate;
    const float v = static_cast<float>(0.5 * std::sin(kTwoPi * 440.0 * t));
    for (int32_t c = 0; c < channels; ++c) interleaved[i * channels + c] = v;
  }
}

vrk::MovieEncodeSpec DemoMovieSpec() { return vrk::MovieEncodeSpec{}; }

bool WriteDemoMovie(const std::string& path, const vrk::MovieEncodeSpec& spec, std::string* error) {
  return vrk::EncodeMovie(
      path, spec,
      [&](int32_t index, uint8_t* rgb, int32_t stride) {
        FillDemoFrame(index, spec.fps, spec.width, spec.height, rgb, stride);
      },
      [&](int64_t first, int32_t count, float* out) {
        FillDemoTone(first, count, spec.audio_rate, spec.audio_channels, out);
      },
      error);
}

namespace {

struct Picture {
  int32_t width, height, stride;
  uint8_t* rgb;
  void Put(int32_t x, int32_t y, Rgb c) {
    // Clipping happens here for every shape, so callers may draw partly or wholly off the picture.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = rgb + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 3;
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
  }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, Rgb c) {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) Put(x + i, y + j, c);
  }
  // Centred text in the 5 x 7 font at `scale`, with a dark outline.
  void Words(int32_t cy, const char* s, int32_t scale, Rgb c) {
    const int32_t n = static_cast<int32_t>(std::strlen(s));
    // Each letter takes 6 * scale, less the gap after the last: "DEMO" at scale 3 is 69 wide and
    // starts at 45 on a 160-wide picture.
    const int32_t x0 = (width - (n * 6 * scale - scale)) / 2;
    // The whole outline goes down first; drawn dot by dot with the fill, it would cover
    // neighbouring dots already coloured.
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (int32_t k = 0; k < n; ++k) {
        // The glyph table starts at the space character. A character outside it is skipped but
        // keeps its width.
        const int code = static_cast<unsigned char>(s[k]) - 32;
        if (code < 0 || code >= gfx::kDebugGlyphCount) continue;
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col) {
            if ((gfx::kDebugGlyphs[code][row] & (0x10 >> col)) == 0) continue;
            const int32_t x = x0 + k * 6 * scale + col * scale, y = cy + row * scale;
            if (pass == 0) Fill(x - 1, y - 1, scale + 2, scale + 2, Rgb{16, 8, 24});
            else Fill(x, y, scale, scale, c);
          }
      }
    }
  }
  // A standing fighter, feet at (x, floor): head, body, arms and legs.
  void Fighter(int32_t x, int32_t floor, Rgb coat) {
    const Rgb skin{240, 200, 160}, legs{28, 28, 36};
    Fill(x - 4, floor - 44, 8, 8, skin);
    Fill(x - 6, floor - 36, 12, 18, coat);
    Fill(x - 9, floor - 35, 3, 12, coat);
    Fill(x + 6, floor - 35, 3, 12, coat);
    Fill(x - 5, floor - 18, 4, 18, legs);
    Fill(x + 1, floor - 18, 4, 18, legs);
  }
};

// Gives a at t = 0 and b at t = of. The signed difference lets it step downwards too; t must stay
// within 0..of or the byte can wrap.
uint8_t Mix(uint8_t a, uint8_t b, int32_t t, int32_t of) {
  return static_cast<uint8_t>(a + (static_cast<int32_t>(b) - a) * t / of);
}

}  // namespace

void FillOpeningFrame(int32_t frame, int32_t fps, int32_t width, int32_t height, uint8_t* rgb, int32_t stride) {
  Picture pic{width, height, stride, rgb};
  // Keeps the timing the same at other rates: frame 48 at 60 fps becomes 24, the clash.
  const int32_t f = fps > 0 ? frame * 30 / fps : frame;  // in thirtieths of a second
  const int32_t floor = height * 7 / 8;
  for (int32_t y = 0; y < height; ++y) {
    const Rgb sky{Mix(24, 120, y, height), Mix(16, 48, y, height), Mix(64, 72, y, height)};
    pic.Fill(0, y, width, 1, y < floor ? sky : Rgb{20, 24, 16});
  }
  // They run in over the first second and meet in the middle.
  const int32_t run = f < 24 ? f : 24;
  const int32_t gap = 12;
  // At width 160 the red fighter's centre goes from 0 through 34 at run 12 to 68, while the blue
  // one mirrors it from 160 to 92.
  pic.Fighter(width / 2 - gap - (24 - run) * (width / 2 - gap) / 24, floor, Rgb{200, 60, 40});
  pic.Fighter(width / 2 + gap + (24 - run) * (width / 2 - gap) / 24, floor, Rgb{50, 90, 200});
  // The clash: a white flash that fades over a third of a second.
  if (f >= 24 && f < 34) {
    // Runs from 10 down to 1 out of 12, so the flash starts strong but never fully white. It must
    // follow the fighters, to whiten them, and precede the words, to spare them.
    const int32_t fade = 34 - f;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = rgb + static_cast<size_t>(y) * static_cast<size_t>(stride);
      for (int32_t x = 0; x < width * 3; ++x) row[x] = Mix(row[x], 255, fade, 12);
    }
  }
  if (f >= 28) {
    const int32_t t = f - 28 < 8 ? f - 28 : 8;
    pic.Words(height / 16, "DEMO", 3, Rgb{Mix(60, 244, t, 8), Mix(40, 200, t, 8), Mix(40, 80, t, 8)});
    pic.Words(height / 16 + 24, "FIGHTERS", 1, Rgb{Mix(60, 244, t, 8), Mix(60, 240, t, 8), Mix(60, 224, t, 8)});
  }
}

void FillOpeningSound(int64_t first, int32_t count, int32_t rate, int32_t channels, float* interleaved) {
  constexpr double kTwoPi = 6.283185307179586;
  for (int32_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(first + i) / rate;
    // A low note as they run, a higher one at the clash, each dying away.
    const double low = t < 0.8 ? 0.3 * std::exp(-2.0 * t) * std::sin(kTwoPi * 220.0 * t) : 0.0;
    // The low note stops here after 220 * 0.8 = 176 whole cycles, and the high one starts its own
    // phase at zero, so neither jumps at the change.
    const double clash = t - 0.8;
    const double high = clash >= 0.0 ? 0.4 * std::exp(-2.5 * clash) * std::sin(kTwoPi * 330.0 * clash) : 0.0;
    const float v = static_cast<float>(low + high);
    for (int32_t c = 0; c < channels; ++c) interleaved[i * channels + c] = v;
  }
}

bool WriteOpeningMovie(const std::string& path, const vrk::MovieEncodeSpec& spec, std::string* error) {
  return vrk::EncodeMovie(
      path, spec,
      [&](int32_t index, uint8_t* rgb, int32_t stride) {
        FillOpeningFrame(index, spec.fps, spec.width, spec.height, rgb, stride);
      },
      [&](int64_t first, int32_t count, float* out) {
        FillOpeningSound(first, count, spec.audio_rate, spec.audio_channels, out);
      },
      error);
}

std::string MovieListText(const ListEntry* entries, int32_t count) {
  std::string text = "// Movies the game can play; File is relative to the program folder, without extension.\r\n";
  char line[128];
  std::snprintf(line, sizeof(line), "[data]\r\ndatamax=%d\r\n", count);
  text += line;
  for (int32_t i = 0; i < count; ++i) {
    std::snprintf(line, sizeof(line), "[data_%02d]\r\n", i);
    text += line;
    // Appended as a string, so a long path isn't cut to the size of line.
    text += "File=" + entries[i].file + "\r\n";
    // Zero is a real volume and is written; only negative values leave the key out.
    if (entries[i].volume >= 0) {
      std::snprintf(line, sizeof(line), "Volume=%d\r\n", entries[i].volume);
      text += line;
    }
  }
  return text;
}

}  // namespace moviegen

#include "demo_movie.h"

#include <cmath>
#include <cstdio>

namespace moviegen {

Rgb SegmentColour(int32_t frame, int32_t fps) {
  static const Rgb kColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const int32_t segment = fps > 1 ? frame / (fps / 2) : frame;
  return kColours[segment % 4];
}

void FillDemoFrame(int32_t frame, int32_t fps, int32_t width, int32_t height, uint8_t* rgb, int32_t stride) {
  const Rgb c = SegmentColour(frame, fps);
  const int32_t coloured_rows = height * 3 / 4;
  for (int32_t y = 0; y < height; ++y) {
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

std::string MovieListText(const ListEntry* entries, int32_t count) {
  std::string text = "// Movies the game can play; File is relative to the program folder, without extension.\r\n";
  char line[128];
  std::snprintf(line, sizeof(line), "[data]\r\ndatamax=%d\r\n", count);
  text += line;
  for (int32_t i = 0; i < count; ++i) {
    std::snprintf(line, sizeof(line), "[data_%02d]\r\n", i);
    text += line;
    text += "File=" + entries[i].file + "\r\n";
    if (entries[i].volume >= 0) {
      std::snprintf(line, sizeof(line), "Volume=%d\r\n", entries[i].volume);
      text += line;
    }
  }
  return text;
}

}  // namespace moviegen

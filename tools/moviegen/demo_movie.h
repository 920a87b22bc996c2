// The demo movie's pictures and sound, and the movie list text. Tests make
// the same movie to check what the player shows and plays.
#pragma once

#include <cstdint>
#include <string>

#include "platform/movie_encoder.h"

namespace moviegen {

// Frame i: the upper three quarters in the colour of its half-second segment
// (red, green, blue, white, in turn), the lower quarter black.
struct Rgb {
  uint8_t r, g, b;
};
Rgb SegmentColour(int32_t frame, int32_t fps);
void FillDemoFrame(int32_t frame, int32_t fps, int32_t width, int32_t height, uint8_t* rgb, int32_t stride);
// A 440 Hz tone at half scale on every channel.
void FillDemoTone(int64_t first, int32_t count, int32_t rate, int32_t channels, float* interleaved);

// The demo movie's format: 160 x 96, 30 frames a second, 2 seconds, with sound.
vrk::MovieEncodeSpec DemoMovieSpec();
bool WriteDemoMovie(const std::string& path, const vrk::MovieEncodeSpec& spec, std::string* error);

// The demo data set's opening movie, in the demo movie's format (so that it
// runs as long): over a dusk gradient two fighters, red from the left and
// blue from the right, run in and clash in a flash, and the title's words
// come up over them; its sound a two-note call.
void FillOpeningFrame(int32_t frame, int32_t fps, int32_t width, int32_t height, uint8_t* rgb, int32_t stride);
void FillOpeningSound(int64_t first, int32_t count, int32_t rate, int32_t channels, float* interleaved);
bool WriteOpeningMovie(const std::string& path, const vrk::MovieEncodeSpec& spec, std::string* error);

// A movie list naming the given entries (CR LF lines, as the INI reader wants).
struct ListEntry {
  std::string file;  // without extension
  int32_t volume = -1;  // -1: no Volume key
};
std::string MovieListText(const ListEntry* entries, int32_t count);

}  // namespace moviegen

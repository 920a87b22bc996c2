// Public header of src/platform (namespace vrk).
// Writes movie files through FFmpeg's encoders: frames and sound made by the
// caller, encoded and muxed into one file. The demo data tool and the tests
// make their movies with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vrk {

struct MovieEncodeSpec {
  int32_t width = 160;   // a multiple of 16 suits every encoder named below
  int32_t height = 96;
  int32_t fps = 30;
  int32_t frames = 60;
  bool audio = true;
  int32_t audio_rate = 44100;
  int32_t audio_channels = 2;
  std::string container = "asf";     // FFmpeg muxer name
  std::string video_codec = "wmv2";  // FFmpeg encoder names
  std::string audio_codec = "wmav2";
  int32_t video_bit_rate = 2000000;
};

// Fills frame `index` top-down as red, green, blue bytes (stride given).
using MovieFrameFiller = std::function<void(int32_t index, uint8_t* rgb, int32_t stride)>;
// Fills `count` interleaved samples per channel, -1..1, from sample `first`.
using MovieSoundFiller = std::function<void(int64_t first, int32_t count, float* interleaved)>;

// False with a message in *error on any failure (the file may then be partial).
bool EncodeMovie(const std::string& path, const MovieEncodeSpec& spec, const MovieFrameFiller& frames,
                 const MovieSoundFiller& sound, std::string* error);

}  // namespace vrk

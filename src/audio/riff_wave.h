// RIFF "WAVE" images as the sound buffers read them: the header is scanned
// for its tags in place (first occurrence wins, as other tools expect), and
// the sample data is read in order with an optional wrap to its start.
// Every length is bounded by the bytes the image really has.
#pragma once

#include <cstddef>
#include <cstdint>

struct RiffWave {
  uint16_t format_tag = 0;  // 1 PCM, 0xFFFE extensible
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  const uint8_t* data = nullptr;  // null = nothing open
  uint32_t data_length = 0;
  uint32_t read_position = 0;
};

// Parses the image; false when it is not RIFF or lacks the tags. The data
// length is cut to the bytes present after the "data" tag.
bool ParseRiffWave(const uint8_t* image, size_t size, RiffWave* wave);

// Copies the next `length` bytes of sound. At the end of the data it wraps
// to the start when looping, else pads with silence; 0 once a non-looping
// read starts at the end (the stream takes that as the end of the sound).
uint32_t ReadRiffWave(RiffWave* wave, uint8_t* destination, uint32_t length, bool loop);

/*
 * Locates the format and the samples by searching for tags instead of following chunk sizes, then
 * hands the samples out block by block. RiffWave only points into the caller's image, so the image
 * must outlive it.
 */
#include "audio/riff_wave.h"

#include <cstring>

namespace {

// Joining single bytes works at any alignment, which matters because a tag may be found at an odd
// offset.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Position of the first `tag` at or after `from`, or size when absent.
size_t FindTag(const uint8_t* image, size_t size, size_t from, const char* tag) {
  for (size_t i = from; i + 4 <= size; ++i) {
    if (std::memcmp(image + i, tag, 4) == 0) return i;
  }
  return size;
}

}  // namespace

bool ParseRiffWave(const uint8_t* image, size_t size, RiffWave* wave) {
  *wave = RiffWave();
  if (!image || size < 4 || std::memcmp(image, "RIFF", 4) != 0) return false;
  const size_t wave_tag = FindTag(image, size, 2, "WAVE");
  if (wave_tag >= size) return false;
  const size_t fmt = FindTag(image, size, wave_tag + 1, "fmt ");
  // The format body needs its 16 bytes.
  if (fmt >= size || fmt + 8 + 16 > size) return false;
  const uint8_t* body = image + fmt + 8;
  const size_t data_tag = FindTag(image, size, fmt + 8 + 1, "data");
  if (data_tag >= size || data_tag + 8 > size) return false;
  wave->format_tag = Le16(body);
  wave->channels = Le16(body + 2);
  wave->samples_per_sec = Le32(body + 4);
  wave->avg_bytes_per_sec = Le32(body + 8);
  wave->block_align = Le16(body + 12);
  wave->bits_per_sample = Le16(body + 14);
  const uint32_t stated = Le32(image + data_tag + 4);
  const size_t present = size - (data_tag + 8);
  wave->data = image + data_tag + 8;
  // A header that states 1000 bytes when 600 follow gives 600, so reads stay inside the image.
  wave->data_length = stated < present ? stated : static_cast<uint32_t>(present > 0xFFFFFFFFu ? 0xFFFFFFFFu : present);
  wave->read_position = 0;
  return true;
}

// With 100 bytes of data, position 80 and a looping read of 50, it copies 20, wraps, copies 30 and
// leaves the position at 30. A read padded with silence still returns the full length; the next
// one returns 0.
uint32_t ReadRiffWave(RiffWave* wave, uint8_t* destination, uint32_t length, bool loop) {
  if (!wave->data) return 0;
  if (wave->read_position >= wave->data_length) {
    // Empty data must end here even when looping, or the copy loop below would never advance.
    if (!loop || wave->data_length == 0) {
      std::memset(destination, 0, length);
      return 0;
    }
    wave->read_position = 0;
  }
  uint32_t done = 0;
  while (done < length) {
    const uint32_t left = wave->data_length - wave->read_position;
    const uint32_t n = (length - done) < left ? (length - done) : left;
    std::memcpy(destination + done, wave->data + wave->read_position, n);
    wave->read_position += n;
    done += n;
    // Leaves before wrapping when the block ends exactly with the data; the next call then decides
    // between wrap and end.
    if (done == length) break;
    if (!loop) {
      std::memset(destination + done, 0, length - done);
      break;
    }
    wave->read_position = 0;
  }
  return length;
}

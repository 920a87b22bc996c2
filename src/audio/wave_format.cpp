/*
 * Decodes the little-endian fields of a wave format body into a plain struct and judges from that
 * struct alone whether it can be played; a failed read leaves every field zero, which the
 * judgement also rejects.
 */
#include "audio/wave_format.h"

using namespace core;

namespace audio {

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
  // not fit a signed int; 44 AC 00 00 gives 0xAC44, 44100.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool ReadWaveFormat(const WaveSource& source, WavePcmFields* out) {
  *out = WavePcmFields();
  // The order check must precede the subtraction: a format 8 bytes before the image would wrap,
  // and adding 16 would give 8, passing the size test.
  if (!source.format || !source.image || source.format < source.image) return false;
  const uint64_t offset = static_cast<uint64_t>(source.format - source.image);
  // A body at offset 20 needs an image of at least 36 bytes.
  if (offset + 16 > source.image_size) return false;
  const uint8_t* body = source.format;
  out->format_tag = Le16(body);
  out->channels = Le16(body + 2);
  out->samples_per_sec = Le32(body + 4);
  out->avg_bytes_per_sec = Le32(body + 8);
  out->block_align = Le16(body + 12);
  out->bits_per_sample = Le16(body + 14);
  return true;
}

bool IsPlayableWave(const WavePcmFields& f) {
  const bool pcm_tag = f.format_tag == 1 || f.format_tag == 0xFFFE;
  const bool width = f.bits_per_sample == 8 || f.bits_per_sample == 16 || f.bits_per_sample == 24 || f.bits_per_sample == 32;
  return pcm_tag && width && (f.channels == 1 || f.channels == 2) && f.samples_per_sec > 0;
}

}  // namespace audio

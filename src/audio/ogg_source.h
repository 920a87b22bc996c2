// Ogg Vorbis decoding to 16-bit little-endian PCM through vorbisfile, over a
// game file or over a whole file image in memory, with a loop point in
// seconds. One process-wide lock serialises decoding, opening over memory
// and closing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/sound_files.h"

namespace audio {

struct OggMemoryImage {
  const uint8_t* address = nullptr;
  size_t size = 0;
  size_t position = 0;
};

struct OggPcmFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
};

class COggSource {
 public:
  COggSource();
  ~COggSource();
  COggSource(const COggSource&) = delete;
  COggSource& operator=(const COggSource&) = delete;

  bool OpenFile(const std::string& path);
  // Decodes from a file the caller opened; `path` names it in messages.
  bool OpenStream(std::unique_ptr<SoundFile> file, const std::string& path);
  // The record must stay valid until the source is closed: reads advance it.
  bool OpenMemory(OggMemoryImage* image);
  // Fills `length` bytes; returns the bytes decoded (the rest are zeros).
  int32_t Decode(uint8_t* block, int32_t length, bool loop);
  void SeekTime(double seconds);
  int32_t Close();

  int32_t mode = -1;  // -1 closed, 0 file, 1 memory
  OggPcmFormat format;
  double loop_position = 0.0;
  int32_t total = 0;
  int32_t decoded = 0;
  int32_t wrap_offset = -1;

 private:
  struct Decoder;
  bool FinishOpen(int result);
  std::unique_ptr<SoundFile> file_;
  std::unique_ptr<Decoder> decoder_;
  bool has_info_ = false;
};

// The byte offset where a sound file's chain of Ogg pages ends (0 when it
// does not start with one): what lies behind it is not music, and the
// decoder is shown the file up to here only. Walks page headers, a few
// hundred bytes a page, never the bodies.
int64_t OggStreamEnd(SoundFile* file);

// vorbisfile callbacks over a memory record; exposed for their own tests.
size_t OggMemoryRead(void* destination, size_t size, size_t count, void* source);
int OggMemorySeek(void* source, int64_t offset, int origin);
int OggMemoryClose(void* source);
long OggMemoryTell(void* source);

}  // namespace audio

// Public header of src/core (namespace core).
// Wave sources: the sample data of a RIFF "WAVE" sound handed to the sound
// layer without copying the file. A file (or its entry in a packed data
// file) is mapped read-only; a RIFF image the caller holds is parsed in
// place. Streaming buffers pull bytes with WaveSource_Read, looping at the
// end or filling the rest with silence.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

struct WaveSource {
  const uint8_t* image;    // the "RIFF" tag of the image
  uint32_t image_size;     // bytes of the image that may be read
  const uint8_t* format;   // body of the "fmt " chunk, as stored
  const uint8_t* data;     // first byte of the sample data; null: nothing open
  uint32_t data_length;
  uint32_t read_position;
  int32_t mode;            // 0 the image is the caller's, 1 a mapped view owned here
  int file;                // mode 1: the opened file, -1 when none
  void* view;              // mode 1: the mapped view
  size_t view_length;
};

WaveSource* WaveSource_Reset(WaveSource* source);
// Maps the game file and parses it; false (record closed) on any failure.
bool WaveSource_OpenMapped(WaveSource* source, const char* path);
// Parses a RIFF image of size bytes; the tag scans never pass its end.
bool WaveSource_ParseHeader(WaveSource* source, const uint8_t* image, uint32_t size);
// Copies the next length bytes of sound (looping, or silence past the end).
// 0 when nothing is open or a non-looping source was already at its end.
uint32_t WaveSource_Read(WaveSource* source, uint8_t* destination, uint32_t length, bool loop);
// Releases a mapped view (mode 1); the caller's image is left alone. Returns 1.
int32_t MappedFile_Close(WaveSource* source);

// View placement of a file range under an allocation granularity: the view
// starts at the range offset rounded down, and the image lies remainder
// bytes into it.
struct MappedViewRange {
  uint64_t view_offset;
  uint64_t remainder;
  uint64_t view_length;
};
MappedViewRange ComputeMappedViewRange(uint64_t offset, uint64_t size, uint64_t granularity);

}  // namespace core

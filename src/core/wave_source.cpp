/*
 * Locates the format and sample bytes of a RIFF wave image and streams them to a caller's buffer.
 * A record starts with WaveSource_Reset; then WaveSource_OpenMapped maps a file and parses it, or
 * WaveSource_ParseHeader takes an image in memory. Both leave pointers into the image, so it must
 * stay valid while WaveSource_Read copies from it. MappedFile_Close unmaps what mode 1 owns and
 * clears those pointers.
 */
#include "core/wave_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/game_file.h"

namespace core {

namespace {

// The first occurrence of a four-byte tag in [from, end), or null.
const uint8_t* ScanTag(const uint8_t* from, const uint8_t* end, const char* tag) {
  for (const uint8_t* p = from; p + 4 <= end; ++p) {
    if (std::memcmp(p, tag, 4) == 0) return p;
  }
  return nullptr;
}

uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Overwrites the fields without releasing anything, so an open mapped source must go through
// MappedFile_Close first.
WaveSource* WaveSource_Reset(WaveSource* source) {
  source->image = nullptr;
  source->image_size = 0;
  source->format = nullptr;
  source->data = nullptr;
  source->data_length = 0;
  source->read_position = 0;
  source->mode = 0;
  source->file = -1;
  source->view = nullptr;
  source->view_length = 0;
  return source;
}

bool WaveSource_ParseHeader(WaveSource* source, const uint8_t* image, uint32_t size) {
  source->image = image;
  source->image_size = image ? size : 0;
  if (image == nullptr || size < 4 || std::memcmp(image, "RIFF", 4) != 0) return false;
  const uint8_t* end = image + size;
  // The scans ignore chunk sizes: the first occurrence of each tag wins.
  const uint8_t* wave = ScanTag(image + 2, end, "WAVE");
  if (wave == nullptr) return false;
  const uint8_t* fmt = ScanTag(wave + 1, end, "fmt ");
  if (fmt == nullptr || fmt + 8 > end) return false;
  const uint8_t* format = fmt + 8;
  // When the fmt header ends exactly at the image's end, format + 1 would lie past it, so the scan
  // start is clamped.
  const uint8_t* data = ScanTag(format + 1 <= end ? format + 1 : end, end, "data");
  if (data == nullptr || data + 8 > end) return false;
  uint32_t length = LoadLe32(data + 4);
  // A stated length past the image is cut to the bytes the image holds.
  uint32_t available = static_cast<uint32_t>(end - (data + 8));
  source->format = format;
  source->data = data + 8;
  source->data_length = length < available ? length : available;
  return true;
}

// Offset 10000, size 500 and granularity 4096 give view_offset 8192, remainder 1808 and
// view_length 2308.
MappedViewRange ComputeMappedViewRange(uint64_t offset, uint64_t size, uint64_t granularity) {
  MappedViewRange r{};
  if (granularity == 0) granularity = 1;
  r.view_offset = offset - offset % granularity;
  r.remainder = offset % granularity;
  r.view_length = size + r.remainder;
  return r;
}

bool WaveSource_OpenMapped(WaveSource* source, const char* path) {
  std::string host;
  uint64_t offset = 0, size = 0;
  if (!LocateGameFile(path, &host, &offset, &size)) return false;
  // Not waited on: a FIFO in the file's place is refused below.
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // Recorded before the checks, so MappedFile_Close can release the descriptor on every later
  // failure.
  source->file = fd;
  source->mode = 1;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  uint64_t file_size = ok ? static_cast<uint64_t>(st.st_size) : 0;
  if (ok && size == 0 && offset == 0) size = file_size;  // the whole file
  // Testing offset first keeps file_size - offset from wrapping, and comparing against that
  // difference avoids an overflowing sum. The upper limit exists because the record stores 32-bit
  // lengths.
  ok = ok && offset <= file_size && size <= file_size - offset && size > 0 && size <= UINT32_MAX;
  if (ok) {
    long page = ::sysconf(_SC_PAGESIZE);
    MappedViewRange r = ComputeMappedViewRange(offset, size, page > 0 ? static_cast<uint64_t>(page) : 4096);
    void* view = ::mmap(nullptr, static_cast<size_t>(r.view_length), PROT_READ, MAP_PRIVATE, fd,
                        static_cast<off_t>(r.view_offset));
    if (view != MAP_FAILED) {
      source->view = view;
      source->view_length = static_cast<size_t>(r.view_length);
      if (WaveSource_ParseHeader(source, static_cast<const uint8_t*>(view) + r.remainder, static_cast<uint32_t>(size))) {
        return true;
      }
    }
  }
  MappedFile_Close(source);
  return false;
}

// A non-looping read that reaches the end partway still returns length, with silence behind the
// sound; only the next call returns 0, and it fills the buffer with silence too.
uint32_t WaveSource_Read(WaveSource* source, uint8_t* destination, uint32_t length, bool loop) {
  if (source->data == nullptr || destination == nullptr) return 0;
  uint32_t total = source->data_length;
  if (source->read_position > total) source->read_position = total;
  if (source->read_position == total) {
    if (!loop || total == 0) {
      std::memset(destination, 0, length);
      return 0;
    }
    source->read_position = 0;
  }
  uint32_t left = total - source->read_position;
  uint32_t n = length <= left ? length : left;
  std::memcpy(destination, source->data + source->read_position, n);
  source->read_position += n;
  if (n == length) return length;
  if (!loop) {
    std::memset(destination + n, 0, length - n);
    return length;
  }
  // Wrap as often as the request needs; a short sound may repeat several times.
  uint32_t done = n;
  while (done < length) {
    // With 100 bytes of sound, position 90 and a request for 250, the first copy takes 10, then
    // come steps of 100, 100 and 40, leaving the position at 40.
    uint32_t step = length - done <= total ? length - done : total;
    std::memcpy(destination + done, source->data, step);
    done += step;
    source->read_position = step;
  }
  return length;
}

// Can be called twice: the view and descriptor are reset once released. read_position is left as
// it was.
int32_t MappedFile_Close(WaveSource* source) {
  if (source->mode == 1) {
    if (source->view != nullptr) ::munmap(source->view, source->view_length);
    source->view = nullptr;
    source->view_length = 0;
    source->image = nullptr;
    source->image_size = 0;
    if (source->file >= 0) ::close(source->file);
    source->file = -1;
  }
  source->format = nullptr;
  source->data = nullptr;
  source->data_length = 0;
  return 1;
}

}  // namespace core

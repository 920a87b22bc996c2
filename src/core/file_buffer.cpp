/*
 * Loads files into heap blocks, gives memory a stream interface with a clamped position, and
 * decodes simple pictures from a stream. The picture reader takes its header and pixels through
 * the abstract stream only, so it does not depend on where the bytes lie. Ownership decides who
 * frees: file buffers and owned streams use free(), while a borrowed stream leaves the memory to
 * its caller.
 */
#include "core/file_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/game_file.h"

namespace core {

CFileAllocMemoyData::~CFileAllocMemoyData() { std::free(buffer_); }

void CFileAllocMemoyData::Free() {
  std::free(buffer_);
  buffer_ = nullptr;
  size_ = 0;
}

bool CFileAllocMemoyData::LoadFile(const char* path) {
  Free();
  std::vector<uint8_t> data;
  // The strict bound leaves room for the zero byte, so that size plus one still fits 32 bits.
  if (path == nullptr || !ReadGameFileWhole(path, &data) || data.empty() || data.size() >= UINT32_MAX) return false;
  auto* buf = static_cast<uint8_t*>(std::malloc(data.size() + 1));
  if (buf == nullptr) return false;
  std::memcpy(buf, data.data(), data.size());
  buf[data.size()] = 0;
  buffer_ = buf;
  size_ = static_cast<uint32_t>(data.size());
  return true;
}

bool CFileAllocMemoyData::AppendFile(const char* path) {
  if (buffer_ == nullptr || size_ == 0) return false;
  std::vector<uint8_t> data;
  if (path == nullptr || !ReadGameFileWhole(path, &data) || data.empty()) return false;
  uint64_t total = static_cast<uint64_t>(size_) + data.size();
  if (total >= UINT32_MAX) return false;
  // A new block is filled before the old one is freed, so a failure up to here leaves the loaded
  // data usable.
  auto* buf = static_cast<uint8_t*>(std::malloc(total + 1));
  if (buf == nullptr) return false;
  std::memcpy(buf, buffer_, size_);
  std::memcpy(buf + size_, data.data(), data.size());
  buf[total] = 0;
  std::free(buffer_);
  buffer_ = buf;
  size_ = static_cast<uint32_t>(total);
  return true;
}

namespace lib {

CMemoryAccess::~CMemoryAccess() { Close(); }

// Does not free a buffer held before; a stream that owns one has to be closed first, as
// AttachBorrowed does.
void CMemoryAccess::Open(int32_t mode, uint8_t* buffer, uint32_t size) {
  mode_ = mode;
  buffer_ = buffer;
  size_ = buffer ? size : 0;
  position_ = 0;
}

void CMemoryAccess::AttachBorrowed(const uint8_t* buffer, uint32_t size) {
  Close();
  // Borrowed images are only read; Write on them is the caller's choice.
  Open(kMemoryBorrowed, const_cast<uint8_t*>(buffer), size);
}

uint32_t CMemoryAccess::Read(void* out, uint32_t count) {
  if (buffer_ == nullptr || out == nullptr) return 0;
  // position_ never passes size_, so the subtraction cannot wrap: with size 10 and position 8, a
  // request for 5 gives 2.
  uint32_t n = count < size_ - position_ ? count : size_ - position_;
  std::memcpy(out, buffer_ + position_, n);
  position_ += n;
  return n;
}

uint32_t CMemoryAccess::Write(const void* data, uint32_t count) {
  if (buffer_ == nullptr || data == nullptr) return 0;
  uint32_t n = count < size_ - position_ ? count : size_ - position_;
  std::memcpy(buffer_ + position_, data, n);
  position_ += n;
  return n;
}

uint32_t CMemoryAccess::Seek(int32_t offset, int32_t origin) {
  if (buffer_ == nullptr) return 0;
  // Worked in 64 bits so that a negative result can be seen and clamped: with size 100, offset -10
  // from the end gives 90 and offset -200 gives 0.
  int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size_;
  int64_t p = base + offset;
  if (p < 0) p = 0;
  if (p > size_) p = size_;
  position_ = static_cast<uint32_t>(p);
  return position_;
}

void CMemoryAccess::Release() {
  // Resetting the mode below keeps a second Release, such as the one in Close, from freeing the
  // block twice.
  if (mode_ == kMemoryOwned) std::free(buffer_);
  mode_ = kMemoryNone;
}

void CMemoryAccess::Close() {
  Release();
  buffer_ = nullptr;
  size_ = 0;
  position_ = 0;
  mode_ = kMemoryNone;
}

uint32_t CGImageBytesPerPixel(uint32_t format) {
  switch (format) {
    case 0: case 1: return 2;
    case 2: return 4;
    case 3: return 3;
    default: return 0;
  }
}

namespace {

bool ReadU32(CAccess* s, uint32_t* v) {
  uint8_t b[4];
  if (s->Read(b, 4) != 4) return false;
  *v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
       static_cast<uint32_t>(b[3]) << 24;
  return true;
}

}  // namespace

void CCGImageRead::Release() {
  pixels_.clear();
  pixels_.shrink_to_fit();
  width_ = height_ = format_ = 0;
  loaded_ = 0;
}

// Releases first because the early returns of ReadFromStream do not reset the fields.
void CCGImageRead::Load(CAccess* stream) {
  Release();
  ReadFromStream(stream);
}

void CCGImageRead::ReadFromStream(CAccess* stream) {
  if (stream == nullptr) return;
  uint32_t lead = 0, version = 0, format = 0, width = 0, height = 0;
  if (!ReadU32(stream, &lead)) return;
  if (lead == 0) {
    if (!ReadU32(stream, &version) || version < 6 || version > 8) return;
  }
  if (!ReadU32(stream, &format) || CGImageBytesPerPixel(format) == 0) return;
  if (!ReadU32(stream, &width) || !ReadU32(stream, &height)) return;
  uint64_t bytes = static_cast<uint64_t>(width) * height * CGImageBytesPerPixel(format);
  uint32_t left = stream->GetSize() - stream->GetPosition();
  // Checked before the resize, so a damaged header cannot ask for more memory than the stream has
  // bytes left.
  if (bytes > left) {
    std::fprintf(stderr, "image: %ux%u pixels do not fit the %u bytes left\n", width, height, left);
    return;
  }
  pixels_.resize(static_cast<size_t>(bytes));
  if (bytes > 0 && stream->Read(pixels_.data(), static_cast<uint32_t>(bytes)) != bytes) {
    Release();
    return;
  }
  // Set only after the pixels have arrived; GetPixel relies on loaded_ and both sizes matching the
  // pixel data.
  width_ = width;
  height_ = height;
  format_ = format;
  loaded_ = 1;
}

void CCGImageRead::GetPixel(uint32_t x, uint32_t y, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const {
  uint8_t rr = 0, gg = 0, bb = 0, aa = 0;
  if (loaded_ && x < width_ && y < height_) {
    uint32_t bpp = CGImageBytesPerPixel(format_);
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * bpp;
    uint32_t w = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    switch (format_) {
      case 0:
        aa = (w & 0x8000) ? 255 : 0;
        // Five bits are scaled to 0..255: 31 gives 255 and 16 gives 131.
        rr = static_cast<uint8_t>(((w >> 10) & 31) * 255 / 31);
        gg = static_cast<uint8_t>(((w >> 5) & 31) * 255 / 31);
        bb = static_cast<uint8_t>((w & 31) * 255 / 31);
        break;
      case 1:
        // Four bits times 17 span 0..255: the word 0xF80F gives alpha 255, red 136, green 0, blue
        // 255.
        aa = static_cast<uint8_t>(((w >> 12) & 15) * 17);
        rr = static_cast<uint8_t>(((w >> 8) & 15) * 17);
        gg = static_cast<uint8_t>(((w >> 4) & 15) * 17);
        bb = static_cast<uint8_t>((w & 15) * 17);
        break;
      case 2:
        rr = p[0], gg = p[1], bb = p[2], aa = p[3];
        break;
      default:
        rr = p[0], gg = p[1], bb = p[2], aa = 255;
        break;
    }
  }
  if (r) *r = rr;
  if (g) *g = gg;
  if (b) *b = bb;
  if (a) *a = aa;
}

}  // namespace lib

}  // namespace core

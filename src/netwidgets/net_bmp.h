// The dot faces' picture files (namespace netwidgets): 8-bit BMPs with a
// 40-byte information header and a full 256-entry palette, read into top-down
// index rows for an 8-bit texture. Every size comes from the file, so each
// is checked against the bytes the file has: an image is kept only when it
// is 8 bits a pixel, uncompressed, of a sensible size, and its padded rows
// all lie inside the file. The rows are copied one by one, dropping the
// file's row padding, so a width that is not a multiple of 4 comes out
// straight.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace netwidgets {

inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr size_t kBmpInfoHeaderSize = 40;
inline constexpr size_t kBmpPaletteSize = 1024;
inline constexpr size_t kBmpPixelOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize + kBmpPaletteSize;  // 1078
inline constexpr int32_t kBmpMaxSide = 4096;

struct NetBmpFileHeader {
  uint16_t type = 0;
  uint32_t size = 0;
  uint16_t reserved1 = 0, reserved2 = 0;
  uint32_t pixelOffset = 0;
};
struct NetBmpInfoHeader {
  uint32_t headerSize = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bitCount = 0;
  uint32_t compression = 0, imageSize = 0;
  int32_t xResolution = 0, yResolution = 0;
  uint32_t coloursUsed = 0, coloursImportant = 0;
};

// A parsed picture: palette entries as red, green, blue, alpha; `pixels`
// width x height index bytes, rows top-down without padding.
struct NetBmpPicture {
  NetBmpFileHeader file;
  NetBmpInfoHeader info;
  std::array<uint8_t, kBmpPaletteSize> palette{};
  std::vector<uint8_t> pixels;
};

// The row stride of the file: the width rounded up to a multiple of 4.
size_t BmpRowStride(int32_t width);
// False (the picture cleared) for anything but a whole, bounded 8-bit
// picture; `reason` then names what was wrong.
bool ParseNetBmp(const uint8_t* data, size_t size, NetBmpPicture* out, const char** reason);

}  // namespace netwidgets

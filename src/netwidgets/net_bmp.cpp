/*
 * Decodes an 8-bit BMP held in memory into RGBA palette entries and packed, top-down index rows.
 * ParseNetBmp fills a local picture, checks its headers and then the byte count, and hands the
 * picture over only when all of that has passed. A failure goes through Fail, which empties the
 * caller's picture and gives the reason.
 */
#include "netwidgets/net_bmp.h"

#include <cstring>

namespace netwidgets {

namespace {

// BMP numbers are stored low byte first; building them from single bytes works at any alignment.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool Fail(NetBmpPicture* out, const char** reason, const char* why) {
  *out = NetBmpPicture{};
  if (reason != nullptr) *reason = why;
  return false;
}

}  // namespace

size_t BmpRowStride(int32_t width) { return (static_cast<size_t>(width) + 3u) & ~static_cast<size_t>(3); }

bool ParseNetBmp(const uint8_t* data, size_t size, NetBmpPicture* out, const char** reason) {
  // This one test covers the header and palette reads below, which all lie in the first 1078
  // bytes.
  if (data == nullptr || size < kBmpPixelOffset) return Fail(out, reason, "shorter than its headers and palette");
  NetBmpPicture pic;
  pic.file.type = U16(data);
  pic.file.size = U32(data + 2);
  pic.file.reserved1 = U16(data + 6);
  pic.file.reserved2 = U16(data + 8);
  pic.file.pixelOffset = U32(data + 10);
  const uint8_t* h = data + kBmpFileHeaderSize;
  pic.info.headerSize = U32(h);
  pic.info.width = static_cast<int32_t>(U32(h + 4));
  pic.info.height = static_cast<int32_t>(U32(h + 8));
  pic.info.planes = U16(h + 12);
  pic.info.bitCount = U16(h + 14);
  pic.info.compression = U32(h + 16);
  pic.info.imageSize = U32(h + 20);
  pic.info.xResolution = static_cast<int32_t>(U32(h + 24));
  pic.info.yResolution = static_cast<int32_t>(U32(h + 28));
  pic.info.coloursUsed = U32(h + 32);
  pic.info.coloursImportant = U32(h + 36);
  if (pic.file.type != 0x4D42) return Fail(out, reason, "not a BMP");
  if (pic.info.headerSize != kBmpInfoHeaderSize) return Fail(out, reason, "not a 40-byte information header");
  if (pic.info.bitCount != 8 || pic.info.compression != 0) return Fail(out, reason, "not 8 bits a pixel, uncompressed");
  // Rows are stored bottom-up; a top-down (negative height) file is not one
  // of ours.
  if (pic.info.width <= 0 || pic.info.height <= 0 || pic.info.width > kBmpMaxSide || pic.info.height > kBmpMaxSide)
    return Fail(out, reason, "of a size out of range");
  const size_t w = static_cast<size_t>(pic.info.width), rows = static_cast<size_t>(pic.info.height);
  const size_t stride = BmpRowStride(pic.info.width);
  // Counts the whole padded rows that the remaining bytes hold. Width 5 has stride 8, so 3 rows
  // need 24 bytes; with 23 the quotient is 2 and the file is refused.
  if ((size - kBmpPixelOffset) / stride < rows) return Fail(out, reason, "shorter than its rows");
  const uint8_t* pal = data + kBmpFileHeaderSize + kBmpInfoHeaderSize;
  // The file stores blue first, so red and blue change places here.
  for (size_t i = 0; i < 256; ++i) {
    pic.palette[i * 4 + 0] = pal[i * 4 + 2];
    pic.palette[i * 4 + 1] = pal[i * 4 + 1];
    pic.palette[i * 4 + 2] = pal[i * 4 + 0];
    pic.palette[i * 4 + 3] = pal[i * 4 + 3];
  }
  pic.pixels.resize(w * rows);
  for (size_t y = 0; y < rows; ++y) {
    // Picture row 0 is the file's last row, because the file runs bottom-up.
    const uint8_t* src = data + kBmpPixelOffset + (rows - 1 - y) * stride;
    std::memcpy(pic.pixels.data() + y * w, src, w);
  }
  *out = std::move(pic);
  if (reason != nullptr) *reason = nullptr;
  return true;
}

}  // namespace netwidgets

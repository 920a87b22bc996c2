/*
 * Turns PNG, BMP, TGA and DDS files in memory into 32-bit ARGB words, top row first, and writes
 * such words back out in each format. DecodeImage picks a decoder from the leading bytes, and each
 * decoder checks the sides and the data before it fills the caller's image, so a false return
 * leaves that image as it was. The encoders append a header and then the pixels through shared
 * little-endian helpers, which keeps the files the same on machines of either byte order.
 */
#include "gfx/image_codec.h"

#include <png.h>

#include <bit>
#include <cstring>

namespace gfx {

namespace {

uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
// Built from single bytes, so the address needs no alignment and the result does not depend on the
// machine's byte order.
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

// A picture's pixels as little-endian words, written into room made once.
// A push per byte was a third of the demo data tools' time under the
// sanitizers, where each push is a call.
void PutPixels(std::vector<uint8_t>& o, const uint32_t* pixels, size_t count) {
  // Appends behind what the vector already holds, so a header written first stays in place: after
  // the 18 bytes of a TGA header the first pixel starts at byte 18.
  const size_t at = o.size();
  o.resize(at + count * 4);
  uint8_t* p = o.data() + at;
  for (size_t i = 0; i < count; ++i, p += 4) {
    const uint32_t v = pixels[i];
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
}

// Rejects empty pictures and bounds both sides, so it must run before width * height is used to
// size a buffer.
bool SizeOk(uint32_t w, uint32_t h) { return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide; }

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // This reads just the header, which lets the size be judged before any pixel memory is made.
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (!SizeOk(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: little-endian ARGB words
  std::vector<uint32_t> px(static_cast<size_t>(image.width) * image.height);
  // A row stride of 0 means rows packed without gaps, matching the vector. Pixels go to a local
  // buffer first, so a file that breaks off midway leaves *out alone.
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // On a little-endian machine the bytes B, G, R, A already lie as the ARGB
  // word, and a pass over every pixel of every picture loaded is not needed.
  if constexpr (std::endian::native != std::endian::little) {
    for (auto& p : px) {
      // The word's own bytes are read as B, G, R, A before the assignment replaces them.
      const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
      p = Le32(b);
    }
  }
  out->width = image.width;
  out->height = image.height;
  out->pixels = std::move(px);
  return true;
}

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t offset = Le32(data + 10);
  uint32_t header = Le32(data + 14);
  // The 64-bit sum keeps a huge header length from wrapping round and passing the check.
  if (header < 40 || 14ull + header > size) return false;
  int32_t w = static_cast<int32_t>(Le32(data + 18));
  int32_t h = static_cast<int32_t>(Le32(data + 22));
  uint32_t bpp = Le16(data + 28);
  uint32_t compression = Le32(data + 30);
  uint32_t colours = Le32(data + 46);
  bool top_down = h < 0;
  // A negative height marks rows stored top down: -720 gives 720 rows. Widening first matters for
  // the lowest 32-bit value, whose negation does not fit in 32 bits.
  int64_t ah = top_down ? -static_cast<int64_t>(h) : h;
  if (w <= 0 || ah <= 0 || !SizeOk(static_cast<uint32_t>(w), static_cast<uint32_t>(ah))) return false;
  if (compression != 0 && !(compression == 3 && bpp == 32)) return false;
  if (bpp != 8 && bpp != 24 && bpp != 32) return false;
  uint32_t width = static_cast<uint32_t>(w), height = static_cast<uint32_t>(ah);
  // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, which round up to 16
  // bytes.
  size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  // The offset is tested first, so the subtraction cannot go below zero.
  if (offset > size || stride * height > size - offset) return false;
  std::vector<uint32_t> palette;
  if (bpp == 8) {
    if (colours == 0 || colours > 256) colours = 256;
    size_t pal = 14ull + header;
    // The palette has to end before the pixels begin; as the offset is already known to lie within
    // the file, this bounds the palette reads too.
    if (pal + colours * 4ull > offset) return false;
    for (uint32_t i = 0; i < colours; ++i) palette.push_back(Le32(data + pal + i * 4) | 0xFF000000u);
  }
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width) * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    // For bottom-up files, output row 0 is taken from the last stored row.
    const uint8_t* row = data + offset + stride * (top_down ? y : height - 1 - y);
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t c;
      if (bpp == 8) {
        uint32_t i = row[x];
        // A file may declare fewer than 256 colours, so an index past the palette becomes opaque
        // black instead of reading beyond it.
        c = i < palette.size() ? palette[i] : 0xFF000000u;
      } else if (bpp == 24) {
        c = 0xFF000000u | row[x * 3] | (row[x * 3 + 1] << 8) | (static_cast<uint32_t>(row[x * 3 + 2]) << 16);
      } else {
        c = Le32(row + x * 4);
      }
      out->pixels[static_cast<size_t>(y) * width + x] = c;
    }
  }
  return true;
}

bool DecodeTga(const uint8_t* data, size_t size, DecodedImage* out) {
  if (size < 18) return false;
  uint32_t id_len = data[0], cmap_type = data[1], type = data[2];
  uint32_t width = Le16(data + 12), height = Le16(data + 14), bpp = data[16], desc = data[17];
  // Only true-colour pictures without a colour map pass, raw (type 2) or run-length coded (type
  // 10). With no signature to go by, these checks also turn away most data that is not a TGA at
  // all.
  if (cmap_type != 0 || (type != 2 && type != 10) || (bpp != 24 && bpp != 32) || !SizeOk(width, height)) return false;
  size_t pos = 18 + id_len;
  if (pos > size) return false;
  uint32_t bytes = bpp / 8;
  size_t count = static_cast<size_t>(width) * height;
  // The pixels must fit the bytes there are before any room is made for
  // them: raw pixels take `bytes` each, and a run-length packet of at most
  // 128 pixels takes at least 1 + `bytes`.
  const size_t left = size - pos;
  // With 40 bytes left and 4 bytes a pixel, at most 40 / 5 = 8 packets fit, so a run-length
  // picture claiming more than 1024 pixels is refused here.
  if (type == 2 ? count * bytes > left : count > left / (1 + bytes) * 128) return false;
  std::vector<uint32_t> px(count);
  // Pixels are stored blue first; 24-bit ones have no alpha byte and are made opaque.
  auto read = [&](const uint8_t* p) {
    uint32_t c = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
    return c | (bytes == 4 ? static_cast<uint32_t>(p[3]) << 24 : 0xFF000000u);
  };
  size_t i = 0;
  if (type == 2) {
    for (; i < count; ++i) px[i] = read(data + pos + i * bytes);
  } else {
    while (i < count) {
      if (pos >= size) return false;
      uint32_t head = data[pos++];
      // The low seven bits hold the count less one and the top bit tells the packet kind: 0x83
      // repeats one pixel four times, 0x03 is followed by four separate pixels.
      size_t n = (head & 0x7F) + 1;
      // A packet may run on across a row end, since i counts through the whole picture, but one
      // that passes the last pixel fails the decode.
      if (n > count - i) return false;
      if (head & 0x80) {
        if (bytes > size - pos) return false;
        uint32_t c = read(data + pos);
        pos += bytes;
        for (size_t k = 0; k < n; ++k) px[i++] = c;
      } else {
        if (n * bytes > size - pos) return false;
        for (size_t k = 0; k < n; ++k, pos += bytes) px[i++] = read(data + pos);
      }
    }
  }
  out->width = width;
  out->height = height;
  out->pixels.assign(count, 0);
  bool top_down = (desc & 0x20) != 0;
  for (uint32_t y = 0; y < height; ++y) {
    // Bit 0x20 of the descriptor says the first stored row is the top one; without it the rows are
    // turned over here.
    uint32_t src_row = top_down ? y : height - 1 - y;
    std::memcpy(&out->pixels[static_cast<size_t>(y) * width], &px[static_cast<size_t>(src_row) * width], width * 4);
  }
  return true;
}

namespace {

// Widens 5, 6 and 5 bit channels to 8 bits, adding half the divisor to round to nearest: red 31
// gives 255, and red 16 gives 4095 / 31 = 132.
uint32_t Rgb565(uint32_t v) {
  uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  return ((r * 255 + 15) / 31) << 16 | ((g * 255 + 31) / 63) << 8 | ((b * 255 + 15) / 31);
}

// Expands one 8-byte block to 16 texels, each choosing from a table of four colours: the two
// stored ones and two derived from them.
void DecodeColourBlock(const uint8_t* p, bool allow_transparent, uint32_t out[16]) {
  uint32_t c0 = Le16(p), c1 = Le16(p + 2);
  uint32_t rgb[4];
  rgb[0] = Rgb565(c0) | 0xFF000000u;
  rgb[1] = Rgb565(c1) | 0xFF000000u;
  // Blends each colour channel by weight and sets alpha to opaque. Between 255 and 0, weights 2
  // and 1 over 3 give 170, and 1 and 2 give 85.
  auto mix = [](uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t d) {
    uint32_t r = 0;
    for (int s = 0; s < 24; s += 8) r |= ((((a >> s) & 255) * wa + ((b >> s) & 255) * wb) / d) << s;
    return r | 0xFF000000u;
  };
  // The order of the two stored colours selects the mode. If the first is not greater, and the
  // format allows it, the third entry is the midpoint and the fourth is fully transparent;
  // otherwise both are thirds.
  if (c0 > c1 || !allow_transparent) {
    rgb[2] = mix(rgb[0], rgb[1], 2, 1, 3);
    rgb[3] = mix(rgb[0], rgb[1], 1, 2, 3);
  } else {
    rgb[2] = mix(rgb[0], rgb[1], 1, 1, 2);
    rgb[3] = 0;
  }
  uint32_t bits = Le32(p + 4);
  // Two bits per texel, lowest bits first, running left to right and then down the 4 x 4 block.
  for (int i = 0; i < 16; ++i) out[i] = rgb[(bits >> (2 * i)) & 3];
}

}  // namespace

bool DecodeDds(const uint8_t* data, size_t size, DecodedImage* out) {
  // The 4-byte signature and the 124-byte header make up the 128 bytes after which the pixels
  // start.
  if (size < 128 || std::memcmp(data, "DDS ", 4) != 0 || Le32(data + 4) != 124) return false;
  uint32_t height = Le32(data + 12), width = Le32(data + 16);
  if (!SizeOk(width, height)) return false;
  uint32_t pf_flags = Le32(data + 80), fourcc = Le32(data + 84), bits = Le32(data + 88);
  const uint8_t* p = data + 128;
  size_t avail = size - 128;
  // Room for the pixels is made only once the file is known to hold them: a
  // header alone may claim 8192 x 8192.
  auto make_room = [&] {
    out->width = width;
    out->height = height;
    out->pixels.assign(static_cast<size_t>(width) * height, 0);
  };
  if (pf_flags & 0x4) {  // compressed
    int kind = fourcc == 0x31545844u ? 1 : fourcc == 0x33545844u ? 3 : fourcc == 0x35545844u ? 5 : 0;
    if (!kind) return false;
    size_t block = kind == 1 ? 8 : 16;
    // A partly used block at the right or bottom edge is still stored whole: a width of 5 takes 2
    // blocks.
    size_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    if (bw * bh * block > avail) return false;
    make_room();
    for (size_t by = 0; by < bh; ++by)
      for (size_t bx = 0; bx < bw; ++bx) {
        const uint8_t* b = p + (by * bw + bx) * block;
        uint32_t texels[16];
        // Kinds 3 and 5 keep 8 bytes of alpha ahead of the colour block, so the colours start at
        // byte 8 and the transparent colour mode is off.
        DecodeColourBlock(b + (kind == 1 ? 0 : 8), kind == 1, texels);
        if (kind == 3) {
          for (int i = 0; i < 16; ++i) {
            // Four bits of alpha per texel, the low half of each byte first. Multiplying by 17
            // spreads 0 to 15 over 0 to 255, so 8 becomes 136.
            uint32_t a = (b[i / 2] >> ((i & 1) * 4)) & 15;
            texels[i] = (texels[i] & 0xFFFFFF) | ((a * 17) << 24);
          }
        } else if (kind == 5) {
          uint32_t a0 = b[0], a1 = b[1], alpha[8];
          alpha[0] = a0;
          alpha[1] = a1;
          // The order of the two end values selects the table: six steps between them, or four
          // steps plus fixed 0 and 255. With 255 and 0 the first step is 1530 / 7 = 218; equal
          // ends take the second form.
          if (a0 > a1) {
            for (int i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
          } else {
            for (int i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
            alpha[6] = 0;
            alpha[7] = 255;
          }
          uint64_t abits = 0;
          // The 3-bit indices cross byte borders (texel 2 uses bits 6 to 8), so the six bytes are
          // joined into one 48-bit word before they are picked apart.
          for (int i = 0; i < 6; ++i) abits |= static_cast<uint64_t>(b[2 + i]) << (8 * i);
          for (int i = 0; i < 16; ++i) texels[i] = (texels[i] & 0xFFFFFF) | (alpha[(abits >> (3 * i)) & 7] << 24);
        }
        for (int i = 0; i < 16; ++i) {
          size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
          // Drops the texels of an edge block that lie outside the picture; at width 5, the second
          // block gives just its first column.
          if (x < width && y < height) out->pixels[y * width + x] = texels[i];
        }
      }
    return true;
  }
  if (!(pf_flags & 0x40) || (bits != 32 && bits != 24)) return false;
  uint32_t rmask = Le32(data + 92), gmask = Le32(data + 96), bmask = Le32(data + 100), amask = Le32(data + 104);
  // Only the channel order that matches the output words is taken, so no channel has to be moved.
  if (rmask != 0xFF0000u || gmask != 0xFF00u || bmask != 0xFFu) return false;
  uint32_t bytes = bits / 8;
  size_t need = static_cast<size_t>(width) * height * bytes;
  if (need > avail) return false;
  make_room();
  // The fourth byte counts as alpha only if the header both flags it and gives its mask; otherwise
  // the pixels are made opaque.
  bool has_alpha = (pf_flags & 0x1) && amask == 0xFF000000u;
  for (size_t i = 0; i < out->pixels.size(); ++i) {
    const uint8_t* q = p + i * bytes;
    uint32_t c = q[0] | (q[1] << 8) | (static_cast<uint32_t>(q[2]) << 16);
    c |= (bytes == 4 && has_alpha) ? static_cast<uint32_t>(q[3]) << 24 : 0xFF000000u;
    out->pixels[i] = c;
  }
  return true;
}

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage* out) {
  if (!data) return false;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return DecodePng(data, size, out);
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out);
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return DecodeDds(data, size, out);
  // TGA comes last because it has no signature at its start: whatever the other tests did not
  // claim is left to its header checks.
  return DecodeTga(data, size, out);
}

// For a PNG the header is enough, so true does not promise that the pixels will decode. The other
// formats are decoded in full to learn their size.
bool ReadImageSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height) {
  if (!data) return false;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    // An oversized PNG still has its sides written to the caller's variables, although the result
    // is false.
    const bool ok = SizeOk(image.width, image.height);
    *width = image.width;
    *height = image.height;
    png_image_free(&image);
    return ok;
  }
  DecodedImage whole;
  if (!DecodeImage(data, size, &whole)) return false;
  *width = whole.width;
  *height = whole.height;
  return true;
}

std::vector<uint8_t> EncodeBmp24(uint32_t width, uint32_t height, const uint32_t* pixels) {
  std::vector<uint8_t> o;
  // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored as 16.
  uint32_t stride = ((width * 3) + 3) & ~3u;
  uint32_t image = stride * height;
  o.push_back('B');
  o.push_back('M');
  Put32(o, 54 + image);
  Put32(o, 0);
  Put32(o, 54);
  Put32(o, 40);
  Put32(o, width);
  // A positive height declares the rows as bottom up, which the copy loop below must match. Alpha
  // is dropped, as there are 3 bytes a pixel.
  Put32(o, height);
  Put16(o, 1);
  Put16(o, 24);
  Put32(o, 0);
  Put32(o, image);
  Put32(o, 2835);
  Put32(o, 2835);
  Put32(o, 0);
  Put32(o, 0);
  // The rows bottom up, each padded with zeros to its stride.
  const size_t at = o.size();
  o.resize(at + static_cast<size_t>(image), 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(height - 1 - y) * width;
    uint8_t* p = o.data() + at + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < width; ++x, p += 3) {
      p[0] = static_cast<uint8_t>(row[x]);
      p[1] = static_cast<uint8_t>(row[x] >> 8);
      p[2] = static_cast<uint8_t>(row[x] >> 16);
    }
  }
  return o;
}

std::vector<uint8_t> EncodeTga32(uint32_t width, uint32_t height, const uint32_t* pixels) {
  std::vector<uint8_t> o(18, 0);
  o[2] = 2;
  // Each side has just two bytes in this header, so neither may exceed 65535.
  o[12] = static_cast<uint8_t>(width);
  o[13] = static_cast<uint8_t>(width >> 8);
  o[14] = static_cast<uint8_t>(height);
  o[15] = static_cast<uint8_t>(height >> 8);
  o[16] = 32;
  o[17] = 0x28;  // top-down, 8 alpha bits
  PutPixels(o, pixels, static_cast<size_t>(width) * height);
  return o;
}

std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const uint32_t* pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bytes;
  // Laying the bytes out as B, G, R, A first makes the buffer fit the declared format on a machine
  // of any byte order.
  PutPixels(bytes, pixels, static_cast<size_t>(width) * height);
  png_alloc_size_t need = 0;
  // Called twice: with no output memory it only reports the size needed, then it writes into a
  // buffer of that size. A failure in either call returns an empty vector.
  if (!png_image_write_to_memory(&image, nullptr, &need, 0, bytes.data(), 0, nullptr)) return {};
  std::vector<uint8_t> o(need);
  if (!png_image_write_to_memory(&image, o.data(), &need, 0, bytes.data(), 0, nullptr)) return {};
  o.resize(need);
  return o;
}

// The fields after the signature must add up to the 124 bytes announced, here 31 words, or the
// pixels would not start at byte 128. The flags and masks are the ones DecodeDds looks for, so a
// picture read back keeps its alpha.
std::vector<uint8_t> EncodeDds32(uint32_t width, uint32_t height, const uint32_t* pixels) {
  std::vector<uint8_t> o;
  o.insert(o.end(), {'D', 'D', 'S', ' '});
  Put32(o, 124);
  Put32(o, 0x100F);  // caps, height, width, pitch, pixel format
  Put32(o, height);
  Put32(o, width);
  Put32(o, width * 4);
  Put32(o, 0);
  Put32(o, 1);
  for (int i = 0; i < 11; ++i) Put32(o, 0);
  Put32(o, 32);
  Put32(o, 0x41);  // RGB with alpha
  Put32(o, 0);
  Put32(o, 32);
  Put32(o, 0xFF0000u);
  Put32(o, 0xFF00u);
  Put32(o, 0xFFu);
  Put32(o, 0xFF000000u);
  Put32(o, 0x1000);
  for (int i = 0; i < 4; ++i) Put32(o, 0);
  PutPixels(o, pixels, static_cast<size_t>(width) * height);
  return o;
}

}  // namespace gfx

// Image files the textures load (PNG, BMP, TGA, DDS) and the BMP files that
// screenshots write. Pixels are 0xAARRGGBB words, rows top-down. Readers
// bound every size by the bytes they were given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

struct DecodedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
};

// Largest side accepted from a file.
constexpr uint32_t kMaxImageSide = 8192;

bool DecodePng(const uint8_t* data, size_t size, DecodedImage* out);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out);
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage* out);
bool DecodeDds(const uint8_t* data, size_t size, DecodedImage* out);
// By signature: PNG, BMP ("BM"), DDS ("DDS "), else TGA.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage* out);
// Only the size DecodeImage would give, from a PNG's header without its
// pixels (the other kinds are decoded whole); false where it would fail
// on the header.
bool ReadImageSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height);

// A 24-bit bottom-up BMP of the pixels (alpha dropped).
std::vector<uint8_t> EncodeBmp24(uint32_t width, uint32_t height, const uint32_t* pixels);
// A 32-bit uncompressed TGA and a PNG, for tools and tests.
std::vector<uint8_t> EncodeTga32(uint32_t width, uint32_t height, const uint32_t* pixels);
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const uint32_t* pixels);
// An uncompressed 32-bit A8R8G8B8 DDS.
std::vector<uint8_t> EncodeDds32(uint32_t width, uint32_t height, const uint32_t* pixels);

}  // namespace gfx

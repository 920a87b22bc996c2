/*
 * Sorts palette files into per-colour buffers, one character part at a time, and hands out
 * pointers into them. LoadFile reads the bytes and ParsePaletteData places them through
 * CopyPalette and Buffer, which makes a colour on first use. An old-form file ends with
 * ApplyAlphaMask, which reads colour 64 and rewrites the fourth bytes of the other colours. The
 * parts share the buffers, but loading one leaves the palettes of the others alone.
 */
#include "chardata/chara_palette.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/game_file.h"

using namespace core;

namespace chardata {

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

constexpr size_t kOldHeader = 4;
constexpr size_t kNewHeader = 16;
constexpr int32_t kEntries = 256;

}  // namespace

CCharaPalette::ColourBuffer& CCharaPalette::Buffer(int32_t colour) {
  std::unique_ptr<ColourBuffer>& b = buffers[colour];
  // One file supplies only indexes k and k + 8, so the rest of a new buffer shows the ramp until
  // those parts are loaded. The colour number is not tested here; callers keep it within 0 to 64.
  if (b == nullptr) {
    b = std::make_unique<ColourBuffer>();
    for (int32_t p = 0; p < kPalettesPerColour; ++p) {
      uint8_t* pal = b->data() + p * kPaletteBytes;
      for (int32_t j = 0; j < kEntries; ++j) {
        pal[j * 4] = pal[j * 4 + 1] = pal[j * 4 + 2] = static_cast<uint8_t>(j);
        pal[j * 4 + 3] = 255;
      }
    }
  }
  return *b;
}

void CCharaPalette::CopyPalette(int32_t colour, int32_t index, const uint8_t* src) {
  std::memcpy(Buffer(colour).data() + index * kPaletteBytes, src, kPaletteBytes);
}

bool CCharaPalette::LoadFile(const std::string& path, int32_t part) {
  std::vector<uint8_t> bytes;
  if (!FileExists(path.c_str()) || !ReadGameFileWhole(path.c_str(), &bytes)) return false;
  if (!ParsePaletteData(bytes.data(), bytes.size(), part)) {
    std::fprintf(stderr, "%s: not a palette file; skipped\n", path.c_str());
    return false;
  }
  return true;
}

bool CCharaPalette::ParsePaletteData(const uint8_t* data, size_t size, int32_t part) {
  if (data == nullptr || part < 0 || part >= kParts || size < kOldHeader) return false;
  uint32_t n = Le32(data);
  size_t start = kOldHeader;
  bool newForm = false, halves = true;
  if (n == kNewFormTag) {
    if (size < kNewHeader) return false;
    newForm = true;
    halves = Le32(data + 4) != 0;
    n = Le32(data + 12);
    start = kNewHeader;
  }
  // Never past the end: a short file gives the palettes it holds.
  const size_t held = (size - start) / kPaletteBytes;
  if (n > held) n = static_cast<uint32_t>(held);
  // At least 65, and more for a large file: n = 130 gives 130. SetCurrent tests against this count
  // but Palette against kColours, so a colour that SetCurrent takes can still give null there.
  count = std::max(static_cast<int32_t>(n), kColours);
  const uint8_t* pals = data + start;
  const uint32_t firstCount = halves ? n / 2 : n;
  for (uint32_t i = 0; i < firstCount && i < static_cast<uint32_t>(kColours); ++i) {
    CopyPalette(static_cast<int32_t>(i), part, pals + i * kPaletteBytes);
  }
  for (uint32_t i = 0; i < firstCount && i < static_cast<uint32_t>(kColours); ++i) {
    // With halves and n = 130, firstCount is 65, so colour 2 has file palette 2 at index part and
    // 67 at part + 8.
    const uint32_t from = halves ? firstCount + i : i;
    if (from >= n) break;
    CopyPalette(static_cast<int32_t>(i), part + kParts, pals + from * kPaletteBytes);
  }
  if (newForm) return true;
  // Zeroed here instead of going through Buffer, whose ramp ApplyAlphaMask would read as real
  // alpha values.
  if (buffers[kAlphaColour] == nullptr) {
    buffers[kAlphaColour] = std::make_unique<ColourBuffer>();
    buffers[kAlphaColour]->fill(0);
  }
  if (n > static_cast<uint32_t>(kAlphaColour)) {
    CopyPalette(kAlphaColour, part, pals + kAlphaColour * kPaletteBytes);
    CopyPalette(kAlphaColour, part + kParts, pals + kAlphaColour * kPaletteBytes);
  }
  ApplyAlphaMask(part);
  return true;
}

void CCharaPalette::ApplyAlphaMask(int32_t part) {
  if (part < 0 || part >= kParts) return;
  uint8_t table[kEntries] = {};
  bool any = false;
  if (buffers[kAlphaColour] != nullptr) {
    const uint8_t* src = buffers[kAlphaColour]->data() + part * kPaletteBytes;
    for (int32_t j = 1; j < kEntries; ++j) {
      table[j] = src[j * 4];
      any = any || table[j] != 0;
    }
  }
  // A source byte of 128 at entry 5 gives entry 5 alpha 128 in the loaded colours below 64.
  if (!any) std::fill(table + 1, table + kEntries, uint8_t{255});
  for (int32_t c = 0; c < kAlphaColour; ++c) {
    if (buffers[c] == nullptr) continue;
    for (int32_t index : {part, part + kParts}) {
      uint8_t* pal = buffers[c]->data() + index * kPaletteBytes;
      for (int32_t j = 0; j < kEntries; ++j) pal[j * 4 + 3] = table[j];
    }
  }
}

void CCharaPalette::SetCurrent(int32_t colour, int32_t value) {
  if (colour >= 0 && colour < count) current_colour = colour;
  current_value = value;
}

// Pointers handed out by Palette dangle after this.
void CCharaPalette::Release() {
  for (auto& b : buffers) b.reset();
  current_colour = current_value = count = 0;
  working.fill(0);
}

const uint8_t* CCharaPalette::Palette(int32_t colour, int32_t index) const {
  if (colour < 0 || colour >= kColours || index < 0 || index >= kPalettesPerColour) return nullptr;
  const auto& b = buffers[colour];
  return b == nullptr ? nullptr : b->data() + index * kPaletteBytes;
}

bool CCharaPalette::HasColour(int32_t colour) const { return Palette(colour, 0) != nullptr; }

}  // namespace chardata

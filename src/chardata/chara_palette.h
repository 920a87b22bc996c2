// Public header of src/chardata (namespace chardata).
// A character's palettes as its palette files give them: up to 65 colours
// (colour numbers 0 to 64), each 16 palettes of 256 four-byte entries: for
// each of the 8 palette parts k, the first-half palette at index k and the
// second-half palette at index k + 8. Entries keep the files' byte order;
// the palette texture converts them.
//
// File forms ("<base>.pal" for part 0, "<base>_p<k>.pal" for part k,
// little-endian):
// - old: u32 count n, then n palettes of 1,024 bytes; the first n/2 are the
//   first halves of colours 0, 1, ..., the next n/2 the second halves. With
//   n above 64, file palette 64 is the alpha source: the first byte of its
//   entries is the alpha of every colour's entries (entry 0 always clear).
// - new: u32 0xFFFF, u32 halves flag, u32 reserved, u32 n, palettes from byte
//   16; without the halves flag palette i is both halves of colour i. No
//   alpha source.
// A file shorter than its count says is read as far as it holds whole
// palettes (the count is cut to that) rather than past its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace chardata {

class CCharaPalette {
 public:
  static constexpr int32_t kColours = 65;
  static constexpr int32_t kParts = 8;
  static constexpr int32_t kPalettesPerColour = 16;
  static constexpr size_t kPaletteBytes = 1024;
  static constexpr int32_t kAlphaColour = 64;
  static constexpr uint32_t kNewFormTag = 0xFFFF;
  using ColourBuffer = std::array<uint8_t, kPalettesPerColour * kPaletteBytes>;

  virtual ~CCharaPalette() = default;

  // Reads the file and stores it as part k of every colour; false when the
  // file is missing, unreadable or not a palette file.
  bool LoadFile(const std::string& path, int32_t part);
  // The same from the file's bytes.
  bool ParsePaletteData(const uint8_t* data, size_t size, int32_t part);
  // The colour in use: taken only when 0 or more and below the count.
  void SetCurrent(int32_t colour, int32_t value);
  // Frees every colour; current colour, value and count 0; working palette clear.
  void Release();
  // The alpha step of part k on its own: alpha from colour 64's part-k
  // palette (all opaque when it is missing or all zero), entry 0 clear.
  void ApplyAlphaMask(int32_t part);

  // Palette `index` (0 to 15) of a colour, or null when the colour holds
  // nothing.
  const uint8_t* Palette(int32_t colour, int32_t index) const;
  bool HasColour(int32_t colour) const;

  int32_t current_colour = 0;
  int32_t current_value = 0;
  int32_t count = 0;
  std::unique_ptr<ColourBuffer> buffers[kColours];
  std::array<uint8_t, kPaletteBytes> working{};

 private:
  // The colour's buffer, made on first use as a grey ramp (entry j of every
  // palette (j, j, j, 255)).
  ColourBuffer& Buffer(int32_t colour);
  void CopyPalette(int32_t colour, int32_t index, const uint8_t* src);
};

}  // namespace chardata

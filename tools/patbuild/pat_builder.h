// A ".pat" picture file under construction, as the picture-sheet tools
// build them: one page, parts cut from it with their centre as pivot (each
// part in the slot of its own number), and patterns that place parts, in
// the pattern slots in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/image_codec.h"
#include "gfx/pat_file.h"

namespace patbuild {

class PatBuilder {
 public:
  PatBuilder();
  // Frees the picture unless it was taken.
  ~PatBuilder();
  PatBuilder(const PatBuilder&) = delete;
  PatBuilder& operator=(const PatBuilder&) = delete;

  // A part over the page rectangle (u, v, w, h); returns its slot.
  int32_t Part(const char* name, int32_t u, int32_t v, int32_t w, int32_t h);
  int32_t PartCount() const;

  // One part placed in a pattern.
  struct Place {
    int32_t slot;
    int32_t x = 0, y = 0;
    float sx = 1.0f, sy = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    uint8_t blend = 0;   // 0 alpha, 1 adding
    uint8_t filter = 1;  // 1 linear, 0 point
  };
  // A pattern of the places in order, in the next pattern slot.
  void Pattern(const std::string& name, const std::vector<Place>& places);

  // The picture with its page: the pixels kept raw, or as a PNG file (a
  // mostly empty page packs small). The caller frees it (gfx::FreePatData).
  gfx::CPatData* Take(const char* page_name, gfx::DecodedImage image, bool as_png);

 private:
  gfx::CPatData* data_;
  size_t next_pattern_ = 0;
};

}  // namespace patbuild

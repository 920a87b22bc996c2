// Any bytes as a font file: the reader must stay inside them, a font that
// loads must measure any text, and what loads must write back the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/bmfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfx::BMFontFileData f;
  if (gfx::ParseBMFontFile(data, size, &f)) {
    std::vector<uint8_t> again = gfx::WriteBMFontFile(f);
    gfx::BMFontFileData g;
    if (!gfx::ParseBMFontFile(again.data(), again.size(), &g) || gfx::WriteBMFontFile(g) != again) std::abort();
  }
  static gfx::CBMFont font;
  font.kind_ = size > 0 ? static_cast<int32_t>(data[0] % 10) : 0;
  if (font.LoadFromMemory(data, size, "", false)) {
    std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    text.push_back('\0');
    font.GetTextWidth(text.c_str());
    font.draw_scale_x = 37;
    font.GetTextWidth(text.c_str());
    font.draw_scale_x = 100;
  }
  return 0;
}

// Network text over any bytes: every piece the tag parser hands out lies
// inside the text, a plain segment holds no percent sign unless the text is
// raw, icons are grades 0..9, the pen advances by exactly the pieces drawn,
// and digit grouping never writes past its buffer, whatever the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "netwidgets/net_text.h"

using namespace netwidgets;

namespace {

// Every byte 7 pixels wide; a draw outside the text's pieces aborts.
class CheckingFonts final : public NetTextFonts {
 public:
  bool HasFont(int32_t slot) const override { return slot == 0; }
  int32_t BaseHeight(int32_t) const override { return 30; }
  int32_t Language() const override { return 0; }
  int32_t MeasureFont(int32_t, const char* text, int32_t, int32_t, bool) override { return Width(text); }
  void DrawFont(gfx::CDrawList*, int32_t, uint8_t, int32_t, int32_t, const char* text, uint32_t, int32_t, int32_t,
                int32_t, bool) override {
    drawn += Width(text);
  }
  int32_t MeasureGlyph(const char* text, int32_t, int32_t, int32_t) override { return Width(text); }
  void DrawGlyph(gfx::CDrawList*, uint8_t, int32_t, int32_t, const char* text, uint32_t, int32_t, bool, int32_t,
                 int32_t, int32_t) override {
    drawn += Width(text);
  }
  void DrawGradeIcon(gfx::CDrawList*, int32_t k, int32_t, int32_t, uint32_t, int32_t) override {
    if (k < 0 || k >= kGradeTagCount) std::abort();
    drawn += kGradeIconAdvance;
  }
  std::string ReplaceWords(const char* text) override { return text; }
  void SetTypedTextMode(bool) override {}

  int32_t drawn = 0;
  bool raw = false;

 private:
  int32_t Width(const char* text) const {
    size_t n = std::strlen(text);
    if (n == 0) std::abort();  // empty segments are never drawn
    if (!raw && std::memchr(text, '%', n)) std::abort();
    return static_cast<int32_t>(n) * 7;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool raw = data[0] & 1;
  const size_t out_size = data[0] >> 1;  // 0..127: small buffers find the bounds
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  for (const NetTextToken& t : TokenizeNetworkText(text.data(), text.size(), raw)) {
    if (t.begin > text.size() || t.length > text.size() - t.begin) std::abort();
    if (t.kind == NetTextToken::kIcon) {
      if (t.icon != FindGradeTag(text.data() + t.begin, t.length) || t.icon < 0) std::abort();
    } else if (t.length == 0 || (!raw && std::memchr(text.data() + t.begin, '%', t.length))) {
      std::abort();
    }
  }

  // The engine draws the text up to its first NUL, as C text.
  CheckingFonts fonts;
  fonts.raw = raw;
  NetworkText engine(fonts);
  engine.SetRawText(raw);
  const int32_t measured = engine.GetNetworkTextWidth(text.c_str());
  const int32_t advance = engine.DrawNetworkText(10, 10, text.c_str(), 1);
  if (measured != advance || advance != fonts.drawn) std::abort();

  std::string guarded(out_size + 16, '\x5a');
  const size_t n = FormatDigitGrouping(guarded.data(), out_size, text.c_str(), !raw);
  for (size_t i = out_size; i < guarded.size(); ++i) {
    if (guarded[i] != '\x5a') std::abort();
  }
  if (out_size > 0 && (n >= out_size || std::strlen(guarded.c_str()) != n)) std::abort();
  return 0;
}

// Any bytes as marked-up text through the layout walk (a dry run with a
// small font), the pen's measuring and the argument reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/font_texture.h"

namespace {

// Loads one generated font into slots 0 and 1, on the first call only, since the fonts stay loaded
// between inputs.
void EnsureFont() {
  static bool done = false;
  if (done) return;
  done = true;
  gfx::BMFontFileData f;
  f.line_height = 16;
  f.pages = {"p.png"};
  for (uint32_t c = 32; c < 127; ++c) {
    gfx::BMFontCharRecord r;
    r.id = c;
    r.width = 7;
    r.height = 12;
    r.xadvance = 8;
    f.chars.push_back(r);
  }
  // A few characters beyond ASCII advance by 16 where the ASCII ones advance by 8, so a line can
  // mix both widths.
  for (uint32_t c : {0x3042u, 0x300Au, 0xFF1Cu, 0xFF1Eu, 0xFF04u, 0x25CFu}) {
    gfx::BMFontCharRecord r;
    r.id = c;
    r.width = 15;
    r.height = 15;
    r.xadvance = 16;
    f.chars.push_back(r);
  }
  std::vector<uint8_t> bytes = gfx::WriteBMFontFile(f);
  for (int slot = 0; slot < 2; ++slot) {
    gfx::LoadBMFont("none", slot == 0 ? 0 : 6, slot, slot);
    gfx::GetBMFont(slot)->LoadFromMemory(bytes.data(), bytes.size(), "", false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureFont();
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::string body = text.c_str();  // up to the first NUL
  for (int slot = 0; slot < 2; ++slot) {
    // A new manager for each slot, so no layout state carries over from the other font.
    gfx::CD3DXFontManageEx r;
    r.SetDryRun(true);
    r.SetTextureSize(256, 64);
    r.main_pen.slot = slot;
    r.main_pen.size = 16;
    r.ruby_pen.slot = slot;
    r.ruby_pen.size = 8;
    r.emphasis_pen.slot = slot;
    // The last argument follows the input's length: 1 for an odd size, 0 for an even one.
    r.LayoutText(0, 20, body.c_str(), 0xFFFFFFFFu, size & 1);
    r.LayoutText(10, 0, body.c_str(), 0xFF00FF00u, 0);
    r.main_pen.MeasureText(body.c_str());
  }
  gfx::CTextTokenizer t;
  t.Init(0, body.c_str());
  int32_t v = 0;
  char buf[64];
  int32_t len = 0;
  // Eight rounds at most, so the loop ends even if no reader moves the cursor.
  for (int i = 0; i < 8 && *t.Cursor(); ++i) {
    t.GetInt(&v, true);
    // Passing the buffer's size lets inputs longer than 64 bytes test the limit.
    t.GetQuotedString(buf, sizeof buf, true, &len);
    t.ReadUntilDash(buf, sizeof buf);
    t.PeekAt(3);
    t.LineBreakLength();
    t.SkipTo(',');
  }
  return 0;
}

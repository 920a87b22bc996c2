#include "customsheets.h"

#include <algorithm>
#include <cstdio>

#include "canvas.h"
#include "gfx/pat_file.h"
#include "pat_builder.h"
#include "sheet_places.h"

using hudsheets::Canvas;
using hudsheets::Mix;

namespace menusheets {
namespace {

constexpr uint32_t kTeal = 0xFF0E2A33u;
constexpr uint32_t kPlum = 0xFF2A1838u;

}  // namespace

gfx::CPatData* MakeCustomizeScreen() {
  // Page: a 64 x 64 gradient, a 32 x 32 plain block and a 32 x 32 framed
  // block (a bright rim round a clear middle).
  Canvas c(128, 64);
  c.Gradient(0, 0, 64, 64, kTeal, kPlum);
  c.Fill(64, 0, 32, 32, hudsheets::kWhite);
  c.Fill(96, 0, 32, 32, 0x30FFFFFFu);
  c.Frame(96, 0, 32, 32, 2, hudsheets::kWhite);
  patbuild::PatBuilder file;
  const int32_t grad = file.Part("grad", 0, 0, 64, 64);
  const int32_t block = file.Part("block", 64, 0, 32, 32);
  const int32_t rim = file.Part("rim", 96, 0, 32, 32);
  file.Pattern("cus_bg000", {Spot(grad, 0, 0, 1280, 720, 64, 64, 0xFFFFFFFFu)});
  file.Pattern("cus_info_4line", {Spot(block, 150, 566, 980, 100, 32, 32, 0xB0081018u),
                                  Spot(rim, 150, 566, 980, 100, 32, 32, 0x80E8C060u)});
  file.Pattern("cus_info_2line", {Spot(block, 150, 566, 980, 60, 32, 32, 0xB0081018u),
                                  Spot(rim, 150, 566, 980, 60, 32, 32, 0x80E8C060u)});
  file.Pattern("cus_ip000", {Spot(block, 1000, 34, 230, 44, 32, 32, 0xC0101828u),
                             Spot(rim, 1000, 34, 230, 44, 32, 32, 0xC0E8C060u)});
  // Each menu's list header in a tint of its own.
  static const uint32_t kHeaderTint[6] = {0x90203858u, 0x90383058u, 0x90204838u,
                                          0x90483020u, 0x90303048u, 0x90402840u};
  for (int32_t i = 0; i < 6; ++i)
    file.Pattern(Three("cus_listbg", 100 * i), {Spot(block, 30, 84, 680, 240, 32, 32, kHeaderTint[i]),
                                                Spot(block, 30, 84, 680, 4, 32, 32, 0xFFE8C060u)});
  // The title picker's header: the list's header with a strip for the
  // group tabs under the list.
  file.Pattern("cus_listbg201", {Spot(block, 30, 84, 680, 240, 32, 32, kHeaderTint[2]),
                                 Spot(block, 30, 84, 680, 4, 32, 32, 0xFFE8C060u),
                                 Spot(block, 250, 654, 530, 40, 32, 32, 0x90102030u)});
  // The colour editor's header over its part and colour lists.
  file.Pattern("cus_listbg401", {Spot(block, 30, 84, 680, 60, 32, 32, 0x90302040u),
                                 Spot(block, 30, 144, 680, 4, 32, 32, 0xFFE8C060u)});
  file.Pattern("cus_preview_000", {Spot(block, 724, 124, 552, 232, 32, 32, 0xA0000000u),
                                   Spot(rim, 724, 124, 552, 232, 32, 32, 0x60FFFFFFu)});
  file.Pattern("cus_preview_001", {Spot(block, 724, 124, 552, 502, 32, 32, 0xA0000000u),
                                   Spot(rim, 724, 124, 552, 502, 32, 32, 0x60FFFFFFu)});
  // The title picker's preview of the title being composed.
  file.Pattern("cus_preview_002", {Spot(block, 724, 124, 552, 120, 32, 32, 0xA0000000u),
                                   Spot(rim, 724, 124, 552, 120, 32, 32, 0x60FFFFFFu)});
  // The pickers' header highlight (steady, so that a picture of a picker
  // does not depend on how long it took to load), the rule under the
  // header and the points box they never show.
  for (int32_t i = 0; i < 4; ++i)
    file.Pattern(Three("cursor_title", i), {Spot(block, 150, 84, 410, 40, 32, 32, 0x30FFE080u)});
  file.Pattern("cus_cateline000", {Spot(block, 30, 132, 680, 2, 32, 32, 0xC0E8C060u)});
  file.Pattern("customize_win10", {Spot(block, 440, 300, 400, 120, 32, 32, 0xE0101828u)});
  // The sub-list's panel fades in over three cells and out over two.
  static const uint32_t kIn[3] = {0x40, 0x80, 0xB0};
  for (int32_t i = 0; i < 3; ++i)
    file.Pattern(Three("submenu_listbg", i), {Spot(block, 384, 88, 324, 232, 32, 32, kIn[i] << 24 | 0x182848u)});
  static const uint32_t kOut[2] = {0x70, 0x30};
  for (int32_t i = 0; i < 2; ++i)
    file.Pattern(Three("submenu_listbg", 100 + i), {Spot(block, 384, 88, 324, 232, 32, 32, kOut[i] << 24 | 0x182848u)});
  // The colour menus: the shadow under the preview character (steady
  // over its five cells), the window behind the colour lists, the list
  // boards, markers and arrows.
  for (int32_t i = 0; i < 5; ++i)
    file.Pattern(Three("cus_shadow_", i), {Spot(block, 906, 592, 160, 20, 32, 32, 0x60000000u)});
  file.Pattern("cus_palewin_000", {Spot(block, 24, 130, 692, 470, 32, 32, 0xC0081018u),
                                   Spot(rim, 24, 130, 692, 470, 32, 32, 0x80E8C060u)});
  // Cells the menus place themselves: centred on their animation's place.
  const auto at = [](int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    patbuild::PatBuilder::Place p{slot};
    p.x = x;
    p.y = y;
    p.sx = static_cast<float>(w) / 32.0f;
    p.sy = static_cast<float>(h) / 32.0f;
    p.colour = colour;
    return p;
  };
  // A word taken: its row flashes, brightest first.
  for (int32_t f = 0; f < 4; ++f)
    file.Pattern(Three("cursor_title", 100 + f),
                 {at(block, 262, 12, 540, 38, (0xC0u - 0x28u * static_cast<uint32_t>(f)) << 24 | 0xFFF0A0u)});
  file.Pattern("pale_cursor_na_000", {at(block, 0, 0, 180, 36, 0x30FFFFFFu)});
  file.Pattern("pale_cursor_na_100", {at(block, 0, 0, 180, 36, 0x70E8C060u)});
  for (int32_t f = 0; f < 4; ++f) {
    file.Pattern(Three("pale_cursor_ac_", f), {at(rim, 0, 0, 184, 40, 0xFFFFE080u)});
    file.Pattern(Three("pale_cursor_ac_", 100 + f), {at(rim, 0, 0, 184, 40, 0xFFFFE080u)});
    file.Pattern(Three("pale_cursor_ac_", 200 + f),
                 {at(block, 0, 0, 184, 40, (0xC0u - 0x28u * static_cast<uint32_t>(f)) << 24 | 0xFFE080u)});
    // The part list's markers: a part row, and the taller base row.
    file.Pattern(Three("cursor_color01", f), {at(rim, 100, -10, 300, 40, 0xFFFFE080u)});
    file.Pattern(Three("cursor_color02", f), {at(rim, 100, 10, 300, 44, 0xFFFFE080u)});
    file.Pattern(Three("arrow_ef0", f), {at(block, 0, 0, 24, 8, 0xFFE8C060u)});
    file.Pattern(Three("arrow_ef1", f), {at(block, 0, 0, 24, 8, 0xFFE8C060u)});
  }
  return file.Take("customize00", c.Take(), true);
}

gfx::CPatData* MakeCustomizeIcons(const std::vector<std::string>& names) {
  // One 48 x 128 tile per fighter and look, in the fighter's own tint.
  constexpr int32_t kW = 48, kH = 128;
  static const uint32_t kTints[4] = {0xFFC83C28u, 0xFF325AC8u, 0xFF3CA050u, 0xFFA050B4u};
  const int32_t n = static_cast<int32_t>(names.size());
  // A page of powers of two, as the texture it becomes.
  Canvas c(256, 512);
  patbuild::PatBuilder file;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t tint = kTints[i % 4];
    const uint32_t looks[3] = {tint, Mix(tint, 0xFF202020u, 2, 3), Mix(tint, 0xFFFFE080u, 1, 2)};
    for (int32_t look = 0; look < 3; ++look) {
      const int32_t x = kW * look, y = kH * i;
      c.Gradient(x, y, kW, kH, Mix(looks[look], 0xFF000000u, 1, 3), 0xFF101018u);
      c.Disc(x + 24, y + 34, 12, look == 1 ? 0xFF686058u : 0xFFF0C8A0u);
      c.Fill(x + 12, y + 50, 24, 44, looks[look]);
      c.Fill(x + 14, y + 94, 8, 26, 0xFF202028u);
      c.Fill(x + 26, y + 94, 8, 26, 0xFF202028u);
      c.Frame(x, y, kW, kH, 2, look == 2 ? 0xFFFFE080u : 0xFF808890u);
      const int32_t slot = file.Part((names[static_cast<size_t>(i)] + std::to_string(look)).c_str(), x, y, kW, kH);
      static const char* const kSuffix[3] = {"", "l", "c"};
      // The tile lights up over the five cells of its entrance.
      for (int32_t f = 0; f < 5; ++f) {
        patbuild::PatBuilder::Place p{slot};
        p.colour = (0x60u + 0x26u * static_cast<uint32_t>(f)) << 24 | 0xFFFFFFu;
        file.Pattern(Three(("icon_" + names[static_cast<size_t>(i)] + "_").c_str(), f) + kSuffix[look], {p});
      }
    }
  }
  return file.Take("customize_icon00", c.Take(), true);
}

gfx::DecodedImage MakeColourThumbBase() {
  Canvas c(1024, 512);
  c.Gradient(96, 0, 96, 168, 0xFF283448u, 0xFF101820u);
  c.Frame(96, 0, 96, 168, 2, 0xFF607080u);
  c.Gradient(192, 0, 96, 168, 0xFF685020u, 0xFF201808u);
  c.Frame(192, 0, 96, 168, 3, 0xFFFFE080u);
  // The custom colours: a figure with a mixed body and the slot's number.
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t x = 96 * k, y = 170;
    const uint32_t a = Mix(0xFFC83C28u, 0xFF325AC8u, k, 7), b = Mix(0xFF3CA050u, 0xFFE8C060u, k, 7);
    c.Disc(x + 48, y + 40, 14, 0xFFF0C8A0u);
    c.Fill(x + 30, y + 58, 18, 56, a);
    c.Fill(x + 48, y + 58, 18, 56, b);
    c.Fill(x + 32, y + 114, 12, 34, 0xFF202028u);
    c.Fill(x + 52, y + 114, 12, 34, 0xFF202028u);
    const std::string label = "C" + std::to_string(k + 1);
    c.Outlined(x + 6, y + 150, label.c_str(), 1, hudsheets::kWhite);
  }
  return c.Take();
}

gfx::DecodedImage MakeColourThumbs(const uint8_t* palettes, int32_t count, int32_t first) {
  Canvas c(480, 504);
  for (int32_t k = 0; k < 15; ++k) {
    const int32_t colour = first + k;
    if (colour >= count) break;
    const uint8_t* pal = palettes + static_cast<size_t>(colour) * 1024;
    auto entry = [pal](int32_t i) {
      const uint8_t* e = pal + 4 * i;
      return 0xFF000000u | uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | uint32_t{e[2]};
    };
    const int32_t x = 96 * (k % 5), y = 168 * (k / 5);
    c.Disc(x + 48, y + 40, 14, entry(3));
    c.Fill(x + 28, y + 58, 40, 52, entry(1));
    c.Fill(x + 28, y + 102, 40, 8, entry(2));
    c.Fill(x + 30, y + 110, 14, 38, entry(4));
    c.Fill(x + 52, y + 110, 14, 38, entry(4));
    char label[16];
    std::snprintf(label, sizeof label, "%02d", colour + 1);
    c.Outlined(x + 6, y + 150, label, 1, hudsheets::kWhite);
  }
  return c.Take();
}

gfx::CPatData* MakeAnnouncerPreview(const char* label, uint32_t tint) {
  Canvas c(256, 320);
  c.Gradient(0, 0, 256, 320, Mix(tint, 0xFF000000u, 1, 3), 0xFF101018u);
  c.Disc(128, 90, 44, 0xFFF0C8A0u);
  c.Fill(70, 140, 116, 150, tint);
  c.Frame(0, 0, 256, 320, 3, 0xFFE8C060u);
  c.Outlined(128 - Canvas::TextWidth(label, 2) / 2, 296, label, 2, hudsheets::kWhite);
  patbuild::PatBuilder file;
  const int32_t slot = file.Part("preview", 0, 0, 256, 320);
  file.Pattern("menu_preview000", {Spot(slot, 860, 150, 256, 320, 256, 320, 0xFFFFFFFFu)});
  return file.Take("menucha_preview", c.Take(), true);
}

gfx::DecodedImage MakeCustomizeNavi() {
  Canvas c(1024, 1024);
  // The pickers' tab dots: a dim one (0, 0) and the current one (16, 0).
  c.Disc(8, 8, 5, 0x80FFFFFFu);
  c.Disc(24, 8, 6, 0xFFE8C060u);
  // Header: a dark band with a gold rule along its foot and a lighter tab
  // at its right end.
  c.Gradient(0, 544, 1024, 96, 0xE0182840u, 0xE0101828u);
  c.Fill(0, 632, 1024, 4, 0xFFE8C060u);
  c.Fill(700, 560, 300, 60, 0x40FFFFFFu);
  // Body: a translucent wash.
  c.Fill(0, 640, 1024, 32, 0x90081018u);
  // Footer: the wash closing with a rule.
  c.Fill(0, 672, 1024, 64, 0x90081018u);
  c.Fill(0, 672, 1024, 3, 0xFFE8C060u);
  // The title picker's group tab (720, 826, 32 x 32), tinted by the
  // menu, and the band behind the title being composed: a left end
  // (512, 880), a middle (672, 880) and a right end (864, 880), 64 high.
  c.Fill(722, 830, 28, 24, 0xFFFFFFFFu);
  c.Gradient(512, 880, 512, 64, 0x60E8C060u, 0x20E8C060u);
  c.Fill(512, 880, 512, 2, 0xFFE8C060u);
  c.Fill(512, 942, 512, 2, 0xFFE8C060u);
  c.Fill(512, 880, 4, 64, 0xFFE8C060u);
  return c.Take();
}

gfx::DecodedImage MakeCustomizeList(const std::vector<std::string>& labels) {
  Canvas c(512, static_cast<uint32_t>(32 * std::max<size_t>(labels.size(), 1)));
  for (size_t row = 0; row < labels.size(); ++row) {
    const int32_t y = static_cast<int32_t>(row) * 32;
    c.Fill(4, y + 28, 300, 2, 0x80E8C060u);
    c.Outlined(12, y + 6, labels[row].c_str(), 3, 0xFFF4F0E0u);
  }
  return c.Take();
}

gfx::CPatData* MakeMenuCommonBackdrop(int32_t number) {
  Canvas c(64, 64);
  const uint32_t bottom = number == 0 ? 0xFF301C40u : 0xFF1C3040u;
  c.Gradient(0, 0, 64, 64, 0xFF0C1020u, bottom);
  patbuild::PatBuilder file;
  const int32_t grad = file.Part("grad", 0, 0, 64, 64);
  file.Pattern("menu_bg100", {Spot(grad, 0, 0, 1280, 720, 64, 64, 0xFFFFFFFFu)});
  char name[32];
  std::snprintf(name, sizeof name, "menu_bg%02d", number);
  return file.Take(name, c.Take(), true);
}

gfx::DecodedImage MakeCardPart(int32_t kind, int32_t id) {
  static const uint32_t kShades[3] = {0xFF3060A0u, 0xFFA04060u, 0xFF40A070u};
  const uint32_t shade = kShades[(id % 3 + 3) % 3];
  Canvas c(512, 192);
  // The four parts are drawn at one priority in an order the draw list
  // keeps to itself: none covers another.
  switch (kind) {
    case 0:  // frame: the rim
      c.Frame(0, 0, 512, 192, 6, shade);
      c.Frame(8, 8, 496, 176, 1, 0x80FFFFFFu);
      break;
    case 1:  // panel: the ground left of the character, behind the name
      c.Gradient(12, 12, 350, 128, Mix(shade, 0xFF000000u, 1, 2), 0xFF101018u);
      c.Fill(12, 12, 350, 2, 0xC0FFFFFFu);
      break;
    case 2:  // character: a figure on the right
      c.Fill(370, 12, 130, 128, Mix(shade, 0xFF000000u, 2, 3));
      c.Disc(435, 48, 24, 0xFFF0C8A0u);
      c.Fill(411, 18, 48, 14, 0xFF2A1A14u);
      c.Fill(403, 74, 64, 66, shade);
      c.Fill(403, 74, 6, 66, 0xFFE8C060u);
      break;
    default:  // plate base: the strip along the foot
      c.Fill(12, 146, 488, 34, Mix(shade, 0xFF000000u, 1, 3));
      c.Fill(12, 146, 488, 2, 0xFFE8C060u);
      break;
  }
  return c.Take();
}

}  // namespace menusheets

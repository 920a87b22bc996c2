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
  file.Pattern("cus_preview_000", {Spot(block, 724, 124, 552, 232, 32, 32, 0xA0000000u),
                                   Spot(rim, 724, 124, 552, 232, 32, 32, 0x60FFFFFFu)});
  file.Pattern("cus_preview_001", {Spot(block, 724, 124, 552, 502, 32, 32, 0xA0000000u),
                                   Spot(rim, 724, 124, 552, 502, 32, 32, 0x60FFFFFFu)});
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
  return file.Take("customize00", c.Take(), true);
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

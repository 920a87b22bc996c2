#include "menusheets.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <utility>

#include "canvas.h"
#include "gfx/pat_file.h"
#include "pat_builder.h"
#include "sheet_places.h"

using hudsheets::Canvas;
using hudsheets::Mix;

namespace menusheets {
namespace {

constexpr int32_t kRowH = 32;
constexpr int32_t kHalfW = 256;
constexpr uint32_t kNight = 0xFF10182Cu;
constexpr uint32_t kDusk = 0xFF3A2448u;
constexpr uint32_t kLabel = 0xFFF4F0E0u;
constexpr uint32_t kSubLabel = 0xFFB8E0FFu;

}  // namespace

gfx::DecodedImage MakeEntryStrip(const std::vector<StripLabel>& rows) {
  const int32_t h = std::max<int32_t>(kRowH, static_cast<int32_t>(rows.size()) * kRowH);
  Canvas c(2 * kHalfW, static_cast<uint32_t>(h));
  for (size_t row = 0; row < rows.size(); ++row) {
    const StripLabel& l = rows[row];
    if (l.text.empty()) continue;
    const int32_t x = l.sub ? kHalfW : 0, y = static_cast<int32_t>(row) * kRowH;
    c.Fill(x + 4, y + 28, kHalfW - 24, 2, l.sub ? 0x80B8E0FFu : 0x80E8C060u);
    c.Outlined(x + 12, y + 6, l.text.c_str(), 3, l.sub ? kSubLabel : kLabel);
  }
  return c.Take();
}

gfx::DecodedImage MakeSubMenuArrow() {
  Canvas c(32, 32);
  for (int32_t i = 0; i < 12; ++i) c.Fill(10 + i, 4 + i, 2, 24 - 2 * i, hudsheets::kGold);
  return c.Take();
}

gfx::DecodedImage MakeColorTemplate() {
  // Two sizes of the same four cells: 32 x 32 on the top row, 64 x 64 from
  // row 176. The first is the frame; the other three are white bands, left,
  // middle and right inside it, which the select tints one colour each and
  // draws over one another.
  Canvas c(256, 256);
  for (const int32_t size : {32, 64}) {
    const int32_t row = size == 32 ? 0 : 176;
    const int32_t edge = size / 16;
    c.Fill(0, row, size, edge, hudsheets::kWhite);
    c.Fill(0, row + size - edge, size, edge, hudsheets::kWhite);
    c.Fill(0, row, edge, size, hudsheets::kWhite);
    c.Fill(size - edge, row, edge, size, hudsheets::kWhite);
    const int32_t inner = size - 2 * edge;
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t left = edge + inner * k / 3, right = edge + inner * (k + 1) / 3;
      c.Fill(size * (k + 1) + left, row + edge, right - left, inner, hudsheets::kWhite);
    }
  }
  return c.Take();
}

gfx::CPatData* MakeBackgrounds() {
  // Page: a 64 x 64 dusk gradient, a 32 x 32 plain block and a 64 x 64
  // stripe tile, each stretched over the screen by its placement. Pages
  // are powers of two on both sides: a packed page's parts are cut as
  // fractions of its texture, which is rounded up to one.
  Canvas c(256, 64);
  c.Gradient(0, 0, 64, 64, kNight, kDusk);
  c.Fill(64, 0, 32, 32, hudsheets::kWhite);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      if ((x + y) % 16 < 3) c.Put(96 + x, y, 0x30FFFFFFu);
  patbuild::PatBuilder file;
  const int32_t grad = file.Part("grad", 0, 0, 64, 64);
  const int32_t block = file.Part("block", 64, 0, 32, 32);
  const int32_t stripe = file.Part("stripe", 96, 0, 64, 64);
  // The backdrop breathes through twelve tints.
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t t = i < 6 ? i : 12 - i;
    const uint32_t tint = Mix(0xFFFFFFFFu, 0xFFB0C8FFu, t, 6);
    file.Pattern(Three("menu_bg", i), {Spot(grad, 0, 0, 1280, 720, 64, 64, tint)});
  }
  // The sub-menu's panel fades in over three cells and out over two.
  static const uint32_t kPanelIn[3] = {0x40, 0x80, 0xB0};
  for (int32_t i = 0; i < 3; ++i)
    file.Pattern(Three("submenu_listbg", i),
                 {Spot(block, 390, 80, 330, 520, 32, 32, kPanelIn[i] << 24 | 0x182848u)});
  static const uint32_t kPanelOut[2] = {0x70, 0x30};
  for (int32_t i = 0; i < 2; ++i)
    file.Pattern(Three("submenu_listbg", 100 + i),
                 {Spot(block, 390, 80, 330, 520, 32, 32, kPanelOut[i] << 24 | 0x182848u)});
  file.Pattern("mainmenu_bgef000", {Spot(stripe, 0, 0, 1280, 720, 64, 64, 0xFFFFFFFFu)});
  file.Pattern("mainmenu_listbg000", {Spot(block, 0, 80, 400, 520, 32, 32, 0xA0080C18u),
                                      Spot(block, 0, 560, 1280, 80, 32, 32, 0xC0080C18u)});
  // The options' list: the same stripes, a taller panel behind its ten
  // entries and the help bar under them.
  file.Pattern("option_bgef000", {Spot(stripe, 0, 0, 1280, 720, 64, 64, 0xFFFFFFFFu)});
  file.Pattern("option_listbg000", {Spot(block, 0, 80, 400, 420, 32, 32, 0xA0080C18u),
                                    Spot(block, 0, 560, 1280, 80, 32, 32, 0xC0080C18u)});
  return file.Take("mainmenu_bg00", c.Take(), true);
}

gfx::CPatData* MakeRankingBackground() {
  // Page: a 64 x 64 green gradient with its grid lines, a 32 x 32 plain
  // block and a 64 x 8 soft band.
  Canvas c(256, 64);
  c.Gradient(0, 0, 64, 64, 0xFF0C2A18u, 0xFF041008u);
  for (int32_t i = 0; i < 64; i += 16) {
    c.Fill(i, 0, 1, 64, 0xFF14381Eu);
    c.Fill(0, i, 64, 1, 0xFF14381Eu);
  }
  c.Fill(64, 0, 32, 32, hudsheets::kWhite);
  for (int32_t y = 0; y < 8; ++y) c.Fill(96, y, 64, 1, static_cast<uint32_t>(0x60 - 12 * std::abs(y - 4)) << 24 | 0xFFFFFFu);
  patbuild::PatBuilder file;
  const int32_t field = file.Part("field", 0, 0, 64, 64);
  const int32_t block = file.Part("block", 64, 0, 32, 32);
  const int32_t band = file.Part("band", 96, 0, 64, 8);
  // Four looks of the field, each breathing through six tints.
  static const uint32_t kLooks[4] = {0xFFFFFFFFu, 0xFFD8F0E0u, 0xFFC0E8FFu, 0xFFE8FFD0u};
  static const char* const kStems[4] = {"bg_a", "bg_b", "bg_c", "bg_d"};
  for (int32_t look = 0; look < 4; ++look)
    for (int32_t i = 0; i < 6; ++i) {
      const int32_t t = i < 3 ? i : 6 - i;
      file.Pattern(Three(kStems[look], i), {Spot(field, 0, 0, 1280, 720, 64, 64, Mix(kLooks[look], 0xFFA0C0A8u, t, 6))});
    }
  // The bars top and bottom, a band a quarter of the way further down in
  // each of the four cells.
  for (int32_t i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "cinesco_%02d", i);
    file.Pattern(name, {Spot(block, 0, 0, 1280, 18, 32, 32, 0xFF000000u), Spot(block, 0, 702, 1280, 18, 32, 32, 0xFF000000u),
                        Spot(band, 0, 18 + 170 * i, 1280, 12, 64, 8, 0xFFFFFFFFu)});
  }
  // The flickers: a light and a dark stripe in turn, each at its own height.
  static const char* const kNoise[5] = {"noise_a", "noise_b", "noise_c", "noise_d", "noise_e"};
  for (int32_t n = 0; n < 5; ++n) {
    const int32_t cells = n == 4 ? 4 : 2;
    for (int32_t i = 0; i < cells; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%02d", kNoise[n], i);
      const uint32_t ink = i % 2 == 0 ? 0x50FFFFFFu : 0x30000000u;
      file.Pattern(name, {Spot(block, 0, 120 + 110 * n + 4 * i, 1280, 14 + 6 * n, 32, 32, ink)});
    }
  }
  return file.Take("rank_BG00", c.Take(), true);
}

gfx::CPatData* MakeNavigator() {
  // A figure in a long coat: head, body, arms, a scarf; 128 x 320 on a
  // 128 x 512 page.
  Canvas c(128, 512);
  const uint32_t coat = 0xFF38406Au, trim = 0xFFE8C060u, skin = 0xFFF0C8A0u, hair = 0xFF2A1A14u;
  c.Disc(64, 40, 26, skin);
  c.Fill(38, 10, 52, 18, hair);
  c.Fill(40, 68, 48, 16, 0xFFC04040u);
  c.Fill(30, 84, 68, 170, coat);
  c.Fill(30, 84, 6, 170, trim);
  c.Fill(92, 84, 6, 170, trim);
  c.Fill(16, 90, 14, 120, coat);
  c.Fill(98, 90, 14, 120, coat);
  c.Fill(40, 254, 18, 60, 0xFF202430u);
  c.Fill(70, 254, 18, 60, 0xFF202430u);
  c.Outlined(36, 160, "NAVI", 2, trim);
  patbuild::PatBuilder file;
  const int32_t body = file.Part("navi", 0, 0, 128, 320);
  static const int32_t kBob[6] = {0, -2, -4, -4, -2, 0};
  for (int32_t i = 0; i < 6; ++i) {
    patbuild::PatBuilder::Place p{body};
    p.x = 1000 - 640;
    p.y = 300 + kBob[i] - 360;
    p.sx = p.sy = 1.25f;
    file.Pattern(Three("menucha", i), {p});
  }
  return file.Take("menucha", c.Take(), true);
}

gfx::CPatData* MakeTitle() {
  // Page: a 64 x 64 gradient, a 32 x 32 white block and the name plate
  // below them (512 x 128, drawn twice its size).
  Canvas c(512, 256);
  c.Gradient(0, 0, 64, 64, 0xFF200814u, 0xFF08142Cu);
  c.Fill(64, 0, 32, 32, hudsheets::kWhite);
  c.Outlined(164, 100, "DEMO", 8, 0xFFF4F0E0u);
  c.Outlined(138, 172, "FIGHTERS", 5, hudsheets::kGold);
  for (int32_t x = 0; x < 480; ++x) c.Put(24 + x, 222, 0xC0E8C060u);
  patbuild::PatBuilder file;
  const int32_t grad = file.Part("grad", 0, 0, 64, 64);
  const int32_t block = file.Part("block", 64, 0, 32, 32);
  const int32_t plate = file.Part("plate", 0, 96, 512, 128);
  file.Pattern("title_bg000", {Spot(grad, 0, 0, 1280, 720, 64, 64, 0xFFFFFFFFu)});
  file.Pattern("title_band000", {Spot(block, 0, 200, 1280, 300, 32, 32, 0x60000000u)});
  // The plate glows in and out over eight cells.
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t t = i < 4 ? i : 8 - i;
    patbuild::PatBuilder::Place p = Spot(plate, 128, 222, 1024, 256, 512, 128, Mix(0xFFD0D0D0u, 0xFFFFFFFFu, t, 4));
    file.Pattern(Three("title_logo", i), {p});
  }
  return file.Take("title", c.Take(), true);
}

gfx::CPatData* MakeGameClear() {
  // Page: a 64 x 64 gradient, a 32 x 32 white block and the words below
  // them (512 x 128, drawn twice their size).
  Canvas c(512, 256);
  c.Gradient(0, 0, 64, 64, 0xFF102438u, 0xFF301020u);
  c.Fill(64, 0, 32, 32, hudsheets::kWhite);
  c.InCell(0, 104, 512, 48, "GAME CLEAR", 6, hudsheets::kGold);
  c.InCell(0, 164, 512, 28, "CONGRATULATIONS", 3, 0xFFF4F0E0u);
  for (int32_t x = 0; x < 480; ++x) c.Put(16 + x, 206, 0xC0E8C060u);
  patbuild::PatBuilder file;
  const int32_t grad = file.Part("grad", 0, 0, 64, 64);
  const int32_t block = file.Part("block", 64, 0, 32, 32);
  const int32_t words = file.Part("words", 0, 96, 512, 128);
  file.Pattern("clear_bg000", {Spot(grad, 0, 0, 1280, 720, 64, 64, 0xFFFFFFFFu)});
  file.Pattern("clear_band000", {Spot(block, 0, 216, 1280, 288, 32, 32, 0x60000000u)});
  file.Pattern("clear_words000", {Spot(words, 128, 232, 1024, 256, 512, 128, 0xFFFFFFFFu)});
  return file.Take("gameclear", c.Take(), true);
}

gfx::CPatData* MakeVsScreen(const std::vector<std::string>& fighters) {
  // Page (512 x 512): the two sides' gradients, a white block, the mark,
  // the stage plate, then one figure and one name plate per fighter.
  Canvas c(512, 512);
  c.Gradient(0, 0, 64, 64, 0xFF601020u, 0xFF200408u);
  c.Gradient(64, 0, 64, 64, 0xFF102060u, 0xFF040820u);
  c.Fill(128, 0, 32, 32, hudsheets::kWhite);
  c.Outlined(176, 4, "VS", 9, hudsheets::kGold);
  c.Fill(0, 64, 160, 24, 0xC0080C18u);
  c.Outlined(8, 70, "DEMO FLOOR", 2, 0xFFF4F0E0u);
  patbuild::PatBuilder file;
  const int32_t left = file.Part("left", 0, 0, 64, 64);
  const int32_t right = file.Part("right", 64, 0, 64, 64);
  const int32_t block = file.Part("block", 128, 0, 32, 32);
  const int32_t mark = file.Part("mark", 176, 0, 128, 72);
  const int32_t stage = file.Part("stage", 0, 64, 160, 24);
  file.Pattern("vs_bg000", {Spot(left, 0, 0, 640, 720, 64, 64, 0xFFFFFFFFu),
                            Spot(right, 640, 0, 640, 720, 64, 64, 0xFFFFFFFFu),
                            Spot(block, 634, 0, 12, 720, 32, 32, 0xFFE8C060u)});
  // The mark swells and settles over four cells.
  static const int32_t kGrow[4] = {0, 8, 16, 8};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t w = 384 + kGrow[i] * 3, h = 216 + kGrow[i] * 2;
    file.Pattern(Three("vs_mark", i), {Spot(mark, 640 - w / 2, 250 - h / 2, w, h, 128, 72, 0xFFFFFFFFu)});
  }
  file.Pattern("vs_stage001", {Spot(stage, 480, 600, 320, 48, 160, 24, 0xFFFFFFFFu)});
  // A figure per fighter, tinted apart, with its name under it: side 1
  // stands left, side 2 right.
  static const uint32_t kCoats[2] = {0xFFC05040u, 0xFF4070C0u};
  for (size_t f = 0; f < fighters.size() && f < 2; ++f) {
    const int32_t u = static_cast<int32_t>(f) * 128, v = 96;
    const uint32_t coat = kCoats[f], skin = 0xFFF0C8A0u, hair = 0xFF2A1A14u;
    c.Disc(u + 64, v + 40, 26, skin);
    c.Fill(u + 38, v + 10, 52, 18, hair);
    c.Fill(u + 30, v + 70, 68, 150, coat);
    c.Fill(u + 12, v + 76, 18, 110, coat);
    c.Fill(u + 98, v + 76, 18, 110, coat);
    c.Fill(u + 36, v + 220, 22, 76, 0xFF202430u);
    c.Fill(u + 70, v + 220, 22, 76, 0xFF202430u);
    std::string label = fighters[f];
    for (char& ch : label) ch = ch == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    c.Fill(u, 400, 128, 24, 0xC0080C18u);
    c.Outlined(u + 8, 406, label.c_str(), 2, 0xFFF4F0E0u);
    const int32_t body = file.Part((fighters[f] + "_body").c_str(), u, v, 128, 300);
    const int32_t name = file.Part((fighters[f] + "_name").c_str(), u, 400, 128, 24);
    // The name plate stands under the feet: the figure would hide it.
    file.Pattern("vs_p1_" + fighters[f], {Spot(body, 140, 110, 204, 480, 128, 300, 0xFFFFFFFFu),
                                          Spot(name, 98, 612, 288, 54, 128, 24, 0xFFFFFFFFu)});
    file.Pattern("vs_p2_" + fighters[f], {Spot(body, 936, 110, 204, 480, 128, 300, 0xFFFFFFFFu),
                                          Spot(name, 894, 612, 288, 54, 128, 24, 0xFFFFFFFFu)});
  }
  return file.Take("vsscreen", c.Take(), true);
}

gfx::CPatData* MakeSingleMenu(const std::vector<std::string>& fighters) {
  // Page (512 x 512): gradient, white block, stripe tile, cursor frames,
  // then per fighter an icon (96 x 96) and a portrait (128 x 192).
  Canvas c(512, 512);
  c.Gradient(0, 0, 64, 64, 0xFF0C2430u, 0xFF301838u);
  c.Fill(64, 0, 32, 32, hudsheets::kWhite);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      if ((x - y + 64) % 16 < 2) c.Put(96 + x, y, 0x28FFFFFFu);
  c.Frame(160, 0, 104, 104, 6, hudsheets::kGold);
  c.Frame(264, 0, 104, 104, 6, 0xFFFFF4C0u);
  patbuild::PatBuilder file;
  const int32_t grad = file.Part("grad", 0, 0, 64, 64);
  const int32_t block = file.Part("block", 64, 0, 32, 32);
  const int32_t stripe = file.Part("stripe", 96, 0, 64, 64);
  const int32_t frame0 = file.Part("frame0", 160, 0, 104, 104);
  const int32_t frame1 = file.Part("frame1", 264, 0, 104, 104);
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t t = i < 6 ? i : 12 - i;
    file.Pattern(Three("csel_bg", 100 + i), {Spot(grad, 0, 0, 1280, 720, 64, 64, Mix(0xFFFFFFFFu, 0xFFC0E0FFu, t, 6)),
                                             Spot(stripe, 0, 0, 1280, 720, 64, 64, 0xFFFFFFFFu)});
  }
  file.Pattern("sp_info000", {Spot(block, 940, 270, 300, 240, 32, 32, 0xB0081018u),
                              Spot(block, 940, 270, 300, 4, 32, 32, 0xFFE8C060u)});
  file.Pattern("mode_cursor100", {Spot(block, 120, 132, 290, 40, 32, 32, 0x70E8C060u)});
  file.Pattern("mode_cursor101", {Spot(block, 120, 132, 290, 40, 32, 32, 0x90E8C060u)});
  // The episode list's header: a soft band of light behind its title, and
  // the plate (drawn unseen over it).
  file.Pattern("level_head000", {Spot(block, 640 - 220, 360 - 20, 440, 40, 32, 32, 0x60E8C060u),
                                 Spot(block, 640 - 220, 360 + 18, 440, 2, 32, 32, 0xC0E8C060u)});
  file.Pattern("level_head001", {Spot(block, 640 - 160, 360 - 20, 320, 40, 32, 32, 0xFF182848u)});
  file.Pattern("cursor_0_1p_000", {Spot(frame0, 640 - 52, 360 - 52, 104, 104, 104, 104, 0xFFFFFFFFu)});
  file.Pattern("cursor_0_1p_001", {Spot(frame1, 640 - 52, 360 - 52, 104, 104, 104, 104, 0xFFFFFFFFu)});
  static const uint32_t kCoats[2] = {0xFFC05040u, 0xFF4070C0u};
  for (size_t f = 0; f < fighters.size() && f < 2; ++f) {
    const int32_t u = static_cast<int32_t>(f) * 96, v = 112;
    const uint32_t coat = kCoats[f], skin = 0xFFF0C8A0u, hair = 0xFF2A1A14u;
    // The icon: a head and shoulders on the fighter's colour.
    c.Fill(u, v, 96, 96, Mix(coat, 0xFF000000u, 1, 2));
    c.Disc(u + 48, v + 40, 20, skin);
    c.Fill(u + 28, v + 16, 40, 12, hair);
    c.Fill(u + 20, v + 64, 56, 32, coat);
    // The portrait: the same figure taller.
    const int32_t pu = static_cast<int32_t>(f) * 128, pv = 224;
    c.Disc(pu + 64, pv + 44, 30, skin);
    c.Fill(pu + 34, pv + 10, 60, 18, hair);
    c.Fill(pu + 24, pv + 80, 80, 112, coat);
    c.Fill(pu + 8, pv + 86, 16, 90, coat);
    c.Fill(pu + 104, pv + 86, 16, 90, coat);
    const int32_t icon = file.Part((fighters[f] + "_icon").c_str(), u, v, 96, 96);
    const int32_t face = file.Part((fighters[f] + "_face").c_str(), pu, pv, 128, 192);
    file.Pattern(Three("sp_icon", static_cast<int32_t>(f)), {Spot(icon, 640 - 48, 360 - 48, 96, 96, 96, 96, 0xFFFFFFFFu)});
    file.Pattern(Three("face_sp", static_cast<int32_t>(f)),
                 {Spot(face, 640 - 120, 360 - 200, 240, 360, 128, 192, 0xFFFFFFFFu)});
  }
  return file.Take("single00", c.Take(), true);
}

gfx::DecodedImage MakeSingleModeBands(const std::vector<std::string>& modes) {
  Canvas c(kHalfW, static_cast<uint32_t>(std::max<size_t>(modes.size(), 1) * kRowH));
  for (size_t row = 0; row < modes.size(); ++row) {
    const int32_t y = static_cast<int32_t>(row) * kRowH;
    c.Gradient(0, y, kHalfW, kRowH, 0xE0283850u, 0xE0101828u);
    c.Fill(0, y + kRowH - 2, kHalfW, 2, 0xFFE8C060u);
    c.Outlined(14, y + 6, modes[row].c_str(), 3, kLabel);
  }
  return c.Take();
}

gfx::DecodedImage MakeVersionSheet() {
  Canvas c(256, 256);
  for (int32_t d = 0; d < 10; ++d) {
    const char digit[2] = {static_cast<char>('0' + d), 0};
    c.Text(16 * d + 1, 196, digit, 1, hudsheets::kWhite);
  }
  c.Fill(160 + 1, 192 + 9, 2, 2, hudsheets::kWhite);
  c.Disc(192 + 16, 192 + 16, 10, hudsheets::kGold);
  c.Text(192 + 12, 192 + 12, "V", 1, hudsheets::kInk);
  return c.Take();
}

gfx::DecodedImage MakeBootLogo(int32_t index) {
  constexpr int32_t w = 640, h = 360;
  Canvas c(w, h);
  if (index == 0) {
    c.Fill(0, 0, w, h, 0xFF000000u);
    c.Ring(w / 2, 150, 96, 8, hudsheets::kGold);
    c.InCell(0, 80, w, 140, "VRK", 7, 0xFFF4F0E0u);
    c.InCell(0, 270, w, 40, "GAME WORKS", 4, hudsheets::kGold);
  } else {
    c.Gradient(0, 0, w, h, 0xFF08142Cu, 0xFF200814u);
    c.Frame(40, 40, w - 80, h - 80, 4, 0xFFB8E0FFu);
    c.InCell(0, 110, w, 60, "DEMO DATA SET", 5, 0xFFF4F0E0u);
    c.InCell(0, 200, w, 40, "MADE WITH OUR OWN TOOLS", 2, 0xFFB8E0FFu);
  }
  return c.Take();
}

gfx::DecodedImage MakeWinMesPictureFont() {
  constexpr int32_t kCell = 30;
  Canvas c(256, 64);
  c.Fill(0, 0, 256, 64, 0x00000000u);
  const uint32_t white = 0xFFFFFFFFu;
  for (int32_t n = 0; n < 16; ++n) {
    const int32_t x = (n % 8) * kCell, y = (n / 8) * kCell;
    const int32_t cx = x + kCell / 2, cy = y + kCell / 2;
    switch (n) {
      case 0:  // star: a cross over a diamond
        c.Fill(cx - 1, y + 3, 3, kCell - 6, white);
        c.Fill(x + 3, cy - 1, kCell - 6, 3, white);
        for (int32_t d = 0; d < 7; ++d) c.Fill(cx - 7 + d, cy - d, 2 * (7 - d), 2 * d + 1, white);
        break;
      case 1:  // heart
        c.Disc(cx - 5, cy - 3, 6, white);
        c.Disc(cx + 5, cy - 3, 6, white);
        for (int32_t d = 0; d < 10; ++d) c.Fill(cx - 10 + d, cy + d - 2, 2 * (10 - d), 1, white);
        break;
      case 2:  // note
        c.Disc(cx - 4, cy + 7, 5, white);
        c.Fill(cx, y + 4, 3, 19, white);
        c.Fill(cx, y + 4, 9, 3, white);
        break;
      case 3:  // drop
        c.Disc(cx, cy + 4, 8, white);
        for (int32_t d = 0; d < 10; ++d) c.Fill(cx - d * 4 / 5, y + 4 + d, 1 + d * 8 / 5, 1, white);
        break;
      case 4:  // sun
        c.Disc(cx, cy, 7, white);
        c.Ring(cx, cy, 12, 2, white);
        break;
      case 5:  // moon
        c.Disc(cx, cy, 11, white);
        c.Disc(cx + 6, cy - 3, 9, 0x00000000u);
        break;
      case 6:  // flame
        c.Disc(cx, cy + 5, 8, white);
        c.Disc(cx + 1, cy - 3, 5, white);
        c.Disc(cx - 1, cy - 8, 3, white);
        break;
      case 7:  // leaf
        c.Disc(cx, cy, 9, white);
        c.Fill(cx - 1, cy - 12, 2, 24, 0x00000000u);
        break;
      default: {  // a numbered badge
        c.Ring(cx, cy, 13, 2, white);
        const char digit[2] = {static_cast<char>('1' + n - 8), 0};
        c.Text(cx - 4, cy - 4, digit, 1, white);
        break;
      }
    }
  }
  return c.Take();
}

gfx::DecodedImage MakeWinMesLineStrips() {
  Canvas c(512, 64);
  c.Fill(0, 0, 512, 64, 0x00000000u);
  c.Fill(0, 0, 512, 8, hudsheets::kGold);
  c.Fill(0, 2, 512, 2, 0xFFFFF4C0u);
  for (int32_t x = 0; x < 512; ++x) {
    const uint32_t alpha = static_cast<uint32_t>(255 - x * 255 / 512);
    c.Fill(x, 16, 1, 16, alpha << 24 | 0x3070D0u);
  }
  for (int32_t x = 0; x < 512; x += 12) c.Fill(x, 40, 6, 6, 0xFFE0E8F0u);
  return c.Take();
}

gfx::DecodedImage MakeResultMarks() {
  Canvas c(128, 128);
  // The side marks, 128 x 24: player 1 warm, player 2 cool.
  c.Gradient(0, 0, 128, 24, 0xFFB03020u, 0xFF601008u);
  c.InCell(0, 0, 128, 24, "1P", 2, 0xFFF4F0E0u);
  c.Gradient(0, 24, 128, 24, 0xFF2050B0u, 0xFF082860u);
  c.InCell(0, 24, 128, 24, "2P", 2, 0xFFF4F0E0u);
  // The win and lose marks, 128 x 40.
  c.InCell(0, 48, 128, 40, "WIN", 4, hudsheets::kGold);
  c.InCell(0, 88, 128, 40, "LOSE", 4, 0xFF9098A8u);
  return c.Take();
}

gfx::DecodedImage MakeWinnerPanel() {
  // The side profile's result panel: a dark board with a gold rim and the
  // three rows its texts stand on.
  Canvas c(512, 170);
  c.Gradient(0, 0, 512, 170, 0xE0182840u, 0xE0080C18u);
  c.Frame(0, 0, 512, 170, 3, 0xFFE8C060u);
  for (int32_t row = 0; row < 3; ++row) c.Fill(80, 40 + 32 * row, 400, 2, 0x60E8C060u);
  return c.Take();
}

gfx::DecodedImage MakePlayerStrip() {
  // Two rows of 256 x 32: the highlighted side's (bright) over the other's.
  Canvas c(256, 64);
  c.Gradient(0, 0, 256, 32, 0xFFE8C060u, 0xFF806020u);
  c.InCell(0, 0, 256, 32, "PLAYER", 2, 0xFF101010u);
  c.Gradient(0, 32, 256, 32, 0xFF606878u, 0xFF303440u);
  c.InCell(0, 32, 256, 32, "PLAYER", 2, 0xFFD0D4E0u);
  return c.Take();
}

gfx::DecodedImage MakeSideMark(int32_t side) {
  Canvas c(64, 64);
  c.Disc(32, 32, 28, side == 0 ? 0xFFB03020u : 0xFF2050B0u);
  c.InCell(0, 0, 64, 64, side == 0 ? "1P" : "2P", 3, 0xFFF4F0E0u);
  return c.Take();
}

}  // namespace menusheets

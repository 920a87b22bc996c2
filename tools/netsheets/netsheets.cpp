#include "netsheets.h"

#include "pat_builder.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace netsheets {
namespace {

void Fill(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  for (int32_t j = y; j < y + h && j < p.height; ++j)
    for (int32_t i = x; i < x + w && i < p.width; ++i) p.argb[static_cast<size_t>(j * p.width + i)] = colour;
}

// A diamond of half-width r centred at (cx, cy).
void Diamond(Picture& p, int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
  for (int32_t dy = -r; dy <= r; ++dy) {
    const int32_t half = r - (dy < 0 ? -dy : dy);
    Fill(p, cx - half, cy + dy, 2 * half + 1, 1, colour);
  }
}

// The grades from the lowest up: dull to bright, the top one gold.
constexpr uint32_t kGradeColours[10] = {
    0xFF707070, 0xFF8C6A4A, 0xFF4E9A4E, 0xFF3AA6A6, 0xFF3F6FD8,
    0xFF8A4FD8, 0xFFD84FB0, 0xFFE0703A, 0xFFE8B838, 0xFFFFE070,
};

}  // namespace

Picture MakeNetworkIconSheet() {
  Picture p;
  p.width = 512;
  p.height = 128;
  p.argb.assign(static_cast<size_t>(p.width * p.height), 0u);
  // A room row's character box (48 x 48 at (464, 0)): a light frame round
  // a dark well; the random mark (48 x 48 at (416, 48)): a gold "?".
  auto fill = [&](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) p.argb[static_cast<size_t>(j * p.width + i)] = c;
  };
  fill(464, 0, 48, 48, 0xFFA8C0D8);
  fill(466, 2, 44, 44, 0xFF101820);
  fill(430, 56, 20, 4, 0xFFF0C040);
  fill(446, 56, 4, 14, 0xFFF0C040);
  fill(436, 68, 14, 4, 0xFFF0C040);
  fill(436, 68, 4, 10, 0xFFF0C040);
  fill(436, 82, 4, 4, 0xFFF0C040);
  for (int32_t k = 0; k < 10; ++k) {
    const int32_t x = 32 * (k % 8), y = 32 + 32 * (k / 8);
    const bool upper = k >= 5;
    if (upper) Diamond(p, x + 16, y + 16, 15, 0xFFFFFFFF);
    Diamond(p, x + 16, y + 16, 13, 0xFF202020);
    Diamond(p, x + 16, y + 16, 11, kGradeColours[k]);
    // Pips 1..5 along the middle row.
    const int32_t pips = k % 5 + 1;
    const int32_t left = x + 16 - (pips * 4 - 1) / 2;
    for (int32_t i = 0; i < pips; ++i) Fill(p, left + i * 4, y + 15, 3, 3, 0xFFFFFFFF);
  }
  return p;
}

}  // namespace netsheets

namespace netsheets {
namespace {

Picture Blank(int32_t w, int32_t h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.argb.assign(static_cast<size_t>(w * h), 0u);
  return p;
}

// A panel: a dark border, a fill and a lighter top edge.
void Panel(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fill) {
  Fill(p, x, y, w, h, 0xFF101820);
  Fill(p, x + 1, y + 1, w - 2, h - 2, fill);
  Fill(p, x + 1, y + 1, w - 2, h >= 8 ? 2 : 1, 0xFFFFFFFF);
}

void Disc(Picture& p, int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
  for (int32_t dy = -r; dy <= r; ++dy)
    for (int32_t dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r) Fill(p, cx + dx, cy + dy, 1, 1, colour);
}

constexpr uint32_t kKindColours[10] = {
    0xFFD84848, 0xFFE09038, 0xFFE0D040, 0xFF58C058, 0xFF40B0D0,
    0xFF4870E0, 0xFF9058D8, 0xFFD058B0, 0xFFB0B0B0, 0xFF806040,
};

// 3 x 5 digit shapes, one bit a pixel, rows top first.
constexpr uint16_t kDigitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// A glyph of 3 x 5 dots scaled by two, outlined in black, top-left (x, y).
void Glyph(Picture& p, int32_t x, int32_t y, const uint16_t rows[5], uint32_t colour) {
  for (int32_t pass = 0; pass < 2; ++pass)
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t c = 0; c < 3; ++c) {
        if (!(rows[r] & (4 >> c))) continue;
        if (pass == 0) Fill(p, x + 2 * c - 1, y + 2 * r - 1, 4, 4, 0xFF000000);
        else Fill(p, x + 2 * c, y + 2 * r, 2, 2, colour);
      }
}

// The grade bands of the digits, lowest first.
constexpr uint32_t kBandColours[5] = {0xFFE8E8E8, 0xFF70D070, 0xFF60B0F0, 0xFFD080F0, 0xFFF0C040};

}  // namespace

Picture MakeIconsSheet() {
  Picture p = Blank(512, 256);
  const Picture grades = MakeNetworkIconSheet();
  for (int32_t y = 32; y < 96; ++y)
    for (int32_t x = 0; x < 256; ++x)
      p.argb[static_cast<size_t>(y * 512 + x)] = grades.argb[static_cast<size_t>(y * grades.width + x)];
  // Status icons: variant 0 along the top, variant 1 below the strips.
  for (int32_t c = 0; c < 6; ++c) Disc(p, 32 * c + 16, 16, 12, kKindColours[c]);
  for (int32_t v = 0; v < 2; ++v)
    for (int32_t u = 0; u < 3; ++u) Disc(p, (u + 3) * 32 + 16, 176 + 32 * v + 16, 10, kKindColours[u + 3 * v]);
  // Row marks (rows 53..55), and the pieces of the same row band.
  for (int32_t i = 0; i < 3; ++i) Diamond(p, 32 * i + 16, 112, 12, kKindColours[i + 3]);
  Panel(p, 128, 96, 32, 32, 0xFF3050A0);   // a plate
  Panel(p, 160, 96, 32, 32, 0xFF30A050);   // a check box
  Panel(p, 192, 96, 32, 32, 0xFFA05030);   // a mark
  Diamond(p, 240, 112, 12, 0xFFFFFFFF);    // a pointer
  Panel(p, 0, 128, 48, 32, 0xFF505868);    // a tab
  Disc(p, 56, 136, 6, 0xFF404040);         // lamp off
  Disc(p, 72, 136, 6, 0xFF70FF70);         // lamp on
  Panel(p, 80, 128, 48, 24, 0xFF806020);   // a tag
  Panel(p, 128, 128, 48, 32, 0xFF602080);  // a badge
  // The strip (row 114): a light line fading to the right.
  for (int32_t x = 0; x < 256; ++x) Fill(p, x, 160, 1, 8, 0xFF000000u | (0x010101u * static_cast<uint32_t>(255 - x / 2)));
  return p;
}

Picture MakeIconCellsSheet() {
  Picture p = Blank(256, 160);
  for (int32_t cell = 0; cell < 40; ++cell) {
    const int32_t x = 32 * (cell % 8), y = 32 * (cell / 8);
    const int32_t kind = cell / 4, variant = cell % 4;
    Disc(p, x + 16, y + 16, 14, 0xFF101010);
    Disc(p, x + 16, y + 16, 12, kKindColours[kind]);
    for (int32_t i = 0; i <= variant; ++i) Fill(p, x + 8 + 5 * i, y + 14, 3, 4, 0xFFFFFFFF);
  }
  return p;
}

Picture MakeDigitSheet() {
  Picture p = Blank(256, 96);
  static constexpr uint16_t kSeparator[5] = {0, 0, 0, 2, 4};
  static constexpr uint16_t kDash[5] = {0, 0, 7, 0, 0};
  for (int32_t band = 0; band < 5; ++band) {
    const int32_t y = 18 * band + 3;
    const uint32_t colour = kBandColours[band];
    for (int32_t d = 0; d < 10; ++d) Glyph(p, 18 * d + 2, y, kDigitRows[d], colour);
    Glyph(p, 180 + 2, y, kSeparator, colour);
    Glyph(p, 234 + 2, y, kDash, colour);
    // The badge: a small plate in the band's colour.
    Fill(p, 198, 18 * band + 2, 36, 14, 0xFF000000);
    Fill(p, 199, 18 * band + 3, 34, 12, colour);
    Fill(p, 201, 18 * band + 8, 30, 2, 0xFF000000);
  }
  return p;
}

std::vector<NamedPicture> MakeResourceSheets() {
  std::vector<NamedPicture> out;
  out.push_back({"grpdat/Network/new/network_icon00.png", MakeIconsSheet()});
  out.push_back({"grpdat/Network/new/network_icon01.png", MakeIconCellsSheet()});
  out.push_back({"grpdat/System/sys_font02.png", MakeDigitSheet()});
  // Banner and switch plates: four 192 x 64 plates stacked.
  const char* const plates[2] = {"grpdat/Network/new/network_icon02.png", "grpdat/Network/new/network_icon03.png"};
  for (int32_t sheet = 0; sheet < 2; ++sheet) {
    Picture p = Blank(192, 256);
    for (int32_t i = 0; i < 4; ++i) Panel(p, 0, 64 * i, 192, 64, kKindColours[(i + 4 + 2 * sheet) % 10]);
    out.push_back({plates[sheet], std::move(p)});
  }
  {
    // List chips (rows of 256 x 32 in eight colours) and three plates.
    Picture p = Blank(512, 256);
    for (int32_t i = 0; i < 8; ++i) Panel(p, 0, 32 * i, 256, 32, kKindColours[i]);
    for (int32_t i = 0; i < 3; ++i) Panel(p, 256, 32 * i, 256, 32, 0xFF283848 + 0x101010u * static_cast<uint32_t>(i));
    out.push_back({"grpdat/Network/new/network_list00.png", std::move(p)});
  }
  {
    // Connection levels: cell n shows n bars (16 x 32 each).
    Picture p = Blank(64, 64);
    for (int32_t n = 0; n < 6; ++n) {
      const int32_t x = n < 4 ? 16 * n : 16 * n - 64, y = n < 4 ? 0 : 32;
      for (int32_t b = 0; b < 5; ++b)
        Fill(p, x + 1 + 3 * b, y + 26 - 4 * b, 2, 4 + 4 * b, b < n ? 0xFF60E060 : 0xFF404040);
    }
    out.push_back({"grpdat/Network/new/network_icon_fpslevel_steam.png", std::move(p)});
  }
  {
    // Stage samples: 32 strips of 512 x 64, 16 a column.
    Picture p = Blank(1024, 1024);
    for (int32_t s = 0; s < 32; ++s) {
      const uint32_t c = kKindColours[s % 10];
      Panel(p, 512 * (s / 16), 64 * (s % 16), 512, 64, (c & 0xFF7F7F7Fu) | 0xFF000000u);
      for (int32_t i = 0; i <= s % 8; ++i) Diamond(p, 512 * (s / 16) + 40 + 24 * i, 64 * (s % 16) + 32, 8, c);
    }
    out.push_back({"grpdat/Network/network_stage_sam00.png", std::move(p)});
  }
  for (int32_t chip = 0; chip < 3; ++chip) {
    // Room chips, one hue each: the tiles down the left (the top band's
    // dark, the middle strip's lit edge, the lower band's with a faint
    // diagonal weave), the panel's edge and middle pieces to the right.
    static constexpr uint32_t kChipHues[3][3] = {{0xFF1C2838, 0xFF3A5A80, 0xFF263648},
                                                 {0xFF1C3028, 0xFF3A7058, 0xFF263E34},
                                                 {0xFF2C2236, 0xFF6A4A88, 0xFF382C46}};
    const uint32_t* hue = kChipHues[chip];
    Picture p = Blank(256, 256);
    Fill(p, 0, 0, 128, 64, hue[0]);
    Fill(p, 0, 64, 128, 64, hue[2]);
    Fill(p, 0, 64, 128, 3, hue[1]);
    Fill(p, 0, 125, 128, 3, hue[1]);
    Fill(p, 0, 128, 128, 64, hue[2]);
    for (int32_t y = 128; y < 192; ++y)
      for (int32_t x = 0; x < 128; ++x)
        if ((x + y) % 16 == 0) Fill(p, x, y, 1, 1, hue[0]);
    Fill(p, 128, 0, 32, 128, hue[1]);
    Fill(p, 132, 4, 28, 124, hue[0]);
    Fill(p, 160, 0, 64, 128, hue[1]);
    Fill(p, 160, 4, 64, 124, hue[0]);
    Fill(p, 224, 0, 32, 128, hue[1]);
    Fill(p, 224, 4, 28, 124, hue[0]);
    out.push_back({"", std::move(p)});
    out.back().path = chip == 0 ? "grpdat/Network/room_chip/room00.png"
                      : chip == 1 ? "grpdat/Network/room_chip/room01.png"
                                  : "grpdat/Network/room_chip/room02.png";
  }
  {
    Picture p = Blank(512, 256);
    Panel(p, 0, 0, 512, 256, 0xFF202C3C);
    for (int32_t y = 32; y < 256; y += 32) Fill(p, 8, y, 496, 1, 0xFF485868);
    out.push_back({"grpdat/Network/network_table00.png", std::move(p)});
  }
  {
    // Room icons: 28 cells of 80 x 80, six a row.
    Picture p = Blank(480, 400);
    for (int32_t k = 0; k < 28; ++k) {
      const int32_t x = 80 * (k % 6), y = 80 * (k / 6);
      Disc(p, x + 40, y + 40, 34, 0xFF101010);
      Disc(p, x + 40, y + 40, 31, kKindColours[k % 10]);
      Diamond(p, x + 40, y + 40, 6 + k % 5 * 4, 0xFFFFFFFF);
    }
    out.push_back({"grpdat/Network/new/room_icon00.png", std::move(p)});
  }
  return out;
}

}  // namespace netsheets

namespace netsheets {

gfx::CPatData* MakeWindowPatterns() {
  // The strip below 256 holds the search state marks (pages are sized in
  // powers of two: the texture is).
  Picture page = Blank(512, 512);
  const uint32_t fill = 0xC0182838, edge = 0xFF88A8C8, band = 0xE0305070;
  auto frame = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    Fill(page, x, y, w, h, edge);
    Fill(page, x + 2, y + 2, w - 4, h - 4, fill);
    Fill(page, x + 2, y + 2, 6, h - 4, band);
  };
  frame(0, 0, 420, 96);
  frame(0, 96, 420, 56);
  frame(0, 152, 512, 100);
  // The boards' header band, under the marks and clear of every other
  // part (a filtered part reads its neighbours' edge): white, fading
  // downwards.
  for (int32_t r = 0; r < 4; ++r) Fill(page, 440, 140 + r, 64, 1, static_cast<uint32_t>(0xFF - 0x38 * r) << 24 | 0xFFFFFFu);
  // The list cursors' bar: a soft gold band with bright edges, 16 x 32.
  Fill(page, 492, 0, 16, 32, 0x60FFE080);
  Fill(page, 492, 0, 16, 2, 0xFFFFE080);
  Fill(page, 492, 30, 16, 2, 0xFFFFE080);
  // The win mark (a gold star on a ring) and the lose mark (a grey-blue
  // cross), 64 x 64 each, beside the frames.
  Disc(page, 456, 32, 30, 0xFF202020);
  Disc(page, 456, 32, 27, 0xFFE8B838);
  Diamond(page, 456, 32, 20, 0xFFFFF4B0);
  Disc(page, 456, 32, 7, 0xFFE8B838);
  for (int32_t i = -20; i <= 20; ++i) {
    Fill(page, 456 + i - 4, 104 + i - 4, 9, 9, 0xFF202020);
    Fill(page, 456 + i - 4, 104 - i - 4, 9, 9, 0xFF202020);
  }
  for (int32_t i = -18; i <= 18; ++i) {
    Fill(page, 456 + i - 3, 104 + i - 3, 7, 7, 0xFF7088A8);
    Fill(page, 456 + i - 3, 104 - i - 3, 7, 7, 0xFF7088A8);
  }
  // The search state marks, 24 x 24 each along the bottom strip, 4 apart:
  // the "Searching" mark's four cells, a ring of eight dots with a bright
  // head of three that turns a quarter a cell, then the still "Stop" mark,
  // a dim ring round a red square.
  constexpr int32_t kMarkSize = 24, kMarkPitch = 28, kMarkTop = 260;
  auto ring = [&](int32_t left, int32_t head, bool stopped) {
    for (int32_t d = 0; d < 8; ++d) {
      const double angle = 3.14159265358979 * static_cast<double>(d) / 4.0;
      const int32_t cx = left + 12 + static_cast<int32_t>(std::lround(8.0 * std::sin(angle)));
      const int32_t cy = kMarkTop + 12 - static_cast<int32_t>(std::lround(8.0 * std::cos(angle)));
      const int32_t behind = (head - d + 8) % 8;
      const uint32_t colour = stopped ? 0xFF686868u : behind == 0 ? 0xFFFFF8C0u : behind <= 2 ? 0xFFFFE800u : 0xFF806C20u;
      Disc(page, cx, cy, 3, 0xFF101010u);
      Disc(page, cx, cy, 2, colour);
    }
  };
  for (int32_t c = 0; c < 4; ++c) ring(c * kMarkPitch, 2 * c, false);
  ring(4 * kMarkPitch, 0, true);
  Fill(page, 4 * kMarkPitch + 8, kMarkTop + 8, 8, 8, 0xFF101010u);
  Fill(page, 4 * kMarkPitch + 9, kMarkTop + 9, 6, 6, 0xFFE04040u);
  patbuild::PatBuilder file;
  const int32_t two = file.Part("matchwin2", 0, 0, 420, 96);
  const int32_t one = file.Part("matchwin1", 0, 96, 420, 56);
  const int32_t box = file.Part("info3", 0, 152, 512, 100);
  const int32_t header = file.Part("header_band", 440, 140, 64, 4);
  // Offsets of each part's centre from where its animation is drawn.
  patbuild::PatBuilder::Place p2{two};
  p2.x = 210;
  p2.y = 48;
  file.Pattern("network_matchwin000", {p2});
  patbuild::PatBuilder::Place p1{one};
  p1.x = 210;
  p1.y = 28;
  file.Pattern("network_matchwin001", {p1});
  // The information box spans 190..1090 x 585..695 when drawn at (640, 360).
  patbuild::PatBuilder::Place info{box};
  info.x = 0;
  info.y = 280;
  info.sx = 900.0f / 512.0f;
  info.sy = 110.0f / 100.0f;
  file.Pattern("network_info_3line", {info});
  patbuild::PatBuilder::Place board{box};
  board.sx = 1000.0f / 512.0f;
  board.sy = 560.0f / 100.0f;
  file.Pattern("network_playerinfo000", {board});
  // The plate under a title of the player information board, from where
  // it is drawn to 500 to the right: a short upright mark at its left end
  // and a line along the title's foot.
  patbuild::PatBuilder::Place mark{header};
  mark.x = 2;
  mark.y = -7;
  mark.sx = 4.0f / 64.0f;
  mark.sy = 4.0f;
  mark.colour = 0xFFFFE800u;
  patbuild::PatBuilder::Place foot{header};
  foot.x = 250;
  foot.y = 0;
  foot.sx = 500.0f / 64.0f;
  foot.colour = 0xFFFFE800u;
  file.Pattern("network_playerinfo100", {mark, foot});
  // A room's member log box, 30..720 x 95..285 when drawn at (640, 360),
  // and its member list window, 20..620 x 100..660.
  patbuild::PatBuilder::Place log{box};
  log.x = -265;
  log.y = -170;
  log.sx = 690.0f / 512.0f;
  log.sy = 190.0f / 100.0f;
  file.Pattern("room_info00", {log});
  patbuild::PatBuilder::Place list{box};
  list.x = -320;
  list.y = 20;
  list.sx = 600.0f / 512.0f;
  list.sy = 560.0f / 100.0f;
  file.Pattern("room_memlist00", {list});
  // A room's information window at the right, 890..1270 x 110..650.
  patbuild::PatBuilder::Place info_window{box};
  info_window.x = 440;
  info_window.y = 20;
  info_window.sx = 380.0f / 512.0f;
  info_window.sy = 540.0f / 100.0f;
  file.Pattern("network_roominfo000", {info_window});
  // The marks' cells 0..5: growing in over cells 0..3, held at full size
  // on cell 4, shrinking away on cell 5.
  const int32_t win = file.Part("win_mark", 424, 0, 64, 64);
  const int32_t lose = file.Part("lose_mark", 424, 72, 64, 64);
  static constexpr float kMarkScales[6] = {0.4f, 0.7f, 1.2f, 1.05f, 1.0f, 0.6f};
  for (int32_t c = 0; c < 6; ++c) {
    for (const auto& [slot, name] : {std::pair{win, "network_ef_win%03d"}, std::pair{lose, "network_ef_lose%03d"}}) {
      patbuild::PatBuilder::Place mark{slot};
      mark.sx = mark.sy = kMarkScales[c];
      if (c == 5) mark.colour = 0x80FFFFFFu;
      char cell[32];
      std::snprintf(cell, sizeof cell, name, static_cast<int>(c));
      file.Pattern(cell, {mark});
    }
  }
  // The list cursors, each a bar of its row's size placed right of (or
  // centred on) where it is drawn: dim on a row without the cursor, in
  // four pulsing frames on the chosen one.
  const int32_t bar = file.Part("cursor_bar", 492, 0, 16, 32);
  auto cursor = [&](const char* pattern, int32_t first, int32_t count, int32_t w, int32_t h, int32_t dx, bool lit) {
    static constexpr uint32_t kPulse[4] = {0xFF, 0xD0, 0xA0, 0xD0};
    for (int32_t f = 0; f < count; ++f) {
      patbuild::PatBuilder::Place p{bar};
      p.x = dx;
      p.sx = static_cast<float>(w) / 16.0f;
      p.sy = static_cast<float>(h) / 32.0f;
      p.colour = (lit ? kPulse[f % 4] : 0x50u) << 24 | 0xFFFFFFu;
      char cell[40];
      std::snprintf(cell, sizeof cell, pattern, static_cast<int>(first + f));
      file.Pattern(cell, {p});
    }
  };
  // A room screen's floor (the lower screen, its light swelling and
  // ebbing over twelve cells), the line along its front edge and the
  // information frame at the upper right, cut from the box and the bar.
  for (int32_t c = 0; c < 12; ++c) {
    patbuild::PatBuilder::Place floor{box};
    floor.y = 220;
    floor.sx = 1280.0f / 512.0f;
    floor.sy = 280.0f / 100.0f;
    const uint32_t glow = static_cast<uint32_t>(0xA0 + 6 * (c < 6 ? c : 12 - c));
    floor.colour = glow << 24 | 0xFFFFFFu;
    char cell[32];
    std::snprintf(cell, sizeof cell, "room_floor_%03d", static_cast<int>(c));
    file.Pattern(cell, {floor});
  }
  {
    patbuild::PatBuilder::Place line{bar};
    line.y = 140;
    line.sx = 1280.0f / 16.0f;
    line.sy = 6.0f / 32.0f;
    file.Pattern("room_line00", {line});
    patbuild::PatBuilder::Place info_frame{box};
    info_frame.x = 315;
    info_frame.y = -135;
    info_frame.sx = 630.0f / 512.0f;
    info_frame.sy = 150.0f / 100.0f;
    file.Pattern("room_info01", {info_frame});
  }
  // The boards' cursors span a board row (830 wide, on its 56-high plate).
  cursor("ranking_cursor_ac_%03d", 100, 4, 830, 56, 0, true);
  cursor("replay_cursor_ac_%03d", 100, 4, 830, 56, 0, true);
  cursor("replay_cursor_na_%03d", 0, 1, 830, 56, 0, false);
  // The boards' index window, one cell per board kind (its band takes the
  // kind's hue), 440 x 40 centred where it is drawn; and the sort window,
  // 300 x 36, under the filter's name.
  static constexpr uint32_t kIndexTints[8] = {0xFFFFFFFF, 0xFFC8E0FF, 0xFFFFE0C8, 0xFFD8FFD0,
                                              0xFFFFD0E8, 0xFFE8D8FF, 0xFFFFF4C0, 0xFFC8FFF4};
  for (int32_t k = 0; k < 8; ++k) {
    patbuild::PatBuilder::Place window{one};
    window.sx = 440.0f / 420.0f;
    window.sy = 40.0f / 56.0f;
    window.colour = kIndexTints[k];
    char cell[32];
    std::snprintf(cell, sizeof cell, "network_ranking%03d", static_cast<int>(k));
    file.Pattern(cell, {window});
  }
  {
    patbuild::PatBuilder::Place sort{one};
    sort.sx = 300.0f / 420.0f;
    sort.sy = 36.0f / 56.0f;
    file.Pattern("ranking_sort_win000", {sort});
  }
  // The boards' header, placed from the screen's centre: a band across
  // the top (8..64) that grows open from the middle over cells 0..7 and
  // is whole on cell 8, and a light sweeping over it left to right.
  for (int32_t c = 0; c < 9; ++c) {
    patbuild::PatBuilder::Place band{header};
    band.y = -324;
    band.sx = 1280.0f * static_cast<float>(c + 1) / 9.0f / 64.0f;
    band.sy = 56.0f / 4.0f;
    band.colour = 0x90FFFFFFu;
    char cell[32];
    std::snprintf(cell, sizeof cell, "network_header_bg%03d", static_cast<int>(c));
    file.Pattern(cell, {band});
  }
  for (int32_t c = 0; c < 12; ++c) {
    patbuild::PatBuilder::Place sweep{header};
    sweep.x = -580 + 1160 * c / 11;
    sweep.y = -324;
    sweep.sx = 120.0f / 64.0f;
    sweep.sy = 56.0f / 4.0f;
    sweep.colour = 0xA0FFFFFFu;
    sweep.blend = 1;
    char cell[32];
    std::snprintf(cell, sizeof cell, "network_header_open%03d", static_cast<int>(c));
    file.Pattern(cell, {sweep});
  }
  // The search state marks, each placed right of where it is drawn (the
  // line's text starts 32 further on): "network_search000..003" the
  // searching cells, "network_search100..103" the stop mark held still.
  for (int32_t c = 0; c < 5; ++c) {
    char name[32];
    std::snprintf(name, sizeof name, "search_mark%d", static_cast<int>(c));
    const int32_t mark = file.Part(name, c * kMarkPitch, kMarkTop, kMarkSize, kMarkSize);
    patbuild::PatBuilder::Place at{mark};
    at.x = 14;
    for (int32_t cell : c < 4 ? std::vector<int32_t>{c} : std::vector<int32_t>{100, 101, 102, 103}) {
      char pattern[32];
      std::snprintf(pattern, sizeof pattern, "network_search%03d", static_cast<int>(cell));
      file.Pattern(pattern, {at});
    }
  }
  cursor("rank_cursor_na_%03d", 0, 1, 640, 64, 320, false);
  cursor("rank_cursor_ac_%03d", 0, 4, 640, 64, 320, true);
  cursor("start_cursor_na_%03d", 0, 1, 512, 40, 256, false);
  cursor("start_cursor_ac_%03d", 100, 4, 512, 40, 256, true);
  cursor("match_cursor_na_%03d", 0, 1, 512, 36, 256, false);
  cursor("match_cursor_ac_%03d", 100, 4, 512, 36, 256, true);
  gfx::DecodedImage image;
  image.width = static_cast<uint32_t>(page.width);
  image.height = static_cast<uint32_t>(page.height);
  image.pixels = page.argb;
  return file.Take("network_win_page", std::move(image), true);
}

namespace {

void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out->push_back(static_cast<uint8_t>(value >> (8 * k)));
}

}  // namespace

namespace {

// The dot face's palette indexes, row-major from the top.
std::vector<uint8_t> DotFaceIndexes(int32_t chara, int32_t side) {
  const int32_t w = kDotFaceWidth, h = kDotFaceHeight;
  std::vector<uint8_t> index(static_cast<size_t>(w * h), 0);
  auto put = [&](int32_t x, int32_t y, uint8_t v) {
    if (side == 2) x = w - 1 - x;
    if (x >= 0 && x < w && y >= 0 && y < h) index[static_cast<size_t>(y * w + x)] = v;
  };
  auto inside = [](int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    const int32_t dx = x - cx, dy = y - cy;
    return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
  };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (y >= 38 && inside(x, y, 23, 52, 21, 14)) put(x, y, 1);       // shoulders
      if (y >= 36 && y < 40 && x >= 18 && x < 28) put(x, y, 2);        // collar
      if (inside(x, y, 23, 21, 13, 15)) put(x, y, 3);                   // face
      const bool spiky = chara % 2 == 1;
      const bool hair = spiky ? (y < 14 && inside(x, y, 23, 14, 15, 12) && (y < 7 || (x / 4) % 2 == 0))
                              : (y < 12 && inside(x, y, 23, 14, 15, 12)) || (y < 30 && x < 12 && inside(x, y, 23, 20, 15, 17));
      if (hair) put(x, y, 4);
    }
  }
  for (int32_t y = 19; y < 23; ++y) {
    put(17, y, 4); put(18, y, 4);  // eyes, looking the side's way
    put(27, y, 4); put(28, y, 4);
  }
  for (int32_t x = 20; x < 27; ++x) put(x, 29, 2);  // mouth
  return index;
}

}  // namespace

Picture MakeProfilePicture(int32_t chara) {
  // The demo fighters' colours for the face's indexes: body, trim, skin,
  // dark (hair and eyes).
  static constexpr uint32_t kColours[2][4] = {{0xFFC83828, 0xFFF0C030, 0xFFF0C8A0, 0xFF181818},
                                              {0xFF2850B8, 0xFFF0F0F0, 0xFFD0A078, 0xFF302018}};
  const uint32_t* colours = kColours[chara % 2];
  Picture p = Blank(kProfilePictureWidth, kProfilePictureHeight);
  // A soft backdrop in the fighter's colour, lighter towards the top.
  for (int32_t y = 0; y < p.height; ++y) {
    const uint32_t base = colours[0];
    const int32_t lift = 90 - 90 * y / p.height;
    auto ch = [&](int32_t shift) {
      const int32_t v = static_cast<int32_t>((base >> shift) & 0xFF) / 3 + lift / 2;
      return static_cast<uint32_t>(v > 255 ? 255 : v) << shift;
    };
    Fill(p, 0, y, p.width, 1, 0xFF000000u | ch(16) | ch(8) | ch(0));
  }
  // The face, seven times its dot size, standing on the picture's foot.
  const std::vector<uint8_t> index = DotFaceIndexes(chara, 1);
  constexpr int32_t kScale = 7;
  const int32_t left = (p.width - kDotFaceWidth * kScale) / 2, top = p.height - kDotFaceHeight * kScale;
  for (int32_t y = 0; y < kDotFaceHeight; ++y) {
    for (int32_t x = 0; x < kDotFaceWidth; ++x) {
      const uint8_t v = index[static_cast<size_t>(y * kDotFaceWidth + x)];
      if (v != 0) Fill(p, left + x * kScale, top + y * kScale, kScale, kScale, colours[v - 1]);
    }
  }
  return p;
}

std::vector<uint8_t> MakeDotFaceBmp(int32_t chara, int32_t side) {
  const int32_t w = kDotFaceWidth, h = kDotFaceHeight, stride = (w + 3) / 4 * 4;
  const std::vector<uint8_t> index = DotFaceIndexes(chara, side);
  std::vector<uint8_t> bmp;
  const uint32_t pixel_bytes = static_cast<uint32_t>(stride * h);
  bmp.push_back('B');
  bmp.push_back('M');
  PutLe(&bmp, 1078 + pixel_bytes, 4);
  PutLe(&bmp, 0, 4);
  PutLe(&bmp, 1078, 4);
  PutLe(&bmp, 40, 4);
  PutLe(&bmp, static_cast<uint32_t>(w), 4);
  PutLe(&bmp, static_cast<uint32_t>(h), 4);
  PutLe(&bmp, 1, 2);
  PutLe(&bmp, 8, 2);
  PutLe(&bmp, 0, 4);
  PutLe(&bmp, pixel_bytes, 4);
  PutLe(&bmp, 2835, 4);
  PutLe(&bmp, 2835, 4);
  PutLe(&bmp, 256, 4);
  PutLe(&bmp, 0, 4);
  // The file's own palette is a grey ramp: the game draws the indexes with
  // the character's palettes, never with this one.
  for (uint32_t i = 0; i < 256; ++i) PutLe(&bmp, i | i << 8 | i << 16, 4);
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = 0; x < stride; ++x) bmp.push_back(x < w ? index[static_cast<size_t>(y * w + x)] : 0);
  }
  return bmp;
}


gfx::CPatData* MakeIllustrationPatterns(int32_t chara) {
  const Picture page = MakeProfilePicture(chara);
  patbuild::PatBuilder file;
  const int32_t whole = file.Part("net_chr", 0, 0, page.width, page.height);
  struct Cell {
    int32_t number;
    int32_t x;
    uint32_t alpha;
  };
  // Each pose's cells in the order they play; the still and the focus
  // are where the moves end.
  static constexpr Cell kCells[] = {
      {0, kIllustStillX, 0xFF},          {400, kIllustStillX + 90, 0x40},  {411, kIllustStillX + 45, 0x90},
      {412, kIllustStillX + 15, 0xD8},   {301, kIllustStillX - 30, 0xA0},  {302, kIllustStillX - 60, 0x40},
      {1, kIllustStillX - 150, 0xFF},    {2, kIllustStillX - 300, 0xFF},   {100, kIllustFocusX, 0xFF},
      {111, kIllustFocusX + 150, 0xFF},  {112, kIllustFocusX + 300, 0xFF},
  };
  for (const Cell& c : kCells) {
    patbuild::PatBuilder::Place place{whole};
    place.x = c.x;
    place.y = kIllustY;
    place.sx = place.sy = 1.5f;
    place.colour = c.alpha << 24 | 0xFFFFFFu;
    char name[32];
    std::snprintf(name, sizeof name, "face_net%03d", static_cast<int>(c.number));
    file.Pattern(name, {place});
  }
  gfx::DecodedImage image;
  image.width = static_cast<uint32_t>(page.width);
  image.height = static_cast<uint32_t>(page.height);
  image.pixels = page.argb;
  return file.Take("net_chr_page", std::move(image), true);
}

}  // namespace netsheets

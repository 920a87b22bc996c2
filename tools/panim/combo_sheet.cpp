#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "hud/combo_view.h"
#include "panim_writers.h"

namespace panim_tools {

namespace {

// A 5 x 7 pixel font of the characters the combo sheet needs.
const std::map<char, const char*>& Font() {
  static const std::map<char, const char*> font = {
      {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
      {'2', ".###.#...#....#..##..#...#....#####"}, {'3', "####.....#...#...##.....##...#.###."},
      {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "#####.....####.....#....##...#.###."},
      {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#....#....#....#.."},
      {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
      {'-', "...............#####..............."}, {'+', ".......#....#..#####..#....#......."},
      {'H', "#...##...##...#######...##...##...#"}, {'I', ".###...#....#....#....#....#...###."},
      {'T', "#####..#....#....#....#....#....#.."}, {'S', ".#####....#.....###.....#....#####."},
      {'D', "####.#...##...##...##...##...#####."}, {'A', ".###.#...##...#######...##...##...#"},
      {'M', "#...###.###.#.##...##...##...##...#"}, {'G', ".###.#...##....#.####...##...#.####"},
      {'E', "######....#....####.#....#....#####"}, {'B', "####.#...##...#####.#...##...#####."},
      {'C', ".###.#...##....#....#....#...#.###."}, {'O', ".###.#...##...##...##...##...#.###."},
      {'N', "#...###..##.#.##..###...##...##...#"}, {'U', "#...##...##...##...##...##...#.###."},
      {'R', "####." "#...#" "#...#" "####." "#.#.." "#..#." "#...#"},
      {'P', "####." "#...#" "#...#" "####." "#...." "#...." "#...."},
      {'K', "#...#" "#..#." "#.#.." "##..." "#.#.." "#..#." "#...#"},
      {'V', "#...#" "#...#" "#...#" "#...#" "#...#" ".#.#." "..#.."},
  };
  return font;
}

void PutText(gfx::DecodedImage& img, const hud::ComboSheetCell& cell, const std::string& text, uint32_t colour) {
  // The largest whole scale at which the text fits the cell, with a dark
  // outline one scaled pixel wide.
  const int32_t n = static_cast<int32_t>(text.size());
  const int32_t scale = std::max(1, std::min((cell.w - 2) / (6 * n), (cell.h - 2) / 8));
  const int32_t x0 = cell.x + (cell.w - (6 * n - 1) * scale) / 2;
  const int32_t y0 = cell.y + (cell.h - 7 * scale) / 2;
  auto plot = [&](int32_t x, int32_t y, uint32_t c) {
    if (x < cell.x || y < cell.y || x >= cell.x + cell.w || y >= cell.y + cell.h) return;
    img.pixels[static_cast<size_t>(y) * img.width + static_cast<size_t>(x)] = c;
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < n; ++i) {
      const auto it = Font().find(text[static_cast<size_t>(i)]);
      if (it == Font().end()) continue;
      for (int32_t gy = 0; gy < 7; ++gy)
        for (int32_t gx = 0; gx < 5; ++gx) {
          if (it->second[gy * 5 + gx] != '#') continue;
          const int32_t px = x0 + (6 * i + gx) * scale, py = y0 + gy * scale;
          for (int32_t dy = -1; dy <= scale; ++dy)
            for (int32_t dx = -1; dx <= scale; ++dx) {
              const bool inside = dx >= 0 && dy >= 0 && dx < scale && dy < scale;
              if (pass == 0 && !inside) plot(px + dx, py + dy, 0xFF101010u);
              if (pass == 1 && inside) plot(px + dx, py + dy, colour);
            }
        }
    }
  }
}

// A gauge cell ("hit_blood", "_r" for red, the wall marks "oox", "oxx" or
// "xxx" and a three-digit step): a bar filled by the step over a dark
// track, with a pip per wall mark at its right end (filled for "o").
void PutGauge(gfx::DecodedImage& img, const hud::ComboSheetCell& cell) {
  std::string rest = cell.name.substr(std::strlen("hit_blood"));
  const bool red = rest.rfind("_r", 0) == 0;
  if (red) rest = rest.substr(2);
  std::string marks;
  if (!rest.empty() && (rest[0] == 'o' || rest[0] == 'x')) {
    marks = rest.substr(0, 3);
    rest = rest.substr(3);
  }
  // Steps 000..005 fill in sixths, 010..012 and 300..302 in thirds; 100 and
  // the finishing 200 and 201 are full (the finishing ones with a light
  // rim).
  const int32_t code = std::atoi(rest.c_str());
  int32_t num = 6, den = 6;
  if (code <= 5) num = code + 1;
  else if (code >= 10 && code <= 12) num = (code - 10 + 1) * 2;
  else if (code >= 300 && code <= 302) num = (code - 300 + 1) * 2;
  const bool finishing = code == 200 || code == 201;
  const uint32_t fill = red ? 0xFFFF3030u : 0xFFFFA020u;
  const int32_t pips = marks.empty() ? 0 : 3;
  const int32_t track_w = cell.w - 2 - pips * 8;
  auto plot = [&](int32_t x, int32_t y, uint32_t c) {
    img.pixels[static_cast<size_t>(cell.y + y) * img.width + static_cast<size_t>(cell.x + x)] = c;
  };
  // The track lies in the cell's lower rows: the cell is placed where the
  // count's digits end, and the track runs just under them.
  constexpr int32_t kTop = 12, kBottom = 18;
  for (int32_t y = kTop; y < kBottom; ++y) {
    for (int32_t x = 1; x < 1 + track_w; ++x) {
      const bool edge = y == kTop || y == kBottom - 1 || x == 1 || x == track_w;
      const bool filled = x - 1 < track_w * num / den;
      plot(x, y, edge ? (finishing ? 0xFFFFFFFFu : 0xFF101010u) : filled ? fill : 0xC0303030u);
    }
  }
  for (int32_t k = 0; k < pips; ++k) {
    const uint32_t c = marks[static_cast<size_t>(k)] == 'o' ? 0xFFFFFFFFu : 0xFF404040u;
    const int32_t x0 = cell.w - pips * 8 + k * 8 + 1;
    for (int32_t y = kTop + 1; y < kBottom - 1; ++y)
      for (int32_t x = x0; x < x0 + 6; ++x) plot(x, y, c);
  }
}

}  // namespace

gfx::DecodedImage MakeComboSheet() {
  gfx::DecodedImage img;
  img.width = hud::kComboSheetWidth;
  img.height = hud::kComboSheetHeight;
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0u);
  for (const hud::ComboSheetCell& cell : hud::ComboSheet_Cells()) {
    const std::string& name = cell.name;
    std::string text;
    uint32_t colour = 0xFFFFFFFFu;
    auto starts = [&name](const char* p) { return name.rfind(p, 0) == 0; };
    if (starts("hit_blood")) {
      PutGauge(img, cell);
      continue;
    }
    // One word after any count (the counter shows from the first hit):
    // "1 HIT", "5 HIT".
    if (starts("combo_hit")) {
      text = "HIT", colour = 0xFFFFD040u;
    } else if (starts("combo_rhit")) {
      text = "HIT", colour = 0xFFFF4040u;
    } else if (starts("combo_r")) {
      text = name.substr(7, 1), colour = 0xFFFF4040u;
    } else if (starts("combo_")) {
      text = name.substr(6, 1), colour = 0xFFFFD040u;
    } else if (name == "damage_damage01") {
      text = "DAMAGE";
    } else if (name == "invalid_damage_01") {
      text = "DAMAGE", colour = 0xFFFF6060u;
    } else if (name == "basicDM001") {
      text = "BASIC";
    } else if (name == "GRVVBonus001") {
      text = "BONUS", colour = 0xFF60A0FFu;
    } else if (name == "C_Counter" || name == "I_Counter") {
      text = "COUNTER", colour = 0xFFFFA020u;
    } else if (name == "C_Punish" || name == "I_Punish") {
      text = "PUNISH", colour = 0xFFFF4040u;
    } else if (name == "C_GrvBreak") {
      text = "GRV BREAK", colour = 0xFF60A0FFu;
    } else {
      // A number glyph: the style prefix, then the digit, "minus" or "plus".
      std::string glyph;
      for (const char* prefix : {"wh_dm", "bl_dm", "rd_dm", "damage_", "invalid_"}) {
        if (starts(prefix)) glyph = name.substr(std::strlen(prefix));
      }
      text = glyph == "minus" ? "-" : glyph == "plus" ? "+" : glyph;
      if (starts("bl_")) colour = 0xFF60A0FFu;
      if (starts("rd_") || starts("invalid_")) colour = 0xFFFF6060u;
    }
    PutText(img, cell, text, colour);
  }
  return img;
}

}  // namespace panim_tools

// gallerysheets_tool <data root> <GalleryList.csv>: writes the gallery's and
// the rankings' pictures below the data root, drawn from flat shapes and the
// debug font. The rankings' under "grpdat/Ranking": the backdrop's cells
// "rank_BG00.pat", the page titles "rank_t000".."rank_t007" (the title at
// (0, 0, 1024, 64), its right piece at (640, 64, 384, 64), the row strip at
// (0, 96, 640, 32)), the row boards "score_Board00" and "diagram_Board00",
// the font "name_font00" (48 x 40 glyphs from code 32, ten to a row, the
// place suffixes at 127..130; the 24 x 32 digit strip at y 440: digits,
// the point at cell 11, the percent sign at 12, the wins mark at 13, 48
// wide) and each demo fighter's "score_face/score_face_<name>" and
// "diagram_face/diagram_<name>_00". The gallery's:
// "grpdat/Gallery/gallery_bg00.png" (the backdrop), "gallery_line00.png"
// (the panels over it), "gallery_list00.png" (the category labels, one
// 32-pixel row each, the leaving row at row 12), the thumbnail sheets
// "gal_thumb_<key>_0.png" (open) and "_1.png" (locked), eight 128 x 256
// cells to a 512 x 512 sheet, and every listed item's pages
// "<key>/<nnn>_<pp>.png" (sizes vary, so the viewer has something to fit).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"
#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "menusheets.h"
#include "writers.h"

using hudsheets::Canvas;

namespace {

constexpr const char* kCategoryKeys[12] = {"main", "movie", "csel", "talk", "aced", "sd",
                                           "web",  "dot",   "voice", "bgm", "windemo", "end"};
constexpr uint32_t kTints[12] = {0xFF3060C0u, 0xFFC04040u, 0xFF40A060u, 0xFFA07030u, 0xFF8050B0u, 0xFFD070A0u,
                                 0xFF3090A0u, 0xFF909030u, 0xFF5070D0u, 0xFF70A0D0u, 0xFFD0A040u, 0xFF606060u};

bool WritePat(const std::filesystem::path& path, gfx::CPatData* pat) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::vector<uint8_t> bytes = chardata::WritePatFile(*pat, true);
  gfx::FreePatData(pat);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "gallerysheets_tool: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

bool WritePng(const std::filesystem::path& path, const gfx::DecodedImage& img) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::vector<uint8_t> bytes = gfx::EncodePng(img.width, img.height, img.pixels.data());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "gallerysheets_tool: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

gfx::DecodedImage Backdrop() {
  Canvas c(1280, 720);
  c.Gradient(0, 0, 1280, 720, 0xFF102030u, 0xFF281838u);
  for (int32_t y = 0; y < 720; ++y)
    for (int32_t x = 0; x < 1280; ++x)
      if ((x + 2 * y) % 64 < 2) c.Put(x, y, 0xFF203850u);
  return c.Take();
}

gfx::DecodedImage Panels() {
  Canvas c(1280, 720);
  c.Fill(40, 80, 320, 500, 0x90000000u);
  c.Frame(40, 80, 320, 500, 2, 0xFFE8C060u);
  c.Fill(0, 612, 1280, 108, 0xA0000000u);
  c.Fill(0, 610, 1280, 2, 0xFFE8C060u);
  c.Outlined(48, 24, "GALLERY", 4, 0xFFF4F0E0u);
  return c.Take();
}

// One cell: the category's tint with its name and the cell's number, or a
// grey locked card.
void Card(Canvas& c, int32_t x, int32_t y, int32_t category, int32_t cell, bool locked) {
  const uint32_t tint = locked ? 0xFF404048u : kTints[category];
  c.Gradient(x + 4, y + 4, 120, 248, tint, hudsheets::Mix(tint, 0xFF000000u, 1, 2));
  c.Frame(x + 4, y + 4, 120, 248, 3, locked ? 0xFF808088u : 0xFFF4F0E0u);
  if (locked) {
    c.InCell(x, y + 90, 128, 60, "?", 6, 0xFFA0A0A8u);
    return;
  }
  c.InCell(x, y + 20, 128, 24, kCategoryKeys[category], 2, 0xFFF4F0E0u);
  char n[16];
  std::snprintf(n, sizeof n, "%d", cell + 1);
  c.InCell(x, y + 100, 128, 60, n, 6, 0xFFF4F0E0u);
}

// Only the cells the list uses are drawn: the rest stay clear.
gfx::DecodedImage ThumbSheet(int32_t category, bool locked, int32_t cells) {
  Canvas c(512, 512);
  for (int32_t cell = 0; cell < std::min(cells, 8); ++cell)
    Card(c, 128 * (cell % 4), 256 * (cell / 4), category, cell, locked);
  return c.Take();
}

// A page of an item: its category's tint, its name and page number, and a
// checker so that zoom and pan show.
gfx::DecodedImage Page(int32_t category, const std::string& name, int32_t page, int32_t pages, int32_t number) {
  const int32_t w = page % 2 == 0 ? 800 : 640, h = page % 2 == 0 ? 450 : 480;
  Canvas c(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  const uint32_t tint = kTints[category];
  c.Gradient(0, 0, w, h, tint, hudsheets::Mix(tint, 0xFF000000u, 2, 3));
  for (int32_t y = 0; y < h; y += 40)
    for (int32_t x = (y / 40 % 2) * 40; x < w; x += 80) c.Fill(x, y, 40, 40, 0x20FFFFFFu);
  c.Frame(0, 0, w, h, 4, 0xFFF4F0E0u);
  c.Disc(w / 2, h / 2 + 30, h / 5 + 10 * number, 0x60FFFFFFu);
  c.InCell(0, h / 2 - 70, w, 30, name.c_str(), 3, 0xFFF4F0E0u);
  char p[32];
  std::snprintf(p, sizeof p, "PAGE %d OF %d", page + 1, pages);
  c.InCell(0, h / 2 - 30, w, 20, p, 2, 0xFFE8C060u);
  return c.Take();
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  std::string cell;
  while (std::getline(s, cell, ',')) cells.push_back(cell);
  return cells;
}

// The 5 x 7 font's character c centred in a cell, at a scale.
void CellChar(Canvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text, int32_t scale, uint32_t colour) {
  c.InCell(x, y, w, h, text, scale, colour);
}

gfx::DecodedImage RankFont() {
  Canvas c(512, 512);
  for (int32_t code = 32; code <= 126; ++code) {
    const int32_t i = code - 32;
    const char text[2] = {static_cast<char>(code), 0};
    CellChar(c, 48 * (i % 10), 40 * (i / 10), 48, 40, text, 4, hudsheets::kWhite);
  }
  const char* suffixes[4] = {"ST", "ND", "RD", "TH"};
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t i = 127 + k - 32;
    CellChar(c, 48 * (i % 10), 40 * (i / 10) + 8, 48, 32, suffixes[k], 3, hudsheets::kWhite);
  }
  for (int32_t d = 0; d < 10; ++d) {
    const char text[2] = {static_cast<char>('0' + d), 0};
    CellChar(c, 24 * d, 440, 24, 32, text, 3, hudsheets::kWhite);
  }
  CellChar(c, 24 * 11, 440, 24, 32, ".", 3, hudsheets::kWhite);
  CellChar(c, 24 * 12, 440, 24, 32, "%", 3, hudsheets::kWhite);
  CellChar(c, 24 * 13, 440, 48, 32, "WIN", 2, hudsheets::kWhite);
  return c.Take();
}

gfx::DecodedImage RankTitle(const char* title, const char* right) {
  Canvas c(1024, 128);
  c.Fill(0, 56, 620, 4, 0xFFE8C060u);
  c.Outlined(8, 12, title, 5, 0xFFF4F0E0u);
  c.Outlined(660, 80, right, 4, 0xFFB8E0FFu);
  c.Gradient(0, 96, 640, 32, 0x60FFFFFFu, 0x10FFFFFFu);
  return c.Take();
}

gfx::DecodedImage Board(int32_t w, int32_t h) {
  Canvas c(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  c.Frame(0, 0, w, h, 2, 0xFFE8C060u);
  c.Fill(2, h - 6, w - 4, 2, 0x80E8C060u);
  return c.Take();
}

gfx::DecodedImage Face(const char* name, uint32_t tint, int32_t w, int32_t h) {
  Canvas c(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  c.Gradient(0, 0, w / 2, h, tint, 0x00000000u);
  c.Disc(h / 2 + 80, h / 2, h / 2 - 4, tint);
  c.Outlined(h + 90, (h - 14) / 2, name, 2, 0xFFF4F0E0u);
  return c.Take();
}

bool WriteRankingSheets(const std::filesystem::path& root) {
  const std::filesystem::path dir = root / "grpdat/Ranking";
  bool ok = WritePat(dir / "rank_BG00.pat", menusheets::MakeRankingBackground());
  const char* titles[8][2] = {{"SCORE RANKING", "LOCAL"},   {"VERSUS WINS", "LOCAL"},
                              {"CHARACTER USE", "SHARES"},  {"MATCHUP CHART", "FIGHTERS"},
                              {"ONLINE RANKING", "ONLINE"}, {"ONLINE VERSUS", "ONLINE"},
                              {"SCORE ATTACK", "RECORDS"},  {"TIME ATTACK", "RECORDS"}};
  for (int32_t t = 0; t < 8; ++t) {
    char name[32];
    std::snprintf(name, sizeof name, "rank_t%03d.png", t);
    ok = WritePng(dir / name, RankTitle(titles[t][0], titles[t][1])) && ok;
  }
  ok = WritePng(dir / "score_Board00.png", Board(896, 48)) && ok;
  ok = WritePng(dir / "diagram_Board00.png", Board(1120, 32)) && ok;
  ok = WritePng(dir / "name_font00.png", RankFont()) && ok;
  const struct {
    const char* name;
    const char* shown;
    uint32_t tint;
  } fighters[] = {{"demo_a", "DEMO A", 0xFF4070D0u}, {"demo_b", "DEMO B", 0xFFD05040u}};
  for (const auto& f : fighters) {
    ok = WritePng(dir / "score_face" / (std::string("score_face_") + f.name + ".png"), Face(f.shown, f.tint, 512, 48)) && ok;
    ok = WritePng(dir / "diagram_face" / (std::string("diagram_") + f.name + "_00.png"), Face(f.shown, f.tint, 392, 32)) &&
         ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gallerysheets_tool <data root> <GalleryList.csv>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "grpdat/Gallery";
  bool ok = WriteRankingSheets(argv[1]);
  ok = WritePng(dir / "gallery_bg00.png", Backdrop());
  ok = WritePng(dir / "gallery_line00.png", Panels()) && ok;
  const std::vector<menusheets::StripLabel> labels = {
      {"KEY ART"}, {"MOVIES"}, {"SELECT"},   {"STORY"},     {"ENDINGS"}, {"SMALL ART"}, {"WEB ART"},
      {"DOT ART"}, {"VOICES"}, {"MUSIC"},    {"WIN DEMOS"}, {""},        {"BACK"},
  };
  ok = WritePng(dir / "gallery_list00.png", menusheets::MakeEntryStrip(labels)) && ok;
  std::ifstream list(argv[2]);
  if (!list) {
    std::fprintf(stderr, "gallerysheets_tool: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(list, line);  // the header
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(Split(line));
  }
  auto category_of = [](const std::string& key) {
    for (int32_t c = 0; c < 12; ++c)
      if (key == kCategoryKeys[c]) return c;
    return -1;
  };
  int32_t used[12] = {};
  for (const std::vector<std::string>& cells : rows) {
    const int32_t c = cells.size() >= 3 ? category_of(cells[0]) : -1;
    if (c >= 0) used[c] = std::max(used[c], std::atoi(cells[2].c_str()) + 1);
  }
  for (int32_t c = 0; c < 12; ++c) {
    ok = WritePng(dir / (std::string("gal_thumb_") + kCategoryKeys[c] + "_0.png"), ThumbSheet(c, false, used[c])) && ok;
    ok = WritePng(dir / (std::string("gal_thumb_") + kCategoryKeys[c] + "_1.png"), ThumbSheet(c, true, used[c])) && ok;
  }
  for (const std::vector<std::string>& cells : rows) {
    if (cells.size() < 5 || cells[0].empty()) continue;
    const int32_t category = category_of(cells[0]);
    // Movies and the sound lists show no pictures of their own.
    if (category < 0 || category == 1 || (category >= 8 && category <= 10)) continue;
    const int32_t number = std::atoi(cells[1].c_str());
    const int32_t pages = std::max(std::atoi(cells[4].c_str()), 1);
    for (int32_t p = 0; p < pages; ++p) {
      char name[32];
      std::snprintf(name, sizeof name, "%03d_%02d.png", number, p);
      ok = WritePng(dir / cells[0] / name, Page(category, cells[3], p, pages, number)) && ok;
    }
  }
  return ok ? 0 : 1;
}

// talkdata_tool <data root>: writes the talk's part-animation picture
// "BattleRes/talk/st_pat/story_a00.pat" below the data root: one page with
// the message window's band and the key-wait mark, and a pattern for each
// ("MessageWindow", "KeyWaitAnime") around the picture's centre.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gfx/pat_file.h"
#include "writers.h"

using namespace gfx;

namespace {

constexpr int32_t kPageW = 64;
constexpr int32_t kPageH = 64;

// The band: dark blue, deeper towards the bottom, with a pale top edge and
// a little transparency so the scene behind still shows.
uint32_t BandPixel(int32_t y) {
  if (y < 2) return 0xF0C8D8F0u;
  const uint32_t shade = static_cast<uint32_t>(48 - y / 2);
  return 0xD8000000u | (shade / 2) << 16 | (shade * 3 / 4) << 8 | (shade + 40);
}

PatPart* AddPart(CPatData* d, const char* name, int32_t u, int32_t v, int32_t w, int32_t h, int32_t draw_w,
                 int32_t draw_h) {
  auto* part = new PatPart();
  std::snprintf(part->name, sizeof part->name, "%s", name);
  part->u = u;
  part->v = v;
  part->w = w;
  part->h = h;
  part->draw_w = draw_w;
  part->draw_h = draw_h;
  const int32_t index = static_cast<int32_t>(d->parts.size());
  d->parts.push_back(part);
  d->part_slots[index] = index;
  return part;
}

void AddPattern(CPatData* d, int32_t index, const char* name, int32_t slot, int32_t x, int32_t y) {
  auto* pat = new PatPattern();
  std::snprintf(pat->name, sizeof pat->name, "%s", name);
  auto* pl = new PatPlacement();
  pl->part_slot = slot;
  pl->x = x;
  pl->y = y;
  pat->placements[0] = pl;
  d->patterns[static_cast<size_t>(index)] = pat;
}

CPatData* MakeTalkPicture() {
  auto* d = new CPatData();
  auto* page = new PatPage();
  std::strcpy(page->name, "story_a00");
  page->width = kPageW;
  page->height = kPageH;
  page->pixels.assign(static_cast<size_t>(kPageW * kPageH), 0u);
  // Left half: the window band's column; right half: the key-wait arrow.
  for (int32_t y = 0; y < kPageH; ++y)
    for (int32_t x = 0; x < 32; ++x) page->pixels[static_cast<size_t>(y * kPageW + x)] = BandPixel(y);
  for (int32_t y = 8; y < 24; ++y) {
    const int32_t half = (24 - y) / 2;
    for (int32_t x = 48 - half; x <= 48 + half; ++x)
      page->pixels[static_cast<size_t>(y * kPageW + x)] = 0xFFFFF0C0u;
  }
  d->pages.push_back(page);
  AddPart(d, "window", 0, 0, 32, kPageH, 1280, 200);
  AddPart(d, "keywait", 40, 8, 16, 16, 16, 16);
  AddPattern(d, 0, "MessageWindow", 0, -640, 180);
  AddPattern(d, 1, "KeyWaitAnime", 1, -8, -8);
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: talkdata_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path path = std::filesystem::path(argv[1]) / "BattleRes/talk/st_pat/story_a00.pat";
  CPatData* pic = MakeTalkPicture();
  const std::vector<uint8_t> pat = chardata::WritePatFile(*pic, true);
  FreePatData(pic);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(pat.data()), static_cast<std::streamsize>(pat.size()));
  if (!out) {
    std::fprintf(stderr, "talkdata_tool: cannot write %s\n", path.string().c_str());
    return 1;
  }
  return 0;
}

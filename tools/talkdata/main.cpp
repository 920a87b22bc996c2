// talkdata_tool <data root>: writes the talk's part-animation picture
// "BattleRes/talk/st_pat/story_a00.pat" below the data root: one page with
// the message window's band and the key-wait mark, and a pattern for each
// ("MessageWindow", "KeyWaitAnime") around the picture's centre; the demo
// story's background "BattleRes/talk/st_bg/harbour_dusk.png", a harbour at
// dusk, and its event picture "BattleRes/talk/st_ev/tea_bowl.png", both
// drawn here.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gfx/image_codec.h"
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

uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  const auto c = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// 640 x 360, doubled to the screen's size when written: a sky from orange at the sea
// line to violet above, a low sun, the sea in dark bands with the sun's
// streak, a pier on the left with its lanterns lit, and the dojo's roof.
std::vector<uint32_t> MakeHarbourDusk(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h));
  const int32_t sea = h * 62 / 100;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t c;
      if (y < sea) {
        const int32_t t = y * 256 / sea;  // 0 at the top, 256 at the sea line
        c = Rgb(70 + t * 170 / 256, 40 + t * 90 / 256, 110 - t * 40 / 256);
        const int32_t dx = x - w * 68 / 100, dy = y - (sea - 18);
        if (dx * dx + dy * dy < 26 * 26) c = Rgb(255, 200, 120);
      } else {
        const int32_t t = (y - sea) * 256 / (h - sea);
        const int32_t band = ((y - sea) / 6) % 2 == 0 ? 8 : 0;
        c = Rgb(40 - t * 20 / 256 + band, 50 - t * 25 / 256 + band, 90 - t * 40 / 256 + band);
        const int32_t streak = x - w * 68 / 100;
        if (streak > -30 + (y - sea) / 3 && streak < 30 - (y - sea) / 3 && ((y - sea) / 3) % 2 == 0)
          c = Rgb(240, 170, 110);
      }
      px[static_cast<size_t>(y * w + x)] = c;
    }
  }
  // The pier: a dark deck with posts, from the left edge into the sea.
  const uint32_t dark = Rgb(28, 20, 34);
  for (int32_t y = sea - 6; y < sea + 4; ++y)
    for (int32_t x = 0; x < w * 40 / 100; ++x) px[static_cast<size_t>(y * w + x)] = dark;
  for (int32_t post = 0; post < w * 40 / 100; post += 36) {
    for (int32_t y = sea - 40; y < sea + 30 && y < h; ++y)
      for (int32_t x = post; x < post + 4; ++x) px[static_cast<size_t>(y * w + x)] = dark;
    // A lantern on every post.
    for (int32_t y = sea - 48; y < sea - 40; ++y)
      for (int32_t x = post - 2; x < post + 6; ++x)
        if (x >= 0) px[static_cast<size_t>(y * w + x)] = Rgb(255, 220, 120);
  }
  // The dojo's roof on the right, against the sky.
  for (int32_t y = sea - 70; y < sea; ++y) {
    const int32_t half = (y - (sea - 70)) * 2 + 20;
    for (int32_t x = w - 60 - half; x < w - 60 + half && x < w; ++x)
      if (x >= 0) px[static_cast<size_t>(y * w + x)] = Rgb(45, 30, 40);
  }
  return px;
}

// Every pixel doubled each way.
std::vector<uint32_t> Doubled(const std::vector<uint32_t>& px, int32_t w, int32_t h) {
  std::vector<uint32_t> out(static_cast<size_t>(w * h * 4));
  for (int32_t y = 0; y < h * 2; ++y)
    for (int32_t x = 0; x < w * 2; ++x)
      out[static_cast<size_t>(y * w * 2 + x)] = px[static_cast<size_t>((y / 2) * w + x / 2)];
  return out;
}

// A tea bowl on a clear ground: a dark glazed bowl with a pale rim and the
// tea's green inside, 320 x 240.
std::vector<uint32_t> MakeTeaBowl(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h), 0u);
  const int32_t cx = w / 2, rim_y = h * 35 / 100, rx = w * 42 / 100, ry = h * 12 / 100;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t dx = x - cx;
      // The bowl's body: a half ellipse below the rim, narrowing to its foot.
      const int32_t depth = h * 50 / 100;
      const bool body = y >= rim_y && y < rim_y + depth &&
                        dx * dx * depth * depth < rx * rx * (depth * depth - (y - rim_y) * (y - rim_y));
      const bool foot = y >= rim_y + depth - 4 && y < rim_y + depth + 14 && dx > -rx / 3 && dx < rx / 3;
      // The rim's ellipse, the tea inside it.
      const int64_t e = static_cast<int64_t>(dx) * dx * ry * ry + static_cast<int64_t>(y - rim_y) * (y - rim_y) * rx * rx;
      const int64_t r2 = static_cast<int64_t>(rx) * rx * ry * ry;
      uint32_t c = 0;
      if (body || foot) c = Rgb(60 + (y - rim_y) / 4, 38 + (y - rim_y) / 6, 30);
      if (e <= r2) c = e * 100 > r2 * 80 ? Rgb(225, 210, 180) : Rgb(110, 150, 60);
      if (c != 0) px[static_cast<size_t>(y * w + x)] = c;
    }
  }
  return px;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "talkdata_tool: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: talkdata_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  CPatData* pic = MakeTalkPicture();
  const std::vector<uint8_t> pat = chardata::WritePatFile(*pic, true);
  FreePatData(pic);
  if (!WriteFile(root / "BattleRes/talk/st_pat/story_a00.pat", pat)) return 1;
  constexpr int32_t kBgW = 640, kBgH = 360;
  const std::vector<uint32_t> bg = Doubled(MakeHarbourDusk(kBgW, kBgH), kBgW, kBgH);
  if (!WriteFile(root / "BattleRes/talk/st_bg/harbour_dusk.png", EncodePng(kBgW * 2, kBgH * 2, bg.data()))) return 1;
  constexpr int32_t kBowlW = 320, kBowlH = 240;
  const std::vector<uint32_t> bowl = MakeTeaBowl(kBowlW, kBowlH);
  if (!WriteFile(root / "BattleRes/talk/st_ev/tea_bowl.png", EncodePng(kBowlW, kBowlH, bowl.data()))) return 1;
  return 0;
}

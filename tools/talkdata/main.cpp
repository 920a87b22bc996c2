// talkdata_tool <data root>: writes the talk's part-animation picture
// "BattleRes/talk/st_pat/story_a00.pat" below the data root: one page with
// the message window's band, the speaker's tail and the key-wait mark, and
// the cells the talk's animations show, placed around the screen's centre
// (the window opening, looping and closing, each window's opening flash,
// the tails of both sides, the two marks, the cinema-scope bars, the title
// plate from a second page and the stage board); the demo
// story's background "BattleRes/talk/st_bg/harbour_dusk.png", a harbour at
// dusk, its event picture "BattleRes/talk/st_ev/tea_bowl.png", the two
// fighters' talk pictures "BattleRes/talk/st_face/000N/st_face_000N_00F.png"
// with their talking mouths "..._00F_m1.png" and "..._00F_m2.png"
// and the talk interface picture "BattleRes/talk/st_grp/talk00.png" (the
// log's header bar, its cursor frame and its voice mark); and the ending's
// pictures: the staff roll's credits "BattleRes/talk/st_ending/credit_0N",
// its backdrop "BattleRes/talk/st_ev/demo_N_ed001" and the last pictures
// "BattleRes/talk/st_ending/ed_last0N", all drawn here.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <vector>

#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "canvas.h"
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

// One placement of a cell: a part at (x, y) from the centre, its colour
// (alpha and tint) and an added colour.
struct Place {
  int32_t slot;
  int32_t x, y;
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t add = 0;
};

void AddCell(CPatData* d, int32_t* index, const char* name, std::initializer_list<Place> places) {
  auto* pat = new PatPattern();
  std::snprintf(pat->name, sizeof pat->name, "%s", name);
  int32_t n = 0;
  for (const Place& p : places) {
    auto* pl = new PatPlacement();
    pl->part_slot = p.slot;
    pl->x = p.x;
    pl->y = p.y;
    pl->colour = p.colour;
    pl->add_colour = p.add;
    pat->placements[n++] = pl;
  }
  d->patterns[static_cast<size_t>((*index)++)] = pat;
}

// The band's top edge, 24 pixels above the message's first line (at y 560
// on the screen), from the centre.
constexpr int32_t kBandY = 176;

uint32_t Alpha(int32_t a) { return static_cast<uint32_t>(a) << 24 | 0xFFFFFFu; }

CPatData* MakeTalkPicture() {
  auto* d = new CPatData();
  auto* page = new PatPage();
  std::strcpy(page->name, "story_a00");
  page->width = kPageW;
  page->height = kPageH;
  page->pixels.assign(static_cast<size_t>(kPageW * kPageH), 0u);
  // Left half: the window band's column; right half: the key-wait arrow
  // above the speaker's tail.
  for (int32_t y = 0; y < kPageH; ++y)
    for (int32_t x = 0; x < 32; ++x) page->pixels[static_cast<size_t>(y * kPageW + x)] = BandPixel(y);
  for (int32_t y = 8; y < 24; ++y) {
    const int32_t half = (24 - y) / 2;
    for (int32_t x = 48 - half; x <= 48 + half; ++x)
      page->pixels[static_cast<size_t>(y * kPageW + x)] = 0xFFFFF0C0u;
  }
  for (int32_t y = 32; y < 60; ++y) {
    const int32_t half = (y - 32) / 2;
    for (int32_t x = 48 - half; x <= 48 + half; ++x)
      page->pixels[static_cast<size_t>(y * kPageW + x)] = y < 34 ? 0xF0C8D8F0u : BandPixel(40);
  }
  d->pages.push_back(page);
  // The second page: the title plate, a deep blue ribbon with gold edges
  // and the word STORY, its right end cut on a slant.
  constexpr int32_t kPlateW = 256, kPlateH = 48;
  {
    hudsheets::Canvas c(kPlateW, kPlateH);
    for (int32_t y = 0; y < kPlateH; ++y) {
      const int32_t end = kPlateW - 1 - y / 2;
      c.Fill(0, y, end, 1, y < 3 || y >= kPlateH - 3 ? hudsheets::kGold : 0xE8182850u + static_cast<uint32_t>(y));
    }
    c.Outlined(20, 10, "STORY", 4, hudsheets::kWhite);
    auto* plate = new PatPage();
    std::strcpy(plate->name, "story_a00_title");
    plate->width = kPlateW;
    plate->height = kPlateH;
    plate->pixels = c.Take().pixels;
    d->pages.push_back(plate);
  }
  AddPart(d, "window", 0, 0, 32, kPageH, 1280, 200);
  AddPart(d, "keywait", 40, 8, 16, 16, 16, 16);
  AddPart(d, "tail", 34, 32, 28, 28, 64, 60);
  AddPart(d, "bar", 0, 40, 32, 24, 1280, 90);
  AddPart(d, "title", 0, 0, kPlateW, kPlateH, kPlateW, kPlateH)->page = 1;
  int32_t n = 0;
  // The window comes up from below the screen's edge as it shows, and goes
  // down again as it closes.
  for (int32_t i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "tk_win%03d", i);
    AddCell(d, &n, name, {{0, -640, kBandY + (3 - i) * 48, Alpha(64 + 64 * i)}});
    std::snprintf(name, sizeof name, "tk_win%03d", 100 + i);
    AddCell(d, &n, name, {{0, -640, kBandY}});
  }
  AddCell(d, &n, "tk_win300", {{0, -640, kBandY}});
  for (int32_t i = 1; i <= 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "tk_win%03d", 300 + i);
    AddCell(d, &n, name, {{0, -640, kBandY + 48 * i, Alpha(255 - 60 * i)}});
  }
  // Each window's opening: a flash of its own tint that dies away; the
  // ending's window as the first.
  const uint32_t tints[4] = {0x00404040u, 0x00402410u, 0x00102848u, 0x00143814u};
  for (int32_t w = 0; w < 4; ++w) {
    for (int32_t i = 0; i < 6; ++i) {
      const uint32_t k = static_cast<uint32_t>(5 - i);
      const uint32_t t = tints[w];
      const uint32_t add = ((t >> 16 & 0xFF) * k / 5) << 16 | ((t >> 8 & 0xFF) * k / 5) << 8 | (t & 0xFF) * k / 5;
      char name[32];
      std::snprintf(name, sizeof name, "mes_win%d_%03d", w + 1, i);
      AddCell(d, &n, name, {{0, -640, kBandY, 0xFFFFFFFFu, add}});
      if (w == 0) {
        std::snprintf(name, sizeof name, "ed_win%03d", i);
        AddCell(d, &n, name, {{0, -640, kBandY, 0xFFFFFFFFu, add}});
      }
    }
    // The speaker's tail, rising from behind the band on the speaker's
    // side (1 left, 2 right).
    for (int32_t side = 1; side <= 2; ++side) {
      for (int32_t i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "win%d_sippo%dp_%03d", w + 1, side, i);
        AddCell(d, &n, name, {{2, side == 1 ? -350 : 286, kBandY - 56 + (2 - i) * 18}});
      }
    }
  }
  // The key-wait mark bobs; the automatic-advance mark is the same arrow in
  // green.
  const int32_t bob[4] = {0, 2, 4, 2};
  for (int32_t i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "icon%03d", i);
    AddCell(d, &n, name, {{1, -8, -8 + bob[i]}});
    std::snprintf(name, sizeof name, "icon%03d", 100 + i);
    AddCell(d, &n, name, {{1, -8, -8 + bob[i], 0xFF90FF90u}});
  }
  // The cinema-scope bars close in from the top and the bottom edge.
  for (int32_t i = 0; i < 6; ++i) {
    char name[32];
    const int32_t in = 90 * i / 5;
    std::snprintf(name, sizeof name, "mes_cinesco%03d", i);
    AddCell(d, &n, name, {{3, -640, -450 + in, 0xFF000000u}, {3, -640, 360 - in, 0xFF000000u}});
    std::snprintf(name, sizeof name, "mes_cinesco%03d", 200 + i);
    AddCell(d, &n, name, {{3, -640, -360 - in, 0xFF000000u}, {3, -640, 270 + in, 0xFF000000u}});
  }
  AddCell(d, &n, "mes_cinesco100", {{3, -640, -360, 0xFF000000u}, {3, -640, 270, 0xFF000000u}});
  // The title plate slides in from the left edge to the top-left corner,
  // growing opaque; going out runs the same cells backwards.
  for (int32_t i = 0; i < 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "title_st%03d", i);
    AddCell(d, &n, name, {{4, -624 - (6 - i) * 48, -336, Alpha(std::min(255, 75 + 30 * i))}});
  }
  // The board that hides a battle stage's busy background behind the
  // message window: the band's column darkened, reaching a little higher.
  AddCell(d, &n, "mes_bgkakushi_000", {{0, -640, kBandY - 40, 0xC0303040u}});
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

// A talk character from the chest up, 360 x 560 on a clear ground, facing
// right (the talk mirrors it on the right of the screen): a gi with its
// collar, the neck, the head with the hair, eyes and mouth of the face, and
// for the first fighter a headband whose tails fly behind. Face 0 is calm,
// face 1 grins with its eyes shut, face 2 is cross. Every figure pixel next
// to the clear ground is inked dark, which keeps the figure readable over
// any background.
struct CharaLook {
  uint32_t hair;
  uint32_t gi;
  uint32_t trim;
  uint32_t band;  // 0: none
  bool spiky;
};

// `open` draws the face's mouth for talking instead: 1 half open, 2 open
// (the talk shows them in turn while the character's voice plays).
std::vector<uint32_t> MakeChara(int32_t w, int32_t h, const CharaLook& look, int32_t face, int32_t open = 0) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h), 0u);
  auto put = [&](int32_t x, int32_t y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y * w + x)] = c;
  };
  auto ellipse = [&](int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t c) {
    for (int32_t y = cy - ry; y <= cy + ry; ++y)
      for (int32_t x = cx - rx; x <= cx + rx; ++x) {
        const int64_t dx = x - cx, dy = y - cy;
        if (dx * dx * ry * ry + dy * dy * rx * rx <= static_cast<int64_t>(rx) * rx * ry * ry) put(x, y, c);
      }
  };
  const uint32_t skin = Rgb(240, 200, 165), skin_dark = Rgb(215, 170, 135), ink = Rgb(30, 22, 28);
  const int32_t cx = w / 2 - 10;
  // The gi: shoulders from y 330, widening to the bottom edge.
  for (int32_t y = 330; y < h; ++y) {
    const int32_t half = std::min(160, 110 + (y - 330) / 2);
    for (int32_t x = cx - half; x <= cx + half; ++x) put(x, y, look.gi);
  }
  // The collar: a V of skin edged by the trim.
  for (int32_t y = 330; y < 450; ++y) {
    const int32_t half = (450 - y) * 40 / 120;
    for (int32_t x = cx - half - 10; x <= cx + half + 10; ++x) put(x, y, look.trim);
    for (int32_t x = cx - half; x <= cx + half; ++x) put(x, y, skin_dark);
  }
  // The neck and the head.
  for (int32_t y = 270; y < 340; ++y)
    for (int32_t x = cx - 32; x <= cx + 32; ++x) put(x, y, skin_dark);
  ellipse(cx, 200, 82, 100, skin);
  // The hair: a cap over the top of the head with a fringe, spiky or smooth.
  for (int32_t y = 90; y < 175; ++y)
    for (int32_t x = cx - 92; x <= cx + 92; ++x) {
      const int64_t dx = x - cx, dy = y - 190;
      if (dx * dx * 105 * 105 + dy * dy * 92 * 92 > static_cast<int64_t>(92) * 92 * 105 * 105) continue;
      const int32_t fringe = look.spiky ? 150 + ((x - cx + 200) % 36 < 18 ? (x - cx + 200) % 18 : 18 - (x - cx + 200) % 18)
                                        : 145 + (x - cx) * (x - cx) / 400;
      if (y < fringe) put(x, y, look.hair);
    }
  // The back of the hair behind the head (the figure faces right).
  for (int32_t y = 150; y < 260; ++y)
    for (int32_t x = cx - 92; x < cx - 60; ++x) put(x, y, look.hair);
  // The headband across the forehead, its tails behind.
  if (look.band != 0) {
    for (int32_t y = 138; y < 156; ++y)
      for (int32_t x = cx - 90; x <= cx + 86; ++x)
        if (px[static_cast<size_t>(y * w + x)] != 0) put(x, y, look.band);
    for (int32_t t = 0; t < 70; ++t)
      for (int32_t k = 0; k < 10; ++k) put(cx - 92 - t, 150 + t / 3 + k - (t / 12) % 2 * 4, look.band);
  }
  // The eyes on the right half of the face, the mouth below.
  const int32_t ey = 205;
  for (const int32_t ex : {cx + 5, cx + 50}) {
    if (face == 1) {
      // Shut and smiling: an arch.
      for (int32_t x = -12; x <= 12; ++x) {
        const int32_t y = ey - (144 - x * x) / 24;
        for (int32_t k = 0; k < 4; ++k) put(ex + x, y + k, ink);
      }
    } else {
      ellipse(ex, ey, 9, 13, ink);
      put(ex + 3, ey - 5, Rgb(255, 255, 255));
      put(ex + 4, ey - 5, Rgb(255, 255, 255));
      // Brows: level when calm, slanted down to the nose when cross.
      for (int32_t x = -14; x <= 14; ++x) {
        const int32_t slant = face == 2 ? (ex < cx + 30 ? -x : x) / 3 : 0;
        for (int32_t k = 0; k < 5; ++k) put(ex + x, ey - 26 + slant + k, look.hair);
      }
    }
  }
  const int32_t my = 255;
  if (open > 0) {
    // A talking mouth: a dark oval with the teeth's edge at its top, taller
    // when open; the grin's is wider.
    const int32_t rx = face == 1 ? 22 : 14, ry = open == 1 ? 5 : 10;
    for (int32_t y = -ry; y <= ry; ++y)
      for (int32_t x = -rx; x <= rx; ++x)
        if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry)
          put(cx + 28 + x, my + 4 + y, y < -ry + 3 ? Rgb(250, 250, 250) : Rgb(120, 30, 40));
  } else if (face == 1) {
    // A wide open grin.
    for (int32_t x = -24; x <= 24; ++x)
      for (int32_t y = 0; y < 18 - x * x / 36; ++y) put(cx + 28 + x, my + y, y < 4 ? Rgb(250, 250, 250) : Rgb(150, 40, 50));
  } else {
    const int32_t bend = face == 2 ? 1 : -1;  // corners up when calm, down when cross
    for (int32_t x = -16; x <= 16; ++x)
      for (int32_t k = 0; k < 4; ++k) put(cx + 28 + x, my + bend * (x * x / 48) + k, ink);
  }
  // The ink line around the figure.
  std::vector<uint32_t> out = px;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (px[static_cast<size_t>(y * w + x)] == 0) continue;
      bool edge = false;
      for (int32_t d = 1; d <= 3 && !edge; ++d)
        edge = x < d || y < d || x + d >= w || px[static_cast<size_t>(y * w + x - d)] == 0 ||
               px[static_cast<size_t>(y * w + x + d)] == 0 || px[static_cast<size_t>((y - d) * w + x)] == 0 ||
               (y + d < h && px[static_cast<size_t>((y + d) * w + x)] == 0);
      // The bottom edge runs out of the picture under the screen: no line.
      if (edge && y < h - 3) out[static_cast<size_t>(y * w + x)] = ink;
    }
  return out;
}

// The talk interface picture, 1024 x 256: the log's header bar (a deep blue
// band 896 wide with a pale lower edge, and a 128-wide end that fades out to
// the right), the cursor frame's nine 16 x 16 cells at (0, 96) (a rounded
// pale outline, its middle clear) and the voice mark at (577, 97): a
// loudspeaker with two sound arcs.
std::vector<uint32_t> MakeTalkInterface(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h), 0u);
  auto at = [&](int32_t x, int32_t y) -> uint32_t& { return px[static_cast<size_t>(y * w + x)]; };
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 1024; ++x) {
      uint32_t a = y >= 74 ? 0xF0u : 0xD0u;
      if (x >= 896) a = a * static_cast<uint32_t>(1023 - x) / 127;
      const uint32_t c = y >= 74 ? 0xC8D8F0u : Rgb(16, 24 + y / 4, 56 + y / 2) & 0xFFFFFFu;
      at(x, y) = a << 24 | c;
    }
  }
  // The frame: a 48 x 48 rounded outline, cut later into nine cells.
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 48; ++x) {
      const int32_t dx = x < 12 ? 12 - x : x > 35 ? x - 35 : 0;
      const int32_t dy = y < 12 ? 12 - y : y > 35 ? y - 35 : 0;
      const int32_t d2 = dx * dx + dy * dy;
      if (d2 > 144) continue;
      const bool edge = d2 >= 81 || (dx == 0 && (y < 3 || y > 44)) || (dy == 0 && (x < 3 || x > 44));
      at(x, 96 + y) = edge ? 0xF0F0E0A0u : 0x00000000u;
    }
  }
  // The voice mark.
  const uint32_t ink = 0xFFF0F0F0u;
  for (int32_t y = 10; y < 22; ++y)
    for (int32_t x = 8; x < 14; ++x) at(577 + x, 97 + y) = ink;
  for (int32_t x = 14; x < 24; ++x) {
    const int32_t half = 6 + (x - 14) * 9 / 10;
    for (int32_t y = 16 - half; y < 16 + half; ++y) at(577 + x, 97 + y) = ink;
  }
  for (int32_t r = 0; r < 2; ++r) {
    const int32_t radius = 8 + 7 * r;
    for (int32_t y = -radius; y <= radius; ++y)
      for (int32_t x = 0; x <= radius; ++x) {
        const int32_t d2 = x * x + y * y;
        if (d2 <= radius * radius && d2 >= (radius - 2) * (radius - 2) && x > radius / 3 && 26 + x < 64)
          at(577 + 26 + x, 97 + 16 + y) = ink;
      }
  }
  return px;
}

// A credit: a heading in gold and its names in white, right-aligned on a
// clear ground (the roll scrolls over the backdrop's right side).
std::vector<uint32_t> MakeCredit(int32_t w, int32_t h, const char* heading,
                                 std::initializer_list<const char*> names) {
  hudsheets::Canvas c(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  int32_t y = 16;
  c.Outlined(w - 8 - hudsheets::Canvas::TextWidth(heading, 3), y, heading, 3, hudsheets::kGold);
  y += 40;
  for (const char* name : names) {
    c.Outlined(w - 8 - hudsheets::Canvas::TextWidth(name, 4), y, name, 4, hudsheets::kWhite);
    y += 40;
  }
  return c.Take().pixels;
}

// The closing pictures: the harbour at dusk, then at night, with a line.
std::vector<uint32_t> MakeLastPicture(int32_t index) {
  constexpr int32_t kW = 640, kH = 360;
  std::vector<uint32_t> px = Doubled(MakeHarbourDusk(kW, kH), kW, kH);
  if (index == 1) {
    for (uint32_t& p : px) {
      const uint32_t r = (p >> 16 & 0xFF) / 3, g = (p >> 8 & 0xFF) / 3, b = (p & 0xFF) / 2 + 20;
      p = 0xFF000000u | r << 16 | g << 8 | std::min<uint32_t>(b, 255);
    }
  }
  hudsheets::Canvas c(kW * 2, kH * 2);
  const char* line = index == 0 ? "THE HARBOUR SLEEPS" : "THE END";
  c.Outlined(640 - hudsheets::Canvas::TextWidth(line, 6) / 2, 600, line, 6, hudsheets::kWhite);
  const std::vector<uint32_t> text = c.Take().pixels;
  for (size_t i = 0; i < px.size(); ++i)
    if ((text[i] >> 24) != 0) px[i] = text[i];
  return px;
}

// The staff roll's backdrop: a fighter before the harbour, left half of the
// screen, full height.
std::vector<uint32_t> MakeEndingBackdrop(const CharaLook& look) {
  constexpr int32_t kW = 640, kH = 720;
  std::vector<uint32_t> px = Doubled(MakeHarbourDusk(kW / 2, kH / 2), kW / 2, kH / 2);
  constexpr int32_t kCharaW = 360, kCharaH = 560;
  const std::vector<uint32_t> chara = MakeChara(kCharaW, kCharaH, look, 0);
  for (int32_t y = 0; y < kCharaH; ++y)
    for (int32_t x = 0; x < kCharaW; ++x) {
      const uint32_t p = chara[static_cast<size_t>(y) * kCharaW + x];
      if ((p >> 24) >= 0x80) px[static_cast<size_t>(y + kH - kCharaH) * kW + x + 140] = p | 0xFF000000u;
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
  constexpr int32_t kUiW = 1024, kUiH = 256;
  const std::vector<uint32_t> ui = MakeTalkInterface(kUiW, kUiH);
  if (!WriteFile(root / "BattleRes/talk/st_grp/talk00.png", EncodePng(kUiW, kUiH, ui.data()))) return 1;
  // The two fighters' talk pictures: picture sets 1 and 2, faces 0 to 2.
  constexpr int32_t kCharaW = 360, kCharaH = 560;
  const CharaLook looks[2] = {
      {Rgb(60, 40, 35), Rgb(236, 232, 222), Rgb(200, 60, 50), Rgb(210, 40, 40), true},
      {Rgb(225, 190, 90), Rgb(60, 80, 150), Rgb(30, 40, 90), 0, false},
  };
  for (int32_t set = 1; set <= 2; ++set) {
    for (int32_t face = 0; face < 3; ++face) {
      char name[96];
      std::snprintf(name, sizeof name, "BattleRes/talk/st_face/%04d/st_face_%04d_%03d.png", set, set, face);
      const std::vector<uint32_t> px = MakeChara(kCharaW, kCharaH, looks[set - 1], face);
      if (!WriteFile(root / name, EncodePng(kCharaW, kCharaH, px.data()))) return 1;
      for (int32_t open = 1; open <= 2; ++open) {
        std::snprintf(name, sizeof name, "BattleRes/talk/st_face/%04d/st_face_%04d_%03d_m%d.png", set, set, face, open);
        const std::vector<uint32_t> talking = MakeChara(kCharaW, kCharaH, looks[set - 1], face, open);
        if (!WriteFile(root / name, EncodePng(kCharaW, kCharaH, talking.data()))) return 1;
      }
    }
  }
  // The ending: four credits, each fighter's roll backdrop, two last
  // pictures.
  constexpr int32_t kCreditW = 560, kCreditH = 200;
  const std::vector<uint32_t> credits[4] = {
      MakeCredit(kCreditW, kCreditH, "FIGHTERS", {"DEMO FIGHTER A", "DEMO FIGHTER B"}),
      MakeCredit(kCreditW, kCreditH, "PICTURES AND SOUND", {"DRAWN BY OUR TOOLS"}),
      MakeCredit(kCreditW, kCreditH, "THE TEAM", {"EVERYONE WHO PLAYED", "EVERYONE WHO TESTED"}),
      MakeCredit(kCreditW, kCreditH, "THANK YOU", {"FOR PLAYING"}),
  };
  for (int32_t i = 0; i < 4; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "BattleRes/talk/st_ending/credit_%02d.png", i);
    if (!WriteFile(root / name, EncodePng(kCreditW, kCreditH, credits[i].data()))) return 1;
  }
  const char* short_names[2] = {"demo_a", "demo_b"};
  for (int32_t i = 0; i < 2; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "BattleRes/talk/st_ev/%s_ed001.png", short_names[i]);
    const std::vector<uint32_t> px = MakeEndingBackdrop(looks[i]);
    if (!WriteFile(root / name, EncodePng(640, 720, px.data()))) return 1;
  }
  for (int32_t i = 0; i < 2; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "BattleRes/talk/st_ending/ed_last%02d.png", i);
    const std::vector<uint32_t> px = MakeLastPicture(i);
    if (!WriteFile(root / name, EncodePng(1280, 720, px.data()))) return 1;
  }
  return 0;
}

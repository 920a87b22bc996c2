#include "hud/grv_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/grv_gauge.h"
#include "core/random.h"
#include "gfx/draw_list.h"
#include "scene/part_anime_manager.h"

using namespace gfx;
using namespace core;
using namespace scene;
using namespace battle;

namespace hud {

namespace {

constexpr int32_t kGrvPriority = 706;
constexpr int32_t kBrokenPriority = 707;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDimmed = 0xFF404040u;
// Where each side's full and partial cells are cut, and the broken pieces
// of the two kinds.
constexpr int32_t kFullSrc[2][2] = {{84, 139}, {124, 139}};
constexpr int32_t kPartialSrc[2][2] = {{341, 309}, {341, 332}};
constexpr int32_t kBrokenSrc[2][2] = {{164, 139}, {204, 139}};

int32_t BrokenKind(int32_t cell) { return cell < 6 ? (cell % 2 == 0 ? 0 : 1) : (cell % 2 == 0 ? 1 : 0); }

// 2 in a first or second break, 1 while the side holds a won or even judge,
// else 0.
int32_t SideState(const CBtlGrvGauge& g) {
  if (g.break_state == 1 || g.break_state == 2) return 2;
  return g.judge_result == 1 || g.judge_result == 3 ? 1 : 0;
}

uint32_t Grey(int32_t n) {
  const uint32_t v = static_cast<uint32_t>(std::clamp(n, 0, 255));
  return v << 16 | v << 8 | v;
}

void Cell(std::vector<GrvQuad>& out, const CBtlGrvGauge& g, int32_t k, float fill, int32_t state, float level,
          int32_t slide) {
  const GrvCellPos p = GrvGridCell(GrvSideCell(g.side, k));
  const int32_t x = kGrvOriginX + p.x, y = kGrvOriginY + slide + p.y;
  const uint32_t colour = state == 2 ? 0xFF000000u | Grey(static_cast<int32_t>(level * 255.0f)) : kWhite;
  if (fill >= 1.0f) {
    const uint32_t add = state == 1 ? Grey(static_cast<int32_t>(level * 130.0f)) : 0u;
    out.push_back({0, x, y, kGrvCellW, kGrvCellH, kFullSrc[g.side][0], kFullSrc[g.side][1], colour, add, kGrvPriority});
    return;
  }
  const int32_t w = static_cast<int32_t>(32.0f * fill);
  const int32_t shift = g.side == 1 ? kGrvCellW - w : 0;
  out.push_back({2, x + 1 + shift, y + 1, w, kGrvCellH, kPartialSrc[g.side][0] + shift, kPartialSrc[g.side][1], colour, 0,
                 kGrvPriority});
}

// The side's pulse, 255 down to 0 and back over 7 stepped frames.
uint32_t PulseAlpha(const CBtlGrvGauge& g) {
  return static_cast<uint32_t>(std::fabs(2.0f * static_cast<float>(g.stepped_frames % 7) / 6.0f - 1.0f) * 255.0f);
}

// The large frame around a side's half of the gauge.
GrvQuad LargeFrame(int32_t side, int32_t slide, uint32_t colour, int32_t priority) {
  return {2, side == 0 ? 416 : 617, 652 + slide, 248, 48, side == 0 ? 0 : 248, 256, colour, 0, priority};
}

void SideFrame(std::vector<GrvQuad>& out, const CBtlGrvGauge& g, int32_t state, int32_t slide) {
  const int32_t s = g.side;
  const uint32_t pulse = PulseAlpha(g);
  const int32_t len = g.break_time > 0 ? 86 * g.break_timer / g.break_time : 0;
  if (g.break_state == 10) {
    // A converted break: the time left as a bar of the sheet behind a cap,
    // with a pulsing glow and frame.
    if (s == 0) {
      out.push_back({0, 413, 669 + slide, len, 16, 424, 272, kWhite, 0, kGrvPriority});
      out.push_back({0, 406, 669 + slide, 104, 16, 304, 272, kWhite, 0, kGrvPriority});
    } else {
      out.push_back({0, 867 - len, 669 + slide, len, 16, 504 - len, 288, kWhite, 0, kGrvPriority});
      out.push_back({0, 766, 669 + slide, 112, 16, 304, 288, kWhite, 0, kGrvPriority});
    }
    out.push_back({2, s == 0 ? 406 : 766, 661 + slide, 128, 32, 0, s == 0 ? 304 : 336, pulse << 24 | 0xFFFFFFu, 0, 705});
    out.push_back(LargeFrame(s, slide, pulse << 24 | 0xFFFFFFu, 705));
    return;
  }
  if (g.break_state == 1 || g.break_state == 2) {
    out.push_back({-1, s == 0 ? 512 - len : 768, 673 + slide, len, 8, 0, 0, 0xFFC8C8C8u, 0, kGrvPriority});
    out.push_back({0, s == 0 ? 418 : 750, 669 + slide, 112, 16, 304, s == 0 ? 272 : 288, kDimmed, 0, kGrvPriority});
    out.push_back(LargeFrame(s, slide, pulse << 24, 704));
    return;
  }
  out.push_back({0, s == 0 ? 406 : 761, 669 + slide, 112, 16, 192, s == 0 ? 272 : 288, kWhite, 0, kGrvPriority});
  if (state == 1) out.push_back(LargeFrame(s, slide, pulse << 24 | (s == 0 ? 0xE130C8u : 0x1999FFu), 705));
}

// A quad whose picture turns by quarter turns clockwise inside its square
// (the judge clock's ring quarters).
void QueueTurnedQuad(gfx::DxTexHandle sheet, const GrvQuad& q) {
  const float x0 = static_cast<float>(q.x), y0 = static_cast<float>(q.y);
  const float x1 = x0 + static_cast<float>(q.w), y1 = y0 + static_cast<float>(q.h);
  // The square's corners clockwise from the top left.
  const float cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
  // The picture's corners in the quad's order (top left, top right, bottom
  // left, bottom right) and their places on that clockwise round.
  const int32_t round[4] = {0, 1, 3, 2};
  gfx::PreparedQuad p{};
  p.texture = sheet;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t at = (round[i] + q.rotation) & 3;
    p.x[i] = cx[at];
    p.y[i] = cy[at];
    p.colour[i] = q.colour;
  }
  p.sx = q.sx;
  p.sy = q.sy;
  p.sw = q.w;
  p.sh = q.h;
  p.specular = q.add;
  p.bucket = q.priority;
  gfx::QueuePreparedQuad(nullptr, p);
}

}  // namespace

GrvCellPos GrvGridCell(int32_t cell) {
  cell = std::clamp(cell, 0, 11);
  const int32_t x = -124 + 18 * cell + (cell >= 6 ? 18 : 0);
  const bool left = cell < 6;
  const int32_t y = (cell % 2 == 0) == left ? 12 : 3;
  return {x, y};
}

int32_t GrvSideCell(int32_t side, int32_t k) { return side == 0 ? k : 11 - k; }

std::vector<GrvQuad> GrvGauge_Layout(const GrvGaugeState& s, int32_t slide) {
  std::vector<GrvQuad> out;
  for (const CBtlGrvGauge& g : s.gauge) {
    const int32_t state = SideState(g);
    float level = 0.0f;
    if (state == 2) {
      level = 0.65f;
    } else if (state == 1) {
      level = std::fabs(2.0f * (static_cast<float>(s.step_frames % 5) * 0.25f) - 1.0f);
    }
    const int32_t cells = std::clamp(g.shown_cells, 0, 12);
    for (int32_t k = 0; k < cells; ++k) Cell(out, g, k, 1.0f, state, level, slide);
    if (g.shown_partial != 0 && cells < 12)
      Cell(out, g, cells, static_cast<float>(g.shown_partial) / 10000.0f, state, level, slide);
    SideFrame(out, g, state, slide);
  }
  for (int32_t b = 0; b < 12; ++b) {
    if (s.broken[b] == 0) continue;
    const GrvCellPos p = GrvGridCell(b);
    const int32_t kind = BrokenKind(b);
    out.push_back({0, kGrvOriginX + p.x, kGrvOriginY + slide + p.y, kGrvCellW, kGrvCellH, kBrokenSrc[kind][0],
                   kBrokenSrc[kind][1], kWhite, 0x969696u, kBrokenPriority});
  }
  out.push_back({0, 616, 650 + slide, 48, 16, 464, 256, kWhite, 0, kGrvPriority});
  for (const CBtlGrvGauge& g : s.gauge) {
    const bool broken = g.break_state == 1 || g.break_state == 2;
    out.push_back({0, g.side == 0 ? 504 : 640, 656 + slide, 136, 48, g.side == 0 ? 0 : 136, 160,
                   broken ? kDimmed : kWhite, 0, kGrvPriority});
  }
  return out;
}

std::vector<GrvQuad> GrvClock_Layout(const GrvGaugeState& s, int32_t slide) {
  std::vector<GrvQuad> out;
  if (s.judge_timer > 0) {
    const int32_t n = s.judge_period > 0
                          ? static_cast<int32_t>(static_cast<int64_t>(s.judge_timer) * 128 / s.judge_period)
                          : 128;
    const int32_t at[4][2] = {{640, 640}, {640, 672}, {608, 672}, {608, 640}};
    for (int32_t q = 0; q < 4; ++q) {
      if (n - 32 * q < 0) continue;
      const int32_t f = std::min(n - 32 * q, 31);
      out.push_back({2, at[q][0], at[q][1] + slide, 32, 32, 32 * (f % 16), 32 * (14 + f / 16), kWhite, 0, kGrvPriority,
                     q});
    }
  }
  const CBtlGrvGauge& g0 = s.gauge[0];
  const CBtlGrvGauge& g1 = s.gauge[1];
  uint32_t dial = 0xFF000000u;
  if (g0.judge_result == 3 || g1.judge_result == 3) {
    dial = 0xFF808080u;
  } else if (g1.judge_result == 1) {
    dial = 0xFF0094FFu;
  } else if (g0.judge_result == 1) {
    dial = 0xFFFF007Cu;
  }
  out.push_back({0, 592, 624 + slide, 96, 96, 416, 64, dial, 0, 703});
  return out;
}

namespace {

constexpr const char* kGrvPartDataPath = "./grpdat/Cockpit/gauge_ef00.pat";
constexpr int32_t kGrvAnimePriority = 805;
constexpr int32_t kFervorPriority = 700;
// A flash that started longer ago than this has ended (the longest, a
// shatter, lasts 47 frames).
constexpr int32_t kLongestFlash = 64;
// The fervor mark's loop: five frames of a quarter second.
constexpr int32_t kFervorLoop = 75;
// The shatter's look (which of two pieces, how long the crack holds) is
// drawn from a generator of its own with a fixed seed, so reference
// pictures of a break come out alike on every run.
constexpr int32_t kLookSeed = 1;

struct GrvAnimes {
  CPaniData data;
  CPaniData_AnimeManager set;
};

GrvAnimes& Animes() {
  // Never destroyed: a cockpit still alive at exit releases its resources
  // from its own destructor, which may run after this function's statics
  // would have gone.
  static GrvAnimes& a = *new GrvAnimes;
  return a;
}

int32_t Choose(RandGenState* gen, int32_t n) {
  const int64_t v = RandGen_Step(gen);
  return static_cast<int32_t>(static_cast<int64_t>(n) * v / 0x7FFFFFFF);
}

CPaniData_Anime* NewAnime(const char* name, int32_t priority) {
  GrvAnimes& a = Animes();
  CPaniData_Anime* anime = AddNamedAnime(&a.set, &a.data, name, 16);
  anime->SetPrio(priority);
  anime->SetView(0);
  return anime;
}

void BuildGrvAnimes() {
  GrvAnimes& a = Animes();
  a.set.Finalize();
  a.set.Reserve(64);
  a.set.frame_counter = 0;
  RandGenState look;
  RandGen_Seed(&look, kLookSeed);
  struct Banner {
    const char* name;
    const char* cell;
    int32_t frames;
  };
  for (const Banner& b : {Banner{"win1", "grv_1pwin%03d", 9}, Banner{"win2", "grv_2pwin%03d", 9},
                          Banner{"draw", "grv_draw%03d", 6}}) {
    CPaniData_Anime* anime = NewAnime(b.name, kGrvAnimePriority);
    anime->AddTranslation(0.0f, -8.0f, 0.0f);
    AddAnimeFramesByFormat(anime, b.cell, 0, b.frames, 2);
    anime->AddEnd(false);
  }
  char name[32], cell[32];
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t k = 0; k < kGrvCells; ++k) {
      // The animations sit on the cell's centre, relative to the base
      // (640, 680) the sync puts the set at.
      const GrvCellPos p = GrvGridCell(GrvSideCell(side, k));
      std::snprintf(name, sizeof name, "fl_%0d_%02d", side, k);
      CPaniData_Anime* anime = NewAnime(name, kGrvAnimePriority);
      anime->AddTranslation(static_cast<float>(p.x + 16), static_cast<float>(p.y - 14), 0.0f);
      std::snprintf(cell, sizeof cell, "rhombic_%dp%%03d", side + 1);
      AddAnimeFramesByFormat(anime, cell, 0, 5, 5);
      anime->AddEnd(false);
    }
  }
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t k = 0; k < 6; ++k) {
      const GrvCellPos p = GrvGridCell(GrvSideCell(side, k));
      std::snprintf(name, sizeof name, "break_%0d_%02d", side, k);
      CPaniData_Anime* anime = NewAnime(name, kGrvAnimePriority);
      anime->AddTranslation(static_cast<float>(p.x + 16), static_cast<float>(p.y - 14), 0.0f);
      const char* piece = Choose(&look, 2) == 0 ? "break_a" : "break_b";
      const int32_t hold = 8 + Choose(&look, 8);
      std::snprintf(cell, sizeof cell, "%s000", piece);
      anime->AddFrame(cell, static_cast<float>(hold) / 60.0f);
      std::snprintf(cell, sizeof cell, "%s%%03d", piece);
      AddAnimeFramesByFormat(anime, cell, 0, 4, 8);
      anime->AddEnd(false);
    }
  }
  for (int32_t side = 0; side < 2; ++side) {
    std::snprintf(name, sizeof name, "solvp_%dp000", side);
    CPaniData_Anime* anime = NewAnime(name, kFervorPriority);
    anime->AddTranslation(0.0f, -8.0f, 0.0f);
    anime->AddTag("loop");
    for (int32_t f = 0; f < 5; ++f) {
      std::snprintf(cell, sizeof cell, "solvp_%dp%03d", side + 1, f);
      anime->AddFrame(cell, 0.25f);
    }
    anime->AddTagJump("loop");
    anime->AddEnd(false);
  }
}

int32_t LoopPhase(int32_t v, int32_t n) { return (v % n + n) % n; }

// Restarts the animation and plays `frames` frames of it; hides it when it
// never started or has ended by then.
void PlayFrom(const char* name, int32_t start, int32_t now, int32_t longest) {
  CPaniData_Anime* anime = Animes().set.FindByName(name);
  if (anime == nullptr) return;
  const int32_t frames = start < 0 ? -1 : now - start;
  anime->ResetPlay();
  anime->SetView(0);
  if (frames < 0 || frames > longest) return;
  anime->SetView(1);
  for (int32_t f = 0; f < frames && anime->GetView() != 0; ++f) anime->Update();
}

}  // namespace

void GrvGauge_LoadResources() {
  GrvAnimes& a = Animes();
  a.data.Load(kGrvPartDataPath);
  BuildGrvAnimes();
}

void GrvGauge_ReleaseResources() {
  GrvAnimes& a = Animes();
  a.set.Finalize();
  a.data.FreePat();
}

CPaniData_AnimeManager& GrvGauge_AnimeSet() { return Animes().set; }

void GrvGauge_SyncAnimes(const GrvGaugeState& s, int32_t slide) {
  GrvAnimes& a = Animes();
  a.data.base_matrix = PaniMatrix::Translation(static_cast<float>(kGrvOriginX), static_cast<float>(680 + slide), 0.0f);
  const int32_t now = s.step_frames;
  char name[32];
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t k = 0; k < kGrvCells; ++k) {
      std::snprintf(name, sizeof name, "fl_%d_%02d", side, k);
      PlayFrom(name, s.flash_start[side][k], now, kLongestFlash);
    }
    for (int32_t k = 0; k < 6; ++k) {
      std::snprintf(name, sizeof name, "break_%d_%02d", side, k);
      PlayFrom(name, s.break_start[side], now, kLongestFlash);
    }
  }
  const char* announced[3] = {"win1", "win2", "draw"};
  for (int32_t kind = 1; kind <= 3; ++kind)
    PlayFrom(announced[kind - 1], s.announce_kind == kind ? s.announce_start : -1, now, kLongestFlash);
  // The fervor marks loop while a side holds its fervor, counted from the
  // judge that gave it.
  for (int32_t side = 0; side < 2; ++side) {
    std::snprintf(name, sizeof name, "solvp_%dp000", side);
    const bool shown = GrvGauge_IsSolvaneFervor(side);
    const int32_t since = s.announce_start >= 0 ? now - s.announce_start : now;
    PlayFrom(name, shown ? now - LoopPhase(since, kFervorLoop) : -1, now, kFervorLoop);
  }
}

void CockpitGauges_Draw(const GrvGaugeState& s, int32_t slide, gfx::DxTexHandle sheet0, gfx::DxTexHandle sheet2) {
  GrvGauge_SyncAnimes(s, slide);
  GrvGauge_AnimeSet().Render();
  std::vector<GrvQuad> quads = GrvGauge_Layout(s, slide);
  const std::vector<GrvQuad> clock = GrvClock_Layout(s, slide);
  quads.insert(quads.end(), clock.begin(), clock.end());
  for (const GrvQuad& q : quads) {
    const gfx::DxTexHandle sheet = q.texture == 0 ? sheet0 : q.texture == 2 ? sheet2 : nullptr;
    if (sheet != nullptr && q.rotation != 0) {
      QueueTurnedQuad(sheet, q);
    } else if (sheet != nullptr) {
      gfx::DrawTexQuad(nullptr, sheet, q.x, q.y, q.w, q.h, q.sx, q.sy, q.w, q.h, q.colour, q.add, q.priority, 0);
    } else if (q.w > 0 && (q.texture < 0 || (q.h == kGrvCellH && q.priority == kGrvPriority))) {
      // No sheet: the cells as flat quads of their side's colour, so the
      // gauge still shows.
      uint32_t c = q.colour;
      if (q.texture >= 0) c = (c & 0xFF000000u) | (q.sx == kFullSrc[0][0] || q.sy == kPartialSrc[0][1] ? 0xE130C8u : 0x1999FFu);
      gfx::DrawColorQuad(nullptr, q.x, q.y, q.w, q.h, c, c, c, c, q.priority, 0);
    }
  }
}

}  // namespace hud

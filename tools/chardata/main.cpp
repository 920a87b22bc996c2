// chardata_tool: builds the demo fighters' character data and the demo
// stage model from the sources in data/, and dumps the formats.
//
//   chardata_tool fighter <description.txt> <out folder> [<colour bar file>]
//   chardata_tool stage <description.txt> <out folder>
//   chardata_tool dump <file>      (.pat, sheet, character data or model)
//
// A fighter description is plain text, one command a line ('#' comments):
//   name <project name>             chip <size>
//   palette <index> <r> <g> <b>     (the sheet's default palette)
//   colours <n>                     (ordinary colours in the palette file, 1..42)
//   cell <n> <w> <h> <origin x> <origin y>   then shapes drawn into it:
//     rect <index> <x0> <y0> <x1> <y1>       disc <index> <cx> <cy> <r>
//     png <file>                             (a colour cell from a PNG)
//   pattern <n> <name>                       then its frames:
//     frame <cell> <duration> <end action> [jump=N loop=N exit=N flags=N
//           interp=N dx=N dy=N land=N prio=N]
//     body <l> <t> <r> <b>     attack <l> <t> <r> <b>
//     point <n> <x> <y>        a point the frame carries (0..20): its extra
//                              box 9 + n, of no size, at (x, y) from the
//                              origin (after the frame's body lines)
//     damage <N>               posture <N>
//     motion <flags> <x speed> <y speed> <x accel> <y accel> [<x limit>]
//                              (flags: x kind in the high nibble, y kind in
//                              the low; kind 1 clears that axis first)
//     wave <active> <x amp> <x period> <y amp> <y period> <x start> <y start>
//                              (a sine oscillation; starts as fractions)
//     moveable <0|1>           attr <flags>
// Cell coordinates are the picture's own; the origin is the point that
// lands on the character's origin (the feet).
//
// With a colour bar file named, the fighter's colour bar (the names and
// swatches the selects show beside each colour number) is written there
// from the palette file's own colours, so a name always tells the colour
// the fighter wears.
//
// Part pictures (the project's ".pat"), shown by a frame's layer 1 with
// the frame option part=<pattern>:
//   ppage <r> <g> <b>        (page 0: that colour, opaque down the middle
//                             column of every part, fading to its sides)
//   ppart <slot> <u> <v> <w> <h> <centre x> <centre y> [<type> <v3> .. <v8>]
//                            (type 1 image, 2 filled rectangle, 3 ring,
//                             4 donut, 5 sphere, 6 cone; values 3 to 8 the
//                             primitive's parameters)
//   ppattern <n> <name>      then its placements:
//     place <part slot> <x> <y> [prio=N colour=AARRGGBB add=AARRGGBB
//           blend=N zoom=<percent>]
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/bmp_cut_sheet.h"
#include "gfx/pat_file.h"
#include "writers.h"

using namespace chardata;
using namespace gfx;

namespace {

using chardata::SheetCellSource;
using chardata::SheetSource;

// A frame's points are its extra boxes 9 on, as many as the 30 box slots of
// a frame hold.
constexpr int kFirstPointSlot = 9, kLastPoint = 20;

bool Fail(const std::string& why) {
  std::fprintf(stderr, "chardata_tool: %s\n", why.c_str());
  return false;
}

std::string Folder(const std::string& path) {
  const size_t s = path.find_last_of('/');
  return s == std::string::npos ? std::string(".") : path.substr(0, s);
}

struct FrameOpts {
  std::map<std::string, int> kv;
  int get(const char* k, int d = 0) const {
    auto it = kv.find(k);
    return it == kv.end() ? d : it->second;
  }
};

// A demo fighter's ordinary colours ("colours <n>", 1 unless given):
// colour k turns its body (entry 1) and trim (entry 2) round the colour
// wheel by k steps of the golden angle, so that neighbouring colours look
// apart; the skin and the dark entries stay. Colour 0 is the palette as
// written.
constexpr int32_t kMaxDemoColours = 42;

void TurnHue(uint8_t* rgb, double turns) {
  const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), span = hi - lo;
  if (span <= 0.0) return;
  double h = hi == r ? (g - b) / span : hi == g ? 2.0 + (b - r) / span : 4.0 + (r - g) / span;
  double t = h / 6.0 + turns;
  t -= std::floor(t);
  h = t * 6.0;
  const double x = span * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  double out[3] = {0, 0, 0};
  const int sector = std::min(static_cast<int>(h), 5);
  static const int kHi[6] = {0, 1, 1, 2, 2, 0}, kMid[6] = {1, 0, 2, 1, 0, 2};
  out[kHi[sector]] = span;
  out[kMid[sector]] = x;
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(std::lround((out[i] + lo) * 255.0));
}

void TurnDemoColour(uint8_t* palette, int32_t colour) {
  if (colour == 0) return;
  const double step = 0.381966 * colour;
  TurnHue(palette + 4, step);
  TurnHue(palette + 8, -step * 0.5);
}

// A colour's everyday name by its hue: a pale or dark colour by its
// lightness instead.
std::string HueName(const uint8_t* rgb) {
  const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), span = hi - lo;
  if (hi < 0.2) return "black";
  if (span < 0.15 * hi) return hi > 0.75 ? "white" : "grey";
  double h = hi == r ? (g - b) / span : hi == g ? 2.0 + (b - r) / span : 4.0 + (r - g) / span;
  h *= 60.0;
  if (h < 0.0) h += 360.0;
  struct Band {
    double below;
    const char* name;
  };
  static const Band kBands[] = {{15, "red"},     {40, "orange"},  {70, "yellow"}, {160, "green"}, {188, "teal"},
                                {250, "blue"},   {290, "violet"}, {335, "pink"},  {361, "red"}};
  for (const Band& band : kBands)
    if (h < band.below) return band.name;
  return "red";
}

// The colour bar script: one element per ordinary colour, named by its body
// (entry 1) and trim (entry 2) colours, its swatches those two and the dark
// entry 4.
std::string ColourBarText(const std::string& name, const std::vector<std::array<uint8_t, 1024>>& palettes) {
  std::string text = "// The colour bars of " + name + ", written by chardata_tool from its palettes.\nColor <- [\n";
  auto rgb = [](const uint8_t* c) {
    return "[" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + "]";
  };
  for (const std::array<uint8_t, 1024>& p : palettes) {
    std::string body = HueName(p.data() + 4);
    const std::string trim = HueName(p.data() + 8);
    body[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(body[0])));
    const std::string label = trim == HueName(p.data() + 4) ? body : body + " and " + trim;
    text += "\t{ name = \"" + label + "\", rgb = [" + rgb(p.data() + 4) + ", " + rgb(p.data() + 8) + ", " +
            rgb(p.data() + 16) + "] },\n";
  }
  return text + "]\n";
}

bool BuildFighter(const std::string& desc, const std::string& out, const std::string& colour_bar) {
  std::ifstream in(desc);
  if (!in) return Fail("cannot read " + desc);
  SheetSource sheet;
  sheet.palette.fill(0);
  for (int i = 1; i < 256; ++i) {
    sheet.palette[i * 4] = sheet.palette[i * 4 + 1] = sheet.palette[i * 4 + 2] = static_cast<uint8_t>(i);
    sheet.palette[i * 4 + 3] = 255;
  }
  Mrv6DataList* list = Mrv6DataList_New();
  CPatData parts;
  PatPattern* ppat = nullptr;
  std::string name = "demo";
  int32_t colours = 1;
  SheetCellSource* cell = nullptr;
  Mrv6Pattern* pat = nullptr;
  Mrv6Frame* frame = nullptr;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string cmd;
    if (!(ls >> cmd)) continue;
    auto bad = [&]() { return Fail(desc + ":" + std::to_string(line_no) + ": cannot read \"" + line + "\""); };
    if (cmd == "name") {
      ls >> name;
    } else if (cmd == "chip") {
      ls >> sheet.chip;
    } else if (cmd == "colours") {
      if (!(ls >> colours) || colours < 1 || colours > kMaxDemoColours) return bad();
    } else if (cmd == "palette") {
      int i, r, g, b;
      if (!(ls >> i >> r >> g >> b) || i < 0 || i > 255) return bad();
      sheet.palette[i * 4] = static_cast<uint8_t>(r);
      sheet.palette[i * 4 + 1] = static_cast<uint8_t>(g);
      sheet.palette[i * 4 + 2] = static_cast<uint8_t>(b);
    } else if (cmd == "cell") {
      int n, w, h, ox, oy;
      if (!(ls >> n >> w >> h >> ox >> oy) || w <= 0 || h <= 0 || w > 256 || h > 256) return bad();
      SheetCellSource& c = sheet.cells.emplace_back();
      c.number = n;
      c.type = 0;
      c.width = w;
      c.height = h;
      c.left = 128 - ox;
      c.top = 224 - oy;
      c.name = "cell" + std::to_string(n);
      c.pixels.assign(static_cast<size_t>(w) * h, 0);
      cell = &c;
    } else if (cmd == "rect" || cmd == "disc") {
      if (cell == nullptr) return bad();
      int idx, a, b, c2, d = 0;
      if (!(ls >> idx >> a >> b >> c2) || (cmd == "rect" && !(ls >> d))) return bad();
      for (int y = 0; y < cell->height; ++y)
        for (int x = 0; x < cell->width; ++x) {
          const bool in_shape = cmd == "rect" ? (x >= a && x <= c2 && y >= b && y <= d)
                                              : ((x - a) * (x - a) + (y - b) * (y - b) <= c2 * c2);
          if (in_shape) cell->pixels[static_cast<size_t>(y) * cell->width + x] = static_cast<uint8_t>(idx);
        }
    } else if (cmd == "png") {
      std::string file;
      if (cell == nullptr || !(ls >> file)) return bad();
      std::vector<uint32_t> argb;
      int32_t w, h;
      if (!chardata::ReadPng(Folder(desc) + "/" + file, &argb, &w, &h)) return Fail("cannot read PNG " + file);
      cell->type = 1;
      cell->width = w;
      cell->height = h;
      cell->pixels.resize(argb.size() * 4);
      std::memcpy(cell->pixels.data(), argb.data(), cell->pixels.size());
    } else if (cmd == "pattern") {
      int n;
      std::string pname;
      if (!(ls >> n >> pname) || n < 0 || n >= kMrv6Patterns) return bad();
      pat = new Mrv6Pattern();
      pat->name = pname;
      std::snprintf(pat->title, sizeof pat->title, "%s", pname.c_str());
      delete list->patterns[static_cast<size_t>(n)];
      list->patterns[static_cast<size_t>(n)] = pat;
      frame = nullptr;
    } else if (cmd == "frame") {
      int c, dur, end;
      if (pat == nullptr || !(ls >> c >> dur >> end)) return bad();
      FrameOpts o;
      std::string kv;
      while (ls >> kv) {
        const size_t eq = kv.find('=');
        if (eq == std::string::npos) return bad();
        o.kv[kv.substr(0, eq)] = std::stoi(kv.substr(eq + 1));
      }
      frame = &pat->frame_store.emplace_back();
      pat->frames.push_back(frame);
      frame->image.layers[0].cell = static_cast<int16_t>(c);
      frame->image.layers[0].offset_x = o.get("dx");
      frame->image.layers[0].offset_y = o.get("dy");
      frame->image.duration = static_cast<uint16_t>(dur);
      frame->image.end_action = static_cast<uint8_t>(end);
      frame->image.jump_target = static_cast<int16_t>(o.get("jump"));
      frame->image.loop_count = static_cast<int16_t>(o.get("loop"));
      frame->image.loop_exit_target = static_cast<int16_t>(o.get("exit"));
      frame->image.flags_ex = static_cast<uint8_t>(o.get("flags"));
      frame->image.interpolation = static_cast<uint8_t>(o.get("interp"));
      frame->image.landing_target = static_cast<int16_t>(o.get("land"));
      frame->image.afpr = static_cast<uint16_t>(o.get("prio"));
      if (o.kv.count("part") != 0) {
        Mrv6Layer& layer = frame->image.layers[1];
        layer.kind = 1;
        layer.cell = static_cast<int16_t>(o.get("part"));
        layer.blend = 1;
        layer.alpha = 255;
      }
      frame->state = &pat->states.emplace_back();
    } else if (cmd == "body" || cmd == "attack") {
      int l, t, r, b;
      if (frame == nullptr || !(ls >> l >> t >> r >> b)) return bad();
      Mrv6HitRect& rect = pat->rects.emplace_back(Mrv6HitRect{static_cast<int16_t>(l), static_cast<int16_t>(t),
                                                              static_cast<int16_t>(r), static_cast<int16_t>(b), 0});
      (cmd == "body" ? frame->body_rects : frame->attack_rects).push_back(&rect);
    } else if (cmd == "point") {
      // Points live in the box list past the hurt boxes; the slots between
      // stay empty, which every box reader skips.
      int n, x, y;
      if (frame == nullptr || !(ls >> n >> x >> y) || n < 0 || n > kLastPoint) return bad();
      const size_t slot = static_cast<size_t>(kFirstPointSlot + n);
      if (frame->body_rects.size() <= slot) frame->body_rects.resize(slot + 1, nullptr);
      frame->body_rects[slot] = &pat->rects.emplace_back(Mrv6HitRect{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                                     static_cast<int16_t>(x), static_cast<int16_t>(y), 0});
    } else if (cmd == "damage" || cmd == "guardflags" || cmd == "hitstop" || cmd == "chipdamage" ||
               cmd == "proration") {
      // The attack block's fields by the names the hit code reads them by
      // (battle/attack_data.h).
      int v;
      if (frame == nullptr || !(ls >> v)) return bad();
      if (frame->attack == nullptr) frame->attack = &pat->attacks.emplace_back();
      Mrv6AttackBlock& a = *frame->attack;
      if (cmd == "damage") a.atat = static_cast<int16_t>(v);
      else if (cmd == "guardflags") a.atgd = v;
      else if (cmd == "hitstop") a.aths = static_cast<uint8_t>(v);
      else if (cmd == "chipdamage") a.atca = static_cast<int16_t>(v);
      else a.atc0[0] = static_cast<uint8_t>(v);
    } else if (cmd == "vector") {
      // Per posture row: the vector of a hit and of a guard.
      int row, hit, guard;
      if (frame == nullptr || !(ls >> row >> hit >> guard) || row < 0 || row > 2) return bad();
      if (frame->attack == nullptr) frame->attack = &pat->attacks.emplace_back();
      frame->attack->vectors[row][0][1] = static_cast<int16_t>(hit);
      frame->attack->vectors[row][1][1] = static_cast<int16_t>(guard);
    } else if (cmd == "hits") {
      // The number of hits the attack has from this frame on.
      int v;
      if (frame == nullptr || !(ls >> v)) return bad();
      frame->state->asaa = static_cast<uint8_t>(v);
    } else if (cmd == "posture") {
      int v;
      if (frame == nullptr || !(ls >> v)) return bad();
      frame->state->posture = static_cast<uint8_t>(v);
    } else if (cmd == "motion") {
      int flags, vx, vy, ax, ay, limit = 0;
      if (frame == nullptr || !(ls >> flags >> vx >> vy >> ax >> ay)) return bad();
      ls >> limit;
      Mrv6Movement m;
      m.flags = static_cast<uint8_t>(flags);
      const int v[4] = {vx, vy, ax, ay};
      for (int i = 0; i < 4; ++i) m.values[i] = static_cast<int16_t>(v[i]);
      frame->state->movement = m;
      frame->state->asmx = static_cast<int16_t>(limit);
    } else if (cmd == "wave") {
      int active, xa, xp, ya, yp;
      float fx, fy;
      if (frame == nullptr || !(ls >> active >> xa >> xp >> ya >> yp >> fx >> fy)) return bad();
      Mrv6StateExtra e;
      e.kind = static_cast<uint8_t>(active << 4);
      const int v[4] = {xa, xp, ya, yp};
      for (int i = 0; i < 4; ++i) e.values[i] = static_cast<int16_t>(v[i]);
      e.floats[0] = fx;
      e.floats[1] = fy;
      frame->state->extra = e;
    } else if (cmd == "moveable" || cmd == "attr") {
      int v;
      if (frame == nullptr || !(ls >> v)) return bad();
      if (cmd == "moveable") frame->state->asmv = static_cast<uint8_t>(v);
      else frame->state->asf0 = v;
    } else if (cmd == "ppage") {
      int r, g, b;
      if (!(ls >> r >> g >> b) || !parts.pages.empty()) return bad();
      auto* page = new PatPage();
      std::snprintf(page->name, sizeof page->name, "page0");
      page->width = page->height = 256;
      page->pixels.resize(256 * 256);
      const uint32_t rgb = static_cast<uint32_t>(r & 0xFF) << 16 | static_cast<uint32_t>(g & 0xFF) << 8 |
                           static_cast<uint32_t>(b & 0xFF);
      for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
          // A tent across every 64-texel column: opaque in its middle.
          const int32_t d = static_cast<int32_t>(x % 64) * 2 - 63;
          const uint32_t a = static_cast<uint32_t>(255 - (d < 0 ? -d : d) * 4);
          page->pixels[y * 256 + x] = a << 24 | rgb;
        }
      parts.pages.push_back(page);
    } else if (cmd == "ppart") {
      int slot, u, v, w, h, cx, cy;
      if (!(ls >> slot >> u >> v >> w >> h >> cx >> cy) || slot < 0 || slot >= kPatPartSlots ||
          parts.part_slots[slot] >= 0)
        return bad();
      auto* part = new PatPart();
      std::snprintf(part->name, sizeof part->name, "part%d", slot);
      part->u = u;
      part->v = v;
      part->w = part->draw_w = w;
      part->h = part->draw_h = h;
      part->centre_x = cx;
      part->centre_y = cy;
      parts.part_slots[slot] = static_cast<int32_t>(parts.parts.size());
      parts.parts.push_back(part);
      auto* set = new PatRectSet();
      set->values[0] = 1;
      int type;
      if (ls >> type) {
        set->values[0] = type;
        for (int k = 3; k <= 8; ++k)
          if (!(ls >> set->values[k])) set->values[k] = 0;
      }
      parts.slot_rect_sets[slot] = static_cast<int32_t>(parts.rect_sets.size());
      parts.rect_sets.push_back(set);
      parts.rect_set_names.push_back("prim" + std::to_string(slot));
    } else if (cmd == "ppattern") {
      int n;
      std::string pname;
      if (!(ls >> n >> pname) || n < 0 || n >= kPatInitialPatterns) return bad();
      ppat = new PatPattern();
      std::snprintf(ppat->name, sizeof ppat->name, "%s", pname.c_str());
      delete parts.patterns[static_cast<size_t>(n)];
      parts.patterns[static_cast<size_t>(n)] = ppat;
    } else if (cmd == "place") {
      int slot, x, y;
      if (ppat == nullptr || !(ls >> slot >> x >> y)) return bad();
      int free_slot = 0;
      while (free_slot < kPatPlacementSlots && ppat->placements[free_slot] != nullptr) ++free_slot;
      if (free_slot == kPatPlacementSlots) return bad();
      auto* pl = new PatPlacement();
      pl->part_slot = slot;
      pl->x = x;
      pl->y = y;
      std::string kv;
      while (ls >> kv) {
        const size_t eq = kv.find('=');
        if (eq == std::string::npos) return bad();
        const std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
        if (key == "prio") pl->priority = std::stoi(value);
        else if (key == "colour") pl->colour = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
        else if (key == "add") pl->add_colour = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
        else if (key == "blend") pl->blend = static_cast<uint8_t>(std::stoi(value));
        else if (key == "zoom") pl->scale_x = pl->scale_y = static_cast<float>(std::stoi(value)) / 100.0f;
        else return bad();
      }
      ppat->placements[free_slot] = pl;
    } else {
      return bad();
    }
  }
  const std::string base = out + "/" + name;
  Mrv6Project proj;
  proj.name = name;
  proj.data_files = {name + ".dat"};
  proj.sheet_files = {name + ".bmc"};
  const bool with_parts = !parts.parts.empty();
  if (with_parts) proj.pat_files = {name + ".pat"};
  const std::string ini = chardata::WriteMrv6ProjectIni(proj);
  // The palette file the fighter loaders read ("<name>.pal"): the new form
  // (tag 0xFFFF, halves flag 0, a reserved word, the count) with the sheet's
  // palette as colour 0 and the fighter's other ordinary colours after it.
  std::vector<uint8_t> pal;
  for (uint32_t word : {0xFFFFu, 0u, 0u, static_cast<uint32_t>(colours)})
    for (int k = 0; k < 4; ++k) pal.push_back(static_cast<uint8_t>(word >> (8 * k)));
  std::vector<std::array<uint8_t, 1024>> palettes;
  for (int32_t colour = 0; colour < colours; ++colour) {
    std::array<uint8_t, 1024> turned = sheet.palette;
    TurnDemoColour(turned.data(), colour);
    pal.insert(pal.end(), turned.begin(), turned.end());
    palettes.push_back(turned);
  }
  if (!colour_bar.empty()) {
    const std::string text = ColourBarText(name, palettes);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(colour_bar).parent_path(), ec);
    if (!chardata::WriteFileBytes(colour_bar, std::vector<uint8_t>(text.begin(), text.end()))) {
      FreeMrv6Data(list);
      return Fail("cannot write " + colour_bar);
    }
  }
  // The project is the fighter's data file, "<name>_0.txt" beside its parts.
  const bool ok = (!with_parts || chardata::WriteFileBytes(base + ".pat", chardata::WritePatFile(parts, false))) &&
                  chardata::WriteFileBytes(base + "_0.txt", std::vector<uint8_t>(ini.begin(), ini.end())) &&
                  chardata::WriteFileBytes(base + ".pal", pal) &&
                  chardata::WriteFileBytes(base + ".dat", chardata::WriteMrv6DataFile(*list, true)) &&
                  chardata::WriteFileBytes(base + ".bmc", chardata::WriteBmpCutSheet(sheet)) &&
                  chardata::WriteFileBytes(base + "_pal.bin", std::vector<uint8_t>(sheet.palette.begin(), sheet.palette.end()));
  FreeMrv6Data(list);
  return ok ? true : Fail("cannot write into " + out);
}

// The stage objects' picture ("objects.pat"): four 32 x 64 cells, each a
// pattern of the same name standing on its origin: a lamp lit and unlit, a
// banner in two waves.
CPatData* MakeStageObjectPicture() {
  constexpr int32_t kW = 32, kH = 64;
  const char* names[4] = {"lamp_on", "lamp_off", "banner_a", "banner_b"};
  auto* d = new CPatData();
  auto* page = new PatPage();
  std::strcpy(page->name, "objects");
  page->width = 4 * kW;
  page->height = kH;
  page->pixels.assign(static_cast<size_t>(page->width * page->height), 0u);
  const auto put = [&](int32_t cell, int32_t x, int32_t y, uint32_t c) {
    page->pixels[static_cast<size_t>(y) * page->width + static_cast<size_t>(cell * kW + x)] = c;
  };
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      // Lamps: a post with a head; the lit head glows warm, the unlit one is dark.
      const bool post = x >= 14 && x < 18 && y >= 20;
      const bool head = x >= 6 && x < 26 && y >= 2 && y < 20;
      for (int32_t cell = 0; cell < 2; ++cell) {
        if (post) put(cell, x, y, 0xFF505058u);
        if (head) put(cell, x, y, cell == 0 ? 0xFFFFE070u : 0xFF605840u);
      }
      // Banners: a pole and a cloth whose stripe rides high or low.
      const bool pole = x < 3;
      const bool cloth = x >= 3 && y >= 4 && y < 40;
      for (int32_t cell = 2; cell < 4; ++cell) {
        const int32_t stripe = cell == 2 ? 12 : 24;
        if (pole) put(cell, x, y, 0xFF9090A0u);
        if (cloth) put(cell, x, y, y >= stripe && y < stripe + 6 ? 0xFFF0F0F0u : 0xFFC03030u);
      }
    }
  d->pages.push_back(page);
  for (int32_t i = 0; i < 4; ++i) {
    auto* part = new PatPart();
    std::snprintf(part->name, sizeof part->name, "%s", names[i]);
    part->u = i * kW;
    part->w = part->draw_w = kW;
    part->h = part->draw_h = kH;
    d->parts.push_back(part);
    d->part_slots[i] = i;
    auto* pat = new PatPattern();
    std::snprintf(pat->name, sizeof pat->name, "%s", names[i]);
    auto* pl = new PatPlacement();
    pl->part_slot = i;
    pl->x = -kW / 2;
    pl->y = -kH;
    pat->placements[0] = pl;
    d->patterns[static_cast<size_t>(i)] = pat;
  }
  return d;
}

// A stage description: "floor <half width> <depth> <r> <g> <b>" and
// "texture <png name>" lines; the model is a textured floor quad and a back
// wall, with a slow sway animation on the wall.
bool BuildStage(const std::string& desc, const std::string& out) {
  std::ifstream in(desc);
  if (!in) return Fail("cannot read " + desc);
  float half = 10, depth = 10, r = 0.5f, g = 0.5f, b = 0.5f;
  std::string texture = "floor";
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string cmd;
    if (!(ls >> cmd) || cmd[0] == '#') continue;
    if (cmd == "floor") ls >> half >> depth >> r >> g >> b;
    else if (cmd == "texture") ls >> texture;
  }
  CFbxExp_Scene s;
  CFbxExp_Texture t;
  t.name = texture + ".png";
  s.textures.push_back(t);
  CFbxExp_Material m;
  m.name = "floor";
  m.texture = 0;
  m.diffuse[0] = r;
  m.diffuse[1] = g;
  m.diffuse[2] = b;
  m.diffuse[3] = 1;
  m.power = 4;
  s.materials.push_back(m);
  auto* root = new CFbxExp_Node();
  root->first_child = 1;
  s.nodes.push_back(root);
  for (int k = 0; k < 2; ++k) {
    auto* mesh = new CFbxExp_Mesh();
    mesh->kind = 1;
    mesh->index = k + 1;
    mesh->next_sibling = k == 0 ? 2 : 0;
    const float quad[4][3] = {{-half, 0, 0}, {half, 0, 0}, {-half, 0, depth}, {half, 0, depth}};
    for (int v = 0; v < 4; ++v) {
      FbxVertex vx;
      vx.pos[0] = quad[v][0];
      vx.pos[1] = k == 0 ? 0.0f : quad[v][2];
      vx.pos[2] = k == 0 ? quad[v][2] : depth;
      vx.normal[1] = 1;
      vx.colour[0] = vx.colour[1] = vx.colour[2] = vx.colour[3] = 1;
      vx.uv[0] = static_cast<float>(v % 2);
      vx.uv[1] = static_cast<float>(v / 2);
      mesh->vertices.push_back(vx);
    }
    CFbxExp_MaterialIndex grp;
    grp.indices = {0, 1, 2, 2, 1, 3};
    mesh->groups.push_back(grp);
    s.nodes.push_back(mesh);
  }
  s.anime.nodes.resize(3);
  for (int f = 0; f < 60; ++f) {
    FbxMatrix mm;
    mm.m[3][0] = 0.2f * static_cast<float>(f < 30 ? f : 60 - f) / 30.0f;
    s.anime.nodes[2].matrices.push_back(mm);
  }
  std::vector<uint32_t> tex(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) tex[static_cast<size_t>(y) * 64 + x] = ((x / 8 + y / 8) % 2) ? 0xFF6A8A5Au : 0xFF48603Cu;
  if (!chardata::WriteFileBytes(out + "/bg.fbx.bin", chardata::WriteFbxModel(s)) ||
      !chardata::WritePng(out + "/" + texture + ".png", tex, 64, 64))
    return Fail("cannot write into " + out);
  CPatData* objects = MakeStageObjectPicture();
  const bool ok = chardata::WriteFileBytes(out + "/objects.pat", chardata::WritePatFile(*objects, true));
  FreePatData(objects);
  return ok ? true : Fail("cannot write into " + out);
}

int Dump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() >= 12 && std::memcmp(b.data(), "PAniDataFile", 12) == 0) {
    CPatData* d = ParsePatImage(b.data(), b.size());
    if (d == nullptr) return 1;
    size_t patterns = 0;
    for (auto* p : d->patterns) patterns += p != nullptr;
    std::printf("picture file: %zu pages, %zu parts, %zu patterns, %zu rect sets\n", d->pages.size(), d->parts.size(),
                patterns, d->rect_sets.size());
    FreePatData(d);
  } else if (b.size() >= 11 && std::memcmp(b.data(), "BMP Cutter3", 11) == 0) {
    CBmpCutSheet* s = CBmpCutSheet::Parse(b.data(), b.size());
    if (s == nullptr) return 1;
    std::printf("sheet: chip %d, %d pages (colour from %d), %zu cells, %zu pieces\n", s->chip, s->page_count,
                s->first_colour_page, s->cells.size(), s->pieces.size());
    for (int n = 0; n < kSheetCells; ++n)
      if (const BmpCutCell* c = s->CellAt(n))
        std::printf("  cell %d type %d box %d,%d..%d,%d pieces %d\n", n, c->type(), c->left(), c->top(), c->right(),
                    c->bottom(), c->piece_count);
    delete s;
  } else if (b.size() >= 15 && std::memcmp(b.data(), "Mervil6DataFile", 15) == 0) {
    Mrv6DataList* l = Mrv6DataList_New();
    const bool ok = ParseMrv6DataImage(b.data(), b.size(), l, 1);
    for (int n = 0; n < kMrv6Patterns; ++n)
      if (const Mrv6Pattern* p = l->patterns[static_cast<size_t>(n)]) {
        std::printf("pattern %d \"%s\": %zu frames\n", n, p->name.c_str(), p->frames.size());
        for (const Mrv6Frame* f : p->frames) {
          std::printf("  cell %d duration %d end %d jump %d%s\n", f->image.layers[0].cell, f->image.duration,
                      f->image.end_action, f->image.jump_target, f->attack != nullptr ? " attack" : "");
          // The points the frame carries, as the description gives them.
          for (int n = 0; n <= kLastPoint; ++n) {
            const size_t slot = static_cast<size_t>(kFirstPointSlot + n);
            if (slot >= f->body_rects.size() || f->body_rects[slot] == nullptr) continue;
            const Mrv6HitRect& r = *f->body_rects[slot];
            std::printf("    point %d %d %d\n", n, r.left, r.top);
          }
        }
      }
    FreeMrv6Data(l);
    return ok ? 0 : 1;
  } else {
    CFbxExp_Scene s;
    if (!s.Parse(b.data(), b.size())) return 1;
    std::printf("model: %zu textures, %zu materials, %zu nodes, %zu animated\n", s.textures.size(),
                s.materials.size(), s.nodes.size(), s.anime.nodes.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 || argc == 5) {
    std::error_code ec;
    std::filesystem::create_directories(argv[3], ec);
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "fighter") == 0)
    return BuildFighter(argv[2], argv[3], argc == 5 ? argv[4] : "") ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "stage") == 0) return BuildStage(argv[2], argv[3]) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  std::fprintf(stderr, "usage: chardata_tool fighter <description> <out folder> [<colour bar file>] | stage <description> <out folder> | dump <file>\n");
  return 2;
}

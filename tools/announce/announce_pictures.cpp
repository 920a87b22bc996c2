#include "announce_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "canvas.h"
#include "gfx/pat_file.h"
#include "pat_builder.h"

using namespace gfx;

namespace announce_tools {
namespace {

using hudsheets::Canvas;

constexpr int32_t kPage = 1024;

// A picture file under construction: one page, parts packed in rows, and
// patterns that place one part each, scaled and faded.
class PictureFile {
 public:
  // Pages are power-of-two sized: the texture layer pads other sizes.
  explicit PictureFile(int32_t height = kPage) : canvas_(kPage, static_cast<uint32_t>(height)) {}

  // A word in the debug font, outlined, in a part of its own.
  int32_t Word(const char* text, int32_t scale, uint32_t colour) {
    const int32_t w = Canvas::TextWidth(text, scale) + 4, h = 7 * scale + 4;
    Reserve(w, h);
    canvas_.Outlined(x_ + 2, y_ + 2, text, scale, colour);
    return Cut(w, h);
  }
  // A plain block of colour (scaled up by the patterns: bands and lines).
  int32_t Block(int32_t w, int32_t h, uint32_t colour) {
    Reserve(w, h);
    canvas_.Fill(x_, y_, w, h, colour);
    return Cut(w, h);
  }
  // A red recording dot.
  int32_t Dot(int32_t r) {
    Reserve(2 * r + 2, 2 * r + 2);
    canvas_.Disc(x_ + r + 1, y_ + r + 1, r, 0xFFE02020u);
    return Cut(2 * r + 2, 2 * r + 2);
  }

  struct Place {
    int32_t slot;
    int32_t x = 0, y = 0;
    float sx = 1.0f, sy = 1.0f;
    int32_t alpha = 255;
  };
  void Pattern(const std::string& name, const std::vector<Place>& places) {
    std::vector<patbuild::PatBuilder::Place> placed;
    for (const Place& p : places)
      placed.push_back({p.slot, p.x, p.y, p.sx, p.sy, static_cast<uint32_t>(std::clamp(p.alpha, 0, 255)) << 24 | 0xFFFFFFu});
    file_.Pattern(name, placed);
  }
  // Kept as a picture file: the page is mostly empty and packs small.
  CPatData* Take() { return file_.Take("announce", canvas_.Take(), true); }

 private:
  void Reserve(int32_t w, int32_t h) {
    if (x_ + w > kPage) {
      x_ = 0;
      y_ += row_;
      row_ = 0;
    }
    row_ = std::max(row_, h + 2);
  }
  int32_t Cut(int32_t w, int32_t h) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d", file_.PartCount());
    const int32_t slot = file_.Part(name, x_, y_, w, h);
    x_ += w + 2;
    return slot;
  }

  Canvas canvas_;
  patbuild::PatBuilder file_;
  int32_t x_ = 0, y_ = 0, row_ = 0;
};

std::string Name(const char* format, const char* prefix, int32_t n) {
  char text[48];
  std::snprintf(text, sizeof text, format, prefix, n);
  return text;
}

// A call's run of cells: `in` cells growing from 1.6 times to full size and
// fading in, then the cells 100 + k shrinking away and fading out. Every
// cell of the run draws `others` behind the word unchanged.
void CallRun(PictureFile& f, const char* prefix, const char* format, int32_t in, int32_t out, int32_t word, int32_t x,
             int32_t y, std::vector<PictureFile::Place> others = {}) {
  for (int32_t n = 0; n < in; ++n) {
    const float t = in > 1 ? static_cast<float>(n) / static_cast<float>(in - 1) : 1.0f;
    std::vector<PictureFile::Place> places = others;
    const float s = 1.6f - 0.6f * std::min(1.0f, t * 1.5f);
    places.push_back({word, x, y, s, s, 80 + static_cast<int32_t>(175.0f * std::min(1.0f, t * 1.5f))});
    f.Pattern(Name(format, prefix, n), places);
  }
  for (int32_t k = 0; k < out; ++k) {
    std::vector<PictureFile::Place> places = others;
    const float s = 1.0f - 0.15f * static_cast<float>(k + 1) / static_cast<float>(out);
    places.push_back({word, x, y, s, s, 255 - 255 * (k + 1) / (out + 1)});
    f.Pattern(Name(format, prefix, 100 + k), places);
  }
}

// A band across the screen, faded in and out over a run of cells.
void BandRun(PictureFile& f, const char* prefix, int32_t band, float height, int32_t in, int32_t out, int32_t y,
             int32_t alpha) {
  for (int32_t n = 0; n < in; ++n)
    f.Pattern(Name("%s%03d", prefix, n), {{band, 0, y, 20.0f, height * static_cast<float>(n + 1) / static_cast<float>(in), alpha}});
  for (int32_t k = 0; k < out; ++k)
    f.Pattern(Name("%s%03d", prefix, 100 + k), {{band, 0, y, 20.0f, height, alpha - alpha * (k + 1) / (out + 1)}});
}

}  // namespace

CPatData* MakeRoundPictures() {
  PictureFile f(1024);
  const int32_t band = f.Block(64, 16, 0xFF000000u);
  const int32_t gold = f.Block(64, 4, hudsheets::kGold);
  const int32_t flash = f.Block(64, 16, 0xFFFFFFFFu);
  // The FIGHT call and the backing band the KO calls share.
  CallRun(f, "dv_divide", "%s%03d", 10, 4, f.Word("FIGHT!", 10, 0xFFFFD040u), 0, 0);
  BandRun(f, "dv_blackbase", band, 10.0f, 4, 4, 0, 150);
  CallRun(f, "dv_down", "%s%03d", 10, 4, f.Word("K.O.", 12, 0xFFFF4030u), 0, 0);
  CallRun(f, "dv_break", "%s%03d", 10, 4, f.Word("K.O.!", 12, 0xFFFF2020u), 0, 0);
  CallRun(f, "dv_dko", "%s%03d", 10, 4, f.Word("DOUBLE K.O.", 8, 0xFFFF4030u), 0, 0);
  CallRun(f, "dv_timeup", "%s%03d", 10, 4, f.Word("TIME UP", 10, 0xFFFFFFFFu), 0, 0);
  // The winner calls: above the winner's name, over a gold line.
  CallRun(f, "draw_", "%s%03d", 6, 3, f.Word("DRAW", 10, 0xFFFFFFFFu), 0, -40);
  const int32_t wins[2] = {f.Word("1P WINS", 8, 0xFF60A0FFu), f.Word("2P WINS", 8, 0xFFFF7060u)};
  const int32_t perfect[2] = {f.Word("PERFECT 1P", 7, 0xFFFFE060u), f.Word("PERFECT 2P", 7, 0xFFFFE060u)};
  for (int32_t side = 0; side < 2; ++side) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "winner_%dp_", side + 1);
    CallRun(f, prefix, "%s%03d", 6, 3, wins[side], 0, -40);
    std::snprintf(prefix, sizeof prefix, "perfect_%dp_", side + 1);
    CallRun(f, prefix, "%s%03d", 6, 3, perfect[side], 0, -40);
  }
  for (int32_t n = 0; n < 3; ++n) f.Pattern(Name("%s%03d", "B_line", n), {{gold, 0, 20, 20.0f * (n + 1) / 3.0f, 1.0f, 255}});
  f.Pattern("B_line100", {{gold, 0, 20, 20.0f, 1.0f, 255}});
  for (int32_t k = 0; k < 4; ++k) f.Pattern(Name("%s%03d", "B_line", 200 + k), {{gold, 0, 20, 20.0f, 1.0f, 255 - 60 * (k + 1)}});
  // The recording mark at the left, under the first player's portrait and
  // life bar (over them it hid both for the first seconds): a dot and its
  // word, the line under them whole on the screen (centred at 170 it began
  // at the very edge).
  const int32_t dot = f.Dot(10);
  const int32_t rec = f.Word("REC", 4, 0xFFFFFFFFu);
  const int32_t recording = f.Word("RECORDING THE MATCH", 3, 0xFFE0E0E0u);
  for (int32_t n = 0; n <= 11; ++n) {
    f.Pattern(Name("%s_l_%03d", "recurring", n), {{dot, -580, -225, 1.0f, 1.0f, n % 6 < 3 ? 255 : 90}, {rec, -530, -225, 1.0f, 1.0f, 255}});
    f.Pattern(Name("%s_t_%03d", "recurring", n), {{recording, -440, -195, 1.0f, 1.0f, std::min(255, 40 + 20 * n)}});
  }
  for (int32_t k = 0; k < 5; ++k)
    f.Pattern(Name("%s_l_%03d", "recurring", 100 + k), {{dot, -580, -225, 1.0f, 1.0f, 200 - 40 * k}, {rec, -530, -225, 1.0f, 1.0f, 200 - 40 * k}});
  f.Pattern(Name("%s_t_%03d", "recurring", 100), {{recording, -440, -195, 1.0f, 1.0f, 60}});
  // The round call: its band, a flash and the words.
  for (int32_t n = 0; n <= 11; ++n)
    f.Pattern(Name("%s%03d", "clause_base", n), {{band, 0, 0, 20.0f, std::min(8.0f, 2.0f + n), n < 9 ? 150 : 150 - 40 * (n - 8)}});
  for (int32_t n = 0; n <= 2; ++n) f.Pattern(Name("%s%03d", "clause_redef", n), {{flash, 0, 0, 20.0f, 1.0f + 2.0f * n, 160 - 50 * n}});
  f.Pattern("clause_redef100", {{flash, 0, 0, 20.0f, 0.5f, 0}});
  const std::pair<const char*, const char*> rounds[] = {{"clause_r00", "ROUND 1"}, {"clause_r01", "ROUND 2"},
                                                        {"clause_r02", "ROUND 3"}, {"clause_r03", "ROUND 4"},
                                                        {"clause_r04", "ROUND 5"}, {"clause_r10", "FINAL ROUND"},
                                                        {"clause_r20", "ROUND"}};
  for (const auto& [prefix, text] : rounds) CallRun(f, prefix, "%s_%03d", 7, 0, f.Word(text, 9, 0xFFFFFFFFu), 0, 0);
  // The version number under the call: "VER." then the digits, each cell
  // pair a dim and a lit form.
  const int32_t ver = f.Word("VER.", 3, 0xFFC0C0C0u);
  const int32_t dotw = f.Word(".", 3, 0xFFC0C0C0u);
  for (int32_t n = 0; n < 2; ++n) {
    const int32_t a = n == 0 ? 120 : 255;
    f.Pattern(Name("%s_%03d", "clause_v_ver", n), {{ver, -40, 70, 1.0f, 1.0f, a}});
    f.Pattern(Name("%s_%03d", "clause_v_dot", n), {{dotw, 0, 70, 1.0f, 1.0f, a}});
  }
  for (int32_t d = 0; d <= 9; ++d) {
    const char digit[2] = {static_cast<char>('0' + d), 0};
    const int32_t part = f.Word(digit, 3, 0xFFC0C0C0u);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "clause_v_%d", d);
    for (int32_t n = 0; n < 2; ++n) f.Pattern(Name("%s_%03d", prefix, n), {{part, 0, 70, 1.0f, 1.0f, n == 0 ? 120 : 255}});
  }
  return f.Take();
}

CPatData* MakeLessonPictures() {
  PictureFile f(256);
  const std::pair<const char*, uint32_t> results[] = {{"SUCCESS", 0xFF60FF80u}, {"FAILED", 0xFFFF5050u}};
  for (const auto& [word, colour] : results) {
    const int32_t part = f.Word(word, 10, colour);
    const std::string p = word;
    for (int32_t n = 0; n < 3; ++n) f.Pattern(p + Name("%s%03d", "_", n), {{part, 0, 0, 1.5f - 0.25f * n, 1.5f - 0.25f * n, 120 + 60 * n}});
    f.Pattern(p + "_100", {{part, 0, 0, 1.0f, 1.0f, 255}});
    f.Pattern(p + "_101", {{part, 0, 0, 1.05f, 1.05f, 255}});
    f.Pattern(p + "_200", {{part, 0, 0, 1.0f, 1.0f, 160}});
    f.Pattern(p + "_201", {{part, 0, 0, 1.0f, 1.0f, 0}});
  }
  return f.Take();
}

CPatData* MakeNamePictures(const std::string& shown) {
  PictureFile f(128);
  const int32_t part = f.Word(shown.c_str(), 7, 0xFFFFFFFFu);
  for (int32_t side = 0; side < 2; ++side) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "rc_cname_%dp_", side + 1);
    CallRun(f, prefix, "%s%03d", 6, 3, part, 0, 50);
  }
  return f.Take();
}

CPatData* MakeCutInPictures() {
  PictureFile f(256);
  const int32_t band = f.Block(64, 16, 0xFF101830u);
  const int32_t edge = f.Block(64, 2, hudsheets::kGold);
  const int32_t streak = f.Block(32, 2, 0xFFB0D0FFu);
  // The band fills the screen's middle; its edges are gold lines.
  const std::vector<PictureFile::Place> back = {
      {band, 0, 0, 20.0f, 16.0f, 230}, {edge, 0, -128, 20.0f, 1.0f, 255}, {edge, 0, 128, 20.0f, 1.0f, 255}};
  f.Pattern("cut_bg_S000", back);
  // Ten streaks at fixed heights race right to left, one screen width per
  // loop of the ten cells.
  for (int32_t n = 0; n < 10; ++n) {
    std::vector<PictureFile::Place> places = back;
    for (int32_t k = 0; k < 10; ++k) {
      const int32_t x = 640 - ((n * 128 + k * 397) % 1280);
      places.push_back({streak, x, -110 + k * 24, 2.0f + static_cast<float>(k % 3), 1.0f, 120 + 12 * k});
    }
    f.Pattern(Name("%s%03d", "cut_bg_k", n), places);
  }
  const int32_t word = f.Word("FINISH!", 12, 0xFFFFE060u);
  const int32_t flash = f.Block(64, 16, 0xFFFFFFFFu);
  for (int32_t n = 0; n < 10; ++n) {
    const float t = static_cast<float>(n + 1) / 10.0f;
    f.Pattern(Name("%s%03d", "ifw_finish", n), {{flash, 0, 0, 20.0f, 12.0f * t, 200 - 18 * n},
                                                {word, 0, 0, 3.0f - 2.0f * t, 3.0f - 2.0f * t, static_cast<int32_t>(255.0f * t)}});
  }
  for (int32_t k = 0; k < 6; ++k) {
    const float s = 1.0f + 0.04f * static_cast<float>(k % 3);
    f.Pattern(Name("%s%03d", "ifw_finish", 100 + k), {{band, 0, 0, 20.0f, 6.0f, 160}, {word, 0, 0, s, s, 255}});
  }
  for (int32_t k = 0; k < 4; ++k)
    f.Pattern(Name("%s%03d", "ifw_finish", 200 + k),
              {{band, 0, 0, 20.0f, 6.0f - 1.5f * static_cast<float>(k), 160 - 40 * k}, {word, 0, 0, 1.0f, 1.0f, 255 - 60 * k}});
  return f.Take();
}

}  // namespace announce_tools

/*
 * Draws the pictures of the character select and the stage select from flat shapes and text. The
 * pattern files are all made the same way: shapes are painted on one canvas page, rectangles of
 * that page are registered as parts, and named patterns place those parts with a position, scale
 * and colour. The part rectangles repeat the painted coordinates by hand, so the two must change
 * together, and the page is handed over last, once all painting is done. The icon list feeds both
 * the screen's patterns and the animation text, which must agree on the name stems. The stage
 * thumbnails are plain images without parts.
 */
#include "cselsheets.h"

#include <algorithm>
#include <cstdio>

#include "canvas.h"
#include "gfx/pat_file.h"
#include "pat_builder.h"
#include "sheet_places.h"

using hudsheets::Canvas;
using hudsheets::Mix;

namespace menusheets {
namespace {

constexpr int32_t kIconSize = 150;
// The smallest cursor is 150 + 12 = 162 pixels, exactly two of these cells; the larger ones are
// stretched a little more.
constexpr int32_t kCursorCell = 81;  // drawn twice its size
constexpr int32_t kPlateW = 360, kPlateH = 40;
constexpr int32_t kFaceW = 128, kFaceH = 128;
// Where the screen shows each side's name plate and face (left, top).
constexpr int32_t kPlateX[2] = {40, 880};
constexpr int32_t kPlateY = 286;
constexpr int32_t kFaceX[2] = {90, 940};
constexpr int32_t kFaceY = 30;
// The 128-pixel face is stretched to this size on the screen, a scale of about 1.95.
constexpr int32_t kFaceShown = 250;
// Indexed by side for the first two; the third is for the cursor that marks both sides on one
// icon.
constexpr uint32_t kSide[3] = {0xFFE04040u, 0xFF4070F0u, 0xFFC060E0u};

// A part placed on the screen rectangle (x, y, w, h) for a part that stands
// at (ox, oy), scaled from its page size.
patbuild::PatBuilder::Place At(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t page_w, int32_t page_h,
                               uint32_t colour, int32_t ox, int32_t oy) {
  // A place is given by the middle of its rectangle, hence the half sizes. The full-screen
  // gradient, 1280 x 720 from a 64 x 64 part with origin (0, 360), lands at (640, 0) with scales
  // 20 and 11.25.
  patbuild::PatBuilder::Place p{slot};
  p.x = x + w / 2 - ox;
  p.y = y + h / 2 - oy;
  p.sx = static_cast<float>(w) / static_cast<float>(page_w);
  p.sy = static_cast<float>(h) / static_cast<float>(page_h);
  p.colour = colour;
  return p;
}
// The screen-wide parts stand at the left middle of the screen.
patbuild::PatBuilder::Place Screen(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t page_w, int32_t page_h,
                                   uint32_t colour) {
  return At(slot, x, y, w, h, page_w, page_h, colour, 0, 360);
}
// Replaces whatever alpha the colour had; a must lie in 0 to 255, as it is shifted into the top
// byte unchecked.
uint32_t Alpha(uint32_t rgb, int32_t a) { return static_cast<uint32_t>(a) << 24 | (rgb & 0xFFFFFFu); }

// Every measure is a fraction of size, so the same figure serves the 150-pixel icon and the
// 128-pixel face. The hair must follow the head, whose top it covers: at size 150 the head spans
// rows 32 to 92 and the hair starts at row 25.
void DrawFigure(Canvas& c, int32_t u, int32_t v, int32_t size, uint32_t coat) {
  const uint32_t skin = 0xFFF0C8A0u, hair = 0xFF2A1A14u;
  c.Fill(u, v, size, size, Mix(coat, 0xFF000000u, 1, 2));
  c.Disc(u + size / 2, v + size * 5 / 12, size / 5, skin);
  c.Fill(u + size * 3 / 10, v + size / 6, size * 2 / 5, size / 8, hair);
  c.Fill(u + size / 5, v + size * 2 / 3, size * 3 / 5, size / 3, coat);
}

}  // namespace

// The number 99 marks the random cell, which gets a question mark and no name plates in
// MakeCSelScreen. The two fighters stand 164 pixels either side of the screen's middle, 640.
std::vector<CSelIcon> DemoCSelIcons() {
  return {{0, "DEMO A", 0xFFC05040u, 476, 225, 0}, {1, "DEMO B", 0xFF4070C0u, 804, 225, 8},
          {99, "?", 0xFF404858u, 640, 225, 4}};
}

// The fixed pieces are painted first, then the icons and plates go onto free places of the same
// page as the list is walked. The icon row has room for six whole icons, 6 x 150 = 900 of 1024
// columns; a seventh would end at 1050.
gfx::CPatData* MakeCSelScreen(const std::vector<CSelIcon>& icons) {
  Canvas c(1024, 1024);
  c.Gradient(0, 0, 64, 64, 0xFF0A1020u, 0xFF241830u);
  c.Fill(64, 0, 32, 32, hudsheets::kWhite);
  // Two remainders stand in for random numbers, so each run gives the same specks, roughly one
  // pixel in 145.
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      if ((x + 2 * y) % 29 == 0 && (x * 7 + y) % 5 == 0) c.Put(96 + x, y, 0xA0FFFFFFu);
  // The town's skyline.
  for (int32_t b = 0; b < 16; ++b) {
    // The remainder is at most 39, so no tower is taller than 57 of the 64 rows. Tower 1 gets 18 +
    // 37 = 55.
    const int32_t h = 18 + (b * 37) % 40;
    c.Fill(160 + b * 16, 64 - h, 14, h, 0xFF060810u);
    // A lit window every eight rows; the shift of 0 to 5 keeps it in columns 4 to 9 of the 14-wide
    // tower.
    for (int32_t w = 64 - h + 4; w < 60; w += 8) c.Put(160 + b * 16 + 4 + (b + w) % 6, w, 0xFFE0C070u);
  }
  c.InCell(416, 0, 128, 32, "TIME", 2, hudsheets::kGold);
  c.InCell(544, 0, 64, 48, "--", 4, hudsheets::kWhite);
  for (int32_t d = 0; d < 10; ++d) {
    const char digit[2] = {static_cast<char>('0' + d), 0};
    c.InCell(32 * d, 64, 32, 48, digit, 5, hudsheets::kWhite);
  }
  // Each arrow is twelve overlapping strips, 24 pixels high at the base and 2 at the tip, centred
  // on row 24 of a 48-high cell. The left one mirrors the right by stepping backwards from column
  // 26.
  for (int32_t i = 0; i < 12; ++i) {
    c.Fill(320 + 4 + i, 64 + 12 + i, 2, 24 - 2 * i, hudsheets::kWhite);  // right
    c.Fill(352 + 26 - i, 64 + 12 + i, 2, 24 - 2 * i, hudsheets::kWhite);  // left
  }
  c.InCell(0, 112, 512, 48, "CHARACTER SELECT", 4, hudsheets::kWhite);
  // The cursor frames and the window are white, as their colour is given by each pattern that
  // places them.
  c.Frame(0, 320, kCursorCell, kCursorCell, 3, hudsheets::kWhite);
  c.Frame(81, 320, kCursorCell, kCursorCell, 5, hudsheets::kWhite);
  c.Frame(0, 510, 336, 60, 3, hudsheets::kWhite);
  patbuild::PatBuilder file;
  const int32_t grad = file.Part("grad", 0, 0, 64, 64);
  const int32_t block = file.Part("block", 64, 0, 32, 32);
  const int32_t dust = file.Part("dust", 96, 0, 64, 64);
  const int32_t town = file.Part("town", 160, 0, 256, 64);
  const int32_t plate = file.Part("time", 416, 0, 128, 32);
  const int32_t infinity = file.Part("infinity", 544, 0, 64, 48);
  int32_t digits[10];
  for (int32_t d = 0; d < 10; ++d) digits[d] = file.Part(Three("digit", d).c_str(), 32 * d, 64, 32, 48);
  const int32_t right = file.Part("right", 320, 64, 32, 48);
  const int32_t left = file.Part("left", 352, 64, 32, 48);
  const int32_t title = file.Part("title", 0, 112, 512, 48);
  const int32_t thin = file.Part("thin", 0, 320, kCursorCell, kCursorCell);
  const int32_t thick = file.Part("thick", 81, 320, kCursorCell, kCursorCell);
  const int32_t window = file.Part("window", 0, 510, 336, 60);

  for (int32_t i = 0; i < 13; ++i) {
    // Pattern 0 is the plain still. The other twelve, numbered 100 to 111, take t through 0, 1, 2,
    // 3, 4, 5, 6, 5, 4, 3, 2, 1, so the tint swings out and back and can repeat without a jump.
    const int32_t t = i == 0 ? 0 : (i - 1 < 6 ? i - 1 : 12 - (i - 1));
    file.Pattern(i == 0 ? "csel_bg000" : Three("csel_bg", 99 + i),
                 {Screen(grad, 0, 0, 1280, 720, 64, 64, Mix(0xFFFFFFFFu, 0xFFC0D8FFu, t, 6))});
  }
  // The town rises 4 pixels a pattern, from top edge 600 to 560, where its 160 rows end exactly at
  // the screen's bottom, 720.
  for (int32_t i = 0; i <= 10; ++i)
    file.Pattern(Three("csel_building", i), {Screen(town, 0, 560 + 4 * (10 - i), 1280, 160, 256, 64, 0xFFFFFFFFu)});
  for (const char* stem : {"csel_dust", "cse_f_dust"}) {
    // The fourth character tells the two stems apart: an underscore in cse_f_dust, an l in
    // csel_dust. The former is drawn fainter.
    const bool front = stem[3] == '_';
    file.Pattern(std::string(stem) + "000", {Screen(dust, 0, 0, 1280, 720, 64, 64, Alpha(0xFFFFFF, front ? 0x30 : 0x50))});
    // The offsets jump about within -32 to 31 instead of moving evenly; pattern 101 is placed at
    // (-9, 9).
    for (int32_t i = 0; i < 10; ++i)
      file.Pattern(Three(stem, 100 + i),
                   {Screen(dust, (i * 23) % 64 - 32, (i * 41) % 64 - 32, 1344, 784, 64, 64, Alpha(0xFFFFFF, front ? 0x30 : 0x50))});
  }
  // One faint band per pattern, 48 pixels lower each time. The first lies wholly above the screen
  // and the last covers rows 672 to 711.
  for (int32_t i = 0; i <= 15; ++i)
    file.Pattern(Three("csel_bgef", i), {Screen(block, 0, 48 * i - 48, 1280, 40, 32, 32, 0x10FFFFFFu)});
  // Multiplying before dividing makes the last step exactly 255, fully opaque, and the first 0.
  for (int32_t i = 0; i <= 10; ++i)
    file.Pattern(Three("csel_moji", i), {Screen(title, 384, 20, 512, 48, 512, 48, Alpha(0xFFFFFF, 255 * i / 10))});
  // A black cover fading away: 34 patterns make 33 steps, so the alpha runs from 255 at the first
  // to 0 at the last.
  for (int32_t i = 0; i < 34; ++i)
    file.Pattern(Three("csel_intro_", i), {Screen(block, 0, 0, 1280, 720, 32, 32, Alpha(0, 255 - 255 * i / 33))});
  for (int32_t s = 0; s < 2; ++s) {
    for (int32_t i = 0; i <= 5; ++i) {
      // The line grows to the right from a fixed left edge: 72, 144, 216, 288 and 360 pixels, the
      // sixth pattern repeating the full width.
      const int32_t w = kPlateW * std::min(i + 1, 5) / 5;
      char name[40];
      std::snprintf(name, sizeof name, "csel_nameline_%dp%03d", s + 1, i);
      file.Pattern(name, {Screen(block, kPlateX[s], kPlateY + kPlateH + 2, w, 3, 32, 32, kSide[s])});
      std::snprintf(name, sizeof name, "misson_nameline_%dp%03d", s + 1, i);
      file.Pattern(name, {Screen(block, kPlateX[s], kPlateY + kPlateH + 2, w, 3, 32, 32, hudsheets::kGold)});
    }
    // The colour window's frame round the colour list: opening over three
    // cells, glowing while open, closing over two.
    const int32_t wx = s == 0 ? 16 : 944, wy = 146, ww = 336, wh = 60;
    // The widths are 112, 224 and 336; half the missing width is added to x so that the window
    // opens from its middle.
    for (int32_t i = 0; i < 3; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%dp_color_win%03d", s + 1, i);
      const int32_t w = ww * (i + 1) / 3;
      file.Pattern(name, {Screen(block, wx + (ww - w) / 2, wy, w, wh, 32, 32, 0x90101828u),
                          Screen(window, wx + (ww - w) / 2, wy, w, wh, 336, 60, kSide[s])});
    }
    // The numbers start at 10 to keep the glow apart from the opening. The share of white runs 0,
    // 1, 2, 1 thirds, which loops smoothly.
    for (int32_t i = 0; i < 4; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%dp_color_win%03d", s + 1, 10 + i);
      file.Pattern(name, {Screen(block, wx, wy, ww, wh, 32, 32, 0x90101828u),
                          Screen(window, wx, wy, ww, wh, 336, 60, Mix(kSide[s], 0xFFFFFFFFu, i < 2 ? i : 4 - i, 3))});
    }
    // Closing starts at 224, as the full width was already shown by the glow, and ends at 112. The
    // dark backing is left out here.
    for (int32_t i = 0; i < 2; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%dp_color_win%03d", s + 1, 20 + i);
      const int32_t w = ww * (2 - i) / 3;
      file.Pattern(name, {Screen(window, wx + (ww - w) / 2, wy, w, wh, 336, 60, kSide[s])});
    }
  }
  // The arrows stand where the part is put, offset to the screen's middle
  // column: the select moves them beside each side's window.
  for (int32_t i = 0; i < 3; ++i) {
    const uint32_t colour = Alpha(0xFFE060, 255 - 70 * i);
    // The half sizes cancel the offsets, so the arrow's middle lies at (640, 0) from the part's
    // origin.
    file.Pattern(Three("arrow_flash_r", i), {At(right, 640 - 16, -24, 32, 48, 32, 48, colour, 0, 0)});
    file.Pattern(Three("arrow_flash_l", i), {At(left, 640 - 16, -24, 32, 48, 32, 48, colour, 0, 0)});
  }
  // The alpha climbs 63, 127, 191, 255, and the fifth pattern holds the last value.
  for (int32_t i = 0; i <= 4; ++i)
    file.Pattern(Three("time_parts", i), {Screen(plate, 576, 72, 128, 32, 128, 32, Alpha(0xFFFFFF, 255 * std::min(i + 1, 4) / 4))});
  for (int32_t d = 0; d < 10; ++d) {
    char name[16];
    // Tens and ones meet at the screen's middle, 640; TM_99 below covers both digits' places with
    // its single 64-wide piece.
    std::snprintf(name, sizeof name, "TM_10_%d", d);
    file.Pattern(name, {Screen(digits[d], 608, 100, 32, 48, 32, 48, 0xFFFFFFFFu)});
    std::snprintf(name, sizeof name, "TM_01_%d", d);
    file.Pattern(name, {Screen(digits[d], 640, 100, 32, 48, 32, 48, 0xFFFFFFFFu)});
  }
  file.Pattern("TM_99", {Screen(infinity, 608, 100, 64, 48, 64, 48, 0xFFFFFFFFu)});

  // The icons, their cursors and name plates: each in its own place on the
  // page, each pattern about its icon's centre.
  int32_t slot_u = 0;
  for (const CSelIcon& icon : icons) {
    const int32_t u = slot_u, v = 160;
    slot_u += kIconSize;
    DrawFigure(c, u, v, kIconSize, icon.coat);
    c.InCell(u, v + kIconSize - 30, kIconSize, 28, icon.label.c_str(), 2, hudsheets::kWhite);
    // This must come after the figure and label, since it paints over the whole cell to replace
    // them.
    if (icon.number == 99) {
      c.Fill(u, v, kIconSize, kIconSize, Mix(icon.coat, 0xFF000000u, 1, 3));
      c.InCell(u, v, kIconSize, kIconSize, "?", 10, hudsheets::kGold);
    }
    const std::string stem = Three("icon_chr", icon.number);
    const int32_t face = file.Part(stem.c_str(), u, v, kIconSize, kIconSize);
    // The icon grows in over its five frames; a locked one is a shadow.
    for (int32_t f = 0; f < 5; ++f) {
      // The sizes are 90, 105, 120, 135 and 150. Both halvings of an odd size drop the same half
      // pixel, so the middle stays at 0 throughout.
      const int32_t size = kIconSize * (6 + f) / 10;
      file.Pattern(stem + Three("_", f), {At(face, -size / 2, -size / 2, size, size, kIconSize, kIconSize, 0xFFFFFFFFu, 0, 0)});
      file.Pattern(stem + Three("_", f) + "h",
                   {At(face, -size / 2, -size / 2, size, size, kIconSize, kIconSize, 0xFF303030u, 0, 0)});
    }
    for (int32_t list = 0; list < 3; ++list) {
      static const char* const kCursor[3] = {"cur1p_", "cur2p_", "cur12_"};
      // Sizes of 162, 170 and 178 for the first side, the second side and both together, so each
      // frame lies a little outside the one before.
      const int32_t grow = 12 + 8 * list;
      const int32_t size = kIconSize + grow;
      // MakeCSelAnimIni writes these same stems into its on_1p, on_2p and on_1p_2p entries; a
      // change here must be made there too.
      const std::string name = stem + kCursor[list];
      file.Pattern(name + "000", {At(thin, -size / 2, -size / 2, size, size, kCursorCell, kCursorCell, kSide[list], 0, 0)});
      file.Pattern(name + "001", {At(thin, -size / 2, -size / 2, size, size, kCursorCell, kCursorCell,
                                     Mix(kSide[list], 0xFFFFFFFFu, 1, 3), 0, 0)});
      file.Pattern(name + "002", {At(thick, -size / 2, -size / 2, size, size, kCursorCell, kCursorCell, 0xFFFFFFFFu, 0, 0)});
    }
    if (icon.number == 99) continue;
    for (int32_t s = 0; s < 2; ++s) {
      // The row depends only on whether the number is odd: 0 goes to row 410 and 1 to row 460. Two
      // characters of the same parity would share a place on the page, so the list may hold one of
      // each.
      const int32_t pv = 410 + 50 * (icon.number % 2), pu = 360 * s;
      c.Gradient(pu, pv, kPlateW, kPlateH, Mix(kSide[s], 0xFF000000u, 1, 2), 0xE0101018u);
      c.Fill(pu, pv, 6, kPlateH, kSide[s]);
      c.Outlined(pu + 20, pv + 10, icon.label.c_str(), 3, hudsheets::kWhite);
      char part[32];
      std::snprintf(part, sizeof part, "plate%03d_%d", icon.number, s);
      const int32_t slot = file.Part(part, pu, pv, kPlateW, kPlateH);
      for (int32_t f = 0; f < 4; ++f) {
        char name[40];
        std::snprintf(name, sizeof name, "name_chr%03d%dp%03d", icon.number, s + 1, f);
        // The plate slides in from its own side of the screen: 60, 40, 20 and 0 pixels to the left
        // for the first side, to the right for the second.
        const int32_t slide = (3 - f) * 20 * (s == 0 ? -1 : 1);
        // The icon's position is taken off because these patterns stand at the icon. DEMO A's
        // settled plate on the first side lies at (40 + 180 - 476, 286 + 20 - 225) = (-256, 81).
        file.Pattern(name, {At(slot, kPlateX[s] + slide, kPlateY, kPlateW, kPlateH, kPlateW, kPlateH,
                               Alpha(0xFFFFFF, 255 * (f + 1) / 4), icon.x, icon.y)});
      }
    }
  }
  return file.Take("csel00", c.Take(), true);
}

// One drawn face serves both sides, each with five patterns that fade it in. The alpha goes 64,
// 111, 158, 205, 252, so the last is just short of opaque.
gfx::CPatData* MakeCSelFace(const CSelIcon& icon) {
  Canvas c(kFaceW, kFaceH);
  DrawFigure(c, 0, 0, kFaceW, icon.coat);
  patbuild::PatBuilder file;
  const int32_t face = file.Part("face", 0, 0, kFaceW, kFaceH);
  for (int32_t s = 0; s < 2; ++s)
    for (int32_t f = 0; f < 5; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "face_%dp%03d", s + 1, f);
      file.Pattern(name, {Screen(face, kFaceX[s], kFaceY, kFaceShown, kFaceShown, kFaceW, kFaceH, Alpha(0xFFFFFF, 0x40 + 0x2F * f))});
    }
  return file.Take(("cs_chr" + Three("", icon.number)).c_str(), c.Take(), true);
}

// Unlike a fighter's face this one has no fade, only a single opaque pattern for each side.
gfx::CPatData* MakeCSelRandomFace() {
  Canvas c(kFaceW, kFaceH);
  c.Fill(0, 0, kFaceW, kFaceH, 0xFF282C38u);
  c.InCell(0, 0, kFaceW, kFaceH, "?", 12, hudsheets::kGold);
  patbuild::PatBuilder file;
  const int32_t face = file.Part("face", 0, 0, kFaceW, kFaceH);
  for (int32_t s = 0; s < 2; ++s) {
    char name[32];
    std::snprintf(name, sizeof name, "%dp_face_ran", s + 1);
    file.Pattern(name, {Screen(face, kFaceX[s], kFaceY, kFaceShown, kFaceShown, kFaceW, kFaceH, 0xFFFFFFFFu)});
  }
  return file.Take("cs__", c.Take(), true);
}

std::string MakeCSelAnimIni(const std::vector<CSelIcon>& icons) {
  std::string out = "// The select grid's icons: one section a character, 099 the random cell.\r\n";
  for (const CSelIcon& icon : icons) {
    char text[512];
    const std::string stem = Three("icon_chr", icon.number);
    // The count of 5 matches the growing sizes made in MakeCSelScreen. Only y is measured from the
    // screen's middle row, so the demo icons' 225 is written as -135 while x stays as it is.
    std::snprintf(text, sizeof text,
                  "[%03d]\r\nicon_animation_allpattern=5\r\nicon=%s\r\nhiddun_icon=%s\r\nposition_x=%d\r\nposition_y=%d\r\n"
                  "delay=%d\r\non_1p=%scur1p_\r\non_2p=%scur2p_\r\non_1p_2p=%scur12_\r\n",
                  icon.number, stem.c_str(), stem.c_str(), icon.x, icon.y - 360, icon.delay, stem.c_str(), stem.c_str(),
                  stem.c_str());
    out += text;
  }
  return out;
}

namespace {

constexpr int32_t kThumbW = 128, kThumbH = 336;

// All pieces stay inside the cell, so neighbours on a sheet are not touched. The name is drawn
// last, in rows 40 to 79.
void DrawThumb(Canvas& c, int32_t u, int32_t v, const char* name, uint32_t top, uint32_t bottom) {
  c.Gradient(u, v, kThumbW, kThumbH, top, bottom);
  // A floor of squares under a skyline, the stage's name across it.
  for (int32_t y = 0; y < 96; ++y)
    for (int32_t x = 0; x < kThumbW; ++x)
      if (((x / 16) + (y / 16)) % 2 == 0) c.Put(u + x, v + kThumbH - 96 + y, 0x40FFFFFFu);
  // The towers stand on the floor's top edge, row 240, and are at most 79 high, so they stay below
  // the name.
  for (int32_t b = 0; b < 8; ++b) {
    const int32_t h = 30 + (b * 29) % 50;
    c.Fill(u + b * 16, v + kThumbH - 96 - h, 14, h, 0xC0080810u);
  }
  c.Frame(u, v, kThumbW, kThumbH, 2, hudsheets::kGold);
  c.InCell(u, v + 40, kThumbW, 40, name, 2, hudsheets::kWhite);
}

}  // namespace

gfx::DecodedImage MakeStageThumbSheet(int32_t sheet, const std::vector<std::string>& names) {
  Canvas c(8 * kThumbW, 3 * kThumbH);
  for (int32_t cell = 0; cell < 24; ++cell) {
    // Stages run on from sheet to sheet: cell 10 of sheet 1 is stage 34, drawn at (256, 336). A
    // stage past the end of the list gets a numbered title, so no cell is left blank.
    const int32_t t = sheet * 24 + cell;
    const std::string name = static_cast<size_t>(t) < names.size() ? names[static_cast<size_t>(t)] : Three("STAGE ", t);
    DrawThumb(c, (cell % 8) * kThumbW, (cell / 8) * kThumbH, name.c_str(), Mix(0xFF203050u, 0xFF502030u, cell % 6, 6),
              0xFF101018u);
  }
  return c.Take();
}

// Has the size and frame of a single cell of the thumbnail sheets, so it can stand among them.
gfx::DecodedImage MakeStageRandomThumb() {
  Canvas c(kThumbW, kThumbH);
  c.Gradient(0, 0, kThumbW, kThumbH, 0xFF303848u, 0xFF101018u);
  c.Frame(0, 0, kThumbW, kThumbH, 2, hudsheets::kGold);
  c.InCell(0, 0, kThumbW, kThumbH, "?", 12, hudsheets::kGold);
  c.InCell(0, 40, kThumbW, 40, "RANDOM", 2, hudsheets::kWhite);
  return c.Take();
}

gfx::DecodedImage MakeStageIgnoreMark(int32_t size) {
  Canvas c(static_cast<uint32_t>(size), static_cast<uint32_t>(size));
  // One less than half the size leaves a small margin at the edge.
  const int32_t r = size / 2 - 1;
  c.Disc(size / 2, size / 2, r, 0xE0200808u);
  c.Ring(size / 2, size / 2, r, std::max(2, size / 12), 0xFFE04040u);
  // Small squares stepped along both diagonals form the cross, over the middle half of the mark
  // only. At size 48 they are 4 pixels wide and i runs from 12 to 35.
  for (int32_t i = size / 4; i < size * 3 / 4; ++i) {
    c.Fill(i - 1, i - 1, std::max(2, size / 12), std::max(2, size / 12), 0xFFE04040u);
    c.Fill(size - i - 1, i - 1, std::max(2, size / 12), std::max(2, size / 12), 0xFFE04040u);
  }
  return c.Take();
}

gfx::CPatData* MakeStageSelectPanel() {
  Canvas c(128, 64);
  c.Fill(0, 0, 32, 32, hudsheets::kWhite);
  // The up arrow is built from its base, so its row counts down from 15 to 4 as the strips narrow
  // from 24 to 2.
  for (int32_t i = 0; i < 12; ++i) {
    c.Fill(32 + 4 + i, 4 + i, 2, 24 - 2 * i, hudsheets::kWhite);   // right
    c.Fill(64 + 26 - i, 4 + i, 2, 24 - 2 * i, hudsheets::kWhite);  // left
    c.Fill(96 + 4 + i, 4 + 11 - i, 24 - 2 * i, 2, hudsheets::kWhite);   // up
    c.Fill(96 + 4 + i, 32 + 4 + i, 24 - 2 * i, 2, hudsheets::kWhite);   // down
  }
  patbuild::PatBuilder file;
  const int32_t block = file.Part("block", 0, 0, 32, 32);
  const int32_t right = file.Part("right", 32, 0, 32, 32);
  const int32_t left = file.Part("left", 64, 0, 32, 32);
  const int32_t up = file.Part("up", 96, 0, 32, 32);
  const int32_t down = file.Part("down", 96, 32, 32, 32);
  // The lower gold line starts at 617 so that its 3 rows end with the panel, at 620.
  file.Pattern("stsel_bg000", {Spot(block, 0, 140, 1280, 480, 32, 32, 0xE0101420u),
                               Spot(block, 0, 140, 1280, 3, 32, 32, hudsheets::kGold),
                               Spot(block, 0, 617, 1280, 3, 32, 32, hudsheets::kGold)});
  for (int32_t i = 0; i < 4; ++i) {
    // The steps 0, 1, 1, 0 give alphas 0x18, 0x28, 0x28, 0x18, a pulse that ends where it began.
    const uint32_t glow = Alpha(0xE8C060, 0x18 + 0x10 * (i < 2 ? i : 3 - i));
    char name[32];
    std::snprintf(name, sizeof name, "stsel_bg1%02d", i);
    file.Pattern(name, {Spot(block, 0, 236, 860, 269, 32, 32, glow)});
    std::snprintf(name, sizeof name, "stsel_bg2%02d", i);
    file.Pattern(name, {Spot(block, 760, 160, 500, 440, 32, 32, Alpha(0x6080C0, 0x20 + 0x10 * (i < 2 ? i : 3 - i)))});
  }
  // The arrows flash outward from the big thumbnail and the music row.
  for (int32_t i = 0; i < 3; ++i) {
    const uint32_t colour = Alpha(0xFFE060, 255 - 70 * i);
    char name[32];
    std::snprintf(name, sizeof name, "stsel_cursor0%02d", i);
    // In each set 0 is left or up and 1 is right or down. The arrow moves 6 pixels a pattern while
    // its alpha falls 255, 185, 115, so the left one goes through x 340, 334 and 328.
    file.Pattern(name, {Spot(left, 340 - 6 * i, 356, 32, 32, 32, 32, colour)});
    std::snprintf(name, sizeof name, "stsel_cursor1%02d", i);
    file.Pattern(name, {Spot(right, 520 + 6 * i, 356, 32, 32, 32, 32, colour)});
    std::snprintf(name, sizeof name, "bgmsel_cursor0%02d", i);
    file.Pattern(name, {Spot(up, 1000, 296 - 6 * i, 32, 32, 32, 32, colour)});
    std::snprintf(name, sizeof name, "bgmsel_cursor1%02d", i);
    file.Pattern(name, {Spot(down, 1000, 380 + 6 * i, 32, 32, 32, 32, colour)});
  }
  return file.Take("stage_select00", c.Take(), true);
}

}  // namespace menusheets

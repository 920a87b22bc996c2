/*
 * Turns the battle's combo and hit records into lists of named cells with place and colour, then
 * looks each name up in the sheet table and draws it. The layout functions only compute, so their
 * result can be examined without drawing; DrawQuads is the one step that needs the texture. Names
 * are the only link between layout and sheet, and one the table lacks is skipped silently, so a
 * renamed cell must change in both. The table is built on first use and kept. The timer bar goes
 * its own way as flat rectangles that need no sheet.
 */
#include "hud/combo_view.h"

#include <algorithm>
#include <cstdio>

#include "battle/objects/chara_data.h"
#include "battle/hits/combo_disp.h"
#include "battle/records/hit_disp.h"
#include "gfx/draw_list.h"

using namespace battle;

namespace hud {

namespace {

// A number style: its cell prefix and how far each character steps.
struct NumberStyle {
  const char* prefix;
  // Used while the counter is red; the styles without a red form repeat their normal prefix here.
  const char* red_prefix;
  int32_t step;
};
NumberStyle StyleOf(int32_t kind) {
  switch (kind) {
    case kComboNumberWhite: return {"wh_dm", "wh_dm", 10};
    case kComboNumberBlue: return {"bl_dm", "bl_dm", 10};
    case kComboNumberRed: return {"rd_dm", "rd_dm", 10};
    case kComboNumberDamage: return {"damage_", "invalid_", 22};
    // An unknown kind still gets a usable style, the white glyphs set 14 apart instead of 10.
    default: return {"wh_dm", "wh_dm", 14};
  }
}

// Where the gauge's cells start on the sheet, and their size.
constexpr int32_t kComboGaugeY = 256, kComboGaugeW = 84, kComboGaugeH = 20;

// The sheet: big digits plain and red, the labels, then one row of small
// glyphs (0..9, "-", "+") per number style, then the gauge's cells.
std::vector<ComboSheetCell> MakeCells() {
  // Cells must not overlap, and the parts are packed closely: big digits down to y 112, labels to
  // 140, glyph rows to 244, gauge cells from 256. A larger cell in one part needs the parts after
  // it moved.
  std::vector<ComboSheetCell> cells;
  auto add = [&](std::string name, int32_t x, int32_t y, int32_t w, int32_t h) {
    cells.push_back({std::move(name), x, y, w, h});
  };
  for (int32_t d = 0; d < 10; ++d) {
    add("combo_" + std::to_string(d) + "_10", 48 * d, 0, 48, 56);
    add("combo_r" + std::to_string(d) + "_10", 48 * d, 56, 48, 56);
  }
  // The label ends above the timer bar's strip (y 233) under it.
  add("combo_hit_10", 0, 112, 128, 18);
  add("combo_rhit_10", 128, 112, 128, 18);
  add("damage_damage01", 256, 112, 96, 24);
  add("invalid_damage_01", 352, 112, 96, 24);
  add("basicDM001", 448, 112, 64, 14);
  add("GRVVBonus001", 448, 126, 64, 14);
  const char* glyphs[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "minus", "plus"};
  struct Row {
    const char* prefix;
    int32_t y, w, h;
  };
  const Row rows[] = {{"wh_dm", 140, 10, 16}, {"bl_dm", 156, 10, 16}, {"rd_dm", 172, 10, 16},
                      {"damage_", 188, 22, 28}, {"invalid_", 216, 22, 28}};
  for (const Row& r : rows) {
    // The widest rows take 12 * 22 = 264 pixels, which is exactly where the banners below begin.
    for (int32_t g = 0; g < 12; ++g) add(std::string(r.prefix) + glyphs[g], r.w * g, r.y, r.w, r.h);
  }
  // The announcements' banners and the indicators' labels.
  add("C_Counter", 264, 140, 160, 36);
  add("C_Punish", 264, 176, 160, 36);
  add("C_GrvBreak", 264, 212, 160, 36);
  // The banners end at x 424 and these labels, 88 wide, fill the rest up to the sheet's width of
  // 512.
  add("I_Counter", 424, 140, 88, 18);
  add("I_Punish", 424, 158, 88, 18);
  // The gauge's cells, each once (kinds share some), six to a row below.
  int32_t n = 0;
  for (int32_t kind = 0; kind < kComboGaugeKinds; ++kind) {
    for (int32_t step = 0; step < kComboGaugeSteps; ++step) {
      std::string name = ComboGaugeCell(kind, step);
      bool known = false;
      // The kinds repeat cells, both among themselves and within one kind, where "100" can fill
      // four steps. A second cell of the same name would never be found by ComboSheet_Find, which
      // takes the first match.
      for (const ComboSheetCell& c : cells) known = known || c.name == name;
      if (known) continue;
      add(std::move(name), kComboGaugeW * (n % 6), kComboGaugeY + kComboGaugeH * (n / 6), kComboGaugeW,
          kComboGaugeH);
      // Counts only the cells placed, so repeats leave no holes. The ten kinds have 60 different
      // cells, which makes ten rows and ends at y 456.
      ++n;
    }
  }
  return cells;
}

// Signs are spelt out to match the glyph names of the table: "wh_dm" with '-' gives "wh_dmminus".
std::string GlyphName(const char* prefix, char c) {
  if (c == '-') return std::string(prefix) + "minus";
  if (c == '+') return std::string(prefix) + "plus";
  return std::string(prefix) + c;
}

// A number right-aligned at x + 5 steps: the characters from the last to the
// first, one step apart.
void PlaceNumber(std::vector<ComboQuad>& out, int32_t value, int32_t kind, bool red, int32_t x, int32_t y,
                 uint32_t colour) {
  const NumberStyle style = StyleOf(kind);
  const std::string text = ComboNumberText(value, kind);
  // Left edge of the last character, four steps right of x. The damage style at x 108 puts the
  // last digit of 123 at 196, the others at 174 and 152. A text longer than five characters runs
  // on to the left of x.
  int32_t at = x + 5 * style.step - style.step;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if ((*it < '0' || *it > '9') && *it != '-' && *it != '+') continue;
    out.push_back({GlyphName(red ? style.red_prefix : style.prefix, *it), at, y, colour});
    at -= style.step;
  }
}

}  // namespace

std::string ComboGaugeCell(int32_t kind, int32_t step) {
  // The empty name matches no cell, so DrawQuads leaves out a gauge whose kind or step is out of
  // range.
  if (kind < 0 || kind >= kComboGaugeKinds || step < 0 || step >= kComboGaugeSteps) return {};
  const bool red = kind == 1 || kind == 5 || kind == 6 || kind == 7 || kind == 9;
  const std::string base = red ? "hit_blood_r" : "hit_blood";
  // Kinds 0 and 1: six fill steps, then the full and the two finishing
  // cells. Kinds 8 and 9: three fill steps instead of six. Kinds 2 to 7:
  // the wall marks (one, two or three walls) with three fill steps, the
  // full cell four times, then the finishing cells.
  if (kind == 0 || kind == 1 || kind == 8 || kind == 9) {
    static constexpr const char* kPlain[kComboGaugeSteps] = {"000", "001", "002", "003", "004",
                                                              "005", "100", "200", "201"};
    static constexpr const char* kLong[kComboGaugeSteps] = {"300", "301", "302", "100", "100",
                                                             "100", "100", "200", "201"};
    return base + (kind < 2 ? kPlain[step] : kLong[step]);
  }
  static constexpr const char* kMarks[3] = {"oox", "oxx", "xxx"};
  static constexpr const char* kSteps[kComboGaugeSteps] = {"010", "011", "012", "100", "100",
                                                            "100", "100", "200", "201"};
  // Kinds 2 to 4 and 5 to 7 go through the same three marks, and only the base tells plain from
  // red. Kind 6 at step 2 gives "hit_blood_r", "oxx" and "012".
  return base + kMarks[(kind - 2) % 3] + kSteps[step];
}

const std::vector<ComboSheetCell>& ComboSheet_Cells() {
  // Built once and constant from then on, so the pointers ComboSheet_Find returns stay valid for
  // the rest of the run.
  static const std::vector<ComboSheetCell> cells = MakeCells();
  return cells;
}

const ComboSheetCell* ComboSheet_Find(const std::string& name) {
  for (const ComboSheetCell& c : ComboSheet_Cells()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

std::string ComboHitText(int32_t hits) {
  char text[16];
  // The fixed width of two lets the layout tie a digit's place to its index: 7 gives a blank and
  // "7", and 120 gives "99".
  std::snprintf(text, sizeof text, "%2d", std::min(hits, 99));
  return text;
}

std::string ComboNumberText(int32_t value, int32_t kind) {
  char text[16];
  // The limits hold a number to five digits, the length PlaceNumber reserves to the right of x.
  std::snprintf(text, sizeof text, kind == kComboNumberBlue ? "+%d" : "%d", std::clamp(value, -99999, 99999));
  return text;
}

// Builds the counter from top to bottom of its data: hits, label, damage rows, then the gauge.
// Everything shares one alpha, except a gauge between two levels, which splits it.
std::vector<ComboQuad> ComboDisp_Layout(const CBtlComboDisp& disp) {
  std::vector<ComboQuad> out;
  const int32_t a255 = static_cast<int32_t>(disp.alpha * 255.0f);
  const ComboRecord& r = disp.record;
  // The alpha is cut to a whole number first, so a fade below 1/255 already counts as gone.
  if (a255 == 0 || r.hits < 1) return out;
  // White with the alpha in the top byte: 0.5 becomes 127 and the colour 0x7FFFFFFF.
  const uint32_t colour = static_cast<uint32_t>(std::clamp(a255, 0, 255)) << 24 | 0xFFFFFFu;
  const int32_t o = disp.side == 0 ? 0 : 860;
  const bool red = r.announced > 0;
  const std::string hits = ComboHitText(r.hits);
  for (size_t i = 0; i < hits.size(); ++i) {
    // The blank is skipped, but its index still counts, so a single digit stays in the units place
    // at o + 260.
    if (hits[i] == ' ') continue;
    out.push_back({std::string(red ? "combo_r" : "combo_") + hits[i] + "_10", o + 210 + 50 * static_cast<int32_t>(i),
                   160, colour});
  }
  out.push_back({red ? "combo_rhit_10" : "combo_hit_10", o + 212, 215, colour});
  const int32_t a = o + 50;
  if (r.damage[0] >= 1) {
    PlaceNumber(out, r.damage[2], kComboNumberDamage, red, a + 58, 258, colour);
    out.push_back({red ? "invalid_damage_01" : "damage_damage01", a + 162, 258, colour});
    // The large number is damage[2]. The smaller row for damage[0] is added only if damage[1] or
    // damage[3] is not zero; otherwise the large number stands alone.
    if (r.damage[1] != 0 || r.damage[3] != 0) {
      PlaceNumber(out, r.damage[0], kComboNumberWhite, false, a + 110, 284, colour);
      out.push_back({"basicDM001", a + 162, 284, colour});
    }
    if (r.damage[1] != 0) {
      PlaceNumber(out, r.damage[1], kComboNumberBlue, false, a + 110, 300, colour);
      out.push_back({"GRVVBonus001", a + 162, 300, colour});
    }
  }
  // The gauge: this level's cell fading into the next one's as the level
  // progresses.
  if (disp.level >= 0) {
    const float p = std::clamp(disp.level_progress, 0.0f, 1.0f);
    // The two shares add up to about the full alpha: at 255 and progress 0.25 the present cell
    // gets 191 and the next one 63.
    const int32_t now = static_cast<int32_t>(static_cast<float>(a255) * (1.0f - p));
    const int32_t next = static_cast<int32_t>(static_cast<float>(a255) * p);
    auto shade = [](int32_t a) { return static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24 | 0xFFFFFFu; };
    // Without a change of level one cell is drawn at full alpha. Two half-transparent copies over
    // each other would cover only about three quarters and make the gauge look dimmer midway.
    if (disp.next_level == disp.level) {
      out.push_back({ComboGaugeCell(disp.mark_kind, disp.level), o + 215, 200, colour});
    } else {
      if (now > 0) out.push_back({ComboGaugeCell(disp.mark_kind, disp.level), o + 215, 200, shade(now)});
      if (next > 0) out.push_back({ComboGaugeCell(disp.mark_kind, disp.next_level), o + 215, 200, shade(next)});
    }
  }
  return out;
}

namespace {

void DrawQuads(const std::vector<ComboQuad>& quads, gfx::DxTexHandle sheet, int32_t priority) {
  if (sheet == nullptr) return;
  for (const ComboQuad& q : quads) {
    const ComboSheetCell* c = ComboSheet_Find(q.cell);
    if (c == nullptr) continue;
    // Target and source have the same size, so cells are drawn unscaled.
    gfx::DrawTexQuad(nullptr, sheet, q.x, q.y, c->w, c->h, c->x, c->y, c->w, c->h, q.colour, 0, priority, 0);
  }
}

// The banner's course over the announcement's frames: it slides in over
// the first 15, holds, and fades over the last 12.
constexpr int32_t kBannerInFrames = 15;
constexpr int32_t kBannerOutFrames = 12;
constexpr int32_t kBannerY = 355;
// An indicator is 18 high and so ends at 154, just above the hit digits at 160.
constexpr int32_t kIndicatorY = 136;

const char* BannerCell(int32_t kind) {
  switch (kind) {
    case kHitAnnounceCounter: return "C_Counter";
    case kHitAnnouncePunish: return "C_Punish";
    case kHitAnnounceGrvBreak: return "C_GrvBreak";
    default: return nullptr;
  }
}

}  // namespace

std::vector<ComboBar> ComboDisp_TimerBar(const battle::BtlObjectsState& objects, const CBtlComboDisp& disp) {
  std::vector<ComboBar> out;
  int32_t remaining = 0, total = 0, style = 0, measure = 0;
  disp.ComputeTimer(objects, &remaining, &total, &style, &measure);
  if (total <= 0) return out;
  const bool wall = style == 1;
  const int32_t full = wall ? 290 : 278;
  auto length = [full](int32_t frames) {
    // 45 frames fill the bar. With 30 left and a full length of 278 this gives 185; longer times
    // are cut to the full length.
    return std::clamp(static_cast<int32_t>(static_cast<float>(frames) / 45.0f * static_cast<float>(full)), 0, full);
  };
  const int32_t left_len = length(remaining);
  // Outside the wall style the bar behind is 12 longer, so a piece of it shows even when all the
  // time remains. 278 + 12 also gives the 290 of the wall bar, so both kinds fit the same strip.
  const int32_t all_len = length(total) + (wall ? 0 : 12);
  uint32_t left_colour = 0xFFFFFFFFu, all_colour = 0;
  if (wall) {
    left_colour = 0xFFE16C00u;
    all_colour = 0xFFA0A000u;
  } else {
    // The victim's proration: the lower, the darker the bar behind.
    const PLAYER_DATA* v = Btl_GetActiveFighter(disp.side == 0 ? 1 : 0);
    const int32_t p = v != nullptr ? v->start_correct[3] : 100;
    // Picks one of four bands: 36 and above, 22 to 35, 3 to 21, and below 3. A value of 30 gives
    // index 1, and without a fighter the first band is used.
    const int32_t c = v == nullptr || p >= 36 ? 0 : p >= 22 ? 1 : p >= 3 ? 2 : 3;
    const uint32_t plain[4] = {0xFFC00808u, 0xFFFF64AFu, 0xFF787878u, 0xFF000000u};
    const uint32_t other[4] = {0xFF0894FFu, 0xFF3CE6F0u, 0xFF787878u, 0xFF000000u};
    all_colour = style == 2 ? other[c] : plain[c];
  }
  const int32_t edge = wall ? full : full + 12;
  auto part = [&](int32_t n, uint32_t colour) {
    // Side 0 bars end at x 290 and grow to the left, side 1 bars start at 990 and grow to the
    // right, so both shrink towards the centre. A length of 185 on side 0 starts at 105.
    if (n > 0) out.push_back({disp.side == 0 ? edge - n : 990, 234, n, 3, colour});
  };
  // The first bar queued ends up on top, so the time left must come before the total and the black
  // strip last; the other way round it would be covered.
  part(left_len, left_colour);
  part(all_len, all_colour);
  out.push_back({disp.side == 0 ? 0 : 989, 233, 292, 5, 0xFF000000u});
  return out;
}

void ComboDisp_Draw(const battle::BtlObjectsState& objects, const CBtlComboDisp& disp, gfx::DxTexHandle sheet,
                    int32_t priority) {
  DrawQuads(ComboDisp_Layout(disp), sheet, priority);
  // The cells above depend on the alpha in the layout, the bars on Visible(). Since the bars use
  // no texture, they are drawn even when the sheet is null.
  if (!disp.Visible()) return;
  for (const ComboBar& b : ComboDisp_TimerBar(objects, disp))
    gfx::DrawColorQuad(nullptr, b.x, b.y, b.w, b.h, b.colour, b.colour, b.colour, b.colour, priority + 1, 0);
}

std::vector<ComboQuad> HitIndicators_Layout(const CBtlHitDisp& disp) {
  std::vector<ComboQuad> out;
  if (disp.AnnounceShowing()) {
    const char* name = BannerCell(disp.announce.kind);
    const ComboSheetCell* cell = name != nullptr ? ComboSheet_Find(name) : nullptr;
    // A kind without a banner gives an empty list and does not fall through to the indicator.
    if (cell == nullptr) return out;
    const int32_t f = disp.announce.frame;
    // Multiplies before dividing, as 10 / 15 alone would be 0. At frame 5 a banner 160 wide is
    // still 106 outside, so it stands at -106 on side 0 and at 1226 on side 1; from frame 15 on it
    // is fully in.
    const int32_t in = std::max(0, kBannerInFrames - f) * cell->w / kBannerInFrames;
    const int32_t x = disp.side == 0 ? -in : 1280 - cell->w + in;
    const int32_t left = kHitAnnounceFrames - f;
    // Full until fewer than 12 frames are left, then falling evenly: 6 frames left give 127.
    const int32_t alpha = left < kBannerOutFrames ? 255 * left / kBannerOutFrames : 255;
    out.push_back({name, x, kBannerY, static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu});
    return out;
  }
  const int32_t alpha = std::clamp(static_cast<int32_t>(disp.indicator_alpha * 255.0f), 0, 255);
  if (alpha == 0) return out;
  const char* label = disp.indicator_kind == kHitAnnounceCounter  ? "I_Counter"
                      : disp.indicator_kind == kHitAnnouncePunish ? "I_Punish"
                                                                  : nullptr;
  // Only the counter and punish kinds have a small label, so after a C_GrvBreak banner nothing
  // follows.
  if (label == nullptr) return out;
  const int32_t o = disp.side == 0 ? 0 : 860;
  // Uses the same side offset and the same 212 as the hit label in ComboDisp_Layout; if the
  // counter moves, this has to move with it.
  out.push_back({label, o + 212, kIndicatorY, static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu});
  return out;
}

void HitIndicators_Draw(const CBtlHitDisp& disp, gfx::DxTexHandle sheet, int32_t priority) {
  DrawQuads(HitIndicators_Layout(disp), sheet, priority);
}

}  // namespace hud

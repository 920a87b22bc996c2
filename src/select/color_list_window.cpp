// The select's colour windows and the shared swatch drawing.
#include "select/color_list_window.h"

#include <cstdio>

#include "battle_view/color_bar.h"
#include "gfx/draw_list.h"
#include "gfx/sys_font.h"
#include "select/select_sides.h"
#include "select/select_colors.h"
#include "select/select_grid.h"
#include "select/select_screen_parts.h"

namespace selection {

namespace {

// Opening adds 31 an update, reaching 248 after eight and the 255 cap on the ninth; closing takes
// 85 off, so 255 is gone in three.
constexpr int32_t kFadeInStep = 31;
constexpr int32_t kFadeOutStep = 85;
constexpr int32_t kListPage = 100;
// Where a side's window draws (side 0, side 1).
constexpr int32_t kCounterX[2] = {250, 1182};
constexpr int32_t kCounterY = 203;
constexpr int32_t kSwatchX[2] = {44, 976};
constexpr int32_t kSwatchY = 162;
constexpr int32_t kLabelX[2] = {83, 1015};
constexpr int32_t kLabelY = 169;
constexpr int32_t kLabelW = 16, kLabelH = 22;
constexpr int32_t kCounterDepth = 501;
constexpr int32_t kTintPriority = 756;
constexpr int32_t kFramePriority = 500;
constexpr int32_t kLabelDepth = 500;
// The swatch cells: small ones 32 x 32 on the top row, big ones 64 x 64
// from row 176; the frame in the first cell, the three tints after it.
constexpr int32_t kSmallCell = 32;
constexpr int32_t kBigCell = 64;
constexpr int32_t kBigRow = 176;
constexpr int32_t kSwatchTintPriority = 43;
constexpr int32_t kSwatchFramePriority = 42;
// The arrow flashes: three cells of 1/12 s; their places beside a side's
// window (screen x of the left and right arrow), over the window.
constexpr int32_t kArrowFrames = 15;
constexpr int32_t kArrowX[2][2] = {{28, 326}, {954, 1252}};
constexpr int32_t kArrowY = 170;
constexpr int32_t kArrowPriority = 452;


// Puts the alpha in the top byte over any the colour carried: 0xFFE060 with 128 becomes
// 0x80FFE060. The alpha has to lie within 0 to 255.
uint32_t SwatchAlpha(uint32_t rgb, int32_t alpha) { return static_cast<uint32_t>(alpha) << 24 | (rgb & 0xFFFFFFu); }

// The source cells lie side by side in one row, each as wide as it is drawn: at size 64 the frame
// is read from x 0 and the tints from 64, 128 and 192. All four quads land on the same spot.
void DrawSwatchCells(gfx::DxTexHandle texture, int32_t size, int32_t row, int32_t x, int32_t y, const uint32_t rgb[3],
               int32_t alpha, int32_t tint_priority, int32_t frame_priority) {
  if (texture == nullptr) return;
  for (int32_t k = 0; k < 3; ++k) {
    gfx::DrawTexQuad(nullptr, texture, x, y, size, size, size * (k + 1), row, size, size, SwatchAlpha(rgb[k], alpha), 0,
                     tint_priority, 1);
  }
  gfx::DrawTexQuad(nullptr, texture, x, y, size, size, 0, row, size, size, SwatchAlpha(0xFFFFFFu, alpha), 0,
                   frame_priority, 1);
}

const gfx::SysGrpFontEntry& ColourWindowFont() { return gfx::GetSysGrpFont().Entry(0); }

}  // namespace

void ColorListWindow_Reset(ColorListWindow* w) {
  w->chara = 0;
  w->color = 0;
  w->alpha = 0;
  w->page = 0;
  // No colour has this value, so the first update after a reset takes the current colour as
  // changed.
  w->lastColor = -1;
  w->fadeState = kColorWindowHidden;
  w->fadeFrames = 0;
  w->position = 0;
  w->shownFrames = 0;
  w->pageFrames = 0;
  ColorListWindow_ClearList(w);
  w->words[0] = 0;
  w->words[1] = 0;
  w->words[2] = 1;
}

void ColorListWindows_Reset(ColorListWindows* pair) {
  for (int32_t side = 0; side < 2; ++side) {
    ColorListWindow_Reset(&pair->window[side]);
    pair->window[side].side = side;
    // The windows point back at their pair, so a copied pair's windows would still point at the
    // first one until it is reset itself.
    pair->window[side].owner = pair;
  }
}

void ColorListWindow_ClearList(ColorListWindow* w) {
  // A count of 0 is also what makes CharaSelect_StepColorWindows ask for the offers again.
  w->count = 0;
  for (int32_t i = 0; i < kColorListSize; ++i) {
    w->offered[i] = 0;
    w->list[i] = 0;
  }
}

// Offers are flags indexed by colour, so offering one twice changes nothing and the order of the
// calls does not matter. The list itself only follows at the next rebuild.
void ColorListWindow_Offer(ColorListWindow* w, int32_t color) {
  if (color >= 0 && color < kColorListSize) w->offered[color] = 1;
}

void ColorListWindow_SetFade(ColorListWindow* w, int32_t state) {
  w->fadeState = state;
  w->fadeFrames = 0;
}

// Packs the offered colours in ascending order and finds the chosen one among them: offers 0, 3
// and 5 with colour 3 give a count of 3 and position 1. A chosen colour that is not offered leaves
// the position at 0.
int32_t ColorListWindow_RebuildList(ColorListWindow* w) {
  w->position = 0;
  w->count = 0;
  for (int32_t i = 0; i < kColorListSize; ++i) {
    if (w->offered[i] == 0) continue;
    w->list[w->count] = i;
    if (i == w->color) w->position = w->count;
    ++w->count;
  }
  return w->position;
}

// Steps the fade by one call, then rebuilds the list and follows the chosen colour's page. The
// speed of the fade therefore depends on one call a frame.
int32_t ColorListWindow_Update(ColorListWindow* w) {
  switch (w->fadeState) {
    case kColorWindowHidden:
      w->shownFrames = 0;
      w->alpha = 0;
      break;
    case kColorWindowOpening:
      w->alpha += kFadeInStep;
      if (w->alpha >= 255) {
        w->alpha = 255;
        ColorListWindow_SetFade(w, kColorWindowShown);
      }
      break;
    case kColorWindowShown: w->alpha = 255; break;
    case kColorWindowClosing:
      w->alpha -= kFadeOutStep;
      if (w->alpha <= 0) {
        w->alpha = 0;
        ColorListWindow_SetFade(w, kColorWindowHidden);
      }
      break;
    default: break;
  }
  ++w->fadeFrames;
  // Has to come before the page check, which reads the position worked out here.
  ColorListWindow_RebuildList(w);
  if (w->color != w->lastColor) {
    w->lastColor = w->color;
    // Positions 0 to 99 are page 0 and 100 starts page 1. The page is only looked at when the
    // colour changes.
    if (w->position / kListPage != w->page) {
      w->page = w->position / kListPage;
      w->pageFrames = 0;
    }
  }
  ++w->shownFrames;
  ++w->pageFrames;
  return 1;
}

int32_t ColorListWindows_Update(ColorListWindows* pair) {
  for (ColorListWindow& w : pair->window) ColorListWindow_Update(&w);
  return 1;
}

// Looks up a colour's three tints and name. Each early return hands back the entry without marking
// it valid, so callers test that before using the rest.
ColorSwatchEntry ColorList_Entry(SelectRules& rules, int32_t chara, int32_t color) {
  ColorSwatchEntry out;
  const battle_view::CharaColorBarSlot* bar = battle_view::g_CharaColorBarStore.GetSlot(chara);
  if (bar == nullptr || color < 0) return out;
  // Custom colours go through the rules to the colour that stands for them; the result is range
  // checked afresh because it indexes the bar's entries.
  const int32_t shown = color >= kColorListFirstCustom ? rules.EffectiveColor(chara, color) : color;
  if (shown < 0 || shown >= battle_view::kColorBarEntries) return out;
  const battle_view::CharaColorBarEntry& e = bar->entries[shown];
  if (e.valid == 0) return out;
  out.valid = true;
  for (int32_t k = 0; k < 3; ++k) {
    // Packs the three bytes as 0xRRGGBB, so 0x12, 0x34, 0x56 become 0x123456; SwatchAlpha adds the
    // top byte when drawing.
    out.rgb[k] = uint32_t{e.colours[k][0]} << 16 | uint32_t{e.colours[k][1]} << 8 | uint32_t{e.colours[k][2]};
  }
  out.name = e.name;
  return out;
}

std::string ColorListWindow_CounterText(const ColorListWindow& w) {
  char text[32];
  // Positions count from 0 and the text from 1: position 4 of 47 reads (005/047).
  std::snprintf(text, sizeof text, "(%03d/%03d)", w.position + 1, w.count);
  return text;
}

std::string ColorListWindow_LabelText(const ColorListWindow& w, const ColorSwatchEntry& entry) {
  char text[64];
  // Custom colours are numbered on their own, colour 42 being number 1, and ignore the entry's
  // name. The others show their number from 1, so colour 5 starts with 006.
  if (w.color >= kColorListFirstCustom) std::snprintf(text, sizeof text, "Custom Color %d", w.color - 41);
  else std::snprintf(text, sizeof text, "%03d  %s", w.color + 1, entry.name.c_str());
  return text;
}

void ColorListWindow_Draw(const ColorListWindow& w, gfx::DxTexHandle swatches, SelectRules& rules) {
  if (w.alpha == 0 || battle_view::g_CharaColorBarStore.GetSlot(w.chara) == nullptr) return;
  // Any side other than 1 draws as side 0, which keeps the index inside the two-entry place
  // tables.
  const int32_t side = w.side == 1 ? 1 : 0;
  const gfx::SysGrpFontEntry& font = ColourWindowFont();
  const uint32_t white = SwatchAlpha(0xFFFFFFu, w.alpha);
  if (font.valid != 0) {
    font.DrawString(nullptr, kCounterX[side], kCounterY, ColorListWindow_CounterText(w).c_str(), -1, -1, white,
                    kCounterDepth);
  }
  // One row: the list's first page (47 colours never need a second).
  const int32_t r = w.page * kListPage;
  // Leaves only the counter when the list is empty or the page's first entry is a custom colour.
  // The test is on that entry and not on the chosen colour, so a custom colour still shows when
  // the page starts with a standard one.
  if (r >= w.count || w.list[r] >= kColorListFirstCustom) return;
  const ColorSwatchEntry entry = ColorList_Entry(rules, w.chara, w.color);
  if (!entry.valid) return;
  DrawSwatchCells(swatches, kSmallCell, 0, kSwatchX[side], kSwatchY, entry.rgb, w.alpha, kTintPriority, kFramePriority);
  if (font.valid != 0) {
    font.DrawString(nullptr, kLabelX[side], kLabelY, ColorListWindow_LabelText(w, entry).c_str(), kLabelW, kLabelH,
                    white, kLabelDepth);
  }
}

void ColorListWindows_Draw(const ColorListWindows& pair, SelectRules& rules, bool arrows) {
  for (const ColorListWindow& w : pair.window) ColorListWindow_Draw(w, pair.swatches, rules);
  const gfx::SysGrpFontEntry& font = ColourWindowFont();
  if (font.valid == 0 || !arrows) return;
  for (int32_t side = 0; side < 2; ++side) {
    if (pair.arrowFrames[side] <= 0 || pair.arrow[side] == 0) continue;
    // Bright as it starts, fading over its frames.
    const int32_t alpha = 255 * pair.arrowFrames[side] / kArrowFrames;
    const bool right = pair.arrow[side] > 0;
    font.DrawString(nullptr, kArrowX[side][right ? 1 : 0], kArrowY, right ? ">" : "<", -1, -1,
                    SwatchAlpha(0xFFE060u, alpha), kArrowPriority);
  }
}

void DrawColorSwatch(SelectRules& rules, gfx::DxTexHandle swatches, bool big, int32_t x, int32_t y, int32_t chara,
                     int32_t color) {
  const ColorSwatchEntry entry = ColorList_Entry(rules, chara, color);
  if (!entry.valid) return;
  DrawColorSwatchValues(swatches, big, x, y, entry.rgb);
}

void DrawColorSwatchValues(gfx::DxTexHandle swatches, bool big, int32_t x, int32_t y, const uint32_t colors[3]) {
  const int32_t size = big ? kBigCell : kSmallCell;
  // Here x and y are the swatch's centre, unlike the windows' top left corner: a big one at (100,
  // 100) starts at (68, 68).
  DrawSwatchCells(swatches, size, big ? kBigRow : 0, x - size / 2, y - size / 2, colors, 255, kSwatchTintPriority,
            kSwatchFramePriority);
}

// Does its work once until CharaSelect_FreeColorWindows clears the loaded flag. A missing texture
// still counts as loaded, so the message is not repeated each time and the windows keep their
// text.
void CharaSelect_LoadColorWindows(ColorListWindows& pair) {
  if (pair.loaded) return;
  ColorListWindows_Reset(&pair);
  pair.swatches = gfx::LoadTextureFromFile(kColorSwatchTexture);
  if (pair.swatches == nullptr) {
    std::fprintf(stderr, "character select: %s is missing; the colour windows show no swatches\n", kColorSwatchTexture);
  }
  pair.loaded = true;
}

void CharaSelect_FreeColorWindows(ColorListWindows& pair) {
  if (pair.swatches != nullptr) gfx::DeleteDxTexture(pair.swatches);
  // Cleared by hand because resetting the windows does not touch the texture handle; a second call
  // then deletes nothing.
  pair.swatches = nullptr;
  ColorListWindows_Reset(&pair);
  for (int32_t side = 0; side < 2; ++side) {
    pair.arrow[side] = 0;
    pair.arrowFrames[side] = 0;
    pair.previousColor[side] = -1;
  }
  pair.loaded = false;
}

// Carries each player's state, character and colour into that side's window, then updates both
// windows. Meant for one call a frame, since the arrow flashes and fades count calls.
void CharaSelect_StepColorWindows(ColorListWindows& pair, SelectRules& rules) {
  for (int32_t side = 0; side < 2; ++side) {
    const CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    ColorListWindow& w = pair.window[side];
    const bool choosing = p.state == 3 || p.state == 4;
    // Turning round in mid-fade keeps the current alpha: a window closing at 170 goes on to 201
    // rather than starting from 0.
    if (choosing && (w.fadeState == kColorWindowHidden || w.fadeState == kColorWindowClosing)) {
      ColorListWindow_SetFade(&w, kColorWindowOpening);
    } else if (!choosing && (w.fadeState == kColorWindowOpening || w.fadeState == kColorWindowShown)) {
      ColorListWindow_SetFade(&w, kColorWindowClosing);
    }
    // On the random cell the window keeps the last character and colour it had.
    if (choosing && p.chara != kRandomCell) {
      // The offers are only built again for a new character or an empty list. The count is the one
      // from the last rebuild, so a character with nothing to offer is asked about again on each
      // call.
      if (w.chara != p.chara || w.count == 0) {
        ColorListWindow_ClearList(&w);
        int32_t colors[kOfferedColorRange];
        const int32_t n = rules.BuildColorList(side, colors);
        for (int32_t i = 0; i < n; ++i) ColorListWindow_Offer(&w, colors[i]);
      }
      w.chara = p.chara;
      w.color = p.color;
    }
    // Counted down before a new flash is set, so a fresh one is first drawn with all 15 frames and
    // full brightness.
    if (pair.arrowFrames[side] > 0) --pair.arrowFrames[side];
    // Colour changes while the window is still fading in start no flash.
    if (w.fadeState == kColorWindowShown) {
      const int32_t arrow = CSel_ArrowFlash(pair.previousColor[side], p.color);
      if (arrow != 0) {
        pair.arrow[side] = arrow;
        pair.arrowFrames[side] = kArrowFrames;
      }
    }
    pair.previousColor[side] = choosing ? p.color : -1;
  }
  // Last, so the lists, pages and fades take in the offers, colours and fade states set above in
  // the same call.
  ColorListWindows_Update(&pair);
}

}  // namespace selection

/*
 * Lays out and draws the list of score bonuses as rows running down from y 220. Each row's timer
 * gives its slide position and alpha; labels and amounts are drawn as text, while the heading and
 * the separator bar are collected as cells and cut from a sheet texture afterwards. The drawing
 * function and the cell builder each walk the rows with their own y, so the row spacing must stay
 * the same in both.
 */
#include "battle_view/score_bonus_rows.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "battle_view/battle_fonts.h"
#include "core/system_text.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"

using namespace core;
using namespace battle;

namespace battle_view {

namespace {

uint32_t WithAlpha(uint32_t rgb, int32_t alpha) {
  return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

}  // namespace

std::vector<ScoreBonusCell> ScoreBonus_Cells(const ScoreBonusList& l) {
  std::vector<ScoreBonusCell> out;
  if (l.rowsActive == 0) return out;
  int32_t y = 220;
  for (int32_t i = 0; i < l.rowCount; ++i) {
    const ScoreBonusRow& r = l.rows[i];
    if (r.kind == 9) y += 16;
    const ScoreBonusRowLook look = ScoreBonus_RowLook(r.timer);
    const uint32_t white = WithAlpha(0xFFFFFF, look.alpha);
    if (r.kind == 1) {
      out.push_back({look.x, y - 32, 128, 40, 0, 216, 128, 40, white});
    } else if (r.kind == 8) {
      // The bar grows from the centre, fast at first. At timer 12, rr is 500, b is 750 and w is
      // 450, so x is 415; from timer 24 it keeps its full 600 at x 340.
      const int32_t rr = r.timer <= 23 ? 1000 - 1000 * r.timer / 24 : 0;
      const int32_t b = r.timer <= 23 ? 1000 - rr * rr / 1000 : 1000;
      const int32_t w = 600 * b / 1000;
      out.push_back({(1280 - w) / 2, y, w, 24, 0, 120, 24, 24, white});
    }
    y += 32;
    if (r.kind == 8) y -= 16;
  }
  return out;
}

// A quadratic ease-out: timer 0 gives x 326 and alpha 0, timer 10 gives x 374 and alpha 192, and
// from timer 20 the row rests at x 390, opaque.
ScoreBonusRowLook ScoreBonus_RowLook(int32_t timer) {
  const int32_t p = std::max(0, (20 - timer) * 50);
  const int32_t q = p * p / 1000;
  return ScoreBonusRowLook{390 - 64 * q / 1000, 255 - 255 * q / 1000};
}

// For 123 the places read 000012300 and grey is 4, the index of the first white place. Seven
// places hold the amount's digits; the bound on place keeps the writes inside the array.
ScoreBonusDigits ScoreBonus_Digits(int32_t amount) {
  ScoreBonusDigits d;
  for (char& c : d.places) c = '0';
  if (amount <= 0) {
    // Only the lowest place is white.
    d.grey = 8;
    return d;
  }
  // Right to left: the two places of the hundredfold always 0, then the
  // amount's digits; once it runs out, the rest are grey leading zeros.
  uint32_t rest = static_cast<uint32_t>(amount);
  int32_t place = 8 - 2;
  while (place >= 0 && rest != 0) {
    d.places[place--] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  d.grey = place + 1;
  return d;
}

void ScoreBonusSheet::Release() {
  if (texture_ != nullptr) gfx::DeleteDxTexture(texture_);
  texture_ = nullptr;
  tried_ = false;
}

// The attempt is marked before loading, so a load that gave no texture is not repeated on every
// frame. Release clears the mark, and the next call loads again.
gfx::DxTexHandle ScoreBonusSheet::Get() {
  if (!tried_) {
    tried_ = true;
    texture_ = gfx::LoadTextureFromFile(kSystemSpriteSheetPath);
  }
  return texture_;
}

void ScoreBonus_Draw(ScoreBonusSheet& sheet_source) {
  const ScoreBonusList& l = ScoreBonus_Get();
  if (l.rowsActive == 0) return;
  gfx::CBMFont* font = FindBMFontSlot20();
  // System word numbers indexed by row kind. Kinds 0, 1 and 8 have no label and never reach the
  // lookup.
  static constexpr int32_t kLabel[10] = {0, 0, 167, 168, 169, 172, 170, 171, 0, 173};
  int32_t y = 220;
  for (int32_t i = 0; i < l.rowCount; ++i) {
    const ScoreBonusRow& r = l.rows[i];
    if (r.kind == 9) y += 16;
    const ScoreBonusRowLook look = ScoreBonus_RowLook(r.timer);
    const uint32_t white = WithAlpha(0xFFFFFF, look.alpha);
    if (r.kind == 1 || r.kind == 8) {
      // Cut from the system sheet (ScoreBonus_Cells, below).
    } else if (font != nullptr && r.kind >= 2 && r.kind <= 9) {
      const char* label = GetSystemText(static_cast<uint32_t>(kLabel[r.kind]));
      font->DrawText(nullptr, look.x, y, label != nullptr ? label : "", white, 510);
      const ScoreBonusDigits d = ScoreBonus_Digits(r.value);
      // Digits are placed from the lowest leftwards, 18 apart. For a settled row they start at x
      // 910, 892 and 874; the first comma then goes to 864 and the next digit to 850, the comma
      // taking 6 more.
      int32_t x = look.x + 520;
      for (int32_t place = 8; place >= 0; --place) {
        const int32_t from_right = 8 - place;
        if (from_right == 3 || from_right == 6) {
          // A comma takes the colour of the digit on its left: in 000,012,300 for an amount of
          // 123, the first is grey and the second white.
          const uint32_t sep = place < d.grey ? WithAlpha(0x808080, look.alpha) : white;
          font->DrawText(nullptr, x + 8, y, ",", sep, 510);
          x -= 6;
        }
        const char digit[2] = {d.places[place], 0};
        font->DrawText(nullptr, x, y, digit, place < d.grey ? WithAlpha(0x808080, look.alpha) : white, 510);
        x -= 18;
      }
    }
    y += 32;
    // The bar takes half a row, so 16 of the 32 just added are given back.
    if (r.kind == 8) y -= 16;
  }
  if (gfx::DxTexHandle sheet = sheet_source.Get(); sheet != nullptr) {
    for (const ScoreBonusCell& c : ScoreBonus_Cells(l))
      gfx::DrawTexQuad(nullptr, sheet, c.x, c.y, c.w, c.h, c.u, c.v, c.uw, c.vh, c.colour, 0, 766, 0);
  }
}

}  // namespace battle_view

/*
 * Creates the customisation menus by kind and supplies what they share: the text table, the window
 * frame, the points and guide lines, the pad input and the player card's content. The texts and
 * the navigation texture are module state that has to be set before the drawing helpers can show
 * them; until then a text reads as null and the texture handle is null. Menus get their input
 * through ReadMenuInput, and the card is filled from the local player's result with one part
 * swapped for the one being looked at.
 */
#include "customize/customize_menu.h"

#include <array>
#include <cstdio>

#include "audio/se_manager.h"
#include "core/csv_table.h"
#include "customize/board_list_menu.h"
#include "customize/colour_menus.h"
#include "customize/custom_colour_menu.h"
#include "customize/menu_character_menu.h"
#include "customize/customize_items.h"
#include "customize/customize_top_menu.h"
#include "customize/player_info_menu.h"
#include "customize/title_menu.h"
#include "customize/palette_preview.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/player_result.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace customize {

namespace {

// Asked before the built-in menus; a null answer for a kind falls through to them.
CustomizeMenuFactory g_factory = nullptr;
std::array<std::string, kCustomizeTextRows> g_texts;
// Kept beside the strings so that an empty cell, which is a valid text, can be told from a row the
// CSV lacks.
std::array<bool, kCustomizeTextRows> g_text_present{};
// Only the handle is kept; nothing here releases the texture, so whoever sets it must also reset
// it to null before the texture goes away.
gfx::DxTexHandle g_navi = nullptr;

constexpr int32_t kGuideX = 1280, kGuideY = 688;

}  // namespace

void SetCustomizeMenuFactory(CustomizeMenuFactory factory) { g_factory = factory; }

std::unique_ptr<CCustomizeMenuBase> CreateCustomizeMenu(int32_t kind, save::sysdata::SysSaveData& sysdata) {
  if (kind < kMenuTop || kind > kMenuMenuCharacter) return nullptr;
  // Done before the factory is asked, so the preview is reset whichever of the two supplies the
  // menu.
  if (kind == kMenuColorCSel) GlobalPalettePreview().Reset();
  if (g_factory != nullptr)
    if (std::unique_ptr<CCustomizeMenuBase> menu = g_factory(kind)) return menu;
  // A null answer passes the kind on to the tests below, and kinds that none of them name end at
  // the board list menu.
  if (std::unique_ptr<CCustomizeMenuBase> menu = CreateTextMenu(kind, sysdata)) return menu;
  if (kind == kMenuPlayerInfo) return CreatePlayerInfoMenu(sysdata);
  if (kind == kMenuTitle) return CreateTitleMenu(sysdata);
  if (kind == kMenuDefaultColorCSel) return CreateDefaultColourGrid();
  if (kind == kMenuColor) return CreateDefaultColourPicker();
  if (kind == kMenuColorCSel) return CreateCustomColourEditor();
  if (kind == kMenuMenuCharacter) return CreateMenuCharacterPicker(sysdata);
  return CreateBoardListMenu(kind, sysdata);
}

const char* CustomizeText(int32_t row) {
  // The returned pointer refers to the stored string and holds only until the next
  // CustomizeText_Set or CustomizeText_Clear.
  if (row < 0 || row >= kCustomizeTextRows || !g_text_present[static_cast<size_t>(row)]) return nullptr;
  return g_texts[static_cast<size_t>(row)].c_str();
}

void CustomizeText_Set(const std::string& csv_text) {
  // Without this, rows missing from the new text would keep their old strings. Row 0 is already a
  // text here: there is no header row to skip.
  CustomizeText_Clear();
  const core::CCsvTable csv(csv_text.data(), static_cast<uint32_t>(csv_text.size()));
  for (int32_t row = 0; row < kCustomizeTextRows; ++row) {
    const char* cell = csv.GetCell(0, static_cast<uint32_t>(row));
    if (cell == nullptr) continue;
    g_texts[static_cast<size_t>(row)] = cell;
    g_text_present[static_cast<size_t>(row)] = true;
  }
}

void CustomizeText_Clear() {
  for (std::string& s : g_texts) s.clear();
  g_text_present.fill(false);
}

gfx::DxTexHandle CustomizeNaviTexture() { return g_navi; }
void SetCustomizeNaviTexture(gfx::DxTexHandle texture) { g_navi = texture; }

std::string FormatPointsText(uint32_t points) {
  // The largest value, 4,294,967,295, takes 13 characters and a terminator, well within the
  // buffer.
  char number[32];
  scene::FormatNumberWithCommas(points, number);
  return std::string(number) + " IP";
}

void DrawPointsText(int32_t right_edge, int32_t y, uint32_t points, uint32_t colour, int32_t priority) {
  const std::string text = FormatPointsText(points);
  // Measured with the same 100, 100, 0 as the draw call below; differing values would move the
  // text off its right edge.
  const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
  scene::DrawGlyphTextAligned(right_edge - w, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false,
                              100, 100, 0);
}

void DrawCustomizeWindowFrame(gfx::DxTexHandle texture, uint32_t colour, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int32_t priority) {
  if (texture == nullptr) return;
  struct Piece {
    int32_t x, y, w, h, u, v, uw, vh;
  };
  // The frame lies outside the given rectangle: 96 pixels above top and 64 below bottom. The top
  // strip is stretched over the full width first and the 960 wide piece is drawn over its right
  // end. With left 100 and right 1180 that piece starts at 220, while the bottom edge is 960
  // pixels from 100 and a stretched 120 from 1060.
  const Piece pieces[5] = {
      {left, top - 96, right - left, 96, 0, 544, 32, 96},
      {right - 960, top - 96, 960, 96, 64, 544, 960, 96},
      {left, top, right - left, bottom - top, 0, 640, 1024, 32},
      {left, bottom, 960, 64, 0, 672, 960, 64},
      {left + 960, bottom, right - left - 960, 64, 992, 672, 32, 64},
  };
  for (const Piece& p : pieces) {
    // At a width of exactly 960 the last piece has no width left and is skipped here.
    if (p.w <= 0 || p.h <= 0) continue;
    gfx::DrawTexQuad(nullptr, texture, p.x, p.y, p.w, p.h, p.u, p.v, p.uw, p.vh, colour, 0, priority, 1);
  }
}

std::string CustomizeGuideText() {
  auto label = [](int32_t row) {
    // A std::string must not be built from null, so a missing row becomes an empty label.
    const char* t = CustomizeText(row);
    return std::string(t != nullptr ? t : "");
  };
  return "%DPAD_V%" + label(55) + " %OK%" + label(56) + " %CANCEL%" + label(57);
}

void DrawCustomizeGuideLine(const std::string& text, uint32_t colour, int32_t priority, int32_t scroll) {
  scene::DrawGuideLine(kGuideX, kGuideY, 1, text.c_str(), colour, priority, scroll);
}

int32_t CustomizeGuideStillScroll() {
  const gfx::CBMFont* font = gfx::GetBMFont(0);
  const int32_t h = font != nullptr ? font->line_height : 0;
  // 18 as a whole percentage of the font's line height: a height of 36 gives 50. Without a font,
  // or with a height of 0, the result is 0 and the division is avoided.
  return h > 0 ? 18 * 100 / h : 0;
}

MenuInput ReadMenuInput() {
  input::CPadSnapshot snap;
  MenuInput in;
  // When the pads cannot be read the input goes back as constructed, with nothing filled in.
  if (!snap.ReadAllPads()) return in;
  in.dir = input::DirByte(snap.dir, 1);
  in.decide = snap.IsDecidePushed(1);
  in.cancel = snap.IsCancelPushed(1);
  return in;
}

void PlayMenuSe(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

// ---- the card ----

void CustomizeCard_SetContent(CPlayerBoard* card, const save::sysdata::SysSaveData& sysdata, int32_t part, int32_t id) {
  CPlayerResult& p = PlayerResult_GetLocal();
  card->SetKind(1);
  card->ShowChosenLines(sysdata);
  int32_t ids[4];
  // Only the part under the cursor takes the given id; the other three stay as the player has
  // them. A part outside 0 to 3 matches none and shows the player's own card.
  for (int32_t k = 0; k < 4; ++k) ids[k] = k == part ? id : p.GetPartIdByKind(k);
  card->SetParts(ids[0], ids[1], ids[2], ids[3]);
  const PlayerRecordName guild = PlayerRecord_GetNameIfKind2(p);
  // The name is passed on only for kind 2; otherwise the card gets an empty string.
  card->SetTexts(PlayerRecord_GetDisplayName(&p), p.Title(), p.Comment(), guild.kind == 2 ? guild.name : "");
  card->SetAlpha(255);
  // Called last, once the kind, parts and texts are all in place.
  card->PrepareTextures();
}

}  // namespace customize

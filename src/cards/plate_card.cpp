/*
 * Draws a side's saved profile as a whole card, and lays out and draws a single information line
 * centred on a given x. The card path formats each line, records its text in the result and hands
 * it to the line drawing shared with the player card; the pictures come from the caller, and null
 * ones are skipped. The single-line path computes texts, positions and colour without drawing,
 * then draws the texts that are not empty.
 */
#include "cards/plate_card.h"

#include <utility>

#include "battle/battle_start.h"
#include "cards/player_card.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "online/online_state.h"
#include "save/player_result.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/sys_window.h"

namespace cards {

namespace {

constexpr uint32_t kLocalYellow = 0xFFE800u;

void InfoLines(const CPlayerResult& p, uint32_t colour, int32_t x, PlateContentsDrawn* out) {
  for (int32_t i = 0; i < 3; ++i) {
    // The three kinds sit in consecutive counters, and each goes with the value triple of the same
    // index.
    const int32_t kind = PlayerRecord_GetCounter(p, kCounterInfoKinds + i);
    const int32_t* v = p.info_values[i];
    out->info[static_cast<size_t>(i)] = FormatInfoLine(true, kind, v[0], v[1], v[2], p.Title());
    DrawInfoLine(kind, false, false, i, v[0], v[1], v[2], out->info[static_cast<size_t>(i)], x, kPlateCardY, colour,
                 kPlateCardPriority);
  }
}

}  // namespace

PlateContentsDrawn DrawPlayerPlateContents(int32_t side, bool with_info, int32_t x,
                                           const gfx::DxTexHandle textures[4], int32_t alpha) {
  PlateContentsDrawn out;
  if (side != 0 && side != 1) return out;
  // Only the low byte of alpha counts, so the useful range is 0 to 255: 128 gives 0x80000000,
  // while 256 would wrap to 0.
  const uint32_t a = static_cast<uint32_t>(alpha & 0xFF) << 24;
  const uint32_t white = a | 0xFFFFFFu;
  const CPlayerResult& p = save::GetProfileSlot(side).profile;
  // The network icon beside the name (x + 36) waits for the network menus'
  // icon sheet; the name keeps its place after it.
  out.name = p.persona_name;
  // Yellow needs both an online battle and the local side; offline both names are white.
  out.name_colour = a | (battle::Net_IsOnline() && side == online::NetLocalSide ? kLocalYellow : 0xFFFFFFu);
  if (!out.name.empty()) {
    scene::DrawGlyphTextAligned(x + 72, kPlateCardY + 52, out.name.c_str(), scene::GetGuideIconTexture(),
                                out.name_colour, kPlateCardPriority + 1, false, 100, 100, 0);
  }
  // The lines go both under and over the parts, as a card with its info
  // lines around its pictures draws them.
  if (with_info) InfoLines(p, white, x, &out);
  for (int32_t k = 0; k < 4; ++k) {
    if (textures[k] == nullptr) continue;
    gfx::DrawTexQuad(nullptr, textures[k], x, kPlateCardY, kCardW, kCardH, 0, 0, kCardW, kCardH, white, 0,
                     kPlateCardPriority, 0);
  }
  if (with_info) InfoLines(p, white, x, &out);
  return out;
}

PlateInfoLineLayout PlateInfoLine_Layout(int32_t kind, const int32_t values[3], const std::string& title,
                                         int32_t centre_x, int32_t alpha) {
  PlateInfoLineLayout out;
  const uint32_t a = static_cast<uint32_t>(alpha & 0xFF) << 24;
  // A line without text returns with both texts empty, which makes DrawPlateInfoLine draw nothing.
  if (FormatInfoLine(true, kind, values[0], values[1], values[2], title).empty()) return out;
  const gfx::CBMFont* font = gfx::GetBMFont(0);
  // Half the line height comes off 28 to centre the text there: with the fallback height of 18, y
  // is 19.
  out.y = 28 - (font != nullptr ? font->line_height : 18) / 2;
  const auto width = [](const std::string& text) {
    return static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
  };
  if (kind != kInfoRating) {
    out.first = FormatInfoLine(true, kind, values[0], values[1], values[2], title);
    out.first_x = centre_x - width(out.first) / 2;
    out.colour = a | 0x40FFFFu;
    return out;
  }
  out.colour = a | 0xFFFFFFu;
  out.first = GetCardWords().rating + " " + FormatRatingText(values[0]);
  // The third value is only a flag for the second rating. Without it the word and first number are
  // centred alone.
  if (values[2] == 0) {
    out.first_x = centre_x - width(out.first) / 2;
    return out;
  }
  out.second = FormatRatingText(values[1]);
  // With texts 100 and 60 wide the pair is 100 + 48 + 60 + 78 = 286. Around centre 640 the first
  // text starts at 640 - 143 = 497 and the second at 497 + 100 + 68 = 665. A negative second
  // rating counts as 45 instead of being measured.
  const int32_t pair = width(out.first) + 48 + (values[1] < 0 ? 45 : width(out.second)) + 78;
  out.first_x = centre_x - pair / 2;
  out.second_x = out.first_x + width(out.first) + 48 + 20;
  return out;
}

void DrawPlateInfoLine(int32_t kind, const int32_t values[3], const std::string& title, int32_t centre_x,
                       int32_t alpha, int32_t priority) {
  const PlateInfoLineLayout l = PlateInfoLine_Layout(kind, values, title, centre_x, alpha);
  // The second text is filled only for a rating line with a second rating, so other lines draw
  // once.
  for (const auto& [text, x] : {std::pair{l.first, l.first_x}, std::pair{l.second, l.second_x}}) {
    if (text.empty()) continue;
    scene::DrawGlyphTextAligned(x, l.y, text.c_str(), scene::GetGuideIconTexture(), l.colour, priority, false, 100,
                                100, 0);
  }
}

void PlateCardContents::DrawContents(int32_t side, bool with_info, int32_t x,
                                     const gfx::DxTexHandle textures[battle_view::kPlatePartCount], int32_t alpha) {
  DrawPlayerPlateContents(side, with_info, x, textures, alpha);
}

void PlateCardContents::DrawInfoLine(int32_t kind, const int32_t values[3], const std::string& title,
                                     int32_t centre_x, int32_t alpha, int32_t priority) {
  DrawPlateInfoLine(kind, values, title, centre_x, alpha, priority);
}

}  // namespace cards

/*
 * Searches the font table in index order, passing over null entries, and asks for font -1 only
 * without a match.
 */
#include "battle_view/battle_fonts.h"

#include "gfx/bmfont.h"

namespace battle_view {

namespace {
constexpr int32_t kBattleFontSlot = 20;
}

gfx::CBMFont* FindBMFontSlot20() {
  for (int32_t i = 0; i < gfx::kBMFontSlots; ++i) {
    gfx::CBMFont* font = gfx::BMFontTable(i);
    if (font != nullptr && font->owner_slot == kBattleFontSlot) return font;
  }
  return gfx::GetBMFont(-1);
}

}  // namespace battle_view

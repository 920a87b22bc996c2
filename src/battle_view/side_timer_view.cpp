#include "battle_view/side_timer_view.h"

#include "battle_view/battle_fonts.h"
#include "gfx/bmfont.h"

using namespace battle;

namespace battle_view {

bool SideTimer_Draw(gfx::CDrawList* list, const SideTimer& timer, int32_t status_state, const std::string& label,
                    uint32_t label_colour) {
  if (status_state != 1) return false;
  gfx::CBMFont* font = FindBMFontSlot20();
  if (font == nullptr) return false;
  char time_text[32];
  SideTimer_FormatText(timer, time_text, sizeof time_text);
  const std::string label_text = label.empty() ? std::string() : "  " + label;
  const int32_t w1 = static_cast<int32_t>(font->GetTextWidth(time_text));
  const int32_t w2 = label_text.empty() ? 0 : static_cast<int32_t>(font->GetTextWidth(label_text.c_str()));
  const int32_t x = (timer.side == 0 ? 320 : 960) - (w1 + w2) / 2;
  font->DrawText(list, x, 8, time_text, SideTimer_TextColour(timer), kSideTimerPriority);
  if (!label_text.empty()) font->DrawText(list, x + w1, 8, label_text.c_str(), label_colour, kSideTimerPriority);
  return true;
}

}  // namespace battle_view

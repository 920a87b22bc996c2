#include "hud/battle_hud.h"

#include <string>

#include "battle/combo_disp.h"
#include "battle/grv_gauge.h"
#include "battle/hit_disp.h"
#include "battle/hit_disp_state.h"
#include "gfx/draw_list.h"
#include "hud/battle_cockpit.h"
#include "hud/combo_view.h"
#include "hud/grv_view.h"

namespace hud {

namespace {

constexpr int32_t kHitDispPriority = 320;
constexpr const char* kComboSheetPath = "./grpdat/System/sys_combo00";

gfx::DxTexHandle g_combo_sheet = nullptr;
bool g_combo_sheet_tried = false;

gfx::DxTexHandle ComboSheet() {
  if (!g_combo_sheet_tried) {
    g_combo_sheet_tried = true;
    g_combo_sheet = gfx::LoadTextureFromFile(kComboSheetPath);
  }
  return g_combo_sheet;
}

// A side's text lines, sliding in along its edge: each character a glyph
// of the combo sheet where it has one, and an underline.
void DrawTextLines(const CBtlHitDisp& d, gfx::DxTexHandle sheet) {
  const HitDispTextList& list = d.text_list;
  if (list.mode == 0) return;
  for (int32_t k = 0; k < HitDispTextList::kSlots; ++k) {
    const HitDispTextList::Slot& slot = list.slots[k];
    if (slot.state == kLineEmpty) continue;
    const int32_t len = static_cast<int32_t>(slot.text.size());
    const int32_t x0 = d.side == 0 ? 64 : 1198 - 18 * len;
    int32_t x = x0, y = 371 + 30 * k, alpha = 255;
    const int32_t t = slot.timer;
    switch (slot.state) {
      case kLineSlidingIn:
        x = d.side == 0 ? x0 - t * 64 / 6 : x0 + t * 64 / 6;
        alpha = 255 - t * 255 / 6;
        break;
      case kLineMovingDown: y -= 5 * t; break;
      case kLineLeaving:
        y -= 5 * t;
        alpha = t * 255 / 6;
        break;
      case kLineFading: alpha = t * 255 / 6; break;
      default: break;
    }
    const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
    for (char c : slot.text) {
      const ComboSheetCell* cell = c >= '0' && c <= '9' ? ComboSheet_Find(std::string("wh_dm") + c) : nullptr;
      if (cell != nullptr && sheet != nullptr)
        gfx::DrawTexQuad(nullptr, sheet, x, y + 4, cell->w, cell->h, cell->x, cell->y, cell->w, cell->h, colour,
                         slot.colour == 1 ? 0x960000u : 0u, kHitDispPriority, 0);
      x += 18;
    }
    const uint32_t rgb = slot.colour == 1 ? 0x8040C8u : slot.colour == 2 ? 0x640000u : 0x6E6E6Eu;
    const uint32_t line = static_cast<uint32_t>(alpha) << 24 | rgb;
    const int32_t lx = d.side == 0 ? 0 : x0, lw = d.side == 0 ? x + 24 - 18 : 1280 - x0;
    gfx::DrawColorQuad(nullptr, lx, y + 17, lw, 6, line, line, line, line, kHitDispPriority, 0);
  }
}

void DrawBothSides() {
  const gfx::DxTexHandle sheet = ComboSheet();
  const CBattleCockpit* cockpit = Cockpit_Get();
  const int32_t priority = cockpit != nullptr && cockpit->on_top != 0 ? kCockpitTopPriority : kHitDispPriority;
  for (int32_t side = 0; side < 2; ++side) {
    ComboDisp_Draw(g_BtlComboDisp[side], sheet, priority);
    DrawTextLines(g_BtlHitDisp[side], sheet);
  }
}

}  // namespace

void HitDisplays_DrawForBattle() { HitDisp_DrawDelayed(DrawBothSides); }

void GrvGauge_DrawForBattle() {
  const CBattleCockpit* cockpit = Cockpit_Get();
  if (cockpit != nullptr && (cockpit->view_mode == 1 || cockpit->view_mode == 2)) return;
  if (!Cockpit_GaugesShownInMode()) return;
  CockpitGauges_Draw(g_GrvGaugeState, cockpit != nullptr ? cockpit->GetSlideOffset() : 0,
                     cockpit != nullptr ? cockpit->Texture(0) : nullptr,
                     cockpit != nullptr ? cockpit->Texture(2) : nullptr);
}

void BattleHud_ReleaseResources() {
  if (g_combo_sheet != nullptr) gfx::DeleteDxTexture(g_combo_sheet);
  g_combo_sheet = nullptr;
  g_combo_sheet_tried = false;
}

}  // namespace hud

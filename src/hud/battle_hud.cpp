/*
 * Draws the battle's overlay: combo displays, side text lines, hit indicators, talk balloons and
 * the GRV gauge. Each kind has its own visibility rule, which looks at the cockpit when there is
 * one, and in training also at the training options for some of them. The hit displays go through
 * HitDisp_DrawDelayed, which takes DrawBothSides as a callback; balloons and gauge are drawn
 * directly from the view passed in. The combo sheet is the one picture owned here: it is loaded on
 * first use and kept until BattleHud_ReleaseResources.
 */
#include "hud/battle_hud.h"

#include <string>

#include "battle/objects/btl_talk.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/combo_disp.h"
#include "battle/grv_gauge.h"
#include "battle/records/hit_disp.h"
#include "battle/hit_disp_state.h"
#include "battle/hits/training_counters.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/sys_font.h"
#include "hud/battle_cockpit.h"
#include "hud/combo_view.h"
#include "hud/grv_view.h"
#include "battle/battle_state.h"

using namespace battle;

namespace hud {

namespace {

constexpr int32_t kHitDispPriority = 320;
constexpr const char* kComboSheetPath = "./grpdat/System/sys_combo00";

gfx::DxTexHandle g_combo_sheet = nullptr;
// Tells a failed load from one not yet tried, so a missing picture costs one file access and not
// one per draw.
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
    // Characters advance by 18 pixels, so the right side's start depends on the length and its
    // last cell ends at 1198: three characters start at 1144.
    const int32_t x0 = d.side == 0 ? 64 : 1198 - 18 * len;
    int32_t x = x0, y = 371 + 30 * k, alpha = 255;
    const int32_t t = slot.timer;
    switch (slot.state) {
      case kLineSlidingIn:
        // The timer measures the distance still to go, outwards to the side's own edge. At t = 3
        // the text stands 32 pixels out with alpha 128; at t = 0 it is in place and opaque.
        // Multiplying before dividing keeps the integer steps exact to a pixel.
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
      // Only digits are looked up; any other character draws nothing but still takes its 18
      // pixels, so the spacing and the underline hold. Without a sheet the underline alone is
      // drawn.
      const ComboSheetCell* cell = c >= '0' && c <= '9' ? ComboSheet_Find(std::string("wh_dm") + c) : nullptr;
      if (cell != nullptr && sheet != nullptr)
        gfx::DrawTexQuad(nullptr, sheet, x, y + 4, cell->w, cell->h, cell->x, cell->y, cell->w, cell->h, colour,
                         slot.colour == 1 ? 0x960000u : 0u, kHitDispPriority, 0);
      x += 18;
    }
    const uint32_t rgb = slot.colour == 1 ? 0x8040C8u : slot.colour == 2 ? 0x640000u : 0x6E6E6Eu;
    const uint32_t line = static_cast<uint32_t>(alpha) << 24 | rgb;
    // The underline runs from the screen edge to the text. For three settled characters the left
    // one covers 0 to 124, 6 pixels past the last cell, and the right one 1144 to 1280.
    const int32_t lx = d.side == 0 ? 0 : x0, lw = d.side == 0 ? x + 24 - 18 : 1280 - x0;
    gfx::DrawColorQuad(nullptr, lx, y + 17, lw, 6, line, line, line, line, kHitDispPriority, 0);
  }
}

void DrawBothSides(const BattleView& view) {
  const gfx::DxTexHandle sheet = ComboSheet();
  const CBattleCockpit* cockpit = Cockpit_Get();
  // The raised priority reaches the combo display and the hit indicators; the text lines use their
  // fixed one.
  const int32_t priority = cockpit != nullptr && cockpit->on_top != 0 ? kCockpitTopPriority : kHitDispPriority;
  for (int32_t side = 0; side < 2; ++side) {
    ComboDisp_Draw(view.Record(), view.Record().BtlComboDisp[side], sheet, priority);
    DrawTextLines(view.Record().BtlHitDisp[side], sheet);
    HitIndicators_Draw(view.Record().BtlHitDisp[side], sheet, priority);
  }
}

constexpr int32_t kTalkPriority = 717;
constexpr uint32_t kTalkTextColour = 0xFFE6E6E6u;
constexpr uint32_t kTalkShadowColour = 0xFF000000u;
constexpr uint32_t kTalkBoxColour = 0x96000000u;

// One balloon: centred on its point, 12 pixels above it, kept on the screen;
// light text with a dark shadow, or over a dark box when it asks for one.
// The default bitmap font at the balloon's size, or the system font where
// none is loaded.
void DrawTalk(const CBtlCamera& camera, const CBtlTalk& talk) {
  int32_t cx = 0, cy = 0;
  talk.ScreenPos(camera, &cx, &cy);
  const int32_t size = talk.font_size != 0 ? talk.font_size : CBtlTalk::kDefaultFontSize;
  const bool box = (talk.flags & CBtlTalk::kFlagBox) != 0;
  gfx::CBMFont* font = gfx::GetBMFont(-1);
  const gfx::SysGrpFontEntry& sys = gfx::GetSysGrpFont().Entry(0);
  // With neither font usable the balloon is dropped, box included.
  if ((font == nullptr || !font->IsLoaded()) && sys.valid == 0) return;
  const bool bitmap = font != nullptr && font->IsLoaded();
  // The bitmap font is shared, so its scales are kept here and put back after drawing. The width
  // must be measured after SetTextHeight, or the centring would use another size.
  const int32_t scale_x = bitmap ? font->draw_scale_x : 0, scale_y = bitmap ? font->draw_scale_y : 0;
  if (bitmap) font->SetTextHeight(size);
  const int32_t width = bitmap ? static_cast<int32_t>(font->GetTextWidth(talk.text)) : sys.GetStringWidth(talk.text);
  const int32_t y = cy - 12;
  const int32_t x = CBtlTalk::LeftEdge(cx, width);
  if (box) {
    gfx::DrawColorQuad(nullptr, x - 4, y, width + 8, size + size / 4, kTalkBoxColour, kTalkBoxColour,
                       kTalkBoxColour, kTalkBoxColour, kTalkPriority, 0);
  }
  auto text = [&](int32_t tx, int32_t ty, uint32_t colour) {
    if (bitmap)
      font->DrawText(nullptr, tx, ty, talk.text, colour, kTalkPriority);
    else
      sys.DrawString(nullptr, tx, ty, talk.text, -1, -1, colour, kTalkPriority);
  };
  if (!box) text(x + 1, y + 1, kTalkShadowColour);
  text(x, y, kTalkTextColour);
  if (bitmap) {
    font->draw_scale_x = scale_x;
    font->draw_scale_y = scale_y;
  }
}

}  // namespace

void TalkBalloons_DrawForBattle(const BattleView& view) {
  const CBattleCockpit* cockpit = Cockpit_Get();
  // The balloons-only view (2) still forces; only view 1, missing pictures or no cockpit turn it
  // off.
  const bool force = cockpit != nullptr && cockpit->resources_loaded != 0 && cockpit->view_mode != 1;
  for (const PLAYER_DATA& p : view.Record().PlayerData)
    if (p.exist != 0 && p.talk.ShouldDraw(force)) DrawTalk(view.Record().BtlCamera, p.talk);
}

bool HitDisplays_Shown(const BattleView& view) {
  if (!BtlProc_IsCockpitShown(false)) return false;
  return !Btl_IsTrainingMode() || view.Record().BtlTrainingSettings.show_combo != 0;
}

void HitDisplays_DrawForBattle(const BattleView& view) {
  // The visibility test uses this view, while DrawBothSides draws from whichever view
  // HitDisp_DrawDelayed hands it.
  if (HitDisplays_Shown(view)) HitDisp_DrawDelayed(DrawBothSides);
}

void GrvGauge_DrawForBattle(const BattleView& view) {
  const CBattleCockpit* cockpit = Cockpit_Get();
  // Unlike the hit displays, the gauge is also hidden in the balloons-only view. Without a cockpit
  // it is still drawn, unshifted and with null textures.
  if (cockpit != nullptr && (cockpit->view_mode == 1 || cockpit->view_mode == 2)) return;
  if (!Cockpit_GaugesShownInMode(view)) return;
  CockpitGauges_Draw(view.Record().GrvGaugeState, cockpit != nullptr ? cockpit->GetSlideOffset() : 0,
                     cockpit != nullptr ? cockpit->Texture(0) : nullptr,
                     cockpit != nullptr ? cockpit->Texture(2) : nullptr);
}

void BattleHud_ReleaseResources() {
  if (g_combo_sheet != nullptr) gfx::DeleteDxTexture(g_combo_sheet);
  g_combo_sheet = nullptr;
  // Clearing the flag lets the next draw load the sheet again.
  g_combo_sheet_tried = false;
}

}  // namespace hud

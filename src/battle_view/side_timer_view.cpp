/*
 * Draws a side's countdown with an optional label at the top of the screen, and runs the two
 * players' timers for the scenes. The scene methods work directly on the timers in the carried
 * battle information and hold no copy, so updating and drawing see the same value. Outside the
 * battle scene the drawing method passes the player's credit state and label on to the shared text
 * routine.
 */
#include "battle_view/side_timer_view.h"

#include "battle/battle_setup.h"
#include "battle_view/battle_fonts.h"
#include "battle_view/battle_pads.h"
#include "gfx/bmfont.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "battle/battle_state.h"

using namespace battle;

namespace battle_view {

bool SideTimer_Draw(gfx::CDrawList* list, const SideTimer& timer, int32_t status_state, const std::string& label,
                    uint32_t label_colour) {
  if (status_state != 1) return false;
  gfx::CBMFont* font = FindBMFontSlot20();
  if (font == nullptr) return false;
  char time_text[32];
  SideTimer_FormatText(timer, time_text, sizeof time_text);
  // The two leading blanks are the gap between time and label. They are part of the measured
  // width, so the pair is centred as one text on x 320 or 960.
  const std::string label_text = label.empty() ? std::string() : "  " + label;
  const int32_t w1 = static_cast<int32_t>(font->GetTextWidth(time_text));
  const int32_t w2 = label_text.empty() ? 0 : static_cast<int32_t>(font->GetTextWidth(label_text.c_str()));
  const int32_t x = (timer.side == 0 ? 320 : 960) - (w1 + w2) / 2;
  font->DrawText(list, x, 8, time_text, SideTimer_TextColour(timer), kSideTimerPriority);
  if (!label_text.empty()) font->DrawText(list, x + w1, 8, label_text.c_str(), label_colour, kSideTimerPriority);
  return true;
}

// In a training battle only the side opposite the main side can show its timer. The range check
// comes before the side is used as an index.
bool SideTimer_IsShownInBattle(const BattleView& battle, int32_t side) {
  const core::CBtlSetting& setting = BtlSetting(battle.Record());
  if (side < 0 || side > 1 || !setting.IsTrainingAC()) return false;
  return side != setting.GetMainSide() && battle.Record().BtlPcInfo[side].timer.active == 1;
}

}  // namespace battle_view

namespace battle_view {

// The only one of these methods that checks the player's range; the others index with it directly
// and need 0 or 1.
bool SceneSideTimers::IsEnabled(int32_t player) {
  return player >= 0 && player <= 1 && battle::SideTimer_IsStarted(carried_.BtlPcInfo[player].timer);
}
// Advances the timer by one step from the player's input and the current scene number, so it
// should be called once for each frame that is to count.
void SceneSideTimers::Update(int32_t player) {
  battle::SideTimer_Update(&carried_.BtlPcInfo[player].timer,
                           battle::SideTimer_ReadFrame(player, scene::g_SceneControl.scene_no, ReadBattlePlayer(player)));
}
int32_t SceneSideTimers::Value(int32_t player) { return carried_.BtlPcInfo[player].timer.framesLeft; }
void SceneSideTimers::DrawWaitingCharaText() {}
void SceneSideTimers::Draw(int32_t player) {
  // The battle scene is left out here; SideTimer_IsShownInBattle holds the condition for a battle.
  if (scene::g_SceneControl.scene_no == scene::scene_no::kBattle) return;
  const battle::SideTimerLabel label = battle::SideTimer_GetLabel(player);
  SideTimer_Draw(nullptr, carried_.BtlPcInfo[player].timer, scene::GetAppCredit().players[player].state, label.text,
                 label.colour);
}

}  // namespace battle_view

/*
 * Collects a side's name, record and rating from its saved profile and passes them to the winner
 * screen's plate renderer. The update is the gate for each frame and reaches the draw only in
 * state 1; the draw asks the shown test about each side and takes its x from the slide function.
 * Apart from the reset, the panel record is only read.
 */
#include "cards/result_panel.h"

#include <algorithm>

#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle_view/player_plate.h"
#include "save/player_result.h"

namespace cards {

void SinglePlayResult_Reset(ResultPanel* panel) { *panel = ResultPanel{}; }

bool SinglePlayResult_Update(const battle::BattleView& battle, const ResultPanel& panel) {
  if (panel.state == 0 || panel.side < 0) return false;
  if (panel.state == 1) SinglePlayResult_DrawPanel(battle, panel);
  return true;
}

int32_t ResultPanel_SideX(int32_t side, int32_t frame) {
  // The floor at 0 holds the panel in place after frame 30; without it the square would push it
  // out again. At frame 15, t is 0.5 and the offset 125, so the sides stand at -109 and 959.
  const float t = std::max(0.0f, 1.0f - static_cast<float>(frame) / 30.0f);
  const int32_t offset = static_cast<int32_t>(t * t * 500.0f);
  return side == 0 ? 16 - offset : 834 + offset;
}

bool ResultPanel_SideShown(const battle::BattleView& battle, const ResultPanel& panel, int32_t side) {
  if (side != 0 && side != 1) return false;
  const save::ProfileSlot& slot = save::GetProfileSlot(side);
  return slot.profile.fresh == 0 && battle.Record().PlayerData[side].exist != 0 && panel.chara[side] >= 0;
}

void SinglePlayResult_DrawPanel(const battle::BattleView& battle, const ResultPanel& panel) {
  for (int32_t side = 0; side < 2; ++side) {
    if (!ResultPanel_SideShown(battle, panel, side)) continue;
    CPlayerResult& p = save::GetProfileSlot(side).profile;
    const int32_t c = panel.chara[side];
    battle_view::PlatePlayerView view;
    view.name = PlayerRecord_GetDisplayName(&p);
    view.matches = p.Battles(c, CPlayerResult::kTotalRow);
    view.wins = p.Wins(c, CPlayerResult::kTotalRow);
    view.points = p.GetRating(c);
    view.points_delta = p.rating_change;
    battle_view::PlateTextures record;
    record.owner = &battle.Carried().BtlPcInfo[side];
    record.player = side;
    // The winner screen's plate shows the character the select screens
    // set; the panel's own is lent to it for the draw.
    const int32_t kept = battle_view::PlayerPlate_GetCharacter(side);
    // The plate's character is shared state, so it must be put back after the draw.
    battle_view::PlayerPlate_SetCharacter(side, c);
    // The highlighted side's strip is the upper row of the picture.
    battle_view::PlayerPlate_DrawWinner(nullptr, record, view, ResultPanel_SideX(side, panel.frame),
                                        side == panel.side ? 1 : 0);
    battle_view::PlayerPlate_SetCharacter(side, kept);
  }
}

}  // namespace cards

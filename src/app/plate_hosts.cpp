/*
 * Keeps one set of plate textures per side. Loading fills it from that side's battle profile,
 * drawing joins it with the character number the profile holds at that moment, and releasing frees
 * both sides.
 */
#include "app/plate_hosts.h"

#include "app/process_state.h"

#include "battle/battle_state.h"
#include "battle_view/player_plate.h"
#include "menus/arcade_menu.h"
#include "training/training.h"

namespace app {

void ShellAcMenuPlateHost::Load(int32_t side) {
  if (side == 0 || side == 1)
    battle_view::PlayerPlate_LoadProfileParts(&plates_[side], ShellBattle().BtlPcInfo[side], side);
}

void ShellAcMenuPlateHost::Draw(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t priority) {
  // Other sides are ignored, as in Load, because the side indexes the two plates directly.
  if (side != 0 && side != 1) return;
  const battle_view::PlatePlayerView view =
      battle_view::PlayerPlate_ProfileView(side, ShellBattle().BtlPcInfo[side].chara_no);
  battle_view::PlayerPlate_Draw(nullptr, plates_[side], view, x, y, alpha, priority);
}

void ShellAcMenuPlateHost::Release() {
  for (battle_view::PlateTextures& plate : plates_) battle_view::PlateTextures_Free(&plate);
}

// A timed training starts from the training defaults.
void ShellAcMenuPlateHost::ResetTrainingSettings() { training::TrainingSetting().ResetSettings(); }

}  // namespace app

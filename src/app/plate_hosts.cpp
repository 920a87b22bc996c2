#include "app/plate_hosts.h"

#include "battle/battle_state.h"
#include "battle_view/player_plate.h"
#include "cards/plate_card.h"
#include "menus/arcade_menu.h"
#include "training/training.h"

namespace app {
namespace {

// An online battle's result card is the player card's whole card, and the
// info line over the cockpit is the card's line.
class ShellPlateCardDrawer : public battle_view::PlateCardDrawer {
 public:
  void DrawContents(int32_t side, bool with_info, int32_t x,
                    const gfx::DxTexHandle textures[battle_view::kPlatePartCount], int32_t alpha) override {
    cards::DrawPlayerPlateContents(side, with_info, x, textures, alpha);
  }
  void DrawInfoLine(int32_t kind, const int32_t values[3], const std::string& title, int32_t centre_x,
                    int32_t alpha, int32_t priority) override {
    cards::DrawPlateInfoLine(kind, values, title, centre_x, alpha, priority);
  }
};

}  // namespace

void ShellAcMenuPlateHost::Load(int32_t side) {
  if (side == 0 || side == 1) battle_view::PlayerPlate_LoadProfileParts(&plates_[side], side);
}

void ShellAcMenuPlateHost::Draw(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t priority) {
  if (side != 0 && side != 1) return;
  const battle_view::PlatePlayerView view =
      battle_view::PlayerPlate_ProfileView(side, battle::BtlState().BtlPcInfo[side].chara_no);
  battle_view::PlayerPlate_Draw(nullptr, plates_[side], view, x, y, alpha, priority);
}

void ShellAcMenuPlateHost::Release() {
  for (battle_view::PlateTextures& plate : plates_) battle_view::PlateTextures_Free(&plate);
}

// A timed training starts from the training defaults.
void ShellAcMenuPlateHost::ResetTrainingSettings() { training::TrainingSetting().ResetSettings(); }

void InstallPlateHosts() {
  static ShellPlateCardDrawer result_cards;
  battle_view::SetPlateCardDrawer(&result_cards);
}

}  // namespace app

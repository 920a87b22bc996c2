#include "app/plate_hosts.h"

#include "battle/battle_state.h"
#include "battle_view/player_plate.h"
#include "cards/plate_card.h"
#include "menus/arcade_menu.h"
#include "training/training.h"

namespace app {
namespace {

// The active player's plate under the arcade menu: its own record, loaded
// from the side profile's part ids when the menu shows and freed when it
// ends, so that a card picked in between shows its own parts next time.
class ShellAcMenuPlateHost : public menus::AcMenuPlateHost {
 public:
  void Load(int32_t side) override {
    if (side == 0 || side == 1) battle_view::PlayerPlate_LoadProfileParts(&plates_[side], side);
  }
  void Draw(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t priority) override {
    if (side != 0 && side != 1) return;
    const battle_view::PlatePlayerView view =
        battle_view::PlayerPlate_ProfileView(side, battle::BtlState().BtlPcInfo[side].chara_no);
    battle_view::PlayerPlate_Draw(nullptr, plates_[side], view, x, y, alpha, priority);
  }
  void Release() override {
    for (battle_view::PlateTextures& plate : plates_) battle_view::PlateTextures_Free(&plate);
  }
  // A timed training starts from the training defaults.
  void ResetTrainingSettings() override { training::TrainingSetting().ResetSettings(); }

 private:
  battle_view::PlateTextures plates_[2];
};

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

void InstallPlateHosts() {
  static ShellAcMenuPlateHost arcade;
  menus::SetAcMenuPlateHost(&arcade);
  static ShellPlateCardDrawer result_cards;
  battle_view::SetPlateCardDrawer(&result_cards);
}

}  // namespace app

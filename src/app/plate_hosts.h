// Public header of src/app (namespace app): the player plates the screens
// below the plates' layer show, drawn through hosts the shell hands them.
#pragma once

#include <cstdint>

#include "battle_view/player_plate.h"
#include "menus/arcade_menu.h"

namespace app {

// The active player's plate under the arcade menu: its own record, loaded
// from the side profile's part ids when the menu shows and freed when it
// ends, so that a card picked in between shows its own parts next time.
// With it the arcade menu's reset of the training settings for a timed
// training.
class ShellAcMenuPlateHost : public menus::AcMenuPlateHost {
 public:
  void Load(int32_t side) override;
  void Draw(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t priority) override;
  void Release() override;
  void ResetTrainingSettings() override;

 private:
  battle_view::PlateTextures plates_[2];
};

}  // namespace app

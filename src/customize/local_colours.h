// Public header of src/customize (namespace customize): the player's own
// colours as the character select reads them.
//
// The select starts a fighter on the default colour the customisation set
// for it, offers the colours the player's profile has unlocked, and tells
// apart two custom colours by their base (the first value of the edited
// custom row). On one machine both sides are the local player: both read
// the local profile. The shell builds one and hands it to the select's
// scene object. Game thread only.
#pragma once

#include <cstdint>

#include "select/colour_profiles.h"

namespace customize {

class LocalColourProfiles final : public selection::SelectColorProfiles {
 public:
  bool IsColorUnlocked(int32_t side, int32_t chara, int32_t color) override;
  int32_t FavouriteColor(int32_t side, int32_t chara) override;
  int32_t CustomColorFirst(int32_t chara, int32_t slot) override;
};

}  // namespace customize

// Public header of src/customize (namespace customize): the player's own
// colours as the character select reads them.
//
// The select starts a fighter on the default colour the customisation set
// for it, offers the colours the player's profile has unlocked, and tells
// apart two custom colours by their base (the first value of the edited
// custom row). On one machine both sides are the local player: both read
// the local profile. The shell builds one and hands it to the select's
// scene object. The battle's custom colours come from the same profile.
// Game thread only.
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

// Both sides of the battle take their custom colours from the local
// profile's packed table: the customisation packs the edited table into
// it, so a colour kept there is the colour the battle draws.
void UseLocalColourTables();

// While a replay plays back, each side is coloured from its recorded
// player's table; afterwards the local profile's again. The shell steps one
// every frame.
class ReplayColourTables {
 public:
  void Step();

 private:
  bool following_ = false;
};

}  // namespace customize

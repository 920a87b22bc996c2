// Public header of src/select (namespace selection).
// What the character select reads of the players' profiles to offer and
// tell apart colours (select_colors.h): which colours a profile has
// unlocked, the fighter's favourite, and what a custom colour was built on.
// The shell builds one and hands it to the select and to the colour rules
// it shares with the screens that pick a colour outside it
// (select_colors.h). Game thread only.
#pragma once

#include <cstdint>

namespace selection {

class SelectColorProfiles {
 public:
  virtual ~SelectColorProfiles() = default;
  virtual bool IsColorUnlocked(int32_t side, int32_t chara, int32_t color) = 0;
  virtual int32_t FavouriteColor(int32_t side, int32_t chara) = 0;
  // The first value of the resolved custom row of the character's slot.
  virtual int32_t CustomColorFirst(int32_t chara, int32_t slot) = 0;
};

}  // namespace selection

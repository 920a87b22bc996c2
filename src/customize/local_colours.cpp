#include "customize/local_colours.h"

#include "customize/colour_menus.h"
#include "save/custom_color.h"
#include "save/player_result.h"

namespace customize {

bool LocalColourProfiles::IsColorUnlocked(int32_t /*side*/, int32_t chara, int32_t color) {
  return PlayerResult_GetLocal().IsColorUnlocked(chara, color);
}

int32_t LocalColourProfiles::FavouriteColor(int32_t /*side*/, int32_t chara) { return CharaDefaultColor(chara); }

int32_t LocalColourProfiles::CustomColorFirst(int32_t chara, int32_t slot) {
  if (chara < 0 || chara >= save::kCustomColorCharas || slot < 0 || slot >= save::kCustomColorSlots) return 0;
  return save::CustomColor_Live().rows[chara][slot][0];
}

}  // namespace customize

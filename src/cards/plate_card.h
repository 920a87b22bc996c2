// src/cards (namespace cards): a side's whole player card at the bottom of
// the screen, as an online battle's result shows it, and a player's first
// info line over the cockpit online (the battle's plates ask for both,
// battle_view/player_plate.h).
//
// Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "battle_view/player_plate.h"
#include "gfx/dx_texture.h"

namespace cards {

inline constexpr int32_t kPlateCardY = 520;
inline constexpr int32_t kPlateCardPriority = 991;

// What a card showed: its name and colour, and its info lines' texts (empty
// without info).
struct PlateContentsDrawn {
  std::string name;
  uint32_t name_colour = 0;
  std::array<std::string, 3> info;
};
// Side `side`'s card at (x, 520) with `alpha`: the side profile's persona
// name at (x + 72, 572) in the side's colour (yellow for this machine's side
// online, else white), the four part pictures 512 x 192 in white at
// priority 991 and, with info, the profile's three info lines (kinds from
// its counter words 52 to 54, values from its info triples) under and over
// the parts; texts at 992. A side other than 0 or 1 draws nothing.
PlateContentsDrawn DrawPlayerPlateContents(int32_t side, bool with_info, int32_t x,
                                           const gfx::DxTexHandle textures[4], int32_t alpha);

// Where an online player's first info line over the cockpit goes, centred
// on `centre_x` and vertically on y 28: a rating line (kind 1) as the
// rating word and number in white, with a second rating (value c set) 20
// pixels after the first's width + 48, the pair centred by its width
// (first + 48, second or 45 for a negative one, + 78); other kinds their
// text in 0x40FFFF. Empty texts for a line with nothing to show.
struct PlateInfoLineLayout {
  std::string first, second;
  int32_t first_x = 0, second_x = 0, y = 0;
  uint32_t colour = 0;
};
PlateInfoLineLayout PlateInfoLine_Layout(int32_t kind, const int32_t values[3], const std::string& title,
                                         int32_t centre_x, int32_t alpha);
// The layout drawn at `priority`.
void DrawPlateInfoLine(int32_t kind, const int32_t values[3], const std::string& title, int32_t centre_x,
                       int32_t alpha, int32_t priority);

// The battle's plates drawn as the card draws them: an online battle's
// result card is the whole card, the info line over the cockpit the card's
// first line. The shell hands it to the battle's presenter.
class PlateCardContents : public battle_view::PlateCardDrawer {
 public:
  void DrawContents(int32_t side, bool with_info, int32_t x,
                    const gfx::DxTexHandle textures[battle_view::kPlatePartCount], int32_t alpha) override;
  void DrawInfoLine(int32_t kind, const int32_t values[3], const std::string& title, int32_t centre_x, int32_t alpha,
                    int32_t priority) override;
};

}  // namespace cards

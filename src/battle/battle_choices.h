// Public header of src/battle (namespace battle).
// What the screens before a battle chose that the character scripts ask
// about and the simulation never changes: the music the start side picked
// at character select, the mode flow's entry byte and the subtitle option.
// The select screens, the mode flow and the options set them before a
// battle starts; like the start parameters they are the battle's inputs,
// not part of its state image. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlChoices {
  int32_t select_bgm = -1;  // -1: none chosen
  // Set by character select, 2 when a versus challenge starts, 0 when a new
  // match is prepared.
  uint8_t entry = 0;
  uint8_t subtitles = 0;
};

// The theme music of a character of the character table; 0 for a number
// the table does not hold.
int32_t GetCharaThemeBgm(int32_t chara);

}  // namespace battle

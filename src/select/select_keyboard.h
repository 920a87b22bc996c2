// The keyboard's share of the select screens' input. On the character
// select the pads leave the keyboard's attack keys and directions out (the
// lesson modes aside), so these screens read a keyboard player's menu keys
// themselves: the keys that fold into the side's pad everywhere else, so
// the keys that pass every other menu pass these too.
#pragma once

#include <cstdint>

namespace selection {

struct SelectKeys {
  uint8_t direction = 0;  // held now, numpad notation (0 none)
  bool decide = false;    // pushed this frame, as the pad's decide button
  bool cancel = false;
  bool mark_x = false;  // the keys of pad buttons 0 and 1
  bool mark_y = false;
};

// The keys of the keyboard player on `pad` (pads 0 and 1 carry the two
// keyboard players; player 2 only while the second keyboard player is on),
// read at input level 0. False, with nothing set, for any other pad or
// while a higher input lock holds the pads.
bool SelectKeyboard_Read(int32_t pad, SelectKeys* out);

}  // namespace selection

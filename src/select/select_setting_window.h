// The setting window over the character select: a side asks for it with
// its pad's back button (the pad setting screen, on that side's pad) or its
// keyboard's menu key of entry 7 (the keyboard setting screen, with player
// 2's column while the second keyboard player is on). One window at a time;
// while it is open the sides' input is ignored. Game thread only.
#pragma once

#include <cstdint>

#include "select/chara_select.h"

namespace selection {

// Marks the side's request in its input (kSelKeyConfig; the keyboard's also
// in `extra`).
void SelectSettingWindow_ReadRequest(int32_t side, CharaSelectInput* in);
// Opens the window for the first side whose input asks (true when one
// opened), its page on the keys or pad rows of `sysdata`.
bool SelectSettingWindow_Step(const CharaSelectInput inputs[2], save::sysdata::SysSaveData& sysdata);
bool SelectSettingWindow_IsOpen();
void SelectSettingWindow_Draw();
void SelectSettingWindow_Close();

}  // namespace selection

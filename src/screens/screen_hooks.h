// What the screens of this folder read from subsystems built elsewhere. Each
// reader may be null; the screens then take the answer given here. Tests set
// them to what they need.
#pragma once

#include <cstdint>

struct ScreenHooks {
  // The system settings' second keyboard player switch (off).
  bool (*second_keyboard_player)() = nullptr;
  // The button-glyph choice: 1 = PlayStation-style pictures (the system
  // options' glyph style).
  int32_t (*button_glyph_set)() = nullptr;
  // Whether the system window pictures are loaded; the join check shows its
  // dialog only then (the system window set's own flag).
  bool (*system_windows_loaded)() = nullptr;
  // The battle's flag that puts a side without its own pad on pad 0 (off).
  bool (*battle_uses_pad0)() = nullptr;
  // Online play: the join check then takes no input-lock level (off).
  bool (*online_play)() = nullptr;
};
ScreenHooks& GetScreenHooks();

bool HookSecondKeyboardPlayer();
int32_t HookButtonGlyphSet();
bool HookSystemWindowsLoaded();
bool HookBattleUsesPad0();
bool HookOnlinePlay();

/*
 * Keeps one shared table of optional function pointers; each Hook function calls its pointer, or
 * supplies the default answer when it is null.
 */
#include "screens/screen_hooks.h"

#include "scene/sys_window.h"

ScreenHooks& GetScreenHooks() {
  static ScreenHooks hooks;
  return hooks;
}

bool HookSecondKeyboardPlayer() {
  const ScreenHooks& h = GetScreenHooks();
  return h.second_keyboard_player != nullptr && h.second_keyboard_player();
}
// The pointer is tested on each call, so a hook set or cleared later takes effect at the next
// read.
int32_t HookButtonGlyphSet() {
  const ScreenHooks& h = GetScreenHooks();
  return h.button_glyph_set != nullptr ? h.button_glyph_set() : GetGlyphStyleOption();
}
bool HookSystemWindowsLoaded() {
  const ScreenHooks& h = GetScreenHooks();
  return h.system_windows_loaded != nullptr ? h.system_windows_loaded() : GetSysWindowSheets().loaded != 0;
}
bool HookBattleUsesPad0() {
  const ScreenHooks& h = GetScreenHooks();
  return h.battle_uses_pad0 != nullptr && h.battle_uses_pad0();
}
bool HookOnlinePlay() {
  const ScreenHooks& h = GetScreenHooks();
  return h.online_play != nullptr && h.online_play();
}

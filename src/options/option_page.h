// Public header of src/options (namespace options): the options screen's
// pages as other screens open them over themselves (the main menu opens the
// versus battle settings, pages 10, 11 and 12, before a versus mode).
//
// The pages are not built yet: this is their plain implementation. A page
// says so once and finishes at once as accepted, so the mode behind it
// starts with the settings it already has. The arcade rules page (13) is
// the one exception: it keeps two items, start (accepts) and the profile
// view (asks its host for the character's story episodes through
// ProfileViewRequest and stays open); cancel backs out. The owner calls
// Init, then Update, ApplySettings and Draw every frame until IsFinished,
// then Release. Game thread only.
#pragma once

#include <cstdint>

namespace options {

inline constexpr int32_t kOptionPageArcade = 13;

// Set to 1 by the arcade page's profile item; its host shows the profile
// view and clears it.
extern uint8_t ProfileViewRequest;

struct COptionCS {
  static void Init(int32_t page, int32_t value);
  static void Update();
  static void ApplySettings();
  static void Draw();
  static bool IsFinished();
  // Whether the page was left by accepting it (else by backing out).
  static bool IsAccepted();
  static int32_t Page();
  static void Release();
  // The plain arcade page's item (0 start, 1 profile view).
  static int32_t Cursor();
};

}  // namespace options

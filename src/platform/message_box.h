// Public header of src/platform (namespace vrk).
// Message boxes with one OK button. The text always goes to stderr as well,
// so headless runs and their tests see it; a dialog appears only when there
// is a display.
#pragma once

namespace vrk {

// Blocks until the player presses OK (no wait when headless). owned: place
// the box over the game window when one exists.
void ShowMessageBox(const char* text, const char* caption, bool owned = false);

}  // namespace vrk

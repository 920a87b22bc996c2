// Public header of src/battle_view (namespace battle_view).
// What the battle's mode flow shows over a battle: the demonstration logo
// over an attract demo, the training displays' guide line (the notice that
// asks for a button on a second pad), and the pause menu's window. They
// only read the modes' state. Game thread only.
#pragma once

#include <cstdint>

namespace battle_view {

// The logo sheet's quad: source (0, 0, 512, 256) at (384, 180), priority
// 1014, drawn with blend mode 2; nothing without a loaded logo.
void DrawDemoLogo();
// The training displays unless hidden; while the dummy-pad notice is up,
// system text 53 at y 600 (x 32 with the player on side 1, else right-
// aligned to 1248) over a dark box 8 pixels wider and 32 high.
void Training_DrawDisplays();
// Where the guide line goes for a text of `width` pixels: its x.
int32_t TrainingGuideTextX(int32_t player_side, int32_t width);
// The open pause menu's window: its items (the disabled ones dimmed, the
// cursor's marked) in a choice window at the menu's fade.
void BtlResult_DrawChoiceWindow();
// The label an item of the pause menu shows.
const char* PauseItemLabel(const char* key);

}  // namespace battle_view

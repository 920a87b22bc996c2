// Public header of src/app (namespace app): the customisation menus that
// are not built yet, as plain menus of the customisation scene.
//
// The title picker and the menu character picker each say they are not built
// and go back to the menu that opened them on decide or cancel. The custom
// colour editor (kind 11) stands in as the colour edit of the first
// fighter's first custom colour (colour 42) over the palette preview: up
// and down choose a part, left and right step its colour (0 to 21), the
// preview points from the row to where the part shows and the swatches take
// the edited colours; decide keeps the row in the player's profile (saved
// with the next save), cancel puts it back; either goes back to the top
// menu.
#pragma once

namespace app {

// Hands the plain menus to the customisation scene.
void InstallCustomizeMenuStandIns();

}  // namespace app

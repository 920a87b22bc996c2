// Public header of src/app (namespace app): the customisation scene's
// stand-in while the customisation screens (the player card, the colour
// menus' own layout) are not built.
//
// The stand-in is scene 45: it says the customisation is not built and
// offers the custom colour editor of the first fighter's first custom
// colour (colour 42) over the colour edit preview: up and down choose a
// part, left and right step its colour (0 to 21), the preview points from
// the chosen row to where the part shows and the swatches take the edited
// colours; decide keeps the row in the player's profile (saved with the
// next save) and cancel leaves it as it was; either goes back to the main
// menu. The preview's loader runs only while the screen shows.
#pragma once

namespace app {

// Registers the stand-in for scene 45 unless a scene is there already.
void InstallCustomizeStandIn();

}  // namespace app

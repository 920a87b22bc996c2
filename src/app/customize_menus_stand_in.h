// Public header of src/app (namespace app): the customisation menus that
// are not built yet, as plain menus of the customisation scene.
//
// The title picker says it is not built and goes back to the card
// information menu on decide or cancel.
#pragma once

namespace app {

// Hands the plain menus to the customisation scene.
void InstallCustomizeMenuStandIns();

}  // namespace app

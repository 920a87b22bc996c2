// Public header of src/app (namespace app): the customisation menus that
// are not built yet, as plain menus of the customisation scene.
//
// The title picker and the menu character picker each say they are not
// built and go back to the menu that opened them on decide or cancel.
#pragma once

namespace app {

// Hands the plain menus to the customisation scene.
void InstallCustomizeMenuStandIns();

}  // namespace app

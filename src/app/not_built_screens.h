// Public header of src/app (namespace app): the "not built yet" screens the
// shell registers for the scenes the menus lead to that have no scene of
// their own yet (scene/not_built_screen.h). Each goes as its scene lands.
#pragma once

namespace app {

// Registers a not-built screen for each such scene number that is still
// free; called after every subsystem registered its scenes.
void InstallNotBuiltScreens();

}  // namespace app

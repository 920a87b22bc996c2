// Public header of src/app (namespace app): the player plates the screens
// below the plates' layer show, drawn through hosts the shell hands them.
#pragma once

namespace app {

// The arcade menu's plate of the active player, and the whole card an
// online battle's result shows of each side; with them the arcade menu's
// reset of the training settings for a timed training.
void InstallPlateHosts();

}  // namespace app

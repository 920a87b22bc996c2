// Public header of src/app (namespace app).
// The keeper of this machine's counters and awards the shell hands the
// battle at start-up: the battle holds their changes back in its own queue
// (the state image's achievement queue) while a network session or a replay
// recording runs. The other blocks kept above the battle are written by the
// battle's hosts (the display's by its presenter).
#pragma once

namespace app {

void InstallBattleActivityKeeper();

}  // namespace app

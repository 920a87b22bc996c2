// Public header of src/app (namespace app): the replay menu's stand-in
// while that menu (its list, filters, protection and deletion) is not
// built, and the keeping of a --battle run's finished match (a match the
// menus start is kept from the replay-save menu after it).
//
// The stand-in is scene 46: it says the replay menu is not built, reads the
// replay store and lists the stored replays newest first (the players'
// characters, the date, the winner); up and down choose, decide plays the
// chosen one (the battle preparation loads its fighters and the battle
// plays it back), cancel goes back to the main menu. A store that cannot be
// read, or a replay that is refused, is said on the screen and on stderr,
// naming the file; the store is only read here.
#pragma once

namespace app {

// Registers the stand-in for scene 46 unless a scene is there already.
void InstallReplayMenuStandIn();

// Once per frame after the scenes: the recorded match of a --battle run
// that has just ended is kept in the replay store without questions
// (refusals are told on stderr; the store is never written over when it
// cannot be read whole).
void KeepFinishedReplay();

}  // namespace app

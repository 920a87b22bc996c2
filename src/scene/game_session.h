// Public header of src/scene (namespace scene).
// The game's session record: what the flow between the screens remembers
// from one scene to the next (the mode flow, the selection records, the
// remembered picks, the profile in use).
//
// One record for the run, made by the shell and handed to the scenes that
// read or write it through their SceneContext (scene_context.h). A scene
// keeps its own per-visit state in its object; only what outlives the visit
// and is read by another scene belongs here. It is plain data, so a test
// makes its own and a fresh run starts from a value. Each part is named
// after the folder that writes it. Game thread only.
#pragma once

#include <cstdint>

namespace scene {

// The menus' words (src/menus).
struct MenusSession {
  // The local pad that made the main menu's last choice, -1 when none is
  // known: the modes it starts (the replay menu, the training shortcut)
  // answer to it.
  int32_t active_pad = -1;
  // Set when the main menu started a mode that goes through the character
  // select.
  int32_t chara_select_flag = 0;
  // The main menu's cursor code, kept between visits: a row, or 100 times
  // the row plus the entry in a sub-menu (the menu reopens on the row).
  int32_t cursor = 0;
};

struct GameSession {
  MenusSession menus;
};

}  // namespace scene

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

#include <array>
#include <cstdint>
#include <string>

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

// The single-player menu's words (src/menus): where it reopens, what it
// hands to the light character select and to the episode start, and
// whether the game that runs came from its lessons.
struct SingleMenuMemoryRecord {
  int32_t side = 0;
  int32_t mode_cursor = -1;
  std::array<int32_t, 4> screen_cursor{};  // character, row class, two words
  int32_t episode_origin = 0;
  int32_t colour = 0;
  int32_t episode_row = 0;
  int32_t character = 0;
  int32_t episode_scroll = 0;
  int32_t controller = 0;
};
// What the light character select (src/select) takes over from the menu
// when it starts a mode: read on the select's entry, which clears
// `pending`.
struct SingleMenuLightSelectRequest {
  int32_t pending = 0;
  int32_t side = 0;
  int32_t chara = -1;
  int32_t colour = 0;
  int32_t controller = 0;
  int32_t kind = 0;  // 0..3 single-play kinds, 4 the lessons
};
// The episode a decide on the episode list chose for the episode start:
// its talk script and the value the talk reads.
struct SingleEpisodeStart {
  std::string script;
  int32_t chara = -1;
  int32_t value = 0;
};
struct SingleMenuSession {
  SingleMenuMemoryRecord memory;
  // 1 while a game started from the lessons mode runs.
  uint8_t lessons_flag = 0;
  SingleMenuLightSelectRequest light_select;
  SingleEpisodeStart episode;
};

// The replay screens' words (src/replay): the replay viewer's word on a
// file it could not play, which the replay menu opens as a notice the next
// time it has read the store, then clears.
struct ReplaySession {
  std::string pending_notice;
};

struct GameSession {
  MenusSession menus;
  SingleMenuSession single;
  ReplaySession replay;
};

}  // namespace scene

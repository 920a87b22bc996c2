// Public header of src/replay (namespace replay): the replay viewer (scene
// 23), opened from the replay menu, where the player picks a replay file
// from "./Replay" below the save folder with the file browser
// (replay/replay_file_browser.h) and plays it. The screen fades in and out
// over 16 frames; a chosen file is read whole and checked (a file that does
// not load is named on stderr) and played through the VS screen like a
// stored replay; leaving without a choice, or a file that does not load,
// goes back to the replay menu. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "replay/replay_menu.h"
#include "scene/scene_step.h"

namespace replay {

// Scene 23, built with the replay menu's host (the playback set-up and the
// character names), which must outlive it; the shell registers it.
// A file it could not play leaves its word in `session` for the replay
// menu.
std::unique_ptr<scene::InputScene> MakeReplayViewerScene(ReplayMenuHost& host, scene::ReplaySession& session);

// The frame's input from the four pads, each read by itself: the direction
// of the first pad that pushes one (2, 8, 4 or 6; 0 none), and the button:
// 2 when the first pad pushing cancel or decide pushes cancel, 1 decide, 0
// none.
void ReplayViewer_ReadPads(int32_t* direction, int32_t* button);

}  // namespace replay

// src/menus (namespace menus): what the title does when it is shown again
// after a game: the version label in its corner, the game settings brought
// back to their title state, and the release of what the last game left
// loaded. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene_step.h"

namespace menus {

// The game's version, shown on the title.
struct GameVersion {
  int32_t major = 1;
  int32_t minor = 0;
  int32_t patch = 0;
};
const GameVersion& CurrentGameVersion();
// "major.minor.patch".
std::string GameVersionText(const GameVersion& version);

// One cell of the version label: where it goes and which 16 x 16 (or, for
// the badge, 32 x 32) cell of the label sheet it shows.
struct VersionLabelCell {
  int32_t x = 0, y = 0;
  int32_t u = 0, v = 0, w = 0, h = 0;
};
// The label's cells for `text`, badge and leading dot first; empty when the
// text takes no room. The label ends at x 1248.
std::vector<VersionLabelCell> TitleVersionLabel_Layout(const std::string& text);
inline constexpr int32_t kVersionLabelRight = 1248;
inline constexpr int32_t kVersionLabelY = 655;
inline constexpr int32_t kVersionLabelPriority = 22;
// The label sheet's game path (the texture loader adds the extension).
inline constexpr const char* kVersionLabelSheet = "grpdat/Title/title_version";

// Draws the current version's label (linear filtering for the call).
void TitleVersionLabel_Draw();
// Loads and frees the label sheet (the title does it on entry and finalise).
void TitleVersionLabel_Load();
void TitleVersionLabel_Release();

// The pause request and counter cleared, name entries left in state 3
// moved on, credit lines idle with display mode 2 and no player flagged,
// the music volume from the options.
void TitleReturn_ResetSettings();

// What the title's teardown reaches above the menus (the shell hands it to
// the title scene at construction): each call in its place of
// TitleReturn_TearDown's order.
class TitleReturnHost {
 public:
  virtual ~TitleReturnHost() = default;
  // The open save records written (the rankings, the character results and
  // the settings), so that what the last game changed is on disk before
  // anything of it is let go.
  virtual void CloseSaveStores() = 0;
  // Every fighter's data set and script, its portraits and player records.
  virtual void ReleaseFighters() = 0;
  // The stage: its animations, part data and model with its textures.
  virtual void ReleaseStage() = 0;
  // The running talk and the colour it left over the screen.
  virtual void ReleaseTalk() = 0;
  virtual void ReleaseCharaSelect() = 0;
  virtual void StopVoiceLoader() = 0;
  // Where the title goes first when it chooses its next scene: a network
  // hand-over due (a training battle that faded out for the match found
  // while it ran leads to that match); Stay when none is.
  virtual scene::SceneChange NetworkHandOver() = 0;
};

// What the title's first frame tears down of the scene before it, in this
// order, so that nothing the last game loaded outlives it and nothing is
// used after it went: the battle cleared for a new match (both sides'
// records too: every mode names its own fighters) and the continue voice
// stopped; then the save records written, the fighters, the cut-in pictures, the stage, the fighters'
// sound banks, the win demo (the music kept when `keep_music`, the
// tutorial's way back), the talk, the character select and the voice
// loader; last the replay recorder reset, the battle's start parameters
// rebuilt from the settings and the pause state brought up to date.
void TitleReturn_TearDown(TitleReturnHost& host, bool keep_music);

}  // namespace menus

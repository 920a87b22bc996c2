// Public header of src/replay (namespace replay): the HUD of a replay that
// plays back, run by the battle step each frame (its update) and each drawn
// frame (its drawing).
//
// While a replay plays, the seek bar shows where the playback is among the
// replay's rounds: it stays for 60 frames after it is shown and is kept up
// every frame of a fast seek. Outside playback the HUD neither counts nor
// draws. The playback keys (pause, frame step, jumps, rounds), the button
// guide and the input display join it with the replay player. Game thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {
class CBMFont;
}

namespace replay {

// Frames the seek bar stays once shown.
inline constexpr int32_t kReplayHudShowFrames = 60;

// Per frame during battles: in playback the seek bar's display timer counts
// down, and is set to its full time while a fast seek runs.
void ReplayHud_Update();
// Per drawn frame: in playback, the seek bar while its timer runs and the
// replay has rounds, with its position's time at the end of the fill in
// `font` (no text without one).
void ReplayHud_Draw(gfx::CBMFont* font = nullptr);
// The seek bar's time of a position in frames: "%02d:%02d", minutes and
// seconds.
std::string ReplayHud_PositionText(int32_t frames);
// Shows the seek bar for kReplayHudShowFrames frames; hides it.
void ReplayHud_ShowTimer();
void ReplayHud_HideTimer();
int32_t ReplayHud_Timer();

// Where the playback is: each round's length (the longest of its four input
// streams), the frames before the playing round plus the frames it has
// played, and the total.
struct ReplaySeekBar {
  std::vector<int32_t> round_lengths;
  int32_t position = 0;
  int32_t total = 0;
};
ReplaySeekBar ReplayHud_SeekBar();

}  // namespace replay

// Public header of src/replay (namespace replay): the HUD of a replay that
// plays back, run by the battle step each frame (its update) and each drawn
// frame (its drawing).
//
// While a replay plays, the seek bar shows where the playback is among the
// replay's rounds: it stays for 60 frames after it is shown and is kept up
// every frame of a fast seek or a skip forward. The HUD's update reads the
// playback keys (pause, frame step, going back, skipping forward: the seek
// control of battle/replay_seek.h acts on them). Outside playback the HUD
// neither counts, reads nor draws. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {
class CBMFont;
}

namespace replay {

// The playback keys, read from every pad each frame: decide pauses and
// resumes; while paused, left goes back 300 frames (to the start of the
// paused frame's 300 first), cancel steps one frame (held, again after 20
// frames and then every third) and right skips up to 300 frames forward and
// pauses there; while running, left, cancel and right pause. Each shows the
// seek bar. (ReplayHud_Update reads the pads and calls this.)
void ReplayHud_TakeKeys(bool decide, bool cancel_held, uint8_t pushed_dir);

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

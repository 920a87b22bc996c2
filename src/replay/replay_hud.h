// Public header of src/replay (namespace replay): the HUD of a replay that
// plays back, run by the battle step each frame (its update) and each drawn
// frame (its drawing).
//
// While a replay plays, the seek bar shows where the playback is among the
// replay's rounds: it stays for 60 frames after it is shown and is kept up
// every frame of a fast seek or a skip forward. The HUD's update reads the
// playback keys (pause, frame step, going back, skipping forward, slow and
// fast, rounds: the seek control of battle/replay_seek.h acts on them) and
// the toggles of the input display and the button guide, which it draws.
// Outside playback the HUD neither counts, reads nor draws. Game thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace battle {
class BattleView;
}
namespace gfx {
class CBMFont;
}

namespace replay {

// All of a frame's playback keys, as pushed (cancel as held, for its
// repeat). The square face button shows or hides the input display, the
// triangle the button guide (each remembered for the next playback); L1
// switches half speed, R1 fast playback; L2 goes to the round before (in
// the first round: this round again), R2 to the next one.
struct ReplayHudKeys {
  bool decide = false;
  bool cancel_held = false;
  uint8_t dir = 0;
  bool slow = false;
  bool fast = false;
  bool prev_round = false;
  bool next_round = false;
  bool input_display = false;
  bool guide = false;
};
// The button guide's two lines (glyph tags and the system texts): the
// toggles, then the playback keys as they act now (pause or play, slow or
// normal speed, fast or normal speed, the next round only while there is
// one).
std::string ReplayHud_GuideToggles();
std::string ReplayHud_GuideKeys(const battle::BattleView& view);

// While a side is taken over (battle/replay_seek.h), the HUD draws its
// panel instead of the bar, the guide and the input display: the notice
// and the countdown's bar while the picture stands, then the notice that
// the side is the player's (or that the recording plays, in the plus
// mode) at the bottom right.
std::string ReplayHud_AssistText();
void ReplayHud_DrawAssistPanel(gfx::CBMFont* font);

// The input display's rows of a side: the replay's input around where the
// playback reads, newest first ("6 A 12": direction, buttons, frames).
std::vector<std::string> ReplayHud_InputRows(const battle::BattleView& view, int32_t side, int32_t max_rows);

// Frames the seek bar stays once shown.
inline constexpr int32_t kReplayHudShowFrames = 60;

// The HUD's own state: the seek bar's display timer, the two toggles
// (remembered from one playback to the next, so the shell keeps one HUD for
// the run and hands it to the battle's drawing and to the pause menu's
// host) and the held cancel's repeat count.
class ReplayHud {
 public:
  // Per frame during battles (the battle `view` shows): in playback the
  // seek bar's display timer counts down, and is set to its full time
  // while a fast seek runs; the keys are read from every pad.
  void Update(const battle::BattleView& view);
  // Per drawn frame: in playback, the seek bar while its timer runs and the
  // replay has rounds, with its position's time at the end of the fill in
  // `font` (no text without one).
  void Draw(const battle::BattleView& view, gfx::CBMFont* font = nullptr) const;

  // The playback keys: decide pauses and resumes; while paused, left goes
  // back 300 frames (to the start of the paused frame's 300 first), cancel
  // steps one frame (held, again after 20 frames and then every third) and
  // right skips up to 300 frames forward and pauses there; while running,
  // left, cancel and right pause. Each shows the seek bar.
  void TakeKeys(bool decide, bool cancel_held, uint8_t pushed_dir);
  // All of a frame's keys; the rounds they go to are those of the replay
  // the battle `view` shows plays.
  void TakeKeys(const battle::BattleView& view, const ReplayHudKeys& keys);

  bool InputDisplayShown() const { return input_display_; }
  bool GuideShown() const { return guide_; }
  void SetShown(bool input_display, bool guide) {
    input_display_ = input_display;
    guide_ = guide;
  }
  // Shows the seek bar for kReplayHudShowFrames frames; hides it.
  void ShowTimer() { timer_ = kReplayHudShowFrames; }
  void HideTimer() { timer_ = 0; }
  int32_t Timer() const { return timer_; }

 private:
  void DrawGuideAndInputs(const battle::BattleView& view, gfx::CBMFont* font) const;

  int32_t timer_ = 0;
  bool input_display_ = false;
  bool guide_ = true;
  // Cancel held: frames held, and the frames since its last repeat.
  int32_t cancel_held_ = 0;
  int32_t cancel_since_ = 0;
};

// The seek bar's time of a position in frames: "%02d:%02d", minutes and
// seconds.
std::string ReplayHud_PositionText(int32_t frames);

// Where the playback is: each round's length (the longest of its four input
// streams), the frames before the playing round plus the frames it has
// played, and the total.
struct ReplaySeekBar {
  std::vector<int32_t> round_lengths;
  int32_t position = 0;
  int32_t total = 0;
};
ReplaySeekBar ReplayHud_SeekBar(const battle::BattleView& view);

}  // namespace replay

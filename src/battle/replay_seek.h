// Public header of src/battle (namespace battle).
// A replay's round restart as the battle serves it. While a recorded battle
// plays back, the battle keeps the state it had on the first frame it
// stepped of the playing round (its restart point); the state image
// carries the read positions of the replay's input streams with it. When
// the replay player asks for the round again, the battle scene puts that
// state back before its next step, so the round plays out exactly as
// recorded once more.
//
// Outside replay playback nothing is kept and nothing is restarted: a
// normal battle pays nothing for this. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace battle {

// A kept frame of a played-back replay: the battle state image before the
// frame's step, and which frame of the playback that is.
struct ReplaySnapshot {
  int32_t frame = -1;
  std::vector<uint8_t> image;
};

// The playback's seek control: where the playback is, what the player asked
// for, and the frames it keeps to go back to. It belongs to the playback,
// not to the battle's simulation: no part of it is in the state image, and
// a next round (the battle creating itself again) keeps it.
// A player taking over a side of the replay (the pause menu's take-over):
// the battle goes back to where it was taken, stands there for a 60-frame
// countdown, then plays on from there with that side on the player's pad
// (recorded into the assist's input log) and the other on the replay. In
// the plus mode the recording plays on its side while the player takes the
// other. The frame it was taken on is kept whole, so a retry, the plus
// mode and the end all start from it; the end plays the replay on from it.
struct BtlReplayAssist {
  uint8_t active = 0;
  uint8_t plus = 0;
  // The side taken over (the one recorded).
  int32_t side = 0;
  // Frames of the countdown still to stand (0: none running).
  int32_t countdown = 0;
  // The assist ended: the next frame puts the taken frame back.
  uint8_t end_due = 0;
  ReplaySnapshot restart;
};

struct BtlReplaySeekControl {
  // Frames the playback has run since it started (a frame run again from a
  // kept frame does not count).
  int32_t position = 0;
  // 0 running, 100 paused.
  int32_t state = 0;
  // This frame runs a kept frame again (the paused frame).
  uint8_t rerun = 0;
  // Asked for by the keys, acted on by the next frame.
  uint8_t pause_request = 0;
  uint8_t resume_request = 0;
  uint8_t step_request = 0;
  int32_t seek_steps = 0;
  // After a frame step, the next frame's state becomes the paused frame.
  uint8_t pending_copy = 0;
  // A pause that a round's start moved on from a kept frame: the frame it
  // was on, where going back starts from (-1: none).
  int32_t bounced_from = -1;
  // A skip forward runs, and the frames it has run.
  uint8_t skip_forward = 0;
  int32_t skip_count = 0;
  // A frame every kReplaySnapshotEvery frames, in frame order, and their
  // bytes.
  std::vector<ReplaySnapshot> snapshots;
  size_t snapshot_bytes = 0;
  // The paused frame.
  ReplaySnapshot current;
  // Half speed: every second shown frame runs the frame before again (its
  // state kept in `slow_prev`); `slow_gauge` gains 5 a frame and holds the
  // frame each time it passes 9. Fast: the playback steps kReplayFastSteps
  // frames for each shown one. Never both.
  uint8_t slow = 0;
  uint8_t fast = 0;
  int32_t slow_gauge = 0;
  ReplaySnapshot slow_prev;
  // The frame just shown was a held slow frame: its step ran the kept
  // frame again, so the battle stands one frame further than the count.
  uint8_t slow_held = 0;
  int32_t fast_steps = 0;
  BtlReplayAssist assist;
};

inline constexpr int32_t kReplaySnapshotEvery = 300;
// The take-over's countdown before the player's side moves.
inline constexpr int32_t kReplayAssistCountdown = 60;
// A fast playback steps this many frames per shown frame (the last shows).
inline constexpr int32_t kReplayFastSteps = 4;
// A skip forward runs at most this many frames within one shown frame.
inline constexpr int32_t kReplaySkipFrames = 300;
// The bytes the kept frames of one playback may take: each is a whole state
// image, so a very long replay stops keeping frames once they reach this;
// a jump further on then lands on the latest frame kept before it.
inline constexpr size_t kReplaySnapshotBytesLimit = size_t{256} << 20;

struct BtlReplayRestartPoint {
  // The battle state image (empty: none kept).
  std::vector<uint8_t> image;
  // The replay round it belongs to (-1: none).
  int32_t round = -1;
};

// Run with the state slots before each step: in replay playback and while
// the scene entry code is 0, keeps the state as the playing round's restart
// point unless that round has one. A seek hold that the battle's start
// raised ends on the pass after the point was kept.
void ReplaySeek_SaveSnapshot();
// A replay plays back fast or with seeks asked for: the battle's start then
// raises the seek hold (BtlState().BtlHoldWords.replay_seek).
bool ReplaySeek_FastOrSeeking();
// The replay player asks for the playing round to start again
// (BtlState().BtlReplaySeek.restart_pending).
void ReplaySeek_RequestRoundRestart();
// Run by the battle scene before the frame's steps: when the scene entry
// code is 0, a replay plays back, the round it plays exists and a restart
// was asked for, clears the request and the pending seeks, then loads the
// round's restart point (sound effects stopped first). Returns whether the
// battle went back; a round without its point keeps playing.
bool ReplaySeek_ApplyPendingRestart();
// Forgets the restart point (the battle's reset).
void ReplaySeek_ClearSnapshot();
// The battle's creation: no seek running or asked for, the replay's frame
// 0, no restart asked for and no restart point kept (the playback kind
// stays: the playback's set-up chose it).
void ReplaySeek_Reset();

// ---- seeking -------------------------------------------------------------------
//
// A battle cannot run backwards, so going back in a replay is putting back a
// kept state image: the playback keeps the state every 300 frames, and the
// paused frame is run again from its own kept state every shown frame, so
// that it shows exactly as it played. The battle scene calls the two frame
// hooks around each of its steps; the replay HUD's keys ask for the rest.
// Outside replay playback all of this does nothing.

// Before the frame's step: keeps the 300-frame snapshot, and acts on what
// was asked (pause, resume, a frame step, a jump back or forward, the start
// of a skip forward), putting back the kept state the frame runs from. A
// frame on which the battle sets itself up (a next round) keeps and loads
// nothing: there is no state to hold there, so a pause moves on to the
// round's first frame (and going back from it starts before the frame the
// pause was on).
void ReplaySeek_BeginFrame();
// After the frame's step: counts the frame (unless it ran a kept frame
// again or the battle was held) and, during a skip forward, returns true
// when the battle is to step once more within this shown frame. A skip
// ends, paused, after kReplaySkipFrames frames, a round's end or the
// match's.
bool ReplaySeek_EndStep();
// The playback's frame of the state shown now: the frames run, or for a
// frame run again, the frame after the kept one.
int32_t ReplaySeek_ShownFrame();
// The keys: pause (when running), resume (when paused), one frame on (when
// paused), `steps` kept frames back (when paused; each goes to the latest
// frame kept before the one paused on: the start of its 300 frames, or of
// the 300 before when it is on their first), a skip forward (when paused;
// the playback pauses when it runs).
void ReplaySeek_RequestPause();
bool ReplaySeek_Resume();
void ReplaySeek_RequestFrameStep();
void ReplaySeek_RequestJump(int32_t steps);
void ReplaySeek_RequestSkipForward();
bool ReplaySeek_IsPaused();
bool ReplaySeek_IsSkipping();
// Half speed and fast playback, each switched on and off by its key and
// switching the other off.
void ReplaySeek_ToggleSlow();
void ReplaySeek_ToggleFast();
bool ReplaySeek_IsSlow();
bool ReplaySeek_IsFast();
// ---- taking a side over ---------------------------------------------------------
//
// The pause menu's decisions, each acted on from the next frame. Start
// keeps the frame now as the restart point and takes `side` over; retry
// stands at the restart point again and records afresh (a round that ends
// while a side is taken over does the same); the plus mode plays the
// recording back on its side and gives the player the other; its end goes
// back to recording; the end plays the replay on from the restart point,
// both sides as they were. While a side is taken over the playback keeps
// no 300-frame states (the battle is not the replay's) and its keys rest.
// Starting outside playback, or twice, does nothing; so do the others
// without a take-over.
void ReplayAssist_Start(int32_t side);
void ReplayAssist_Retry();
void ReplayAssist_StartPlus();
void ReplayAssist_EndPlus();
void ReplayAssist_End();
bool ReplayAssist_IsActive();
bool ReplayAssist_IsPlus();
// Frames of the countdown left (0 when none runs).
int32_t ReplayAssist_CountdownLeft();

// A new playback (the battle's creation for a new match, the battle's
// end): nothing kept, frame 0, running.
void ReplaySeek_ResetControl();

}  // namespace battle

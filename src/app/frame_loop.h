// Public header of src/app (namespace app).
// The game thread and its 60 Hz frame: GameThreadProc runs RunGameFrame
// under the frame lock until a frame returns 0 or the UI thread asks it to
// stop. FramePace waits on the performance counter to each frame boundary
// and produces the frame-rate value once a second.
#pragma once

#include "app/key_script.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle/base/runner_input.h"
#include "core/perf_timer.h"

namespace app {

// Frame period: 1/60 s as the float 0x3C888889.
inline constexpr float kFramePeriod = 0.016666668f;

struct FrameRecord {
  int32_t frame_counter = 0;
  int32_t KeepRunning = 1;
  int32_t present_result = 1;
  float frame_period = kFramePeriod;
  int32_t test_flag_before = 0;
  int32_t test_flag_after = 0;
};

struct PacingState {
  core::CPerfTimer stopwatch;
  float carry = 0.0f;
  float second_accumulator = 0.0f;
  int32_t frames_this_second = 0;
  int32_t frame_rate = 0;
  int32_t title_refresh = 1;
};

FrameRecord& GameFrame();
PacingState& FramePacing();
// Puts the frame record and the pacing state back to their first values.
void ResetFrameRecord();

// The thread function of the game thread; returns 0.
uint32_t GameThreadProc(void* parameter);
int RunGameFrame();
int UpdateInputDevices(int update_input);
int FramePace(float period);

// Accessors the other subsystems use.
void SetSleepValue(int ms);
int GetSleepValue();
void SetSlowDownCountdown(int frames);
void CopyTestFlagBeforeDispatch();
void CopyTestFlagAfterDispatch();
bool TestFlagWentClear();   // set before dispatch, clear after
bool TestFlagsBothClear();
int GetFrameRate();
// What the game thread's last run of frames cost: how many frames and their
// seconds of wall time (a battle run's battle frames, from the first), and
// the draw calls the device made in the whole run (none in a --no-draw
// run). Read it once the game thread has ended.
struct RunCost {
  int64_t frames = 0;
  double seconds = 0.0;
  uint64_t draw_calls = 0;
};
RunCost LastRunCost();
// Every frame-rate value so far (the last 3,600), oldest first; for reports
// at exit. Read it only while the game thread is not running.
std::vector<int> FrameRateHistory();
void SetWindowTitleRequest();

// Frame-rate samples kept for match reports.
void RecordFrameRateSample();
void SummarizeFrameRateSamples();
int GetFrameRateMinimum();
int GetFrameRateAverage();
int8_t FrameRateSampleAt(int index);
int FrameRateSampleWriteIndex();

// Our own: a run ends after this many frames (0: no limit).
void SetFrameLimit(int64_t frames);
// Our own scripted events of a run (--close-at, --print-screen-at), each
// after the game frame with that number, the way the player would act: the
// window is asked to close (the whole close path runs, from the window's
// close message to the last teardown step), or Print Screen is pressed (a
// numbered picture of the next frame). 0 and an empty list: none.
void SetFrameEvents(int64_t close_at, const std::vector<int64_t>& print_screen_at);
// Our own: the pads of a scripted menu run (--pads), an input file's runs
// with marks between them that the run acts on when the script comes to
// them (each on a line of its own):
//   ? TEXT   the pads let go until the scene log writes a line that holds
//            TEXT (from the frame the script came to the mark); the rest of
//            the script comes that much later. What a menu shows at a time
//            of its own (a menu over a screen that lasts as long as its
//            loads) is reached so.
//   @ N      the pads let go until the game's frame N (none when it is
//            past): a script that waited comes back to its own frames.
//   !        a numbered picture of the frame, as Print Screen gives.
//   > TEXT   the script goes on from here as soon as the scene log writes
//            a line that holds TEXT (from the frame the mark before it was
//            passed), whatever of the runs before it is left unplayed; one
//            that comes to it first goes on as if it were not there. Pads
//            that must go on until a flow of its own times is over (a set
//            of matches whose searches wait at random) are cut so.
//   & TEXT   the pads let go until the other game's scene log (the
//            script's peer_log, --follow-scene-log) holds a line with TEXT
//            after the line the last such mark went on at (from its first
//            line for the first mark): two scripted games that meet in a
//            room keep pace with each other so, whatever the machine's
//            load does to their frames. A peer that never writes the line
//            holds the pads for the rest of the run.
//   $        the run ends here, after this frame, as --frames would end
//            it: a script whose waits hold it for as long as the service
//            takes ends when it is played, not at a frame count that must
//            allow for the slowest wait (--frames stays the upper bound).
struct MenuPadMark {
  enum Kind : int32_t { kWait = 0, kUntil = 1, kPicture = 2, kJump = 3, kPeerWait = 4, kEnd = 5 };
  Kind kind = kWait;
  int64_t at = 0;     // the script's frame it stands before
  int64_t frame = 0;  // kUntil's
  std::string text;   // kWait's, kJump's and kPeerWait's
};
struct MenuPadScript {
  battle::InputScript runs;
  std::vector<MenuPadMark> marks;
  // The other game's scene log its kPeerWait marks read (empty: none).
  std::string peer_log;
  // The whole text: false with the bad line ("line N: ...") and nothing
  // kept.
  bool Parse(std::string_view text, std::string* error);
  bool Load(const std::string& path, std::string* error);
  bool Empty() const { return runs.Length() == 0 && marks.empty(); }
  // A mark of it takes a picture.
  bool TakesPictures() const;
  // A mark of it waits on the other game's scene log.
  bool WaitsOnPeer() const;
  // The frames its runs play.
  int64_t Length() const { return runs.Length(); }
};
// Frame n of the game (from 0) plays the script's frame n less the frames
// its marks held the pads, before the frame reads its input; after the
// script both pads let go. Empty: none.
void SetPadScript(const MenuPadScript& script);
// The script's frame game frame `frame` plays (its marks there done), or -1
// while a mark holds the pads; the frame loop asks once a frame, in order.
int64_t PadScriptFrameOf(int64_t frame);
// True once the pad script came to its "$" mark: the run ends after the
// frame.
bool PadScriptEnded();
// Our own: the keyboard of a scripted run (--keys). Frame n of the script
// is the keyboard's state before frame n reads its input; while a script is
// set the window's own keyboard snapshot is skipped. Beside a pad script it
// plays on the pad script's frames: its frame n comes with the pads' frame
// n, and while a mark holds the pads every key is up. Empty: none.
void SetKeyScript(const KeyScript& script);
bool KeyScriptActive();
// The keyboard the key script gives game frame `frame`, once the pad
// script's frame for it was asked (PadScriptFrameOf); false without a key
// script.
bool KeyScriptKeysOf(int64_t frame, uint8_t keys[256]);
// A run that wants no picture (a headless check of checksums or of an online
// session) renders, composes and presents nothing, and queues nothing into
// a draw list: the frame's update runs as always, so the game is the same
// frame for frame.
void SetNoDraw(bool no_draw);
void SetDrawOnlyPictures(bool only);
// A headless battle run that keeps no time with anyone (no display, no peer)
// starts each frame as soon as the last one is done: the pacing wait spins
// on the clock, which would cost the run a CPU core for its whole length.
// The frames are the same frames; only their spacing in time changes.
void SetUnpaced(bool unpaced);
// A scripted headless start runs its start-up and boot sequence unpaced:
// its frames are the script's, not the clock's, so it reaches the title in
// its frames and no later; from the first scene after them it keeps time.
void SetUnpacedBoot(bool unpaced);

}  // namespace app

// Public header of src/app (namespace app).
// The process shell: start-up in its fixed order, the UI thread's message
// loop, and shutdown in reverse. main() parses our own switches and hands the
// rest of the command line (the game's own line) to GameMain.
#pragma once

#include "app/key_script.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/battle_runner.h"
#include "app/frame_loop.h"
#include "battle/base/runner_input.h"

namespace app {

struct LaunchOptions {
  std::string command_line;  // the game's own line, tokens joined by single blanks
  std::string data_root = ".";
  std::string save_root = ".";
  std::string runtime_dir;   // where the single-instance lock lives; empty: the default
  bool headless = false;
  bool no_draw = false;      // frames are simulated but never rendered (runs that want no picture)
  int64_t frames = 0;        // stop after this many frames; 0: run until quit
  // --online-battle-frames N: every online battle the network menu starts
  // ends at that battle frame if it is not over before, judged by the life
  // left (a scripted run's short match); 0: no limit.
  int32_t online_battle_frames = 0;
  // --online-battle-cpu: in every online battle the network menu starts,
  // the computer plays this machine's side (a scripted run's match that
  // is decided, not drawn).
  bool online_battle_cpu = false;
  // --online-battle-replays: every matchmaking battle the network menu
  // starts is kept as a replay once played out (the replay store and
  // ./Replay), as a room's result window keeps one.
  bool online_battle_replays = false;
  // Scripted player actions, after the game frame with that number: the
  // window is asked to close; Print Screen is pressed. 0 / empty: none.
  int64_t close_at_frame = 0;
  std::vector<int64_t> print_screen_frames;
  // --pads FILE: both players' pads through the menus, from the game's first
  // frame (an input file: player 1 on pad 0, player 2 on pad 1; A the
  // decide button, B cancel, C the pad's button 0, D its button 1, P start).
  std::string pads_path;
  MenuPadScript pad_script;
  // --keys FILE: the keyboard of the run, from the game's first frame
  // (app/key_script.h); the real keyboard is not read.
  std::string keys_path;
  KeyScript key_script;
  // --seed N: the game's random generators start from N instead of the
  // clock, so a scripted run repeats its random choices (a shaking talk, a
  // demonstration's fighters).
  bool seeded = false;
  uint64_t seed = 0;
  bool storefront_fail_init = false;
  bool storefront_fail_stats = false;
  // --server HOST:PORT: the online service to sign in to, over the settings
  // file's [Online] Server.
  std::string server_address;
  BattleRunOptions battle;   // --battle and its companions; checked by PrepareBattleRun
};

// Exit codes besides 0.
inline constexpr int kExitStartFailed = -1;  // a pack index missing, or the storefront failed
inline constexpr int kExitNoWindow = 1;      // window, device or game-thread start-up failed
inline constexpr int kExitAlreadyRunning = 6;  // another copy of the game runs; it was asked to come forward
inline constexpr int kExitWriteFailed = 7;     // a record the run writes (--checksums, --scene-log, stdout) lost lines
// A run ended by SIGINT or SIGTERM exits with 128 + the signal's number, as
// a shell reports a process the signal killed (130, 143).
inline constexpr int kExitSignalBase = 128;

// Whether the run keeps to the one-copy rule: the game does, windowed or
// headless; a battle runner's run (netplay and spectating too) is a tool
// that runs beside it and beside other battle runs.
bool TakesInstanceLock(const LaunchOptions& options);

int GameMain(const LaunchOptions& options);

bool LoadPackIndices();
int StartUpInit();
int InitGameSystemsEx();
int InitGameSystems();
int ShutdownGameSystems();
void StopGameThread();

struct CGameThread {
  // Starts the game thread; the frame lock already exists.
  static bool Initialize();
};

struct BattleVersion {
  int major = 0, minor = 0, patch = 0;
};
// The battle version from the text of its file: "123" gives 1.2.3.
BattleVersion ParseBattleVersion(const std::string& text);
BattleVersion GetBattleVersion();

}  // namespace app

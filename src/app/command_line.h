// Public header of src/app (namespace app).
// Our own switches of the game binary, read before anything starts. Every
// other argument is the game's own command line (joined with single blanks)
// for the process shell. A bad switch or battle run is refused here, so the
// binary exits with its message before a window opens or a file is written.
#pragma once

#include <cstdint>
#include <string>

#include "app/game_main.h"
#include "app/program_version.h"

namespace app {

struct CommandLine {
  LaunchOptions options;
  bool print_fps = false;
  bool trace_steps = false;
  // The battle's log lines on stderr as well (a normal run prints errors only).
  bool verbose = false;
  // --scene-log: where the run writes each scene change and battle (app/scene_log.h).
  std::string scene_log_path;
  // Set for --version and --help: what to print before exiting with 0.
  std::string print_and_exit;
  // Set when the run is refused: the message; the binary exits with
  // kExitBadRun.
  std::string error;
  // The battle run's frame limit PrepareBattleRun chose.
  int64_t battle_frames = 0;
};

// Reads argv[1..argc-1] over the defaults in *line->options, then checks a
// battle run whole (PrepareBattleRun). True when the game is to start.
bool ReadCommandLine(int argc, const char* const* argv, CommandLine* line);

const char* UsageText();

}  // namespace app

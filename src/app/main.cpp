// Entry point: our own switches, then the game's own command line (every
// other argument, joined with single blanks) goes to the process shell.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/battle_runner.h"
#include "app/frame_loop.h"
#include "app/game_main.h"
#include "core/step_trace.h"
#include "platform/window.h"
#include "storefront/steam_achievements.h"

#ifndef GAME_DATA_ROOT
#define GAME_DATA_ROOT "data_root"
#endif

namespace {

void PrintUsage() {
  std::puts(
      "usage: vrkgame [--data DIR] [--save DIR] [--headless] [--no-draw] [--frames N] [--runtime-dir DIR]\n"
      "               [--print-fps] [--trace-steps] [--storefront-fail init|stats]\n"
      "               [--battle A,B [--inputs FILE | --random-inputs SEED] [--checksums FILE]\n"
      "                             [--screenshot-at N,M,...] [--synctest D] [--cpu 1|2|1,2 [--cpu-level L]]\n"
      "                             [--netplay LOCAL_PORT,PEER_HOST:PEER_PORT --side 0|1 [--spectators N]]\n"
      "                             [--spectate HOST:PORT] [--delay-ms MS] [--loss-pct P]]\n"
      "               [game arguments]");
}

std::string DefaultSaveRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] != '\0') return std::string(xdg) + "/vrkgame";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.local/share/vrkgame";
}

bool NoDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x == nullptr || x[0] == '\0') && (wayland == nullptr || wayland[0] == '\0');
}

}  // namespace

int main(int argc, char** argv) {
  vrk::InstallCloseSignalHandlers();
  app::LaunchOptions options;
  options.data_root = GAME_DATA_ROOT;
  options.save_root = DefaultSaveRoot();
  options.headless = NoDisplay();
  bool print_fps = false;
  bool trace_steps = false;
  std::string game_line;
  bool first_game_token = true;
  std::string error;

  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (std::strcmp(arg, "--version") == 0) {
      std::puts("vrkgame 0.1");
      return 0;
    } else if (std::strcmp(arg, "--help") == 0) {
      PrintUsage();
      return 0;
    } else if (std::strcmp(arg, "--data") == 0 && has_value) {
      options.data_root = argv[++i];
    } else if (std::strcmp(arg, "--save") == 0 && has_value) {
      options.save_root = argv[++i];
    } else if (std::strcmp(arg, "--runtime-dir") == 0 && has_value) {
      options.runtime_dir = argv[++i];
    } else if (std::strcmp(arg, "--headless") == 0) {
      options.headless = true;
    } else if (std::strcmp(arg, "--no-draw") == 0) {
      options.no_draw = true;
    } else if (std::strcmp(arg, "--frames") == 0 && has_value) {
      char* end = nullptr;
      const long long frames = std::strtoll(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || frames < 0) {
        std::fprintf(stderr, "--frames wants a frame count, not \"%s\"\n", argv[i]);
        return 2;
      }
      options.frames = frames;
    } else if (std::strcmp(arg, "--battle") == 0 && has_value) {
      options.battle.enabled = true;
      if (!app::ParseFighterPair(argv[++i], options.battle.fighters, &error)) break;
    } else if (std::strcmp(arg, "--inputs") == 0 && has_value) {
      options.battle.inputs_path = argv[++i];
    } else if (std::strcmp(arg, "--random-inputs") == 0 && has_value) {
      options.battle.random_inputs = true;
      if (!app::ParseSeed(argv[++i], &options.battle.random_seed, &error)) break;
    } else if (std::strcmp(arg, "--cpu") == 0 && has_value) {
      if (!app::ParseCpuSides(argv[++i], &options.battle.cpu_sides, &error)) break;
    } else if (std::strcmp(arg, "--cpu-level") == 0 && has_value) {
      if (!app::ParseCpuLevel(argv[++i], &options.battle.cpu_level, &error)) break;
    } else if (std::strcmp(arg, "--synctest") == 0 && has_value) {
      if (!app::ParseCheckDistance(argv[++i], &options.battle.synctest_distance, &error)) break;
    } else if (std::strcmp(arg, "--netplay") == 0 && has_value) {
      if (!app::ParseNetplay(argv[++i], &options.battle, &error)) break;
    } else if (std::strcmp(arg, "--spectate") == 0 && has_value) {
      options.battle.spectate = true;
      if (!app::ParseHostPort(argv[++i], &options.battle.peer_host, &options.battle.peer_port, &error)) {
        error = "--spectate " + error;
        break;
      }
    } else if ((std::strcmp(arg, "--side") == 0 || std::strcmp(arg, "--spectators") == 0 ||
                std::strcmp(arg, "--delay-ms") == 0 || std::strcmp(arg, "--loss-pct") == 0) &&
               has_value) {
      const char* value = argv[++i];
      char* end = nullptr;
      const long v = std::strtol(value, &end, 10);
      const long high = std::strcmp(arg, "--side") == 0 ? 1 : std::strcmp(arg, "--loss-pct") == 0 ? 100
                        : std::strcmp(arg, "--delay-ms") == 0 ? 1000 : app::kMaxRunSpectators;
      if (end == value || *end != '\0' || v < 0 || v > high) {
        error = std::string(arg) + " wants a number from 0 to " + std::to_string(high) + " (not \"" + value + "\")";
        break;
      }
      if (std::strcmp(arg, "--side") == 0) options.battle.side = static_cast<int32_t>(v);
      if (std::strcmp(arg, "--spectators") == 0) options.battle.spectators = static_cast<int32_t>(v);
      if (std::strcmp(arg, "--delay-ms") == 0) options.battle.delay_ms = static_cast<int32_t>(v);
      if (std::strcmp(arg, "--loss-pct") == 0) options.battle.loss_pct = static_cast<int32_t>(v);
    } else if (std::strcmp(arg, "--checksums") == 0 && has_value) {
      options.battle.checksums_path = argv[++i];
    } else if (std::strcmp(arg, "--screenshot-at") == 0 && has_value) {
      if (!app::ParseFrameList(argv[++i], &options.battle.screenshot_frames, &error)) break;
    } else if (std::strcmp(arg, "--print-fps") == 0) {
      print_fps = true;
    } else if (std::strcmp(arg, "--trace-steps") == 0) {
      trace_steps = true;
    } else if (std::strcmp(arg, "--storefront-fail") == 0 && has_value) {
      const char* what = argv[++i];
      if (std::strcmp(what, "init") == 0) {
        options.storefront_fail_init = true;
      } else if (std::strcmp(what, "stats") == 0) {
        options.storefront_fail_stats = true;
      } else {
        std::fprintf(stderr, "--storefront-fail wants init or stats\n");
        return 2;
      }
    } else {
      if (!first_game_token) game_line += ' ';
      game_line += arg;
      first_game_token = false;
    }
  }
  options.command_line = game_line;
  if (error.empty() && options.no_draw && !options.battle.screenshot_frames.empty())
    error = "--screenshot-at wants pictures, which --no-draw does not draw";
  // A battle run is checked whole before anything starts: a bad switch or
  // input file exits here, with no window opened and nothing saved.
  int64_t battle_frames = 0;
  if (error.empty() &&
      !app::PrepareBattleRun(options.battle, options.data_root, options.headless, options.frames, &battle_frames,
                             &error)) {
    if (error.empty()) error = "the battle run cannot start";
  }
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return app::kExitBadRun;
  }
  if (options.battle.enabled) options.frames = battle_frames;
  EnableStepTrace(trace_steps);

  const int code = app::GameMain(options);
  vrk::ShutdownVideo();
  app::FinishBattleRun(stdout);
  if (print_fps) {
    std::printf("frame rate: %d\nframes: %d\nframe rates:", app::GetFrameRate(), app::GameFrame().frame_counter);
    for (int rate : app::FrameRateHistory()) std::printf(" %d", rate);
    std::printf("\n");
  }
  if (trace_steps) {
    for (const std::string& step : TakeStepTrace()) std::printf("step: %s\n", step.c_str());
  }
  std::fflush(stdout);
  vrk::ShutdownStorefrontLayer();
  // A battle run whose fighters did not load ends like a refused run.
  if (code == 0 && app::BattleRunLoadFailed()) return app::kExitBadRun;
  if (app::BattleRunSessionFailed()) return app::kExitSessionFailed;
  if (app::BattleRunPeerLost()) return app::kExitPeerLost;
  return code;
}

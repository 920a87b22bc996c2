// Entry point: our own switches (app/command_line.h), then the game's own
// command line goes to the process shell.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/battle_runner.h"
#include "app/command_line.h"
#include "app/frame_loop.h"
#include "app/game_main.h"
#include "app/scene_log.h"
#include "battle/battle_proc.h"
#include "core/step_trace.h"
#include "gfx/screen_compose.h"
#include "platform/window.h"
#include "storefront/steam_achievements.h"

using namespace core;

#ifndef GAME_DATA_ROOT
#define GAME_DATA_ROOT "data_root"
#endif

namespace {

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
  app::CommandLine line;
  line.options.data_root = GAME_DATA_ROOT;
  line.options.save_root = DefaultSaveRoot();
  line.options.headless = NoDisplay();
  if (!app::ReadCommandLine(argc, argv, &line)) {
    if (line.error.empty()) {
      std::puts(line.print_and_exit.c_str());
      return 0;
    }
    std::fprintf(stderr, "%s\n", line.error.c_str());
    return app::kExitBadRun;
  }
  app::LaunchOptions& options = line.options;
  const bool print_fps = line.print_fps;
  const bool trace_steps = line.trace_steps;
  // A --lobby run's --frames limit its battle, not the run.
  if (options.battle.enabled || !options.battle.lobby.empty()) options.frames = line.battle_frames;
  EnableStepTrace(trace_steps);
  battle::BtlProc_SetLogEcho(line.verbose);

  app::FollowSceneFlow();
  const int code = app::GameMain(options);
  vrk::ShutdownVideo();
  app::FinishBattleRun(stdout);
  const bool scene_log_kept = app::CloseSceneLog();
  // A headless run shows nothing: it says how far it got (a battle run
  // prints its own summary above); a start that ran no frame (a second
  // copy sent away) has nothing to say.
  if (options.headless && !options.battle.enabled && app::LastSceneRun() != 0) {
    std::printf("%s\n", app::FormatGameExitLine(app::GameFrame().frame_counter).c_str());
  }
  if (print_fps) {
    std::printf("frame rate: %d\nframes: %d\nframe rates:", app::GetFrameRate(), app::GameFrame().frame_counter);
    for (int rate : app::FrameRateHistory()) std::printf(" %d", rate);
    std::printf("\n");
    const app::RunCost cost = app::LastRunCost();
    std::printf("frames per second: %.0f\ndraw calls: %llu\n",
                cost.seconds > 0.0 ? static_cast<double>(cost.frames) / cost.seconds : 0.0,
                static_cast<unsigned long long>(cost.draw_calls));
  }
  if (trace_steps) {
    for (const std::string& step : TakeStepTrace()) std::printf("step: %s\n", step.c_str());
  }
  // The summary and the exit line are what a script reads: lost, they fail
  // the run as a lost checksum line does.
  errno = 0;
  const bool stdout_kept = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!stdout_kept) std::fprintf(stderr, "standard output: lines were lost (%s)\n", std::strerror(errno != 0 ? errno : EIO));
  vrk::ShutdownStorefrontLayer();
  // A battle run whose fighters did not load ends like a refused run.
  if (code == 0 && app::BattleRunLoadFailed()) return app::kExitBadRun;
  if (app::BattleRunSessionFailed()) return app::kExitSessionFailed;
  if (app::BattleRunDesynced()) return app::kExitDesync;
  // Closed from outside before its end: neither a finished run nor the
  // other side's leaving.
  if (const int sig = vrk::CloseSignalReceived(); sig != 0) return app::kExitSignalBase + sig;
  if (app::BattleRunPeerLost()) return app::kExitPeerLost;
  if (code == 0 && (app::BattleRunWriteFailed() || !scene_log_kept || !stdout_kept || gfx::ScreenshotsNotWritten() > 0))
    return app::kExitWriteFailed;
  return code;
}

// What a run that only simulates costs, the whole program run as a player's
// script or a test runs it: a CPU-against-CPU match under --no-draw (its
// battle frames a second, and the process's peak resident memory), and a
// scripted headless plain start until its title's first frame (wall time
// from the start of the process, as --scene-log names the title).
//
// Time it on one idle processor, as the goals are set for one:
//   taskset -c 3 build/release/bench/shell/headless_bench
// HEADLESS_BENCH_GAME=path runs another build of the game the same way.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../goal_reporter.h"

namespace {

struct ProcessRun {
  int exit_code = -1;
  std::string out;
  double wall_seconds = 0;
  double peak_rss_mib = 0;
};

std::string TempDir(const std::string& tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
  const char* made = mkdtemp(pattern.data());
  return made != nullptr ? std::string(made) : std::string();
}

// The game headless with args, stdout kept; its peak memory from the kernel's
// own account of the child.
ProcessRun RunTheGame(const std::vector<std::string>& args, const std::string& dir) {
  ProcessRun run;
  const std::string out_path = dir + "/out.txt";
  // HEADLESS_BENCH_GAME names another build of the game (a before beside
  // an after).
  const char* other = std::getenv("HEADLESS_BENCH_GAME");
  std::vector<std::string> all = {other != nullptr ? other : VRKGAME_BINARY, "--headless"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  std::ifstream in(out_path);
  std::stringstream text;
  text << in.rdbuf();
  run.out = text.str();
  return run;
}

double ValueAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + label.size());
}

double g_battle_fps = 0, g_battle_rss_mib = 0, g_title_seconds = 0, g_drawn_rss_mib = 0;

void BM_NoDrawCpuMatch(benchmark::State& state) {
  const std::string dir = TempDir("headless-bench");
  for (auto _ : state) {
    std::filesystem::remove_all(dir + "/save");
    const ProcessRun run = RunTheGame({"--no-draw", "--save", dir + "/save", "--runtime-dir", dir, "--battle",
                                       "demo_a,demo_b", "--cpu", "1,2", "--frames", "30000", "--print-fps"},
                                      dir);
    if (run.exit_code != 0 || run.out.find("battle: ") == std::string::npos) {
      state.SkipWithError("the match did not run to its end");
      break;
    }
    g_battle_fps = ValueAfter(run.out, "frames per second: ");
    g_battle_rss_mib = run.peak_rss_mib;
  }
  state.counters["battle_fps"] = g_battle_fps;
  state.counters["peak_rss_mib"] = g_battle_rss_mib;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NoDrawCpuMatch)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same match drawn (on the software rasteriser, the machine's own
// thread count) for 150 frames: every picture and sheet is on the device by
// then, and the process's peak memory is the drawn battle's.
void BM_DrawnCpuMatchMemory(benchmark::State& state) {
  const std::string dir = TempDir("headless-bench");
  for (auto _ : state) {
    std::filesystem::remove_all(dir + "/save");
    const ProcessRun run = RunTheGame({"--save", dir + "/save", "--runtime-dir", dir, "--battle", "demo_a,demo_b",
                                       "--cpu", "1,2", "--frames", "150"},
                                      dir);
    if (run.exit_code != 0 || run.out.find("battle: ") == std::string::npos) {
      state.SkipWithError("the drawn match did not run to its end");
      break;
    }
    g_drawn_rss_mib = run.peak_rss_mib;
  }
  state.counters["peak_rss_mib"] = g_drawn_rss_mib;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DrawnCpuMatchMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The boot sequence runs its frames as the game gives them (the title's
// first is frame 520); a pad held still is the script.
void BM_HeadlessStartToTitle(benchmark::State& state) {
  const std::string dir = TempDir("headless-bench");
  std::ofstream(dir + "/pads.txt") << "1 5 5\n";
  for (auto _ : state) {
    std::filesystem::remove_all(dir + "/save");
    const ProcessRun run = RunTheGame({"--no-draw", "--save", dir + "/save", "--runtime-dir", dir, "--pads",
                                       dir + "/pads.txt", "--scene-log", dir + "/scenes.txt", "--frames", "520"},
                                      dir);
    std::ifstream log(dir + "/scenes.txt");
    std::stringstream scenes;
    scenes << log.rdbuf();
    if (run.exit_code != 0 || scenes.str().find("scene 3 title") == std::string::npos) {
      state.SkipWithError("the start did not reach the title");
      break;
    }
    g_title_seconds = run.wall_seconds;
  }
  state.counters["title_s"] = g_title_seconds;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessStartToTitle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n--no-draw CPU match      %10.0f battle frames a second\n", g_battle_fps);
  // A floor on frames a second is a ceiling on each frame's time.
  bench::PrintGoal("--no-draw battle frame", g_battle_fps > 0 ? 1e6 / g_battle_fps : 0.0, 100.0, "us");
  bench::PrintGoal("--no-draw peak memory", g_battle_rss_mib, 120.0, "MiB");
  bench::PrintGoal("drawn battle peak memory", g_drawn_rss_mib, 200.0, "MiB");
  bench::PrintGoal("headless start to title", g_title_seconds, 2.0, "s");
  benchmark::Shutdown();
  return 0;
}

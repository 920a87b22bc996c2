// Runs each benchmark script of the conformance suite in a fresh VM with the
// standard library, and the same algorithm in Lua 5.4 (the suite's
// bench/lua/NAME.lua, run by Debian's `lua5.4` as a child process) in the
// same run, and reports both times with ratio = ours / Lua's (below 1 is
// faster). Each script's output line is checked on both sides, so a wrong
// answer never counts as fast. CPU times are reported beside the wall times
// (the child's from its resource usage): on a loaded machine they are the
// fairer side of the comparison.
//
// Our own scripts in scripts/ (method calls, generator resumes, calls through
// tables) have no Lua counterpart: they report their time alone, to compare
// between builds of ours.
//
// After the runs (with repetitions, from each script's median) it prints
// each script's wall and CPU ratio to Lua's, and their geometric means
// against the goal: within 1.3x of Lua's time. Without `lua5.4` on the
// PATH (apt-get install lua5.4) the Lua runs fail with that message and the
// summary says the comparison was not run.
//
// The suite's folder: $SQ_CONFORMANCE_DIR, or the copy in tests/squirrel/conformance.
// Run: squirrel_reference_bench --benchmark_repetitions=3
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "squirrel/sqstdlib.h"
#include "squirrel/squirrel.h"
#include "../goal_reporter.h"

extern char** environ;

using namespace squirrel;

namespace {

struct ReferenceScript {
  const char* name;
  const char* output;
  const char* lua_output;  // Lua's doubles end one loop elsewhere than our floats
};

const ReferenceScript kScripts[] = {
    {"fib", "fib(33) = 3524578\n", nullptr},
    {"loops_int", "checksum 392304\n", nullptr},
    {"loops_float", "iterations 9321152\n", "iterations 9321128\n"},
    {"table_ops", "hits 1600000 len 200000 ssum 391666\n", nullptr},
    {"array_sort", "sorted true min 0 max 65535\n", nullptr},
    {"string_build", "total 6900000\n", nullptr},
    {"class_methods", "sum 875117 acc 4499995,3000000\n", nullptr},
    {"closures", "total 999033\n", nullptr},
};

constexpr double kGoalAgainstLua = 1.3;

struct OwnScript {
  const char* name;
  const char* output;
};

const OwnScript kOwnScripts[] = {
    {"method_calls", "sum 483473 w 2,1\n"},
    {"generators", "total 763762\n"},
    {"table_dispatch", "acc 5590 n 1000000\n"},
};

std::string g_output;

void CapturePrint(HSQUIRRELVM, const SQChar* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n > 0) g_output.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

std::string SuiteDir() {
  const char* env = std::getenv("SQ_CONFORMANCE_DIR");
  return env && *env ? env : SQ_CONFORMANCE_DIR;
}

bool RunScript(const std::string& text, const std::string& name) {
  HSQUIRRELVM v = sq_open(1024);
  if (!v) return false;
  sq_setprintfunc(v, CapturePrint);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_iolib(v);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  sqstd_register_systemlib(v);
  sqstd_seterrorhandlers(v);
  bool ok = false;
  if (SQ_SUCCEEDED(sq_compilebuffer(v, text.c_str(), static_cast<SQInteger>(text.size()), name.c_str(), SQTrue))) {
    sq_pushroottable(v);
    ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
  }
  sq_close(v);
  return ok;
}

// This process's CPU time in seconds: on a loaded machine it moves far less
// than the wall time (the script runs on one thread).
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct ScriptTimes {
  double wall = -1;
  double cpu = -1;
};

// Runs the script at 'path' once per iteration and checks its output;
// returns the mean wall and CPU times, negative after reporting an error.
ScriptTimes TimeScript(benchmark::State& state, const std::string& path, const char* name, const char* expected) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    state.SkipWithError(("cannot read " + path).c_str());
    return {};
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double total = 0, cpu = 0;
  for (auto _ : state) {
    g_output.clear();
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    bool ok = RunScript(text, std::string(name) + ".nut");
    cpu += CpuSeconds() - c0;
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ok || g_output != expected) {
      state.SkipWithError(("wrong result: " + g_output).c_str());
      return {};
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = cpu / n;
  return {total / n, cpu / n};
}

void BM_OwnScript(benchmark::State& state, const OwnScript* script) {
  const char* env = std::getenv("SQ_BENCH_SCRIPTS_DIR");
  std::string dir = env && *env ? env : SQ_BENCH_SCRIPTS_DIR;
  TimeScript(state, dir + "/" + script->name + ".nut", script->name, script->output);
}

void BM_Script(benchmark::State& state, const ReferenceScript* script) {
  TimeScript(state, SuiteDir() + "/bench/" + script->name + ".nut", script->name, script->output);
}

// Runs `lua5.4 path` once: its output, wall seconds and CPU seconds (its
// own and its system time). False when it could not start or failed.
bool RunLua(const std::string& path, std::string* output, double* wall, double* cpu) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::string program = "lua5.4";
  char* argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "lua5.4", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  output->clear();
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output->append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same algorithm in Lua 5.4, a child process per iteration. The
// process's start is in its time, as a script's VM set-up is in ours: a
// few milliseconds against scripts of a fraction of a second.
void BM_LuaScript(benchmark::State& state, const ReferenceScript* script) {
  const std::string path = SuiteDir() + "/bench/lua/" + script->name + ".lua";
  const std::string expected = script->lua_output != nullptr ? script->lua_output : script->output;
  double cpu = 0;
  for (auto _ : state) {
    std::string output;
    double wall = 0, cpu_once = 0;
    if (!RunLua(path, &output, &wall, &cpu_once)) {
      state.SkipWithError("lua5.4 did not run the script (is Debian's lua5.4 installed?)");
      return;
    }
    if (output != expected) {
      state.SkipWithError(("wrong result from Lua: " + output).c_str());
      return;
    }
    state.SetIterationTime(wall);
    cpu += cpu_once;
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

int RegisterAll() {
  for (const ReferenceScript& s : kScripts) {
    benchmark::RegisterBenchmark((std::string("squirrel/") + s.name).c_str(), BM_Script, &s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("lua/") + s.name).c_str(), BM_LuaScript, &s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
  }
  for (const OwnScript& s : kOwnScripts) {
    benchmark::RegisterBenchmark((std::string("squirrel/") + s.name).c_str(), BM_OwnScript, &s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
  }
  return 0;
}

const int kRegistered = RegisterAll();

// The goal reporter's wall times, and each script's CPU seconds beside them
// (the median's under repetitions, as for the times).
class ScriptReporter : public bench::GoalReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations <= 0 || run.error_occurred) continue;
      const auto counter = run.counters.find("cpu_s");
      if (counter == run.counters.end()) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") {
          cpu_s_[name] = counter->second.value;
          from_median_[name] = true;
        }
      } else if (!from_median_[name]) {
        cpu_s_[name] = counter->second.value;
      }
    }
    GoalReporter::ReportRuns(runs);
  }
  double CpuSeconds(const std::string& name) const {
    auto it = cpu_s_.find(name);
    return it != cpu_s_.end() ? it->second : 0.0;
  }

 private:
  std::map<std::string, double> cpu_s_;
  std::map<std::string, bool> from_median_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ScriptReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  double wall_log = 0, cpu_log = 0;
  int compared = 0;
  for (const ReferenceScript& s : kScripts) {
    const std::string ours = std::string("squirrel/") + s.name + "/iterations:1/real_time";
    const std::string lua = std::string("lua/") + s.name + "/iterations:1/manual_time";
    const double our_wall = reporter.Us(ours), lua_wall = reporter.Us(lua);
    const double our_cpu = reporter.CpuSeconds(ours), lua_cpu = reporter.CpuSeconds(lua);
    if (our_wall <= 0 || lua_wall <= 0 || our_cpu <= 0 || lua_cpu <= 0) {
      std::printf("%-26s        not compared (a side did not run)\n", s.name);
      continue;
    }
    std::printf("%-14s ours %8.1f ms (cpu %8.1f)   Lua 5.4 %8.1f ms (cpu %8.1f)   wall %.2fx  cpu %.2fx\n", s.name,
                our_wall / 1000.0, our_cpu * 1000.0, lua_wall / 1000.0, lua_cpu * 1000.0, our_wall / lua_wall,
                our_cpu / lua_cpu);
    wall_log += std::log(our_wall / lua_wall);
    cpu_log += std::log(our_cpu / lua_cpu);
    ++compared;
  }
  if (compared == static_cast<int>(std::size(kScripts))) {
    bench::PrintGoal("geometric mean wall / Lua", std::exp(wall_log / compared), kGoalAgainstLua, "x");
    bench::PrintGoal("geometric mean cpu / Lua", std::exp(cpu_log / compared), kGoalAgainstLua, "x");
  } else {
    bench::PrintGoal("geometric mean wall / Lua", 0.0, kGoalAgainstLua, "x");
    bench::PrintGoal("geometric mean cpu / Lua", 0.0, kGoalAgainstLua, "x");
  }
  benchmark::Shutdown();
  return 0;
}

// Runs each benchmark script of the conformance suite in a fresh VM with the
// standard library and reports its wall time next to the reference times the
// suite's README gives (Squirrel 2.2.4 built -O2 on this machine, median of
// three), with ratio = ours / reference (below 1 is faster). The script's
// checksum line is checked, so a wrong answer never counts as fast. Each
// script's CPU time is reported too, with its ratio to the reference time.
//
// Our own scripts in scripts/ (method calls, generator resumes, calls through
// tables) have no reference time: they report their time alone, to compare
// between builds of ours.
//
// After the runs (with repetitions, from each script's median) it prints
// each reference script's wall and CPU time over the reference's against the
// goal: ahead of it (below 1.00) in a Release build, within 10 % (1.10) in
// one built -O2 as the reference was.
//
// The suite's folder: $SQ_CONFORMANCE_DIR, or the copy in tests/squirrel/conformance.
// Run: squirrel_reference_bench --benchmark_repetitions=3
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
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

using namespace squirrel;

namespace {

struct ReferenceScript {
  const char* name;
  double reference_s;  // Squirrel 2.2.4, median wall seconds
  double lua_s;        // Lua 5.4, median wall seconds
  const char* output;
};

const ReferenceScript kScripts[] = {
    {"fib", 0.642, 0.199, "fib(33) = 3524578\n"},
    {"loops_int", 0.710, 0.238, "checksum 392304\n"},
    {"loops_float", 1.083, 0.263, "iterations 9321152\n"},
    {"table_ops", 0.796, 0.322, "hits 1600000 len 200000 ssum 391666\n"},
    {"array_sort", 0.490, 0.234, "sorted true min 0 max 65535\n"},
    {"string_build", 0.658, 0.636, "total 6900000\n"},
    {"class_methods", 1.152, 0.577, "sum 875117 acc 4499995,3000000\n"},
    {"closures", 0.644, 0.435, "total 999033\n"},
};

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
  const ScriptTimes t =
      TimeScript(state, SuiteDir() + "/bench/" + script->name + ".nut", script->name, script->output);
  if (t.wall < 0) return;
  state.counters["ref_2.2.4_s"] = script->reference_s;
  state.counters["ratio_vs_2.2.4"] = t.wall / script->reference_s;
  // the reference times are wall times taken on a quiet machine: on a busy
  // one the CPU time is the fairer side of the comparison
  state.counters["cpu_ratio_vs_2.2.4"] = t.cpu / script->reference_s;
  state.counters["ratio_vs_lua"] = t.wall / script->lua_s;
}

int RegisterAll() {
  for (const ReferenceScript& s : kScripts) {
    benchmark::RegisterBenchmark((std::string("squirrel/") + s.name).c_str(), BM_Script, &s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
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
  for (const ReferenceScript& s : kScripts) {
    const std::string name = std::string("squirrel/") + s.name + "/iterations:1/real_time";
    const double wall_s = reporter.Us(name) / 1000.0;  // the benchmarks' unit is the millisecond
    const std::string wall = std::string(s.name) + " wall / 2.2.4";
    const std::string cpu = std::string(s.name) + " cpu / 2.2.4";
    bench::PrintGoal(wall.c_str(), wall_s / s.reference_s, SQ_BENCH_GOAL, "x");
    bench::PrintGoal(cpu.c_str(), reporter.CpuSeconds(name) / s.reference_s, SQ_BENCH_GOAL, "x");
  }
  benchmark::Shutdown();
  return 0;
}

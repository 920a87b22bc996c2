// The process shell's own cost per frame, apart from the wait for the frame
// boundary: it has to stay far below the 16.7 ms of a frame, within a tenth
// of one, which the summary after the runs prints.
#include <benchmark/benchmark.h>

#include <atomic>

#include "../goal_reporter.h"

#include "app/frame_loop.h"
#include "app/process_state.h"
#include "platform/perf_counter.h"
#include "platform/threading.h"

using namespace app;

namespace {

// A counter that moves a whole frame period per read, so the pacing wait
// ends at once and what is measured is the frame's own work.
std::atomic<int64_t> g_now{1};
int64_t FrameJumpCounter() { return g_now.fetch_add(16700000); }

void BM_RunGameFrameWithoutTheWait(benchmark::State& state) {
  vrk::SetPerfCounterSource(&FrameJumpCounter);
  ResetFrameRecord();
  SetSleepValue(0);
  for (auto _ : state) benchmark::DoNotOptimize(RunGameFrame());
  SetSleepValue(1);
  ResetFrameRecord();
  vrk::SetPerfCounterSource(nullptr);
}
BENCHMARK(BM_RunGameFrameWithoutTheWait);

void BM_FrameLockEnterLeave(benchmark::State& state) {
  for (auto _ : state) {
    FrameLock().Enter();
    FrameLock().Leave();
  }
}
BENCHMARK(BM_FrameLockEnterLeave);

void BM_NamedMutexLockUnlock(benchmark::State& state) {
  vrk::NamedMutexHandle m = vrk::OpenNamedMutex("bench");
  for (auto _ : state) {
    m->Lock();
    m->Unlock();
  }
}
BENCHMARK(BM_NamedMutexLockUnlock);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  constexpr double kFrameUs = 1000000.0 / 60.0;
  bench::PrintGoal("shell's frame / frame", reporter.Us("BM_RunGameFrameWithoutTheWait") / kFrameUs, 0.1, "x");
  benchmark::Shutdown();
  return 0;
}

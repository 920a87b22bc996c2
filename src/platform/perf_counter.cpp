/*
 * Serves the counter, the millisecond clock and the sleeps from the steady clock; a source set by
 * SetPerfCounterSource replaces PerfCounterNow alone.
 */
#include "platform/perf_counter.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vrk {
namespace {

std::atomic<PerfCounterSource> g_source{nullptr};

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int64_t PerfCounterNow() {
  PerfCounterSource source = g_source.load(std::memory_order_acquire);
  return source != nullptr ? source() : SteadyNanoseconds();
}

// Stays the same when a source is set, so that source has to count in nanoseconds too.
int64_t PerfCounterFrequency() { return 1000000000; }

uint32_t MillisecondClock() {
  // Keeps the low 32 bits; unsigned subtraction of two readings stays right across one wrap.
  return static_cast<uint32_t>(static_cast<uint64_t>(SteadyNanoseconds() / 1000000));
}

void SleepMs(int ms) {
  if (ms <= 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SleepNs(int64_t ns) {
  if (ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

void SetPerfCounterSource(PerfCounterSource source) { g_source.store(source, std::memory_order_release); }

}  // namespace vrk

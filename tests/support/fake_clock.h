// A performance counter for tests: every read moves it forward by a fixed
// step, so busy waits end after a known number of reads and no test waits
// on the real clock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/perf_counter.h"

class FakePerfCounter {
 public:
  explicit FakePerfCounter(int64_t step_ns = 1000) {
    now_ = 1000000000;
    step_ = step_ns;
    vrk::SetPerfCounterSource(&Read);
  }
  ~FakePerfCounter() { vrk::SetPerfCounterSource(nullptr); }
  static void Advance(int64_t ns) { now_ += ns; }
  static void SetStep(int64_t ns) { step_ = ns; }
  static int64_t Peek() { return now_.load(); }
  static int64_t Reads() { return reads_.load(); }

 private:
  static int64_t Read() {
    ++reads_;
    return now_.fetch_add(step_.load()) ;
  }
  static inline std::atomic<int64_t> now_{0};
  static inline std::atomic<int64_t> step_{0};
  static inline std::atomic<int64_t> reads_{0};
};

inline constexpr int64_t kMs = 1000000;

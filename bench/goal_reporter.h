// The benchmarks' summary after their runs: each figure beside its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps each run's time per iteration (microseconds) for the summary.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) us_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // 0 for a benchmark that did not run (a filter left it out).
  double Us(const std::string& name) const {
    auto it = us_.find(name);
    return it != us_.end() ? it->second : 0.0;
  }

 private:
  std::map<std::string, double> us_;
};

// A figure of 0 is a benchmark that did not run: it is said so rather than
// reported as within its goal.
inline void PrintGoal(const char* what, double value, double goal, const char* unit) {
  if (value <= 0.0) {
    std::printf("%-26s        not run\n", what);
    return;
  }
  std::printf("%-26s %10.2f %s   goal %.2f %s   ratio %.2f  %s\n", what, value, unit, goal, unit,
              goal > 0 ? value / goal : 0.0, value <= goal ? "ok" : "OVER");
}

}  // namespace bench

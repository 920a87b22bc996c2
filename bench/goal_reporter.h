// The benchmarks' summary after their runs: each figure beside its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps each benchmark's time per iteration in microseconds, whatever unit
// the benchmark prints in, for the summary, under the benchmark's own name. With repetitions the median of
// the repeated runs stands for it: a run with
// --benchmark_report_aggregates_only hands this reporter the aggregates
// alone ("BM_X_median"), never the runs.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations <= 0 || run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") {
          us_[name] = Microseconds(run);
          from_median_[name] = true;
        }
      } else if (!from_median_[name]) {
        us_[name] = Microseconds(run);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // 0 for a benchmark that did not run (a filter left it out).
  double Us(const std::string& name) const {
    auto it = us_.find(name);
    return it != us_.end() ? it->second : 0.0;
  }

 private:
  // The adjusted time is in the run's own unit (a millisecond bench's 13.4
  // is 13,400 us).
  static double Microseconds(const Run& run) {
    return run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }

  std::map<std::string, double> us_;
  std::map<std::string, bool> from_median_;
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

/*
 * Appends step texts to one mutex-guarded list while an atomic switch is on. TakeStepTrace hands
 * the list over whether or not the switch is on.
 */
#include "core/step_trace.h"

#include <atomic>
#include <mutex>

namespace core {

namespace {
std::atomic<bool> g_enabled{false};
std::mutex g_mutex;
std::vector<std::string>& Steps() {
  static auto* steps = new std::vector<std::string>();
  return *steps;
}
}  // namespace

void EnableStepTrace(bool enabled) { g_enabled = enabled; }
bool StepTraceEnabled() { return g_enabled.load(); }

void TraceStep(const std::string& step) {
  if (!g_enabled) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  Steps().push_back(step);
}

std::vector<std::string> TakeStepTrace() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> out;
  // Swapping under the lock means no step is lost or returned twice.
  out.swap(Steps());
  return out;
}

}  // namespace core

/*
 * Holds the one table of installable scene calls and, behind a mutex, the names already reported
 * as empty, so that each is printed once until a reset.
 */
#include "scene/framework_scene_seams.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace {

FrameworkSceneSeams g_seams;
std::mutex g_reported_mutex;
std::set<std::string>& Reported() {
  static auto* names = new std::set<std::string>();
  return *names;
}

}  // namespace

FrameworkSceneSeams& GetFrameworkSceneSeams() { return g_seams; }

void ResetFrameworkSceneSeams() {
  // The lock below guards the names alone, not this assignment.
  g_seams = FrameworkSceneSeams{};
  std::lock_guard<std::mutex> lock(g_reported_mutex);
  Reported().clear();
}

void ReportSeamOnce(const char* name) {
  // The loader threads reach their load seams too.
  std::lock_guard<std::mutex> lock(g_reported_mutex);
  if (!Reported().insert(name).second) return;
  std::fprintf(stderr, "%s is not built yet\n", name);
}

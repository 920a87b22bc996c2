/*
 * Remembers the names already reported in a set behind one mutex, so repeated calls print a single
 * line per name until the set is cleared.
 */
#include "scene/not_built.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace scene {

namespace {

std::mutex g_reported_mutex;
std::set<std::string>& Reported() {
  // Never destroyed, so a report during program exit still finds it.
  static auto* names = new std::set<std::string>();
  return *names;
}

}  // namespace

void ResetNotBuiltReports() {
  std::lock_guard<std::mutex> lock(g_reported_mutex);
  Reported().clear();
}

void ReportNotBuiltOnce(const char* name) {
  // The scene loader threads reach their loads too.
  std::lock_guard<std::mutex> lock(g_reported_mutex);
  if (!Reported().insert(name).second) return;
  std::fprintf(stderr, "%s is not built yet\n", name);
}

}  // namespace scene

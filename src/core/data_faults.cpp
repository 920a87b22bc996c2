/*
 * Keeps one process-wide list of fault messages behind a mutex; printing and storing happen under
 * the same lock, so both keep the same order.
 */
#include "core/data_faults.h"

#include <cstdio>
#include <mutex>

#include "core/text_format.h"

namespace core {

namespace {

std::mutex g_lock;
std::vector<std::string> g_faults;

}  // namespace

void ReportDataFault(const std::string& file, const std::string& why) {
  const std::string line = PrintableText(file) + ": " + PrintableText(why);
  std::lock_guard<std::mutex> guard(g_lock);
  std::fprintf(stderr, "%s\n", line.c_str());
  g_faults.push_back(line);
}

std::vector<std::string> DataFaults() {
  std::lock_guard<std::mutex> guard(g_lock);
  // A copy, so the caller can walk it while other threads report.
  return g_faults;
}

void ClearDataFaults() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_faults.clear();
}

}  // namespace core

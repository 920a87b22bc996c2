/*
 * Splits one clock reading into local calendar fields, so all six agree on the same second.
 */
#include "core/local_time.h"

#include <ctime>

namespace core {

int32_t CSysTimeAccess_Win::Update() {
  time_t now = std::time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  year = tm.tm_year + 1900;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
  hour = tm.tm_hour;
  minute = tm.tm_min;
  second = tm.tm_sec;
  return 1;
}

}  // namespace core

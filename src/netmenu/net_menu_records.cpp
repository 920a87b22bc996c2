/*
 * Holds the rules for small values the network menu's screens share: filling and copying a date,
 * switching a shown kind, and working out a volume, a date text and a warning. The free functions
 * keep no state.
 */
#include "netmenu/net_menu_records.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace netmenu {

void NetDateRecord::Set(int16_t y, int16_t mo, int16_t d, int16_t h, int16_t mi, int16_t s) {
  year = y;
  month = mo;
  day = d;
  hour = h;
  minute = mi;
  second = s;
  valid = 1;
}

void NetDateRecord::SetFromFields(const int16_t fields[6]) {
  Clear();
  Set(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

void NetDateRecord::CopyFrom(const NetDateRecord& other) {
  Clear();
  year = other.year;
  month = other.month;
  day = other.day;
  hour = other.hour;
  minute = other.minute;
  second = other.second;
  // An unset date stays unset when copied, unlike in SetFromFields, which marks its result valid.
  valid = other.valid;
}

void NetMenuKindRequest::SetNow(int32_t kind) {
  current_ = requested_ = kind;
  changed_ = 0;
}

void NetMenuKindRequest::Request(int32_t kind) {
  if (kind == current_) return;
  requested_ = kind;
  changed_ = 1;
}

int32_t NetMenuKindRequest::Apply() {
  current_ = requested_;
  changed_ = 0;
  return current_;
}

void NetMenuKindRequest::Reset() { SetNow(reset_value_); }

int32_t NetworkExitMusicVolume(int32_t master_percent, int32_t music_percent, int32_t fade_percent) {
  // Computed in 64 bits: a damaged option value must not wrap.
  int64_t v = static_cast<int64_t>(static_cast<double>(master_percent) / 100.0 * music_percent) * 100;
  v = std::clamp<int64_t>(v, 0, 10000);
  // With master 50, music 75 and fade 50, 37.5 is cut to 37, giving 3700, and the fade makes it
  // 1850.
  if (fade_percent != 100) v = v * fade_percent / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 10000));
}

std::string FormatNetDateTime(int64_t time) {
  if (time == 0) return {};
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool IsOverRatio(uint64_t x, uint64_t y) {
  if (x == 0) return false;
  if (y < 100) return x >= 20;
  // The limit climbs by 2 for each full 10 of y: 259 gives 2 * 25 = 50. At 100 it is 20, so it
  // joins the flat limit above without a jump.
  return x >= 2 * (y / 10);
}

}  // namespace netmenu

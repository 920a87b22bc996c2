/*
 * Turns clock seconds into calendar fields, trims and filters players' names, and reads the
 * kernel's adapter list to tell a wired link from a wireless one. The time setters store seconds
 * and a mode flag, then call ToDateTime, which refills the date fields from whichever of the two
 * times the flag selects. Names go from UTF-8 to UTF-16, where they are cut and filtered, and
 * back. ListNetAdapters produces the ordered list that ConnectionTypeOf judges.
 */
#include "online/platform_services.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "storefront/storefront.h"

namespace online {

// The copy constructor and Clear both go through this assignment, so a member left out here would
// survive Clear and be lost in a copy.
CRtcTick& CRtcTick::operator=(const CRtcTick& other) {
  local_ = other.local_;
  time_ = other.time_;
  local_time_ = other.local_time_;
  year = other.year;
  month = other.month;
  day = other.day;
  hour = other.hour;
  minute = other.minute;
  second = other.second;
  spare = other.spare;
  return *this;
}

void CRtcTick::Clear() { *this = CRtcTick(); }

int16_t CRtcTick::ToDateTime() {
  const std::time_t t = static_cast<std::time_t>(local_ ? local_time_ : time_);
  std::tm tm{};
  if ((local_ ? localtime_r(&t, &tm) : gmtime_r(&t, &tm)) == nullptr) return 0;
  // The range is checked before the first field is written, so a failed conversion leaves the
  // previous date whole instead of half replaced.
  if (tm.tm_year + 1900 > INT16_MAX || tm.tm_year + 1900 < INT16_MIN) return 0;
  year = static_cast<int16_t>(tm.tm_year + 1900);
  month = static_cast<int16_t>(tm.tm_mon + 1);
  day = static_cast<int16_t>(tm.tm_mday);
  hour = static_cast<int16_t>(tm.tm_hour);
  minute = static_cast<int16_t>(tm.tm_min);
  second = static_cast<int16_t>(tm.tm_sec);
  spare = 0;
  return year;
}

void CRtcTick::SetServerNow(const storefront::Client& client) { SetUtc(client.ServerRealTime()); }

// time_ is not written: afterwards GetActiveTime gives the server's time while GetTime still gives
// the earlier UTC value.
void CRtcTick::SetServerNowLocal(const storefront::Client& client) {
  local_time_ = client.ServerRealTime();
  local_ = true;
  ToDateTime();
}

// The seconds are copied unshifted, since localtime_r applies the zone offset when the fields are
// filled. A value left by SetServerNowLocal is overwritten.
void CRtcTick::ToLocal() {
  local_time_ = time_;
  local_ = true;
  ToDateTime();
}

void CRtcTick::SetUtc(int64_t seconds) {
  time_ = seconds;
  local_ = false;
  ToDateTime();
}

void CRtcTick::SetBoth(int64_t seconds) {
  time_ = seconds;
  local_time_ = seconds;
  local_ = true;
  ToDateTime();
}

int64_t PacificMakeTime(const std::tm& tm) {
  // timegm normalises the structure it is given, so it works on a copy of the caller's constant
  // one.
  std::tm copy = tm;
  return static_cast<int64_t>(timegm(&copy));
}

// Values out of range carry over: 10 h 75 min becomes 11:15, because SetUtc refills the fields
// from the resulting seconds. March 2024 is passed on as tm_mon 2 and tm_year 124.
void CRtcTick::FromDateTime(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi) {
  std::tm tm{};
  tm.tm_sec = 0;
  tm.tm_min = mi;
  tm.tm_hour = h;
  tm.tm_mday = d;
  tm.tm_mon = mo - 1;
  tm.tm_year = y - 1900;
  SetUtc(PacificMakeTime(tm));
}

namespace {

// UTF-8 to UTF-16; a malformed sequence reads as U+FFFD.
std::u16string Utf8To16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    // A stray continuation byte or an impossible lead byte matches no branch and keeps the
    // defaults: one U+FFFD for one byte.
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6) {
      len = 2;
    } else if ((c >> 4) == 14) {
      len = 3;
    } else if ((c >> 3) == 30) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > s.size()) {
        len = 1;
      } else {
        // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        cp = c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
          const uint8_t cc = static_cast<uint8_t>(s[i + k]);
          if ((cc >> 6) != 2) {
            cp = 0xFFFD;
            // Only the bytes before the offending one are consumed, so that one is read afresh: C3
            // 41 gives U+FFFD and then "A".
            len = k;
            break;
          }
          cp = (cp << 6) | (cc & 0x3F);
        }
      }
    }
    i += len;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // U+1F600 becomes 0xF600 here, which splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      // Four bytes can encode values above U+10FFFF, which no surrogate pair can express.
      out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

std::string Utf16To8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] >= 0xE000) continue;  // a cut pair is dropped
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xDC00 && cp < 0xE000) {
      // A low half with no high half before it is dropped too.
      continue;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // U+20AC, for example, is written as E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::string ConvertPersonaName(const std::string& utf8, int32_t max_units, NameFilter filter) {
  // At most 32 units are kept whatever is asked (a 33-unit buffer).
  max_units = std::clamp(max_units, 0, 32);
  std::u16string units = Utf8To16(utf8);
  // The cut may fall inside a surrogate pair; Utf16To8 then drops the orphaned half, so the name
  // ends one unit shorter.
  if (units.size() > static_cast<size_t>(max_units)) units.resize(static_cast<size_t>(max_units));
  if (filter != nullptr) {
    for (size_t i = 0; i < units.size(); ++i) {
      // A pair is one character: the filter sees its first unit only.
      const bool pair = units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size();
      const char16_t c = filter(units[i]);
      if (c == 0) {
        units.resize(i);
        break;
      }
      units[i] = c;
      // When the filter replaces the first half of a pair, the second must go with it: through
      // AsciiOnly, D83D DE00 becomes a single asterisk.
      if (pair && (c < 0xD800 || c >= 0xDC00)) units.erase(i + 1, 1);
    }
  }
  return Utf16To8(units);
}

char16_t AsciiOnly(char16_t c) { return c < 128 ? c : u'*'; }

std::string GetPersonaNameAscii(storefront::Client& client, uint64_t user) {
  return ConvertPersonaName(client.friends().GetFriendPersonaName(user), 16, AsciiOnly);
}

std::string GetPersonaName(storefront::Client& client, uint64_t user) {
  return ConvertPersonaName(client.friends().GetFriendPersonaName(user), 20, nullptr);
}

std::string GetOwnPersonaName(storefront::Client& client) {
  return ConvertPersonaName(client.friends().GetPersonaName(), 20, nullptr);
}

std::vector<NetAdapter> ListNetAdapters() {
  std::vector<std::string> names;
  // If the directory cannot be opened the list stays empty, and ConnectionTypeOf answers 0 for it.
  if (DIR* dir = opendir("/sys/class/net")) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    closedir(dir);
  }
  // The system's order is its interface index.
  std::vector<std::pair<int, NetAdapter>> found;
  for (const std::string& name : names) {
    const std::string base = "/sys/class/net/" + name;
    // A file that cannot be read leaves its value at 0 or empty, so the adapter counts as neither
    // wired nor up.
    int index = 0, type = 0;
    std::string state;
    std::ifstream(base + "/ifindex") >> index;
    std::ifstream(base + "/type") >> type;
    std::ifstream(base + "/operstate") >> state;
    NetAdapter a;
    a.up = state == "up";
    a.wireless = std::ifstream(base + "/wireless").good() || std::ifstream(base + "/phy80211/name").good();
    // Wi-Fi adapters report type 1 as well, so the wireless test has to come first.
    a.ethernet = !a.wireless && type == 1;  // ARPHRD_ETHER
    found.emplace_back(index, a);
  }
  // readdir promises no order, yet ConnectionTypeOf depends on one, as it stops at the first
  // match.
  std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<NetAdapter> out;
  for (const auto& [index, a] : found) out.push_back(a);
  return out;
}

int32_t ConnectionTypeOf(const std::vector<NetAdapter>& adapters) {
  for (const NetAdapter& a : adapters) {
    // With the wired adapter down and the wireless one up the answer is 1; with both up, the lower
    // interface index decides. An adapter that is up but neither kind, such as a tunnel, is passed
    // over.
    if (!a.up) continue;
    if (a.ethernet) return 0;
    if (a.wireless) return 1;
  }
  return 0;
}

}  // namespace online

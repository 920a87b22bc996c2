// Public header of src/online (namespace online): small platform services.
//
// The branch record (beta or release names of boards and files), CRtcTick
// (a date and time fed from the storefront's server clock), players' names
// made safe for the game's text drawing, and whether this machine's link is
// wireless. Times convert with the C library's reentrant calls (timegm,
// gmtime_r, localtime_r): nothing here touches the process's time zone.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace storefront {
class Client;
}

namespace online {

// Bits of the online status word.
inline constexpr uint32_t kOnlineStatusOnline = 1;
inline constexpr uint32_t kOnlineStatusLost = 2;

struct AppBranchInfo {
  std::atomic<int32_t> beta{0};  // 1 on a storefront beta branch
  std::atomic<int32_t> spare{0};
};

class CRtcTick {
 public:
  CRtcTick() = default;
  virtual ~CRtcTick() = default;
  CRtcTick(const CRtcTick& other) { *this = other; }
  CRtcTick& operator=(const CRtcTick& other);

  void Clear();
  // Fills the date fields from the time (UTC mode) or the local time (local
  // mode); the year, or 0 with nothing changed when it cannot be converted.
  int16_t ToDateTime();
  void SetServerNow(const storefront::Client& client);
  void SetServerNowLocal(const storefront::Client& client);
  void ToLocal();
  void SetUtc(int64_t seconds);
  void SetUtcFrom(const CRtcTick& other) { SetUtc(other.time_); }
  void SetBoth(int64_t seconds);
  // The broken-down time read as UTC.
  void FromDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
  int64_t GetTime() const { return time_; }
  int64_t GetActiveTime() const { return local_ ? local_time_ : time_; }
  bool local() const { return local_; }

  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint32_t spare = 0;

 private:
  bool local_ = false;
  int64_t time_ = 0;
  int64_t local_time_ = 0;
};

// A broken-down time read as UTC, whatever the process's zone.
int64_t PacificMakeTime(const std::tm& tm);

// Names: UTF-8 to at most max_units UTF-16 code units (max 32), each passed
// through filter when one is given (stopping at the first 0 it answers),
// back to UTF-8 (this platform's text drawing reads UTF-8).
using NameFilter = char16_t (*)(char16_t);
std::string ConvertPersonaName(const std::string& utf8, int32_t max_units, NameFilter filter);
char16_t AsciiOnly(char16_t c);
std::string GetPersonaNameAscii(storefront::Client& client, uint64_t user);
std::string GetPersonaName(storefront::Client& client, uint64_t user);
std::string GetOwnPersonaName(storefront::Client& client);

// One network adapter as the connection-type test sees it.
struct NetAdapter {
  bool up = false;
  bool wireless = false;
  bool ethernet = false;  // a wired link (not loopback, not a tunnel)
};
// The machine's adapters in the system's order (/sys/class/net).
std::vector<NetAdapter> ListNetAdapters();
// 1 when the first up adapter that is wired or wireless is wireless, else 0.
int32_t ConnectionTypeOf(const std::vector<NetAdapter>& adapters);

}  // namespace online

// Public header of src/online (namespace online): the players this machine
// met in rooms, kept for the played-with report.
//
// Up to 16 users, each once (the same storefront id and session value is
// kept, not added again). A full list makes room by dropping the first
// user who is no longer in the room; a list of 16 current members refuses
// a seventeenth. Every 5,400 frames (90 s) a non-empty list is taken as a
// report and the reported users leave it. The report is built and goes no
// further: the storefront layer has no played-with call.
//
// Game thread only, inside the room record's lock.
#pragma once

#include <cstdint>
#include <functional>

namespace online {

inline constexpr int32_t kRecentPlayers = 16;
inline constexpr int32_t kRecentReportFrames = 5400;

struct RecentPlayer {
  uint8_t in_use = 0;
  uint64_t user_id = 0;
  uint64_t session_value = 0;
  char id_text[64] = {};
  uint8_t address[16] = {};

  bool Same(const RecentPlayer& o) const { return user_id == o.user_id && session_value == o.session_value; }
};

class RecentPlayers {
 public:
  // True when the user is a linked member of the room now.
  using IsRoomMember = std::function<bool(const RecentPlayer&)>;

  void Clear() { *this = RecentPlayers(); }
  // Adds the user unless it is listed; false when it was not added.
  bool Add(const RecentPlayer& user, const IsRoomMember& is_member);
  void Remove(int32_t index);
  // One frame of the report cycle.
  void Tick();

  int32_t count() const { return count_; }
  const RecentPlayer& entry(int32_t i) const { return entries_[i]; }
  int32_t report_state() const { return report_state_; }
  int32_t report_wait() const { return report_wait_; }
  int32_t reports() const { return reports_; }

 private:
  RecentPlayer entries_[kRecentPlayers];
  int32_t count_ = 0;
  int32_t report_state_ = 0;  // 0 collecting, 1 reported
  int32_t report_wait_ = 0;
  RecentPlayer snapshot_[kRecentPlayers];
  int32_t snapshot_count_ = 0;
  uint8_t report_done_ = 0;
  int32_t report_result_ = 0;
  int32_t reports_ = 0;
};

}  // namespace online

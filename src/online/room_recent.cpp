/*
 * Holds met users in arrival order and drops them once reported. Add appends at the end and, when
 * the list is full, evicts through Remove; Tick copies the list into a snapshot in one call, and a
 * later call removes the snapshot's users and starts the wait.
 */
#include "online/room_recent.h"

namespace online {

bool RecentPlayers::Add(const RecentPlayer& user, const IsRoomMember& is_member) {
  for (int32_t i = 0; i < count_; ++i) {
    if (entries_[i].Same(user)) return false;
  }
  if (count_ >= kRecentPlayers) {
    for (int32_t i = 0; i < count_; ++i) {
      // An empty is_member counts everyone as gone, so the oldest entry is dropped.
      if (!is_member || !is_member(entries_[i])) {
        Remove(i);
        break;
      }
    }
    if (count_ >= kRecentPlayers) return false;
  }
  entries_[count_] = user;
  entries_[count_].in_use = 1;
  ++count_;
  return true;
}

void RecentPlayers::Remove(int32_t index) {
  if (index < 0 || index >= count_) return;
  for (int32_t i = index; i + 1 < count_; ++i) entries_[i] = entries_[i + 1];
  --count_;
  entries_[count_] = RecentPlayer();
}

void RecentPlayers::Tick() {
  if (report_state_ == 1) {
    if (report_done_ != 1) return;
    if (report_result_ == 0) {
      // Matches by identity, not index, because Add may have shifted or added entries since the
      // snapshot.
      for (int32_t s = 0; s < snapshot_count_; ++s) {
        for (int32_t i = 0; i < count_; ++i) {
          if (entries_[i].Same(snapshot_[s])) {
            Remove(i);
            break;
          }
        }
      }
    }
    snapshot_count_ = 0;
    report_state_ = 0;
    report_wait_ = kRecentReportFrames;
    return;
  }
  if (report_wait_ != 0) {
    --report_wait_;
    return;
  }
  if (count_ == 0) return;
  for (int32_t i = 0; i < count_; ++i) snapshot_[i] = entries_[i];
  snapshot_count_ = count_;
  // The report is complete as soon as it is made: nothing takes it further.
  report_done_ = 1;
  report_result_ = 0;
  report_state_ = 1;
  ++reports_;
}

}  // namespace online

// Public header of src/online (namespace online): the room list the room
// screens show after a search.
//
// CNetworkRoomList keeps one entry per room of the last search (at most
// 32), decides for each whether it fits the player's conditions, measures
// the ping to each room's owner one room at a time (sweeps 300 frames
// apart) and appends a room to the display order once it can be shown; a
// room never leaves the order until the next reset. A room that does not
// fit (the player's own room above all) is never shown; a full or locked
// room only with the show-blocked setting 1 and once no other room waits
// for its standing.
//
// Room states: 0 not looked at, 1 listed, 2 does not fit (passing), 3 fits
// with no connection condition, 4 does not fit, 5 shown then found not to
// fit, 6 waiting for its ping, 7 connection condition met, 8 too far, 9 set
// by the screens. Shown: 3, 7, 8 (and 5 stays shown).
//
// Pings are kept for rooms 0 to 9 only (the search answers at most ten);
// a room behind them is left without a ping.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "online/ping_manager.h"
#include "online/room_search_task.h"

namespace online {

class CNetwork;
struct SessionEntry;

inline constexpr int32_t kRoomListRooms = 32;
inline constexpr int32_t kRoomListPings = 10;
inline constexpr int32_t kRoomSweepFrames = 300;
inline constexpr int32_t kRoomDisplayGiveUpFrames = 600;

// What the list compares of one room, by role.
struct RoomFacts {
  uint64_t owner = 0;
  PingAddress address;
  int32_t members = 0;
  int32_t capacity = 0;
  bool locked = false;  // boolean attribute 26
  bool key_flag = false;
  uint16_t key_value = 0;
  bool restricted = false;
  bool user_flag = false;
  uint64_t user_id = 0;
  int32_t connection = 0;
  int32_t rules[2] = {};
};

// The room information (custom data 1, the room information blob) read by
// role: key flag `flag`, key value `filter_value`, restriction
// `filter_restrict`, user flag `avoid_remembered` with the user
// `remembered`, connection condition `word_b`, rule values `word_c` and
// `word_e`. False when the room has no entry or its blob is refused.
bool RoomFactsFromEntry(const SessionEntry& entry, RoomFacts* out);

// The rooms of the last search.
class RoomListSource {
 public:
  virtual ~RoomListSource() = default;
  // 0 when no results are held or the network is off.
  virtual int32_t RoomCount() = 0;
  virtual bool Room(int32_t index, RoomFacts* out) = 0;
  virtual bool NetworkOff() = 0;
  virtual uint64_t OwnId() = 0;
};

// The session layer's last search.
class SearchResultRooms : public RoomListSource {
 public:
  explicit SearchResultRooms(CNetwork& network) : network_(network) {}
  int32_t RoomCount() override;
  bool Room(int32_t index, RoomFacts* out) override;
  bool NetworkOff() override { return false; }
  uint64_t OwnId() override;
  // The room's session becomes the one the direct join takes; an index
  // without a room clears it. False then.
  bool SetJoinTarget(int32_t index);

 private:
  CNetwork& network_;
};

struct RoomListEntryView {
  int32_t room = -1;
  uint8_t unavailable = 0;
  uint8_t warning = 0;
};

class CNetworkRoomList {
 public:
  enum PassState : int32_t { kPassNone = 0, kPassMeasuring = 1, kPassWaiting = 2, kPassDone = 3, kPassNoRooms = 4 };
  enum DisplayState : int32_t { kDisplayNone = 0, kDisplayWaiting = 1, kDisplayShown = 2, kDisplayGaveUp = 3 };
  enum PingState : int32_t { kPingNotMeasured = 0, kPingMeasured = 1, kPingFailedState = 2 };
  enum ListKind : int32_t { kListRankRooms = 0, kListPlayerMatch = 1 };

  CNetworkRoomList(RoomListSource& source, PingManager& ping, const MatchSearchConditions& conditions);
  virtual ~CNetworkRoomList() = default;

  void ClearRooms();
  // list kind 0 rank and casual rooms, 1 player-match rooms, 2 and above
  // neither check.
  void Reset(int32_t list_kind);
  bool Update();
  // Up to 32 entries in display order; the number written.
  int32_t GetEntries(RoomListEntryView out[kRoomListRooms]) const;
  // True when nothing is shown and nothing may still be.
  bool HasNothingToShow() const;

  int32_t room_state(int32_t room) const { return InRange(room) ? rooms_[room].state : 0; }
  void SetUnavailable(int32_t room) {
    if (InRange(room)) rooms_[room].state = 9;
  }
  // 3 out of range, 1 measured with a ping, 2 failed, 0 otherwise.
  int32_t PingStateOf(int32_t room) const;
  // 0 not measured, -1 failed, else the ping in microseconds.
  int32_t PingOf(int32_t room) const;
  bool IsRoomTooFar(int32_t room) const;
  // The room search's check of a picked room: 0 it may be joined; 1 its
  // owner asks for a connection (1..4) and its ping is not known yet; 2 the
  // ping is too weak for it (its class past the last, or above twice what
  // the owner asks); 3 its owner refuses players over the ratio limit (the
  // room information's restriction) and `over_ratio`; 4 the player's own
  // room, or no room readable there.
  int32_t JoinCheck(int32_t room, bool over_ratio) const;
  bool RoomDoesNotFit(int32_t room) const;
  // 4 out of range or offline, 3 no condition, 0 no ping yet, 1 fine, 2 too far.
  int32_t ConnectionCheck(int32_t room, int32_t k) const;
  bool blocked(int32_t room) const { return InRange(room) && rooms_[room].blocked; }
  const std::vector<int32_t>& display_order() const { return order_; }
  int32_t room_count() const { return count_; }
  int32_t pass_state() const { return pass_; }
  int32_t display_state() const { return display_; }
  int32_t current_index() const { return index_; }
  int32_t list_kind() const { return kind_; }

 private:
  struct Room {
    int32_t state = 0;
    bool shown = false;
    bool blocked = false;
    RoomFacts facts;
    bool present = false;
  };
  struct PingResult {
    int32_t state = kPingNotMeasured;
    int32_t ping = 0;
  };
  bool InRange(int32_t room) const { return room >= 0 && room < count_; }
  int32_t ShowBlockedSetting() const;
  bool AnyWaiting() const;
  void Offer(int32_t room);
  bool FullOrLocked(int32_t room) const;
  bool ApplyConnectionStates();
  void PingPassNext();
  void PingPassAdvance();
  int32_t PassEnd() const { return count_ < kRoomListPings ? count_ : kRoomListPings; }

  RoomListSource& source_;
  PingManager& ping_;
  const MatchSearchConditions& conditions_;
  Room rooms_[kRoomListRooms];
  std::vector<int32_t> order_;
  int32_t kind_ = 0;
  int32_t pass_ = kPassNone;
  int32_t count_ = 0;
  PingResult pings_[kRoomListPings];
  bool check_full_ = false;
  bool check_locked_ = false;
  int32_t index_ = 0;
  int32_t wait_ = 0;
  int32_t display_wait_ = 0;
  int32_t display_ = kDisplayNone;
};

}  // namespace online

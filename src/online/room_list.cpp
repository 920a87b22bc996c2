/*
 * Turns the entries of a room search into comparable facts and runs the list that decides, frame
 * by frame, which rooms the player sees. Reset takes the facts from the source, sorts rooms by the
 * player's conditions and starts the ping sweep; Update must then be called repeatedly to collect
 * ping results and settle the rooms that depend on them. Both paths end in Offer, the one place
 * that appends to order_. The sweep (pass_, index_, wait_) and the room states advance separately
 * and meet in pings_, which ConnectionCheck reads.
 */
#include "online/room_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "online/game_session_requests.h"
#include "online/net_rating.h"
#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/session_tasks.h"

namespace online {

namespace {

constexpr int32_t kListRank = 0;
constexpr int32_t kListPlayer = 1;

// Bad text gives 0, the same as the text "0". The digit check matters because strtoull would
// accept a leading blank or sign and turn "-1" into a huge value. Twenty digits is the length of
// the largest 64-bit number, yet 99999999999999999999 still overflows and is caught through errno.
uint64_t LobbyOfText(const std::string& text) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  // strtoull leaves errno alone on success, so an old ERANGE would turn a good number into 0.
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : static_cast<uint64_t>(v);
}

// The level a connection condition allows: 1 two, 2 four, 3 six, 4 eight,
// anything else unlimited.
int32_t AllowedLevel(int32_t condition) {
  switch (condition) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 6;
    case 4: return 8;
    default: return std::numeric_limits<int32_t>::max();
  }
}

}  // namespace

// Works on a local copy, so a refused blob leaves `out` untouched. An entry without custom data
// still succeeds with the defaults: no key, no restriction, no connection condition.
bool RoomFactsFromEntry(const SessionEntry& e, RoomFacts* out) {
  RoomFacts f;
  f.owner = e.has_owner ? e.owner.id : (e.has_owner_id ? e.owner_id : 0);
  f.address.owner = f.owner;
  f.address.lobby = LobbyOfText(e.session_id);
  f.members = e.member_count;
  f.capacity = e.max_members;
  f.locked = e.has_attributes && e.attributes.bools.value[kLockedBoolAttribute - kBoolKeyBase] != 0;
  if (e.has_custom[0]) {
    RoomGlobals g;
    // The declared length may be negative or exceed the data held: -1 reads 0 bytes, and 500 with
    // 200 held reads 200.
    const size_t n = std::min(e.custom[0].size(), static_cast<size_t>(std::max(e.custom_length[0], 0)));
    if (!RoomInfo_ReadBlob(e.custom[0].data(), n, &g)) return false;
    f.key_flag = g.flag != 0;
    f.key_value = g.filter_value;
    f.restricted = g.filter_restrict != 0;
    f.user_flag = g.avoid_remembered != 0;
    f.user_id = g.remembered.id;
    f.connection = g.word_b;
    f.rules[0] = g.word_c;
    f.rules[1] = g.word_e;
  }
  *out = f;
  return true;
}

int32_t SearchResultRooms::RoomCount() { return std::clamp(network_.GetRoomSearchCount(), 0, kRoomListRooms); }

bool SearchResultRooms::Room(int32_t index, RoomFacts* out) {
  const SessionEntry* e = network_.RoomList_GetSearchEntry(index);
  return e != nullptr && RoomFactsFromEntry(*e, out);
}

bool SearchResultRooms::SetJoinTarget(int32_t index) {
  const SessionEntry* e = index >= 0 && index < RoomCount() ? network_.RoomList_GetSearchEntry(index) : nullptr;
  network_.SetJoinSessionId(e);
  return e != nullptr;
}

uint64_t SearchResultRooms::OwnId() { return network_.layer().client().UserId(); }

// The arguments are kept as references, so they must outlive the list, and later changes to the
// conditions take effect without a Reset.
CNetworkRoomList::CNetworkRoomList(RoomListSource& source, PingManager& ping, const MatchSearchConditions& conditions)
    : source_(source), ping_(ping), conditions_(conditions) {
  ClearRooms();
}

void CNetworkRoomList::ClearRooms() {
  pass_ = kPassNone;
  check_full_ = check_locked_ = false;
  index_ = 0;
  wait_ = 0;
  count_ = 0;
  for (PingResult& p : pings_) p = PingResult();
  for (Room& r : rooms_) r = Room();
  order_.clear();
  kind_ = 0;
  display_wait_ = 0;
  display_ = kDisplayNone;
}

int32_t CNetworkRoomList::ShowBlockedSetting() const {
  if (kind_ == kListRank) return conditions_.rank.show_blocked;
  if (kind_ == kListPlayer) return conditions_.player.show_blocked;
  return 0;
}

// State 1 counts as waiting too. This matters inside Reset, where rooms further on are still 1 and
// hold back blocked ones.
bool CNetworkRoomList::AnyWaiting() const {
  for (int32_t i = 0; i < count_; ++i) {
    if (rooms_[i].state == 1 || rooms_[i].state == 6) return true;
  }
  return false;
}

// May be called every frame: `shown` prevents a second entry, and a refused room is tried again
// later. Take show_blocked 1, a full room 0 and an open room 1, neither with a connection
// condition: at room 0's turn in Reset room 1 is still in state 1, so only room 1 is added, and
// the next Update puts room 0 behind it.
void CNetworkRoomList::Offer(int32_t room) {
  Room& r = rooms_[room];
  if (r.shown) return;
  if (r.blocked && (ShowBlockedSetting() != 1 || AnyWaiting())) return;
  order_.push_back(room);
  r.shown = true;
}

bool CNetworkRoomList::FullOrLocked(int32_t room) const {
  const RoomFacts& f = rooms_[room].facts;
  return (check_full_ && f.members == f.capacity) || (check_locked_ && f.locked);
}

// A measured ping of 0 reports 0, not 1, because PingPassNext stores that value for full or locked
// rooms without measuring them.
int32_t CNetworkRoomList::PingStateOf(int32_t room) const {
  if (!InRange(room)) return 3;
  if (room >= kRoomListPings) return 0;
  const PingResult& p = pings_[room];
  if (p.state == kPingMeasured && p.ping != 0) return 1;
  return p.state == kPingFailedState ? 2 : 0;
}

int32_t CNetworkRoomList::PingOf(int32_t room) const {
  if (!InRange(room) || room >= kRoomListPings) return 0;
  const PingResult& p = pings_[room];
  if (p.state == kPingFailedState) return -1;
  return p.state == kPingMeasured ? p.ping : 0;
}

// k picks whose condition is tested: 0 and 1 are the player's and the room's in the rank list, 2
// and 3 the same pair in the player-match list. A k of the other list gives 4, so callers can run
// through all four and pass over 3 and 4.
int32_t CNetworkRoomList::ConnectionCheck(int32_t room, int32_t k) const {
  if (!InRange(room) || source_.NetworkOff()) return 4;
  int32_t condition = 0;
  if (k == 0 && kind_ == kListRank) {
    condition = conditions_.rank.connection;
  } else if (k == 1 && kind_ == kListRank) {
    condition = rooms_[room].facts.connection;
  } else if (k == 2 && kind_ == kListPlayer) {
    condition = conditions_.player.connection;
  } else if (k == 3 && kind_ == kListPlayer) {
    condition = rooms_[room].facts.connection;
  } else {
    return 4;
  }
  if (condition == 0) return 3;
  if (room >= kRoomListPings) return 0;
  const PingResult& p = pings_[room];
  if (p.state != kPingMeasured || p.ping <= 0) return 0;
  // A ping of 1000 gives band 50, and 50 * 12 / 10 = 60 is held against the last class. Below
  // that, the grade comes from the plain band of 50, not from the raised 60.
  const int64_t band = p.ping / 20;
  if (band * 12 / 10 >= RatingClassLast()) return 2;
  const int32_t required = RoomRule_SlotLimit(GetPointRankGrade(band));
  return AllowedLevel(condition) >= required ? 1 : 2;
}

// The first undecided or failed condition settles it; a ping not known yet counts as not too far.
bool CNetworkRoomList::IsRoomTooFar(int32_t room) const {
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t c = ConnectionCheck(room, k);
    if (c == 0) return false;
    if (c == 2) return true;
  }
  return false;
}

// The first reason found wins: the player's own room with a connection condition and no ping gives
// 1, not 4.
int32_t CNetworkRoomList::JoinCheck(int32_t room, bool over_ratio) const {
  if (!InRange(room) || !rooms_[room].present) return 4;
  const RoomFacts& f = rooms_[room].facts;
  const int32_t limit = f.connection;
  if (limit != 0) {
    const int32_t ping = PingOf(room);
    if (ping <= 0) return 1;
    const int32_t grade = RatingClassIndex(ping / 20);
    if (grade < 0 || !IsSlotInRoomCapacity(limit, grade)) return 2;
  }
  if (f.restricted && over_ratio) return 3;
  return f.owner == source_.OwnId() ? 4 : 0;
}

bool CNetworkRoomList::RoomDoesNotFit(int32_t room) const {
  if (!InRange(room)) return false;
  const Room& r = rooms_[room];
  // A room whose data could not be read is not offered.
  if (!r.present) return true;
  const RoomFacts& f = r.facts;
  // Cut to the width of the room's key, so 65537 would compare as 1.
  const uint16_t own_key = static_cast<uint16_t>(conditions_.match_key);
  if (kind_ >= 0 && kind_ <= 2 && f.owner == source_.OwnId()) return true;
  if (kind_ == kListRank) {
    if (f.key_flag && f.key_value != own_key) return true;
    if (f.restricted && conditions_.rank.restriction) return true;
    if (f.user_flag && f.user_id == source_.OwnId()) return true;
  }
  if (kind_ == kListPlayer) {
    const PlayerMatchSearchConditions& p = conditions_.player;
    // Either side's key switch forces the comparison here, while the rank list compares only when
    // the room asks for it.
    if ((p.key_switch != 0 || f.key_flag) && own_key != f.key_value) return true;
    for (int32_t i = 0; i < 2; ++i) {
      if (p.rules[i] >= 1 && p.rules[i] <= 3 && f.rules[i] != p.rules[i]) return true;
    }
  }
  return false;
}

// Moves a room to state 6 once a condition applies, even if its ping is already known; Update then
// decides. Rooms in 7 or 8 are not touched, so a later sweep does not reverse a verdict.
bool CNetworkRoomList::ApplyConnectionStates() {
  bool moved = false;
  for (int32_t i = 0; i < count_; ++i) {
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t c = ConnectionCheck(i, k);
      if (c > 2) continue;
      // Waiting for its standing: shown once the ping decides it.
      if (rooms_[i].state == 1 || rooms_[i].state == 3) {
        rooms_[i].state = 6;
        moved = true;
      }
      break;
    }
  }
  return moved;
}

// ClearRooms zeroes kind_, so the kind is stored after it. The facts and count_ must be in place
// before PingPassNext, which reads the address and the full and locked marks.
void CNetworkRoomList::Reset(int32_t list_kind) {
  ClearRooms();
  kind_ = list_kind;
  count_ = source_.NetworkOff() ? 0 : std::clamp(source_.RoomCount(), 0, kRoomListRooms);
  for (int32_t i = 0; i < count_; ++i) rooms_[i].present = source_.Room(i, &rooms_[i].facts);
  if (count_ > 0) {
    check_full_ = check_locked_ = true;
    index_ = 0;
    PingPassNext();
  } else {
    pass_ = kPassNoRooms;
  }
  display_ = kDisplayWaiting;
  for (int32_t i = 0; i < count_; ++i) rooms_[i].state = 1;
  for (int32_t i = 0; i < count_; ++i) {
    if (RoomDoesNotFit(i)) rooms_[i].state = 2;
  }
  for (int32_t i = 0; i < count_; ++i) {
    if (rooms_[i].state == 2) rooms_[i].state = 4;
  }
  // Has to come before state 1 turns into 3, or a room with a connection condition would be
  // offered without its ping.
  ApplyConnectionStates();
  for (int32_t i = 0; i < count_; ++i) {
    const RoomFacts& f = rooms_[i].facts;
    const bool full = (kind_ == kListRank || kind_ == kListPlayer) && f.members == f.capacity;
    if (full || f.locked) rooms_[i].blocked = true;
  }
  for (int32_t i = 0; i < count_; ++i) {
    if (rooms_[i].state == 1) rooms_[i].state = 3;
    if (rooms_[i].state == 3 || rooms_[i].state == 7) Offer(i);
  }
}

// Also steps over following rooms whose ping failed earlier. At the end it leaves kPassMeasuring,
// which tells Update not to start another measurement.
void CNetworkRoomList::PingPassAdvance() {
  ++index_;
  while (index_ < PassEnd() && pings_[index_].state == kPingFailedState) ++index_;
  if (index_ >= PassEnd()) {
    wait_ = 0;
    pass_ = count_ == 0 ? kPassDone : kPassWaiting;
  }
}

// Starts at most one measurement and returns; Update calls again once it is finished. A pass made
// up only of full or locked rooms runs straight through to waiting.
void CNetworkRoomList::PingPassNext() {
  while (index_ < PassEnd()) {
    if (!FullOrLocked(index_)) {
      ping_.StartMeasure(rooms_[index_].facts.address);
      pass_ = kPassMeasuring;
      return;
    }
    pings_[index_] = {kPingMeasured, 0};
    PingPassAdvance();
  }
  wait_ = 0;
  pass_ = count_ == 0 ? kPassDone : kPassWaiting;
}

bool CNetworkRoomList::Update() {
  if (pass_ == kPassMeasuring && !ping_.IsMeasuring()) {
    int32_t ping = 0;
    int32_t quality = 0;
    const bool valid = ping_.GetResult(&ping, &quality);
    if (index_ >= 0 && index_ < kRoomListPings) {
      pings_[index_] = valid && !ping_.failed() && quality != 0 ? PingResult{kPingMeasured, ping}
                                                                 : PingResult{kPingFailedState, 0};
    }
    PingPassAdvance();
    if (pass_ == kPassMeasuring) PingPassNext();
  } else if (pass_ == kPassWaiting) {
    // Counted before the test, so the new sweep starts on the 301st waiting call.
    if (++wait_ > kRoomSweepFrames) {
      index_ = 0;
      PingPassNext();
    }
  }
  for (int32_t i = 0; i < count_; ++i) {
    // The conditions can change after Reset, so a room that fitted may stop fitting; it keeps any
    // place it has in order_.
    if (rooms_[i].state == 3 && RoomDoesNotFit(i)) rooms_[i].state = 5;
  }
  ApplyConnectionStates();
  for (int32_t i = 0; i < count_; ++i) {
    Room& r = rooms_[i];
    if (r.state == 6) {
      // 7 stands only if no condition is undecided or failed. Both verdicts are offered, so a room
      // too far away is still listed.
      int32_t decided = 7;
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t c = ConnectionCheck(i, k);
        if (c == 0) {
          decided = 6;
          break;
        }
        if (c == 2) {
          decided = 8;
          break;
        }
      }
      if (decided != 6) {
        r.state = decided;
        Offer(i);
      }
    }
    if (r.state == 1) r.state = 3;
    if (r.state == 3 || r.state == 7) Offer(i);
  }
  if (display_ == kDisplayWaiting) {
    if (!order_.empty()) {
      display_ = kDisplayShown;
    } else if (++display_wait_ >= kRoomDisplayGiveUpFrames) {
      display_ = kDisplayGaveUp;
    }
  }
  return true;
}

int32_t CNetworkRoomList::GetEntries(RoomListEntryView out[kRoomListRooms]) const {
  int32_t n = 0;
  for (int32_t room : order_) {
    if (n >= kRoomListRooms) break;
    const Room& r = rooms_[room];
    out[n].room = room;
    // Rooms that turned 5, 8 or 9 after passing Offer stay in the output as unavailable. State 8
    // adds the warning unless the room is blocked.
    out[n].unavailable = r.blocked || (r.state != 3 && r.state != 7) ? 1 : 0;
    out[n].warning = !r.blocked && (r.state == 6 || r.state == 8) ? 1 : 0;
    ++n;
  }
  return n;
}

bool CNetworkRoomList::HasNothingToShow() const {
  if (!order_.empty()) return false;
  const bool blocked_count = ShowBlockedSetting() == 1;
  for (int32_t i = 0; i < count_; ++i) {
    const Room& r = rooms_[i];
    if (r.blocked && !blocked_count) continue;
    if (r.state == 3 || r.state == 7 || r.state == 9) return false;
    // Once the display has given up, rooms still waiting for a ping no longer count, so the list
    // can report itself empty.
    if (r.state == 6 && (display_ == kDisplayWaiting || display_ == kDisplayShown)) return false;
  }
  return true;
}

}  // namespace online

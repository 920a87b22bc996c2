/*
 * Runs one room search at a time as a small state machine and picks a join target from its answer.
 * Step moves from waiting to searching to results, or through restarting back to a new start;
 * StartRequest turns the conditions into filters with WriteRoomSearchFilters, and PickJoinTarget
 * reads the answer. The wait is set once a search has answered, and Step starts no search until
 * TickFrame has brought it to 0. LobbyMatchPublication writes the attributes that the lobby
 * filters compare against.
 */
#include "online/room_search_task.h"

#include <algorithm>
#include <cstring>

#include "online/game_session_requests.h"
#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/session_tasks.h"
#include "online/session_workers.h"

namespace online {

namespace {

constexpr int32_t kEqual = 1;
constexpr int32_t kNotEqual = 2;
constexpr int32_t kAtLeast = 5;
constexpr int32_t kAtMost = 6;
constexpr size_t kSearchTextChars = 32;

// One filter of the writer's form into the request's entry n.
bool WriteFilterEntry(const SearchFilterEntry& f, int32_t n, CNpCppWebApiSessionManagerPostGameSessionsSearch* r) {
  if (f.value_type == 3) return r->SetStringFilter(n, f.comparison, std::string(f.text, strnlen(f.text, 64)));
  // Attribute numbers share one range, while the request takes bool and integer indexes counted
  // from their own base.
  if (f.attribute >= kBoolKeyBase && f.attribute < kStringKeyBase)
    return r->SetBoolFilter(n, f.attribute - kBoolKeyBase, f.comparison, f.number != 0);
  return r->SetIntFilter(n, f.attribute - kIntKeyBase, f.comparison, f.number);
}

}  // namespace

int32_t WriteRoomSearchFilters(const MatchSearchConditions& c, CNpCppWebApiSessionManagerPostGameSessionsSearch* r) {
  r->PrepareFilters();
  int32_t n = 0;
  if (c.match_type == kOnlineMatchRank) {
    const RankMatchConditions& k = c.rank;
    r->SetIntFilter(n++, 7 - kIntKeyBase, kEqual, k.room_code);
    if (k.match_key_flag) r->SetIntFilter(n++, 8 - kIntKeyBase, kEqual, k.match_key);
    // Equal bounds need one entry: 3 and 3 give an equality with 3, while 2 and 5 give at least 2
    // and at most 5.
    if (k.lower_bound == k.upper_bound) {
      r->SetIntFilter(n++, 9 - kIntKeyBase, kEqual, k.lower_bound);
    } else {
      r->SetIntFilter(n++, 9 - kIntKeyBase, kAtLeast, k.lower_bound);
      r->SetIntFilter(n++, 9 - kIntKeyBase, kAtMost, k.upper_bound);
    }
    // Attributes 10 and 11 are the range the room's maker accepts, so an own rating of 4 fits a
    // room with 2 and 6 but not one with 5 and 6.
    r->SetIntFilter(n++, 10 - kIntKeyBase, kAtMost, k.own_rating);
    r->SetIntFilter(n++, 11 - kIntKeyBase, kAtLeast, k.own_rating);
    if (k.lobby.used) {
      const LobbyRows& l = k.lobby;
      r->SetIntFilter(n++, kLobbyRoundsKey - kIntKeyBase, kEqual, l.rounds);
      // The maker's fighter window must contain the searcher's: fighter 7 fits 7..7 and -1..9999,
      // but not 5..5.
      r->SetIntFilter(n++, kLobbyFighterLowKey - kIntKeyBase, kAtMost, l.fighter);
      r->SetIntFilter(n++, kLobbyFighterHighKey - kIntKeyBase, kAtLeast, l.fighter);
      if (l.same_fighter && l.fighter >= 0) r->SetIntFilter(n++, kLobbyFighterKey - kIntKeyBase, kEqual, l.fighter);
      if (l.rated_only) r->SetIntFilter(n++, kLobbyRatedKey - kIntKeyBase, kEqual, 1);
      if (!l.rated) r->SetIntFilter(n++, kLobbyRatedOnlyKey - kIntKeyBase, kEqual, 0);
    }
    if (k.avoid) r->SetStringFilter(n++, kNotEqual, k.avoided_id.substr(0, kAttributeStringBytes - 1));
    return n;
  }
  if (c.match_type != kOnlineMatchPlayer) return -1;
  SearchFilterEntry written[7];
  // The clamp keeps the loop inside written, whatever count the builder returns.
  const int32_t count = std::clamp(c.player.filters.BuildFilters(c.player.beta, written), 0, 7);
  for (int32_t i = 0; i < count; ++i) {
    // n advances only on success, so the next filter takes over a refused entry and no gap is
    // left.
    if (WriteFilterEntry(written[i], n, r)) ++n;
  }
  r->SetStringFilter(n++, kEqual, c.player.search_text.substr(0, kSearchTextChars));
  return n;
}

SessionPublication LobbyMatchPublication(const RankMatchKeys& keys, const LobbyRows& rows, int32_t connection,
                                         const std::string& own_id_text) {
  RoomGlobals room;
  room.word_b = static_cast<uint16_t>(std::clamp(connection, 0, 4));
  SessionPublication p = RankMatchPublication(keys, own_id_text, room);
  const bool own_only = rows.same_fighter && rows.fighter >= 0;
  const int32_t values[][2] = {
      {kLobbyRatedOnlyKey, rows.rated_only ? 1 : 0},
      {kLobbyRoundsKey, rows.rounds},
      {kLobbyFighterKey, rows.fighter},
      {kLobbyFighterLowKey, own_only ? rows.fighter : kLobbyAnyFighterLow},
      {kLobbyFighterHighKey, own_only ? rows.fighter : kLobbyAnyFighterHigh},
      {kLobbyRatedKey, rows.rated ? 1 : 0},
  };
  // Set after RankMatchPublication so that these rows win; kLobbyRatedOnlyKey shares attribute 8
  // with match_key.
  for (const auto& v : values) {
    p.ints.set[v[0] - kIntKeyBase] = true;
    p.ints.value[v[0] - kIntKeyBase] = v[1];
  }
  return p;
}

bool RoomSearchTask::Step() {
  switch (state_) {
    case kWaiting:
      if (cancel_) {
        cancel_ = false;
        state_ = kFinished;
      } else if (wait_ == 0) {
        StartRequest();
      }
      return true;
    case kSearching: {
      if (Poll()) return true;
      const int32_t code = network_.GetRoomSearchResult();
      if (code == 1) {
        state_ = kResults;
        result_ = 0;
      } else if (code == -995) {
        Finish(-997, -995);
      } else if (code == -994) {
        // The retry passes through Restart, which honours a pending cancel before it starts again.
        state_ = kRestarting;
      } else {
        Finish(-998, code);
      }
      return true;
    }
    case kResults:
      // Set only on this path: a failed search leaves wait_ alone, so it does not delay the next
      // request.
      wait_ = period_;
      PickJoinTarget();
      Finish(0, 0);
      // A cancel that arrived during the search has nothing left to stop, so it is dropped.
      cancel_ = false;
      return true;
    case kRestarting:
      if (!Poll()) Restart();
      return true;
    default: return false;
  }
}

bool RoomSearchTask::Poll() {
  // The session layer's poll is false once the request has ended or when
  // none is held; its result code then tells how it ended.
  return network_.PollRoomSearch();
}

void RoomSearchTask::PickJoinTarget() {
  const std::string& current = network_.session().GetJoinedRoomManager().session_id();
  const uint64_t me = network_.layer().client().UserId();
  // Cleared first, so a search without a fitting room leaves no target from the one before.
  network_.SetJoinSessionId(nullptr);
  found_ = false;
  const int32_t n = network_.GetRoomSearchCount();
  for (int32_t i = 0; i < n; ++i) {
    const SessionEntry* e = network_.RoomList_GetSearchEntry(i);
    if (e == nullptr) continue;
    if (!current.empty() && e->session_id == current) continue;
    // The full owner record goes before the bare id; with neither, the owner counts as 0.
    const uint64_t owner = e->has_owner ? e->owner.id : (e->has_owner_id ? e->owner_id : 0);
    if (owner == me) continue;
    network_.SetJoinSessionId(e);
    found_ = true;
    return;
  }
}

void RoomSearchTask::Restart() {
  if (cancel_) {
    cancel_ = false;
    state_ = kFinished;
    return;
  }
  if (wait_ == 0) {
    StartRequest();
  } else {
    state_ = kWaiting;
  }
}

void RoomSearchTask::Request(int32_t kind) {
  kind_ = kind;
  cancel_ = false;
  if (IsRunning()) {
    // A request still in flight has to end before a new one replaces it; Step polls it in this
    // state, and its rooms are not read.
    state_ = kRestarting;
  } else {
    Restart();
  }
}

void RoomSearchTask::Reset(bool full) {
  kind_ = -1;
  state_ = kIdle;
  found_ = false;
  cancel_ = false;
  result_ = 0;
  detail_ = 0;
  // A partial reset keeps the wait, so resetting does not bring the next search forward.
  if (full) {
    wait_ = 0;
    period_ = kSearchWaitFrames;
  }
}

void RoomSearchTask::StartRequest() {
  network_.NewRoomSearchRequest();
  CNpCppWebApiSessionManagerPostGameSessionsSearch* request = network_.GetRoomSearchRequest();
  const int32_t type = conditions_.match_type;
  if (type != kOnlineMatchRank && type != kOnlineMatchPlayer) {
    Finish(kTaskCannotStart, 0);
    return;
  }
  const bool rank = type == kOnlineMatchRank;
  // Without a request only the filters are skipped; StartRoomSearch still runs, and a non-zero
  // code from it becomes the detail of -999.
  if (request != nullptr) {
    request->SetRoomType(rank ? kRoomTypeRank : kRoomTypePlayer);
    WriteRoomSearchFilters(conditions_, request);
    request->SetMaxResults(rank && !conditions_.rank.wide_search ? 5 : 10);
  }
  if (rank) {
    network_.SetRoomSearchParams(kRankSearchFields, kRankSearchCapacity);
  } else {
    network_.SetRoomSearchParams(kPlayerSearchFields, kPlayerSearchCapacity);
  }
  const int32_t code = network_.StartRoomSearch();
  if (code != 0) {
    Finish(-999, code);
    return;
  }
  state_ = kSearching;
}

}  // namespace online

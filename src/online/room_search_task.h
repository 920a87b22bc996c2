// Public header of src/online (namespace online): the room search task,
// the conditions it searches by, and the quick match's join target.
//
// A guest finds rooms through the session layer's search (RoomSearch, one
// request at a time on its worker). The task builds the search's filters
// from the conditions of the wanted match, runs it, and picks the first
// room that is neither the session already joined nor one of this player's
// own as the join target. After every search that answered, the next one
// waits 300 frames, so a screen that keeps asking refreshes at most every
// five seconds; the wait is counted down by TickFrame, once a frame.
//
// Codes (result, detail) once the task has finished (state 5):
//   0/0        fine (found() tells whether a room was picked)
//   -999/code  the search could not start: -998 no request or no field
//              set, -999 no network context, -997 the start was refused
//   -998/code  the search ended with another failure code
//   -997/-995  the storefront search failed with its service code
//   -1000/0    the match type is neither a rank nor a player match
// A search that failed otherwise (-994) is started again instead.
//
// Game thread only; the request is only polled.
#pragma once

#include <cstdint>
#include <string>

#include "online/room_settings.h"

namespace online {

class CNetwork;

// The lobby match flow's lobbies are rank-match rooms under room codes of
// their own. Beside the grades (9 to 11) they publish the rows their maker
// chose on the condition menu, and a search takes a lobby only when the
// rows of both players hold: the same rounds; the searcher's fighter
// inside the fighters the maker meets (all, or its own only) and, when the
// searcher asks for its own fighter, the maker's the same; a rated maker
// when the searcher meets rated players only, and a maker who does not ask
// that when the searcher is not rated. The connection rows are the room
// list's (a ping is needed): the searcher's below, the maker's in its room
// information.
inline constexpr int32_t kLobbyRatedOnlyKey = 8;
inline constexpr int32_t kLobbyRoundsKey = 12;
inline constexpr int32_t kLobbyFighterKey = 13;
inline constexpr int32_t kLobbyFighterLowKey = 14;
inline constexpr int32_t kLobbyFighterHighKey = 15;
inline constexpr int32_t kLobbyRatedKey = 16;
// The fighter window of a maker who meets every fighter (none chosen is
// -1).
inline constexpr int32_t kLobbyAnyFighterLow = -1;
inline constexpr int32_t kLobbyAnyFighterHigh = 9999;
struct LobbyRows {
  bool used = false;  // no lobby row is searched on while clear
  int32_t rounds = 0;
  int32_t fighter = -1;  // the own fighter; -1 none chosen
  bool same_fighter = false;
  bool rated = false;  // the own matches count for a rating
  bool rated_only = false;
};

// A lobby of the lobby match flow: a rank match of keys (its kind and
// grades), with its maker's rows in their attributes and its connection
// row (0 any, 1..4) as the room information's connection condition.
struct RankMatchKeys;
struct SessionPublication;
SessionPublication LobbyMatchPublication(const RankMatchKeys& keys, const LobbyRows& rows, int32_t connection,
                                         const std::string& own_id_text);

// The rank match's own search conditions.
struct RankMatchConditions {
  int32_t room_code = 0;  // attribute 7
  bool match_key_flag = false;
  int32_t match_key = 0;  // attribute 8, only with the flag
  int32_t own_rating = 0;
  int32_t lower_bound = 0;  // attribute 9 (one equality when both are equal)
  int32_t upper_bound = 0;
  bool wide_search = false;  // ten results instead of five
  bool avoid = false;
  std::string avoided_id;  // string attribute 27 must differ from it
  LobbyRows lobby;
  // What the room list reads of them.
  int32_t connection = 0;  // 0 none, 1..4 the ping band allowed
  int32_t show_blocked = 0;
  bool restriction = false;
};

// The player match's search conditions.
struct PlayerMatchSearchConditions {
  RoomSearchGlobals filters;  // the filter writer's words
  bool beta = false;
  std::string search_text;  // string attribute 27 must equal it (32 characters kept)
  // What the room list reads of them.
  int32_t key_switch = 0;
  int32_t connection = 0;
  int32_t rules[2] = {};
  int32_t show_blocked = 0;
};

struct MatchSearchConditions {
  int32_t match_type = 0;  // kOnlineMatchRank or kOnlineMatchPlayer
  int32_t match_key = 0;   // the own 16-bit match key value
  RankMatchConditions rank;
  PlayerMatchSearchConditions player;
};

// The details the search asks of each room, and the member capacity read.
inline constexpr uint32_t kRankSearchFields = 183;
inline constexpr int32_t kRankSearchCapacity = 2;
inline constexpr uint32_t kPlayerSearchFields = 191;
inline constexpr int32_t kPlayerSearchCapacity = 9;
inline constexpr int32_t kSearchWaitFrames = 300;

class RoomSearchTask {
 public:
  enum State : int32_t {
    kIdle = 0, kWaiting = 1, kSearching = 2, kResults = 3, kRestarting = 4, kFinished = 5,
  };

  // The conditions are read at every start; the caller keeps them.
  RoomSearchTask(CNetwork& network, const MatchSearchConditions& conditions)
      : network_(network), conditions_(conditions) {}

  // One frame; true while the state was 1 to 4 at entry.
  bool Step();
  void Restart();
  void Request(int32_t kind);
  void Cancel() { cancel_ = true; }
  bool IsRunning() const { return state_ >= kWaiting && state_ <= kRestarting; }
  // The record to its start; the full reset also clears the wait.
  void Reset(bool full);
  // The per-frame count-down of the wait between searches.
  void TickFrame() {
    if (wait_ > 0) --wait_;
  }
  // Builds and starts one search now (also called by the task itself).
  void StartRequest();

  int32_t state() const { return state_; }
  int32_t requested_kind() const { return kind_; }
  bool found() const { return found_; }
  bool cancel_pending() const { return cancel_; }
  int32_t result() const { return result_; }
  int32_t detail() const { return detail_; }
  int32_t error_class() const { return result_ != 0 ? 6 : 0; }
  int32_t wait() const { return wait_; }
  int32_t wait_period() const { return period_; }

 private:
  void Finish(int32_t result, int32_t detail) {
    state_ = kFinished;
    result_ = result;
    detail_ = detail;
  }
  // Polls the request; true while it runs.
  bool Poll();
  void PickJoinTarget();

  CNetwork& network_;
  const MatchSearchConditions& conditions_;
  int32_t kind_ = -1;
  int32_t state_ = kIdle;
  int32_t wait_ = 0;
  int32_t period_ = kSearchWaitFrames;
  bool found_ = false;
  bool cancel_ = false;
  int32_t result_ = 0;
  int32_t detail_ = 0;
};

// The search request's filter entries for the conditions: how many were
// written (the rest of the eleven stay unused), -1 for another match type.
class CNpCppWebApiSessionManagerPostGameSessionsSearch;
int32_t WriteRoomSearchFilters(const MatchSearchConditions& conditions,
                               CNpCppWebApiSessionManagerPostGameSessionsSearch* request);

}  // namespace online

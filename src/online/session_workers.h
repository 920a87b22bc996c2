// Public header of src/online (namespace online): the session manager's
// workers beside the joined session: the player session, the match record
// an online battle reports to, and the room search.
//
// Each holds one request at a time, steps it once a frame on the game
// thread and keeps an error word (the result word for the search) with
// fixed codes. The player-session and match requests have nothing to reach
// on this platform (joins and leaves answer at once, the match requests end
// unanswered), so the workers end as those requests let them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/game_session_requests.h"
#include "online/np_request.h"
#include "online/profile_requests.h"

namespace online {

class OnlineLayer;

class CPlayerSessionCallbackFuncs {
 public:
  virtual ~CPlayerSessionCallbackFuncs() = default;
  virtual void OnPlayerSessionRead() = 0;
};

// Two-step requests: PrepareJoin or PrepareGet comes first, the caller fills in the request
// through GetJoinRequest or GetGetRequest, then the matching Start call sends it and Update steps
// it. A single request_ slot serves joins, reads and leaves, so they cannot overlap.
class CPlayerSessionWorker {
 public:
  // kPreparing, kRunning, kIdKnown, kReading and kLeaving count as busy; the other five are
  // resting states in which no request is under way.
  enum State : int32_t {
    kIdle = 0, kPreparing = 1, kRunning = 2, kIdKnown = 3, kJoined = 4,
    kReading = 5, kRead = 6, kLeaving = 7, kLeft = 8, kFailed = 9,
  };
  enum Kind : int32_t { kNoKind = 0, kCreate = 1, kJoin = 2, kGet = 3, kLeave = 4 };

  CPlayerSessionWorker() { Init(); }
  // Stop runs while the members still exist; request_ and the id strings are destroyed only after
  // it returns.
  ~CPlayerSessionWorker() { Stop(false); }
  // Deleting the copy operations also suppresses the implicit moves, so a worker stays at one
  // address for its whole life.
  CPlayerSessionWorker(const CPlayerSessionWorker&) = delete;
  CPlayerSessionWorker& operator=(const CPlayerSessionWorker&) = delete;

  void Init();
  void SetUserContext(OnlineLayer* context) { context_ = context; }
  void SetListener(CPlayerSessionCallbackFuncs* listener) { listener_ = listener; }

  bool PrepareJoin();
  bool StartJoin();
  bool PrepareGet();
  bool StartGet();
  bool Leave();
  bool Update();
  void Stop(bool keep_previous);
  // The state is already kIdle when Stop runs, so Stop cannot tell from state_ what was
  // interrupted. Swapping the two lines would change what it sees.
  void ResetToIdle(bool keep_previous) {
    state_ = kIdle;
    Stop(keep_previous);
  }

  CNpCppWebApiSessionManagerPlayerSessionPresence* GetJoinRequest();
  CNpCppWebApiSessionManagerGetPlayerSession* GetGetRequest();
  int32_t state() const { return state_; }
  int32_t error() const { return error_; }
  const std::string& session_id() const { return session_id_; }
  const std::string& previous_session_id() const { return previous_session_id_; }
  // Looks at the id alone, not at the state, so it can differ from IsJoined, for example while an
  // id is known but the join has not ended.
  bool HasSession() const { return !session_id_.empty(); }
  bool IsBusy() const { return !IsResting(); }
  bool IsJoined() const { return state_ == kJoined; }
  bool leave_pending() const { return leave_pending_; }
  // The id the join is for (the caller sets it with the request).
  void SetJoinSessionId(const std::string& id) { join_session_id_ = id.substr(0, kMaxMatchIdChars); }

 private:
  // A state added to the enum counts as busy until it is listed here.
  bool IsResting() const {
    return state_ == kIdle || state_ == kJoined || state_ == kRead || state_ == kLeft || state_ == kFailed;
  }
  bool Refused();
  // Sets only the error and the state; request_ is left as it was, so ending the request is a
  // separate step. kFailed is a resting state, so IsBusy turns false at once.
  void Fail(int32_t code) {
    error_ = code;
    state_ = kFailed;
  }
  void StartRequest();
  void EndRequest();

  int32_t state_ = kIdle;
  // Both raw pointers stay null until their setters are called, and whatever they point to has to
  // outlive its use here.
  OnlineLayer* context_ = nullptr;
  CPlayerSessionCallbackFuncs* listener_ = nullptr;
  int32_t error_ = 0;
  bool prepared_ = false;
  bool created_by_me_ = false;
  std::string session_id_;
  std::string previous_session_id_;
  std::string join_session_id_;
  bool leave_pending_ = false;
  int32_t kind_ = kNoKind;
  std::unique_ptr<CNpCppWebApiBase> request_;
};

// Three request stages share one request_ slot, each with a busy state and the finished state
// after it: kCreating and kCreated, kReporting and kReported, kSendingResults and kResultsSent.
class CSessionStatusWorker {
 public:
  enum State : int32_t {
    kIdle = 0, kCreating = 1, kCreated = 2, kReporting = 3, kReported = 4,
    kSendingResults = 5, kResultsSent = 6, kFinished = 7, kFailed = 8,
  };
  static constexpr size_t kMaxNameChars = 128;

  CSessionStatusWorker() { Init(); }
  ~CSessionStatusWorker() { Clear(); }
  CSessionStatusWorker(const CSessionStatusWorker&) = delete;
  CSessionStatusWorker& operator=(const CSessionStatusWorker&) = delete;

  void Init();
  void SetUserContext(OnlineLayer* context) { context_ = context; }
  bool AllocPlayers();
  bool SetPlayer(int32_t index, const std::string& player_id, uint64_t account);
  int32_t GetPlayerCount() const { return static_cast<int32_t>(players_.size()); }
  bool SetName(const std::string& text);
  bool SetTimeLimit(uint32_t seconds);
  bool SetReportLimit(uint32_t seconds);
  // Also true for an id given through SetMatchId, so it does not prove that CreateMatch has run.
  bool HasMatchId() const { return !match_id_.empty(); }
  // Names the busy states, the reverse of the player worker's IsResting: a state added to the enum
  // counts as not busy until it is listed here.
  bool IsBusy() const { return state_ == kCreating || state_ == kReporting || state_ == kSendingResults; }

  bool CreateMatch();
  bool ReportMatchStatus(int32_t status);
  bool SetResults(const std::vector<int32_t>& values);
  bool ReportMatchResults();
  bool Update();
  void Reset();
  void FreeEntries();
  void Clear();

  int32_t state() const { return state_; }
  int32_t error() const { return error_; }
  int32_t current_status() const { return current_status_; }
  uint32_t match_expiry() const { return expiry_; }
  uint32_t player_timeout() const { return timeout_; }
  const std::string& name() const { return name_; }
  const std::vector<MatchPlayerEntry>& players() const { return players_; }
  const std::vector<int32_t>& values() const { return values_; }
  bool results_pending() const { return results_pending_; }
  bool finish_pending() const { return finish_pending_; }
  // A match id known from elsewhere (a match the service made).
  void SetMatchId(const std::string& id) { match_id_ = id.substr(0, kMaxMatchIdChars); }

 private:
  // As in the player worker, the request itself is not released here.
  void Fail(int32_t code) {
    state_ = kFailed;
    error_ = code;
  }
  void EndRequest();
  void SetIdle(int32_t state, int32_t status);

  OnlineLayer* context_ = nullptr;
  std::vector<MatchPlayerEntry> players_;
  std::vector<int32_t> values_;
  std::string name_;
  std::string match_id_;
  // Both limits start at their maximum rather than at zero.
  uint32_t expiry_ = kMaxMatchExpirySeconds;
  uint32_t timeout_ = kMaxPlayerTimeoutSeconds;
  int32_t state_ = kIdle;
  int32_t kind_ = 0;
  std::unique_ptr<CNpCppWebApiBase> request_;
  // Both statuses start at -1, which keeps "nothing reported" apart from a status of 0.
  int32_t previous_status_ = -1;
  int32_t current_status_ = -1;
  bool results_pending_ = false;
  bool finish_pending_ = false;
  int32_t error_ = 0;
};

// A search has two stages through one request_ slot: kSearching, then kReading, which StartRead
// begins from the search request. PollSearch steps it.
class RoomSearch {
 public:
  enum State : int32_t { kIdle = 0, kSearching = 1, kReading = 2 };
  RoomSearch() = default;
  ~RoomSearch() { Clear(); }
  RoomSearch(const RoomSearch&) = delete;
  RoomSearch& operator=(const RoomSearch&) = delete;

  void SetUserContext(OnlineLayer* context) { context_ = context; }
  void Clear();
  bool PrepareSearch();
  // Only stores the values, unchecked; a request is not touched here.
  void SetSearchRange(uint32_t fields, int32_t capacity) {
    fields_ = fields;
    capacity_ = capacity;
  }
  bool StartSearch();
  bool PollSearch();
  CNpCppWebApiSessionManagerPostGameSessionsSearch* GetSearchRequest();
  CNpCppWebApiSessionManagerGetGameSessions* GetReadRequest();
  int32_t result() const { return result_; }
  int32_t state() const { return state_; }
  int32_t GetSearchResultCount();
  const SessionEntry* GetSearchResult(int32_t index);

 private:
  // If search is the object held by request_, replacing request_ destroys it, so whatever is
  // needed from it has to be taken out first.
  void StartRead(CNpCppWebApiSessionManagerPostGameSessionsSearch& search);
  OnlineLayer* context_ = nullptr;
  int32_t state_ = kIdle;
  int32_t kind_ = 0;
  std::unique_ptr<CNpCppWebApiBase> request_;
  int32_t result_ = 0;
  uint32_t fields_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace online

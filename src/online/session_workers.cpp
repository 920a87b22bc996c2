/*
 * Drives player session, match status and room search requests that take several frames. Each
 * worker owns at most one request in request_, with kind_ naming its concrete type, and nothing
 * here blocks: a start hands the request to the layer given as context, and the later Update or
 * PollSearch calls poll it and move the state. Most refusals and failures end as a negative code
 * in error_ or result_, so callers read that besides the return value. Player session calls go
 * Prepare, then Start, then Update. The match worker queues what it is asked while busy, and the
 * search turns the ids it found into a second, reading request.
 */
#include "online/session_workers.h"

#include <algorithm>

#include "online/online_layer.h"

namespace online {

// ---- Player session ----

void CPlayerSessionWorker::Init() {
  // Everything is forgotten locally and no leave request is sent, so a session still held has to
  // be left through Leave() beforehand.
  EndRequest();
  state_ = kIdle;
  context_ = nullptr;
  listener_ = nullptr;
  error_ = 0;
  prepared_ = false;
  created_by_me_ = false;
  session_id_.clear();
  previous_session_id_.clear();
  join_session_id_.clear();
  leave_pending_ = false;
}

void CPlayerSessionWorker::EndRequest() {
  // The request is terminated before it is destroyed, because it may still be running. kind_ is
  // cleared with it, since the typed getters cast request_ on the strength of kind_ alone.
  if (request_) request_->Terminate();
  request_.reset();
  kind_ = kNoKind;
}

// Common gate of the prepare and start calls. A refusal writes only the code and leaves state and
// request alone, so the operation in flight goes on; passing the gate clears the code of the
// previous operation.
bool CPlayerSessionWorker::Refused() {
  if (leave_pending_) {
    error_ = -998;
    return true;
  }
  if (!IsResting()) {
    error_ = -997;
    return true;
  }
  error_ = 0;
  return false;
}

bool CPlayerSessionWorker::PrepareJoin() {
  if (Refused()) return false;
  previous_session_id_.clear();
  if (HasSession()) {
    // True here means only that the call was not refused: holding a session already is reported as
    // -996 through Fail, and no join request is made.
    Fail(-996);
    return true;
  }
  EndRequest();
  kind_ = kJoin;
  request_ = std::make_unique<CNpCppWebApiSessionManagerPlayerSessionPresence>(true);
  return true;
}

bool CPlayerSessionWorker::StartJoin() {
  if (Refused()) return false;
  previous_session_id_.clear();
  if (HasSession()) {
    Fail(-996);
  } else if (!request_ || kind_ != kJoin) {
    // Update ends the request and clears kind_ after each join, so every join needs its own
    // PrepareJoin; starting twice on one preparation gives -995.
    Fail(-995);
  } else if (context_ == nullptr) {
    Fail(-994);
  } else if (prepared_) {
    StartRequest();
  } else {
    // One preparation frame before the first request; nothing to prepare.
    state_ = kPreparing;
  }
  return true;
}

bool CPlayerSessionWorker::PrepareGet() {
  if (Refused()) return false;
  // Reading does not touch session_id_, so it is allowed with or without a session held, unlike a
  // join.
  EndRequest();
  kind_ = kGet;
  request_ = std::make_unique<CNpCppWebApiSessionManagerGetPlayerSession>();
  return true;
}

bool CPlayerSessionWorker::StartGet() {
  if (Refused()) return false;
  if (!request_ || kind_ != kGet) {
    Fail(-984);
  } else if (context_ == nullptr) {
    Fail(-994);
  } else if (request_->Start(context_)) {
    state_ = kReading;
  } else {
    Fail(-983);
  }
  return true;
}

void CPlayerSessionWorker::StartRequest() {
  if (kind_ != kCreate && kind_ != kJoin) {
    Fail(-999);
    return;
  }
  if (!request_) {
    Fail(-995);
    return;
  }
  // The id is copied into the request only now, so join_session_id_ may still be set after
  // PrepareJoin, up to the start itself.
  if (kind_ == kJoin) GetJoinRequest()->SetSessionId(join_session_id_);
  if (request_->Start(context_)) {
    state_ = kRunning;
  } else {
    Fail(-987);
  }
}

bool CPlayerSessionWorker::Leave() {
  if (leave_pending_) return true;
  if (!IsResting()) {
    // A leave asked for during another operation is remembered and begun by Update once the worker
    // rests. Until then Refused() turns new work away with -998, and asking again changes nothing.
    leave_pending_ = true;
    return true;
  }
  error_ = 0;
  if (!HasSession()) {
    // With no session there is nothing to send: the worker goes straight to kLeft, with -981
    // telling this apart from a leave that was carried out.
    state_ = kLeft;
    Stop(false);
    error_ = -981;
    return true;
  }
  if (context_ == nullptr) {
    state_ = kLeft;
    Stop(false);
    error_ = -994;
    return true;
  }
  EndRequest();
  auto leave = std::make_unique<CNpCppWebApiSessionManagerPlayerSessionPresence>(false);
  leave->SetSessionId(session_id_);
  kind_ = kLeave;
  // The id moves to previous_session_id_ as the leave begins, so the session no longer counts as
  // held while the request runs, yet its id is still known if the leave fails.
  previous_session_id_ = session_id_;
  session_id_.clear();
  leave->Start(context_);  // a refused start shows as a failed request
  request_ = std::move(leave);
  state_ = kLeaving;
  return true;
}

// Local clean-up only. keep_previous is true after a failed leave, which preserves the id of the
// session that could not be left.
void CPlayerSessionWorker::Stop(bool keep_previous) {
  leave_pending_ = false;
  EndRequest();
  session_id_.clear();
  if (!keep_previous) previous_session_id_.clear();
}

CNpCppWebApiSessionManagerPlayerSessionPresence* CPlayerSessionWorker::GetJoinRequest() {
  return kind_ == kJoin ? static_cast<CNpCppWebApiSessionManagerPlayerSessionPresence*>(request_.get()) : nullptr;
}

CNpCppWebApiSessionManagerGetPlayerSession* CPlayerSessionWorker::GetGetRequest() {
  return kind_ == kGet ? static_cast<CNpCppWebApiSessionManagerGetPlayerSession*>(request_.get()) : nullptr;
}

bool CPlayerSessionWorker::Update() {
  if (IsResting() && leave_pending_) {
    // The flag has to be cleared first, because Leave() returns at once while it is set. The
    // switch below then already sees the new state, so a leave begun here is polled in the same
    // frame.
    leave_pending_ = false;
    Leave();
  }
  switch (state_) {
    case kPreparing:
      if (error_ != 0) {
        state_ = kFailed;
        return true;
      }
      // Stays set until Init, so only the first join spends a frame in kPreparing; later ones
      // start directly from StartJoin.
      prepared_ = true;
      StartRequest();
      return true;
    case kRunning: {
      if (request_->Poll()) return true;
      if (request_->result() < 0) {
        Fail(-986);
      } else if (kind_ == kJoin) {
        // The session id is the one the caller asked to join, not one read from the answer.
        // kIdKnown lasts one frame before kJoined.
        session_id_ = join_session_id_;
        created_by_me_ = false;
        if (context_ != nullptr) {
          state_ = kIdKnown;
        } else {
          Fail(-994);
        }
      } else {
        Fail(-999);
      }
      // Comes after the branches above because it clears kind_, which they test.
      EndRequest();
      return true;
    }
    case kIdKnown: state_ = kJoined; return true;
    case kReading: {
      if (request_->Poll()) return true;
      if (request_->result() < 0) {
        Fail(-982);
      } else {
        // The listener is called before EndRequest, while GetGetRequest() still returns the
        // request that holds what was read.
        if (listener_ != nullptr) listener_->OnPlayerSessionRead();
        state_ = kRead;
      }
      EndRequest();
      return true;
    }
    case kLeaving: {
      if (request_ && request_->Poll()) return true;
      const int32_t r = request_ ? request_->result() : kNpCallFailed;
      // Service error 88 counts as having left. Any other negative result sets -978, and the Stop
      // call below then keeps the previous id.
      if (r < 0 && r != kNpServiceError88) error_ = -978;
      state_ = kLeft;
      Stop(error_ != 0);
      return true;
    }
    default: return false;
  }
}

// ---- Match status ----

void CSessionStatusWorker::Init() {
  EndRequest();
  context_ = nullptr;
  players_.clear();
  values_.clear();
  name_.clear();
  match_id_.clear();
  expiry_ = kMaxMatchExpirySeconds;
  timeout_ = kMaxPlayerTimeoutSeconds;
  state_ = kIdle;
  previous_status_ = current_status_ = -1;
  results_pending_ = finish_pending_ = false;
  error_ = 0;
}

void CSessionStatusWorker::EndRequest() {
  if (request_) request_->Terminate();
  request_.reset();
  kind_ = 0;
}

bool CSessionStatusWorker::AllocPlayers() {
  // players_ and values_ must stay the same length, since ReportMatchResults indexes both with one
  // counter. Calling this again also wipes the earlier entries.
  players_.assign(2, MatchPlayerEntry());
  values_.assign(2, 0);
  return true;
}

bool CSessionStatusWorker::SetPlayer(int32_t index, const std::string& player_id, uint64_t account) {
  if (index < 0 || index >= GetPlayerCount()) return false;
  MatchPlayerEntry& p = players_[static_cast<size_t>(index)];
  // The entry is overwritten even when the call returns false, so an empty id leaves it incomplete
  // and CreateMatch then refuses with -10000. Ids longer than 64 bytes are cut.
  p.set = !player_id.empty();
  p.player_id = player_id.substr(0, 64);
  p.kind = 0;
  p.team.clear();
  p.account = account;
  if (!p.Complete()) return false;
  current_status_ = 0;
  return true;
}

bool CSessionStatusWorker::SetName(const std::string& text) {
  // Too long a text is rejected, not cut, and the earlier name stays. The two limits below treat
  // values out of range the same way.
  if (text.size() > kMaxNameChars) return false;
  name_ = text;
  return true;
}

bool CSessionStatusWorker::SetTimeLimit(uint32_t seconds) {
  if (seconds > static_cast<uint32_t>(kMaxMatchExpirySeconds)) return false;
  expiry_ = seconds;
  return true;
}

bool CSessionStatusWorker::SetReportLimit(uint32_t seconds) {
  if (seconds > static_cast<uint32_t>(kMaxPlayerTimeoutSeconds)) return false;
  timeout_ = seconds;
  return true;
}

bool CSessionStatusWorker::CreateMatch() {
  if (players_.empty() || name_.empty()) {
    Fail(-10000);
    return false;
  }
  if (HasMatchId()) {
    Fail(-9999);
    return false;
  }
  for (const MatchPlayerEntry& p : players_) {
    if (!p.Complete()) {
      Fail(-10000);
      return false;
    }
  }
  if (IsBusy()) {
    Fail(-10000);
    return false;
  }
  // Clears the codes, statuses and queued reports of an earlier match, but keeps the players, name
  // and limits that the request is filled from.
  Reset();
  auto create = std::make_unique<CNpCppWebApiSessionManagerCreateMatch>();
  create->SetActivity(name_);
  create->SetExpiry(static_cast<int32_t>(expiry_));
  create->SetPlayerTimeout(static_cast<int32_t>(timeout_));
  create->PreparePlayers(GetPlayerCount());
  for (int32_t i = 0; i < GetPlayerCount(); ++i) {
    const MatchPlayerEntry& p = players_[static_cast<size_t>(i)];
    create->SetPlayer(i, p.player_id, p.kind, p.team, p.account);
  }
  if (!create->Start(context_)) {
    Fail(-9998);
    return false;
  }
  request_ = std::move(create);
  kind_ = 1;
  state_ = kCreating;
  current_status_ = 0;
  return true;
}

bool CSessionStatusWorker::ReportMatchStatus(int32_t status) {
  if (IsBusy()) {
    if (status == 4) {
      // Only status 4 can wait for the running request; any other status is refused with -9996
      // while busy.
      finish_pending_ = true;
      return true;
    }
    Fail(-9996);
    return false;
  }
  if (status == 4 && !HasMatchId()) {
    // Without a match id there is nothing to close, so the finish succeeds locally and no request
    // is sent.
    SetIdle(kFinished, 4);
    return true;
  }
  EndRequest();
  state_ = kIdle;
  error_ = 0;
  if (!HasMatchId()) {
    Fail(-9995);
    return false;
  }
  auto update = std::make_unique<CNpCppWebApiSessionManagerUpdateMatchStatus>();
  update->SetMatchId(match_id_);
  update->SetStatus(status);
  if (!update->Start(context_)) {
    Fail(-9994);
    return false;
  }
  request_ = std::move(update);
  // Update reads this back when the request ends, to tell a finish (4) from the other statuses.
  current_status_ = status;
  kind_ = 2;
  state_ = kReporting;
  return true;
}

bool CSessionStatusWorker::SetResults(const std::vector<int32_t>& values) {
  // Fits the input to the player entries: with two players, {5} becomes {5, 0} and {1, 2, 3}
  // becomes {1, 2}.
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = i < values.size() ? values[i] : 0;
  if (IsBusy()) {
    results_pending_ = true;
    return true;
  }
  return ReportMatchResults();
}

bool CSessionStatusWorker::ReportMatchResults() {
  EndRequest();
  state_ = kIdle;
  error_ = 0;
  if (!HasMatchId()) {
    Fail(-9992);
    return false;
  }
  // Sending the results also drops a queued finish, so no separate status 4 follows them.
  results_pending_ = finish_pending_ = false;
  auto report = std::make_unique<CNpCppWebApiSessionManagerReportMatchResults>();
  report->SetMatchId(match_id_);
  std::vector<CNpCppWebApiSessionManagerReportMatchResults::Result> results;
  for (size_t i = 0; i < players_.size(); ++i) {
    results.push_back({true, players_[i].player_id, values_[i]});
  }
  report->SetResults(results);
  if (!report->Start(context_)) {
    Fail(-9991);
    return false;
  }
  request_ = std::move(report);
  kind_ = 3;
  state_ = kSendingResults;
  current_status_ = 1;
  return true;
}

void CSessionStatusWorker::SetIdle(int32_t state, int32_t status) {
  EndRequest();
  error_ = 0;
  // Without an id the worker can take a new CreateMatch, which refuses with -9999 while one is
  // held.
  match_id_.clear();
  previous_status_ = current_status_;
  current_status_ = status;
  results_pending_ = finish_pending_ = false;
  state_ = state;
}

bool CSessionStatusWorker::Update() {
  if (!IsBusy() || !request_) return false;
  if (request_->Poll()) return true;
  // The result is copied out because EndRequest destroys the request before the code is judged.
  // Here any value other than 0 is a failure, whereas the player session worker tests for negative
  // ones.
  const int32_t r = request_->result();
  switch (state_) {
    case kCreating:
      if (r != 0) {
        EndRequest();
        previous_status_ = current_status_ = -1;
        Fail(-9997);
        return true;
      }
      EndRequest();
      previous_status_ = current_status_;
      current_status_ = -1;
      state_ = kCreated;
      if (finish_pending_) {
        results_pending_ = finish_pending_ = false;
        ReportMatchStatus(4);
      } else {
        ReportMatchStatus(2);
      }
      return true;
    case kReporting: {
      if (r != 0) {
        EndRequest();
        previous_status_ = current_status_ = -1;
        Fail(-9993);
        return true;
      }
      // Saved because current_status_ becomes -1 before the branches below need to know what was
      // reported.
      const int32_t reported = current_status_;
      EndRequest();
      previous_status_ = current_status_;
      current_status_ = -1;
      state_ = kReported;
      if (reported == 4) {
        SetIdle(kFinished, 4);
      } else if (results_pending_) {
        ReportMatchResults();
      } else if (finish_pending_) {
        ReportMatchStatus(4);
      }
      return true;
    }
    case kSendingResults:
      if (r != 0) {
        EndRequest();
        previous_status_ = current_status_ = -1;
        Fail(-9990);
        return true;
      }
      SetIdle(kResultsSent, current_status_);
      return true;
    default: return false;
  }
}

void CSessionStatusWorker::Reset() {
  EndRequest();
  state_ = kIdle;
  error_ = 0;
  previous_status_ = current_status_ = -1;
  match_id_.clear();
  results_pending_ = finish_pending_ = false;
}

void CSessionStatusWorker::FreeEntries() {
  players_.clear();
  values_.clear();
}

void CSessionStatusWorker::Clear() {
  EndRequest();
  state_ = kIdle;
  error_ = 0;
  // CreateMatch refuses with -10000 after this until AllocPlayers and SetPlayer have filled the
  // entries again.
  FreeEntries();
  context_ = nullptr;
}

// ---- Room search ----

void RoomSearch::Clear() {
  if (request_) request_->Terminate();
  request_.reset();
  context_ = nullptr;
  state_ = kIdle;
  kind_ = 0;
  result_ = 0;
  fields_ = 0;
  capacity_ = 0;
}

bool RoomSearch::PrepareSearch() {
  // Clear() drops the context, so it is carried across by hand. fields_ and capacity_ are zeroed
  // too and must be set after this call, or StartSearch fails with -998.
  OnlineLayer* context = context_;
  Clear();
  context_ = context;
  kind_ = 1;
  auto search = std::make_unique<CNpCppWebApiSessionManagerPostGameSessionsSearch>();
  search->PrepareFilters();
  search->ClearResults();
  request_ = std::move(search);
  return true;
}

CNpCppWebApiSessionManagerPostGameSessionsSearch* RoomSearch::GetSearchRequest() {
  // The cast is unchecked, so kind_ must always match the type held in request_: 1 for the search,
  // 2 for the read.
  return kind_ == 1 ? static_cast<CNpCppWebApiSessionManagerPostGameSessionsSearch*>(request_.get()) : nullptr;
}

CNpCppWebApiSessionManagerGetGameSessions* RoomSearch::GetReadRequest() {
  return kind_ == 2 ? static_cast<CNpCppWebApiSessionManagerGetGameSessions*>(request_.get()) : nullptr;
}

bool RoomSearch::StartSearch() {
  // result_ is 0 while the search runs, 1 when it is done and negative when it failed. It is not
  // reset here, so every search begins with PrepareSearch.
  state_ = kSearching;
  if (GetSearchRequest() == nullptr || fields_ == 0 || capacity_ == 0) {
    result_ = -998;
    return false;
  }
  if (context_ == nullptr) {
    result_ = -999;
    return false;
  }
  if (!request_->Start(context_)) {
    result_ = -997;
    return false;
  }
  return true;
}

void RoomSearch::StartRead(CNpCppWebApiSessionManagerPostGameSessionsSearch& search) {
  const int32_t found = search.result_count();
  std::vector<std::string> ids;
  // The ids are copied out first because search refers to the object request_ owns, which is
  // destroyed once request_ takes the read request.
  for (int32_t i = 0; i < found; ++i) ids.push_back(search.result_id(i));
  search.Terminate();
  state_ = kReading;
  kind_ = 2;
  auto read = std::make_unique<CNpCppWebApiSessionManagerGetGameSessions>();
  if (ids.empty()) {
    // Finding no rooms is a success. The read request is stored without being started, so the
    // result getters still have an object to ask.
    request_ = std::move(read);
    result_ = 1;
    return;
  }
  read->PrepareEntries(static_cast<int32_t>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) read->SetSessionId(static_cast<int32_t>(i), ids[i]);
  read->PrepareEntryFields(fields_, capacity_);
  const bool started = read->Start(context_);
  request_ = std::move(read);
  if (!started) result_ = -996;
}

bool RoomSearch::PollSearch() {
  if (!request_ || result_ != 0) return false;
  if (request_->Poll()) return true;
  const int32_t r = request_->result();
  if (r < 0) {
    result_ = r == kNpServiceError89 ? -995 : -994;
    return false;
  }
  if (state_ == kSearching) {
    StartRead(*GetSearchRequest());
    // StartRead may have settled the outcome already: 1 when no ids were found, -996 when the read
    // could not start. Only 0 means there is more to poll.
    return result_ == 0;
  }
  result_ = 1;
  return false;
}

int32_t RoomSearch::GetSearchResultCount() {
  CNpCppWebApiSessionManagerGetGameSessions* read = GetReadRequest();
  // Gives 0 during the search stage, when no read request exists yet.
  return read != nullptr ? read->filled_count() : 0;
}

const SessionEntry* RoomSearch::GetSearchResult(int32_t index) {
  CNpCppWebApiSessionManagerGetGameSessions* read = GetReadRequest();
  // The index runs over the filled entries, which are not necessarily as many as the ids the
  // search found.
  if (read == nullptr || index < 0 || index >= read->filled_count()) return nullptr;
  return read->GetFilledEntry(index);
}

}  // namespace online

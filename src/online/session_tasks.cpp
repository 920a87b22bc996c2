/*
 * Runs the online session work as small state machines that are started once and then stepped by
 * polling: creating, joining and leaving a game session, leaving a player session, picking up a
 * lobby id and writing room properties. A task record holds a state, a result and a detail, while
 * the workers reached through CNetwork carry the requests. UpdateFlow chains the tasks into a
 * host, check or join flow and, when a step fails, starts the leaves and reports the match end.
 * The busy checks step the same tasks, so calling them moves the work on.
 */
#include "online/session_tasks.h"

#include <algorithm>
#include <cstring>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/session_manager.h"
#include "storefront/storefront.h"

namespace online {

namespace {

void PutText(StringAttributes& strings, int32_t slot, const std::string& text) {
  strings.set[slot] = true;
  // Clearing the whole field first keeps the tail of a longer earlier text from staying behind a
  // shorter new one.
  std::memset(strings.value[slot], 0, kAttributeStringBytes);
  // The last byte stays 0: the text always ends inside its field.
  std::memcpy(strings.value[slot], text.data(), std::min(text.size(), kAttributeStringBytes - 1));
}

// The room is taken by value, so the version is stamped on a copy and the caller's room
// information stays unchanged. The blob is then cut to the length the writer returned.
std::vector<uint8_t> RoomInfoBlob(RoomGlobals room, int32_t version) {
  room.version = static_cast<uint16_t>(version);
  std::vector<uint8_t> blob(kRoomInfoBlobBytes);
  blob.resize(RoomInfo_WriteBlob(room, blob.data(), blob.size()));
  return blob;
}

// The session member worker is idle in states 0 (idle), 5 (in session),
// 7 (left) and 8 (ended with a code).
bool JoinedIdle(int32_t state) {
  return state == CGameSessionJoinedRoomManager::kIdle || state == CGameSessionJoinedRoomManager::kInSession ||
         state == CGameSessionJoinedRoomManager::kLeft || state == CGameSessionJoinedRoomManager::kFailed;
}

}  // namespace

SessionPublication RankMatchPublication(const RankMatchKeys& keys, const std::string& own_id_text,
                                        const RoomGlobals& room_info) {
  SessionPublication p;
  p.match_type = kOnlineMatchRank;
  p.max_members = 2;
  // The array order is the attribute slot order, 0 to 6, so moving an entry changes what is
  // published under each slot. Slot 5 is worked out: mode 1 with rule 5 gives 6, while mode 2 with
  // rule 5, or mode 1 with another rule, gives 0.
  const int32_t values[7] = {
      keys.room_code, keys.match_key, keys.own_rating, keys.lower_bound, keys.upper_bound,
      (keys.mode_value == 0 || keys.mode_value == 1) && keys.rule_value == 5 ? 6 : 0, keys.option_value,
  };
  for (int32_t i = 0; i < 7; ++i) {
    p.ints.set[i] = true;
    p.ints.value[i] = values[i];
  }
  p.text27 = own_id_text;
  p.room_info = room_info;
  return p;
}

SessionPublication PlayerMatchPublication(int32_t max_members, const IntAttributes& ints, const std::string& text27,
                                          const RoomGlobals& room_info, std::vector<uint8_t> custom2) {
  SessionPublication p;
  p.match_type = kOnlineMatchPlayer;
  p.max_members = max_members;
  p.ints = ints;
  p.text27 = text27;
  p.room_info = room_info;
  // The vector came in by value, so it can be moved into the publication without another copy.
  p.custom2 = std::move(custom2);
  return p;
}

// ---- the lobby connection ----

void LobbyConnect::Start(int32_t kind) {
  Reset();
  // Kind 1 takes the id that is already stored and is ready at once, with no Update needed. Any
  // other kind opens the overlay and depends on Update being polled until it closes.
  if (kind == 1) {
    network_.layer().sessions().ClearConnectLobbyPending();
    TakeStoredLobbyId();
  } else {
    OpenOverlay();
  }
}

void LobbyConnect::OpenOverlay() {
  network_.layer().sessions().OpenOverlay();
  state_ = kOverlayOpen;
}

void LobbyConnect::TakeStoredLobbyId() {
  // "%llu" of a 64-bit id: at most 20 digits, well inside the 37 bytes.
  text_ = network_.layer().sessions().GetConnectLobbyText().substr(0, kIdTextBytes - 1);
  state_ = kIdReady;
}

// The call that sees the overlay closed still returns true; the next one returns false, with the
// state at kEnded and the text filled.
bool LobbyConnect::Update() {
  if (state_ != kOverlayOpen) return false;
  if (network_.layer().sessions().IsOverlayActive()) return true;
  // An overlay closed without an invitation still ends here; whether the
  // stored id names a lobby is the join's to find out.
  text_ = network_.layer().sessions().GetConnectLobbyText().substr(0, kIdTextBytes - 1);
  state_ = kEnded;
  return true;
}

// ---- the room property task ----

void RoomPropertyTask::Reset() {
  state_ = kIdle;
  result_ = 0;
  for (int32_t& r : requests_) r = kNotSent;
  sent_ = false;
}

void RoomPropertyTask::Prepare(bool reset_all, const IntAttributes& ints, const std::string& text27,
                               const std::vector<uint8_t>& property1, const std::vector<uint8_t>& property2) {
  state_ = kIdle;
  result_ = 0;
  sent_ = false;
  // Without reset_all the outcome of each request is kept, so a repeated call sends just what is
  // still missing. With succeeded, failed and skipped from the last run, StartRequest sends
  // request 1 again and leaves 0 and 2 alone.
  if (reset_all) {
    for (int32_t& r : requests_) r = kNotSent;
  }
  CSessionManager& session = network_.session();
  const CGameSessionJoinedRoomManager& joined = session.GetJoinedRoomManager();
  // Only the room's owner writes its session.
  if (!joined.HasSession() || !joined.created_by_me() || !session.PreparePutAttributes()) {
    state_ = kFailed;
    result_ = kTaskCannotStart;
    return;
  }
  CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes* put = session.GetPutAttributesRequest();
  put->PrepareIntAttributes() = ints;
  PutText(put->PrepareStringAttributes(), 0, text27);
  if (!session.PrepareSetProperties(1) || !session.PrepareSetProperties(2)) {
    state_ = kFailed;
    result_ = kTaskCannotStart;
    return;
  }
  // The property values are the room information's two parts; each
  // request says which it carries.
  session.GetSetPropertiesRequest(1)->SetValueKind(1);
  session.GetSetPropertiesRequest(2)->SetValueKind(2);
  BoolAttributes& bools = put->PrepareBoolAttributes();
  bools.set[kLockedBoolAttribute - kBoolKeyBase] = true;
  bools.value[kLockedBoolAttribute - kBoolKeyBase] = 0;
  sent_ = true;
  // Request 0 carries the attributes and is not treated as empty. An empty property is marked
  // skipped, which Poll counts as good, so it does not make the task fail.
  StartRequest(0, false);
  StartRequest(1, property1.empty());
  StartRequest(2, property2.empty());
  state_ = kRunning;
}

void RoomPropertyTask::StartRequest(int32_t i, bool empty) {
  if (requests_[i] == kSucceeded || requests_[i] == kSkipped) return;
  if (empty) {
    requests_[i] = kSkipped;
    return;
  }
  CSessionManager& session = network_.session();
  // The slot keeps the start error (-977, -994, -974, -976).
  const bool started = i == 0 ? session.StartPutAttributes() : session.StartSetProperties(i);
  requests_[i] = started ? kSending : kRequestFailed;
}

// The call that settles the task still returns true, and the next one returns false. A task that
// is idle also answers true, so waiting for false makes sense only after Prepare.
bool RoomPropertyTask::Poll() {
  if (state_ == kDone || state_ == kFailed) return false;
  if (state_ != kRunning) return true;
  CSessionManager& session = network_.session();
  bool running = false;
  // Every request still being sent is polled on each call, and the task is judged only when none
  // is left running. One failed request therefore does not cut off the others, whose success is
  // kept for a repeat.
  for (int32_t i = 0; i < kRequests; ++i) {
    if (requests_[i] != kSending) continue;
    if (session.PollSlot(i) == 1) {
      running = true;
      continue;
    }
    // A slot that has stopped running succeeded only if its result is exactly 1; any other value
    // counts as a failure.
    requests_[i] = session.GetJoinedRoomManager().slot_result(i) == 1 ? kSucceeded : kRequestFailed;
  }
  if (running) return true;
  const bool all_good = std::all_of(std::begin(requests_), std::end(requests_),
                                    [](int32_t r) { return r == kSucceeded || r == kSkipped; });
  if (all_good) {
    state_ = kDone;
  } else {
    state_ = kFailed;
    result_ = kTaskStartRefused;
  }
  return true;
}

// Bit i stands for request i. If 0 and 2 succeeded the mask is 1 + 4 = 5; a skipped request leaves
// its bit at 0 although the task may be done.
int32_t RoomPropertyTask::DoneMask() const {
  int32_t mask = 0;
  for (int32_t i = 0; i < kRequests; ++i) {
    if (requests_[i] == kSucceeded) mask |= 1 << i;
  }
  return mask;
}

// ---- the tasks ----

SessionTasks::SessionTasks(CNetwork& network, SessionTaskEnvironment& environment, int32_t local_version,
                           SessionStateWords words)
    : network_(network),
      environment_(environment),
      // Rooms carry the version in 16 bits; one that could not be read (-1)
      // is taken as 0.
      local_version_(local_version < 0 || local_version > 0xffff ? 0 : local_version),
      words_(words),
      lobby_connect_(network),
      room_property_(network) {}

SessionTasks::~SessionTasks() {
  // The read callback points at this record.
  network_.SetGetPlayerSessionHandler(nullptr);
}

// Only looks at the worker's state, whereas StepWorker moves the worker on and returns true while
// it has work left. Use this one where a check must not advance anything.
bool SessionTasks::WorkerIdle() const { return JoinedIdle(network_.session().GetJoinedRoomManager().state()); }

bool SessionTasks::StepWorker() { return network_.UpdateGameSession(); }

bool SessionTasks::PlayerWorkerIdle() const { return !network_.IsPlayerSessionBusy(); }

void SessionTasks::SetJoinTarget(const std::string& session_id) {
  network_.session().SetPendingSessionId(session_id.c_str());
}

const std::string& SessionTasks::join_target() const { return network_.session().GetPendingSessionId(); }

// A record started in state 1 answers true twice, going to 2 and then 3, and false from then on. A
// record in state 0 is left untouched and answers false.
bool SessionTasks::StepPlaceholder(SessionTaskRecord& task) {
  if (task.state == 1) {
    task.state = 2;
  } else if (task.state == 2) {
    task.state = 3;
  } else {
    return false;
  }
  task.result = 0;
  return true;
}

// ---- create ----

void SessionTasks::FailCreate(int32_t result, int32_t detail) {
  create_.state = kCreateFailed;
  create_.result = result;
  create_.detail = detail;
}

void SessionTasks::StartCreate(const SessionPublication& room) {
  create_.result = 0;
  create_.detail = 0;
  CGameSessionJoinedRoomManager& joined = network_.session().GetJoinedRoomManager();
  // A refusal ends the task before any request is made. The detail tells a pending leave from a
  // busy worker, as both share one result.
  if (joined.leave_pending()) return FailCreate(kTaskStartRefused, kJoinedLeavePending);
  if (!WorkerIdle()) return FailCreate(kTaskStartRefused, kJoinedBusy);
  if (room.match_type != kOnlineMatchRank && room.match_type != kOnlineMatchPlayer) {
    return FailCreate(kTaskCannotStart, 0);
  }
  // With a session held the worker keeps its request (a reused one) and
  // ends with -996, which the next step reports.
  network_.NewCreateGameSessionRequest();
  if (CNpCppWebApiSessionManagerCreateGameSession* r = network_.GetCreateGameSessionRequest()) {
    // The locked attribute is set at the end of the filling below, so finding it here means this
    // request was filled before. It is refused rather than written over.
    BoolAttributes* bools = r->bool_attributes();
    if (bools != nullptr && bools->set[kLockedBoolAttribute - kBoolKeyBase]) return FailCreate(kTaskStartRefused, 0);
    r->SetKind(room.match_type);
    r->SetRoomType(room.match_type == kOnlineMatchRank ? kRoomTypeRank : kRoomTypePlayer);
    r->SetMaxMembers(room.max_members);
    r->SetMaxSpectators(0);
    r->PrepareIntAttributes() = room.ints;
    PutText(r->PrepareStringAttributes(), 0, room.text27);
    // The room information goes out with this program's own version, whatever version the
    // publication held. A joining player compares that number in StepJoin.
    const std::vector<uint8_t> info = RoomInfoBlob(room.room_info, local_version_);
    r->SetCustomData(0, info.data(), static_cast<int32_t>(info.size()));
    r->SetCustomData(1, room.custom2.data(), static_cast<int32_t>(room.custom2.size()));
    BoolAttributes& fresh = r->PrepareBoolAttributes();
    fresh.set[kLockedBoolAttribute - kBoolKeyBase] = true;
    fresh.value[kLockedBoolAttribute - kBoolKeyBase] = 0;
  }
  // The session manager resets the member table with the start; a refusal
  // shows as the worker's code in the next step.
  network_.StartCreateGameSession();
  create_.state = kCreating;
}

// Returns true on each call that changes the state, the last one included. After the worker ends
// well, one call sets kCreated, one sets kCreateDone, and the third returns false; only then
// should the result be read.
bool SessionTasks::StepCreate() {
  switch (create_.state) {
    case kCreating: {
      if (StepWorker()) return true;
      const int32_t code = network_.session().GetJoinedRoomManager().error();
      if (code != 0) {
        FailCreate(kTaskWorkerCode, code);
      } else {
        create_.state = kCreated;
        create_.result = 0;
      }
      return true;
    }
    case kCreated:
      create_.state = kCreateDone;
      create_.result = 0;
      return true;
    default: return false;
  }
}

// ---- join ----

void SessionTasks::FailJoin(int32_t result, int32_t detail) {
  join_.state = kJoinFailed;
  join_.result = result;
  join_.detail = detail;
}

void SessionTasks::StartJoin(int32_t kind) {
  join_.result = 0;
  join_.detail = 0;
  join_spare_ = 0;
  if (kind == kJoinByPlayerSession) {
    StartPlayerSessionJoin();
  } else {
    StartDirectJoin();
  }
}

// The join target must be set beforehand, by SetJoinTarget or by the handler that reads the player
// session. When the session manager gives no request, the start is still made and StepJoin picks
// up the worker's code.
void SessionTasks::StartDirectJoin() {
  CGameSessionJoinedRoomManager& joined = network_.session().GetJoinedRoomManager();
  if (joined.leave_pending()) return FailJoin(kTaskCannotStart, kJoinedLeavePending);
  if (!WorkerIdle()) return FailJoin(kTaskCannotStart, kJoinedBusy);
  network_.NewJoinGameSessionRequest();
  if (CNpCppWebApiSessionManagerJoinGameSessionAsPlayer* r = network_.GetJoinGameSessionRequest()) {
    r->SetSessionId(join_target());
  }
  network_.StartJoinGameSession();
  join_.state = kJoiningGameSession;
}

void SessionTasks::StartPlayerSessionJoin() {
  CPlayerSessionWorker& worker = network_.session().player_session();
  if (worker.leave_pending()) return FailJoin(kTaskPlayerJoinRefused, -998);
  if (!PlayerWorkerIdle()) return FailJoin(kTaskPlayerJoinRefused, -997);
  // Forgets the version of an earlier join, so that a read which finds no room information cannot
  // pass the version check with an old number.
  joined_room_version_ = -1;
  // With a player session held the worker ends with -996 at once.
  network_.NewJoinPlayerSessionRequest();
  worker.SetJoinSessionId(lobby_connect_.lobby_id_text());
  network_.StartJoinPlayerSession();
  join_.state = kJoiningPlayerSession;
}

void SessionTasks::StartGetPlayerSession() {
  CPlayerSessionWorker& worker = network_.session().player_session();
  if (!network_.NewGetPlayerSessionRequest()) {
    // The worker's code becomes the detail, so the caller can tell why the read was refused.
    const int32_t code = worker.error();
    return FailJoin(kTaskReadRefused, code);
  }
  CNpCppWebApiSessionManagerGetPlayerSession* r = network_.session().GetGetPlayerSessionRequest();
  if (r != nullptr) {
    r->SetSessionId(worker.session_id());
    r->SetWantData(true);
    r->PrepareDataBuffer();
  }
  // Runs when the read delivers its data and leaves two things for StepJoin: the game session to
  // join and the version of its room. The target is set even when the data is missing or too
  // short; the version then stays -1 and the join is refused.
  network_.SetGetPlayerSessionHandler([this](CPlayerSessionWorker& read) {
    SetJoinTarget(read.session_id());
    const CNpCppWebApiSessionManagerGetPlayerSession* got = read.GetGetRequest();
    if (got == nullptr) return;
    const std::vector<uint8_t>& data = got->data();
    // The reported length is held between 0 and the size of the buffer: 250 with a buffer of 100
    // gives 100, and -1 gives 0. Everything below relies on this bound.
    const size_t length = std::min(data.size(), static_cast<size_t>(std::max(got->length(), 0)));
    if (length < 2) return;
    // The first two bytes are a mask with the high byte first, so 00 02 gives 2. Bit 1 says that a
    // room information blob follows at offset 2.
    const uint16_t parts = static_cast<uint16_t>(data[0] << 8 | data[1]);
    RoomGlobals room;
    // The room information is another player's: a blob that does not read
    // leaves the version unknown, and an unknown version is not joined.
    if ((parts & 2u) != 0 && RoomInfo_ReadBlob(data.data() + 2, length - 2, &room)) {
      joined_room_version_ = room.version;
    }
  });
  network_.StartGetPlayerSession();
  join_.state = kReadingPlayerSession;
}

// A join through a player session passes three stages: join the player session, read it, then join
// the game session it names. A direct join begins at the last stage. Each stage waits for its
// worker to go idle before looking at the error, since an earlier look could show an unfinished
// state.
bool SessionTasks::StepJoin() {
  switch (join_.state) {
    case kJoiningPlayerSession: {
      if (!PlayerWorkerIdle()) return true;
      CPlayerSessionWorker& worker = network_.session().player_session();
      if (worker.error() < 0) {
        FailJoin(kTaskPlayerJoinFailed, worker.error());
      } else if (worker.IsJoined()) {
        StartGetPlayerSession();
      } else {
        FailJoin(kTaskPlayerNotJoined, 0);
      }
      return true;
    }
    case kReadingPlayerSession: {
      if (!PlayerWorkerIdle()) return true;
      const int32_t code = network_.session().player_session().error();
      if (code < 0) {
        FailJoin(kTaskReadFailed, code);
      } else if (joined_room_version_ >= 0 && joined_room_version_ == local_version_) {
        StartDirectJoin();
      } else {
        SteamSessionManager& sm = network_.layer().sessions();
        // The stored lobby to join is cleared only when the player is in a valid lobby, and the
        // two mismatch results let the caller tell these cases apart.
        if (storefront::IsLobbyIdValue(sm.GetCurrentLobby())) {
          sm.ClearLobbyToJoin();
          FailJoin(kTaskVersionMismatchInLobby, code);
        } else {
          FailJoin(kTaskVersionMismatch, code);
        }
      }
      return true;
    }
    case kJoiningGameSession: {
      if (StepWorker()) return true;
      const int32_t code = network_.session().GetJoinedRoomManager().error();
      if (code == 0) {
        join_.state = kJoinDone;
        join_.result = 0;
      } else {
        // Two worker codes get results of their own, and the rest share kTaskJoinFailed. The
        // detail keeps the exact code in each case.
        FailJoin(code == kJoinedFailed84 ? kTaskJoinFailed84 : code == kJoinedFailed88 ? kTaskJoinFailed88
                                                                                      : kTaskJoinFailed,
                 code);
      }
      return true;
    }
    default: return false;
  }
}

// ---- leave ----

void SessionTasks::SessionBegun() {
  // Both words belong to the caller and either pointer may be null, in which case that word is
  // skipped.
  if (words_.running != nullptr) *words_.running = 1;
  // A leave of an earlier session is over: this one can be left again.
  if (words_.leaving != nullptr) *words_.leaving = 0;
}

void SessionTasks::SessionEnding() {
  if (words_.running != nullptr) *words_.running = 0;
}

void SessionTasks::StartLeave() {
  // Done even when a leave is already under way, so the running word drops to 0 on every call.
  SessionEnding();
  if (leave_.state != kLeaveIdle) return;
  leave_.result = 0;
  leave_.detail = 0;
  // A worker still busy with a create or join must finish first. StepLeave then waits in
  // kLeaveWaiting and calls BeginLeave once the worker is idle.
  if (StepWorker()) {
    leave_.state = kLeaveWaiting;
  } else {
    BeginLeave();
  }
}

void SessionTasks::BeginLeave() {
  // With no session held there is nothing to send, and the leave counts as done with result 0.
  if (!network_.session().HasGameSession()) {
    leave_.state = kLeaveDone;
    return;
  }
  // The session manager drops the signalling binding with the leave; a
  // refusal shows as the worker's code in the next step.
  network_.session().Leave();
  leave_.state = kLeaving;
}

bool SessionTasks::StepLeave() {
  if (leave_.state > kLeaveFailed || leave_.state < 0) {
    leave_.state = kLeaveFailed;
    leave_.result = kTaskBadState;
    leave_.detail = 0;
    return false;
  }
  switch (leave_.state) {
    case kLeaveWaiting:
      if (!StepWorker()) BeginLeave();
      return true;
    case kLeaving: {
      // Polled into a variable before the worker is stepped, so that the property requests move on
      // even while the worker is busy. The leave ends only when both are quiet.
      const bool slots = network_.PollPropertyRequests();
      if (StepWorker() || slots) return true;
      const int32_t code = network_.session().GetJoinedRoomManager().error();
      if (code != 0) {
        leave_.state = kLeaveFailed;
        leave_.result = kTaskLeaveFailed;
        leave_.detail = code;
      } else {
        leave_.state = kLeaveDone;
        leave_.result = 0;
      }
      return true;
    }
    default: return false;
  }
}

void SessionTasks::StartLeavePlayerSession() {
  if (leave_player_.state != kLeaveIdle) return;
  leave_player_.result = 0;
  leave_player_.detail = 0;
  leave_player_.state = kLeaveWaiting;
  // With an idle worker the first step is taken at once, so the leave goes out in this call and
  // does not wait for the next poll.
  if (PlayerWorkerIdle()) StepLeavePlayerSession();
}

bool SessionTasks::StepLeavePlayerSession() {
  if (leave_player_.state > kLeaveFailed || leave_player_.state < 0) {
    leave_player_.state = kLeaveFailed;
    leave_player_.result = kTaskBadState;
    leave_player_.detail = 0;
    return false;
  }
  CPlayerSessionWorker& worker = network_.session().player_session();
  switch (leave_player_.state) {
    case kLeaveWaiting:
      if (!PlayerWorkerIdle()) return true;
      if (worker.HasSession()) {
        worker.Leave();
        leave_player_.state = kLeaving;
      } else {
        leave_player_.state = kLeaveDone;
      }
      return true;
    case kLeaving: {
      if (!PlayerWorkerIdle()) return true;
      // The code is taken before the worker is put back to idle, since it decides both the reset's
      // argument and the outcome recorded below.
      const int32_t code = worker.error();
      worker.ResetToIdle(code != 0);
      if (code != 0) {
        leave_player_.state = kLeaveFailed;
        leave_player_.result = kTaskLeaveFailed;
        leave_player_.detail = code;
      } else {
        leave_player_.state = kLeaveDone;
        leave_player_.result = 0;
      }
      return true;
    }
    default: return false;
  }
}

// ---- the set-up flow ----

void SessionTasks::StartHostFlow(const SessionPublication& room) {
  failed_step_ = kStepNone;
  failure_code_ = 0;
  // A copy is kept because StartCreate needs the room several updates later, after both
  // placeholder steps have run.
  host_room_ = room;
  step_a_ = SessionTaskRecord{1, 0, 0};
  flow_state_ = kFlowHostA;
}

void SessionTasks::StartCheckFlow() {
  failed_step_ = kStepNone;
  failure_code_ = 0;
  step_a_ = SessionTaskRecord{1, 0, 0};
  flow_state_ = kFlowCheckA;
}

void SessionTasks::StartJoinFlow(int32_t kind) {
  failed_step_ = kStepNone;
  failure_code_ = 0;
  // A join refused right here needs no special case: the first UpdateFlow finds StepJoin returning
  // false with a result other than 0 and fails the flow.
  StartJoin(kind);
  flow_state_ = kFlowJoining;
}

void SessionTasks::StopFlow() {
  failed_step_ = kStepNone;
  failure_code_ = 0;
  flow_state_ = kFlowIdle;
}

// Only forgets the task records and the flow; it leaves no session. Use LeaveNetworkSession when a
// held session has to be given up.
void SessionTasks::ResetFlow() {
  create_ = join_ = leave_ = leave_player_ = step_a_ = step_b_ = SessionTaskRecord{};
  join_spare_ = 0;
  StopFlow();
}

// True also when there is no match to report, so false comes only from ReportMatchEnd itself.
bool SessionTasks::ReportMatchEndIfHeld() {
  const CSessionStatusWorker& status = network_.session().match_status();
  const int32_t s = status.state();
  if (s == CSessionStatusWorker::kCreating || s == CSessionStatusWorker::kReporting ||
      s == CSessionStatusWorker::kSendingResults || status.HasMatchId()) {
    return network_.ReportMatchEnd();
  }
  return true;
}

void SessionTasks::StartLeaveInBackground() {
  SessionEnding();
  if (leave_.state == kLeaveIdle) {
    leave_.result = 0;
    leave_.detail = 0;
    // Unlike StartLeave, this does not step the worker. The leaves started here go on only while
    // something steps them, as NetMemberTask_Update does.
    if (!WorkerIdle()) {
      leave_.state = kLeaveWaiting;
    } else {
      BeginLeave();
    }
  }
  StartLeavePlayerSession();
}

void SessionTasks::FailFlow(int32_t step, int32_t code) {
  // The leaves are started but not waited for, so the flow is already failed while they still run.
  // The answer of the match report is not used.
  StartLeaveInBackground();
  ReportMatchEndIfHeld();
  failed_step_ = step;
  failure_code_ = code;
  flow_state_ = kFlowFailed;
}

// Returns true while the flow goes on and false once it has succeeded or failed. A placeholder
// takes three updates, two to advance and one to hand over, so a check flow ends on the sixth
// call.
bool SessionTasks::UpdateFlow() {
  const auto ended = [](const SessionTaskRecord& t, bool running) { return !running && t.result == 0; };
  switch (flow_state_) {
    case kFlowHostA:
    case kFlowCheckA: {
      if (StepPlaceholder(step_a_)) return true;
      if (!ended(step_a_, false)) {
        FailFlow(kStepA, step_a_.result);
        return false;
      }
      step_b_ = SessionTaskRecord{1, 0, 0};
      flow_state_ = flow_state_ == kFlowHostA ? kFlowHostB : kFlowCheckB;
      return true;
    }
    case kFlowHostB:
    case kFlowCheckB: {
      if (StepPlaceholder(step_b_)) return true;
      if (!ended(step_b_, false)) {
        FailFlow(kStepB, step_b_.result);
        return false;
      }
      if (flow_state_ == kFlowCheckB) {
        flow_state_ = kFlowSucceeded;
        return false;
      }
      // A refused create is not looked at here; the next update sees it through StepCreate and
      // create_.result.
      StartCreate(host_room_);
      flow_state_ = kFlowCreating;
      return true;
    }
    case kFlowCreating: {
      if (StepCreate()) return true;
      if (create_.result != 0) {
        FailFlow(kStepCreate, create_.result);
        return false;
      }
      SessionBegun();
      flow_state_ = kFlowSucceeded;
      return false;
    }
    case kFlowJoining: {
      if (StepJoin()) return true;
      if (join_.result != 0) {
        FailFlow(kStepJoin, join_.result);
        return false;
      }
      SessionBegun();
      flow_state_ = kFlowSucceeded;
      return false;
    }
    case kFlowSucceeded:
    case kFlowFailed: return false;
    // An idle flow lands here and answers true, so do not wait for false on a flow that was not
    // started or has been stopped.
    default: return true;
  }
}

// ---- busy checks ----

bool SessionTasks::NetMemberTask_Update() {
  bool running = false;
  for (SessionTaskRecord* t : {&leave_, &leave_player_}) {
    const bool step = t == &leave_ ? StepLeave() : StepLeavePlayerSession();
    if (t->state == kLeaveDone || t->state == kLeaveFailed) {
      t->state = kLeaveIdle;
    } else if (t->state < 0 || t->state > kLeaveFailed) {
      t->state = kLeaveIdle;
      t->result = kTaskBadState;
    }
    running = running || (step && t->state != kLeaveIdle);
  }
  const int32_t s = network_.session().match_status().state();
  return running || s == CSessionStatusWorker::kCreating || s == CSessionStatusWorker::kReporting ||
         s == CSessionStatusWorker::kSendingResults;
}

bool SessionTasks::AnySessionTaskRunning() {
  // The chain stops at the first task that is running, so the later ones are not stepped in that
  // call. Calling this next to UpdateFlow advances the same tasks twice.
  return StepPlaceholder(step_a_) || StepPlaceholder(step_b_) || StepCreate() || StepJoin();
}

bool SessionTasks::AnyNetworkTaskRunning() {
  if (AnySessionTaskRunning()) return true;
  // Both are called before the answer is formed, so a running room search does not hold up the
  // leaves.
  const bool search = environment_.StepRoomSearch();
  const bool members = NetMemberTask_Update();
  return search || members;
}

bool SessionTasks::IsNetworkTaskBusy() {
  // With the network off the answer is false and nothing is stepped. Otherwise the checks end at
  // the first busy one, so here a running search does keep the leaves from being stepped, unlike
  // in AnyNetworkTaskRunning.
  if (environment_.NetworkOff()) return false;
  if (AnySessionTaskRunning()) return true;
  if (environment_.StepRoomSearch()) return true;
  if (NetMemberTask_Update()) return true;
  if (environment_.PingMeasuring()) return true;
  // A message or a refresh of the joined session still under way.
  if (network_.HasPendingMemberMessage()) return true;
  if (lobby_connect_.IsWaitingForOverlay()) return true;
  return environment_.StepTextEntries();
}

bool SessionTasks::LeaveNetworkSession() {
  // With the network off nothing is left, but no session runs any more.
  SessionEnding();
  // The leaves are only started, so the return value speaks for the match report alone; poll
  // NetMemberTask_Update to see them end.
  if (!environment_.NetworkOff()) StartLeaveInBackground();
  return ReportMatchEndIfHeld();
}

}  // namespace online

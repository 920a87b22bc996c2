/*
 * Carries the player's session from a create or join request, through a member refresh, to the
 * leave, and meanwhile keeps a list of room members and sends them short messages. Update advances
 * the session's state machine, while Poll ticks the keep-alive and the message repeats. Lobby
 * callbacks and refresh answers both feed the member list, so members_, flags_ and messages_ are
 * used under mutex_. A caller prepares a request, fills it in, starts it, then keeps calling
 * Update and Poll. A leave asked for in the middle of a request waits until the state rests.
 */
#include "online/joined_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "online/online_layer.h"
#include "online/signalling.h"
#include "storefront/storefront.h"

namespace online {

// ---- Room member list ----

int32_t JoinedRoomMemberList::Find(const CNpUserId& id, const uint64_t* join_value) const {
  // Matches on the id and ignores the platform. A null join_value accepts the first entry with
  // that id; otherwise the stored value must match too, which tells one stay of a member from a
  // later stay under the same id.
  for (int32_t i = 0; i < kEntries; ++i) {
    const RoomMemberEntry& e = entries_[i];
    if (e.user.valid == 0 || e.user.id != id.id) continue;
    if (join_value != nullptr && e.join_value != *join_value) continue;
    return i;
  }
  return -1;
}

// Takes the first free entry and does not look for duplicates, so the caller must run Find first,
// as AddRoomMember does. A full list gives -1 and changes nothing.
int32_t JoinedRoomMemberList::Add(const CNpUserId& id, uint64_t join_value) {
  for (int32_t i = 0; i < kEntries; ++i) {
    if (entries_[i].user.valid != 0) continue;
    entries_[i] = RoomMemberEntry();
    // The failure flag belongs to the index, not to the entry, so it has to be cleared here or a
    // new member would inherit the mark of the one before.
    flags_[i] = 0;
    entries_[i].user = CNpUserId::FromU64WithPlatform(id.id, id.platform);
    entries_[i].join_value = join_value;
    return i;
  }
  return -1;
}

bool JoinedRoomMemberList::Remove(const CNpUserId& id) {
  const int32_t i = Find(id, nullptr);
  if (i < 0) return false;
  entries_[i] = RoomMemberEntry();
  flags_[i] = 0;
  return true;
}

// Returns true only when the owner stored earlier has the same id. The first call on a fresh list
// stores the owner and gives false; a second call with that id sets confirmed_ and gives true.
bool JoinedRoomMemberList::SetOwner(const CNpUserId& id) {
  bool same = false;
  if (owner_.valid != 0 && owner_.id == id.id) {
    confirmed_ = true;
    same = true;
  }
  owner_ = CNpUserId::FromU64WithPlatform(id.id, id.platform);
  return same;
}

// Accepts the -1 of a failed Find and does nothing then, so callers can pass the result of Find
// straight in.
void JoinedRoomMemberList::MarkFailed(int32_t index) {
  if (index >= 0 && index < kEntries && entries_[index].user.valid != 0) flags_[index] |= 1;
}

void JoinedRoomMemberList::Reset() { *this = JoinedRoomMemberList(); }

int32_t JoinedRoomMemberList::Count() const {
  int32_t n = 0;
  for (const RoomMemberEntry& e : entries_) n += e.user.valid != 0 ? 1 : 0;
  return n;
}

// ---- Messages ----

std::string FormatSessionMessage(int32_t value) {
  char text[32];
  // The zero is padded to a width of three, so a value of 5 gives "000:5". The longest text,
  // "000:-2147483648", has 15 characters and fits the buffer.
  std::snprintf(text, sizeof text, "%0*d:%d", 3, 0, value);
  return text;
}

// Reads what FormatSessionMessage writes: "000:5" gives 5. Text without the prefix, or shorter
// than it, returns false and leaves *value untouched. With no digits after the prefix atoi gives
// 0, and the call still returns true.
bool ParseSessionMessage(const std::string& text, int32_t* value) {
  if (text.compare(0, 4, "000:") != 0) return false;
  *value = std::atoi(text.c_str() + 4);
  return true;
}

// Terminate comes before the request object is destroyed. It may be called with no request, which
// lets the other methods use it freely before setting an entry up again.
void GameSessionMessageEntry::EndRequest() {
  if (request) request->Terminate();
  request.reset();
}

void GameSessionMessageEntry::Reset() {
  EndRequest();
  state = kNew;
  result = 0;
  context = nullptr;
  session_id.clear();
  repeats = 0;
  ticks = 0;
  recipient.Clear();
  join_value = 0;
  value = 0;
}

// Looks for the recipient with the same join value, so a member who left and came back counts as
// gone for a message sent to the earlier stay.
bool CGameSessionMessageSender::StillThere(const GameSessionMessageEntry& e, const JoinedRoomMemberList& members) {
  return members.Find(e.recipient, &e.join_value) >= 0;
}

int32_t CGameSessionMessageSender::Send(OnlineLayer* context, const std::string& session_id,
                                        const CNpUserId& recipient, uint64_t join_value, int32_t value,
                                        JoinedRoomMemberList& members) {
  // One message at a time per recipient and stay: while one is running or waiting to repeat, a
  // further Send returns 0 without queueing anything, even if its value differs.
  for (const GameSessionMessageEntry& e : entries_) {
    if ((e.state == GameSessionMessageEntry::kRunning || e.state == GameSessionMessageEntry::kRepeating) &&
        e.join_value == join_value && SameIdAndPlatform(e.recipient, recipient)) {
      return 0;
    }
  }
  if (value == 0) RecordRecipient(recipient);
  int32_t pick = -1;
  // Searches from the highest index down for an entry that is neither running nor waiting to
  // repeat.
  for (int32_t i = kEntries - 1; i >= 0 && pick < 0; --i) {
    const int32_t s = entries_[i].state;
    if (s != GameSessionMessageEntry::kRunning && s != GameSessionMessageEntry::kRepeating) pick = i;
  }
  // With every entry busy, the one at the front of active_ gives way. Indexes are appended as
  // messages are sent, so the front is the oldest.
  if (pick < 0) pick = active_[0];
  GameSessionMessageEntry& e = entries_[pick];
  e.EndRequest();
  // The chosen index may still be listed from its last use, because Step drops a finished entry
  // one call later. Taking it out before appending keeps each index in active_ once, so no entry
  // is stepped twice in a pass.
  for (int32_t k = 0; k < active_count_; ++k) {
    if (active_[k] != pick) continue;
    for (int32_t j = k; j + 1 < active_count_; ++j) active_[j] = active_[j + 1];
    --active_count_;
    break;
  }
  active_[active_count_++] = pick;
  // Reset clears every field of the entry, so it has to come before the new values are filled in.
  e.Reset();
  e.context = context;
  e.session_id = session_id;
  e.recipient = CNpUserId::FromU64WithPlatform(recipient.id, recipient.platform);
  e.join_value = join_value;
  e.value = value;
  SendNow(e, members);
  // This is 0 when the request started and kJoinedMessageGivenUp when the start was refused, since
  // SendNow then calls Fail.
  return e.result;
}

// Used for the first send and for each repeat. It builds a new request from the entry's stored
// fields and leaves repeats alone, so the count carries across sends.
void CGameSessionMessageSender::SendNow(GameSessionMessageEntry& e, JoinedRoomMemberList& members) {
  e.EndRequest();
  e.request = std::make_unique<CNpCppWebApiSessionManagerSendGameSessionMessage>();
  e.request->SetSessionId(e.session_id);
  e.request->SetRecipients(e.recipient, 1);
  e.request->SetMessage(FormatSessionMessage(e.value));
  if (e.request->Start(e.context)) {
    e.state = GameSessionMessageEntry::kRunning;
  } else {
    Fail(e, members);
  }
}

void CGameSessionMessageSender::Fail(GameSessionMessageEntry& e, JoinedRoomMemberList& members) {
  e.EndRequest();
  // The mark goes to the member only if the same stay is still listed; otherwise Find gives -1 and
  // MarkFailed ignores it.
  members.MarkFailed(members.Find(e.recipient, &e.join_value));
  e.state = GameSessionMessageEntry::kGivenUp;
  e.result = kJoinedMessageGivenUp;
}

// A message ends well when its recipient leaves the member list, not when a send succeeds. After a
// successful send the entry waits kRepeatTicks steps and is sent again on the next one, until the
// recipient is gone or the repeats run out. The caller must hold the lock that guards the members.
void CGameSessionMessageSender::Step(JoinedRoomMemberList& members) {
  for (int32_t k = 0; k < active_count_;) {
    GameSessionMessageEntry& e = entries_[active_[k]];
    if (e.state == GameSessionMessageEntry::kRunning) {
      if (e.request) {
        if (!StillThere(e, members)) {
          e.EndRequest();
          e.result = 0;
          e.state = GameSessionMessageEntry::kRecipientLeft;
        } else if (!e.request->Poll()) {
          // Any result other than 0 gives the message up at once; repeats are for sends that
          // succeeded.
          if (e.request->result() != 0) {
            Fail(e, members);
          } else {
            e.state = GameSessionMessageEntry::kRepeating;
            e.ticks = 0;
          }
        }
      }
      ++k;
    } else if (e.state == GameSessionMessageEntry::kRepeating) {
      if (!StillThere(e, members)) {
        e.EndRequest();
        e.state = GameSessionMessageEntry::kRecipientLeft;
        e.result = 0;
      } else if (e.ticks < kRepeatTicks) {
        ++e.ticks;
      } else {
        e.ticks = 0;
        // The first send is not counted. If kMaxRepeats were 3, there would be four sends in all,
        // and the next expiry would raise repeats to 4 and fail the message.
        if (++e.repeats > kMaxRepeats) {
          Fail(e, members);
        } else {
          SendNow(e, members);
        }
      }
      ++k;
    } else {
      // A finished entry is closed up here, and k stays where it is because the next index has
      // moved into its place.
      for (int32_t j = k; j + 1 < active_count_; ++j) active_[j] = active_[j + 1];
      --active_count_;
    }
  }
}

// Ends the requests and empties the active list but leaves the entries' states and the recent
// recipients as they were; Clear wipes those too.
void CGameSessionMessageSender::TerminateAll() {
  for (GameSessionMessageEntry& e : entries_) e.EndRequest();
  active_count_ = 0;
}

void CGameSessionMessageSender::Clear() {
  for (CNpUserId& r : recent_) r.Clear();
  ring_position_ = 0;
  for (GameSessionMessageEntry& e : entries_) e.Reset();
  active_count_ = 0;
}

bool CGameSessionMessageSender::IsRecentRecipient(const CNpUserId& id) const {
  for (int32_t i = 0; i < ring_position_; ++i) {
    if (recent_[i].valid != 0 && recent_[i].id == id.id) return true;
  }
  return false;
}

void CGameSessionMessageSender::RecordRecipient(const CNpUserId& id) {
  // A recipient already in the ring is not stored again, so repeated sends to one member do not
  // push others out.
  for (const CNpUserId& r : recent_) {
    if (r.valid != 0 && SameIdAndPlatform(r, id)) return;
  }
  // The write position wraps at kRecentRecipients, after which new recipients overwrite the oldest
  // ones.
  recent_[ring_position_] = CNpUserId::FromU64WithPlatform(id.id, id.platform);
  ring_position_ = (ring_position_ + 1) % kRecentRecipients;
}

// ---- Keep-alive ----

void GameSessionKeepAlive::Start(OnlineLayer* context, const std::string& session_id) {
  context_ = context;
  session_id_ = session_id;
  Restart();
}

void GameSessionKeepAlive::Stop() {
  state_ = kOff;
  request_.Terminate();
}

void GameSessionKeepAlive::Restart() {
  // Stop ends any touch under way before the counters return to zero, so its late result cannot
  // count as a failure of the new run.
  Stop();
  failures_ = 0;
  ticks_ = 0;
  state_ = kCounting;
}

// Starts one touch of the session. A refused start turns the keep-alive off at once, without going
// through the failure count.
int32_t GameSessionKeepAlive::TouchNow() {
  request_.Terminate();
  request_.SetSessionId(session_id_);
  ++touches_;
  if (request_.Start(context_)) {
    state_ = kTouching;
    return 0;
  }
  request_.Terminate();
  state_ = kOff;
  return kJoinedKeepAliveStopped;
}

// Reports kJoinedKeepAliveStopped once, on the step that stops it; after that the state is kOff
// and the result is 0. Poll therefore stores the code in keep_alive_error_.
int32_t GameSessionKeepAlive::Step() {
  switch (state_) {
    case kCounting:
      // If kInterval were 3, three steps would count and the fourth would send the touch.
      if (ticks_ < kInterval) {
        ++ticks_;
        return 0;
      }
      return TouchNow();
    case kTouching: {
      if (request_.Poll()) return 0;
      if (request_.result() < 0) {
        // The test comes before the increment, so kFailureLimit failures in a row are tolerated
        // and the next one stops the keep-alive. A success in between sets the count back to 0.
        if (failures_ >= kFailureLimit) {
          Stop();
          return kJoinedKeepAliveStopped;
        }
        ++failures_;
      } else {
        failures_ = 0;
      }
      request_.Terminate();
      ticks_ = 0;
      state_ = kCounting;
      return 0;
    }
    case kGivingUp:
      Stop();
      return kJoinedKeepAliveStopped;
    default: return 0;
  }
}

// ---- The joined session ----

CGameSessionJoinedRoomManager::CGameSessionJoinedRoomManager(OnlineLayer& layer) : layer_(layer) { Reset(); }

CGameSessionJoinedRoomManager::~CGameSessionJoinedRoomManager() {
  // The listeners capture this, so they are removed before the state they use is torn down.
  RemoveListeners();
  Abort(false);
  messages_.Clear();
  keep_alive_.Stop();
}

void CGameSessionJoinedRoomManager::RegisterListeners() {
  SteamSessionManager& sm = layer_.sessions();
  sm.AddListener(SteamSessionManager::kListenChatUpdate,
                 [this](const storefront::CallbackData& d) { OnLobbyMemberStateChange(d); });
  sm.AddListener(SteamSessionManager::kListenChatMessage,
                 [this](const storefront::CallbackData& d) { OnLobbyChatMessage(d); });
  listening_ = true;
}

void CGameSessionJoinedRoomManager::RemoveListeners() {
  if (!listening_) return;
  layer_.sessions().EraseListeners(SteamSessionManager::kListenChatUpdate);
  layer_.sessions().EraseListeners(SteamSessionManager::kListenChatMessage);
  listening_ = false;
}

void CGameSessionJoinedRoomManager::Reset() {
  // Requests and slots end before the session and member data are cleared.
  EndRequest();
  for (int32_t i = 0; i < kSlots; ++i) EndSlot(i);
  state_ = kIdle;
  keep_alive_error_ = 0;
  error_ = 0;
  event_status_ = kEventNone;
  event_code_ = 0;
  message_received_ = false;
  message_value_ = 0;
  prepared_ = false;
  ClearSession();
  previous_session_id_.clear();
  previous_created_by_me_ = false;
  leave_pending_ = false;
  refresh_retries_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    members_.Reset();
    flags_ = 0;
    messages_.Clear();
  }
  removal_ = RoomRemovalNotice();
  // Registration happens once; a later Reset with the listeners still in place must not add a
  // second pair, or each event would be handled twice.
  if (!listening_) RegisterListeners();
}

// RemoveListeners clears listening_, which makes the Reset at the end register the listeners
// afresh.
void CGameSessionJoinedRoomManager::Reinitialize() {
  RemoveListeners();
  Abort(false);
  Reset();
}

// Takes mutex_ itself, so it must not be called with the lock already held; std::mutex is not
// recursive.
uint32_t CGameSessionJoinedRoomManager::flags() {
  std::lock_guard<std::mutex> lock(mutex_);
  return flags_;
}

void CGameSessionJoinedRoomManager::EndRequest() {
  if (request_) request_->Terminate();
  request_.reset();
  request_kind_ = kNoKind;
}

// Clears what an earlier room left behind, so a new create or join starts with no members, flags
// or messages. The recent recipients go as well.
void CGameSessionJoinedRoomManager::ClearRequest() {
  message_received_ = false;
  message_value_ = 0;
  EndRequest();
  std::lock_guard<std::mutex> lock(mutex_);
  members_.Reset();
  flags_ = 0;
  messages_.TerminateAll();
  messages_.Clear();
}

// What a prepare and a start of a create or join both pass first: refused
// (false) while a leave waits or a request runs; with a session already
// held the call is taken and fails (true, state 8).
std::optional<bool> CGameSessionJoinedRoomManager::EnterCreateOrJoin() {
  if (leave_pending_) {
    error_ = kJoinedLeavePending;
    return false;
  }
  if (!IsRestingState()) {
    error_ = kJoinedBusy;
    return false;
  }
  error_ = 0;
  PostEvent(kEventNone, 0);
  previous_session_id_.clear();
  if (HasSession()) {
    Fail(kJoinedHasSession);
    return true;
  }
  // An empty result means go on. A result with a value is what the caller must return itself.
  return std::nullopt;
}

// On success the request is only built. The caller fills it in through GetCreateRequest or
// GetJoinRequest and then starts it with the same kind.
bool CGameSessionJoinedRoomManager::Prepare(int32_t kind) {
  if (const std::optional<bool> ended = EnterCreateOrJoin()) return *ended;
  ClearRequest();
  request_kind_ = kind;
  if (kind == kCreate) {
    auto r = std::make_unique<CNpCppWebApiSessionManagerCreateGameSession>();
    r->SetOwnerRecord(this);
    request_ = std::move(r);
  } else {
    auto r = std::make_unique<CNpCppWebApiSessionManagerJoinGameSessionAsPlayer>();
    r->SetOwnerRecord(this);
    request_ = std::move(r);
  }
  return true;
}

// True means the call was taken, not that it worked: a missing request or context also returns
// true and shows in the state and the error. False means a pending leave or a busy state refused
// it.
bool CGameSessionJoinedRoomManager::StartKind(int32_t kind) {
  if (const std::optional<bool> ended = EnterCreateOrJoin()) return *ended;
  if (!request_ || request_kind_ != kind) {
    Fail(kJoinedNoRequest);
    return true;
  }
  if (context_ == nullptr) {
    Fail(kJoinedNoContext);
    return true;
  }
  return StartPrepare();
}

bool CGameSessionJoinedRoomManager::StartPrepare() {
  // Update sets prepared_ after the first preparation and only Reset clears it here, so later
  // starts send the request at once.
  if (prepared_) {
    StartRequest();
    return true;
  }
  // The first start passes through a preparation step of one frame; it has
  // nothing to do here, so no thread is made for it.
  state_ = kPreparing;
  return true;
}

void CGameSessionJoinedRoomManager::StartRequest() {
  if (request_kind_ != kCreate && request_kind_ != kJoin) {
    Fail(kJoinedBadKind);
    return;
  }
  if (!request_) {
    Fail(kJoinedNoRequest);
    return;
  }
  if (request_->Start(context_)) {
    state_ = kRunning;
  } else {
    Fail(kJoinedRefused);
  }
}

CNpCppWebApiSessionManagerCreateGameSession* CGameSessionJoinedRoomManager::GetCreateRequest() {
  // The cast relies on request_kind_ naming the type held in request_, so the two must be changed
  // together.
  return request_kind_ == kCreate ? static_cast<CNpCppWebApiSessionManagerCreateGameSession*>(request_.get())
                                  : nullptr;
}

CNpCppWebApiSessionManagerJoinGameSessionAsPlayer* CGameSessionJoinedRoomManager::GetJoinRequest() {
  return request_kind_ == kJoin ? static_cast<CNpCppWebApiSessionManagerJoinGameSessionAsPlayer*>(request_.get())
                                : nullptr;
}

void CGameSessionJoinedRoomManager::RememberSession() {
  previous_session_id_ = session_id_;
  previous_created_by_me_ = created_by_me_;
}

// During a running request the leave is only noted, and Update or LeaveIfPending carries it out
// once the state rests. Having no session or no context still ends in kLeft, with the reason in
// the error.
bool CGameSessionJoinedRoomManager::Leave() {
  if (leave_pending_) return true;
  if (!IsRestingState()) {
    leave_pending_ = true;
    return true;
  }
  error_ = 0;
  PostEvent(kEventNone, 0);
  if (!HasSession()) {
    state_ = kLeft;
    Abort(false);
    error_ = kJoinedNoSession;
    return true;
  }
  if (context_ == nullptr) {
    state_ = kLeft;
    Abort(false);
    // Set after Abort, with the state already at kLeft, so the caller sees a finished leave
    // together with its reason.
    error_ = kJoinedNoContext;
    return true;
  }
  EndRequest();
  auto leave = std::make_unique<CNpCppWebApiSessionManagerLeaveGameSession>();
  leave->SetSessionId(session_id_);
  // EndRequest sets the kind to kNoKind, so this has to follow it.
  request_kind_ = kLeave;
  keep_alive_.Stop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.TerminateAll();
  }
  // The id must be copied before ClearSession wipes it. From here HasSession is false, so Poll
  // does nothing while the leave runs.
  RememberSession();
  ClearSession();
  // A refused start shows as a failed request in the next update.
  leave->Start(context_);
  request_ = std::move(leave);
  state_ = kLeaving;
  return true;
}

bool CGameSessionJoinedRoomManager::LeaveIfPending() {
  if (!IsRestingState() || !leave_pending_) return false;
  // Leave returns at once while leave_pending_ is set, so the flag is dropped first.
  leave_pending_ = false;
  Leave();
  return true;
}

void CGameSessionJoinedRoomManager::Fail(int32_t code) {
  error_ = code;
  state_ = kFailed;
}

// Drops the session and all work attached to it but leaves state_ and error_ to the caller. It
// locks mutex_, so the caller must not hold it. With keep_previous the remembered session id
// survives.
void CGameSessionJoinedRoomManager::Abort(bool keep_previous) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    members_.Reset();
    flags_ = 0;
    messages_.TerminateAll();
  }
  leave_pending_ = false;
  EndRequest();
  for (int32_t i = 0; i < kSlots; ++i) EndSlot(i);
  keep_alive_.Stop();
  ClearSession();
  if (!keep_previous) {
    previous_session_id_.clear();
    previous_created_by_me_ = false;
  }
}

void CGameSessionJoinedRoomManager::ResetToIdle() {
  state_ = kIdle;
  Abort(false);
}

bool CGameSessionJoinedRoomManager::Refresh(bool retry) {
  if (!HasSession()) {
    Fail(kJoinedRefreshNoSession);
    return true;
  }
  // Ends the earlier query first, since a retry reuses the same slot.
  EndSlot(kSlotRefresh);
  slot_state_[kSlotRefresh] = kSlotKindRefresh;
  auto r = std::make_unique<CNpCppWebApiSessionManagerGetGameSessions>();
  r->PrepareEntries(1);
  r->SetSessionId(0, session_id_);
  r->PrepareEntryFields(CNpCppWebApiSessionManagerGetGameSessions::kOwner |
                            CNpCppWebApiSessionManagerGetGameSessions::kMaxMembers |
                            CNpCppWebApiSessionManagerGetGameSessions::kMembers,
                        kSessionMemberSlots);
  // A fresh refresh starts the count at 0; a retry adds one, and Update compares it with
  // kMaxRefreshRetries.
  refresh_retries_ = retry ? refresh_retries_ + 1 : 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before the query starts, so a departure seen from now on marks the coming answer as
    // out of date.
    flags_ &= ~(kFlagMemberLeft | kFlagRefreshSetAside);
  }
  const bool started = r->Start(context_);
  slot_request_[kSlotRefresh] = std::move(r);
  if (!started) {
    Fail(kJoinedRefreshRefused);
    return true;
  }
  state_ = kRefreshing;
  return true;
}

void CGameSessionJoinedRoomManager::AddRoomMember(const CNpUserId& id, const char* name_block, uint64_t join_value) {
  (void)join_value;
  // By id alone: a member met again (a refresh after the entry event) is
  // the same member, whatever value it was stored with.
  if (members_.Find(id, nullptr) >= 0) return;
  // The stored value (when the member was met, by the service's clock)
  // only tells a message's recipient from a later member of the same id.
  const int32_t i = members_.Add(id, layer_.client().ServerRealTime());
  // When the list is full the member is left out and the listener is not told.
  if (i < 0) return;
  // The listener is called with mutex_ held, so it must not call back into methods that lock it,
  // such as SendMessage or flags.
  if (listener_ != nullptr) listener_->OnMemberAdded(members_.entry(i), name_block);
}

void CGameSessionJoinedRoomManager::ApplyRefresh(CNpCppWebApiSessionManagerGetGameSessions& request) {
  const SessionEntry* e = request.GetFilledEntry(0);
  if (e == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (e->has_max_members && listener_ != nullptr) listener_->OnMemberLimit(e->max_members);
  if (e->has_owner && e->owner.valid != 0) {
    // True from the second matching answer on. The event is raised only if no other is waiting, so
    // an earlier one is not overwritten.
    if (members_.SetOwner(e->owner)) {
      flags_ |= kFlagOwnerConfirmed;
      if (event_status_ == kEventNone) {
        event_status_ = kEventRefreshed;
        message_received_ = false;
      }
    }
    if (listener_ != nullptr) listener_->OnSessionOwner(e->owner);
  }
  if (!e->has_members) return;
  // Someone left while the query ran, so its member list may still name them and would bring them
  // back. The list is set aside and Update asks again; the limit and the owner above have been
  // taken already.
  if ((flags_ & kFlagMemberLeft) != 0) {
    flags_ |= kFlagRefreshSetAside;
    return;
  }
  // The reported count may exceed the records held: a count of 10 with 4 records reads 4.
  const int32_t n = std::min<int32_t>(e->member_count, static_cast<int32_t>(e->members.size()));
  for (int32_t i = 0; i < n; ++i) {
    const SessionMemberRecord& m = e->members[static_cast<size_t>(i)];
    AddRoomMember(m.user.user, m.user.name, m.join_time);
  }
}

// Moves the session on by at most one state per call, apart from a waiting leave, which is started
// first. The result is false in the states with nothing to drive and when a refresh fails.
bool CGameSessionJoinedRoomManager::Update() {
  if (IsRestingState() && leave_pending_) {
    leave_pending_ = false;
    Leave();
  }
  switch (state_) {
    case kPreparing: {
      // The start cleared both the event and the error, so a code found here was posted during the
      // preparation and fails the request before it is sent.
      const int32_t posted = event_status_ == kEventFailed ? event_code_ : error_;
      if (posted != 0) {
        Fail(posted);
        return true;
      }
      prepared_ = true;
      StartRequest();
      return true;
    }
    case kRunning: {
      if (request_->Poll()) return true;
      const int32_t result = request_->result();
      if (result < 0) {
        Fail(result == kNpServiceError88 ? kJoinedFailed88
                                         : (result == kNpServiceError84 ? kJoinedFailed84 : kJoinedFailed));
      } else {
        if (request_kind_ == kCreate) {
          // The id is read from the request here, before EndRequest below destroys it.
          session_id_ = GetCreateRequest()->session_id();
          created_by_me_ = true;
        } else {
          session_id_ = GetJoinRequest()->session_id();
          created_by_me_ = false;
        }
        // A removal from an earlier room is no word about this one.
        removal_ = RoomRemovalNotice();
        keep_alive_.Start(context_, session_id_);
        // Start has stored the context and the session id, but only the session's creator keeps it
        // alive, so a joiner's keep-alive is switched off again.
        if (!created_by_me_) keep_alive_.Stop();
        if (context_ != nullptr) {
          state_ = kJoined;
        } else {
          Fail(kJoinedNoContext);
        }
      }
      EndRequest();
      return true;
    }
    case kJoined: Refresh(false); return true;
    case kRefreshing: {
      CNpCppWebApiBase* r = slot_request_[kSlotRefresh].get();
      if (r == nullptr) return false;
      if (r->Poll()) return true;
      if (r->result() < 0) {
        Fail(kJoinedRefreshFailed);
        EndSlot(kSlotRefresh);
        return false;
      }
      // The result is applied here, on the game thread, with the worker done.
      ApplyRefresh(*static_cast<CNpCppWebApiSessionManagerGetGameSessions*>(r));
      // Checked after ApplyRefresh has released the lock, because flags() takes it. Once the
      // retries are used up the session goes on without that list, holding the members learned
      // from entry events.
      if ((flags() & kFlagRefreshSetAside) != 0 && refresh_retries_ < kMaxRefreshRetries) {
        Refresh(true);
        return true;
      }
      EndSlot(kSlotRefresh);
      if (listener_ != nullptr) listener_->OnGameSessionReady();
      state_ = kInSession;
      return true;
    }
    case kLeaving: {
      if (request_ && request_->Poll()) return true;
      // A missing request counts as a failed call, so the leave still ends instead of waiting
      // forever.
      const int32_t result = request_ ? request_->result() : kNpCallFailed;
      // kNpServiceError88 is accepted as a completed leave.
      if (result < 0 && result != kNpServiceError88) error_ = kJoinedLeaveFailed;
      state_ = kLeft;
      // Leave set the error to 0, so a nonzero value means this leave failed, and the previous
      // session's id is kept. After a good leave it is cleared.
      Abort(error_ != 0);
      return true;
    }
    default: return false;
  }
}

// Each call is one tick for the keep-alive and the messages, so kInterval and kRepeatTicks count
// calls of Poll, not time. The result is false on both paths.
bool CGameSessionJoinedRoomManager::Poll() {
  if (!HasSession()) return false;
  if (created_by_me_ && keep_alive_.Step() == kJoinedKeepAliveStopped) keep_alive_error_ = kJoinedKeepAliveStopped;
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.Step(members_);
  return false;
}

// ---- Slots ----

void CGameSessionJoinedRoomManager::EndSlot(int32_t slot) {
  if (!InSlotRange(slot)) return;
  if (slot_request_[slot]) slot_request_[slot]->Terminate();
  slot_request_[slot].reset();
  slot_state_[slot] = 0;
  slot_result_[slot] = 0;
}

// Takes ownership of the request. The slot must be in range: EndSlot checks it, but the writes
// after it do not.
void CGameSessionJoinedRoomManager::PutSlot(int32_t slot, int32_t kind, CNpCppWebApiBase* request) {
  EndSlot(slot);
  slot_state_[slot] = kind;
  slot_request_[slot].reset(request);
}

bool CGameSessionJoinedRoomManager::PreparePutAttributes() {
  if (!HasSession() || !created_by_me_) return false;
  PutSlot(kSlotPut, kSlotKindPut, new CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes(true));
  return true;
}

bool CGameSessionJoinedRoomManager::PrepareSetProperties(int32_t slot) {
  if (!InSlotRange(slot) || !HasSession() || !created_by_me_) return false;
  PutSlot(slot, kSlotKindProperties, new CNpCppWebApiSessionManagerSetGameSessionProperties());
  return true;
}

bool CGameSessionJoinedRoomManager::PreparePatchAttributes() {
  if (!HasSession() || !created_by_me_) return false;
  PutSlot(kSlotPatch, kSlotKindPatch, new CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes(false));
  return true;
}

// Gives null when the slot holds another kind, which lets StartSlot choose its cast by kind alone.
CNpCppWebApiBase* CGameSessionJoinedRoomManager::SlotRequest(int32_t slot, int32_t kind) const {
  if (!InSlotRange(slot) || slot_state_[slot] != kind) return nullptr;
  return slot_request_[slot].get();
}

bool CGameSessionJoinedRoomManager::StartSlot(int32_t slot, int32_t kind) {
  if (!InSlotRange(slot)) return false;
  CNpCppWebApiBase* r = SlotRequest(slot, kind);
  if (r == nullptr) {
    slot_result_[slot] = kJoinedSlotMissing;
    return false;
  }
  if (context_ == nullptr) {
    slot_result_[slot] = kJoinedNoContext;
    return false;
  }
  if (!HasSession()) {
    slot_result_[slot] = kJoinedNoSession;
    return false;
  }
  // Any kind but kSlotKindProperties is cast to the search attributes class, which serves both put
  // and patch.
  if (kind == kSlotKindProperties) {
    static_cast<CNpCppWebApiSessionManagerSetGameSessionProperties*>(r)->SetSessionId(session_id_);
  } else {
    static_cast<CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes*>(r)->SetSessionId(session_id_);
  }
  // A result of 0 means no outcome yet, and SessionRequests_Poll looks only at slots with that
  // value, so an old outcome must be cleared before the start.
  slot_result_[slot] = 0;
  if (r->Start(context_)) return true;
  slot_result_[slot] = kJoinedSlotRefused;
  return false;
}

int32_t CGameSessionJoinedRoomManager::SessionRequests_Poll(int32_t slot) {
  if (!InSlotRange(slot) || !slot_request_[slot] || slot_result_[slot] != 0) return 0;
  CNpCppWebApiBase& r = *slot_request_[slot];
  if (r.Poll()) return 1;
  // The outcome is stored once, 1 for success or kJoinedSlotFailed, and later polls return 0
  // without asking the request again.
  slot_result_[slot] = r.result() < 0 ? kJoinedSlotFailed : 1;
  return 0;
}

bool CGameSessionJoinedRoomManager::PollAllSlots() {
  bool any = false;
  // The poll stands to the left of the or, so every slot is polled; the other way round, the first
  // running slot would keep the later ones from being polled.
  for (int32_t i = 0; i < kSlots; ++i) any = SessionRequests_Poll(i) == 1 || any;
  return any;
}

bool CGameSessionJoinedRoomManager::IsSlotRunning(int32_t slot) const {
  return InSlotRange(slot) && slot_request_[slot] && slot_result_[slot] == 0 && slot_request_[slot]->IsRunning();
}

bool CGameSessionJoinedRoomManager::AnySlotRunning() const {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (IsSlotRunning(i)) return true;
  }
  return false;
}

// ---- Events ----

void CGameSessionJoinedRoomManager::OnLobbyMemberStateChange(const storefront::CallbackData& event) {
  // Only the lobby this session is; another's changes are not ours.
  if (!HasSession() || std::to_string(event.lobby_id) != session_id_) return;
  // A kick of another member is handled as a departure, while a kick of this user sets the removal
  // notice instead of changing the member list.
  if (event.value == storefront::kMemberEntered) {
    OnMemberEntered(event.user_id);
  } else if (event.value == storefront::kMemberKicked && event.user_id == layer_.client().UserId()) {
    // The service itself took us out at the owner's word.
    removal_.state = -2;
    removal_.error = kRemovedFromRoom;
    removal_.step = 0;
  } else if (event.value == storefront::kMemberLeft || event.value == storefront::kMemberKicked) {
    OnMemberLeft(event.user_id);
  }
}

void CGameSessionJoinedRoomManager::OnLobbyChatMessage(const storefront::CallbackData& event) {
  constexpr size_t kNotice = CNpCppWebApiSessionManagerSendGameSessionMessage::kNoticeBytes;
  if (event.bytes.size() < kNotice) return;
  uint64_t target = 0;
  // The target's id is in bytes 16 to 23, lowest byte first: 0x01 then 0x02 and six zeros give
  // 0x0201, which is 513. The size test above keeps short messages out.
  for (int b = 0; b < 8; ++b) target |= static_cast<uint64_t>(event.bytes[16 + static_cast<size_t>(b)]) << (8 * b);
  if (target != layer_.client().UserId()) return;
  // Any member can post chat; only the owner may say who is removed.
  if (layer_.client().lobbies().GetLobbyOwner(event.lobby_id) != event.user_id || event.user_id == 0) {
    ++forged_notices_;
    return;
  }
  removal_.state = -2;
  removal_.error = kRemovedFromRoom;
  removal_.step = 0;
}

// Adds the member with the id's text as the name, padded with zeros in the name block. The lock
// ends before the packet is sent, so mutex_ is not held during the call to the client.
void CGameSessionJoinedRoomManager::OnMemberEntered(uint64_t id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    flags_ |= kFlagMemberEntered;
    const CNpUserId user = CNpUserId::FromU64WithPlatform(id, kLobbyMemberPlatform);
    char name[kNameBlockBytes] = {};
    std::memcpy(name, user.text, strnlen(user.text, kNameChars));
    AddRoomMember(user, name, 0);
  }
  const uint8_t zeros[kSignalPacketBytes] = {};
  layer_.client().SendP2PPacket(id, zeros, kSignalPacketBytes, storefront::P2PSend::kReliable, kSignalPingChannel);
}

void CGameSessionJoinedRoomManager::OnMemberLeft(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Set even when the member is not listed, because a refresh under way may still be about to
  // report them.
  flags_ |= kFlagMemberLeft;
  const CNpUserId user = CNpUserId::FromU64WithPlatform(id, kLobbyMemberPlatform);
  const int32_t i = members_.Find(user, nullptr);
  if (i < 0) return;
  // The listener is told first, since Remove blanks the entry it is given.
  if (listener_ != nullptr) listener_->OnMemberRemoved(members_.entry(i));
  members_.Remove(user);
}

int32_t CGameSessionJoinedRoomManager::GetEventStatus() const {
  // A posted event takes precedence over the state and stays until it is cleared. With none
  // posted, kRunning gives 3 and kInSession gives 1.
  if (event_status_ != kEventNone) return event_status_;
  switch (state_) {
    case kPreparing:
    case kRunning:
    case kJoined:
    case kRefreshing:
    case kLeaving: return 3;
    case kInSession: return 1;
    case kLeft: return 2;
    case kFailed: return -3;
    default: return 4;
  }
}

void CGameSessionJoinedRoomManager::RaiseRefreshedEvent() {
  if (event_status_ != kEventNone) return;
  event_status_ = kEventRefreshed;
  message_received_ = false;
}

void CGameSessionJoinedRoomManager::RaiseMessageEvent(int32_t value) {
  // An event already waiting wins, and the new message's value is then not stored.
  if (event_status_ != kEventNone) return;
  event_status_ = kEventMessage;
  message_received_ = true;
  message_value_ = value;
}

const int32_t* CGameSessionJoinedRoomManager::GetReceivedMessage(int32_t* length) const {
  if (!message_received_) {
    *length = 0;
    return nullptr;
  }
  *length = 4;
  // Points into this object, so the value can change with a later message or a reset; copy it if
  // it must last. The length of 4 is the size of an int32_t.
  return &message_value_;
}

bool CGameSessionJoinedRoomManager::IsRoomMemberFlagged(const CNpUserId& id, uint64_t join_value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The flag is the mark MarkFailed leaves when a message to this stay of the member is given up.
  const int32_t i = members_.Find(id, &join_value);
  return i >= 0 && members_.flag(i) != 0;
}

bool CGameSessionJoinedRoomManager::HasRoomMemberWithOtherPlatform(const CNpUserId& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < JoinedRoomMemberList::kEntries; ++i) {
    const RoomMemberEntry& e = members_.entry(i);
    // Compares ids by hand because Find ignores the platform and would stop at the first entry
    // with the id.
    if (e.user.valid != 0 && e.user.id == id.id && e.user.platform != id.platform) return true;
  }
  return false;
}

int32_t CGameSessionJoinedRoomManager::SendMessage(const CNpUserId& recipient, uint64_t join_value, int32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The join value must be the one stored in the member's entry. With any other value StillThere
  // fails, and the next Step ends the message as if the recipient had left.
  return messages_.Send(context_, session_id_, recipient, join_value, value, members_);
}

bool CGameSessionJoinedRoomManager::IsRecentMessageRecipient(const CNpUserId& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_.IsRecentRecipient(id);
}

}  // namespace online

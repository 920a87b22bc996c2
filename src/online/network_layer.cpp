/*
 * Brings the online services up and down and keeps the player's online and sign-in state in
 * between. StartOnlineServices claims the services, empties the request slots and subscribes to
 * the storefront's server link; UpdateOnlineServices then pumps signalling and turns changes in
 * the network into status flags, until a shutdown undoes it. Those flags live in the OnlineLayer,
 * so each change reads and rewrites the layer's word. The sign-in dialog is a small step machine
 * driven by repeated updates, which asks the network layer whether a link is up. Session and board
 * calls are mostly passed on to the session manager and the slot tables.
 */
#include "online/network_layer.h"

#include <chrono>

#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "online/platform_services.h"

namespace online {

namespace {

// A wired or wireless link that is up counts as a connection.
int32_t QueryAdapters() {
  for (const NetAdapter& a : ListNetAdapters()) {
    if (a.up && (a.ethernet || a.wireless)) return 1;
  }
  return 0;
}

// Steady time is needed because HeldNetworkQuery subtracts two readings; a clock set back would
// keep an old answer past its hold.
int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// How long the adapters' answer is kept.
constexpr int64_t kNetworkQueryHoldMs = 1000;

}  // namespace

int32_t HeldNetworkQuery::Ask() {
  const int64_t now = clock_();
  // answered_ lets the first call through whatever the clock reads. With a hold of 1000, an answer
  // taken at 5000 serves up to 5999 and is replaced at 6000.
  if (!answered_ || now - answered_at_ >= hold_ms_) {
    answer_ = query_();
    answered_ = true;
    answered_at_ = now;
  }
  return answer_;
}

// Works by side effect as well as by result: 0x80550006 gives -998 and also moves the sign-in
// flags from active to lost. The dialog's poll translates these results once more before the
// player's result is set.
int32_t MapSignInResult(CNetwork& network, uint32_t code) {
  switch (code) {
    case 0: return 0;
    case 0x804101E2u:
    case 0x80550018u: network.SetServiceFault(); return -999;
    case 0x80550006u:
    case 0x8055000Au:
    case 0x8055000Cu: network.MarkSignInLostFlags(); return -998;
    case 0x8055000Bu: return -997;
    case 0x8055000Du:
    case 0x8055000Eu: return -996;
    case 0x8055000Fu:
    case 0x80550010u: return -995;
    case 0x80550012u: return -994;
    // An unlisted code shares -999 with the service fault codes but does not latch the fault.
    default: return -999;
  }
}

// ---- Sign-in dialog ----

int32_t CPSNLogInDialog::Open() {
  step_ = 1;
  return 0;
}

// Step 4 has no case in Update, so a finished dialog stays finished until it is opened again.
// Close only resets the request; result_ is what callers read.
int32_t CPSNLogInDialog::FailSignIn(int32_t code) {
  Close();
  step_ = 4;
  result_ = code;
  state_ = kFinished;
  open_ = false;
  return code;
}

// The result is 1, not 0, because OpenDialog sets 0 and a dialog still running must look different
// from a successful one.
void CPSNLogInDialog::SucceedSignIn() {
  Close();
  step_ = 4;
  result_ = 1;
  state_ = kFinished;
  open_ = false;
}

// Starts a request only when none is under way. Otherwise it drops the running one and leaves
// -1000, which the next poll turns into a failed sign-in with -998.
int32_t CPSNLogInDialog::RestartSignInRequest() {
  if (request_state_ == -1) {
    request_state_ = 0;
    request_result_ = -1;
    return -1;
  }
  request_state_ = -1;
  request_result_ = -1000;
  return -1000;
}

// A request under way completes at its first poll with code 0. With none under way the stored
// result is judged again, so a new round needs RestartSignInRequest first.
bool CPSNLogInDialog::PollSignInRequest() {
  if (request_state_ != -1) {
    request_result_ = MapSignInResult(network_, 0);
    request_state_ = -1;
  }
  const int32_t r = request_result_;
  if (r >= 0) return r == 0;
  // Each code is moved to the dialog's own range: -998 becomes -997, and -996 becomes -994. The
  // dialog's -999 is thereby left to mean that no network was available in step 1.
  switch (r) {
    case -1000:
    case -999:
    case -1: FailSignIn(-998); break;
    case -998: FailSignIn(-997); break;
    case -997: FailSignIn(-996); break;
    case -996: FailSignIn(-994); break;
    case -995: FailSignIn(-993); break;
    case -994: FailSignIn(-992); break;
    default: break;
  }
  return false;
}

// Advances at most one step per call. With a network and no entry over the limit, the first call
// starts a request, the second starts another and the third finishes with success.
void CPSNLogInDialog::Update() {
  switch (step_) {
    case 1: {
      if (!network_.IsNetworkAvailable()) {
        FailSignIn(-999);
        return;
      }
      // A negative limit, the default included, counts as 0, so a single positive entry then fails
      // the sign-in; an empty list passes.
      const int32_t limit = limit_ < 0 ? 0 : limit_;
      for (int32_t v : entries_) {
        if (v > limit) {
          FailSignIn(-998);
          return;
        }
      }
      step_ = 2;
      RestartSignInRequest();
      return;
    }
    case 2:
      if (PollSignInRequest()) {
        step_ = 3;
        // The poll left the request idle, so without this restart step 3 would accept the first
        // round's result as its own.
        RestartSignInRequest();
      }
      return;
    case 3:
      if (PollSignInRequest()) SucceedSignIn();
      return;
    default: return;
  }
}

// Does nothing once the sign-in has finished, which keeps kFinished and the result readable.
void CPSNLogInDialog::CloseIfOpen() {
  if (!open_) return;
  Close();
  open_ = false;
  state_ = kIdle;
}

// False covers a closed dialog, a failure and a success alike, so the caller must look at the
// result to tell them apart.
bool CPSNLogInDialog::UpdateIfOpen() {
  if (!open_) return false;
  Update();
  return state_ == kRunning;
}

int32_t CPSNLogInDialog::OpenDialog() {
  result_ = 0;
  state_ = kRunning;
  const int32_t r = Open();
  if (r == 0) open_ = true;
  return r;
}

// ---- Band-width test ----

bool CNpBandWidthTest::Start() {
  // Only Reset clears busy_; a second Start without it is refused and moves the state to 2.
  if (busy_) {
    state_ = 2;
    return false;
  }
  busy_ = true;
  result_ = 0;
  state_ = 1;
  return true;
}

// The return value is false even when the test ends here; callers see the end as state 2.
bool CNpBandWidthTest::Poll() {
  if (state_ == 1) {
    done_ = true;
    state_ = 2;
  }
  return false;
}

// ---- The network layer ----

CNetwork::CNetwork(OnlineLayer& layer)
    : layer_(layer), dialog_(*this), session_(layer), os_network_(QueryAdapters, SteadyMilliseconds, kNetworkQueryHoldMs) {}

// Shutdown acts only after StartOnlineServices. The listener is stopped separately because it can
// be started without that, and its callbacks hold a pointer to this object.
CNetwork::~CNetwork() {
  ShutdownOnlineServiceObjects();
  StopInetStatusListener();
}

// running_ is set before the outcome is known, so a shutdown also cleans up after a failed start.
// Every negative code is reported as -999, even the -990 for services already held.
int32_t CNetwork::StartOnlineServices() {
  running_ = true;
  return InitOnlineServiceObjects() < 0 ? kServicesStartFailed : 0;
}

int32_t CNetwork::InitOnlineServiceObjects() {
  if (library_state_ == -1) library_state_ = 0;
  leaderboard_slots_.ReleaseAll();
  leaderboard_slots_.Reset();
  leaderboard_slots_.set_context(&layer_);
  cloud_slots_.ReleaseAll();
  cloud_slots_.Reset();
  cloud_slots_.set_context(&layer_);
  // A second start leaves the running services as they are.
  if (owner_ != nullptr) return kServicesAlreadyStarted;
  // The same word serves ClaimOnlineServices, so a claim by someone else also stops a start with
  // -990.
  owner_ = this;
  started_ = true;
  context_ = &layer_;
  session_.SetUserContext(context_);
  invitations_.Terminate();
  layer_.users().Clear();
  layer_.client().net_utils().CheckPingDataUpToDate(1.0e10f);
  service_fault_ = service_fault2_ = false;
  StartInetStatusListener();
  objects_initialised_ = true;
  return 0;
}

int32_t CNetwork::ResetOnlineServiceState() {
  objects_initialised_ = false;
  ResetRequestHandles();
  service_fault_ = service_fault2_ = false;
  // A claim made by another owner survives this reset.
  if (owner_ == this) owner_ = nullptr;
  // Besides unsubscribing, this clears the layer's status flags and ends the status watch, if the
  // listener was running.
  StopInetStatusListener();
  ResetSignIn();
  push_events_.Reset();
  session_.Reset();
  invitations_.Terminate();
  leaderboard_slots_.ReleaseAll();
  cloud_slots_.ReleaseAll();
  started_ = false;
  if (library_state_ >= 0) library_state_ = -1;
  context_ = nullptr;
  session_.SetUserContext(nullptr);
  local_user_.Reset();
  return 0;
}

int32_t CNetwork::ShutdownOnlineServiceObjects() {
  if (running_) {
    dialog_.CloseIfOpen();
    layer_.users().Clear();
    ResetOnlineServiceState();
  }
  running_ = false;
  return 0;
}

// A repeated call adds no subscriptions, but it still puts the status back to unknown and the link
// back to connected.
bool CNetwork::StartInetStatusListener() {
  online_status_ = kOnlineUnknown;
  if (!listening_) {
    storefront::Client& c = layer_.client();
    subscriptions_.push_back(
        c.Subscribe(kServersConnectedCallback, [this](const storefront::CallbackData&) { OnServersConnected(); }));
    subscriptions_.push_back(c.Subscribe(kServersDisconnectedCallback,
                                         [this](const storefront::CallbackData&) { OnServersDisconnected(); }));
    subscriptions_.push_back(c.Subscribe(kServerConnectFailureCallback,
                                         [this](const storefront::CallbackData&) { OnServersDisconnected(); }));
    listening_ = true;
  }
  // The link counts as up until a callback says otherwise, so even a first connect failure is
  // recorded as a loss.
  servers_connected_ = true;
  return true;
}

void CNetwork::StopInetStatusListener() {
  if (!listening_) return;
  for (storefront::SubscriptionId s : subscriptions_) layer_.client().Unsubscribe(s);
  subscriptions_.clear();
  listening_ = false;
  ClearOnlineFlags();
  watch_online_status_ = false;
  online_status_ = kOnlineUnknown;
}

void CNetwork::OnServersConnected() {
  servers_connected_ = true;
  server_connection_lost_ = false;
}

// The loss is tested before the link flag is cleared, since only a link that was up can be lost.
// After ResetServerLinkFlags a disconnect therefore leaves the decision to the system's answer.
void CNetwork::OnServersDisconnected() {
  if (servers_connected_) server_connection_lost_ = true;
  servers_connected_ = false;
}

// A lost server link outranks the adapters. A query set by the caller replaces them and is asked
// on every call, without the one-second hold.
bool CNetwork::IsNetworkAvailable() {
  if (server_connection_lost_ && !servers_connected_) return false;
  const int32_t os = network_query_ ? network_query_() : os_network_.Ask();
  // A state the system cannot tell counts as available.
  return os != 0;
}

uint32_t CNetwork::online_flags() const { return layer_.status_flags(); }

void CNetwork::ClearOnlineFlags() { layer_.set_status_flags(0); }

// Drops the online bit without marking it lost, unlike MarkOnlineLost.
void CNetwork::ClearOnline() { layer_.set_status_flags(layer_.status_flags() & ~kOnlineStatusOnline); }

void CNetwork::OrOnlineFlags(uint32_t mask) { layer_.set_status_flags(layer_.status_flags() | mask); }

int32_t CNetwork::InitOnlineLibrary() {
  if (library_state_ != -1) return 1;
  library_state_ = 0;
  return 0;
}

int32_t CNetwork::TermOnlineLibrary() {
  if (library_state_ >= 0) library_state_ = -1;
  return 0;
}

// Refuses even the current owner's second claim. A null owner gets 0 but holds nothing.
int32_t CNetwork::ClaimOnlineServices(const void* owner) {
  if (owner_ != nullptr) return kServicesOwned;
  owner_ = owner;
  return 0;
}

void CNetwork::StartOnlineStatusWatch() {
  layer_.set_status_flags(layer_.status_flags() | kOnlineStatusOnline);
  watch_online_status_ = true;
  // Starting from available means the first update changes nothing while the network is up, and
  // marks the loss if it is down.
  online_status_ = kNetworkAvailable;
}

// online_status_ is left alone, so after kind 1 or 2 with the network still up, UpdateInetStatus
// does not set the online bit again. Kinds other than 1 to 3 are ignored.
void CNetwork::ApplyOnlineStatusEvent(int32_t kind) {
  if (kind == 1 || kind == 2) {
    MarkOnlineLost();
  } else if (kind == 3) {
    layer_.set_status_flags(layer_.status_flags() | kOnlineStatusOnline);
  }
}

// Only a player who was online can lose it, so a second call answers false. Coming back online
// does not remove the lost bit; ClearOnlineFlags does.
bool CNetwork::MarkOnlineLost() {
  const uint32_t f = layer_.status_flags();
  if ((f & kOnlineStatusOnline) == 0) return false;
  layer_.set_status_flags((f & ~kOnlineStatusOnline) | kOnlineStatusLost);
  return true;
}

void CNetwork::UpdateInetStatus() {
  if (!watch_online_status_) return;
  const int32_t s = IsNetworkAvailable() ? kNetworkAvailable : kNetworkUnavailable;
  // Acting only on a change keeps a flag cleared elsewhere from being set again at each update.
  if (s != online_status_) {
    if (s == kNetworkAvailable) {
      layer_.set_status_flags(layer_.status_flags() | kOnlineStatusOnline);
    } else {
      MarkOnlineLost();
    }
  }
  online_status_ = s;
}

void CNetwork::UpdateOnlineServices() {
  session_.PumpSignalling();
  UpdateInetStatus();
}

// Moves bit 1 to bit 2 and keeps the rest: flags 5 become 6, while flags 4 stay 4.
bool CNetwork::MarkSignInLost() {
  if ((sign_in_flags_ & 1u) != 0) sign_in_flags_ = (sign_in_flags_ & ~1u) | 2u;
  return true;
}

bool CNetwork::SetSignedIn() {
  signed_in_ = true;
  return MarkSignInLost();
}

int32_t CNetwork::OpenSignInDialog() { return dialog_.OpenDialog() < 0 ? -975 : 0; }

int32_t CNetwork::NewRecordScoreRequest(int32_t slot) {
  return leaderboard_slots_.Put(slot, 3, new CNpCppWebApiLeaderboardsRecordScore());
}

int32_t CNetwork::NewGetRankingRequest(int32_t slot) {
  return leaderboard_slots_.Put(slot, 2, new CNpCppWebApiLeaderboardsGetRanking());
}

// Takes no slot number: it uses slot 0 of the same table as the two requests above.
int32_t CNetwork::NewGetLargeDataRequest() {
  return leaderboard_slots_.Put(0, 1, new CNpCppWebApiLeaderboardsGetLargeDataByObjectId());
}

int32_t CNetwork::FillLocalUser() {
  const int32_t r = FillLocalUserInfo(layer_.client(), &local_user_);
  // The record is handed on even when filling it failed; the caller learns that from the returned
  // code.
  session_.SetLocalUser(0, local_user_);
  return r;
}

int32_t CNetwork::GetGameSessionStatus() const {
  return session_.GetJoinedRoomManager().GetEventStatus();
}

int32_t CNetwork::GetGameSessionError() const {
  const CGameSessionJoinedRoomManager& j = session_.GetJoinedRoomManager();
  // A failed event whose code is 0 says nothing useful, so the manager's own error is returned
  // then too.
  return j.GetEventStatus() == kEventFailed && j.event_code() != 0 ? j.event_code() : j.error();
}

int32_t CNetwork::StartRoomSearch() {
  RoomSearch& r = session_.room_search();
  return r.StartSearch() ? 0 : r.result();
}

void CNetwork::OnAccountIdResolved(const UserRecord* request, const char* name_block) {
  // A null name changes nothing, whereas an empty one below marks the entry failed.
  if (request == nullptr || name_block == nullptr) return;
  constexpr uint32_t kValiditySeconds = 14400;
  if (name_block[0] != '\0') {
    layer_.users().SetUserData(request->user.id, name_block, kValiditySeconds, 0, layer_.client().ServerRealTime());
  } else {
    layer_.users().MarkFailed(request->user.id);
  }
}

int32_t CNetwork::BindProfileResolver(CUserProfileAccountIdToOnlineId& resolver) {
  // The resolver keeps a pointer to this object, so the network must outlive any answer it
  // delivers.
  resolver.Bind([this](const UserRecord* r, const char* name) { OnAccountIdResolved(r, name); });
  return 0;
}

int32_t CNetwork::OnPushEvent(const std::string& session_id, const std::string& text) {
  int32_t value = 0;
  // Parsing comes first, so text in the wrong form never reaches the session manager.
  if (!ParseSessionMessage(text, &value)) return 1;
  return session_.OnGameSessionMessage(session_id, text) ? value : 1;
}

// The text belongs to the entry, so the pointer must not be kept longer than the entry.
const char* CNetwork::GetInvitationSessionId(int32_t i) const {
  const auto* e = invitations_.entry(i);
  return e == nullptr ? nullptr : e->session_id.c_str();
}

namespace {

// Marks the first slot of a boolean block set, once; the block is made
// (zeroed) when the request has none.
template <typename Request>
BoolAttributes* FlagBlock(Request& r) {
  // Only finds or makes the block; the callers do the marking. An existing block is returned as it
  // is, so flags set earlier are kept.
  BoolAttributes* b = r.bool_attributes();
  return b != nullptr ? b : &r.PrepareBoolAttributes();
}

}  // namespace

bool CNetwork::MarkSearchAttributesChanged() {
  using J = CGameSessionJoinedRoomManager;
  auto* put = static_cast<CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes*>(
      session_.GetJoinedRoomManager().SlotRequest(J::kSlotPut, J::kSlotKindPut));
  if (put == nullptr) return false;
  BoolAttributes* b = FlagBlock(*put);
  // Only the set byte is written here; the value byte keeps what the block held.
  if (b->set[0]) return false;
  b->set[0] = true;
  return true;
}

bool CNetwork::SessionFlagRecord_SetOnce() {
  CNpCppWebApiSessionManagerCreateGameSession* create = session_.GetJoinedRoomManager().GetCreateRequest();
  // A create already under way reads its blocks on its worker: not changed
  // under it.
  if (create == nullptr || create->IsRunning()) return false;
  BoolAttributes* b = FlagBlock(*create);
  if (b->set[0]) return false;
  b->set[0] = true;
  b->value[0] = 0;
  return true;
}

int32_t CNetwork::NewPatchSearchAttributesRequest() {
  using J = CGameSessionJoinedRoomManager;
  J& joined = session_.GetJoinedRoomManager();
  if (!joined.PreparePatchAttributes()) return kJoinedSlotMissing;
  auto* patch = static_cast<CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes*>(
      joined.SlotRequest(J::kSlotPatch, J::kSlotKindPatch));
  BoolAttributes& b = patch->PrepareBoolAttributes();
  // Both bytes are in place before the start below, because a started request reads its blocks on
  // its worker.
  b.set[0] = true;
  b.value[0] = 1;
  return joined.StartPatchAttributes() ? 0 : joined.slot_result(J::kSlotPatch);
}

// ---- Push-event registration ----

void PushEventRegistration::Reset() { *this = PushEventRegistration(); }

void PushEventRegistration::Start(OnlineLayer* context, CNetwork* receiver) {
  context_ = context;
  events_.assign(1, kSessionMessageEvent);
  receiver_ = receiver;
  budget_ = kPollBudget;
  // One registration is enough until Reset: a later start goes straight to done.
  if (finished_) {
    state_ = kDone;
    return;
  }
  first_id_ = 0;
  state_ = kRunning;
}

// Once finished, the caller's settings are dropped unread. An accepted start gets a poll budget of
// 0, not kPollBudget.
void PushEventRegistration::StartChecked(OnlineLayer* context, std::vector<std::string> events, CNetwork* receiver) {
  if (finished_) {
    state_ = kDone;
    return;
  }
  context_ = context;
  events_ = std::move(events);
  receiver_ = receiver;
  if (context_ != nullptr && !events_.empty() && receiver_ != nullptr) {
    budget_ = 0;
    first_id_ = 0;
    state_ = kRunning;
    return;
  }
  // An earlier nonzero result is kept. Since only Reset clears it, a retry after a refusal must
  // reset first or its poll ends in kFailed.
  if (result_ == 0) result_ = kRefused;
  state_ = kFailed;
}

bool PushEventRegistration::Poll() {
  if (state_ != kRunning) return false;
  thread_closed_ = true;
  finished_ = true;
  first_id_ = -1;
  // No thread was started: there is none to wait for or close.
  state_ = result_ != 0 ? kFailed : kDone;
  return true;
}

CNetwork& DefaultNetwork() {
  // Built once, on the first call. Its destructor may still unsubscribe through the layer, so the
  // layer must outlive it.
  static CNetwork network(DefaultOnlineLayer());
  return network;
}

}  // namespace online

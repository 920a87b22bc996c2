// Public header of src/online (namespace online): the network layer's
// state between sessions.
//
// CNetwork holds the online side of the game while online play lasts: the
// sign-in dialog, the local player's record, the session manager, the
// board and cloud request slots, and the words the network menus read
// every frame (the online status and its flags, the sign-in flags, the
// service fault latches). They are members of this one record, over one
// online layer, not globals: two players in one test process each have
// their own. Everything runs on the game thread, the storefront callbacks
// included; the requests run on their workers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/game_session_requests.h"
#include "online/np_request.h"
#include "online/online_session.h"
#include "online/profile_requests.h"
#include "online/user_cache.h"
#include "storefront/storefront.h"

namespace online {

class OnlineLayer;

// Codes of the start.
inline constexpr int32_t kServicesAlreadyStarted = -990;
inline constexpr int32_t kServicesStartFailed = -999;
inline constexpr int32_t kServicesOwned = -1000;
// The online status.
inline constexpr int32_t kOnlineUnknown = -1;
inline constexpr int32_t kNetworkUnavailable = 1;
inline constexpr int32_t kNetworkAvailable = 3;
// Storefront server link callbacks.
inline constexpr int32_t kServersConnectedCallback = 101;
inline constexpr int32_t kServerConnectFailureCallback = 102;
inline constexpr int32_t kServersDisconnectedCallback = 103;

// The sign-in results of the storefront's codes; two codes also latch the
// service fault, three mark the sign-in lost.
class CNetwork;
int32_t MapSignInResult(CNetwork& network, uint32_t code);

class CPSNLogInDialog {
 public:
  enum State : uint32_t { kIdle = 0, kRunning = 1, kFinished = 2 };
  explicit CPSNLogInDialog(CNetwork& network) : network_(network) {}
  ~CPSNLogInDialog() { CloseIfOpen(); }

  int32_t Open();
  void Update();
  void Close() {
    request_result_ = -994;
    request_state_ = -1;
  }
  int32_t FailSignIn(int32_t code);
  void SucceedSignIn();
  bool PollSignInRequest();
  int32_t RestartSignInRequest();

  void CloseIfOpen();
  bool UpdateIfOpen();
  int32_t OpenDialog();

  uint32_t state() const { return state_; }
  bool is_open() const { return open_; }
  int32_t result() const { return result_; }
  uint32_t step() const { return step_; }
  // Nothing fills these here; a value above the limit fails the sign-in.
  void AddEntry(int32_t value) { entries_.push_back(value); }
  void SetLimit(int32_t limit) { limit_ = limit; }

 private:
  CNetwork& network_;
  uint32_t state_ = kIdle;
  bool open_ = false;
  int32_t result_ = 0;
  int32_t limit_ = -1;
  std::vector<int32_t> entries_;
  uint32_t step_ = 0;
  int32_t request_state_ = -1;
  int32_t request_result_ = -1;
};

// Finishes at once and measures nothing: no band-width test runs here.
class CNpBandWidthTest {
 public:
  bool Reset() {
    *this = CNpBandWidthTest();
    return true;
  }
  bool Start();
  bool Abort() {
    done_ = true;
    state_ = 2;
    return false;
  }
  bool Poll();
  int32_t state() const { return state_; }
  int32_t UploadBitsPerSecond() const { return -1; }
  int32_t DownloadBitsPerSecond() const { return -1; }

 private:
  int32_t state_ = 0;
  bool busy_ = false;
  int32_t result_ = -1;
  bool done_ = false;
};

// The push-event registration: the worker that would ask the console
// network to push game-session messages to this game. No push events reach
// this platform, so it starts no thread, and a started registration is done
// at its first poll; the online mode flow waits for it all the same.
class PushEventRegistration {
 public:
  enum State : int32_t { kIdle = 0, kRunning = 1, kDone = 2, kFailed = 3 };
  static constexpr int32_t kPollBudget = 18000;
  static constexpr int32_t kRefused = -1000;
  static constexpr const char* kSessionMessageEvent = "psn:sessionManager:gs:sessionMessage:created";

  // Idle, with nothing set (also at shutdown).
  void Reset();
  // The session-message event for receiver, with its poll budget.
  void Start(OnlineLayer* context, CNetwork* receiver);
  // A start with settings the caller made: refused (-1000, failed) unless
  // the context, an event name and the receiver are all set.
  void StartChecked(OnlineLayer* context, std::vector<std::string> events, CNetwork* receiver);
  // False unless running; else ends the registration and answers true.
  bool Poll();
  int32_t result() const { return result_; }
  int32_t state() const { return state_; }
  bool finished() const { return finished_; }
  int32_t poll_budget() const { return budget_; }
  bool thread_closed() const { return thread_closed_; }
  int32_t first_id() const { return first_id_; }
  const std::vector<std::string>& events() const { return events_; }

 private:
  int32_t state_ = kIdle;
  int32_t result_ = 0;
  bool thread_closed_ = false;
  bool finished_ = false;
  int32_t first_id_ = -1;
  OnlineLayer* context_ = nullptr;
  std::vector<std::string> events_;
  CNetwork* receiver_ = nullptr;
  int32_t budget_ = 0;
};

// The operating system's answer to whether a link is up, kept for a while:
// listing the adapters reads a handful of system files for each one, and
// every online screen asks for the link's state each frame (under the
// sanitizers the reads were an eighth of an online game's time). A cable
// pulled still shows within the hold.
class HeldNetworkQuery {
 public:
  using Query = std::function<int32_t()>;
  // Milliseconds from any start, never going back.
  using Clock = std::function<int64_t()>;
  HeldNetworkQuery(Query query, Clock clock, int64_t hold_ms)
      : query_(std::move(query)), clock_(std::move(clock)), hold_ms_(hold_ms) {}
  // The last answer while it is younger than the hold, else a fresh one.
  int32_t Ask();

 private:
  Query query_;
  Clock clock_;
  int64_t hold_ms_ = 0;
  bool answered_ = false;
  int64_t answered_at_ = 0;
  int32_t answer_ = 0;
};

class CNetwork {
 public:
  // How the operating system sees the network: -1 it cannot tell, 0 no
  // connection, 1 a wired or wireless link is up.
  using NetworkQuery = std::function<int32_t()>;

  explicit CNetwork(OnlineLayer& layer);
  ~CNetwork();
  CNetwork(const CNetwork&) = delete;
  CNetwork& operator=(const CNetwork&) = delete;

  int32_t StartOnlineServices();
  int32_t InitOnlineServiceObjects();
  int32_t ShutdownOnlineServiceObjects();
  int32_t ResetOnlineServiceState();
  void UpdateOnlineServices();
  bool IsNetworkAvailable();
  void set_network_query(NetworkQuery query) { network_query_ = std::move(query); }

  bool StartInetStatusListener();
  void StopInetStatusListener();
  void UpdateInetStatus();
  void OnServersConnected();
  void OnServersDisconnected();
  void ResetServerLinkFlags() { servers_connected_ = server_connection_lost_ = false; }

  void StartOnlineStatusWatch();
  void StopOnlineStatusWatch() { watch_online_status_ = false; }
  void ApplyOnlineStatusEvent(int32_t kind);
  bool MarkOnlineLost();
  int32_t online_status() const { return online_status_; }
  uint32_t online_flags() const;
  void ClearOnlineFlags();
  void SetOnlineStatusAvailable() { online_status_ = kNetworkAvailable; }
  void SetOnline() { OrOnlineFlags(kOnlineStatusOnline); }
  bool IsOnline() const { return (online_flags() & kOnlineStatusOnline) != 0; }
  void ClearOnline();
  void OrOnlineFlags(uint32_t mask);

  bool MarkSignInLost();
  bool SetSignedIn();
  uint32_t MarkSignInLostFlags() {
    MarkSignInLost();
    return sign_in_flags_;
  }
  void ResetSignIn() {
    sign_in_flags_ = 0;
    signed_in_ = false;
  }
  // The sign-in lost move, only when p is null.
  void MarkSignInLostIfNull(const void* p) {
    if (p == nullptr) MarkSignInLost();
  }
  void ClearSignedIn() { signed_in_ = false; }
  bool IsSignInActive() const { return (sign_in_flags_ & 1u) != 0; }
  void ClearSignInActive() { sign_in_flags_ &= ~1u; }
  void OrSignInFlags(uint32_t mask) { sign_in_flags_ |= mask; }
  void ClearSignInFlags() { sign_in_flags_ = 0; }
  uint32_t sign_in_flags() const { return sign_in_flags_; }
  bool signed_in() const { return signed_in_; }
  void SetServiceFault() { service_fault_ = true; }
  void ClearServiceFault() { service_fault_ = false; }
  bool service_fault() const { return service_fault_; }
  // The second latch: nothing here sets it.
  void ClearServiceFault2() { service_fault2_ = false; }
  bool service_fault2() const { return service_fault2_; }

  // The request library's state: -1 not initialised, 0 initialised.
  // InitOnlineLibrary answers 1 when it already was.
  int32_t InitOnlineLibrary();
  int32_t TermOnlineLibrary();
  int32_t online_library_state() const { return library_state_; }
  // The start gate: one owner at a time (-1000 while another holds it).
  int32_t ClaimOnlineServices(const void* owner);
  void ReleaseOnlineServices(const void* owner) {
    if (owner_ == owner) owner_ = nullptr;
  }
  // 0 while started, else -1000.
  int32_t IsOnlineServicesStarted() const { return started_ ? 0 : kServicesOwned; }
  int32_t MarkOnlineServicesStarted() {
    started_ = true;
    return 0;
  }
  void ClearOnlineServicesStarted() { started_ = false; }
  void ResetRequestHandles() { request_handles_[0] = request_handles_[1] = -1; }
  int32_t request_handle(int32_t i) const { return request_handles_[i & 1]; }
  void set_request_handle(int32_t i, int32_t handle) { request_handles_[i & 1] = handle; }
  // Two words kept for the menus; nothing here reads them.
  int32_t GetNetworkValueA() const { return value_a_; }
  void SetNetworkValueA(int32_t v) { value_a_ = v; }
  int32_t GetNetworkValueB() const { return value_b_; }
  void SetNetworkValueB(int32_t v) { value_b_ = v; }

  // The sign-in dialog: -975 when it would not open.
  int32_t OpenSignInDialog();
  bool UpdateSignInDialog() { return dialog_.UpdateIfOpen(); }
  int32_t GetSignInResult() const { return dialog_.result(); }
  CPSNLogInDialog& dialog() { return dialog_; }

  OnlineLayer& layer() { return layer_; }
  // The context every request runs with while started; null otherwise.
  OnlineLayer* context() const { return context_; }
  bool IsStarted() const { return started_; }
  bool objects_initialised() const { return objects_initialised_; }
  CSessionManager& session() { return session_; }
  CNpRequestSlotTable& leaderboard_slots() { return leaderboard_slots_; }
  CNpRequestSlotTable& cloud_slots() { return cloud_slots_; }
  int32_t NewRecordScoreRequest(int32_t slot);
  int32_t NewGetRankingRequest(int32_t slot);
  int32_t NewGetLargeDataRequest();
  const UserRecord& local_user() const { return local_user_; }
  // Fills the local player's record from the storefront and hands it to
  // the session manager.
  int32_t FillLocalUser();

  // The session operations the match flow and the menus reach through the
  // network layer; the rest are the session manager's own (session()).
  int32_t StartCreateGameSession() { return session_.StartCreate() ? 0 : GetGameSessionError(); }
  int32_t StartJoinGameSession() { return session_.StartJoin() ? 0 : GetGameSessionError(); }
  // 0 when the leave was taken, else the session's error.
  int32_t LeaveGameSession() { return session_.Leave() ? 0 : GetGameSessionError(); }
  int32_t GetGameSessionStatus() const;
  // The failure posted by the session manager, else the session's error.
  int32_t GetGameSessionError() const;
  // Starts the room search: 0, or its result code.
  int32_t StartRoomSearch();
  int32_t SelectRoomToJoin() { return session_.PickSearchResult(); }
  // ---- The rest of the session operations by the network layer's names;
  // each is the session manager's operation of the same effect.
  // Room search.
  bool NewRoomSearchRequest() { return session_.PrepareSearch(); }
  void SetRoomSearchParams(uint32_t fields, int32_t capacity) { session_.SetSearchRange(fields, capacity); }
  bool PollRoomSearch() { return session_.PollSearch(); }
  CNpCppWebApiSessionManagerPostGameSessionsSearch* GetRoomSearchRequest() { return session_.GetSearchRequest(); }
  int32_t GetRoomSearchCount() { return session_.GetSearchResultCount(); }
  const SessionEntry* RoomList_GetSearchEntry(int32_t index) { return session_.GetSearchResult(index); }
  const std::string& GetJoinSessionId() const { return session_.GetPendingSessionId(); }
  void SetJoinSessionId(const SessionEntry* entry) {
    session_.SetPendingSessionId(entry != nullptr ? entry->session_id.c_str() : nullptr);
  }
  int32_t GetRoomSearchResult() { return session_.room_search().result(); }
  // Game session.
  bool NewCreateGameSessionRequest() { return session_.PrepareCreate(); }
  bool NewJoinGameSessionRequest() { return session_.PrepareJoin(); }
  CNpCppWebApiSessionManagerCreateGameSession* GetCreateGameSessionRequest() { return session_.GetCreateRequest(); }
  CNpCppWebApiSessionManagerJoinGameSessionAsPlayer* GetJoinGameSessionRequest() { return session_.GetJoinRequest(); }
  bool UpdateGameSession() { return session_.UpdateJoinedRoom(); }
  void ResetGameSessionToIdle() { session_.GetJoinedRoomManager().ResetToIdle(); }
  bool HasGameSessionId() const { return session_.HasGameSession(); }
  const int32_t* GetReceivedSessionMessage(int32_t* length) const { return session_.GetReceivedMessage(length); }
  bool NewSearchAttributesRequest() { return session_.PreparePutAttributes(); }
  bool StartSearchAttributesRequest() { return session_.StartPutAttributes(); }
  CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes* GetSearchAttributesRequest() {
    return session_.GetPutAttributesRequest();
  }
  bool NewSessionPropertiesRequestA() { return session_.PrepareSetProperties(1); }
  bool StartSessionPropertiesRequestA() { return session_.StartSetProperties(1); }
  CNpCppWebApiSessionManagerSetGameSessionProperties* GetSessionPropertiesRequestA() {
    return session_.GetSetPropertiesRequest(1);
  }
  bool NewSessionPropertiesRequestB() { return session_.PrepareSetProperties(2); }
  bool StartSessionPropertiesRequestB() { return session_.StartSetProperties(2); }
  CNpCppWebApiSessionManagerSetGameSessionProperties* GetSessionPropertiesRequestB() {
    return session_.GetSetPropertiesRequest(2);
  }
  int32_t PollPropertySlot(int32_t slot) { return session_.PollSlot(slot); }
  bool PollPropertyRequests() { return session_.PollAllSlots(); }
  bool AnyPropertyRequestRunning() const { return session_.AnySlotRunning(); }
  bool IsPropertySlotDone(int32_t slot) const { return session_.IsSlotDone(slot); }
  int32_t PostSessionMemberMessage(const CNpUserId& member, uint64_t join_value, int32_t value) {
    return session_.SendRoomMessage(member, join_value, value);
  }
  bool HasPendingMemberMessage() const { return session_.HasPendingRoomMessages(); }
  bool IsInConnectionList(const CNpUserId& id) { return session_.IsRecentMessageRecipient(id); }
  bool GetConnectionFlag(const CNpUserId& id, uint64_t join_value) {
    return session_.IsRoomMemberFlagged(id, join_value);
  }
  bool HasConnectionWithOtherAddress(const CNpUserId& id) { return session_.HasRoomMemberWithOtherPlatform(id); }
  CGameSessionJoinedRoomManager& GetGameSessionManager() { return session_.GetJoinedRoomManager(); }
  void ResetSignalingOptionBytes() { session_.ResetSignalingOptions(); }
  int32_t GetRoomMemberLimitValue() const { return session_.GetRoomMemberLimit(); }
  // Player session.
  bool NewGetPlayerSessionRequest() { return session_.PrepareGetPlayerSession(); }
  bool NewJoinPlayerSessionRequest() { return session_.PrepareJoinPlayerSession(); }
  bool StartGetPlayerSession() { return session_.StartGetPlayerSession(); }
  bool StartJoinPlayerSession() { return session_.StartJoinPlayerSession(); }
  bool LeavePlayerSession() { return session_.LeavePlayerSession(); }
  void StopPlayerSessionWorker(bool keep) { session_.AbortPlayerSession(keep); }
  int32_t GetPlayerSessionResult() const { return session_.GetPlayerSessionError(); }
  bool HasPlayerSessionId() const { return session_.HasPlayerSession(); }
  bool IsInPlayerSession() const { return session_.IsPlayerSessionJoined(); }
  bool IsPlayerSessionBusy() const { return session_.IsPlayerSessionBusy(); }
  void SetGetPlayerSessionHandler(CSessionManager::PlayerSessionCallback fn) {
    session_.SetPlayerSessionCallback(std::move(fn));
  }
  // Match record.
  bool InitMatchPlayers() { return session_.AllocMatchPlayers(); }
  bool SetMatchPlayer(int32_t index, const std::string& name, uint64_t id) {
    return session_.SetMatchPlayer(index, name, id);
  }
  int32_t GetMatchPlayerCount() const { return session_.GetMatchPlayerCount(); }
  bool SetMatchResults(const std::vector<int32_t>& values) { return session_.SetMatchResults(values); }
  bool HasMatchId() const { return session_.HasMatchId(); }
  bool ReportMatchEnd() { return session_.ReportMatchFinished(); }
  bool CreateMatchRecord() { return session_.CreateMatch(); }
  void ResetMatchStatusWorker() { session_.ResetMatch(); }
  bool IsMatchBusy() const { return session_.IsMatchRequestBusy(); }
  // A: the player time-out (at most 86,400 s); B: the match's expiry (at
  // most 2,678,400 s). A value above its limit is refused.
  bool SetMatchTimeLimitA(uint32_t seconds) { return session_.SetMatchReportLimit(seconds); }
  bool SetMatchTimeLimitB(uint32_t seconds) { return session_.SetMatchTimeLimit(seconds); }
  bool StoreNetText128(const std::string& text) { return session_.SetMatchName(text); }

  // The invitations request held here: it is only ever ended, and no
  // invitations reach this platform, so there is never an entry.
  const CNpCppWebApiSessionManagerGetPlayerSessionInvitations::Entry* GetInvitationEntry(int32_t i) const {
    return invitations_.entry(i);
  }
  const char* GetInvitationSessionId(int32_t i) const;
  void EndInvitationsRequest() { invitations_.Terminate(); }
  CNpCppWebApiSessionManagerGetPlayerSessionInvitations& invitations() { return invitations_; }

  // The flag bytes of the search attributes (the first slot of the boolean
  // block): marks the put request of slot 0 changed, once (false when it
  // already was or no put request is prepared).
  bool MarkSearchAttributesChanged();
  // The same on the prepared create request, whose second flag byte also
  // becomes 0; false without a create request or while it runs.
  bool SessionFlagRecord_SetOnce();
  // The second flag byte of a block; 0 for none.
  static uint8_t GetAttributeFlag(const BoolAttributes* block) { return block == nullptr ? 0 : block->value[0]; }
  // Prepares the patch request with both flag bytes 1 and starts it: 0, or
  // the slot's code when it would not start.
  int32_t NewPatchSearchAttributesRequest();

  PushEventRegistration& push_events() { return push_events_; }
  void StartPushEventRegistration() { push_events_.Start(context_, this); }
  bool PollPushEventRegistration() { return push_events_.Poll(); }
  int32_t GetPushEventRegistrationResult() const { return push_events_.result(); }
  void ResetPushEventRegistration() { push_events_.Reset(); }

  // A resolved profile name goes to the user cache for four hours; an
  // empty one marks the player's entry failed.
  void OnAccountIdResolved(const UserRecord* request, const char* name_block);
  // The resolver's answers come here.
  int32_t BindProfileResolver(CUserProfileAccountIdToOnlineId& resolver);

  // A game-session message from outside (none come on this platform):
  // nonzero when it is not for the current session or no "000:" message,
  // else its value.
  int32_t OnPushEvent(const std::string& session_id, const std::string& text);

 private:
  OnlineLayer& layer_;
  bool running_ = false;
  bool objects_initialised_ = false;
  CPSNLogInDialog dialog_;
  UserRecord local_user_;
  OnlineLayer* context_ = nullptr;
  // The start gate: who holds the services, and whether they are started.
  const void* owner_ = nullptr;
  bool started_ = false;
  int32_t library_state_ = -1;
  int32_t request_handles_[2] = {-1, -1};
  int32_t value_a_ = 0;
  int32_t value_b_ = 0;
  CSessionManager session_;
  CNpCppWebApiSessionManagerGetPlayerSessionInvitations invitations_;
  PushEventRegistration push_events_;
  CNpRequestSlotTable leaderboard_slots_;
  CNpRequestSlotTable cloud_slots_;

  int32_t online_status_ = kOnlineUnknown;
  bool watch_online_status_ = false;
  bool listening_ = false;
  std::vector<storefront::SubscriptionId> subscriptions_;
  bool servers_connected_ = false;
  bool server_connection_lost_ = false;
  uint32_t sign_in_flags_ = 0;
  bool signed_in_ = false;
  bool service_fault_ = false;
  bool service_fault2_ = false;
  NetworkQuery network_query_;
  HeldNetworkQuery os_network_;
};

// The game's network layer, over DefaultOnlineLayer(), made on first use.
CNetwork& DefaultNetwork();

}  // namespace online

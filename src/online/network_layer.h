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
  uint32_t sign_in_flags() const { return sign_in_flags_; }
  bool signed_in() const { return signed_in_; }
  void SetServiceFault() { service_fault_ = true; }
  void ClearServiceFault() { service_fault_ = false; }
  bool service_fault() const { return service_fault_; }

  // The sign-in dialog: -975 when it would not open.
  int32_t OpenSignInDialog();
  bool UpdateSignInDialog() { return dialog_.UpdateIfOpen(); }
  int32_t GetSignInResult() const { return dialog_.result(); }
  CPSNLogInDialog& dialog() { return dialog_; }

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
  // No invitations reach this platform: there is never an entry.
  const char* GetInvitationSessionId(int32_t) const { return nullptr; }

  // A resolved profile name goes to the user cache for four hours; an
  // empty one marks the player's entry failed.
  void OnAccountIdResolved(const UserRecord* request, const char* name_block);
  // The resolver's answers come here.
  int32_t BindProfileResolver(CUserProfileAccountIdToOnlineId& resolver);

  // A game-session message from outside (none come on this platform).
  int32_t OnPushEvent(const std::string& session_id, const std::string& text);

 private:
  OnlineLayer& layer_;
  bool running_ = false;
  bool objects_initialised_ = false;
  CPSNLogInDialog dialog_;
  UserRecord local_user_;
  OnlineLayer* context_ = nullptr;
  bool started_ = false;
  CSessionManager session_;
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
};

// The game's network layer, over DefaultOnlineLayer(), made on first use.
CNetwork& DefaultNetwork();

}  // namespace online

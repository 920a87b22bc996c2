// Public header of src/online (namespace online): the session manager.
//
// CSessionManager is the one object through which the match flow and the
// network menus reach the current online room: the game session created
// or joined (the joined-room manager), its members and their lines (the
// member table), the signalling between them, and the room search. It has
// no thread of its own: Update and PumpSignalling run once a frame on the
// game thread; the requests it starts run on their own workers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/joined_session.h"
#include "online/session_members.h"
#include "online/session_workers.h"
#include "online/signalling.h"

namespace online {

class OnlineLayer;

// Where signalling about peers outside this manager's session goes (the
// match flow's ping manager).
class CSessionManagerSignalingP2PCallbackFuncs {
 public:
  virtual ~CSessionManagerSignalingP2PCallbackFuncs() = default;
  virtual void OnSignalingNotice(uint64_t context, uint64_t peer) = 0;
  virtual void OnPeerContact(uint64_t context, uint64_t local, uint64_t peer) = 0;
  virtual void OnPeerUnavailable(uint64_t context, uint64_t lobby, uint64_t peer) = 0;
  virtual void OnPeerAvailable(uint64_t context, uint64_t lobby, uint64_t peer) = 0;
  virtual void OnPeerSessionStarted(uint64_t context, uint64_t lobby, uint64_t peer) = 0;
};

inline constexpr int32_t kNoSearchPick = -9998;

class CSessionManager : public CPlayerSessionCallbackFuncs,
                        public CGameSessionJoinedRoomManagerCallbackFuncs,
                        public CSessionSignalingManagerCallbackFuncs,
                        public LineMeasureServices {
 public:
  explicit CSessionManager(OnlineLayer& layer);
  ~CSessionManager() override;
  CSessionManager(const CSessionManager&) = delete;
  CSessionManager& operator=(const CSessionManager&) = delete;

  // The context every request runs with (null: starts fail with -994).
  int32_t SetUserContext(OnlineLayer* context);
  int32_t SetLocalUser(int32_t number, const UserRecord& user);
  void ResetLocalState();
  void SetSignalingListener(CSessionManagerSignalingP2PCallbackFuncs* listener) { signalling_listener_ = listener; }
  void ResetSignalingOptions() {
    option_first_ = 248;
    option_second_ = 246;
  }
  static const char* GetServiceName() { return "sessionManager"; }

  // Once a frame: the player session's step, the keep-alive and messages
  // of the joined session, the match record's step.
  void Update();
  // Once a frame, the connection update: the hello exchange and the
  // signalling packets.
  void PumpSignalling();
  void Reset();

  bool PrepareCreate() { return joined_.PrepareCreate(); }
  bool PrepareJoin() { return joined_.PrepareJoin(); }
  bool StartCreate();
  bool StartJoin();
  CNpCppWebApiSessionManagerCreateGameSession* GetCreateRequest() { return joined_.GetCreateRequest(); }
  CNpCppWebApiSessionManagerJoinGameSessionAsPlayer* GetJoinRequest() { return joined_.GetJoinRequest(); }
  bool Leave();
  bool UpdateJoinedRoom() { return joined_.Update(); }
  bool HasGameSession() const { return joined_.HasSession(); }

  // The joined session's request slots (0 put, 1 and 2 properties, 3 patch).
  bool PreparePutAttributes() { return joined_.PreparePutAttributes(); }
  bool StartPutAttributes() { return joined_.StartPutAttributes(); }
  CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes* GetPutAttributesRequest() {
    return static_cast<CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes*>(joined_.SlotRequest(
        CGameSessionJoinedRoomManager::kSlotPut, CGameSessionJoinedRoomManager::kSlotKindPut));
  }
  bool PrepareSetProperties(int32_t slot) { return joined_.PrepareSetProperties(slot); }
  bool StartSetProperties(int32_t slot) { return joined_.StartSetProperties(slot); }
  CNpCppWebApiSessionManagerSetGameSessionProperties* GetSetPropertiesRequest(int32_t slot) {
    return static_cast<CNpCppWebApiSessionManagerSetGameSessionProperties*>(
        joined_.SlotRequest(slot, CGameSessionJoinedRoomManager::kSlotKindProperties));
  }
  bool PreparePatchAttributes() { return joined_.PreparePatchAttributes(); }
  bool StartPatchAttributes() { return joined_.StartPatchAttributes(); }
  CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes* GetPatchAttributesRequest() {
    return static_cast<CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes*>(joined_.SlotRequest(
        CGameSessionJoinedRoomManager::kSlotPatch, CGameSessionJoinedRoomManager::kSlotKindPatch));
  }
  int32_t PollSlot(int32_t slot) { return joined_.SessionRequests_Poll(slot); }
  bool PollAllSlots() { return joined_.PollAllSlots(); }
  bool AnySlotRunning() const { return joined_.AnySlotRunning(); }
  // The slot's request has ended (finished or failed).
  bool IsSlotDone(int32_t slot) const { return joined_.slot_result(slot) != 0; }
  bool IsRoomMemberFlagged(const CNpUserId& id, uint64_t join_value) {
    return joined_.IsRoomMemberFlagged(id, join_value);
  }
  bool HasRoomMemberWithOtherPlatform(const CNpUserId& id) { return joined_.HasRoomMemberWithOtherPlatform(id); }

  int32_t SendRoomMessage(const CNpUserId& recipient, uint64_t join_value, int32_t value);
  bool HasPendingRoomMessages() const { return joined_.HasPendingMessages(); }
  bool IsRecentMessageRecipient(const CNpUserId& id) { return joined_.IsRecentMessageRecipient(id); }
  // A game-session message for the current session: true when it matched.
  bool OnGameSessionMessage(const std::string& session_id, const std::string& text);
  const int32_t* GetReceivedMessage(int32_t* length) const { return joined_.GetReceivedMessage(length); }

  int32_t GetMemberTableError() const { return table_.error(); }
  int32_t GetMemberCount() const { return table_.member_count(); }
  int32_t GetRoomMemberLimit() const { return member_limit_; }
  SessionMemberTable& table() { return table_; }
  const SessionMemberTable& table() const { return table_; }
  bool MakeMemberHandle(MemberHandle* h) const { return table_.MakeMemberHandle(h); }
  bool GetSelfMemberHandle(MemberHandle* h) const { return table_.GetSelfMemberHandle(h); }
  bool IsMemberHandleValid(const MemberHandle& h) const { return table_.IsMemberHandleValid(h); }
  bool IsMemberReady(const MemberHandle& h) const { return table_.IsMemberReady(h); }
  bool MemberTable_BroadcastConnect() { return table_.BroadcastConnect(); }

  int32_t ActivateSessionSignaling();
  bool CloseSessionSignalingPeer() {
    signalling_.MarkOpen();
    return true;
  }
  CSessionSignalingManager& GetSessionSignaling() { return signalling_; }
  SignalTransport& transport() { return transport_; }
  CGameSessionJoinedRoomManager& GetJoinedRoomManager() { return joined_; }
  const CGameSessionJoinedRoomManager& GetJoinedRoomManager() const { return joined_; }

  // The search pick: the first result that is neither the joined session
  // nor one of the player's own; kNoSearchPick when none.
  int32_t PickSearchResult(const std::vector<std::string>& results, const std::vector<uint64_t>& owners);
  // The same over the room search's read results.
  int32_t PickSearchResult();
  RoomSearch& room_search() { return room_search_; }
  CPlayerSessionWorker& player_session() { return player_session_; }
  CSessionStatusWorker& match_status() { return match_status_; }
  // Called when a player session has been read; cleared by PrepareGetPlayerSession.
  using PlayerSessionCallback = std::function<void(CPlayerSessionWorker&)>;
  void SetPlayerSessionCallback(PlayerSessionCallback fn) { player_session_callback_ = std::move(fn); }
  bool PrepareGetPlayerSession() {
    player_session_callback_ = nullptr;
    return player_session_.PrepareGet();
  }
  void OnPlayerSessionRead() override {
    if (player_session_callback_) player_session_callback_(player_session_);
  }
  bool PrepareJoinPlayerSession() { return player_session_.PrepareJoin(); }
  bool StartJoinPlayerSession() { return player_session_.StartJoin(); }
  CNpCppWebApiSessionManagerPlayerSessionPresence* GetJoinPlayerSessionRequest() {
    return player_session_.GetJoinRequest();
  }
  bool StartGetPlayerSession() { return player_session_.StartGet(); }
  CNpCppWebApiSessionManagerGetPlayerSession* GetGetPlayerSessionRequest() { return player_session_.GetGetRequest(); }
  bool LeavePlayerSession() { return player_session_.Leave(); }
  void AbortPlayerSession(bool keep) { player_session_.ResetToIdle(keep); }
  int32_t GetPlayerSessionError() const { return player_session_.error(); }
  const std::string& GetPlayerSessionId() const { return player_session_.session_id(); }
  bool HasPlayerSession() const { return player_session_.HasSession(); }
  bool IsPlayerSessionBusy() const { return player_session_.IsBusy(); }
  bool IsPlayerSessionJoined() const { return player_session_.IsJoined(); }

  // The match record (the session status worker).
  bool AllocMatchPlayers() { return match_status_.AllocPlayers(); }
  bool SetMatchPlayer(int32_t index, const std::string& player_id, uint64_t account) {
    return match_status_.SetPlayer(index, player_id, account);
  }
  int32_t GetMatchPlayerCount() const { return match_status_.GetPlayerCount(); }
  bool SetMatchName(const std::string& text) { return match_status_.SetName(text); }
  bool SetMatchTimeLimit(uint32_t seconds) { return match_status_.SetTimeLimit(seconds); }
  bool SetMatchReportLimit(uint32_t seconds) { return match_status_.SetReportLimit(seconds); }
  bool CreateMatch() { return match_status_.CreateMatch(); }
  bool SetMatchResults(const std::vector<int32_t>& values) { return match_status_.SetResults(values); }
  bool ReportMatchFinished() { return match_status_.ReportMatchStatus(4); }
  void ResetMatch() { match_status_.Reset(); }
  bool HasMatchId() const { return match_status_.HasMatchId(); }
  bool IsMatchRequestBusy() const { return match_status_.IsBusy(); }

  // The room search.
  bool PrepareSearch() { return room_search_.PrepareSearch(); }
  bool StartSearch() { return room_search_.StartSearch(); }
  bool PollSearch() { return room_search_.PollSearch(); }
  void SetSearchRange(uint32_t fields, int32_t capacity) { room_search_.SetSearchRange(fields, capacity); }
  CNpCppWebApiSessionManagerPostGameSessionsSearch* GetSearchRequest() { return room_search_.GetSearchRequest(); }
  int32_t GetSearchResultCount() { return room_search_.GetSearchResultCount(); }
  const SessionEntry* GetSearchResult(int32_t index) { return room_search_.GetSearchResult(index); }

  const std::string& GetPendingSessionId() const { return pending_session_id_; }
  void SetPendingSessionId(const char* text) {
    pending_session_id_.clear();
    if (text != nullptr) pending_session_id_ = CutSessionId(text);
  }

  // The joined-room manager's callbacks.
  int32_t OnGameSessionReady() override;
  void OnMemberLimit(int32_t limit) override { member_limit_ = limit; }
  void OnSessionOwner(const CNpUserId& owner) override { table_.set_host_id(owner.id); }
  void OnMemberAdded(const RoomMemberEntry& entry, const char* name_block) override;
  void OnMemberRemoved(const RoomMemberEntry& entry) override { table_.RemoveById(entry.user.id); }

  // The signalling manager's callbacks.
  void OnSignalingStarted(uint64_t) override {}
  void OnSignalingNotice(uint64_t context, uint64_t peer) override;
  void OnPeerContact(uint64_t context, uint64_t id, uint64_t third) override;
  void OnPeerUnavailable(uint64_t context, uint64_t lobby, uint64_t peer) override;
  void OnPeerAvailable(uint64_t context, uint64_t lobby, uint64_t peer) override;
  void OnPeerSessionStarted(uint64_t context, uint64_t lobby, uint64_t peer) override;

  // The line measurement's services.
  int32_t StartLatencyExchange(uint64_t peer, uint64_t member, uint16_t generation, int32_t index) override;
  bool EstimateLatency(uint64_t connected_id, uint32_t* microseconds) override;

  const CNpUserId& local_user() const { return local_user_; }

 private:
  bool ForOurSession(uint64_t lobby) const {
    return signalling_.peer_id() != CSessionSignalingManager::kNone && lobby == signalling_.peer_id();
  }

  OnlineLayer& layer_;
  int32_t local_number_ = -1;
  CPlayerSessionWorker player_session_;
  RoomSearch room_search_;
  CSessionStatusWorker match_status_;
  PlayerSessionCallback player_session_callback_;
  CNpUserId local_user_;
  char local_name_[kNameBlockBytes] = {};
  CGameSessionJoinedRoomManager joined_;
  int32_t member_limit_ = 0;
  SessionMemberTable table_;
  uint8_t option_first_ = 248;
  uint8_t option_second_ = 246;
  CSessionManagerSignalingP2PCallbackFuncs* signalling_listener_ = nullptr;
  SignalTransport transport_;
  CSessionSignalingManager signalling_;
  std::string pending_session_id_;
};

}  // namespace online

// Public header of src/online (namespace online): the game session the
// player created or joined.
//
// CGameSessionJoinedRoomManager runs the create, join and leave requests
// through states 0 to 8, refreshes the session's owner, member limit and
// members, keeps the room member list from the lobby's member events, and
// carries the keep-alive of a created session and the game-session
// messages to single members. It reports to its owner (the session
// manager) through CGameSessionJoinedRoomManagerCallbackFuncs.
//
// The state machine, the slots and the requests belong to the game thread.
// A refresh's result is applied there too, once its request has ended, so
// the member table is never written from a worker; the room member list,
// the flags and the message sender are read and written under the
// manager's mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "online/game_session_requests.h"
#include "online/np_request.h"
#include "online/session_members.h"
#include "online/user_cache.h"

namespace storefront {
class Client;
struct CallbackData;
}  // namespace storefront

namespace online {

class OnlineLayer;

// Joined-session codes.
enum JoinedSessionCode : int32_t {
  kJoinedBadKind = -999,
  kJoinedLeavePending = -998,
  kJoinedBusy = -997,
  kJoinedHasSession = -996,
  kJoinedNoRequest = -995,
  kJoinedNoContext = -994,
  kJoinedRefused = -986,
  kJoinedFailed = -985,
  kJoinedFailed88 = -984,
  kJoinedFailed84 = -983,
  kJoinedRefreshNoSession = -981,
  kJoinedRefreshRefused = -980,
  kJoinedRefreshFailed = -979,
  kJoinedSlotMissing = -977,
  kJoinedSlotRefused = -976,
  kJoinedSlotFailed = -975,
  kJoinedNoSession = -974,
  kJoinedLeaveFailed = -971,
  kJoinedKeepAliveStopped = -970,
  kJoinedMessageGivenUp = -999,
  kRemovedFromRoom = -984,
};

// The event status: none, refreshed, message received, failure posted.
inline constexpr int32_t kEventNone = 4;
inline constexpr int32_t kEventRefreshed = -1;
inline constexpr int32_t kEventMessage = -2;
inline constexpr int32_t kEventFailed = -3;

// Flags.
inline constexpr uint32_t kFlagMemberEntered = 0x1;
inline constexpr uint32_t kFlagMemberLeft = 0x2;
inline constexpr uint32_t kFlagOwnerConfirmed = 0x20;
inline constexpr uint32_t kFlagRefreshSetAside = 0x100;
inline constexpr int32_t kMaxRefreshRetries = 30;
// Platform word of a member the lobby names.
inline constexpr uint32_t kLobbyMemberPlatform = 4;

struct RoomMemberEntry {
  CNpUserId user;  // valid doubles as in use
  uint64_t join_value = 0;
};

class JoinedRoomMemberList {
 public:
  static constexpr int32_t kEntries = kSessionMemberSlots;
  // By id, and by join value too when one is given.
  int32_t Find(const CNpUserId& id, const uint64_t* join_value) const;
  int32_t Add(const CNpUserId& id, uint64_t join_value);
  bool Remove(const CNpUserId& id);
  // True when the same owner was held before (confirmed).
  bool SetOwner(const CNpUserId& id);
  void MarkFailed(int32_t index);
  void SetJoinValue(int32_t index, uint64_t value) { entries_[index].join_value = value; }
  void Reset();
  const RoomMemberEntry& entry(int32_t i) const { return entries_[i]; }
  int32_t flag(int32_t i) const { return flags_[i]; }
  const CNpUserId& owner() const { return owner_; }
  bool confirmed() const { return confirmed_; }
  int32_t Count() const;

 private:
  CNpUserId owner_;
  bool confirmed_ = false;
  RoomMemberEntry entries_[kEntries];
  int32_t flags_[kEntries] = {};
};

class CGameSessionJoinedRoomManagerCallbackFuncs {
 public:
  virtual ~CGameSessionJoinedRoomManagerCallbackFuncs() = default;
  virtual int32_t OnGameSessionReady() = 0;
  virtual void OnMemberLimit(int32_t limit) = 0;
  virtual void OnSessionOwner(const CNpUserId& owner) = 0;
  virtual void OnMemberAdded(const RoomMemberEntry& entry, const char* name_block) = 0;
  virtual void OnMemberRemoved(const RoomMemberEntry& entry) = 0;
};

// "000:<value>": the type code in three digits, a colon, the value.
std::string FormatSessionMessage(int32_t value);
// The value of such a text; false when it is not one.
bool ParseSessionMessage(const std::string& text, int32_t* value);

struct GameSessionMessageEntry {
  enum State : int32_t { kNew = 0, kRunning = 1, kRepeating = 2, kRecipientLeft = 3, kGivenUp = 4 };
  int32_t state = kNew;
  int32_t result = 0;
  OnlineLayer* context = nullptr;
  std::string session_id;
  int32_t repeats = 0;
  int32_t ticks = 0;
  CNpUserId recipient;
  uint64_t join_value = 0;
  int32_t value = 0;
  std::unique_ptr<CNpCppWebApiSessionManagerSendGameSessionMessage> request;

  void Reset();
  void EndRequest();
};

class CGameSessionMessageSender {
 public:
  static constexpr int32_t kEntries = 16;
  static constexpr int32_t kRecentRecipients = 30;
  static constexpr int32_t kRepeatTicks = 120;
  static constexpr int32_t kMaxRepeats = 4;

  int32_t Send(OnlineLayer* context, const std::string& session_id, const CNpUserId& recipient, uint64_t join_value,
               int32_t value, JoinedRoomMemberList& members);
  void Step(JoinedRoomMemberList& members);
  void TerminateAll();
  void Clear();
  bool HasPending() const { return active_count_ != 0; }
  bool IsRecentRecipient(const CNpUserId& id) const;
  void RecordRecipient(const CNpUserId& id);
  const GameSessionMessageEntry& entry(int32_t i) const { return entries_[i]; }
  int32_t active_count() const { return active_count_; }

 private:
  void SendNow(GameSessionMessageEntry& e, JoinedRoomMemberList& members);
  void Fail(GameSessionMessageEntry& e, JoinedRoomMemberList& members);
  static bool StillThere(const GameSessionMessageEntry& e, const JoinedRoomMemberList& members);

  CNpUserId recent_[kRecentRecipients];
  int32_t ring_position_ = 0;
  GameSessionMessageEntry entries_[kEntries];
  int32_t active_[kEntries] = {};
  int32_t active_count_ = 0;
};

class GameSessionKeepAlive {
 public:
  enum State : int32_t { kOff = 0, kCounting = 1, kTouching = 2, kGivingUp = 3 };
  static constexpr int32_t kInterval = 10800;
  static constexpr int32_t kFailureLimit = 4;

  void Start(OnlineLayer* context, const std::string& session_id);
  // One poll; kJoinedKeepAliveStopped when it stopped, else 0.
  int32_t Step();
  void Stop();
  void Restart();
  int32_t state() const { return state_; }
  int32_t failures() const { return failures_; }
  int32_t ticks() const { return ticks_; }
  int32_t touches() const { return touches_; }

 private:
  int32_t TouchNow();
  int32_t state_ = kOff;
  int32_t ticks_ = 0;
  int32_t failures_ = 0;
  OnlineLayer* context_ = nullptr;
  std::string session_id_;
  CNpCppWebApiSessionManagerPostGameSessionsTouch request_;
  int32_t touches_ = 0;
};

// What the room screens are told when the owner removed this player.
struct RoomRemovalNotice {
  int32_t state = 0;  // -2 once removed
  int32_t error = 0;  // -984
  int32_t step = 0;
};

class CGameSessionJoinedRoomManager {
 public:
  enum State : int32_t {
    kIdle = 0, kPreparing = 1, kRunning = 2, kJoined = 3, kRefreshing = 4,
    kInSession = 5, kLeaving = 6, kLeft = 7, kFailed = 8,
  };
  enum Kind : int32_t { kNoKind = 0, kCreate = 1, kJoin = 2, kLeave = 3 };
  static constexpr int32_t kSlots = 5;
  static constexpr int32_t kSlotPut = 0;
  static constexpr int32_t kSlotPatch = 3;
  static constexpr int32_t kSlotRefresh = 4;
  // Slot states: the kind prepared in a slot.
  static constexpr int32_t kSlotKindRefresh = 1;
  static constexpr int32_t kSlotKindProperties = 2;
  static constexpr int32_t kSlotKindPut = 3;
  static constexpr int32_t kSlotKindPatch = 4;

  explicit CGameSessionJoinedRoomManager(OnlineLayer& layer);
  ~CGameSessionJoinedRoomManager();
  CGameSessionJoinedRoomManager(const CGameSessionJoinedRoomManager&) = delete;
  CGameSessionJoinedRoomManager& operator=(const CGameSessionJoinedRoomManager&) = delete;

  void Reset();
  void Reinitialize();
  void SetUserContext(OnlineLayer* context) { context_ = context; }
  void SetListener(CGameSessionJoinedRoomManagerCallbackFuncs* listener) { listener_ = listener; }

  bool PrepareCreate() { return Prepare(kCreate); }
  bool PrepareJoin() { return Prepare(kJoin); }
  bool StartCreate() { return StartKind(kCreate); }
  bool StartJoin() { return StartKind(kJoin); }
  CNpCppWebApiSessionManagerCreateGameSession* GetCreateRequest();
  CNpCppWebApiSessionManagerJoinGameSessionAsPlayer* GetJoinRequest();
  bool Leave();
  bool LeaveIfPending();

  bool Update();
  bool Poll();
  bool Refresh(bool retry);
  void Abort(bool keep_previous);
  void ResetToIdle();
  void Fail(int32_t code);

  bool PreparePutAttributes();
  bool PrepareSetProperties(int32_t slot);
  bool PreparePatchAttributes();
  bool StartPutAttributes() { return StartSlot(kSlotPut, kSlotKindPut); }
  bool StartSetProperties(int32_t slot) { return StartSlot(slot, kSlotKindProperties); }
  bool StartPatchAttributes() { return StartSlot(kSlotPatch, kSlotKindPatch); }
  CNpCppWebApiBase* SlotRequest(int32_t slot, int32_t kind) const;
  int32_t SessionRequests_Poll(int32_t slot);
  bool PollAllSlots();
  bool AnySlotRunning() const;
  bool IsSlotRunning(int32_t slot) const;
  void EndSlot(int32_t slot);
  int32_t slot_result(int32_t slot) const { return InSlotRange(slot) ? slot_result_[slot] : 0; }

  void OnLobbyMemberStateChange(const storefront::CallbackData& event);
  void OnLobbyChatMessage(const storefront::CallbackData& event);
  void OnMemberEntered(uint64_t id);
  void OnMemberLeft(uint64_t id);

  int32_t GetEventStatus() const;
  void RaiseRefreshedEvent();
  void RaiseMessageEvent(int32_t value);
  void PostEvent(int32_t status, int32_t code) {
    event_status_ = status;
    event_code_ = code;
  }
  // The received value, or null.
  const int32_t* GetReceivedMessage(int32_t* length) const;
  bool IsRoomMemberFlagged(const CNpUserId& id, uint64_t join_value);
  bool HasRoomMemberWithOtherPlatform(const CNpUserId& id);
  int32_t SendMessage(const CNpUserId& recipient, uint64_t join_value, int32_t value);
  bool HasPendingMessages() const { return messages_.HasPending(); }
  bool IsRecentMessageRecipient(const CNpUserId& id);

  int32_t state() const { return state_; }
  int32_t error() const { return error_; }
  int32_t event_code() const { return event_code_; }
  int32_t keep_alive_error() const { return keep_alive_error_; }
  bool leave_pending() const { return leave_pending_; }
  bool created_by_me() const { return created_by_me_; }
  const std::string& session_id() const { return session_id_; }
  const std::string& previous_session_id() const { return previous_session_id_; }
  bool HasSession() const { return !session_id_.empty(); }
  int32_t refresh_retries() const { return refresh_retries_; }
  uint32_t flags();
  std::mutex& mutex() { return mutex_; }
  // Read under mutex().
  const JoinedRoomMemberList& members() const { return members_; }
  const RoomRemovalNotice& removal_notice() const { return removal_; }
  void ClearRemovalNotice() { removal_ = RoomRemovalNotice(); }
  // Removal notices dropped because they did not come from the owner.
  int32_t forged_notices() const { return forged_notices_; }
  const GameSessionKeepAlive& keep_alive() const { return keep_alive_; }
  GameSessionKeepAlive& keep_alive() { return keep_alive_; }
  const CGameSessionMessageSender& messages() const { return messages_; }

 private:
  static bool InSlotRange(int32_t slot) { return slot >= 0 && slot < kSlots; }
  bool IsRestingState() const {
    return state_ == kIdle || state_ == kInSession || state_ == kLeft || state_ == kFailed;
  }
  std::optional<bool> EnterCreateOrJoin();
  bool Prepare(int32_t kind);
  bool StartKind(int32_t kind);
  bool StartPrepare();
  void StartRequest();
  void ClearRequest();
  void EndRequest();
  void RememberSession();
  void ClearSession() {
    session_id_.clear();
    created_by_me_ = false;
  }
  void ApplyRefresh(CNpCppWebApiSessionManagerGetGameSessions& request);
  void AddRoomMember(const CNpUserId& id, const char* name_block, uint64_t join_value);
  void RegisterListeners();
  void RemoveListeners();
  bool StartSlot(int32_t slot, int32_t kind);
  void PutSlot(int32_t slot, int32_t kind, CNpCppWebApiBase* request);

  OnlineLayer& layer_;
  int32_t state_ = kIdle;
  OnlineLayer* context_ = nullptr;
  CGameSessionJoinedRoomManagerCallbackFuncs* listener_ = nullptr;
  int32_t keep_alive_error_ = 0;
  int32_t error_ = 0;
  int32_t event_status_ = kEventNone;
  int32_t event_code_ = 0;
  bool message_received_ = false;
  int32_t message_value_ = 0;
  bool prepared_ = false;
  bool created_by_me_ = false;
  std::string session_id_;
  bool previous_created_by_me_ = false;
  std::string previous_session_id_;
  bool leave_pending_ = false;
  int32_t request_kind_ = kNoKind;
  std::unique_ptr<CNpCppWebApiBase> request_;
  int32_t refresh_retries_ = 0;
  int32_t slot_state_[kSlots] = {};
  int32_t slot_result_[kSlots] = {};
  std::unique_ptr<CNpCppWebApiBase> slot_request_[kSlots];
  GameSessionKeepAlive keep_alive_;
  CGameSessionMessageSender messages_;
  std::mutex mutex_;
  JoinedRoomMemberList members_;
  uint32_t flags_ = 0;
  RoomRemovalNotice removal_;
  int32_t forged_notices_ = 0;
  bool listening_ = false;
};

}  // namespace online

// Public header of src/online (namespace online): the lobby and peer
// session manager.
//
// SteamSessionManager is the one way the online layer uses the storefront's
// lobbies and peer sessions. Its lobby calls return at once and are made by
// the requests' worker threads; their results arrive as storefront call
// results on the game thread, where the handlers clear the flags the
// workers wait on (atomic: written by one side, polled by the other). The
// listener lists are changed and walked under the manager's mutex, so a
// worker's read never meets a half-made list.
//
// The hello exchange, over the storefront's networking messages: a member
// says hello on message channel 2, the other side counts it as connected
// and answers on channel 3. Only members of the current lobby get a
// messages session or are heard; a hello from anyone else is dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "storefront/storefront.h"

namespace online {

// A cached id not yet asked for.
inline constexpr uint64_t kUnsetId = 32;

inline constexpr const char* kMemberPingLocationKey = "MemberPropertyKey_PingLocation";
inline constexpr const char* kRoomOwnerIdKey = "RoomPropertyKey_OwnerId";
inline constexpr const char* kRoomPingLocationKey = "RoomPropertyKey_PingLocation";

// Message channels of the hello exchange.
inline constexpr int32_t kHelloChannel = 2;
inline constexpr int32_t kHelloAnswerChannel = 3;
inline constexpr uint32_t kHelloBytes = 4;
// Messages of each channel handled per poll; the rest wait for the next.
inline constexpr int32_t kHelloMessagesPerPoll = 8;
inline constexpr size_t kLobbyChatBufferBytes = 4096;

// Each byte as two lower-case hex digits.
std::string BytesToHexText(const uint8_t* bytes, size_t n);
// Reads hex text into out (zero-filled first): the bytes written, or -1 when
// the text has an odd length, a character that is no hex digit, or more
// bytes than capacity (lobby data comes from other players).
int32_t HexTextToBytes(uint8_t* out, size_t capacity, const std::string& text);

// The storefront's networking identity of a peer: type 16 (a user id),
// size 8, the id.
struct PeerIdentity {
  static constexpr uint32_t kUserIdType = 16;
  uint32_t type = kUserIdType;
  uint32_t size = 8;
  uint64_t user = 0;
};

class SteamSessionManager {
 public:
  // Listener kinds.
  static constexpr int32_t kListenJoinRequested = 0;
  static constexpr int32_t kListenChatUpdate = 1;
  static constexpr int32_t kListenChatMessage = 2;
  using Listener = std::function<void(const storefront::CallbackData&)>;

  class ConnectionEventListener {
   public:
    virtual ~ConnectionEventListener() = default;
    // The connection with the peer counts as established.
    virtual void OnConnectionEventA(PeerIdentity identity) = 0;
    // The peer's hello arrived.
    virtual void OnConnectionEventB(PeerIdentity identity) = 0;
  };

  explicit SteamSessionManager(storefront::Client& client);
  ~SteamSessionManager();
  SteamSessionManager(const SteamSessionManager&) = delete;
  SteamSessionManager& operator=(const SteamSessionManager&) = delete;

  storefront::Client& client() { return client_; }

  // Lobby operations: false when the storefront refused the call.
  bool CreateLobby(int32_t max_members);
  bool JoinLobby(uint64_t lobby);
  bool RequestLobbyList();
  void AddLobbyListStringFilter(const std::string& key, const std::string& value,
                                storefront::LobbyComparison comparison);
  void AddLobbyListNumericalFilter(const std::string& key, int32_t value, storefront::LobbyComparison comparison);
  void AddLobbyListResultCountFilter(int32_t n);
  void AddLobbyListWorldwideFilter();
  bool LeaveLobby(uint64_t lobby);
  bool RequestLobbyData(uint64_t lobby);
  // Clears what LeaveLobby clears, without asking the storefront.
  void ForgetLobby();

  uint64_t GetLobbyByIndex(int32_t i);
  int32_t GetLobbyMatchCount() const { return match_count_.load(); }
  uint64_t GetCurrentLobby() const { return current_lobby_.load(); }
  bool HasCurrentLobby() const;
  void SetLobbyToJoin(uint64_t lobby) { lobby_to_join_.store(lobby); }
  void ClearLobbyToJoin() { lobby_to_join_.store(0); }
  uint64_t LobbyToJoin() const { return lobby_to_join_.load(); }
  bool HasLobbyToJoin() const;
  bool IsOverlayActive() const { return overlay_active_.load(); }
  void OpenOverlay();
  bool GetRoomFlag() const { return room_flag_.load(); }
  void SetRoomFlag(bool on) { room_flag_.store(on); }
  void SetSessionActive() { session_active_.store(true); }
  void ClearSessionActive() { session_active_.store(false); }
  bool IsSessionActive() const { return session_active_.load(); }
  bool IsLobbyDataPending() const { return lobby_data_pending_.load(); }
  void SetLobbyDataPending(bool on) { lobby_data_pending_.store(on); }
  bool IsCallPending() const { return call_pending_.load(); }
  void ClearCallPending() { call_pending_.store(false); }

  // Lobby helpers: each answers its fallback for an id that is no lobby.
  int32_t LobbyGetMemberCount(uint64_t lobby);
  int32_t LobbyGetMemberLimit(uint64_t lobby);
  uint64_t LobbyGetMemberByIndex(uint64_t lobby, int32_t i);
  std::string LobbyGetMemberName(uint64_t lobby, int32_t i);
  std::optional<std::string> LobbyGetMemberPingLocation(uint64_t lobby, uint64_t member);
  void LobbySetMemberPingLocation(uint64_t lobby, const std::string& text);
  std::string LobbyGetData(uint64_t lobby, const std::string& key);
  int32_t LobbyGetIntData(uint64_t lobby, const std::string& key);
  uint64_t LobbyGetOwnerId(uint64_t lobby);
  bool LobbySetData(uint64_t lobby, const std::string& key, const std::string& text);
  bool LobbySetIntData(uint64_t lobby, const std::string& key, int32_t value);
  bool LobbySetOwnerId(uint64_t lobby, uint64_t owner);

  // Listeners by kind, called in the order added; erasing a kind drops all
  // of its listeners.
  void AddListener(int32_t kind, Listener listener);
  void EraseListeners(int32_t kind);
  // The text of the last chat message handed to kind-2 listeners.
  std::vector<uint8_t> LastChatEntry() const;

  void AddConnectionListener(ConnectionEventListener* listener);
  void RemoveConnectionListener(ConnectionEventListener* listener);
  uint64_t GetLocalUserId();
  // Whether user is a member of the lobby we are in.
  bool IsLobbyMember(uint64_t user) { return IsMemberOfCurrentLobby(user); }
  uint64_t GetPeerRoomId(uint64_t peer);
  bool ConnectPeer(uint64_t peer, uint64_t* room_id_out);
  bool ConnectLobbyMembers(uint64_t lobby, uint64_t* room_id_out);
  void AnswerConnectionRequest(PeerIdentity identity);
  void NotifyConnectionEstablished(PeerIdentity identity);
  // The hello exchange, once a frame on the game thread; always 0.
  int32_t PollSessionMessages();
  // Hellos dropped because their sender was no member of our lobby.
  int32_t strangers_dropped() const { return strangers_dropped_; }

  // The lobby chosen from outside the game ("+connect_lobby", a friend's
  // invitation): its data is asked for; the network menus join it.
  void JoinLobbyById(uint64_t lobby);
  std::string GetConnectLobbyText() const;
  bool IsConnectLobbyPending() const { return connect_lobby_pending_.load(); }
  void ClearConnectLobbyPending() { connect_lobby_pending_.store(false); }
  void OnRequestedLobbyData(uint64_t id);
  bool IsRequestedLobbyDataPending() const { return requested_lobby_pending_.load(); }

 private:
  void Notify(int32_t kind, const storefront::CallbackData& data);
  void Register(storefront::CallHandle* slot, storefront::CallHandle call,
                std::function<void(const storefront::CallbackData&)> handler);
  bool IsMemberOfCurrentLobby(uint64_t user);

  storefront::Client& client_;
  std::vector<storefront::SubscriptionId> subscriptions_;
  mutable std::mutex mutex_;
  std::map<int32_t, std::vector<Listener>> listeners_;
  std::vector<ConnectionEventListener*> connection_listeners_;
  std::vector<uint8_t> chat_buffer_;
  storefront::CallHandle create_call_ = 0;
  storefront::CallHandle list_call_ = 0;
  storefront::CallHandle enter_call_ = 0;

  std::atomic<bool> overlay_active_{false};
  std::atomic<uint64_t> lobby_to_join_{0};
  std::atomic<uint64_t> current_lobby_{0};
  std::atomic<int32_t> match_count_{0};
  std::atomic<bool> room_flag_{false};
  std::atomic<bool> call_pending_{false};
  std::atomic<bool> lobby_data_pending_{false};
  std::atomic<bool> session_active_{false};
  std::atomic<uint64_t> local_user_{kUnsetId};
  int32_t strangers_dropped_ = 0;

  std::atomic<uint64_t> connect_lobby_{0};
  std::atomic<bool> connect_lobby_pending_{false};
  std::atomic<uint64_t> requested_lobby_{0};
  std::atomic<bool> requested_lobby_pending_{false};
};

}  // namespace online

// Public header of src/storefront (namespace storefront).
// The storefront layer: what the game asks of its store client (start-up,
// the per-frame callback run, statistics and achievements, and later lobbies,
// peer-to-peer channels, leaderboards and cloud files).
//
// One Client per game process. Callbacks and call results are queued by the
// backend and delivered only inside RunCallbacks, which the frame calls once
// per frame on the game thread. Calls may come from any thread.
//
// Backends sit behind the Backend interface: the offline backend (one local
// user, everything answered at once), the in-process hub (several clients in
// one process with simulated network links, for tests) and the UDP peer
// backend (one peer over ENet); see peer_backends.h for the last two.
//
// Peer-to-peer packets: numbered channels, each read on its own. A packet is
// read with the sender's id into a buffer of a stated capacity; a packet
// larger than that is taken off the channel and dropped, never cut short.
//
// Lobbies, lobby chat, personas and the network utilities are small
// interfaces every backend implements in full: a backend without a service
// behind it answers each call "not online" (a call result with a failure
// code, a false, an empty text), never with silence.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace storefront {

// Callback ids keep the store's numbering.
enum CallbackId : int32_t {
  kUserStatsReceived = 1101,
  kUserStatsStored = 1102,
  kUserAchievementStored = 1103,
  // Call result of FindLeaderboard / FindOrCreateLeaderboard: board (0 when
  // there is none), value = its entry count.
  kLeaderboardFindResult = 1104,
  // Call result of the downloads: board, entries (read them with
  // GetDownloadedLeaderboardEntry), value = how many were downloaded.
  kLeaderboardScoresDownloaded = 1105,
  // Call result of UploadLeaderboardScore: result, board, score, value = 1
  // when the entry changed, rank_new, rank_previous (0: no entry before).
  kLeaderboardScoreUploaded = 1106,
  // Call result of AttachLeaderboardUGC: result, board.
  kLeaderboardUGCSet = 1111,
  // Call result of FileShare: result, ugc, name.
  kRemoteStorageFileShareResult = 1307,
  // Call result of UGCDownload: result, ugc, value = its size, name, user_id
  // = its owner.
  kRemoteStorageDownloadUGCResult = 1317,
  kP2PSessionRequest = 1202,     // user_id: who wants to send to us
  kP2PSessionConnectFail = 1203, // user_id: the peer we lost
  // Networking messages: user_id asks for a session (messages from it wait
  // until AcceptSessionWithUser); the session with user_id failed; and the
  // connection to user_id changed state (value: a NetConnectionState).
  kMessagesSessionRequest = 1251,
  kMessagesSessionFailed = 1252,
  kNetConnectionStatusChanged = 1221,
  // user_id: whose persona changed (or arrived after RequestUserInformation).
  kPersonaStateChange = 304,
  // lobby_id, user_id: a lobby the player is asked to join: an invitation
  // the player accepted (Client::AcceptLobbyInvite).
  kGameLobbyJoinRequested = 333,
  // lobby_id, user_id: who invited us (joining waits for the player's
  // answer).
  kLobbyInvite = 503,
  // Call result of JoinLobby, and the creator's own entry after CreateLobby:
  // lobby_id, value = a LobbyEnterResponse.
  kLobbyEnter = 504,
  // lobby_id, member_id (the lobby id itself for the lobby's own data),
  // result 1 when the data is there, 2 when the lobby is not.
  kLobbyDataUpdate = 505,
  // lobby_id, user_id: whose state changed, member_id: who made the change,
  // value = a MemberStateChange.
  kLobbyChatUpdate = 506,
  // lobby_id, user_id: the sender, value = entry type (1 chat message),
  // entry = the chat id GetLobbyChatEntry reads, bytes = the message.
  kLobbyChatMsg = 507,
  // Call result of RequestLobbyList: value = number of lobbies found.
  kLobbyMatchList = 510,
  // Call result of CreateLobby: result (1 OK), lobby_id.
  kLobbyCreated = 513,
  // The gamepad text dialog was closed: value 1 when the text was
  // submitted (read it with GetEnteredGamepadTextInput), 0 when dismissed.
  kGamepadTextInputDismissed = 714,
};

// Results as the store numbers them (CallbackData::result).
enum Result : int32_t {
  kResultOk = 1,
  kResultFail = 2,
  kResultNoConnection = 3,  // not signed in to any service
  kResultInvalidParam = 8,
  kResultAccessDenied = 15,
  kResultTimeout = 16,
  kResultLimitExceeded = 25,
  kResultRateLimitExceeded = 84,
};

// A join's answer (kLobbyEnter value).
enum LobbyEnterResponse : int32_t {
  kEnterSuccess = 1,
  kEnterDoesntExist = 2,
  kEnterNotAllowed = 3,
  kEnterFull = 4,
  kEnterError = 5,
  kEnterLimited = 9,
  kEnterRateLimitExceeded = 15,
};

// A member's change (kLobbyChatUpdate value), as bits.
enum MemberStateChange : int32_t {
  kMemberEntered = 1,
  kMemberLeft = 2,
  kMemberDisconnected = 4,
  kMemberKicked = 8,
  kMemberBanned = 16,
};

enum class LobbyType : int32_t { kPrivate = 0, kFriendsOnly = 1, kPublic = 2, kInvisible = 3 };

// How a lobby's value compares with a filter's: kLessThan keeps lobbies whose
// value is below the filter's.
enum class LobbyComparison : int32_t {
  kEqualToOrLessThan = -2,
  kLessThan = -1,
  kEqual = 0,
  kGreaterThan = 1,
  kEqualToOrGreaterThan = 2,
  kNotEqual = 3,
};

enum class LobbyDistance : int32_t { kClose = 0, kDefault = 1, kFar = 2, kWorldwide = 3 };

// The relay network's availability (GetRelayNetworkStatus).
enum RelayStatus : int32_t {
  kRelayCannotTry = -102,
  kRelayFailed = -101,
  kRelayWaiting = 2,
  kRelayAttempting = 3,
  kRelayCurrent = 100,
};

// Limits every backend keeps, as the store's own.
constexpr int32_t kMaxLobbyMembers = 250;
constexpr size_t kMaxLobbyKeyBytes = 255;
constexpr size_t kMaxLobbyValueBytes = 8192;
constexpr size_t kMaxLobbyChatBytes = 4096;
constexpr int32_t kMaxLobbyListResults = 50;
constexpr size_t kMaxPersonaNameBytes = 128;
constexpr size_t kMaxPingLocationBytes = 1023;

// How a peer-to-peer packet travels. Unreliable packets may be lost,
// delayed, duplicated or reordered; reliable ones arrive once, in order.
enum class P2PSend : int32_t {
  kUnreliable = 0,
  kUnreliableNoDelay = 1,
  kReliable = 2,
  kReliableWithBuffering = 3,
};

// Networking messages: sessions by user on channels of their own (0 to
// kMessageChannels - 1), apart from the peer-to-peer packets'.
constexpr int32_t kMessageChannels = 32;
// Send flags; without kMessageSendReliable a message may be lost.
constexpr int32_t kMessageSendUnreliable = 0;
constexpr int32_t kMessageSendNoNagle = 1;
constexpr int32_t kMessageSendNoDelay = 4;
constexpr int32_t kMessageSendReliable = 8;
// A user named the way the messages calls name one: the store's identity
// type for an account (16), its size (8) and the account's id.
struct NetIdentity {
  int32_t type = 16;
  int32_t size = 8;
  uint64_t id = 0;
};
struct NetMessage {
  uint64_t sender = 0;
  int32_t channel = 0;
  std::vector<uint8_t> data;
};
// kNetConnectionStatusChanged's value.
enum NetConnectionState : int32_t {
  kNetConnecting = 1,
  kNetConnected = 3,
  kNetClosedByPeer = 4,
  kNetProblemDetectedLocally = 5,
};

// How a backend reaches a peer (tests and diagnostics).
struct PeerPathInfo {
  int32_t kind = 0;          // 0 none yet, 1 direct, 2 through a relay
  int32_t relay_index = -1;  // which of the service's relays
  bool connected = false;
  int32_t path_changes = 0;  // times the path moved after the first
  uint64_t sealed = 0, opened = 0, dropped = 0;  // the pair's seal's counts
  int32_t strangers = 0;     // datagrams from other addresses, dropped
  // The share of unreliable packets the connection lets out (32 of 32:
  // all), the lowest it was since the connection was made, and its
  // measured round trip in ms; -1 without a connection.
  int32_t unreliable_share = -1;
  int32_t lowest_unreliable_share = -1;
  int32_t transport_round_trip = -1;
  // Where the path runs: this side's UDP port and the address packets go
  // to now (the peer's, or the relay's), for logs and the network tests.
  uint16_t local_port = 0;
  std::string peer_address;
  uint16_t peer_port = 0;
};

// An asynchronous call's handle; 0 means the call was refused. Its result
// arrives once, in a callback run, to whoever asked for it with OnCallResult.
using CallHandle = uint64_t;

// What a callback carries. Each id fills the fields it needs.
struct CallbackData {
  int32_t id = 0;
  int32_t result = 1;  // 1: OK
  uint64_t game_id = 0;
  uint64_t user_id = 0;
  std::string name;  // achievement name where one belongs
  CallHandle call = 0;  // set on call results
  // Lobby, chat and overlay callbacks fill these as their records need.
  uint64_t lobby_id = 0;
  uint64_t member_id = 0;
  int32_t value = 0;  // overlay active byte, chat entry type, member state
  std::vector<uint8_t> bytes;  // a chat entry's bytes
  int32_t entry = 0;  // a chat entry's id
  // Call results: the service could not be asked (the store's I/O failure).
  bool io_failure = false;
  // Boards and shared files.
  uint64_t board = 0;
  uint64_t entries = 0;  // a download's handle
  uint64_t ugc = 0;
  int32_t score = 0;
  int32_t rank_new = 0;
  int32_t rank_previous = 0;
};

using CallbackFn = std::function<void(const CallbackData&)>;
using SubscriptionId = uint64_t;

struct Config {
  uint32_t app_id = 0;
  std::string save_dir;       // where an offline backend may keep its files
  bool fail_init = false;     // tests: Init reports failure
  bool fail_stats = false;    // tests: RequestCurrentStats reports failure
  // Offline backend: the database file; empty gives "<save_dir>/storefront.sqlite3",
  // and with save_dir empty as well the data lives in memory for the run.
  std::string database_path;
  // Achievement names the game defines; they are listed (not achieved) from
  // the first run on, in this order.
  std::vector<std::string> achievement_names;
  // Offline backend: the language when the environment names none (a C or
  // POSIX locale, or one this game has no texts for). English, as the
  // settings file's own default: a player who set no locale reads the game
  // in English from the first start.
  std::string default_language = "english";
};

class Client;

// ---- Leaderboards ----
enum class BoardSort : int32_t { kNone = 0, kAscending = 1, kDescending = 2 };
enum class BoardDisplay : int32_t { kNone = 0, kNumeric = 1, kTimeSeconds = 2, kTimeMilliseconds = 3 };
enum class UploadMethod : int32_t { kNone = 0, kKeepBest = 1, kForceUpdate = 2 };
enum class BoardRequest : int32_t { kGlobal = 0, kGlobalAroundUser = 1, kFriends = 2 };

constexpr int32_t kMaxBoardDetails = 64;
constexpr size_t kMaxBoardNameBytes = 128;
constexpr int32_t kMaxBoardUsers = 100;
// The shared-file handle meaning "none".
constexpr uint64_t kNoUgcHandle = ~uint64_t{0};

struct BoardEntry {
  uint64_t user = 0;
  int32_t rank = 0;   // 1..N; equal scores: whoever reached it first ranks first
  int32_t score = 0;
  int32_t details = 0;  // how many detail words the entry has
  uint64_t ugc = kNoUgcHandle;
};

// Board handles are nonzero; results arrive as call results in the
// callback run. A refused call (bad arguments, not online) still delivers
// its result, marked failed; handle 0 only when there is no client.
class Leaderboards {
 public:
  virtual ~Leaderboards() = default;
  virtual CallHandle FindLeaderboard(const std::string& name) = 0;
  virtual CallHandle FindOrCreateLeaderboard(const std::string& name, BoardSort sort, BoardDisplay display) = 0;
  // Known once found; "" and 0 otherwise.
  virtual std::string GetLeaderboardName(uint64_t board) = 0;
  virtual int32_t GetLeaderboardEntryCount(uint64_t board) = 0;
  // Up to kMaxBoardDetails detail words, kept whole.
  virtual CallHandle UploadLeaderboardScore(uint64_t board, UploadMethod method, int32_t score,
                                            const int32_t* details, int32_t count) = 0;
  // Global: ranks start..end. Around the user: start..end relative to the
  // player's rank (kept inside the board). Friends: the player's friends and
  // the player.
  virtual CallHandle DownloadLeaderboardEntries(uint64_t board, BoardRequest request, int32_t start, int32_t end) = 0;
  // At most kMaxBoardUsers users.
  virtual CallHandle DownloadLeaderboardEntriesForUsers(uint64_t board, const uint64_t* users, int32_t count) = 0;
  // Entry index of a download: copies up to max detail words (entry->details
  // says how many there are); false when there is no such entry.
  virtual bool GetDownloadedLeaderboardEntry(uint64_t entries, int32_t index, BoardEntry* entry, int32_t* details,
                                             int32_t max) = 0;
  // Attaches one of the player's shared files to the player's entry.
  virtual CallHandle AttachLeaderboardUGC(uint64_t board, uint64_t ugc) = 0;
};

// ---- Cloud files and shared files ----
constexpr size_t kMaxFileNameBytes = 260;
constexpr int32_t kMaxFileBytes = 100 << 20;

// The player's files: synchronous calls that say whether they worked. A
// write replaces the file whole or leaves the old one as it was.
class RemoteStorage {
 public:
  virtual ~RemoteStorage() = default;
  virtual bool IsCloudEnabledForAccount() = 0;
  virtual bool IsCloudEnabledForApp() = 0;
  virtual bool FileWrite(const std::string& name, const void* data, int32_t size) = 0;
  // The bytes read (the whole file), or 0 when there is no such file or it
  // does not fit in capacity.
  virtual int32_t FileRead(const std::string& name, void* data, int32_t capacity) = 0;
  virtual bool FileExists(const std::string& name) = 0;
  virtual bool FileDelete(const std::string& name) = 0;
  virtual int32_t GetFileSize(const std::string& name) = 0;
  virtual int64_t GetFileTimestamp(const std::string& name) = 0;
  virtual int32_t GetFileCount() = 0;
  virtual bool GetQuota(uint64_t* total, uint64_t* available) = 0;
  // Result kRemoteStorageFileShareResult with the handle any player reads.
  virtual CallHandle FileShare(const std::string& name) = 0;
  // Result kRemoteStorageDownloadUGCResult; then UGCRead reads it.
  virtual CallHandle UGCDownload(uint64_t ugc) = 0;
  // Copies up to capacity bytes from offset of a downloaded shared file:
  // the bytes copied (0 past its end), or -1 when it was not downloaded.
  // close drops the downloaded copy after the read.
  virtual int32_t UGCRead(uint64_t ugc, void* data, int32_t capacity, uint32_t offset, bool close) = 0;
};

// Lobbies: create, find, join and leave, and their data. Calls answer at
// once; results arrive as call results and callbacks in the callback run.
class Lobbies {
 public:
  virtual ~Lobbies() = default;
  // Result kLobbyCreated, then the creator's kLobbyEnter.
  virtual CallHandle CreateLobby(LobbyType type, int32_t max_members) = 0;
  // Result kLobbyEnter; the other members get kLobbyChatUpdate (entered).
  virtual CallHandle JoinLobby(uint64_t lobby) = 0;
  virtual void LeaveLobby(uint64_t lobby) = 0;
  // The invitee gets kLobbyInvite; a private lobby then lets them in.
  virtual bool InviteUserToLobby(uint64_t lobby, uint64_t invitee) = 0;
  // Filters for the next RequestLobbyList, which clears them.
  virtual void AddRequestLobbyListStringFilter(const std::string& key, const std::string& value,
                                               LobbyComparison comparison) = 0;
  virtual void AddRequestLobbyListNumericalFilter(const std::string& key, int32_t value,
                                                  LobbyComparison comparison) = 0;
  // Closest first; the first near-value filter weighs most.
  virtual void AddRequestLobbyListNearValueFilter(const std::string& key, int32_t value) = 0;
  virtual void AddRequestLobbyListFilterSlotsAvailable(int32_t slots) = 0;
  virtual void AddRequestLobbyListDistanceFilter(LobbyDistance distance) = 0;
  virtual void AddRequestLobbyListResultCountFilter(int32_t max_results) = 0;
  // Result kLobbyMatchList; the lobbies then read with GetLobbyByIndex.
  virtual CallHandle RequestLobbyList() = 0;
  virtual uint64_t GetLobbyByIndex(int32_t index) = 0;
  // True when asked: kLobbyDataUpdate follows (result 2: no such lobby).
  virtual bool RequestLobbyData(uint64_t lobby) = 0;
  // "" for a missing key or a lobby we know nothing of.
  virtual std::string GetLobbyData(uint64_t lobby, const std::string& key) = 0;
  // The owner's only; every member is told (kLobbyDataUpdate).
  virtual bool SetLobbyData(uint64_t lobby, const std::string& key, const std::string& value) = 0;
  // No value when the user is not a member; "" for a missing key.
  virtual std::optional<std::string> GetLobbyMemberData(uint64_t lobby, uint64_t member, const std::string& key) = 0;
  // Our own member data in a lobby we are in.
  virtual void SetLobbyMemberData(uint64_t lobby, const std::string& key, const std::string& value) = 0;
  virtual int32_t GetNumLobbyMembers(uint64_t lobby) = 0;
  virtual uint64_t GetLobbyMemberByIndex(uint64_t lobby, int32_t index) = 0;
  virtual int32_t GetLobbyMemberLimit(uint64_t lobby) = 0;
  virtual uint64_t GetLobbyOwner(uint64_t lobby) = 0;
  virtual bool SetLobbyJoinable(uint64_t lobby, bool joinable) = 0;
  // The owner's only: the member is taken out of the lobby; it and the
  // others get kLobbyChatUpdate (kicked). False when not asked.
  virtual bool KickLobbyMember(uint64_t lobby, uint64_t member) = 0;
};

class LobbyChat {
 public:
  virtual ~LobbyChat() = default;
  // Every member gets kLobbyChatMsg, the sender too. At most
  // kMaxLobbyChatBytes; false when refused.
  virtual bool SendLobbyChatMsg(uint64_t lobby, const void* data, int32_t size) = 0;
  // Copies entry chat_id of the lobby into data: its size, or 0 when there
  // is no such entry or it does not fit in capacity (never cut short).
  virtual int32_t GetLobbyChatEntry(uint64_t lobby, int32_t chat_id, uint64_t* user, void* data, int32_t capacity,
                                    int32_t* entry_type) = 0;
};

class Friends {
 public:
  virtual ~Friends() = default;
  virtual bool BLoggedOn() = 0;
  virtual std::string GetPersonaName() = 0;
  // The name others see; cut to kMaxPersonaNameBytes on a character boundary.
  virtual bool SetPersonaName(const std::string& name) = 0;
  // "" when the user is unknown (ask with RequestUserInformation).
  virtual std::string GetFriendPersonaName(uint64_t user) = 0;
  // True when kPersonaStateChange follows; false when the name is here.
  virtual bool RequestUserInformation(uint64_t user, bool name_only) = 0;
  // Friends: two players are friends once each has asked for the other, so
  // nobody lands on a list uninvited. A friends board download follows them.
  // False when refused (no service, no such player, the list is full).
  virtual bool AddFriend(uint64_t user) = 0;
  // Withdraws the ask, or ends the friendship; false when there was neither.
  virtual bool RemoveFriend(uint64_t user) = 0;
  // The player's friends (both asked), in the order the service keeps them.
  virtual int32_t GetFriendCount() = 0;
  virtual uint64_t GetFriendByIndex(int32_t index) = 0;
};

// Friends a player may ask for at once (asked and accepted together).
constexpr int32_t kMaxFriends = 250;

// Ping locations are texts of at most kMaxPingLocationBytes.
class NetUtils {
 public:
  virtual ~NetUtils() = default;
  virtual int32_t GetRelayNetworkStatus() = 0;
  // The location's age in seconds, or -1 when there is none yet.
  virtual float GetLocalPingLocation(std::string* location) = 0;
  // Milliseconds, or -1 when it cannot be told.
  virtual int32_t EstimatePingTimeFromLocalHost(const std::string& location) = 0;
  virtual bool CheckPingDataUpToDate(float max_age_seconds) = 0;
};

// Networking messages. A backend without them (NotOnlineBackend) refuses
// every call.
class NetMessages {
 public:
  virtual ~NetMessages() = default;
  // A result code: kResultOk when sent (or queued while the path opens),
  // kResultNoConnection without a way to the user, kResultInvalidParam for
  // a bad identity, channel or size, kResultLimitExceeded when too much waits.
  virtual int32_t SendMessageToUser(const NetIdentity& to, const void* data, uint32_t size, int32_t flags,
                                    int32_t channel) = 0;
  // Takes up to max waiting messages of the channel, oldest first; how many.
  virtual int32_t ReceiveMessagesOnChannel(int32_t channel, NetMessage* messages, int32_t max) = 0;
  virtual bool AcceptSessionWithUser(const NetIdentity& user) = 0;
  virtual bool CloseSessionWithUser(const NetIdentity& user) = 0;
};

// A backend answers calls and pushes callbacks into the client's queue.
class Backend : public Lobbies, public LobbyChat, public Friends, public NetUtils, public Leaderboards,
                public RemoteStorage, public NetMessages {
 public:
  virtual ~Backend() = default;
  virtual bool Init(const Config& config, Client& client) = 0;
  virtual void Shutdown() = 0;
  virtual uint64_t UserId() const = 0;
  virtual uint32_t ServerRealTime() const = 0;
  // Empty when the game runs on no beta branch.
  virtual std::string CurrentBetaName() const = 0;
  virtual std::string UiLanguage() const = 0;
  virtual bool RequestCurrentStats() = 0;
  virtual bool SetAchievement(const std::string& name) = 0;
  virtual bool GetAchievement(const std::string& name, bool* achieved) const = 0;
  virtual bool StoreStats() = 0;
  virtual uint32_t AchievementCount() const = 0;
  virtual std::string AchievementName(uint32_t index) const = 0;
  // Statistics: values change locally and are kept by StoreStats.
  virtual bool GetStat(const std::string& name, int32_t* value) const = 0;
  virtual bool GetStat(const std::string& name, float* value) const = 0;
  virtual bool SetStat(const std::string& name, int32_t value) = 0;
  virtual bool SetStat(const std::string& name, float value) = 0;
  // False when the backend keeps nothing beyond this run (no database).
  virtual bool IsPersistent() const = 0;
  // The store's overlay opened on a dialog, and the opponent listed among
  // the players recently met.
  virtual void ActivateGameOverlay(const std::string& dialog) = 0;
  virtual void SetPlayedWith(uint64_t user) = 0;
  // The store's own text dialog for a gamepad player; false when it is not
  // shown (the game's keyboard entry is then the one the player types in).
  virtual bool ShowGamepadTextInput(int32_t input_mode, int32_t line_mode, const std::string& description,
                                    uint32_t max_chars, const std::string& existing_text) = 0;
  // What the player submitted in the dialog last ("" when nothing).
  virtual std::string EnteredGamepadText() = 0;
  // Peer-to-peer packets.
  virtual bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) = 0;
  virtual bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) = 0;
  virtual bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) = 0;
  virtual bool AcceptP2PSessionWithUser(uint64_t user) = 0;
  virtual bool CloseP2PSessionWithUser(uint64_t user) = 0;
  // How packets to user travel now; false when there is no path to it.
  virtual bool DescribePeerPath(uint64_t user, PeerPathInfo* info) = 0;

 protected:
  // The client this backend answers, known from before Init on.
  Client* attached_client() const { return attached_client_; }

 private:
  friend class Client;
  Client* attached_client_ = nullptr;
};

// The lobby, chat, persona and network calls of a backend with no service
// behind it: every call answered "not online". Asynchronous calls still get
// their call result (kResultNoConnection, I/O failure), in the next run.
class NotOnlineBackend : public Backend {
 public:
  CallHandle CreateLobby(LobbyType type, int32_t max_members) override;
  CallHandle JoinLobby(uint64_t lobby) override;
  void LeaveLobby(uint64_t lobby) override {}
  bool InviteUserToLobby(uint64_t lobby, uint64_t invitee) override { return false; }
  bool KickLobbyMember(uint64_t lobby, uint64_t member) override { return false; }
  void AddRequestLobbyListStringFilter(const std::string& key, const std::string& value,
                                       LobbyComparison comparison) override {}
  void AddRequestLobbyListNumericalFilter(const std::string& key, int32_t value, LobbyComparison comparison) override {}
  void AddRequestLobbyListNearValueFilter(const std::string& key, int32_t value) override {}
  void AddRequestLobbyListFilterSlotsAvailable(int32_t slots) override {}
  void AddRequestLobbyListDistanceFilter(LobbyDistance distance) override {}
  void AddRequestLobbyListResultCountFilter(int32_t max_results) override {}
  CallHandle RequestLobbyList() override;
  uint64_t GetLobbyByIndex(int32_t index) override { return 0; }
  bool RequestLobbyData(uint64_t lobby) override { return false; }
  std::string GetLobbyData(uint64_t lobby, const std::string& key) override { return {}; }
  bool SetLobbyData(uint64_t lobby, const std::string& key, const std::string& value) override { return false; }
  std::optional<std::string> GetLobbyMemberData(uint64_t lobby, uint64_t member, const std::string& key) override {
    return std::nullopt;
  }
  void SetLobbyMemberData(uint64_t lobby, const std::string& key, const std::string& value) override {}
  int32_t GetNumLobbyMembers(uint64_t lobby) override { return 0; }
  uint64_t GetLobbyMemberByIndex(uint64_t lobby, int32_t index) override { return 0; }
  int32_t GetLobbyMemberLimit(uint64_t lobby) override { return 0; }
  uint64_t GetLobbyOwner(uint64_t lobby) override { return 0; }
  bool SetLobbyJoinable(uint64_t lobby, bool joinable) override { return false; }
  bool SendLobbyChatMsg(uint64_t lobby, const void* data, int32_t size) override { return false; }
  int32_t GetLobbyChatEntry(uint64_t lobby, int32_t chat_id, uint64_t* user, void* data, int32_t capacity,
                            int32_t* entry_type) override {
    return 0;
  }
  bool BLoggedOn() override { return false; }
  std::string GetPersonaName() override;
  bool SetPersonaName(const std::string& name) override;
  std::string GetFriendPersonaName(uint64_t user) override;
  bool RequestUserInformation(uint64_t user, bool name_only) override { return false; }
  bool AddFriend(uint64_t user) override { return false; }
  bool RemoveFriend(uint64_t user) override { return false; }
  int32_t GetFriendCount() override { return 0; }
  uint64_t GetFriendByIndex(int32_t index) override { return 0; }
  // No overlay to open and no list of players met to keep.
  void ActivateGameOverlay(const std::string& dialog) override {}
  void SetPlayedWith(uint64_t user) override {}
  // No overlay to show the store's text dialog in.
  bool ShowGamepadTextInput(int32_t input_mode, int32_t line_mode, const std::string& description, uint32_t max_chars,
                            const std::string& existing_text) override {
    return false;
  }
  std::string EnteredGamepadText() override { return {}; }
  // No network: every packet refused.
  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) override {
    return false;
  }
  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) override { return false; }
  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) override {
    return false;
  }
  bool AcceptP2PSessionWithUser(uint64_t user) override { return false; }
  bool CloseP2PSessionWithUser(uint64_t user) override { return false; }
  int32_t GetRelayNetworkStatus() override { return kRelayCannotTry; }
  float GetLocalPingLocation(std::string* location) override;
  int32_t EstimatePingTimeFromLocalHost(const std::string& location) override { return -1; }
  bool CheckPingDataUpToDate(float max_age_seconds) override { return false; }
  int32_t SendMessageToUser(const NetIdentity& to, const void* data, uint32_t size, int32_t flags,
                            int32_t channel) override {
    return kResultNoConnection;
  }
  int32_t ReceiveMessagesOnChannel(int32_t channel, NetMessage* messages, int32_t max) override { return 0; }
  bool AcceptSessionWithUser(const NetIdentity& user) override { return false; }
  bool CloseSessionWithUser(const NetIdentity& user) override { return false; }
  bool DescribePeerPath(uint64_t user, PeerPathInfo* info) override { return false; }
  CallHandle FindLeaderboard(const std::string& name) override;
  CallHandle FindOrCreateLeaderboard(const std::string& name, BoardSort sort, BoardDisplay display) override;
  std::string GetLeaderboardName(uint64_t board) override { return {}; }
  int32_t GetLeaderboardEntryCount(uint64_t board) override { return 0; }
  CallHandle UploadLeaderboardScore(uint64_t board, UploadMethod method, int32_t score, const int32_t* details,
                                    int32_t count) override;
  CallHandle DownloadLeaderboardEntries(uint64_t board, BoardRequest request, int32_t start, int32_t end) override;
  CallHandle DownloadLeaderboardEntriesForUsers(uint64_t board, const uint64_t* users, int32_t count) override;
  bool GetDownloadedLeaderboardEntry(uint64_t entries, int32_t index, BoardEntry* entry, int32_t* details,
                                     int32_t max) override {
    return false;
  }
  CallHandle AttachLeaderboardUGC(uint64_t board, uint64_t ugc) override;
  bool IsCloudEnabledForAccount() override { return false; }
  bool IsCloudEnabledForApp() override { return false; }
  bool FileWrite(const std::string& name, const void* data, int32_t size) override { return false; }
  int32_t FileRead(const std::string& name, void* data, int32_t capacity) override { return 0; }
  bool FileExists(const std::string& name) override { return false; }
  bool FileDelete(const std::string& name) override { return false; }
  int32_t GetFileSize(const std::string& name) override { return 0; }
  int64_t GetFileTimestamp(const std::string& name) override { return 0; }
  int32_t GetFileCount() override { return 0; }
  bool GetQuota(uint64_t* total, uint64_t* available) override;
  CallHandle FileShare(const std::string& name) override;
  CallHandle UGCDownload(uint64_t ugc) override;
  int32_t UGCRead(uint64_t ugc, void* data, int32_t capacity, uint32_t offset, bool close) override { return -1; }

 private:
  CallHandle Refuse(int32_t id, int32_t value);
  std::mutex name_mutex_;
  std::string persona_name_ = "Player";
};

std::unique_ptr<Backend> MakeOfflineBackend();

// A persona name cut to kMaxPersonaNameBytes without splitting a UTF-8
// character.
std::string CutPersonaName(const std::string& name);

// Our own online service (vrkgame-server), reached over gRPC with TLS.
struct ServiceConfig {
  std::string address;  // HOST:PORT
  // The server's certificate is trusted by its SHA-256 fingerprint (of its
  // DER bytes; hex, colons allowed), or by the certificate file it made
  // (PEM). No other certificate is accepted, whoever signed it.
  std::string fingerprint;
  std::string certificate_file;
  // The name the player goes by ([Online] Name in the settings file);
  // empty keeps the account's (a new account's is "Player").
  std::string persona_name;
  int32_t deadline_ms = 5000;  // each request's
  // The player's setting: never let a peer learn this machine's addresses;
  // every peer is then reached through a relay.
  bool hide_address = false;
};

// Signs in with the save folder's device key (made on first use) on a
// thread of its own and keeps signing in again while the service is away;
// until then it answers as the offline backend does. Statistics and
// achievements are kept by the offline backend under the same save folder
// and follow the account on the service: each sign-in sends the unlocks
// the account lacks, made while the service was away.
std::unique_ptr<Backend> MakeServiceBackend(const ServiceConfig& config);

// The fingerprint text as 32 bytes; false when it is not 64 hex digits
// (colons between pairs allowed).
bool ParseFingerprint(const std::string& text, uint8_t out[32]);

// The device key pair of a save folder: "<save_dir>/device.key", file mode
// 0600, made on first use. Its secret half is never logged. False, with a
// reason that names no key material, when it can be neither read nor made.
struct DeviceKey {
  uint8_t public_key[32];
  uint8_t secret_key[64];
};
bool LoadOrCreateDeviceKey(const std::string& save_dir, DeviceKey* key, std::string* error);

class Client {
 public:
  explicit Client(std::unique_ptr<Backend> backend);
  ~Client();

  bool Init(const Config& config);
  bool IsRunning() const;
  // Puts another backend in before Init (the settings name an online
  // service); false, and nothing changes, once the client runs.
  bool ReplaceBackend(std::unique_ptr<Backend> backend);
  void Shutdown();

  // Delivers every queued callback to its subscribers, in queue order.
  void RunCallbacks();
  SubscriptionId Subscribe(int32_t id, CallbackFn fn);
  void Unsubscribe(SubscriptionId subscription);
  // Backends queue here; delivery waits for the next RunCallbacks.
  void Queue(const CallbackData& data);

  // Call results: a backend takes a handle with NewCall, answers with
  // QueueCallResult; the caller registers for it with OnCallResult (before or
  // after the answer was queued). Results with nobody registered at the time
  // of delivery wait for a later run; CancelCallResult drops the interest.
  CallHandle NewCall();
  void QueueCallResult(CallHandle call, int32_t id, const CallbackData& data);
  void OnCallResult(CallHandle call, CallbackFn fn);
  void CancelCallResult(CallHandle call);

  // Users and utilities.
  uint64_t UserId() const;
  uint32_t ServerRealTime() const;
  // Copies the beta branch name into buf (at most size - 1 bytes and a NUL);
  // false when there is none.
  bool GetCurrentBetaName(char* buf, int size) const;
  std::string UiLanguage() const;

  // Statistics and achievements.
  bool RequestCurrentStats();
  bool SetAchievement(const std::string& name);
  bool GetAchievement(const std::string& name, bool* achieved) const;
  bool StoreStats();
  uint32_t AchievementCount() const;
  std::string AchievementName(uint32_t index) const;
  bool GetStat(const std::string& name, int32_t* value) const;
  bool GetStat(const std::string& name, float* value) const;
  bool SetStat(const std::string& name, int32_t value);
  bool SetStat(const std::string& name, float value);
  bool IsPersistent() const;

  // Friends and overlay.
  void ActivateGameOverlay(const std::string& dialog);
  // No backend here has an overlay to pick a friend in: an ask for the
  // invitation dialog ("LobbyInvite") is kept for the game's own window,
  // which takes it (true once per ask).
  bool TakeInviteDialogAsk() { return invite_dialog_asked_.exchange(false); }
  // Nor is there an overlay to accept an invitation (kLobbyInvite) in: the
  // game asks the player itself, and an accepted one is answered here as
  // the overlay would answer it, with kGameLobbyJoinRequested for that
  // lobby and inviter on the next RunCallbacks.
  void AcceptLobbyInvite(uint64_t lobby, uint64_t inviter);
  void SetPlayedWith(uint64_t user);

  // The gamepad text dialog: true when it is shown (kGamepadTextInputDismissed
  // follows when it closes); false while the client is not running or the
  // backend has no overlay to show it in, which is every backend here.
  bool ShowGamepadTextInput(int32_t input_mode, int32_t line_mode, const std::string& description,
                            uint32_t max_chars, const std::string& existing_text);
  // The submitted text's length with its terminator (0 when there is none).
  uint32_t GetEnteredGamepadTextLength();
  // Copies the submitted text and its terminator; false when it does not
  // fit in size bytes or there is none.
  bool GetEnteredGamepadTextInput(char* text, uint32_t size);

  // Peer-to-peer packets on numbered channels.
  // Sends size bytes to user; false when refused (no network, no such user,
  // a channel or size the backend cannot carry). Sending opens our side of
  // the session with that user.
  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel);
  // True when a packet waits on the channel; *size gets its length.
  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel);
  // Takes the oldest waiting packet of the channel. It fits in capacity:
  // copied, *size = its length, *sender = who sent it, true. It does not fit:
  // nothing is copied, the packet is dropped, *size = its length (more than
  // capacity), false. Nothing waits: *size = 0, false.
  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel);
  // Packets from a user we never sent to wait until we accept the session
  // (callback 1202 asks); closing drops what waits from that user.
  bool AcceptP2PSessionWithUser(uint64_t user);
  bool CloseP2PSessionWithUser(uint64_t user);
  // The path to a peer and its counts; false when there is none.
  bool DescribePeerPath(uint64_t user, PeerPathInfo* info);

  // Lobbies, lobby chat, personas and network utilities, from any thread.
  // While the client is not running they refuse everything (handle 0,
  // false, "", -1 for a ping).
  Lobbies& lobbies();
  LobbyChat& chat();
  Friends& friends();
  NetUtils& net_utils();
  NetMessages& messages();
  Leaderboards& leaderboards();
  RemoteStorage& remote_storage();

 private:
  struct Subscription {
    SubscriptionId id;
    int32_t callback;
    CallbackFn fn;
  };
  Backend& Services();
  std::unique_ptr<Backend> backend_;
  std::atomic<bool> running_{false};
  std::atomic<bool> invite_dialog_asked_{false};
  mutable std::mutex mutex_;
  std::vector<CallbackData> queue_;
  std::vector<Subscription> subscriptions_;
  SubscriptionId next_subscription_ = 1;
  struct PendingResult {
    CallHandle call;
    CallbackData data;
  };
  std::vector<PendingResult> results_;
  std::vector<std::pair<CallHandle, CallbackFn>> result_handlers_;
  CallHandle next_call_ = 1;
};

// Storefront ids are 64-bit: the account number in the low word, the
// instance in bits 32-51, the account type in bits 52-55 and the universe in
// bits 56-63. A valid id has a known type (1 to 10) in a known universe (1
// to 4); an individual's also a nonzero account and instance 1, a clan's a
// nonzero account and instance 0, a game server's a nonzero account.
bool IsValidStorefrontId(uint64_t id);
// A lobby: a valid chat id (type 8) with the lobby instance flag (bit 50).
bool IsLobbyIdValue(uint64_t id);

// The process-wide client and the start-up calls the game makes on it.
// Init reads VRKGAME_STOREFRONT_FAIL ("init" or "stats") as a test switch on
// top of the config.
Client& Default();
bool Init(const Config& config);
void RunCallbacks();
void Shutdown();

}  // namespace storefront

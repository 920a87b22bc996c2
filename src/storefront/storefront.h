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
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace storefront {

// Callback ids keep the store's numbering.
enum CallbackId : int32_t {
  kUserStatsReceived = 1101,
  kUserStatsStored = 1102,
  kUserAchievementStored = 1103,
  kP2PSessionRequest = 1202,     // user_id: who wants to send to us
  kP2PSessionConnectFail = 1203, // user_id: the peer we lost
};

// How a peer-to-peer packet travels. Unreliable packets may be lost,
// delayed, duplicated or reordered; reliable ones arrive once, in order.
enum class P2PSend : int32_t {
  kUnreliable = 0,
  kUnreliableNoDelay = 1,
  kReliable = 2,
  kReliableWithBuffering = 3,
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

// A backend answers calls and pushes callbacks into the client's queue.
class Backend {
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
  // Friends and overlay; a backend without them leaves these as they are.
  virtual void ActivateGameOverlay(const std::string& dialog) {}
  virtual void SetPlayedWith(uint64_t user) {}
  // Peer-to-peer packets; a backend without a network refuses them all.
  virtual bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) {
    return false;
  }
  virtual bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) { return false; }
  virtual bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) {
    return false;
  }
  virtual bool AcceptP2PSessionWithUser(uint64_t user) { return false; }
  virtual bool CloseP2PSessionWithUser(uint64_t user) { return false; }
};

std::unique_ptr<Backend> MakeOfflineBackend();

class Client {
 public:
  explicit Client(std::unique_ptr<Backend> backend);
  ~Client();

  bool Init(const Config& config);
  bool IsRunning() const;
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
  void SetPlayedWith(uint64_t user);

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

 private:
  struct Subscription {
    SubscriptionId id;
    int32_t callback;
    CallbackFn fn;
  };
  std::unique_ptr<Backend> backend_;
  bool running_ = false;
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

// Public header of src/storefront (namespace vrk).
// The game's storefront object: starts and stops the storefront, turns a few
// of its callbacks into numbered events for listeners elsewhere in the game,
// remembers whether the overlay is shown, and owns the achievements object.
// Game thread only: every callback arrives in the per-frame callback run.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "storefront/steam_achievements.h"
#include "storefront/storefront.h"

namespace vrk {

class Steam {
 public:
  // Callback ids the object listens for, in the order it registers them.
  static constexpr int32_t kServersConnected = 101;
  static constexpr int32_t kServersDisconnected = 103;
  static constexpr int32_t kShutdown = 704;
  static constexpr int32_t kLobbyDataUpdate = 505;
  static constexpr int32_t kOverlayActivated = 331;
  static constexpr int32_t kLobbyChatUpdate = 506;
  static constexpr int32_t kLobbyChatMsg = 507;

  // Events raised for listeners.
  static constexpr int32_t kEventLobbyData = 4;
  static constexpr int32_t kEventLobbyChatUpdate = 6;
  static constexpr int32_t kEventLobbyChatMsg = 7;
  static constexpr int32_t kEventOwnLobbyData = 8;

  static constexpr int32_t kResultOk = 0;
  static constexpr int32_t kResultInitFailed = 2;
  static constexpr size_t kWorkBufferBytes = 32768;
  static constexpr size_t kChatBufferBytes = 4096;

  using Listener = void (*)(void* context, const void* data);

  explicit Steam(storefront::Client& client);
  ~Steam();
  Steam(const Steam&) = delete;
  Steam& operator=(const Steam&) = delete;

  // Starts the storefront, makes the achievements object and asks for the
  // statistics. False (result 2) when any of it fails.
  bool Init(const storefront::Config& config);
  void Shutdown();

  void AddListener(int32_t event, Listener fn, void* context);
  // Calls the event's listeners in the order they were added.
  void RaiseEvent(int32_t event, const void* data);
  bool HasEvent(int32_t event) const { return events_.count(event) != 0; }

  // A lobby-data request waiting for the given member's data (0: none).
  void SetPendingLobbyDataRequest(uint64_t member) { pending_lobby_data_ = member; }
  uint64_t PendingLobbyDataRequest() const { return pending_lobby_data_; }

  bool initialised() const { return initialised_ != 0; }
  int32_t busy_flags() const { return busy_; }
  int32_t last_result() const { return result_; }
  uint64_t last_lobby_id() const { return last_lobby_id_; }
  void set_last_lobby_id(uint64_t id) { last_lobby_id_ = id; }
  bool overlay_shown() const { return overlay_shown_; }
  bool has_work_buffer() const { return !work_buffer_.empty(); }
  const uint8_t* chat_buffer() const { return chat_buffer_; }
  SteamAchievements* achievements() const { return achievements_; }
  storefront::Client& client() const { return client_; }

 private:
  void OnLobbyDataUpdate(const storefront::CallbackData& d);
  void OnLobbyChatMsg(const storefront::CallbackData& d);

  struct Entry {
    Listener fn;
    void* context;
  };
  storefront::Client& client_;
  std::map<int32_t, std::list<Entry>> events_;
  std::vector<storefront::SubscriptionId> subscriptions_;
  int32_t initialised_ = 0;
  int32_t busy_ = 0;
  int32_t result_ = 0;
  uint64_t last_lobby_id_ = 0;
  uint64_t pending_lobby_data_ = 0;
  SteamAchievements* achievements_ = nullptr;  // owned unless it is the process-wide one
  bool owns_achievements_ = false;
  bool overlay_shown_ = false;
  std::vector<uint8_t> work_buffer_;
  uint8_t chat_buffer_[kChatBufferBytes] = {};
};

// The process-wide object on the default client.
Steam& GetSteam();

// The friends calls the lobby screens make.
void OpenInviteOverlay();                    // the overlay's "LobbyInvite" dialog
void SetPlayedWith(uint64_t steam_id);
void GetLocalSteamId(uint64_t* destination);  // the signed-in user's id

}  // namespace vrk

// Public header of src/online (namespace online): the online services
// layer's one record.
//
// Everything the layer keeps for the whole process lives here, not at
// namespace scope: the lobby and peer session manager, the leaderboard and
// cloud services with their request ids, the branch record, the online
// status word, the user cache, the connection type and the time-out of the
// requests' waits. A request is started with the layer as its context, so
// two layers (two players in one test process, each over a client of its
// own) never share a thing. DefaultOnlineLayer() is the game's, over the
// process's storefront client.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "online/board_service.h"
#include "online/cloud_service.h"
#include "online/platform_services.h"
#include "online/session_manager.h"
#include "online/user_cache.h"

namespace storefront {
class Client;
}

namespace online {


// How long a request waits for one storefront answer before it gives up
// with kNpCallFailed: long enough for a slow service, short enough that a
// player is never left looking at a wait that cannot end.
inline constexpr int32_t kDefaultWaitTimeoutMs = 30000;

class OnlineLayer {
 public:
  explicit OnlineLayer(storefront::Client& client);
  ~OnlineLayer();
  OnlineLayer(const OnlineLayer&) = delete;
  OnlineLayer& operator=(const OnlineLayer&) = delete;

  storefront::Client& client() { return client_; }
  SteamSessionManager& sessions() { return sessions_; }
  LeaderboardService& boards() { return boards_; }
  CloudStorageService& cloud() { return cloud_; }
  AppBranchInfo& branch() { return branch_; }
  SortedUserTable& users() { return users_; }
  // Only one ranking request works at a time.
  std::mutex& ranking_mutex() { return ranking_mutex_; }

  // The branch flag from the storefront: 1 on a beta branch.
  void UpdateBranchFromStorefront();
  bool IsBeta() const { return branch_.beta.load() == 1; }

  uint32_t status_flags() const { return status_flags_.load(); }
  void set_status_flags(uint32_t flags) { status_flags_.store(flags); }
  // Online becomes lost (a service's -4).
  void MarkConnectionLost();
  bool IsConnectionLost() const { return (status_flags_.load() & kOnlineStatusLost) != 0; }

  int32_t wait_timeout_ms() const { return wait_timeout_ms_.load(); }
  void set_wait_timeout_ms(int32_t ms) { wait_timeout_ms_.store(ms); }

  // 1 when this machine's link is wireless.
  int32_t UpdateConnectionType();
  int32_t GetConnectionType() const { return connection_type_.load(); }

 private:
  storefront::Client& client_;
  AppBranchInfo branch_;
  std::atomic<uint32_t> status_flags_{0};
  std::atomic<int32_t> wait_timeout_ms_{kDefaultWaitTimeoutMs};
  std::atomic<int32_t> connection_type_{0};
  std::mutex ranking_mutex_;
  SteamSessionManager sessions_;
  LeaderboardService boards_;
  CloudStorageService cloud_;
  SortedUserTable users_;
};

// The game's layer, over storefront::Default(), made on first use.
OnlineLayer& DefaultOnlineLayer();

}  // namespace online

// How an online battle's session is asked for: the session info that the
// network menu's member list fills (who plays, who watches, which port),
// the configuration built from it, and the start-up watchers that the
// battle preparation and VS screens poll before the battle begins.
//
// StartNetplaySession reads the configuration and starts the battle's
// session through the glue (net_battle.h): a self-test, a host or guest of
// a peer-to-peer session (a host also registers its spectators), or a
// spectator. Game thread only.
#pragma once

#include <cstdint>

#include "battle/net_battle.h"
#include "rollback/rollback.h"

namespace battle {

// One member's address as the member list knows it.
struct CNetPlayerEntry {
  char address[64] = {};
  int32_t port = -1;
  uint32_t id_low = 0;
  uint32_t id_high = 0;
  // Text (at most 63 characters kept), port and storefront id.
  void Set(const char* text, int32_t port, uint32_t id_low, uint32_t id_high);
  void Clear();
  uint64_t UserId() const { return static_cast<uint64_t>(id_high) << 32 | id_low; }
};

inline constexpr int32_t kNetSessionSpectatorEntries = 7;

struct CNetSessionInfo {
  int32_t mode = 1;         // 0 the rollback test game, 1 a battle; others start nothing
  int32_t self_test = 0;
  int32_t local_index = -1;  // 0 or 1 a player; anything else a spectator
  int32_t local_port = -1;
  int32_t frame_delay = 0;
  int32_t further = -1;      // kept and cleared, read by no start
  CNetPlayerEntry host;
  CNetPlayerEntry spectators[kNetSessionSpectatorEntries];
  int32_t spectator_count = 0;

  CNetSessionInfo() { Clear(); }
  void Clear();
  // Clear, then a battle on the default port with these values and copies
  // of the host entry and the first `count` spectator entries.
  void Set(int32_t self_test, int32_t local_index, int32_t frame_delay, int32_t further, const CNetPlayerEntry& host,
           const CNetPlayerEntry* spectators, int32_t count);
};

inline constexpr int32_t kNetConfigPlayers = 36;

struct RollbackSessionConfig {
  CNetSessionInfo* info = nullptr;
  rollback::RollbackPlayer players[kNetConfigPlayers];
};

void RollbackSessionConfig_Clear(RollbackSessionConfig* config);
// Zeroes the player records, keeps the info and starts the session.
bool RollbackSessionConfig_StartFrom(RollbackSessionConfig* config, CNetSessionInfo* info,
                                     const NetBattleStartOptions& options);
// False only when an info is set and its local index is neither 0 nor 1.
bool RollbackSessionConfig_IsPlayer(const RollbackSessionConfig& config);

// Starts the session the configuration asks for; false (nothing started)
// without an info, with a mode other than 1 (the test game is a program of
// its own: tools/arena), or when the session refuses.
bool StartNetplaySession(RollbackSessionConfig* config, const NetBattleStartOptions& options);

// ---- start-up watchers ----

// Watcher A of the battle preparation screen: gives the session 900 frames
// to finish synchronising, then reports failure.
class NetSyncWatcher {
 public:
  enum State : int32_t { kIdle = 0, kArmed = 1, kWaiting = 2, kSynchronized = 3, kFailed = 4 };
  static constexpr int32_t kTimeoutFrames = 900;

  void Start();
  // Only from the armed state.
  void StartIfArmed();
  // Once a frame: true while the screen must keep waiting (armed, waiting,
  // failed), false when idle or synchronised.
  bool Query();
  void Fail();
  void SetSynchronized() { state_ = kSynchronized; }
  void Arm() { state_ = kArmed; }
  void Reset();
  State state() const { return state_; }
  int32_t frames() const { return frames_; }
  // Read by the room protocol: the synchronisation did not finish in time.
  bool sync_failed() const { return sync_failed_; }

 private:
  State state_ = kIdle;
  int32_t frames_ = 0;
  bool sync_failed_ = false;
};

// Watcher B of the VS screen: the same states with no time-out; its start
// marks the battle as an online one, so that achievement and counter
// changes are queued.
class NetSyncWatcherB {
 public:
  void Start();
  bool Query();
  void Arm() { state_ = NetSyncWatcher::kArmed; }
  void Reset() { state_ = NetSyncWatcher::kIdle; }
  NetSyncWatcher::State state() const { return state_; }

 private:
  NetSyncWatcher::State state_ = NetSyncWatcher::kIdle;
};

// The running online battle is to end as interrupted: the battle's online
// flag is raised, the flag watcher B's start raises, which the battle reads
// to end the online battle.
void NetBattle_MarkInterrupted();

// The start flag of the battle preparation and VS screens.
struct NetFramePacer {
  int32_t state = 0;
  // True in state 1; state 2 moves to 3 and answers false.
  bool Wait();
};

}  // namespace battle

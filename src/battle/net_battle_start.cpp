/*
 * Turns a filled session info into a running rollback session, and gives the screens before a
 * battle something to poll while it synchronises. StartNetplaySession picks self-test, spectator
 * or peer-to-peer from the info, fills the configuration's player records and hands them to the
 * glue, whose answer it returns. The configuration only points at the info, so the info must
 * outlive every use of the configuration. The watchers share no state with the configuration: they
 * ask the glue whether it is still synchronising, and advance only when queried.
 */
#include "battle/net_battle_start.h"

#include <cstdio>
#include <cstring>

#include "battle/battle_words.h"
#include "battle/battle_state.h"

namespace battle {

void CNetPlayerEntry::Set(const char* text, int32_t new_port, uint32_t low, uint32_t high) {
  std::memset(address, 0, sizeof address);
  if (text != nullptr) std::snprintf(address, sizeof address, "%s", text);
  port = new_port;
  id_low = low;
  id_high = high;
}

void CNetPlayerEntry::Clear() {
  std::memset(address, 0, sizeof address);
  port = -1;
}

void CNetSessionInfo::Clear() {
  mode = 1;
  self_test = 0;
  local_index = -1;
  local_port = -1;
  frame_delay = 0;
  further = -1;
  host.Clear();
  for (CNetPlayerEntry& e : spectators) e.Clear();
  spectator_count = 0;
}

void CNetSessionInfo::Set(int32_t new_self_test, int32_t new_local_index, int32_t new_frame_delay,
                          int32_t new_further, const CNetPlayerEntry& new_host, const CNetPlayerEntry* entries,
                          int32_t count) {
  // Clearing first leaves no spectator of an earlier set-up behind a shorter new list. The host
  // and the list must therefore not lie inside this info, or they would be emptied before being
  // copied.
  Clear();
  mode = 1;
  local_port = kNetBattleDefaultPort;
  self_test = new_self_test;
  local_index = new_local_index;
  frame_delay = new_frame_delay;
  further = new_further;
  host = new_host;
  // No more spectators than the info holds, whatever the list claims.
  if (count < 0) count = 0;
  if (count > kNetSessionSpectatorEntries) count = kNetSessionSpectatorEntries;
  for (int32_t i = 0; i < count && entries != nullptr; ++i) spectators[i] = entries[i];
  spectator_count = count;
}

void RollbackSessionConfig_Clear(RollbackSessionConfig* config) {
  config->info = nullptr;
  for (rollback::RollbackPlayer& p : config->players) p = rollback::RollbackPlayer();
}

bool RollbackSessionConfig_StartFrom(RollbackSessionConfig* config, CNetSessionInfo* info,
                                     const NetBattleStartOptions& options) {
  for (rollback::RollbackPlayer& p : config->players) p = rollback::RollbackPlayer();
  config->info = info;
  return StartNetplaySession(config, options);
}

bool RollbackSessionConfig_IsPlayer(const RollbackSessionConfig& config) {
  // A configuration without an info counts as a player's, so a caller need not have started a
  // session before asking.
  return config.info == nullptr || config.info->local_index == 0 || config.info->local_index == 1;
}

namespace {

void FillFromEntry(rollback::RollbackPlayer* p, const CNetPlayerEntry& e) {
  // The record keeps a dotted address; a longer text is cut, not overrun.
  const size_t n = strnlen(e.address, sizeof p->ip_address - 1);
  std::memcpy(p->ip_address, e.address, n);
  p->ip_address[n] = '\0';
  p->port = static_cast<uint16_t>(e.port < 0 ? 0 : e.port);
  p->user_id = e.UserId();
}

}  // namespace

bool StartNetplaySession(RollbackSessionConfig* config, const NetBattleStartOptions& options) {
  if (config == nullptr || config->info == nullptr) return false;
  CNetSessionInfo& info = *config->info;
  if (info.mode != 1) {
    if (info.mode == 0) {
      std::fprintf(stderr, "rollback: the test game runs as a program of its own (tools/arena), not in a battle\n");
    }
    return false;
  }
  rollback::RollbackPlayer* players = config->players;
  // Tested before the local index, so a self-test runs whatever side the info names. It also
  // ignores the info's port, frame delay and spectators.
  if (info.self_test != 0) {
    players[0] = rollback::RollbackPlayer();
    players[0].type = rollback::kPlayerLocal;
    players[0].player_num = 1;
    players[1] = rollback::RollbackPlayer();
    players[1].type = rollback::kPlayerRemote;
    players[1].player_num = 2;
    return StartRollbackSession(0, players, 0, true, 0, options);
  }
  const uint16_t port = static_cast<uint16_t>(info.local_port < 0 ? 0 : info.local_port);
  if (info.local_index != 0 && info.local_index != 1) {
    rollback::RollbackPlayer host;
    FillFromEntry(&host, info.host);
    host.type = rollback::kPlayerRemote;
    return StartSpectatorSession(port, host, options);
  }
  for (int32_t i = 0; i < 2; ++i) {
    rollback::RollbackPlayer& p = players[i];
    p = rollback::RollbackPlayer();
    p.size = 64;
    p.player_num = i + 1;
    if (i == info.local_index) {
      p.type = rollback::kPlayerLocal;
    } else {
      p.type = rollback::kPlayerRemote;
      // The info's host entry is the opponent's address on either side: with local index 0 it
      // fills players[1], with local index 1 players[0].
      FillFromEntry(&p, info.host);
    }
  }
  int32_t spectators = 0;
  // Only side 0 registers watchers. They follow the two players: a full list of 7 takes slots 2 to
  // 8 with player numbers 3 to 9, well inside the 36 records.
  if (info.local_index == 0) {
    spectators = info.spectator_count;
    for (int32_t k = 0; k < spectators; ++k) {
      rollback::RollbackPlayer& p = players[2 + k];
      p = rollback::RollbackPlayer();
      p.type = rollback::kPlayerSpectator;
      p.player_num = 3 + k;
      FillFromEntry(&p, info.spectators[k]);
    }
  }
  return StartRollbackSession(port, players, spectators, false, info.frame_delay, options);
}

// ---- watchers ----

void NetSyncWatcher::Start() {
  frames_ = 0;
  state_ = kWaiting;
}

void NetSyncWatcher::StartIfArmed() {
  if (state_ == kArmed) Start();
}

bool NetSyncWatcher::Query() {
  switch (state_) {
    case kArmed:
    case kFailed:
      return true;
    case kWaiting:
      // The count is of queries, so this must be called once per frame. Query 899 is the last that
      // can find the session synchronised; query 900 fails without asking.
      if (++frames_ >= kTimeoutFrames) {
        // Failure first: a session still synchronising at the limit has
        // failed all the same.
        Fail();
      } else if (!NetBattle_IsSynchronizing()) {
        state_ = kSynchronized;
      }
      // The query that notices the synchronisation still answers true; the screen goes on with the
      // next one.
      return true;
    default:
      return false;
  }
}

void NetSyncWatcher::Fail() {
  // The flag outlasts a later Start and is lowered only by Reset.
  sync_failed_ = true;
  state_ = kFailed;
}

void NetSyncWatcher::Reset() {
  state_ = kIdle;
  frames_ = 0;
  sync_failed_ = false;
}

void NetSyncWatcherB::Start() {
  BtlState().BtlSessionWords.online = 1;
  state_ = NetSyncWatcher::kWaiting;
}

void NetBattle_MarkInterrupted() { BtlState().BtlSessionWords.online = 1; }

bool NetSyncWatcherB::Query() {
  if (state_ == NetSyncWatcher::kArmed) return true;
  if (state_ != NetSyncWatcher::kWaiting) return false;
  if (!NetBattle_IsSynchronizing()) state_ = NetSyncWatcher::kSynchronized;
  return true;
}

bool NetFramePacer::Wait() {
  if (state == 1) return true;
  // State 2 is left on the first call, while state 1 holds until something outside changes it.
  if (state == 2) state = 3;
  return false;
}

}  // namespace battle

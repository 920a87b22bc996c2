/*
 * Answers the battle's questions about online play and carries out its small requests at fixed
 * points of a match. Most functions read the shared online globals and act only when the mode
 * fits, while drawing, the pop-up and the end of a room battle are passed on to the match flow.
 * The state kept here is the match window set, the rollback timing, the random generator with its
 * seed counter, and a display table for two sides. The counter has to be set before the seeding
 * that is to use it.
 */
#include "online/online_hooks.h"

#include <algorithm>

#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "online/match_flow.h"
#include "online/online_state.h"
#include "scene/part_anime.h"
#include "battle/battle_state.h"
#include "battle/view.h"

using namespace core;
using namespace battle;

namespace online {

namespace {

constexpr int32_t kOnlineBattleSceneKind = 24;

MatchWindowSet g_match_window;
NetRollbackTiming g_timing;
RandGenState g_net_rand;
int32_t g_seed_counter = 0;
int32_t g_display[2][kNetDisplayEntries] = {};

// Every room-match hook but the listing search acts only in a room match.
bool RoomMatch() { return NetOnlineMode == 2; }

}  // namespace

// The first entry holding the local id decides: found at index 3 it gives true, at index 0 or 1
// false. A member count of 1 still searches two entries.
bool NetRoom_IsSelfListed() {
  if (NetSceneKind != kOnlineBattleSceneKind) return false;
  int32_t n = g_NetRoom.member_count == 1 ? 2 : g_NetRoom.member_count;
  // The length comes from the room's data: never search past the list.
  n = std::min(n, NetRoomState::kMemberIdCapacity);
  for (int32_t i = 0; i < n; ++i) {
    if (g_NetRoom.member_ids[i] == g_NetRoom.local_member_id) return i >= 2 && i <= 8;
  }
  return false;
}

MatchWindowSet& GetMatchWindowSet() { return g_match_window; }

bool NetMatchWindow_IsShown() { return g_match_window.shown != 0; }

// Runs once per raised battle_end_flag, since clearing the flag stops the next call. The scene
// kind is 6 and state_pair is 0 and -1 while the status is reported; the final values, 4 and 1
// with kind 7, go in only afterwards.
void NetRoomBattleEnd_Check() {
  if (!RoomMatch() || NetRoomSessionActive == 0) return;
  if (NetSceneKind != 19 && NetSceneKind != 20 && NetSceneKind != 26) return;
  if (g_NetRoom.battle_end_flag != 1) return;
  NetRoomState& room = g_NetRoom;
  FinishNetworkBattle();
  room.battle_end_flag = 0;
  NetSceneKind = 6;
  room.state_pair[0] = 0;
  room.state_pair[1] = -1;
  const int32_t w = g_NetStatusWorker.state;
  if (w == 1 || w == 3 || w == 5 || g_NetStatusWorker.pending != 0) ReportMatchStatus(4);
  room.state_pair[0] = 4;
  room.state_pair[1] = 1;
  std::fill(std::begin(room.ready), std::end(room.ready), 1);
  if (NetRoom_IsBattleRequested()) {
    room.request_flags[0] = room.request_flags[1] = 1;
  } else {
    room.request_flags[0] = room.request_flags[1] = 0;
    room.request_kind = 0;
  }
  room.waiting_flags[0] = room.waiting_flags[1] = 0;
  NetSceneKind = 7;
  room.scene_sub_state = 0;
}

void NetRoom_SetExtraMenuPriorities() {
  if (!RoomMatch()) return;
  g_NetRoom.extra_menu_priorities[0] = 1106;
  g_NetRoom.extra_menu_priorities[1] = 1116;
  g_NetRoom.extra_menu_page = 0;
}

void NetSessionPopup_Close() { CloseNetSessionPopup(); }

void NetMatchingWindow_Draw() { DrawMatchingWindow(); }
void NetTrainingWait_Draw(int32_t a) { DrawNetTrainingWaitOverlay(a); }
void NetPlayerBoards_Submit() { SubmitPlayerBoardRequests(); }

// The first case that applies decides alone: during an online battle the room's windows are not
// looked at, and in a room session the training wait is not.
bool NetOverlayHolds(int32_t leave_reason) {
  if (NetOnlineFlag != 0) return leave_reason != 0;
  if (NetRoomSessionActive != 0) {
    const int32_t w = g_NetRoom.window_state;
    return (w != 0 && w != 9) || g_NetRoom.extra_menu_open != 0;
  }
  return g_NetTrainingWait.on != 0 && g_NetTrainingWait.state == 2;
}

void NetTrainingWait_ClearWord() { g_NetTrainingWait.spare_word = 0; }

void NetBattle_SeedRandom() {
  if (NetOnlineFlag == 0) return;
  // The counter is used first and raised after: at 5 it seeds with 5 and leaves 6. Offline neither
  // the generator nor the counter moves.
  RandGen_Seed(&g_net_rand, g_seed_counter);
  ++g_seed_counter;
}

RandGenState* NetBattleRandGen() { return &g_net_rand; }
int32_t NetBattleSeedCounter() { return g_seed_counter; }
void NetBattle_SetSeedCounter(int32_t counter) { g_seed_counter = counter; }

NetRollbackTiming& GetNetRollbackTiming() { return g_timing; }

int32_t NetRollbackTiming_Tick() {
  NetRollbackTiming& t = g_timing;
  if (NetOnlineFlag != 0) {
    if (t.sample_count != 0) t.average = t.sample_sum / t.sample_count;
    // Every 60th pass folds the samples into one that holds the average, so old samples weigh
    // little against new ones. A sum of 300 over 60 samples gives 5 and goes on as sum 5, count 1.
    if (t.pass_index % 60 == 0 && t.sample_count != 0) {
      t.sample_count = 1;
      t.sample_sum = t.average;
    }
    ++t.pass_index;
  }
  return t.pass_index % 60;
}

bool NetIsRemoteOrWatching(int32_t side) {
  // A negative local side means this machine only watches, so both sides count as remote.
  return NetOnlineFlag != 0 && (NetLocalSide < 0 || side == NetRemoteSide);
}
bool NetIsWatching() { return NetOnlineFlag != 0 && NetLocalSide < 0; }
bool NetIsOnline() { return NetOnlineFlag != 0; }
bool IsReplayInput(const battle::BattleView& battle) { return battle.ReplayMode() == kReplayModePlayback; }
bool IsDemoBattle() { return g_BtlSetting.IsDemo(); }
bool ResultsNotRecorded(const battle::BattleView& battle) {
  return IsDemoBattle() || IsReplayInput(battle) || NetIsWatching();
}
bool NetIsRankedMatch() { return NetOnlineMode == 1 && NetOnlineSubMode == kNetMatchRanked && NetOnlineFlag != 0; }

void NetDisplayTable_Set(int32_t side, int32_t entry, int32_t value) {
  if (side < 0 || side > 1 || entry < 0 || entry >= kNetDisplayEntries) return;
  g_display[side][entry] = value;
}

int32_t NetDisplayTable_Get(int32_t side, int32_t entry) {
  // An entry out of range reads as 0, just like one never set.
  if (side < 0 || side > 1 || entry < 0 || entry >= kNetDisplayEntries) return 0;
  return g_display[side][entry];
}

void ResetOnlineHooks() {
  ResetMatchFlow();
  g_match_window.anime.Finalize();
  // The window set owns cut_data. Setting it to null afterwards lets a second reset run without
  // deleting it twice.
  delete g_match_window.cut_data;
  g_match_window.cut_data = nullptr;
  g_match_window.windows[0] = g_match_window.windows[1] = nullptr;
  g_match_window.loaded = g_match_window.prepared = g_match_window.input_display = g_match_window.shown = 0;
  g_timing = NetRollbackTiming{};
  g_net_rand = RandGenState{};
  g_seed_counter = 0;
  for (auto& row : g_display) std::fill(std::begin(row), std::end(row), 0);
}

}  // namespace online

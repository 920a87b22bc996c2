// Public header of src/online (namespace online).
// Small operations the battle process and the battle scene call at fixed
// points (set-up, every frame, drawing, end of battle) so that the battle
// needs no knowledge of the online flows: room-match notices and windows over
// a running battle, matchmaking win counts, the session pop-up, a room's turn
// notice, per-match random seeding, and predicates that tell battle code
// whether a side is controlled on this machine. Most act only in one online
// mode and do nothing otherwise. They read the shared online state of
// online/online_state.h and call the match flow (online/match_flow.h). The
// hooks that draw the network menus' widgets over the battle live with them
// (netmenu/battle_overlays.h); those that drive the training's input display
// and waiting session with the training (training/net_training_wait.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/random.h"
#include "scene/part_anime_manager.h"

namespace battle { class BattleView; }
namespace scene { class CPaniData; }

namespace online {

// ---- room match ----
// All but NetRoom_IsSelfListed do nothing outside a room match
// (NetOnlineMode 2).
bool NetRoom_IsSelfListed();
bool NetMatchWindow_IsShown();
void NetRoomBattleEnd_Check();
void NetRoom_SetExtraMenuPriorities();

struct MatchWindowSet {
  scene::CPaniData* cut_data = nullptr;  // "grpdat/Network/new/network00.pat"
  scene::CPaniData_AnimeManager anime;
  scene::CPaniData_Anime* windows[2] = {nullptr, nullptr};  // left, right
  uint8_t loaded = 0;
  uint8_t prepared = 0;
  uint8_t input_display = 0;
  uint8_t shown = 0;
};
MatchWindowSet& GetMatchWindowSet();

// ---- session and overlays ----
void NetSessionPopup_Close();
void NetMatchingWindow_Draw();
void NetTrainingWait_Draw(int32_t a);
void NetPlayerBoards_Submit();
// The network overlay rule: whether the battle is held for the online
// flows, given the reason the battle's network session is being left (0
// none). The battle keeps the answer (BtlOnlineHost::NetHoldRequested).
bool NetOverlayHolds(int32_t leave_reason);
void NetTrainingWait_ClearWord();
void NetBattle_SeedRandom();
// The generator NetBattle_SeedRandom seeds and the counter it seeds with
// next (it rises by one a seeding).
core::RandGenState* NetBattleRandGen();
int32_t NetBattleSeedCounter();
// The counter the next seeding takes. Every machine of an online battle
// sets it from what the battle's set-up agrees on before the battle is
// made, so that all seed alike whatever each fought before.
void NetBattle_SetSeedCounter(int32_t counter);

struct NetRollbackTiming {
  uint32_t sample_count = 0;
  uint32_t sample_sum = 0;
  uint32_t average = 0;
  int32_t pass_index = 0;
};
NetRollbackTiming& GetNetRollbackTiming();
int32_t NetRollbackTiming_Tick();

// ---- side predicates ----
// Replay playback and demo battles are the battle's own words
// (battle/battle_words.h, battle/battle_setup.h).
bool NetIsRemoteOrWatching(int32_t side);
bool NetIsWatching();
bool NetIsOnline();
// The battle plays a replay back.
bool IsReplayInput(const battle::BattleView& battle);
bool IsDemoBattle();
bool ResultsNotRecorded(const battle::BattleView& battle);
bool NetIsRankedMatch();

inline constexpr int32_t kNetDisplayEntries = 41;
void NetDisplayTable_Set(int32_t side, int32_t entry, int32_t value);
int32_t NetDisplayTable_Get(int32_t side, int32_t entry);

// Tests: back to the state at load (the match flow's too).
void ResetOnlineHooks();

}  // namespace online

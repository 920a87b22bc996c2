// Achievement awards and the activity counters' changes that the battle
// holds back in its queue (battle/battle_stats.h), and this machine's keeper
// of them.
//
// While the battle scene runs under a recorded replay or a network session,
// an award or a battle-activity change is not applied at once: it waits in
// the battle's queue for 60 battle frames, so that a rollback takes a
// change of an undone frame back with the queue (the queue is block 1 of the
// battle state image). The battle steps its queue once per simulated frame
// and hands each change that falls due to its keeper: this machine's save
// data reads it as its own player's side sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/battle_stats.h"

namespace save {

using AchievementQueueEntry = battle::BtlAwardEntry;

// The running battle's queue, seen from the save data.
int32_t AllocAchievementQueueEntry();
std::vector<AchievementQueueEntry>& AchievementQueue();
const std::vector<int32_t>& AchievementQueueFreeList();
// Clears entry i and frees its index (once, however often it is cleared).
void AchievementQueue_ClearEntry(int32_t i);
// Applies entry i's change when it is active and not applied yet.
void AchievementQueue_Apply(int32_t i);
// One battle frame: the delay tick (an entry whose delay reaches 0 is
// applied), then the age tick (an applied entry is cleared 31 frames later).
void AchievementQueue_Step();
// The battle ends: every active entry is applied and cleared.
void AchievementQueue_Flush();
// Both lists emptied (the battle starts).
void AchievementQueue_Reset();
// Queue a change with the 60-frame delay (every machine's change).
void AchievementQueue_QueueUnlock(int32_t achievement_id);
void AchievementQueue_QueueIncrement(int32_t statistic);
void AchievementQueue_QueueSet(int32_t statistic, int32_t value);
void AchievementQueue_QueueAdd(int32_t statistic, int32_t value);

// The queue's image block (battle::BtlAwardQueue::Save, Load, Check).
int32_t AchievementQueue_SaveState(uint8_t* out, size_t room);
int32_t AchievementQueue_LoadState(const uint8_t* in, size_t available);
int32_t AchievementQueue_CheckState(const uint8_t* in, size_t available);

// True while changes are deferred: the battle scene (scene 1) runs while a
// replay is being recorded (battle/replay_recorder.h), a network session
// runs (online/online_state.h) or the battle's rollback session is active
// (battle/net_battle.h, the self-test included).
bool AchievementChangesDeferred();

// The side this machine's player plays in the online battle, -1 for none
// (an offline battle, a room's watcher).
int32_t MachinePlayerSide();
// Applies one change to this machine's counters or storefront as the player
// of `machine_side` reads it (battle::BtlAward_OnMachine); a raise sets its
// counter only when above what it holds.
void ApplyAwardChange(const battle::BtlAwardChange& change, int32_t machine_side);

// The battle's keeper of the counters: the save data's, one a machine. It
// learns whose side this machine plays as each battle starts.
class BattleActivityKeeper final : public battle::BtlActivityCounters {
 public:
  BattleActivityKeeper() : side_(MachinePlayerSide()) {}
  bool Deferred() override { return AchievementChangesDeferred(); }
  void BattleStarts() override { side_ = MachinePlayerSide(); }
  void Apply(const battle::BtlAwardChange& change) override { ApplyAwardChange(change, side_); }
  int32_t side() const { return side_; }

 private:
  int32_t side_;
};

// Marks achievement n gained: queued while changes are deferred, otherwise
// handed to the process's achievements object at once (named by its number
// in three digits; nothing when the storefront did not start).
void UnlockAchievement(int32_t n);
// The local gained flags (one per achievement number 0..63).
bool IsAchievementGained(int32_t n);
void ClearGainedAchievements();

}  // namespace save

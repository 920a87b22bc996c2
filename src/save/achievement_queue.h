// Achievement awards and the deferred queue that keeps battle-time changes
// in step with rollback and replays.
//
// While the battle scene runs under a recorded replay or a network session,
// an award or a battle-activity change is not applied at once: it waits in
// the queue for 60 battle frames. A rollback never reaches back more than 15
// frames, so a change requested in a frame that is undone disappears with the
// restored queue before it is applied, and the re-simulation queues it again
// if it still happens. Once applied, an entry stays 31 more frames (aging)
// before its index is freed.
//
// The queue is part of the battle state image, but the applied flag is not:
// an award that reached the storefront cannot be taken back, so a load keeps
// each index's applied flag and the award is reported once however often the
// frames around it are re-simulated. The battle steps the queue once per
// simulated frame (the shell hands the step in with the image block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace save {

struct AchievementQueueEntry {
  static constexpr int32_t kUnlock = 0;
  static constexpr int32_t kIncrement = 1;
  static constexpr int32_t kSet = 2;
  static constexpr int32_t kAdd = 3;
  static constexpr int32_t kDelayFrames = 60;
  // Frames an applied entry is kept before its index is freed.
  static constexpr int32_t kKeepFrames = 30;

  uint8_t active = 0;
  int32_t kind = 0;
  int32_t achievement_id = -1;  // -1 for the statistic kinds
  int32_t word = 0;             // always 0; kept in the image
  int32_t statistic = 0;        // battle activity counter (0 for an unlock)
  int32_t value = 0;            // 16 bits in the image
  int32_t delay = -1;           // 60 when queued
  uint8_t applied = 0;
  int32_t age = 0;              // frames since applying
};

// Pops the last free index, or grows the queue by one entry.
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
// Queue a change with the 60-frame delay.
void AchievementQueue_QueueUnlock(int32_t achievement_id);
void AchievementQueue_QueueIncrement(int32_t statistic);
void AchievementQueue_QueueSet(int32_t statistic, int32_t value);
void AchievementQueue_QueueAdd(int32_t statistic, int32_t value);

// The queue's block of the battle state image, big-endian: entry count N,
// free-index count F, F free indices, then N entries of 19 bytes (active
// byte, achievement id, word, statistic, value as 16 bits, delay). Total
// 8 + 4F + 19N. The kind, the applied flag and the age are not in it: a
// load keeps each index's kind and applied flag, and an entry whose delay
// has run out counts as applied with its age taken from the delay, so that
// when an entry is freed depends on the image alone. Each returns the bytes
// written or read, 0 when they do not fit, the image is short or a free
// index is out of range; the check reads as the load would and changes
// nothing.
int32_t AchievementQueue_SaveState(uint8_t* out, size_t room);
int32_t AchievementQueue_LoadState(const uint8_t* in, size_t available);
int32_t AchievementQueue_CheckState(const uint8_t* in, size_t available);

// True while changes are deferred: the battle scene (scene 1) runs while a
// replay is being recorded (battle/replay_recorder.h), a network session
// runs (online/online_state.h) or the battle's rollback session is active
// (battle/net_battle.h, the self-test included).
bool AchievementChangesDeferred();

// Marks achievement n gained: queued while changes are deferred, otherwise
// handed to the process's achievements object at once (named by its number
// in three digits; nothing when the storefront did not start).
void UnlockAchievement(int32_t n);
// The local gained flags (one per achievement number 0..63).
bool IsAchievementGained(int32_t n);
void ClearGainedAchievements();

}  // namespace save

// Achievement awards and the deferred queue that keeps battle-time changes
// in step with rollback and replays.
//
// While the battle scene runs under a recorded replay or a network session,
// an award or a battle-activity change is not applied at once: it waits in
// the queue for 60 battle frames, so that every timeline that replays the
// battle applies it at the same frame. The battle frame steps the queue.
#pragma once

#include <cstdint>
#include <vector>

namespace save {

struct AchievementQueueEntry {
  static constexpr int32_t kUnlock = 0;
  static constexpr int32_t kIncrement = 1;
  static constexpr int32_t kSet = 2;
  static constexpr int32_t kAdd = 3;
  static constexpr int32_t kDelayFrames = 60;

  uint8_t active = 0;
  int32_t kind = 0;
  int32_t index = -1;  // achievement number or activity counter
  int32_t value = 0;
  int32_t value2 = 0;
  int32_t delay = 0;
  int32_t spare = -1;
  uint8_t second_flag = 0;
  const void* link = nullptr;
};

// The index of a free entry; the queue grows by one when none is free.
int32_t AllocAchievementQueueEntry();
std::vector<AchievementQueueEntry>& AchievementQueue();
void AchievementQueue_ClearEntry(AchievementQueueEntry* entry);
// Applies the entry's change and clears it.
void AchievementQueue_Apply(AchievementQueueEntry* entry);
// One battle frame: every active entry counts its delay down and is applied
// when it reaches 0.
void AchievementQueue_Step();
void AchievementQueue_Reset();
// Queues a change with the 60-frame delay.
void AchievementQueue_Push(int32_t kind, int32_t index, int32_t value);

// True while changes are deferred: the battle scene (scene 1) runs while a
// replay is being recorded (save/replay_recorder.h) or a network session
// runs (online/online_state.h).
bool AchievementChangesDeferred();

// Marks achievement n gained: queued while changes are deferred, otherwise
// handed to the process's achievements object at once (named by its number
// in three digits; nothing when the storefront did not start).
void UnlockAchievement(int32_t n);
// The local gained flags (one per achievement number 0..63).
bool IsAchievementGained(int32_t n);
void ClearGainedAchievements();

}  // namespace save

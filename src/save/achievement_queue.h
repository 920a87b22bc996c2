// Achievement awards and the deferred queue that keeps battle-time changes
// in step with rollback and replays.
//
// While the battle scene runs under a recorded replay or a network session,
// an award or a battle-activity change is not applied at once: it waits in
// the queue for 60 battle frames, so that every timeline that replays the
// battle applies it at the same frame. The battle frame steps the queue.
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

// The queue's block of the battle state image, so that a rollback or a
// training slot load takes back a change queued in the frames it undoes:
// entry count N, free-slot count F, F free-slot indices (words), then N
// entries of 19 bytes (the active byte; the kind, index and value words; the
// delay as a 16-bit value; value2). A free slot here is an entry whose
// active byte is 0, so the save writes F = 0 and the load passes over any
// indices. The spare word, second flag and link are not kept (nothing sets
// them) and load as their defaults. Each returns the bytes written or read,
// 0 when they do not fit, the image is short, or a delay does not fit in 16
// bits; the check reads as the load would and changes nothing.
int32_t AchievementQueue_SaveState(uint8_t* out, size_t room);
int32_t AchievementQueue_LoadState(const uint8_t* in, size_t available);
int32_t AchievementQueue_CheckState(const uint8_t* in, size_t available);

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

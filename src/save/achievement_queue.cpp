#include "save/achievement_queue.h"

#include <bitset>
#include <cstdio>

#include "online/online_state.h"
#include "save/play_records.h"
#include "save/replay_recorder.h"
#include "scene/scene_control.h"
#include "storefront/steam_achievements.h"

namespace save {

namespace {

std::vector<AchievementQueueEntry> g_queue;
std::bitset<64> g_gained;

void HandToStorefront(int32_t n) {
  vrk::SteamAchievements* achievements = vrk::GetSteamAchievements();
  if (achievements == nullptr) return;
  char name[16];
  std::snprintf(name, sizeof name, "%03d", static_cast<int>(n));
  achievements->Unlock(name);
}

}  // namespace

std::vector<AchievementQueueEntry>& AchievementQueue() { return g_queue; }

int32_t AllocAchievementQueueEntry() {
  for (size_t i = 0; i < g_queue.size(); ++i) {
    if (g_queue[i].active == 0) return static_cast<int32_t>(i);
  }
  g_queue.emplace_back();
  return static_cast<int32_t>(g_queue.size() - 1);
}

void AchievementQueue_ClearEntry(AchievementQueueEntry* entry) {
  if (entry == nullptr) return;
  // The kind word is left as it was, as a fresh entry leaves it.
  const int32_t kind = entry->kind;
  *entry = AchievementQueueEntry{};
  entry->kind = kind;
}

void AchievementQueue_Apply(AchievementQueueEntry* entry) {
  if (entry == nullptr || entry->active == 0) return;
  switch (entry->kind) {
    case AchievementQueueEntry::kUnlock: HandToStorefront(entry->index); break;
    case AchievementQueueEntry::kIncrement: BattleActivity_Increment(entry->index); break;
    case AchievementQueueEntry::kSet: BattleActivity_Set(entry->index, entry->value); break;
    case AchievementQueueEntry::kAdd: BattleActivity_Add(entry->index, entry->value); break;
    default: break;
  }
  AchievementQueue_ClearEntry(entry);
}

void AchievementQueue_Step() {
  for (AchievementQueueEntry& e : g_queue) {
    if (e.active == 0) continue;
    if (--e.delay <= 0) AchievementQueue_Apply(&e);
  }
}

void AchievementQueue_Reset() { g_queue.clear(); }

void AchievementQueue_Push(int32_t kind, int32_t index, int32_t value) {
  AchievementQueueEntry& e = g_queue[static_cast<size_t>(AllocAchievementQueueEntry())];
  AchievementQueue_ClearEntry(&e);
  e.kind = kind;
  e.index = index;
  e.value = value;
  e.active = 1;
  e.delay = AchievementQueueEntry::kDelayFrames;
}

bool AchievementChangesDeferred() {
  if (g_SceneControl.scene_no != scene_no::kBattle) return false;
  return ReplayRecorder_IsRecording() || online::NetSessionRunning != 0;
}

void UnlockAchievement(int32_t n) {
  if (n >= 0 && n < static_cast<int32_t>(g_gained.size())) g_gained.set(static_cast<size_t>(n));
  if (AchievementChangesDeferred()) {
    AchievementQueue_Push(AchievementQueueEntry::kUnlock, n, 0);
    return;
  }
  HandToStorefront(n);
}

bool IsAchievementGained(int32_t n) {
  return n >= 0 && n < static_cast<int32_t>(g_gained.size()) && g_gained.test(static_cast<size_t>(n));
}

void ClearGainedAchievements() { g_gained.reset(); }

}  // namespace save

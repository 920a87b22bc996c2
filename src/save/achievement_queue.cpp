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

namespace {

constexpr size_t kEntryImageBytes = 19;

void PutWord(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u >> 24);
  p[1] = static_cast<uint8_t>(u >> 16);
  p[2] = static_cast<uint8_t>(u >> 8);
  p[3] = static_cast<uint8_t>(u);
}

int32_t GetWord(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                              static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
}

// The image's length, read from its two counts; 0 when it is not all there.
size_t ImageBytes(const uint8_t* in, size_t available) {
  if (in == nullptr || available < 8) return 0;
  const auto n = static_cast<uint32_t>(GetWord(in));
  const auto f = static_cast<uint32_t>(GetWord(in + 4));
  const size_t left = available - 8;
  if (f > left / 4) return 0;
  if (n > (left - 4 * static_cast<size_t>(f)) / kEntryImageBytes) return 0;
  const size_t size = 8 + 4 * static_cast<size_t>(f) + kEntryImageBytes * n;
  return size <= static_cast<size_t>(INT32_MAX) ? size : 0;
}

}  // namespace

int32_t AchievementQueue_SaveState(uint8_t* out, size_t room) {
  const size_t n = g_queue.size();
  if (out == nullptr || n > (static_cast<size_t>(INT32_MAX) - 8) / kEntryImageBytes) return 0;
  const size_t size = 8 + kEntryImageBytes * n;
  if (size > room) return 0;
  PutWord(out, static_cast<int32_t>(n));
  PutWord(out + 4, 0);
  uint8_t* p = out + 8;
  for (const AchievementQueueEntry& e : g_queue) {
    if (e.delay < INT16_MIN || e.delay > INT16_MAX) return 0;
    p[0] = e.active;
    PutWord(p + 1, e.kind);
    PutWord(p + 5, e.index);
    PutWord(p + 9, e.value);
    const auto delay = static_cast<uint16_t>(static_cast<int16_t>(e.delay));
    p[13] = static_cast<uint8_t>(delay >> 8);
    p[14] = static_cast<uint8_t>(delay);
    PutWord(p + 15, e.value2);
    p += kEntryImageBytes;
  }
  return static_cast<int32_t>(size);
}

int32_t AchievementQueue_CheckState(const uint8_t* in, size_t available) {
  return static_cast<int32_t>(ImageBytes(in, available));
}

int32_t AchievementQueue_LoadState(const uint8_t* in, size_t available) {
  const size_t size = ImageBytes(in, available);
  if (size == 0) return 0;
  const auto n = static_cast<uint32_t>(GetWord(in));
  const auto f = static_cast<uint32_t>(GetWord(in + 4));
  const uint8_t* p = in + 8 + 4 * static_cast<size_t>(f);
  g_queue.assign(n, AchievementQueueEntry{});
  for (AchievementQueueEntry& e : g_queue) {
    e.active = p[0];
    e.kind = GetWord(p + 1);
    e.index = GetWord(p + 5);
    e.value = GetWord(p + 9);
    e.delay = static_cast<int16_t>(static_cast<uint16_t>(p[13] << 8 | p[14]));
    e.value2 = GetWord(p + 15);
    p += kEntryImageBytes;
  }
  return static_cast<int32_t>(size);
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

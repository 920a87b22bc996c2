#include "save/achievement_queue.h"

#include <algorithm>
#include <bitset>
#include <cstdio>

#include "battle/net_battle.h"
#include "online/online_state.h"
#include "save/play_records.h"
#include "battle/replay_recorder.h"
#include "scene/scene_control.h"
#include "storefront/steam_achievements.h"

using namespace scene;
using namespace battle;

namespace save {

namespace {

std::vector<AchievementQueueEntry> g_queue;
std::vector<int32_t> g_free;
std::bitset<64> g_gained;

void HandToStorefront(int32_t n) {
  vrk::SteamAchievements* achievements = vrk::GetSteamAchievements();
  if (achievements == nullptr) return;
  achievements->UnlockTrophy(n);
}

bool InQueue(int32_t i) { return i >= 0 && static_cast<size_t>(i) < g_queue.size(); }

void Queue(int32_t kind, int32_t achievement_id, int32_t statistic, int32_t value) {
  const int32_t i = AllocAchievementQueueEntry();
  if (!InQueue(i)) return;
  AchievementQueueEntry& e = g_queue[static_cast<size_t>(i)];
  e.active = 1;
  e.kind = kind;
  e.achievement_id = achievement_id;
  e.word = 0;
  e.statistic = statistic;
  e.value = value;
  e.delay = AchievementQueueEntry::kDelayFrames;
  e.applied = 0;
  e.age = 0;
}

}  // namespace

std::vector<AchievementQueueEntry>& AchievementQueue() { return g_queue; }
const std::vector<int32_t>& AchievementQueueFreeList() { return g_free; }

int32_t AllocAchievementQueueEntry() {
  if (!g_free.empty()) {
    const int32_t i = g_free.back();
    g_free.pop_back();
    return i;
  }
  g_queue.emplace_back();
  return static_cast<int32_t>(g_queue.size() - 1);
}

void AchievementQueue_ClearEntry(int32_t i) {
  if (!InQueue(i)) return;
  AchievementQueueEntry& e = g_queue[static_cast<size_t>(i)];
  // The kind is left as it was: a load keeps it per index too.
  const int32_t kind = e.kind;
  e = AchievementQueueEntry{};
  e.kind = kind;
  // An index listed twice would be handed out twice, two entries in one.
  if (std::find(g_free.begin(), g_free.end(), i) == g_free.end()) g_free.push_back(i);
}

void AchievementQueue_Apply(int32_t i) {
  if (!InQueue(i)) return;
  AchievementQueueEntry& e = g_queue[static_cast<size_t>(i)];
  if (e.active == 0 || e.applied != 0) return;
  switch (e.kind) {
    case AchievementQueueEntry::kUnlock: HandToStorefront(e.achievement_id); break;
    case AchievementQueueEntry::kIncrement: BattleActivity_Increment(e.statistic); break;
    case AchievementQueueEntry::kSet: BattleActivity_Set(e.statistic, e.value); break;
    case AchievementQueueEntry::kAdd: BattleActivity_Add(e.statistic, static_cast<int16_t>(e.value)); break;
    default: break;
  }
  e.applied = 1;
}

void AchievementQueue_Step() {
  for (size_t i = 0; i < g_queue.size(); ++i) {
    AchievementQueueEntry& e = g_queue[i];
    if (e.active == 0) continue;
    if (--e.delay == 0) AchievementQueue_Apply(static_cast<int32_t>(i));
  }
  for (size_t i = 0; i < g_queue.size(); ++i) {
    AchievementQueueEntry& e = g_queue[i];
    // The age follows the delay (1 on the frame of applying): the frame an
    // entry is freed then depends on the image alone, also after a rollback
    // that reached back over the applying frame.
    if (e.active == 0 || e.applied == 0 || e.delay > 0) continue;
    e.age = 1 - e.delay;
    if (e.age > AchievementQueueEntry::kKeepFrames) AchievementQueue_ClearEntry(static_cast<int32_t>(i));
  }
}

void AchievementQueue_Flush() {
  for (size_t i = 0; i < g_queue.size(); ++i) {
    if (g_queue[i].active == 0) continue;
    AchievementQueue_Apply(static_cast<int32_t>(i));
    AchievementQueue_ClearEntry(static_cast<int32_t>(i));
  }
}

void AchievementQueue_Reset() {
  g_queue.clear();
  g_free.clear();
}

void AchievementQueue_QueueUnlock(int32_t achievement_id) {
  Queue(AchievementQueueEntry::kUnlock, achievement_id, 0, 0);
}
void AchievementQueue_QueueIncrement(int32_t statistic) { Queue(AchievementQueueEntry::kIncrement, -1, statistic, 0); }
void AchievementQueue_QueueSet(int32_t statistic, int32_t value) {
  Queue(AchievementQueueEntry::kSet, -1, statistic, value);
}
void AchievementQueue_QueueAdd(int32_t statistic, int32_t value) {
  Queue(AchievementQueueEntry::kAdd, -1, statistic, value);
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

// The image's length, read from its two counts; 0 when it is not all there
// or a free index names no entry.
size_t ImageBytes(const uint8_t* in, size_t available) {
  if (in == nullptr || available < 8) return 0;
  const auto n = static_cast<uint32_t>(GetWord(in));
  const auto f = static_cast<uint32_t>(GetWord(in + 4));
  const size_t left = available - 8;
  if (f > left / 4) return 0;
  if (n > (left - 4 * static_cast<size_t>(f)) / kEntryImageBytes) return 0;
  for (uint32_t k = 0; k < f; ++k) {
    if (static_cast<uint32_t>(GetWord(in + 8 + 4 * static_cast<size_t>(k))) >= n) return 0;
  }
  const size_t size = 8 + 4 * static_cast<size_t>(f) + kEntryImageBytes * n;
  return size <= static_cast<size_t>(INT32_MAX) ? size : 0;
}

}  // namespace

int32_t AchievementQueue_SaveState(uint8_t* out, size_t room) {
  const size_t n = g_queue.size();
  const size_t f = g_free.size();
  if (out == nullptr || n > (static_cast<size_t>(INT32_MAX) - 8) / kEntryImageBytes ||
      f > (static_cast<size_t>(INT32_MAX) - 8 - kEntryImageBytes * n) / 4) {
    return 0;
  }
  const size_t size = 8 + 4 * f + kEntryImageBytes * n;
  if (size > room) return 0;
  PutWord(out, static_cast<int32_t>(n));
  PutWord(out + 4, static_cast<int32_t>(f));
  uint8_t* p = out + 8;
  for (int32_t i : g_free) {
    PutWord(p, i);
    p += 4;
  }
  for (const AchievementQueueEntry& e : g_queue) {
    p[0] = e.active != 0 ? 1 : 0;
    PutWord(p + 1, e.achievement_id);
    PutWord(p + 5, e.word);
    PutWord(p + 9, e.statistic);
    const auto value = static_cast<uint16_t>(e.value);
    p[13] = static_cast<uint8_t>(value >> 8);
    p[14] = static_cast<uint8_t>(value);
    PutWord(p + 15, e.delay);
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
  const uint8_t* p = in + 8;
  g_free.resize(f);
  for (int32_t& i : g_free) {
    i = GetWord(p);
    p += 4;
  }
  // Kind, applied flag and age stay with the index; a new index starts as a
  // cleared entry.
  g_queue.resize(n);
  for (AchievementQueueEntry& e : g_queue) {
    e.active = p[0] != 0 ? 1 : 0;
    e.achievement_id = GetWord(p + 1);
    e.word = GetWord(p + 5);
    e.statistic = GetWord(p + 9);
    e.value = static_cast<int16_t>(static_cast<uint16_t>(p[13] << 8 | p[14]));
    e.delay = GetWord(p + 15);
    if (e.active != 0 && e.delay <= 0) {
      // Its delay ran out before the saved frame, so it was applied then:
      // the index may hold a later entry now, whose flag says otherwise.
      e.applied = 1;
      e.age = 1 - e.delay;
    }
    p += kEntryImageBytes;
  }
  return static_cast<int32_t>(size);
}

bool AchievementChangesDeferred() {
  if (g_SceneControl.scene_no != scene_no::kBattle) return false;
  return ReplayRec_IsRecording() || online::NetSessionRunning != 0 || NetBattle_SessionActive();
}

void UnlockAchievement(int32_t n) {
  if (n >= 0 && n < static_cast<int32_t>(g_gained.size())) g_gained.set(static_cast<size_t>(n));
  if (AchievementChangesDeferred()) {
    AchievementQueue_QueueUnlock(n);
    return;
  }
  HandToStorefront(n);
}

bool IsAchievementGained(int32_t n) {
  return n >= 0 && n < static_cast<int32_t>(g_gained.size()) && g_gained.test(static_cast<size_t>(n));
}

void ClearGainedAchievements() { g_gained.reset(); }

}  // namespace save

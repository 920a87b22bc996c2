/*
 * Forwards the save data's queue calls to the battle's award queue and carries out the changes
 * that come due. UnlockAchievement chooses between queueing an award and handing it to the
 * storefront at once. Queued changes pass through ApplyAwardChange, which first reads them from
 * the side this machine plays. The queue belongs to the battle; the only state kept here is the
 * set of gained flags.
 */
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

// Marked when an unlock is requested, not when the storefront receives it, so IsAchievementGained
// already answers true while the award still waits in the queue.
std::bitset<64> g_gained;

void HandToStorefront(int32_t n) {
  vrk::SteamAchievements* achievements = vrk::GetSteamAchievements();
  if (achievements == nullptr) return;
  achievements->UnlockTrophy(n);
}

// What the save data's own calls apply: their changes are every machine's.
class SaveDataApplier final : public BtlAwardApplier {
 public:
  // The side is looked up again for each change, whereas BattleActivityKeeper holds on to the side
  // it read when the battle started.
  void Apply(const BtlAwardChange& change) override { ApplyAwardChange(change, MachinePlayerSide()); }
};

void Queue(int32_t kind, int32_t achievement_id, int32_t statistic, int32_t value) {
  Btl_AwardQueue().Queue(BtlAwardChange{kind, achievement_id, statistic, value, 0});
}

}  // namespace

std::vector<AchievementQueueEntry>& AchievementQueue() { return Btl_AwardQueue().entries; }
const std::vector<int32_t>& AchievementQueueFreeList() { return Btl_AwardQueue().free; }

int32_t AllocAchievementQueueEntry() { return Btl_AwardQueue().Alloc(); }

void AchievementQueue_ClearEntry(int32_t i) { Btl_AwardQueue().ClearEntry(i); }

void AchievementQueue_Apply(int32_t i) {
  SaveDataApplier applier;
  Btl_AwardQueue().Apply(i, applier);
}

void AchievementQueue_Step() {
  SaveDataApplier applier;
  Btl_AwardQueue().Step(applier);
}

void AchievementQueue_Flush() {
  SaveDataApplier applier;
  Btl_AwardQueue().Flush(applier);
}

void AchievementQueue_Reset() { Btl_AwardQueue().Reset(); }

void AchievementQueue_QueueUnlock(int32_t achievement_id) {
  Queue(AchievementQueueEntry::kUnlock, achievement_id, 0, 0);
}
// The counter changes carry -1 as achievement id, since ApplyAwardChange reads that field only for
// an unlock.
void AchievementQueue_QueueIncrement(int32_t statistic) { Queue(AchievementQueueEntry::kIncrement, -1, statistic, 0); }
void AchievementQueue_QueueSet(int32_t statistic, int32_t value) {
  Queue(AchievementQueueEntry::kSet, -1, statistic, value);
}
void AchievementQueue_QueueAdd(int32_t statistic, int32_t value) {
  Queue(AchievementQueueEntry::kAdd, -1, statistic, value);
}

int32_t AchievementQueue_SaveState(uint8_t* out, size_t room) { return Btl_AwardQueue().Save(out, room); }
int32_t AchievementQueue_CheckState(const uint8_t* in, size_t available) { return BtlAwardQueue::Check(in, available); }
int32_t AchievementQueue_LoadState(const uint8_t* in, size_t available) { return Btl_AwardQueue().Load(in, available); }

int32_t MachinePlayerSide() {
  if (online::NetOnlineFlag == 0) return -1;
  return online::NetLocalSide == 0 || online::NetLocalSide == 1 ? online::NetLocalSide : -1;
}

void ApplyAwardChange(const BtlAwardChange& change, int32_t machine_side) {
  BtlAwardChange mine;
  // A false answer drops the change on this machine. The code below must use mine, the change as
  // this side reads it, and not the original.
  if (!BtlAward_OnMachine(change, machine_side, &mine)) return;
  switch (mine.kind) {
    case AchievementQueueEntry::kUnlock: HandToStorefront(mine.achievement_id); break;
    case AchievementQueueEntry::kIncrement: BattleActivity_Increment(mine.statistic); break;
    case AchievementQueueEntry::kSet:
      // The comparison happens when the change is applied, not when it was queued, so a counter
      // that has risen in the meantime is not lowered. With 7 held, a raise to 5 is skipped and a
      // raise to 9 is stored, while a plain set would store the 5.
      if (!BtlAward_Raises(mine.word) || mine.value > BattleActivity_Get(mine.statistic))
        BattleActivity_Set(mine.statistic, mine.value);
      break;
    case AchievementQueueEntry::kAdd: BattleActivity_Add(mine.statistic, mine.value); break;
    default: break;
  }
}

bool AchievementChangesDeferred() {
  // The queue is stepped by battle frames, so in other scenes changes are not deferred, even with
  // a network session running.
  if (g_SceneControl.scene_no != scene_no::kBattle) return false;
  return ReplayRec_IsRecording() || online::NetSessionRunning != 0 || NetBattle_SessionActive();
}

void UnlockAchievement(int32_t n) {
  // std::bitset::set throws for a position past its size, hence the range test. A number outside 0
  // to 63 gets no flag but is still queued or handed on.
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

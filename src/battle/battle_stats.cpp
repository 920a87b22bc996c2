#include "battle/battle_stats.h"

#include "battle/battle_result.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/hits/combo_state.h"
#include "battle/battle_state.h"

namespace battle {

namespace {

// A matchmaking match (network kind 1) played online.
constexpr int32_t kStatsMatchmakingKind = 1;

int32_t StatsLocalSide() { return BtlState().BattleInput.local_side; }

}  // namespace

void Btl_SetActivityCounters(BtlActivityCounters* counters) { BtlState().stat_counters = counters; }

void Btl_IncrementActivity(int32_t counter) {
  if (BtlState().stat_counters != nullptr) BtlState().stat_counters->Increment(counter);
}

bool Btl_FeedsMatchStats() {
  return BtlState().stat_counters != nullptr && BtlState().BtlSessionWords.online != 0 && BtlState().BtlSessionWords.network_kind == kStatsMatchmakingKind;
}

void Btl_RecordChipStatistics(const CHARA_DATA* attacker, int32_t chip) {
  if (!Btl_FeedsMatchStats() || attacker == nullptr || chip <= 0) return;
  const bool local = StatsLocalSide() >= 0 && attacker->side == StatsLocalSide();
  BtlState().stat_counters->Add(local ? kStatDamageDealt : kStatDamageTaken, chip);
}

void RecordDamageStatistics(const CHARA_DATA* target, const CHARA_DATA* attacker, int32_t damage) {
  if (!Btl_FeedsMatchStats() || target == nullptr) return;
  // The damage travels as a 16-bit value.
  damage = static_cast<int16_t>(damage);
  if (StatsLocalSide() < 0 || target->side == StatsLocalSide()) {
    BtlState().stat_counters->Add(kStatDamageTaken, damage);
    return;
  }
  BtlState().stat_counters->Add(kStatDamageDealt, damage);
  if (attacker == nullptr || attacker->side > 1) return;
  const ComboRecord& combo = Btl_GetComboRecord(attacker->side);
  if (combo.running == 0) return;
  if (combo.hits > BtlState().stat_counters->Get(kStatBestComboHits)) BtlState().stat_counters->Set(kStatBestComboHits, combo.hits);
  if (combo.damage[2] > BtlState().stat_counters->Get(kStatBestComboDamage)) BtlState().stat_counters->Set(kStatBestComboDamage, combo.damage[2]);
}

void RecordMatchResultActivities() {
  if (!Btl_FeedsMatchStats()) return;
  const BtlResultRecord& r = BtlResult_Get();
  const int32_t s = r.winner;
  if (s < 0) {
    BtlState().stat_counters->Set(kStatLastResult, 2);
    return;
  }
  if (s > 1 || r.side_flag[s] != 0 || StatsLocalSide() < 0) return;
  if (s == StatsLocalSide()) {
    BtlState().stat_counters->Set(kStatLastResult, 1);
    return;
  }
  if (r.ko_grade == 2) BtlState().stat_counters->Increment(kStatLostToSpecialKo2);
  if (r.ko_grade == 3) BtlState().stat_counters->Increment(kStatLostToSpecialKo3);
  if (r.perfect != 0) BtlState().stat_counters->Increment(kStatLostPerfect);
  if (r.finish_kind == kFinishTimeUp) BtlState().stat_counters->Increment(kStatLostOnTime);
  BtlState().stat_counters->Set(kStatLastResult, 0);
}

}  // namespace battle

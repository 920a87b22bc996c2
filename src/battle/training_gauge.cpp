#include "battle/training_gauge.h"

#include "battle/battle_proc.h"
#include "battle/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/chara_opponents.h"
#include "battle/chara_ops.h"
#include "battle/presentation_queries.h"
#include "battle/training_counters.h"

BtlTrainingGaugeSettings g_BtlTrainingGauge;

namespace {

constexpr int32_t kTrainingFullGauge = 100;  // t of recovery settings 1 and 3
constexpr int32_t kTrainingGaugeSteps = 20;

bool TgHeld(const CHARA_DATA* c) {
  return c->obj_flag_byte != 0 || c->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0;
}

// Any existing fighter of the side in a bound or held by a catch.
bool TgSideHit(int32_t side) {
  for (const PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0 && p.side == side && TgHeld(&p)) return true;
  }
  return false;
}

// A side can do nothing now: its main fighter cannot act or is held.
bool TgSideBusy(int32_t side) {
  for (const PLAYER_DATA& p : g_PlayerData) {
    if (p.exist == 0 || p.side != side || Chara_IsMainPlayerObject(&p) == 0) continue;
    if (!p.IsMoveAble() || TgHeld(&p)) return true;
  }
  return false;
}

int32_t TgSettingIndex(int32_t side) { return side == g_BtlTrainingGauge.player_side ? 0 : 1; }

}  // namespace

int32_t Chara_ApplyTrainingLife(CHARA_DATA* fighter) {
  BtlTrainingGaugeSettings& t = g_BtlTrainingGauge;
  bool hit = TgSideHit(fighter->side);
  if (t.reset_request != 0) {
    if (t.reset_armed == 0) return 0;
    hit = false;
  } else if (!hit) {
    t.reset_armed = 1;
  } else if (t.reset_armed == 0) {
    return 0;
  }
  const int32_t s = t.life[TgSettingIndex(fighter->side)];
  if (s < 0 || s > 10) return hit ? 0 : Chara_UpdateLowLifeFlag(fighter, false);
  const int32_t life = static_cast<int32_t>(static_cast<int64_t>(Chara_GetLifeMax(fighter)) * (100 - 10 * s) / 100);
  if (life < fighter->hp || !hit) fighter->hp = fighter->hp_source = life;
  return hit ? 0 : Chara_UpdateLowLifeFlag(fighter, s <= 7);
}

void TrainingGauge_Upkeep() {
  if (!Btl_IsTrainingMode() || Btl_GetHoldKind() != 0 || SlowMotionList_GetTick() != 0) return;
  BtlTrainingGaugeSettings& t = g_BtlTrainingGauge;
  bool someone_hit = false;
  for (const PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0 && Chara_IsMainPlayerObject(&p) != 0 && TgHeld(&p)) someone_hit = true;
  }
  const bool busy[2] = {TgSideBusy(0), TgSideBusy(1)};
  const bool counted = BtlProc_CountedThisStep();
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist == 0 || Chara_IsMainPlayerObject(&p) == 0) continue;
    Chara_ApplyTrainingLife(&p);
    const int32_t u = p.sp_gauge.maximum;
    switch (t.gauge_recovery) {
      case 1:
        if (!someone_hit && (p.side > 1 ? !busy[0] : !busy[p.side])) Chara_AddSpGauge(&p, u / 32, false, 0);
        break;
      case 2:
        if (!someone_hit) Chara_AddSpGauge(&p, u / 32, true, 0);
        break;
      case 3:
        Chara_AddSpGauge(&p, (u / 32) * 2, false, 0);
        break;
      default:
        break;
    }
    if (counted) {
      const int32_t steps = t.gauge_recovery == 1 || t.gauge_recovery == 3 ? kTrainingFullGauge
                                                                           : t.gauge[TgSettingIndex(p.side)];
      Chara_AddSpGauge(&p, u, true, 0);
      if (t.gauge_recovery != 2)
        Chara_AddSpGauge(&p, static_cast<int32_t>(static_cast<int64_t>(u) * steps / kTrainingGaugeSteps), false, 0);
    }
  }
  t.reset_armed = 0;
}

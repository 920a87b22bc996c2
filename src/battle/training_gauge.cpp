/*
 * Keeps life and gauges at the values chosen in the training settings. TrainingGauge_Upkeep notes
 * who is held or busy, then walks the main fighters, applying life through Chara_ApplyTrainingLife
 * and recovering gauge, and ends with TrainingGrv_Upkeep. The life step may set reset_armed, which
 * the upkeep clears after its loop. A counted step also applies the gauges' start settings.
 */
#include "battle/training_gauge.h"

#include <algorithm>

#include "battle/battle_proc.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/chara_opponents.h"
#include "battle/objects/chara_ops.h"
#include "battle/grv_gauge.h"
#include "battle/presentation_queries.h"
#include "battle/hits/training_counters.h"
#include "battle/battle_state.h"

namespace battle {

namespace {

constexpr int32_t kTrainingFullGauge = 100;  // t of recovery settings 1 and 3
constexpr int32_t kTrainingGaugeSteps = 20;

bool TgHeld(const CHARA_DATA* c) {
  return c->obj_flag_byte != 0 || c->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0;
}

// Any existing fighter of the side in a bound or held by a catch.
bool TgSideHit(int32_t side) {
  for (const PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.side == side && TgHeld(&p)) return true;
  }
  return false;
}

// A side can do nothing now: its main fighter cannot act or is held.
bool TgSideBusy(int32_t side) {
  for (const PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0 || p.side != side || Chara_IsMainPlayerObject(&p) == 0) continue;
    if (!p.IsMoveAble() || TgHeld(&p)) return true;
  }
  return false;
}

int32_t TgSettingIndex(int32_t side) { return side == BtlState().BtlTrainingGauge.player_side ? 0 : 1; }

}  // namespace

// Order matters within a pass: a side with nobody held sets reset_armed, which lets a held fighter
// reached later through, while one reached earlier returns 0 untouched. Under reset_request the
// flag must already be set, and the fighter is treated as not held.
int32_t Chara_ApplyTrainingLife(CHARA_DATA* fighter) {
  BtlTrainingGaugeSettings& t = BtlState().BtlTrainingGauge;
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
  // Each step of s takes off a tenth: a maximum of 10000 with s = 3 gives 7000.
  const int32_t life = static_cast<int32_t>(static_cast<int64_t>(Chara_GetLifeMax(fighter)) * (100 - 10 * s) / 100);
  // While the side is held, life is only ever lowered, so damage below the setting stays;
  // otherwise it moves either way.
  if (life < fighter->hp || !hit) fighter->hp = fighter->hp_source = life;
  return hit ? 0 : Chara_UpdateLowLifeFlag(fighter, s <= 7);
}

void TrainingGauge_Upkeep() {
  if (!Btl_IsTrainingMode() || Btl_GetHoldKind() != 0 || SlowMotionList_GetTick() != 0) return;
  BtlTrainingGaugeSettings& t = BtlState().BtlTrainingGauge;
  bool someone_hit = false;
  for (const PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && Chara_IsMainPlayerObject(&p) != 0 && TgHeld(&p)) someone_hit = true;
  }
  // Taken before the loop, so what the loop changes cannot alter the answer for a later fighter.
  const bool busy[2] = {TgSideBusy(0), TgSideBusy(1)};
  const bool counted = BtlProc_CountedThisStep();
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0 || Chara_IsMainPlayerObject(&p) == 0) continue;
    Chara_ApplyTrainingLife(&p);
    const int32_t u = p.sp_gauge.maximum;
    switch (t.gauge_recovery) {
      case 1:
        // busy has two entries, so a side above 1 uses side 0's. A maximum of 10000 adds 312 per
        // step.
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
      // Counted in twentieths of the maximum: a setting of 10 asks for half of it, the 100 of
      // modes 1 and 3 for five times it.
      const int32_t steps = t.gauge_recovery == 1 || t.gauge_recovery == 3 ? kTrainingFullGauge
                                                                           : t.gauge[TgSettingIndex(p.side)];
      Chara_AddSpGauge(&p, u, true, 0);
      if (t.gauge_recovery != 2)
        Chara_AddSpGauge(&p, static_cast<int32_t>(static_cast<int64_t>(u) * steps / kTrainingGaugeSteps), false, 0);
    }
  }
  t.reset_armed = 0;
  TrainingGrv_Upkeep(counted);
}

bool Cockpit_AreBothSidesActive() {
  for (const PLAYER_DATA* f : BtlState().BtlActiveFighter) {
    if (f == nullptr || f->exist == 0) return false;
  }
  return true;
}

namespace {

// Emptying takes more than the whole row.
constexpr int32_t kTrainingGrvEmpty = -120000;
constexpr int32_t kTrainingClockTenths = 10;

void SetFervorOfFirstFighters(int32_t on) {
  BtlState().PlayerData[0].fervor_mode = on;
  BtlState().PlayerData[1].fervor_mode = on;
}

}  // namespace

// Exclusion and force_even are rebuilt from the mode on each call, so nothing lingers after a mode
// change. A judge is wanted on a counted step, or on every call when grv_cycle is 1.
void TrainingGrv_Upkeep(bool counted) {
  const BtlTrainingGaugeSettings& t = BtlState().BtlTrainingGauge;
  GrvGaugeState& s = BtlState().GrvGaugeState;
  const int32_t mine = t.player_side == 1 ? 1 : 0, other = 1 - mine;
  for (CBtlGrvGauge& g : s.gauge) g.exclusion = 0;
  s.force_even = 0;
  const int32_t mode = BtlState().BtlTrainingSettings.fervor_mode;
  const bool cycle = counted || t.grv_cycle == 1;
  int32_t emptied = -1;
  bool checked[2] = {false, false};
  bool judge = false, fervor = false;
  switch (mode) {
    case 1: emptied = other; break;
    case 2: emptied = mine; break;
    case 3: case 6: emptied = other; checked[mine] = true; judge = cycle; break;
    case 4: case 7: emptied = mine; checked[other] = true; judge = cycle; break;
    case 5: s.force_even = 1; checked[0] = checked[1] = true; judge = cycle; break;
    default: break;
  }
  if (mode == 6 || mode == 7) fervor = judge;
  if (emptied >= 0) {
    s.gauge[emptied].AddValue(kTrainingGrvEmpty, false);
    s.gauge[emptied].exclusion = 1;
  }
  // A broken side cannot win a judge: none is brought on for it.
  for (int32_t side = 0; side < 2; ++side) {
    if (checked[side] && s.gauge[side].break_state != 0) judge = fervor = false;
  }
  if (judge && Cockpit_AreBothSidesActive()) {
    s.judge_timer = std::max(s.judge_period - 1, 0);
    if (t.grv_cycle == 1 && fervor) SetFervorOfFirstFighters(1);
  }
  if (!counted) return;
  const int32_t tenths = t.grv_clock_tenths;
  // With a judge wanted, 10 tenths or more leave the timer alone. For a period of 600, 5 tenths
  // give 300.
  if (tenths > 0 && (!judge || tenths < kTrainingClockTenths)) {
    const int64_t at = static_cast<int64_t>(tenths) * s.judge_period * 10 / 100;
    s.judge_timer = static_cast<int32_t>(std::clamp<int64_t>(at, 0, std::max(s.judge_period - 1, 0)));
  }
  if (t.grv_start[0] > 0 || t.grv_start[1] > 0) {
    for (CBtlGrvGauge& g : s.gauge) g.AddValue(kTrainingGrvEmpty, false);
    // grv_start is relative to the player: entry 0 goes to mine. The side that modes 1 to 4 empty
    // gets no refill.
    const int32_t first = mode == 2 || mode == 4 ? 0 : t.grv_start[0];
    const int32_t second = mode == 1 || mode == 3 ? 0 : t.grv_start[1];
    if (first > 0) s.gauge[mine].AddValue(first * kGrvCellUnits, false);
    if (second > 0) s.gauge[other].AddValue(second * kGrvCellUnits, false);
  }
  // Written either way, so fervor from before the counted step ends unless mode 6 or 7 still wants
  // it.
  SetFervorOfFirstFighters(fervor ? 1 : 0);
}

}  // namespace battle

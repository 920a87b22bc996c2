// The training menu's choices as the running battle takes them: the
// battle keeps its own copy of what it reads (its training records), so
// that a step never reaches up into the menu's record. They are copied at
// every training battle's creation, start and restart and whenever the
// menu closes, which are the only times the menu's record changes.
#include <algorithm>

#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"
#include "battle/presentation_queries.h"
#include "battle/hits/training_counters.h"
#include "battle/training_gauge.h"
#include "core/battle_setting.h"
#include "training/training.h"
#include "training/training_control.h"

using namespace battle;

namespace training {

namespace {

// "LIFERECOVERY": 0 the life comes back whenever the side is free, 1 it
// stays as the hits left it (set once at each start).
constexpr int32_t kLifeRefill = 0;
// "LIFE1P"/"LIFE2P" choose the life in tenths lost: 0 full .. 9 a tenth.
constexpr int32_t kLifeSteps = 9;
// The battle's life upkeep leaves a side alone with a setting past its
// range.
constexpr int32_t kLifeUntouched = -1;

// "EXMMODE": 0 the power gauge held at the start values, 1 always full,
// 2 it fills up again while the side is free. The battle's gauge upkeep
// kinds: 0 held at the set value, 1 refilled while free, 3 always full.
constexpr int32_t kExmFull = 1;
constexpr int32_t kExmRefill = 2;
constexpr int32_t kGaugeHeld = 0, kGaugeRefillFree = 1, kGaugeAlwaysFull = 3;
// "EXMSTARTVAL" counts tenths of the gauge; the battle twentieths.
constexpr int32_t kExmTenths = 10;

// "GRVMODE": which sides' GRV starts again at their "GRVSTARTVAL" cells.
constexpr int32_t kGrvSide0 = 1, kGrvSide1 = 2, kGrvBoth = 3;
constexpr int32_t kGrvStartMax = 10;
constexpr int32_t kFervorModes = 7;
// "CPULEVEL" runs from 0 (easiest) to 4.
constexpr int32_t kCpuLevelMax = 4;
// "INPUTDELAY" runs up to ten frames.
constexpr int32_t kInputDelayMax = 10;

// The battle's hit rules take a counter setting of -1 as "never"
// (battle/hit_resolve.cpp).
constexpr int32_t kTrainingCounterNever = -1;

// "COUNTERHIT": 0 as the moves make them, 1 always, 2 never, 4 at the
// menu's rate (3, a choice of older data, reads as always). The battle's
// forced counter takes the fighter's first hit (never one already reeling);
// its setting -1 lets no counter through.
int32_t CounterSetting(int32_t choice) {
  switch (choice) {
    case 1: case 3: return 1;
    case 2: return kTrainingCounterNever;
    case 4: return 3;
    default: return 0;
  }
}

int32_t LifeSetting(const TrainingSettingsBlock& b, int32_t side) {
  if (b.lifeRecovery != kLifeRefill) return kLifeUntouched;
  return std::clamp(side == 0 ? b.life1P : b.life2P, 0, kLifeSteps);
}

int32_t GrvStart(const TrainingSettingsBlock& b, int32_t side) {
  const bool set = b.guardGaugeMode == kGrvBoth || b.guardGaugeMode == (side == 0 ? kGrvSide0 : kGrvSide1);
  return set ? std::clamp(b.guardStartValue[side], 0, kGrvStartMax) : 0;
}

}  // namespace

void Training_ApplyBattleSettings(BattleState& battle, int32_t player_side) {
  const CBtlTrainingSetting& s = TrainingSetting();
  const TrainingSettingsBlock& b = s.block;
  const int32_t mine = player_side & 1, other = 1 - mine;

  BtlTrainingSettings& t = battle.BtlTrainingSettings;
  t.counter_hit = CounterSetting(b.counterHit);
  t.counter_percent = std::clamp(b.counterHitRate, 0, 100);
  t.show_gauges = b.viewHud != 0 ? 1 : 0;
  t.show_damage = b.damageDisp != 0 ? 1 : 0;
  t.show_attack_status = b.attackStatusDisp != 0 ? 1 : 0;
  t.display_side = mine;
  t.fervor_mode = std::clamp(b.fervorMode, 0, kFervorModes);
  // The scripts ask whether the dummy shields everything, and may shield
  // at all; the CPU draws the random kind itself.
  t.enemy_shield = b.guardShield == 1 ? 1 : 0;
  t.numbered[4] = b.guardShield != 0 ? 1 : 0;
  for (int32_t i = 0; i < 20 && i + 6 < BtlTrainingSettings::kNumbered; ++i) t.numbered[i + 6] = b.gaugeValue[i];
  t.quick_recover = s.QuickRecoveryChoice() != 0 ? 1 : 0;
  // Only the arcade-style training offers the round call: elsewhere a
  // choice kept from there would hold the fighters with no way to undo it.
  t.round_call = BtlSetting(battle).IsTrainingAC() && b.vsMessageDisp != 0 ? 1 : 0;
  t.cpu_level = std::clamp(b.cpuLevel, 0, kCpuLevelMax);

  BtlTrainingGaugeSettings& g = battle.BtlTrainingGauge;
  g.player_side = mine;
  g.life[0] = LifeSetting(b, mine);
  g.life[1] = LifeSetting(b, other);
  g.gauge_recovery = b.exmMode == kExmFull ? kGaugeAlwaysFull : b.exmMode == kExmRefill ? kGaugeRefillFree : kGaugeHeld;
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t side = i == 0 ? mine : other;
    g.gauge[i] = std::clamp(b.exmStartValue[side], 0, kExmTenths) * 2;
    g.grv_start[i] = GrvStart(b, side);
  }

  battle.BattleInput.training_delay = std::clamp(b.inputDelay, 0, kInputDelayMax);
}

void Training_RefillLife() {
  TrainingSettingsBlock& b = TrainingSetting().block;
  if (b.lifeRefillRequest == 0 || !core::g_BtlSetting.IsTraining()) return;
  b.lifeRefillRequest = 0;
  for (int32_t side = 0; side < 2; ++side) {
    PLAYER_DATA* f = Btl_GetActiveFighter(side);
    if (f == nullptr || f->exist == 0) continue;
    const int32_t tenths = std::clamp(side == 0 ? b.life1P : b.life2P, 0, kLifeSteps);
    const int32_t life = static_cast<int32_t>(int64_t{Chara_GetLifeMax(f)} * (10 - tenths) / 10);
    f->hp = f->hp_source = life;
  }
}

}  // namespace training

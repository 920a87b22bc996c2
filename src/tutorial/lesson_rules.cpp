// The lesson's battle rules: health refilled after each combo on the
// player, SP gauges held full, empty or half, GRV gauges given, emptied or
// broken, and the GRV cycle placed at each round's start.
#include <algorithm>

#include "battle/battle_state.h"
#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/grv_gauge.h"
#include "core/battle_setting.h"
#include "tutorial/tutorial_manager.h"

using namespace battle;

namespace tutorial {

namespace {

constexpr int32_t kGrvBlock = 10000;
constexpr int32_t kGrvEmpty = -120000;
constexpr int32_t kAttackWordUnderAttack = 255;
constexpr int32_t kDefaultFullLife = 10000;
// A gauge's converted state.
constexpr int32_t kGrvConverted = 10;

// The five parts of a fighter's life (negative counts 0).
int32_t FullLife(const PLAYER_DATA& p) {
  const CHARA_STATUS* s = p.GetStatus();
  if (s == nullptr) return kDefaultFullLife;
  int64_t total = s->words[CHARA_STATUS::kLifeBase];
  for (int32_t i = 0; i < 4; ++i) total += s->words[CHARA_STATUS::kLifeBands + i];
  return total < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void BreakGauge(CBtlGrvGauge& g) {
  g.AddValue(-(kGrvBlock - 1), false);
  g.lock = 1;
}

}  // namespace

int32_t CTutorialManager::KeepLessonRules() {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  TutorialRoundState& r = words_.round;
  if (lesson == nullptr || lessonKind_ == kLessonKindHint) return 0;
  for (int32_t side = 0; side < 2; ++side) {
    PLAYER_DATA* p = Btl_GetActiveFighter(battle_, side);
    if (p == nullptr || p->exist == 0) continue;
    bool u = Chara_IsInBound(p);
    if (lesson->ko == 0) {
      if (!u) {
        r.health_keeping = 1;
        r.rules_attack = r.rules_attack == kAttackWordUnderAttack ? 1 : 0;
      } else {
        r.rules_attack = kAttackWordUnderAttack;
      }
    } else if (r.health_keeping != 0) {
      // A knock-out lesson fills the life only on the restart's frame.
      u = false;
    }
    if (r.health_keeping != 0 && (lesson->hptype == 0 || lesson->hptype == 1)) {
      const int32_t full = FullLife(*p);
      const int32_t n = lesson->hptype == 0 ? full : full * 30 / 100;
      if (p->hp > n || !u) {
        p->hp = n;
        p->hp_source = n;
      }
      Chara_UpdateLowLifeFlag(p, false);
    }
    const int32_t max = p->sp_gauge.maximum;
    const bool locked = p->sp_gauge.state == CBtlSpGauge::kStateDrain;
    if (!locked) {
      if (lesson->exmtype == 3) {
        Chara_AddSpGauge(p, max, false, 0);
      } else if ((lesson->exmtype == 1 || lesson->exmtype == 2 || lesson->exmtype == 4) &&
                 r.side_not_free[side] == 0 && r.side_held == 0) {
        Chara_AddSpGauge(p, max, true, 0);
        const int32_t give = lesson->exmtype == 1 ? max : lesson->exmtype == 4 ? max / 2 : 0;
        if (give > 0) Chara_AddSpGauge(p, give, false, 0);
      }
    }
  }
  GrvGaugeState& grv = battle_.GrvGaugeState;
  const int32_t s = BtlSetting(battle_).GetMainSide();
  CBtlGrvGauge& mine = grv.gauge[s];
  CBtlGrvGauge& theirs = grv.gauge[1 - s];
  mine.lock = theirs.lock = 0;
  const int32_t g = lesson->grvtype;
  if (g == 1 || g == 3) BreakGauge(theirs);
  if (g == 2 || g == 4) BreakGauge(mine);
  if (g == 5) {
    mine.AddValue(-(kGrvBlock - 1), false);
    theirs.AddValue(-(kGrvBlock - 1), false);
    grv.gauge[0].lock = 1;
    grv.judge_timer = 0;
  }
  // The gauge whose emptiness lets the cycle end early (grvtype 3 and 4),
  // or none named (100 to 112 outside the converted state).
  const CBtlGrvGauge* early = g == 3 ? &mine : g == 4 ? &theirs : nullptr;
  bool early_allowed = g == 3 || g == 4;
  if (g >= 100 && g <= 112) {
    mine.AddValue(kGrvEmpty, false);
    if (mine.break_state == kGrvConverted) {
      mine.AddValue(-(kGrvBlock * 10 - 1), false);
      grv.judge_timer = 0;
    } else {
      mine.AddValue((g - 100) * kGrvBlock, false);
      early_allowed = true;
    }
    theirs.AddValue(kGrvEmpty, false);
    theirs.lock = 1;
  }
  if (early_allowed && (early == nullptr || early->break_state == 0) &&
      grv.gauge[0].break_state != kGrvConverted && grv.gauge[1].break_state != kGrvConverted) {
    // The cycle ends on the next frame when neither side can win it.
    const int32_t a = grv.gauge[0].judge_result, b = grv.gauge[1].judge_result;
    if ((a == 2 && b == 2) || a == 0 || b == 0 || (a == 2 && b == 3) || (a == 3 && b == 2))
      grv.judge_timer = std::max(0, grv.judge_period - 1);
  }
  if (r.round_started != 0) {
    if (g == 0) {
      const int32_t length = grv.judge_period;
      grv.judge_timer = std::max(0, std::min(length * lesson->tsvalue / 100, length - 1));
    }
    for (int32_t i = 0; i < lesson->startgrv_p; ++i) grv.gauge[0].AddValue(kGrvBlock, false);
    for (int32_t i = 0; i < lesson->startgrv_e; ++i) grv.gauge[1].AddValue(kGrvBlock, false);
  }
  r.health_keeping = 0;
  r.round_started = 0;
  return 1;
}

}  // namespace tutorial

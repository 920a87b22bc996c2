/*
 * Turns hits and round results into points for the two sides and tracks each side's best combo. A
 * hit passes the mode rules, then the damage curve, then the side check, and ends in
 * PcInfo_AddScore, which keeps the total in range. Round bonuses go into the array the caller
 * passes and are not added to bonus_score here. The combo step raises the best values and sets or
 * clears a latch on the gauge of each existing fighter. Save and Load share one fixed field order.
 */
#include "battle/score_calc.h"

#include <algorithm>

#include "battle/battle_mode.h"
#include "battle/battle_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/combo_state.h"
#include "battle/records/win_mark.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

struct ScoreCurvePoint {
  int32_t damage;
  int32_t points;
};
// Straight lines between the points; the end marker is never reached because
// damage is capped first.
constexpr ScoreCurvePoint kScoreCurve[] = {{0, 0},        {255, 300},     {355, 800},     {855, 3000},   {1555, 8000},
                                 {2333, 12500}, {4013, 15800},  {5550, 19500},  {33000, 25600}, {-1, 150000}};
// Leaves out the end marker, so the search in ScoreCalc_PointsForDamage stops at the 33000 point
// at the latest.
constexpr int32_t kScoreCurvePoints = 9;

constexpr int32_t kScoreTimerNoLimit = 4;
constexpr int32_t kMaxShownSeconds = 999;

bool ScoreTrainingSubMode() { return BtlSetting().IsTrainingAC(); }

// An object with an owner works on the owner's gauge; only one level of ownership is followed.
CHARA_DATA* ScoreGaugeHolder(CHARA_DATA* object) { return object->owner != nullptr ? object->owner : object; }

}  // namespace

bool ScoreCalc_IsEnabled() {
  const int32_t mode = BtlSetting().GetGameMode();
  if (mode == 1 || mode == 2) return false;
  if (ScoreTrainingSubMode()) return false;
  // A drawn round that decided nothing, and the finish sequence, earn
  // nothing.
  if (Btl_GetWinMark().deciding_draw != 0) return false;
  return Btl_CheckModeFlags() == 0;
}

// Finds the segment whose start is at or below the damage and interpolates in it. Damage 1000 lies
// between 855 and 1555: 145 * 100 / 700 gives 20 percent, so 3000 + 5000 * 20 / 100 = 4000 points.
// Capped damage of 30000 reaches 89 percent of the last segment, 24929 points.
int32_t ScoreCalc_PointsForDamage(int32_t damage) {
  const int32_t d = std::min(damage, kScoreDamageCap);
  if (d < 0) return 1;
  int32_t n = 1;
  while (n < kScoreCurvePoints - 1 && kScoreCurve[n].damage <= d) ++n;
  const ScoreCurvePoint& a = kScoreCurve[n - 1];
  const ScoreCurvePoint& b = kScoreCurve[n];
  // A whole percent along the segment: the curve is a staircase inside it.
  const int32_t e = a.damage == b.damage ? 100 : (d - a.damage) * 100 / (b.damage - a.damage);
  const int32_t points = a.points + (b.points - a.points) * e / 100;
  // Damage 0 to 2 interpolates to 0 points, which this raises to 1.
  return std::max(points, 1);
}

int32_t ScoreCalc_AddDamageScore(const CHARA_DATA* attacker, int32_t damage) {
  // The null test must stay first, as Chara_IsNotCpu reads through the pointer.
  if (attacker == nullptr || !ScoreCalc_IsEnabled() || !Chara_IsNotCpu(attacker)) return 0;
  const int32_t points = ScoreCalc_PointsForDamage(damage);
  ScoreCalc_AddScore(attacker->side, points);
  // This is the curve's value, even if the total was already at kScoreMax and did not grow.
  return points;
}

void ScoreCalc_AddScore(int32_t side, int32_t points) {
  if (side == 0 || side == 1) PcInfo_AddScore(&BtlState().BtlPcInfo[side], points);
}

void PcInfo_AddScore(CBtlPcInfo* info, int32_t points) {
  info->bonus_score = std::clamp<int64_t>(info->bonus_score + points, 0, kScoreMax);
}

// A full second counts as the next one: 59 frames give 1, 60 give 2. SideTimer_ShownSeconds rounds
// differently and gives 1 for 60.
int32_t RoundTimer_ShownSeconds(int32_t frames_left) {
  if (frames_left <= 0) return 0;
  return std::min(frames_left / 60 + 1, kMaxShownSeconds);
}

// Adds onto what the array holds, so it needs RoundBonus_Clear beforehand to start from zero. Of
// the conditions in ScoreCalc_IsEnabled, only the training sub-mode is tested here.
void ScoreCalc_AddRoundBonus(int32_t bonus[kRoundBonusCount], const RoundBonusInput& r) {
  if (ScoreTrainingSubMode() || r.no_bonus != 0 || r.winner < 0) return;
  // Per mille is cut to whole percent first: 455 becomes 45 and earns 9000 of the possible 20000.
  bonus[kRoundBonusLife] += std::clamp(r.life_per_mille / 10, 0, 100) * 20000 / 100;
  if (r.perfect != 0) bonus[kRoundBonusPerfect] += 100000;
  bonus[kRoundBonusCombo] += r.best_combo_hits * 500;
  // Without a time limit a flat 10 seconds counts, worth 2000 points.
  const int32_t seconds = r.timer_kind == kScoreTimerNoLimit ? 10 : RoundTimer_ShownSeconds(r.frames_left);
  bonus[kRoundBonusTime] += seconds * 200;
  // Paid only at the end of a match in which the loser took no round: two wins to none earn
  // 100000.
  if (r.match_end != 0 && r.loser_wins == 0) bonus[kRoundBonusStraight] += r.winner_wins * 50000;
  if (r.ko_grade == 2) bonus[kRoundBonusFinish] += 20000;
  if (r.ko_grade == 3) bonus[kRoundBonusFinish] += 50000;
}

void RoundBonus_Clear(int32_t bonus[kRoundBonusCount]) { std::fill(bonus, bonus + kRoundBonusCount, 0); }

bool Chara_IsNotCpu(const CHARA_DATA* object) { return object->control_kind != 1; }

void Btl_UpdateComboState() {
  for (PLAYER_DATA& fighter : BtlState().PlayerData) {
    if (fighter.exist == 0) continue;
    const int32_t s = fighter.side;
    // The side test comes first so that a larger side number never reaches the per-side records;
    // such a fighter just has its latch cleared.
    const bool active = s < 2 && Btl_IsComboDisplayActive(BtlState(), s) != 0;
    const int32_t hits = active ? Btl_GetComboRecord(s).hits : 0;
    const int32_t damage = active ? Btl_GetComboRecord(s).damage[2] : 0;
    if (s < 2) {
      CBtlPcInfo& info = BtlState().BtlPcInfo[s];
      // Outside a combo hits and damage are 0, so the maximum leaves the stored best as it was.
      info.best_combo_hits = std::max(info.best_combo_hits, hits);
      info.best_combo_damage = std::max(info.best_combo_damage, damage);
    }
    if (active && hits != 0) {
      Chara_SetInComboFlag(&fighter);
    } else {
      Chara_ClearInComboFlag(&fighter);
    }
  }
}

void Chara_SetInComboFlag(CHARA_DATA* object) {
  CBtlSpGauge& gauge = ScoreGaugeHolder(object)->sp_gauge;
  // The combo step calls this on every update while hits show. The latch lets only the first call
  // through, so the limit time is zeroed once at the combo's start and not again during it.
  if (gauge.combo_latch != 0) return;
  gauge.combo_limit_time = 0;
  gauge.combo_latch = 1;
}

// The counters and hosei minimums are cleared on the object itself, the limit and latch on the
// gauge holder.
void Chara_ClearInComboFlag(CHARA_DATA* object) {
  object->grv_convert_count = 0;
  object->work_byte_10 = 0;
  CBtlSpGauge& gauge = ScoreGaugeHolder(object)->sp_gauge;
  // The combo's gain limit stays while its time still runs.
  if (gauge.combo_limit_time == 0) {
    gauge.combo_limit = 0;
    gauge.combo_limit_time = 0;
  }
  // Cleared even while the limit time runs, so the next combo passes the latch test in
  // Chara_SetInComboFlag and zeroes that time.
  gauge.combo_latch = 0;
  object->hosei_min = 0;
  object->hosei_base_min = 0;
}

void BtlScore_ResetBattle() {
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    info.bonus_score = 0;
    RoundBonus_Clear(info.round_bonus);
    info.best_combo_hits = 0;
    info.best_combo_damage = 0;
  }
}

// Each side takes 40 bytes: 8 for the score with its high word first, 24 for six bonuses, 8 for
// the best combo. The block needs room for kBtlScoreImageSize bytes.
int32_t BtlScore_Save(uint8_t* block) {
  uint8_t* p = block;
  for (const CBtlPcInfo& info : BtlState().BtlPcInfo) {
    const auto score = static_cast<uint64_t>(info.bonus_score);
    PutBe32(p, static_cast<uint32_t>(score >> 32));
    PutBe32(p + 4, static_cast<uint32_t>(score));
    p += 8;
    for (int32_t b : info.round_bonus) {
      PutBe32(p, static_cast<uint32_t>(b));
      p += 4;
    }
    PutBe32(p, static_cast<uint32_t>(info.best_combo_hits));
    PutBe32(p + 4, static_cast<uint32_t>(info.best_combo_damage));
    p += 8;
  }
  return static_cast<int32_t>(p - block);
}

int32_t BtlScore_Load(const uint8_t* block) {
  const uint8_t* p = block;
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    const uint64_t score = static_cast<uint64_t>(GetBe32(p)) << 32 | GetBe32(p + 4);
    // Restores the range PcInfo_AddScore keeps; a score with its top bit set reads as negative and
    // becomes 0. The other fields are taken as stored.
    info.bonus_score = std::clamp<int64_t>(static_cast<int64_t>(score), 0, kScoreMax);
    p += 8;
    for (int32_t& b : info.round_bonus) {
      b = static_cast<int32_t>(GetBe32(p));
      p += 4;
    }
    info.best_combo_hits = static_cast<int32_t>(GetBe32(p));
    info.best_combo_damage = static_cast<int32_t>(GetBe32(p + 4));
    p += 8;
  }
  return static_cast<int32_t>(p - block);
}

// Checks the constant only; a field added to Save must also be added to Load and to the size
// formula.
static_assert(kBtlScoreImageSize == 80);

}  // namespace battle

/*
 * Builds and steps the timed list of bonus rows shown after a won round, kept in the battle state.
 * BuildStageResultList gives each row a start delay, and ScoreBonus_Update runs the delays down,
 * times the sounds and marks the list done. ScoreBonus_AddTotal works from the winner's bonus
 * values, not from the rows. Saving and loading carry the whole list, so a restored frame resumes
 * at the same step.
 */
#include "battle/score_bonus_list.h"

#include <algorithm>
#include <climits>

#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/score_calc.h"
#include "core/battle_setting.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kRowStep = 14;
constexpr int32_t kRowSoundFrame = 8;
constexpr int32_t kRowSound = 152;  // "normal_se"
constexpr int32_t kListFrames = 300;

void AddRow(ScoreBonusList& l, int32_t kind, int32_t value, int32_t delay) {
  // BuildStageResultList adds at most nine rows, so this limit is not reached there.
  if (l.rowCount >= kScoreBonusMaxRows) return;
  l.rows[l.rowCount++] = ScoreBonusRow{kind, value, delay, 0};
}

bool RowHasSound(int32_t kind) { return (kind >= 2 && kind <= 7) || kind == 9; }

int32_t Winner() {
  const int32_t w = BtlResult_Get().winner;
  return w == 0 || w == 1 ? w : -1;
}

}  // namespace

ScoreBonusList& ScoreBonus_Get() { return BtlState().ScoreBonus; }

bool ScoreBonus_Applies() {
  const BtlResultRecord& r = BtlResult_Get();
  return r.result_flag == 0 && r.winner >= 0 && BtlSetting().IsScoreAttack();
}

int64_t ScoreBonus_Total(const int32_t bonus[6]) {
  int64_t total = 0;
  for (int k = 0; k < 6; ++k) total += bonus[k];
  return total;
}

int32_t BuildStageResultList(bool applies, const int32_t bonus[6]) {
  ScoreBonusList& l = BtlState().ScoreBonus;
  l = ScoreBonusList{};
  // Set before the early return, so a round without bonuses reads as already done and nothing
  // waits for it.
  l.rowsDone = 1;
  if (!applies) return 0;
  const int32_t total = static_cast<int32_t>(std::clamp<int64_t>(ScoreBonus_Total(bonus), INT32_MIN, INT32_MAX));
  AddRow(l, 1, bonus[0], 0);
  AddRow(l, 2, bonus[0], kRowStep);
  AddRow(l, 3, bonus[1], 2 * kRowStep);
  AddRow(l, 4, bonus[2], 3 * kRowStep);
  // Bonuses of 0 take no slot, so later rows move up. With bonus[4] at 0 and the other two set,
  // kind 7 starts at 56, kind 5 at 70, the separator at 84 and the total at 112.
  int32_t step = 4;
  if (bonus[4] != 0) AddRow(l, 6, bonus[4], kRowStep * step++);
  if (bonus[5] != 0) AddRow(l, 7, bonus[5], kRowStep * step++);
  if (bonus[3] != 0) AddRow(l, 5, bonus[3], kRowStep * step++);
  const int32_t separator = kRowStep * step;
  AddRow(l, 8, total, separator);
  AddRow(l, 9, total, separator + 28);
  l.rowsActive = 1;
  l.rowsDone = 0;
  return 1;
}

int32_t BuildStageResultList() {
  const int32_t w = Winner();
  static constexpr int32_t kNone[6] = {};
  const bool applies = ScoreBonus_Applies() && w >= 0;
  // The winner may be -1 here, so BtlPcInfo is indexed only when the list applies.
  return BuildStageResultList(applies, applies ? BtlState().BtlPcInfo[w].round_bonus : kNone);
}

void ScoreBonus_AddTotal() {
  const int32_t w = Winner();
  if (w < 0) return;
  CBtlPcInfo& info = BtlState().BtlPcInfo[w];
  const int64_t total = ScoreBonus_Total(info.round_bonus);
  PcInfo_AddScore(&info, static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
}

void ScoreBonus_Update() {
  ScoreBonusList& l = BtlState().ScoreBonus;
  ++l.rowFrames;
  if (l.rowsActive != 0) {
    for (int32_t i = 0; i < l.rowCount; ++i) {
      ScoreBonusRow& r = l.rows[i];
      if (r.delay > 0) {
        --r.delay;
        continue;
      }
      ++r.timer;
      // The timer keeps growing, so testing for equality plays the sound once per row. A row with
      // delay 14 starts on the 15th step and sounds on the 22nd.
      if (r.timer == kRowSoundFrame && RowHasSound(r.kind)) {
        if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->PlayNormalSe(kRowSound, 0);
      }
    }
  }
  // The test is "greater than", so the list is done on the 301st step. rowsActive stays set, and
  // the rows keep counting until ScoreBonus_Stop.
  if (l.rowsDone == 0 && l.rowFrames > kListFrames) l.rowsDone = 1;
}

void ScoreBonus_Stop() {
  ScoreBonusList& l = BtlState().ScoreBonus;
  l.rowsDone = 1;
  l.rowsActive = 0;
  l.rowFrames = 0;
  l.rowCount = 0;
}

void ScoreBonus_Reset() {
  // Unlike ScoreBonus_Stop, this leaves rowCount and the rows in place.
  ScoreBonusList& l = BtlState().ScoreBonus;
  l.rowsDone = 0;
  l.rowsActive = 0;
  l.rowFrames = 0;
}

int32_t ScoreBonus_SaveState(uint8_t* out) {
  const ScoreBonusList& l = BtlState().ScoreBonus;
  uint8_t* p = out;
  for (int32_t v : {l.rowsActive, l.rowsDone, l.rowFrames, l.rowCount}) {
    PutBe32(p, static_cast<uint32_t>(v));
    p += 4;
  }
  // All ten rows are written whatever rowCount says, which keeps the image at 16 + 10 * 16 = 176
  // bytes.
  for (const ScoreBonusRow& r : l.rows) {
    for (int32_t v : {r.kind, r.value, r.delay, r.timer}) {
      PutBe32(p, static_cast<uint32_t>(v));
      p += 4;
    }
  }
  return static_cast<int32_t>(p - out);
}

int32_t ScoreBonus_CheckState(const uint8_t* in, size_t available) {
  if (available < static_cast<size_t>(kScoreBonusImageSize)) return 0;
  // The row count bounds every walk of the rows.
  const auto count = static_cast<int32_t>(GetBe32(in + 12));
  return count >= 0 && count <= kScoreBonusMaxRows ? kScoreBonusImageSize : 0;
}

int32_t ScoreBonus_LoadState(const uint8_t* in) {
  if (ScoreBonus_CheckState(in, static_cast<size_t>(kScoreBonusImageSize)) == 0) return 0;
  // Filled as a local copy and stored whole at the end; the fields must be read in the order
  // ScoreBonus_SaveState writes them.
  ScoreBonusList l;
  const uint8_t* p = in;
  for (int32_t* v : {&l.rowsActive, &l.rowsDone, &l.rowFrames, &l.rowCount}) {
    *v = static_cast<int32_t>(GetBe32(p));
    p += 4;
  }
  for (ScoreBonusRow& r : l.rows) {
    for (int32_t* v : {&r.kind, &r.value, &r.delay, &r.timer}) {
      *v = static_cast<int32_t>(GetBe32(p));
      p += 4;
    }
  }
  BtlState().ScoreBonus = l;
  return static_cast<int32_t>(p - in);
}

static_assert(kScoreBonusImageSize == 176);

}  // namespace battle

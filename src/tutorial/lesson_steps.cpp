/*
 * Judges a fighter's present state against one lesson step, or against a list of move names.
 * LessonStep_Check picks the test by step kind; the move test goes on to the move-code conditions,
 * which can veto a matching pattern or name. The list helpers share the same name lookup but
 * ignore move codes. Nothing is stored between calls, so a result holds only for the state the
 * fighter and battle have at that moment.
 */
#include "tutorial/lesson_steps.h"

#include <algorithm>

#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"

namespace tutorial {

using battle::CHARA_DATA;

std::vector<std::string> LessonFighter_MoveNames(const CHARA_DATA& fighter) {
  std::vector<std::string> names;
  battle::Chara_GetMoveName(&fighter, &names);
  return names;
}

// All eight words must pass. With a required value of 0x30 and a word of 0x10, kind 1 passes on
// the shared bit while kind 2 fails. A required kind 1 with value 0 can never pass, whereas a
// forbidden value of 0 is skipped.
bool LessonStep_CheckMoveCodes(const CTutorialInfo_SkillItem& step, const CHARA_DATA& fighter) {
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t w = fighter.move.GetMoveCode(i);
    if (step.mvcode_kind[i] == 1 && (w & step.mvcode_value[i]) == 0) return false;
    if (step.mvcode_kind[i] == 2 && w != step.mvcode_value[i]) return false;
    if (step.ng_value[i] != 0) {
      if (step.ng_kind[i] == 1 && (w & step.ng_value[i]) != 0) return false;
      if (step.ng_kind[i] == 2 && w == step.ng_value[i]) return false;
    }
  }
  return true;
}

namespace {

// Patterns and names are alternatives, so one match is enough; a step with neither fails whatever
// its move codes.
bool CheckMove(const CTutorialInfo_SkillItem& step, const CHARA_DATA& fighter) {
  for (int32_t pat : step.pat) {
    if (pat >= 0 && pat == fighter.anim.pattern && LessonStep_CheckMoveCodes(step, fighter)) return true;
  }
  if (step.mvname.empty()) return false;
  const std::vector<std::string> current = LessonFighter_MoveNames(fighter);
  for (const std::string& name : step.mvname) {
    for (const std::string& now : current) {
      if (name == now && LessonStep_CheckMoveCodes(step, fighter)) return true;
    }
  }
  return false;
}

bool CheckGauge(const battle::BattleState& battle, const CTutorialInfo_SkillItem& step, const CHARA_DATA& fighter) {
  const int32_t side = fighter.side & 1;
  int32_t v = 0;
  const battle::CBtlGrvGauge* grv = nullptr;
  switch (step.gaugetype) {
    case 1:
      v = fighter.sp_gauge.value;
      break;
    case 10:
    case 11:
      grv = &battle.GrvGaugeState.gauge[step.gaugetype == 10 ? side : 1 - side];
      v = grv->cells;
      break;
    case 20:
    case 21: {
      const battle::ComboRecord& combo = battle.BtlComboDisp[side].record;
      // Without a running combo the value stays 0, so an "at most" check passes then.
      if (combo.running != 0) v = step.gaugetype == 20 ? combo.hits : combo.damage[2];
      break;
    }
    default:
      return false;
  }
  switch (step.checktype) {
    case 0:
      return v >= step.checkvalue;
    case 1:
      return v <= step.checkvalue;
    // Types 255 and 256 ignore checkvalue and fail for gauges other than 10 and 11, which leave
    // grv null.
    case 255:
      return grv != nullptr && grv->break_state != 0;
    case 256:
      return grv != nullptr && grv->judge_result == 1;
    default:
      return false;
  }
}

}  // namespace

bool LessonStep_Check(const battle::BattleState& battle, const CTutorialInfo_SkillItem& step,
                      const CHARA_DATA& fighter) {
  if (!step.exists) return false;
  switch (step.kind) {
    case kStepMove:
      return CheckMove(step, fighter);
    case kStepMoveFlag:
      return std::any_of(step.mvflag.begin(), step.mvflag.end(),
                         [&](int32_t flag) { return flag != 0 && flag == fighter.tuto_mv_flag; });
    case kStepGauge:
      return CheckGauge(battle, step, fighter);
    case kStepMemberSwitch:
      return true;
    default:
      return false;
  }
}

bool LessonMoveList_AnyMatches(const CHARA_DATA& fighter, const std::vector<std::string>& list) {
  if (list.empty()) return false;
  for (const std::string& now : LessonFighter_MoveNames(fighter)) {
    if (std::find(list.begin(), list.end(), now) != list.end()) return true;
  }
  return false;
}

// An empty list makes both this and LessonMoveList_AnyMatches false, so they are not plain
// opposites.
bool LessonMoveList_NoneMatches(const CHARA_DATA& fighter, const std::vector<std::string>& list) {
  return !list.empty() && !LessonMoveList_AnyMatches(fighter, list);
}

// Only the first entry counts; LessonMoveList_AnyMatches compares "@" as an ordinary name.
bool LessonMoveList_IsAny(const std::vector<std::string>& list) { return !list.empty() && list[0] == "@"; }

}  // namespace tutorial

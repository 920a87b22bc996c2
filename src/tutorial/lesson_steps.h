// src/tutorial (namespace tutorial): the tests a lesson's steps apply to a
// fighter: a move check (its move names or animation patterns, with the
// move-code words the move scripts set), a move-flag check (the tutorial
// move flag the scripts set), a gauge check (the SP gauge, either side's
// GRV blocks, the own side's combo hits or damage) and a member switch,
// which always passes. A space never passes. Game thread (the battle's
// frame).
#pragma once

#include <string>
#include <vector>

#include "tutorial/lesson_set.h"

namespace battle {
struct BattleState;
struct CHARA_DATA;
}

namespace tutorial {

// The fighter's current move names: its move's name first, then the
// further names it reports.
std::vector<std::string> LessonFighter_MoveNames(const battle::CHARA_DATA& fighter);

// Whether the fighter's move-code words meet the step's required and
// forbidden conditions.
bool LessonStep_CheckMoveCodes(const CTutorialInfo_SkillItem& step, const battle::CHARA_DATA& fighter);
// The step's test against the fighter of `battle` (false for an entry that
// is no step).
bool LessonStep_Check(const battle::BattleState& battle, const CTutorialInfo_SkillItem& step,
                      const battle::CHARA_DATA& fighter);

// Move-name lists of the failure checks: whether any current name of the
// fighter is in the list; whether none is (false for an empty list); and
// whether the list means any move (its first entry is "@").
bool LessonMoveList_AnyMatches(const battle::CHARA_DATA& fighter, const std::vector<std::string>& list);
bool LessonMoveList_NoneMatches(const battle::CHARA_DATA& fighter, const std::vector<std::string>& list);
bool LessonMoveList_IsAny(const std::vector<std::string>& list);

}  // namespace tutorial

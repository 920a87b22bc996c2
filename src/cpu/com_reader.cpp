// The decision step: a skill is a list of moves, each pressing a stick and
// buttons (or entering a command) for a wait or until one of its condition
// flags fires; skills are drawn by a weighted lottery among those whose
// check function answers a positive weight. The CPU level (0 easiest to 4
// hardest) and the single-player stage scale waits and chances through the
// fixed tables below.
#include <algorithm>
#include <climits>

#include "battle/battle_state.h"
#include "battle/objects/script_call.h"
#include "cpu/btl_com.h"
#include "cpu/com_tables.h"

using namespace core;
using namespace battle;

namespace cpu {

namespace {

// A range of 0 or less gives 0 and takes nothing from the generator. The order and number of draws
// are part of the battle's outcome, so moving or adding one changes all that follow.
int32_t Draw(int32_t n) { return n > 0 ? MasterRandDraw(n) : 0; }

// Training's own draws come from indexed generator 1, which is not in the
// battle state: the dummy's settings are the player's, not the battle's.
int32_t TrainingDraw(int32_t n) { return n > 0 ? RandDraw(1, n) : 0; }

// A recovery setting: 4 any direction, 5 now and then (half the time none).
int32_t ResolveRecovery(int32_t setting) {
  // 4 gives 1 to 3 evenly; 5 gives 0 in three cases of six and each of 1 to 3 in one. Other
  // settings are the choice itself.
  if (setting == 4) return 1 + TrainingDraw(3);
  if (setting == 5) {
    static constexpr int32_t kSometimes[6] = {0, 0, 0, 1, 2, 3};
    return kSometimes[TrainingDraw(6)];
  }
  return setting;
}

// The recovery draw, the overrides and the guard filter all ask this, so that they agree on which
// dummies keep the CPU's own choices.
bool DummyLeavesItToTheCpu(int32_t status) { return status >= 3 && status <= 5; }

constexpr int32_t kThrowEscapeButtons = 9;  // A and D
constexpr int32_t kButtonA = 1;

// Guards each index into a level table; a level outside the range takes the caller's fallback or
// leaves the value unscaled.
bool LevelInRange(int32_t level) { return level >= 0 && level <= 4; }

// The script's own calls, limited like every engine call into a script.
void CallWithReader(CBtlComDat_Reader* reader, const SqFunction& fn) {
  // The BCom functions find their reader through this guard; without it the script would act on no
  // reader, or on an outer one.
  CComStatusStack_Auto push(fn.vm, reader);
  battle::RunningScriptBudget budget(fn.vm);
  SqFunction_Call(const_cast<SqFunction*>(&fn));
}

int32_t CallIntWithReader(CBtlComDat_Reader* reader, const SqFunction& fn) {
  CComStatusStack_Auto push(fn.vm, reader);
  battle::RunningScriptBudget budget(fn.vm);
  return SqFunction_CallInt(const_cast<SqFunction*>(&fn));
}

}  // namespace

// The percentage chance that a skill goes on to its next move. With a stage set the result is at
// least 60, even where the level alone gives less; a negative stage means none, and the level's
// figure stands.
int32_t ComChainChance(int32_t level, int32_t stage) {
  int32_t chance = LevelInRange(level) ? kChainChanceByLevel[level] : 100;
  if (stage >= 0) {
    chance -= stage < 10 ? kChainStagePenalty[stage] : kChainStagePenaltyLate;
    chance = std::max(chance, 60);
  }
  return chance;
}

// Null for any index that does not fit the loaded set, which Think takes as the sign to go back to
// skill 0.
const CBtlComDat_Move* CBtlComDat_Reader::MoveAt(int32_t skill, int32_t move) const {
  if (skillSet == nullptr || skill < 0 || static_cast<size_t>(skill) >= skillSet->skills.size()) return nullptr;
  const CBtlComDat_Skill* s = skillSet->skills[static_cast<size_t>(skill)].get();
  if (s == nullptr || move < 0 || static_cast<size_t>(move) >= s->moves.size()) return nullptr;
  return s->moves[static_cast<size_t>(move)].get();
}

const CBtlComDat_Skill* CBtlComDat_Reader::GetCurrentSkill() const {
  if (skillSet == nullptr || skillIndex < 0 || static_cast<size_t>(skillIndex) >= skillSet->skills.size())
    return nullptr;
  return skillSet->skills[static_cast<size_t>(skillIndex)].get();
}

int32_t CBtlComDat_Reader::GetSkillCount() const {
  return skillSet != nullptr ? static_cast<int32_t>(skillSet->skills.size()) : 0;
}

// Searches the current skill alone; of two moves with the same tag the first is found.
int32_t CBtlComDat_Reader::FindMoveByTag(const char* tag) const {
  const CBtlComDat_Skill* s = GetCurrentSkill();
  if (active == 0 || s == nullptr || tag == nullptr) return -1;
  for (size_t i = 0; i < s->moves.size(); ++i) {
    if (s->moves[i] != nullptr && s->moves[i]->tag == tag) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CBtlComDat_Reader::FindSkillByTag(const char* tag) const {
  if (active == 0 || skillSet == nullptr || tag == nullptr) return -1;
  for (size_t i = 0; i < skillSet->skills.size(); ++i) {
    const CBtlComDat_Skill* s = skillSet->skills[i].get();
    // Untagged skills are passed over, so an empty name gives -1 here.
    if (s != nullptr && !s->tag.empty() && s->tag == tag) return static_cast<int32_t>(i);
  }
  return -1;
}

// The set is borrowed, not owned, and must outlive its use here. Reset runs while no set is bound,
// then the position and outputs are put to rest again.
void CBtlComDat_Reader::SetSkillSet(const CBtlComDat_SkillSet* set) {
  skillStatus.reset();
  skillSet = nullptr;
  active = 0;
  Reset();
  skillSet = set;
  skillIndex = moveIndex = nextMove = moveWait = skillTime = moveTime = stickOut = buttonOut = recoveryWindow = 0;
  commandOut = -1;
  if (set == nullptr || set->skills.empty()) return;
  skillStatus = std::make_unique<CBtlComDat_SkillStatus>();
  // One entry per skill, null ones included, keeps entry i standing for skill i; the lottery and
  // the lot waits index by it.
  for (size_t i = 0; i < set->skills.size(); ++i)
    skillStatus->entries.push_back(SkillLotState{static_cast<int32_t>(i), 0, 0, set->skills[i].get()});
  active = 1;
}

// Keeps the bound set and the active flag. The ones left in skillEnd, guardRoll and recoveryReroll
// make the next step draw a skill, a guard decision and the recovery choices anew.
void CBtlComDat_Reader::Reset() {
  status.Clear();
  level = 4;
  noAdjust = 0;
  stageIndex = -1;
  skillTime = moveTime = skillIndex = moveIndex = moveWait = stickOut = buttonOut = nextMove = 0;
  commandOut = -1;
  nextSkill = -1;
  skillEnd = 1;
  guardRoll = 1;
  guardMissCount = guardDecision = 0;
  recoveryReroll = 1;
  airRecoveryChoice = airRecoveryDelay = downRecoveryChoice = groundRecoveryChoice = quickRecoveryChoice =
      quickRecoveryDelay = 0;
  afterStunState = afterStunFrames = afterGuardState = afterGuardFrames = grabbedFrames = throwEscapeDelay = 0;
  reversalCode = recoveryWindow = 0;
  if (skillStatus != nullptr) {
    for (SkillLotState& e : skillStatus->entries) e.weight = e.lotWaitLeft = 0;
  }
}

// Sets the number of steps the skill stays out of the lottery. A lotwait of 60 with a level
// percentage of 150 and a stage percentage of 50 becomes 90, then 45. With noAdjust set there is
// no wait at all, rather than an unscaled one.
void CBtlComDat_Reader::StartLotWait(int32_t index) {
  if (skillStatus == nullptr || index < 0 || static_cast<size_t>(index) >= skillStatus->entries.size()) return;
  SkillLotState& e = skillStatus->entries[static_cast<size_t>(index)];
  int32_t w = e.skill != nullptr ? e.skill->lotwait : 0;
  if (w <= 0 || noAdjust != 0) {
    w = 0;
  } else {
    if (LevelInRange(level)) w = std::max(0, static_cast<int32_t>(int64_t{w} * kLotWaitPercentByLevel[level] / 100));
    // Stages from 10 on have no entry of their own here and keep the level's wait.
    if (stageIndex >= 0 && stageIndex < 10) w = static_cast<int32_t>(int64_t{w} * kLotWaitPercentByStage[stageIndex] / 100);
  }
  e.lotWaitLeft = w;
}

// Tests a drawn skill against its percentage chance to fail. A failure also starts the skill's lot
// wait, so that a skill with a wait is not tried again at once.
bool CBtlComDat_Reader::PassesFailCheck(int32_t index) {
  if (skillStatus == nullptr || index < 0 || static_cast<size_t>(index) >= skillStatus->entries.size()) return false;
  const CBtlComDat_Skill* skill = skillStatus->entries[static_cast<size_t>(index)].skill;
  if (skill == nullptr) {
    StartLotWait(index);
    return false;
  }
  int32_t a = skill->lotfailedavg;
  if (noAdjust == 0) {
    if (LevelInRange(level)) a += kFailBonusByLevel[level];
    if (stageIndex >= 0) {
      a += stageIndex < 10 ? kFailStageBonus[stageIndex] : kFailStageBonusLate;
    } else {
      // Outside the stages a skill with no chance to fail passes without a draw; others get an
      // eighth off, so 40 becomes 35.
      if (a <= 0) return true;
      a -= a >> 3;
    }
  }
  // The draw is 0 to 99, so a figure of 100 or more fails each time, and one of 0 or less passes
  // without using a draw.
  if (a > 0 && Draw(100) < a) {
    StartLotWait(index);
    return false;
  }
  return true;
}

// Mode 0 picks a successor for a finished skill and falls back to skill 0; mode 1 looks for a
// skill that may break into the running one and gives -1 when there is none.
int32_t CBtlComDat_Reader::DrawSkill(int32_t mode) {
  if (active == 0 || skillStatus == nullptr) return 0;
  if (mode == 1) {
    const CBtlComDat_Skill* current = GetCurrentSkill();
    if (current != nullptr && (current->flags & kSkillNoInterrupt) != 0) return -1;
  }
  std::vector<int32_t> candidates;
  int64_t sum = 0;
  for (SkillLotState& e : skillStatus->entries) {
    const CBtlComDat_Skill* s = e.skill;
    if (s == nullptr || (mode == 1 && (s->flags & kSkillInterrupt) == 0) || e.lotWaitLeft > 0 ||
        SqFunction_IsNull(s->checkfunc))
      continue;
    // Each skill still in the running has its check function called in list order, which makes any
    // draws inside those functions part of the fixed order.
    const int32_t w = CallIntWithReader(this, s->checkfunc);
    if (w <= 0) continue;
    e.weight = w;
    candidates.push_back(e.skillIndex);
    sum += w;
  }
  if (candidates.empty()) return mode == 1 ? -1 : 0;
  // Weights are the scripts' numbers: a sum past the draw's range is drawn
  // over the range rather than wrapping.
  int64_t r = Draw(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)));
  // Walks the weights until the draw falls inside one. With weights 30, 50 and 20 and a draw of
  // 65, the first leaves 35, and 50 is above 35, so the second is chosen.
  for (int32_t index : candidates) {
    const int32_t w = skillStatus->entries[static_cast<size_t>(index)].weight;
    if (w > r) return index;
    r -= w;
  }
  return candidates.back();
}

void CBtlComDat_Reader::ClearSkillState(bool clearWindow) {
  hitBits = nextMove = moveIndex = skillIndex = moveWait = buttonOut = stickOut = skillTime = moveTime = 0;
  commandOut = -1;
  if (clearWindow) recoveryWindow = 0;
}

// Settles the requests of the previous step. A requested skill comes first, then a draw if the
// skill ended, then a possible interruption; a move request counts only when no skill came of
// these.
int32_t CBtlComDat_Reader::AdvanceStep() {
  if (nextSkill < 0) {
    if (skillEnd != 0) {
      nextSkill = DrawSkill(0);
    } else {
      const int32_t c = DrawSkill(1);
      // An interrupting skill is tested here and again at the change below, so with an adjusted
      // failure figure of 50 it gets through about one time in four.
      if (c >= 0 && PassesFailCheck(c)) nextSkill = c;
    }
  }
  if (nextSkill < 0) {
    if (nextMove < 0) return 0;
    const bool loadedOnce = owner_ != nullptr && owner_->loadedOnce != 0;
    if (loadedOnce && noAdjust == 0) {
      const int32_t chance = ComChainChance(level, stageIndex);
      // The huge index lies past the end of any move list, so a failed chain takes the same way
      // out as a finished skill. With a chance of 80, draws of 80 to 99 break the chain.
      if (chance <= 0 || (chance < 100 && Draw(100) >= chance)) nextMove = 999999;
    }
    const CBtlComDat_Skill* skill = GetCurrentSkill();
    // Going past the last move, such as to move 3 of a skill with three, returns to move 0 of
    // skill 0. The lottery is not asked in this step.
    if (skill != nullptr && static_cast<size_t>(nextMove) >= skill->moves.size()) {
      ClearSkillState(true);
      return 2;
    }
    moveIndex = nextMove;
    return 1;
  }
  // The wait is put on the skill being left, so it counts from the skill's end. It must come
  // before the clearing below, which sets skillIndex to 0.
  StartLotWait(skillIndex);
  const int32_t chosen = nextSkill;
  // The recovery window survives just one kind of change, from another skill back to skill 0.
  ClearSkillState(!(chosen == 0 && skillIndex != 0));
  // The position is already skill 0 here, so a failed check leaves the fighter idle, and 2 is
  // still returned so that the idle move begins properly.
  if (PassesFailCheck(chosen)) skillIndex = chosen;
  return 2;
}

void CBtlComDat_Reader::BeginMove(const CBtlComDat_Move& m) {
  // Contacts count per move: a hit made by the previous move must not fire this move's hit flags.
  hitBits = 0;
  moveTime = 0;
  int32_t spread = 0;
  // With noAdjust set, even skill 0 uses the waits in its file.
  if (skillIndex != 0 || noAdjust != 0) {
    moveWait = m.waitBase;
    spread = m.waitSpread;
  } else if (LevelInRange(level)) {
    // Skill 0 is the idle skill: its moves wait by the level, whatever the
    // file says, so that an easy CPU dawdles between skills.
    moveWait = kIdleWaitBaseByLevel[level];
    spread = kIdleWaitSpreadByLevel[level];
  } else {
    moveWait = 10;
    spread = 30;
  }
  // The fallback of 10 and 30 gives waits of 10 to 39.
  if (spread > 0) moveWait += Draw(spread);
  if (m.stick != kComKeepOutput) stickOut = m.stick;
  if (m.button != kComKeepOutput) buttonOut = m.button;
  commandOut = m.sp_skill;
}

// Decides at the end of a step what the next AdvanceStep will do, leaving its answer in nextMove,
// nextSkill and skillEnd. These are cleared first so that the pending test sees just what the
// update function asked for.
void CBtlComDat_Reader::CheckMoveConditions(const CBtlComDat_Move* m, const ComFighterView& view) {
  nextMove = -1;
  nextSkill = -1;
  skillEnd = 0;
  const CBtlComDat_Skill* skill = GetCurrentSkill();
  if (skill != nullptr && !SqFunction_IsNull(skill->updatefunc)) {
    CallWithReader(this, skill->updatefunc);
    // A request from the script wins, and the move's own wait and flags are not looked at in this
    // step.
    if (IsChangePending()) return;
  }
  if (m == nullptr) return;
  const uint32_t f = static_cast<uint32_t>(m->flags);
  int32_t result = 0;
  // moveTime is 0 on the first frame, so a wait of 3 keeps the move for four frames. Compared as
  // unsigned, a negative wait becomes a huge one, and the move then lasts until a flag or script
  // ends it.
  if (static_cast<uint32_t>(moveTime) >= static_cast<uint32_t>(moveWait)) {
    result = (f & cmf::MoveEnd) != 0 ? 2 : 1;
  } else {
    const bool air = (status.posBits & 2) != 0;
    const bool ground = (status.posBits & 5) != 0;
    const bool moveable = (status.stateBits & 1) != 0;
    const bool enemy_air = (status.enemyPosBits & 2) != 0;
    const bool enemy_ground = (status.enemyPosBits & 5) != 0;
    // Each test that holds overwrites the result of those before it, so the order below is the
    // priority: with both HitNext and HitEnd set, a hit ends the skill. Reordering the tests
    // changes how AI files play.
    auto test = [&](uint32_t flag, bool holds, int32_t value) {
      if ((f & flag) != 0 && holds) result = value;
    };
    test(cmf::AirNext, air, 1);
    test(cmf::GroundNext, ground, 1);
    test(cmf::MoveableNext, moveable, 1);
    test(cmf::MovedisableNext, !moveable, 1);
    test(cmf::EnemyAirNext, enemy_air, 1);
    test(cmf::EnemyGroundNext, enemy_ground, 1);
    test(cmf::NoHitstopNext, !view.in_hit_stop, 1);
    test(cmf::AirEnd, air, 2);
    test(cmf::GroundEnd, ground, 2);
    test(cmf::MoveableEnd, moveable, 2);
    test(cmf::MovedisableEnd, !moveable, 2);
    test(cmf::EnemyAirEnd, enemy_air, 2);
    test(cmf::EnemyGroundEnd, enemy_ground, 2);
    test(cmf::HitObjNext, (hitBits & 0x30) != 0, 1);
    test(cmf::DamageObjNext, (hitBits & 0x20) != 0, 1);
    test(cmf::DamageNext, (hitBits & 2) != 0, 1);
    test(cmf::GuardNext, (hitBits & 1) != 0, 1);
    test(cmf::HitNext, (hitBits & 3) != 0, 1);
    test(cmf::DamageEnd, (hitBits & 2) != 0, 2);
    test(cmf::GuardEnd, (hitBits & 1) != 0, 2);
    test(cmf::HitEnd, (hitBits & 3) != 0, 2);
    test(cmf::EnemyBoundNext, (status.enemyStateBits & 6) != 0, 1);
    // The cancel tests come last and so have the final say, the special one over the normal one;
    // for each, End outranks Next.
    const int32_t nk = (f & cmf::NmCancelEnd) != 0 ? 2 : (f & cmf::NmCancelNext) != 0 ? 1 : 0;
    if (nk != 0 && view.cancel_normal != 0) result = nk;
    const int32_t sk = (f & cmf::SpCancelEnd) != 0 ? 2 : (f & cmf::SpCancelNext) != 0 ? 1 : 0;
    if (sk != 0 && view.cancel_special != 0) result = sk;
  }
  // Turns a step to the next move into the end of the skill when the fighter's own attack touched
  // nothing. Contact by its objects alone does not count, as the mask is 3.
  if (result == 1 && (f & cmf::ThroughEnd) != 0 && (hitBits & 3) == 0) result = 2;
  if (result == 1) {
    // This may point past the last move; AdvanceStep handles that.
    nextMove = moveIndex + 1;
  } else if (result == 2) {
    skillEnd = 1;
    nextMove = 0;
  }
}

int32_t CBtlComDat_Reader::Think(const CHARA_DATA* f, const ComFighterView& view) {
  if (active == 0 || view.round_start) return 0;
  // A position that fits no move is set to move 0 of skill 0 and tried again. If that does not
  // exist either, the passes run out and the rest of the step still runs.
  for (int32_t pass = 0; pass < kPositionPasses; ++pass) {
    if (MoveAt(skillIndex, moveIndex) == nullptr) {
      hitBits = nextMove = moveIndex = skillIndex = moveWait = stickOut = buttonOut = skillTime = moveTime =
          recoveryWindow = 0;
      commandOut = -1;
      continue;
    }
    const int32_t r = AdvanceStep();
    // The refresh comes after the lottery, so check functions see the status of the previous step,
    // while the update function and the move flags below see the current one.
    UpdateSituation(f);
    // Looked up again because AdvanceStep may have changed the position.
    const CBtlComDat_Move* m = MoveAt(skillIndex, moveIndex);
    if (r == 1) {
      if (m != nullptr) BeginMove(*m);
    } else if (r == 2) {
      if (GetCurrentSkill() != nullptr) {
        skillTime = moveTime = moveIndex = 0;
        m = MoveAt(skillIndex, 0);
        if (m != nullptr) BeginMove(*m);
      }
    } else if (m != nullptr) {
      // A move's inputs are pressed on its first frame only, unless it holds them.
      const uint32_t flags = static_cast<uint32_t>(m->flags);
      // A move that kept an earlier stick or button does not release it here either. A command is
      // dropped after one frame whatever the flags say.
      if ((flags & cmf::StickHold) == 0 && m->stick != kComKeepOutput) stickOut = 0;
      if ((flags & cmf::ButtonHold) == 0 && m->button != kComKeepOutput) buttonOut = 0;
      commandOut = -1;
    }
    if (m != nullptr) CheckMoveConditions(m, view);
    break;
  }
  // Waits count down in the step that starts them too, so a wait of 1 is over by the next lottery.
  if (skillStatus != nullptr) {
    for (SkillLotState& e : skillStatus->entries) {
      if (e.lotWaitLeft > 0) --e.lotWaitLeft;
    }
  }
  // The rolls run just when asked for, by a reset or an attack that arrived, so a guard decision
  // holds between attacks.
  if (guardRoll != 0) GuardRoll();
  if (recoveryReroll != 0) RecoveryReroll(view);
  if (recoveryWindow != 0) {
    // Brings a delay to its resting value: 3 goes to 2, then stays at 1, and -2 goes to -1, then
    // stays at 0. A quick get-up is pressed at 1, and 0 makes QuickRecovery draw again.
    auto toward = [](int32_t& delay) {
      if (delay > 1) --delay;
      else if (delay < 0) ++delay;
    };
    if (airRecoveryChoice != 0) toward(airRecoveryDelay);
    if (quickRecoveryChoice != 0) toward(quickRecoveryDelay);
  }
  // Order matters from here: the overrides replace the skill's outputs, training reads the count
  // GrabCounter keeps, and the quick get-up comes last so that its press is not wiped.
  GrabCounter(view);
  if (DummySettings()[dummy::kEnabled] != 0 && owner_ != nullptr && owner_->loadedOnce != 0)
    TrainingOverrides(view);
  if (view.tutorial) LessonOverrides(view);
  QuickRecovery(view);
  // Counted last, so that scripts and flags see 0 on the first frame of a skill or move.
  ++skillTime;
  ++moveTime;
  return 1;
}

void CBtlComDat_Reader::GuardRoll() {
  // Drawn before the guard chance is looked at, so a set that does not guard uses up one draw as
  // well.
  const int32_t x = Draw(100);
  int32_t g = skillSet != nullptr ? skillSet->guardavg : 0;
  if (g <= 0) {
    guardDecision = 0;
    guardMissCount = 0;
  } else {
    // A guardavg of 100 or more skips the scaling and guards each time. Below that, a figure of 30
    // after level and stage, a hit just taken and 5 misses in a row give 30 + 10 + 5, so draws
    // under 45 guard.
    if (g < 100 && noAdjust == 0) {
      if (LevelInRange(level)) g = std::max(0, static_cast<int32_t>(int64_t{g} * kGuardPercentByLevel[level] / 100));
      if (stageIndex >= 0) g += stageIndex < 10 ? kGuardStageBonus[stageIndex] : kGuardStageBonusLate;
      if (guardRoll == 2 && g < 100) g += g / 3;
      g += guardMissCount;
      g = std::max(g, 0);
    }
    guardDecision = 0;
    if (x < g) {
      guardDecision = 1;
      guardMissCount = 0;
    } else {
      ++guardMissCount;
    }
  }
  // Cleared at the end, since the bonus after a hit reads it above.
  guardRoll = 0;
}

void CBtlComDat_Reader::RecoveryReroll(const ComFighterView& view) {
  const int32_t odds = LevelInRange(level) ? kRecoveryOddsByLevel[level] : 100;
  int32_t d[4];
  // All four draws are made before any choice, whatever the odds; each successful choice with
  // several forms then takes one more. At odds of 60 a quick get-up comes up for draws under 30.
  for (int32_t& v : d) v = Draw(100);
  airRecoveryChoice = d[0] < odds ? 1 + Draw(3) : 0;
  airRecoveryDelay = 0;
  downRecoveryChoice = d[1] < odds ? 1 : 0;
  groundRecoveryChoice = d[2] < odds ? 1 + Draw(3) : 0;
  quickRecoveryChoice = d[3] < odds / 2 ? 1 + Draw(2) : 0;
  const int32_t* settings = DummySettings();
  if (settings[dummy::kEnabled] != 0 && !DummyLeavesItToTheCpu(settings[dummy::kStatus])) {
    // One answer serves both choices, so they cannot differ for a dummy.
    downRecoveryChoice = groundRecoveryChoice = ResolveRecovery(settings[dummy::kDownRecovery]);
    quickRecoveryChoice = ResolveRecovery(owner_ != nullptr ? owner_->quickRecoverySetting : 0);
    airRecoveryChoice = ResolveRecovery(settings[dummy::kAirRecovery]);
    // The delay takes a draw of its own, as the choice's.
    const int32_t air = ResolveRecovery(settings[dummy::kAirRecovery]);
    airRecoveryDelay = air >= 1 && air <= 3 ? 1 : 0;
    // The now-and-then setting replaces the delay just worked out with one from 0 down to -15.
    if (settings[dummy::kAirRecovery] == 5) airRecoveryDelay = -TrainingDraw(16);
  }
  // Comes after training and so overrides it. Without a lesson entry all settings count as 0,
  // which means no recovery.
  if (view.tutorial) {
    const ComLessonOrders& e = view.lesson;
    const int32_t a = e.entry ? e.recover_air : 0;
    const int32_t q = e.entry ? e.recover_ground : 0;
    const int32_t dn = e.entry ? e.recover_emergency : 0;
    downRecoveryChoice = groundRecoveryChoice = ResolveRecovery(dn);
    quickRecoveryChoice = ResolveRecovery(q);
    airRecoveryChoice = ResolveRecovery(a);
    const int32_t air = ResolveRecovery(a);
    airRecoveryDelay = air >= 1 && air <= 3 ? 1 : 0;
  }
  recoveryReroll = 0;
}

// A reader without an owner gets a table of zeros, so callers may index the result without a null
// test.
const int32_t* CBtlComDat_Reader::DummySettings() const {
  static constexpr int32_t kNone[12] = {};
  return owner_ != nullptr ? owner_->dummySettings : kNone;
}

void CBtlComDat_Reader::GrabCounter(const ComFighterView& view) {
  if (!view.held_in_throw) {
    grabbedFrames = throwEscapeDelay = 0;
    return;
  }
  ++grabbedFrames;
  // A delay of 5 set on the first held frame counts 4, 3, 2 and presses on reaching 1, the fifth
  // frame. A delay set to 1 is pressed by TrainingOverrides in the same step.
  if (throwEscapeDelay != 0 && --throwEscapeDelay == 1) buttonOut |= kThrowEscapeButtons;
}

void CBtlComDat_Reader::TrainingOverrides(const ComFighterView& view) {
  const int32_t* settings = DummySettings();
  // How long since the last hit or guard: some guard settings wait for it.
  if (view.moveable || !view.in_stun) {
    ++afterStunFrames;
  } else {
    afterStunFrames = 0;
  }
  if (view.in_stun) {
    afterStunState = 1;
    afterGuardState = view.in_guard_stun ? 1 : 0;
    afterGuardFrames = 0;
  } else {
    ++afterGuardFrames;
    // State 1 is being in stun and 2 the time after it, which lasts until the count passes 60. The
    // guard states below work the same way, with their own count.
    if (afterStunState == 1) {
      afterStunState = 2;
      afterStunFrames = 0;
    } else if (afterStunState == 2 && afterStunFrames > 60) {
      afterStunState = 0;
    }
    if (afterGuardState == 1) {
      afterGuardState = 2;
      afterGuardFrames = 0;
    } else if (afterGuardState == 2 && afterGuardFrames > 60) {
      afterGuardState = 0;
    }
  }
  const int32_t status = settings[dummy::kStatus];
  // These stances discard whatever the skill pressed and its guard decision; the defense setting
  // below may turn guarding on again.
  if (status >= 0 && status <= 2) {
    static constexpr int32_t kStanceStick[3] = {0, 8, 2};  // stand, jump, crouch
    commandOut = -1;
    stickOut = kStanceStick[status];
    buttonOut = 0;
    guardDecision = 0;
  }
  if (!DummyLeavesItToTheCpu(status)) {
    const int32_t defense = settings[dummy::kDefense];
    if (defense == 1 || defense == 2) guardDecision = defense;
    if (guardDecision != 0) {
      const int32_t type = settings[dummy::kDefenseType];
      // Type 1 guards just in the window after stun; type 3 stops guarding in the window after
      // guard stun.
      if (type == 1 && afterStunState != 2) guardDecision = 0;
      if (type == 3 && afterGuardState == 2) guardDecision = 0;
    }
  }
  const int32_t escape = settings[dummy::kThrowRecovery];
  // Decided on the first held frame alone, so one throw gets one draw. Setting 3 gives a delay of
  // 1 to 14, and setting 4 does so half the time.
  if (grabbedFrames == 1) {
    switch (escape) {
      case 1:
        throwEscapeDelay = 1;
        break;
      case 2:
        throwEscapeDelay = TrainingDraw(100) < settings[dummy::kThrowEscapePercent] ? 1 : 0;
        break;
      case 3:
        throwEscapeDelay = 1 + TrainingDraw(14);
        break;
      case 4:
        throwEscapeDelay = TrainingDraw(2) == 1 ? 1 + TrainingDraw(14) : 0;
        break;
      default:
        throwEscapeDelay = 0;
        break;
    }
  }
  // The stance above may have cleared the press GrabCounter made in this step, so it is put in
  // again.
  if (throwEscapeDelay == 1) {
    if (escape == 0) {
      buttonOut &= ~kThrowEscapeButtons;
    } else {
      buttonOut |= kThrowEscapeButtons;
    }
  }
}

bool TrainingDummy_FilterGuard(const int32_t settings[12], const ComFighterView& view, int32_t posKind,
                               uint32_t attackBits, uint32_t extraBits, int32_t height) {
  const int32_t status = settings[dummy::kStatus];
  if (settings[dummy::kEnabled] == 0 || DummyLeavesItToTheCpu(status)) return true;
  // The attack must carry the bit of the dummy's posture: a crouching dummy without the shield has
  // mask 0x4, so attack bits of 0x1 alone are not guarded.
  if (settings[dummy::kDefense] == 2) {
    int32_t kind = posKind;
    // A dummy that is free to act is judged by its set stance, not by the posture it is in at this
    // moment.
    if (view.moveable && status == 0) kind = 0;
    if (view.moveable && status == 2) kind = 2;
    static constexpr uint32_t kMask[3] = {0x1, 0x2, 0x4};
    static constexpr uint32_t kShieldMask[3] = {0x11, 0x22, 0x44};
    if (kind >= 0 && kind <= 2) {
      const bool shield = settings[dummy::kGuardShield] != 0 && !view.in_stun;
      const uint32_t mask = shield ? kShieldMask[kind] : kMask[kind];
      if (((attackBits | extraBits) & mask) == 0) return false;
    }
  }
  if (settings[dummy::kDefenseType] == 2) {
    const int32_t p = 100 - settings[dummy::kGuardSwitchFail];
    int32_t d = 0;
    if (view.moveable) {
      d = 100;
    } else if (view.in_guard_stun && ((posKind == 0 && height == 2) || (posKind == 2 && height == 1))) {
      // Switching between high and low guard while guarding.
      d = 66;
    }
    // With a setting of 40, p is 60: a free dummy drops the guard on draws under 60, one switching
    // height in guard stun on draws under 39 (60 * 66 / 100). Where the result would be below 1
    // percent nothing is drawn.
    if (p * d >= 100 && TrainingDraw(100) < p * d / 100) return false;
  }
  return true;
}

bool LessonDummy_CheckGuard(const ComLessonOrders& lesson, const ComFighterView& view, uint32_t attackBits,
                            uint32_t extraBits) {
  // A guard already under way is kept, so the even chance below applies to attacks that find the
  // dummy outside guard stun.
  if (lesson.enemyguard == 3 && view.in_guard_stun) return true;
  if (!lesson.entry) return true;
  const uint32_t bits = attackBits | extraBits;
  if (lesson.enemyguard == 2) {
    switch (lesson.enemytype) {
      case 0: return (bits & 1) != 0;
      case 1: return (bits & 2) != 0;
      case 2: return (bits & 4) != 0;
      default: return true;
    }
  }
  if (lesson.enemyguard == 3) return Draw(2) != 0;
  return true;
}

bool ApplyEnemyType(int32_t enemytype, int32_t enemyguard, ComDummyWords* words, int32_t* level) {
  if ((enemytype >= 11 && enemytype <= 15) || enemytype == 19) {
    // 11 to 15 become levels 0 to 4, and 19 gives 4 as well.
    if (level != nullptr) *level = enemytype == 19 ? 4 : enemytype - 11;
    return false;
  }
  // 255 keeps the words as they were; a nonzero guard order can then add guarding, but a zero one
  // does not remove it.
  if (enemytype != 255) {
    *words = ComDummyWords{};
    if (enemytype == 1) words->stick = 8;
    if (enemytype == 2) words->stick = 2;
  }
  if (enemyguard != 0) words->guard = 1;
  return true;
}

void CBtlComDat_Reader::LessonOverrides(const ComFighterView& view) {
  if (view.lesson_words == nullptr) return;
  ComDummyWords& words = *view.lesson_words;
  // When the stance names a CPU level the skill's own outputs stand. Without a lesson entry the
  // words are taken as they are.
  if (view.lesson.entry && !ApplyEnemyType(view.lesson.enemytype, view.lesson.enemyguard, &words, view.lesson_level))
    return;
  commandOut = words.command;
  stickOut = words.stick;
  buttonOut = words.buttons;
  guardDecision = words.guard;
}

void CBtlComDat_Reader::QuickRecovery(const ComFighterView& view) {
  if (!view.quick_recovery_chance || quickRecoveryChoice == 0) return;
  if (quickRecoveryDelay == 0) {
    if (quickRecoveryChoice == 1 || quickRecoveryChoice == 2) {
      quickRecoveryDelay = 1;
    } else {
      // Choice 3 varies the timing: half the time 1 or 2, else -1 to -3. While recoveryWindow is
      // set Think counts these, so 2 presses one step later, and a negative delay reaches 0 and is
      // drawn again here.
      quickRecoveryDelay = Draw(2) != 0 ? 1 + Draw(2) : -1 - Draw(3);
    }
  }
  // The delay stays at 1, so the press repeats for as long as the chance lasts. Choice 2 adds
  // stick 4, the others leave the stick at 0.
  if (quickRecoveryDelay == 1) {
    buttonOut |= kButtonA;
    stickOut = quickRecoveryChoice == 2 ? 4 : 0;
    if (view.get_up_pair != nullptr) {
      view.get_up_pair[0] = 0;
      view.get_up_pair[1] = stickOut;
      if (view.get_up_pair_set != nullptr) *view.get_up_pair_set = true;
    }
  }
}

void CBtlComDat_Reader::NoteAttacked(int32_t outcome) {
  // Just notes the request; the draws wait for the next Think, where they fall in the step's fixed
  // order. An outcome of 2 also earns the extra third in GuardRoll.
  guardRoll = outcome;
  recoveryReroll = 1;
}

}  // namespace cpu

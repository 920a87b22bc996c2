// The lesson's frame: the steps judged against the player's fighter, the
// wind-backs, the failure checks and the lesson's end.
#include <cstdio>
#include <cstring>

#include "battle/announcers.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "battle/battle_intro.h"
#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_ops.h"
#include "battle/round_outcome.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "save/sysdata_settings.h"
#include "tutorial/lesson_results.h"
#include "tutorial/lesson_steps.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"

using namespace battle;

namespace tutorial {

namespace {

// "normal_se" numbers of a lesson's success and failure.
constexpr int32_t kSeLessonCleared = 96;
constexpr int32_t kSeLessonFailed = 97;
// The KO call's kinds for a lesson's end.
constexpr int32_t kKoCallSuccess = 8;
constexpr int32_t kKoCallFailed = 9;
// The round wait counter's values the step evaluation sets.
constexpr int32_t kRoundWaitTimeout = 1000;
// The opponent's waiting reversal: after a hit or guard reaction, after a
// knock-down.
constexpr int32_t kReversalBound = 1;
constexpr int32_t kReversalDown = 2;

int32_t PlayerSide(const BattleState& battle) { return BtlSetting(battle).GetMainSide(); }

bool InFinish(const BattleState& battle) { return BtlResult_Get(battle).finish_state != 0; }

// A null name is stored as an empty string, and a name over 63 characters is cut so the terminator
// always fits.
void CopyName(char (&out)[64], const char* name) {
  std::snprintf(out, sizeof out, "%s", name != nullptr ? name : "");
}

// The reset values come in pairs that CheckStepWindBack watches alike (1 and 2 the combo, 3 and 4
// the player, 5 and 6 the opponent). The odd one of a pair is judged when a hit lands, the even
// one and 0 on each frame.
bool IsHitDriven(int32_t reset) { return reset == 1 || reset == 3 || reset == 5; }
bool IsFrameDriven(int32_t reset) { return reset == 0 || reset == 2 || reset == 4 || reset == 6; }

// An object with an owner is judged as that owner, so what a fighter sends out counts as the
// fighter's own. It goes one owner up, no further.
const CHARA_DATA* OwnerOrSelf(const CHARA_DATA* c) { return c->owner != nullptr ? c->owner : c; }

bool OnPlayerSide(const BattleState& battle, const CHARA_DATA* c) {
  return c != nullptr && (OwnerOrSelf(c)->side & 1) == PlayerSide(battle);
}

// An empty list matches no move. A list that LessonMoveList_IsAny accepts matches whatever the
// move is; otherwise the name must be equal to an entry.
bool MoveInList(const CHARA_DATA* c, const std::vector<std::string>& list) {
  if (list.empty()) return false;
  if (LessonMoveList_IsAny(list)) return true;
  const char* name = Chara_GetMoveName(c);
  for (const std::string& entry : list) {
    if (entry == name) return true;
  }
  return false;
}

}  // namespace

// PlayerData alternates the sides, so side 1 with partner 1 is slot 1 + 2 * 1 = 3. The answer is
// null while that slot holds no fighter, and it changes whenever a step moves partner_index, so it
// should be asked for again after steps advance.
PLAYER_DATA* CTutorialManager::JudgedFighter() const {
  const int32_t index = PlayerSide(battle_) + 2 * (words_.round.partner_index & 1);
  PLAYER_DATA* p = &battle_.PlayerData[index];
  return p->exist != 0 ? p : nullptr;
}

// With no lesson selected this answers true, so knock-outs are allowed by default.
bool CTutorialManager::IsKoLesson() const {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  return lesson == nullptr || lesson->ko != 0;
}

bool CTutorialManager::IsOrdinaryPlay() const {
  return words_.round.playing == 0 && words_.round.script_input_mode == kScriptInputNone && words_.round.assist_mode == 0 &&
         lessonKind_ != kLessonKindHint;
}

// A lesson without counter hits stays at 0 even in a playback. A setting of 2 becomes 1 while a
// script mode or playback runs; LessonHitRules sees that difference from the lesson's own value
// and sets force_counter from it.
int32_t CTutorialManager::GetCounterHitSetting() const {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  if (lesson == nullptr) return 0;
  if (lesson->counterhit != 0 && (words_.round.script_input_mode != kScriptInputNone || IsPlaybackRunning())) return 1;
  return lesson->counterhit;
}

// Any value other than the two script modes turns the script input off.
void CTutorialManager::SetScriptInputMode(int32_t mode) {
  words_.round.script_input_mode = mode == kScriptInputOpponent || mode == kScriptInputRecord ? mode : kScriptInputNone;
}

// The mask covers the example, both script input modes and the replayed attempt. Bit 0x01, an
// opponent that follows its list, is left out, so such a lesson keeps its talk.
bool CTutorialManager::HasCurrentTalk() const {
  constexpr int32_t kTalkless = 0x02 | 0x10 | 0x20 | 0x40;
  return reader_.talk != nullptr && (GetInputControl() & kTalkless) == 0;
}

bool CTutorialManager::PlacesInputDisplay() const {
  if (set_ == nullptr || GetCurrentLesson() == nullptr || lessonKind_ == kLessonKindHint) return false;
  return !HasCurrentTalk() || reader_.IsFinished();
}

// Seconds are rounded up: 61 frames left show 2, 60 down to 1 show 1, and 0 appears only once the
// limit is reached. -1 means the lesson has no limit.
int32_t CTutorialManager::GetRemainingSeconds() const {
  if (words_.round.time_limit <= 0) return -1;
  const int32_t left = words_.round.time_limit - words_.round.elapsed_frames;
  return left <= 0 ? 0 : (left + 59) / 60;
}

// Level 3 gives 100 - 30 = 70. Level 7 would give 30 by the same sum, but it and anything above
// are shown as 25.
std::string CTutorialManager::SpeedText(int32_t level) {
  // Each level takes 10 per cent off; the last one is a quarter speed.
  const int32_t percent = level >= 7 ? 25 : 100 - 10 * level;
  char text[32];
  std::snprintf(text, sizeof text, "SPEED:%d%%", percent);
  return text;
}

// A negative player leaves the partner as it is. Otherwise this decides whom JudgedFighter answers
// from now on.
void CTutorialManager::FollowStepPlayer(const CTutorialInfo_SkillItem* step) {
  if (step != nullptr && step->IsReal() && step->player >= 0) words_.round.partner_index = step->player & 1;
}

void CTutorialManager::RunSuccessFunc(const CTutorialInfo_SkillItem* step) {
  // Only the hint sets' steps call their set's functions, for the player's
  // fighter.
  if (lessonKind_ != kLessonKindHint || step == nullptr || set_ == nullptr) return;
  set_->CallSuccessFunc(step->successfuncnum, Btl_GetActiveFighter(battle_, PlayerSide(battle_)));
}

// LessonHit asks this so that hint steps are judged in game mode 0, outside the lesson modes, and
// there only in the three single-play kinds below.
bool CTutorialManager::HintStepsRun() const {
  const core::CBtlSetting& setting = BtlSetting(battle_);
  if (lessonKind_ != kLessonKindHint || GetLessonCount() == 0 || setting.GetGameMode() != 0) return false;
  const int32_t kind = setting.GetSinglePlayKind();
  return kind == core::kSinglePlayScoreAttack || kind == core::kSinglePlayTimeAttack || kind == core::kSinglePlaySurvival;
}

// The index is unsigned, so a negative value cast to it becomes huge and is turned away by the
// same test as one past the end.
void CTutorialManager::SetStepDone(uint32_t index) {
  if (index >= static_cast<uint32_t>(kMaxLessonSteps)) return;
  words_.round.progress[index].count = 0;
  words_.round.progress[index].status = kStepDone;
}

// Judges the steps against one fighter or object. UpdateSteps calls it each frame with onHit 0,
// CheckStepHit with onHit 1 when a hit counts. With skilltype 1 every open step is tried, in any
// order; with skilltype 0 only the step at step_index is, and completing it moves the index on.
// Nothing is judged during the clear wait or once the end is handled.
void CTutorialManager::CheckSteps(const CHARA_DATA* fighter, int32_t onHit) {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  TutorialRoundState& r = words_.round;
  if (lesson == nullptr || r.clear_wait != 0 || r.end_handled != 0 || fighter == nullptr) return;
  if (lesson->skilltype == 1) {
    for (uint32_t i = 0; i < lesson->skill.size() && i < static_cast<uint32_t>(kMaxLessonSteps); ++i) {
      const CTutorialInfo_SkillItem& s = lesson->skill[i];
      TutorialStepProgress& p = r.progress[i];
      if (!s.exists || p.status == kStepDone) continue;
      if (IsHitDriven(s.reset) && onHit == 0) continue;
      if (!LessonStep_Check(battle_, s, *fighter)) continue;
      ++p.count;
      // The count must exceed time here, so a time of 2 needs three passes, while the ordered
      // steps below need two. The count also survives a failed check in this mode, so the passes
      // need not follow one another.
      if (static_cast<uint32_t>(p.count) > static_cast<uint32_t>(s.time)) {
        p.count = 0;
        p.status = kStepDone;
        RunSuccessFunc(&s);
      }
    }
    return;
  }
  if (lesson->skilltype != 0) return;
  const CTutorialInfo_SkillItem* s = Step(words_.step_index);
  if (s == nullptr || words_.step_index >= static_cast<uint32_t>(kMaxLessonSteps)) return;
  FollowStepPlayer(s);
  TutorialStepProgress& p = r.progress[words_.step_index];
  // A failed check starts the count over, so an ordered step with a time needs its passes without
  // a break. It also sets step_word, which lets a step with reset 0 count from here on.
  if (!LessonStep_Check(battle_, *s, *fighter)) {
    r.step_word = 1;
    p.count = 0;
    return;
  }
  // A member switch step is exempt from the test on step_word below, and it moves the judged
  // partner itself.
  if (s->exists && s->kind == kStepMemberSwitch) {
    r.partner_index = s->player & 1;
  } else if (s->reset == 0 && r.step_word == 0) {
    // The condition must have been false once since the last step
    // completed: a stance held over from it does not count twice.
    return;
  }
  ++p.count;
  // A time of 0 or 1 completes the step on its first pass.
  if (static_cast<uint32_t>(p.count) < static_cast<uint32_t>(s->time)) return;
  bool passed_space = false;
  // Spaces and empty entries are completed in the same call, so the index comes to rest on a step
  // that can be judged or one past the last. With move, space, move, completing step 0 marks 0 and
  // 1 done and stops at 2.
  for (;;) {
    SetStepDone(words_.step_index);
    RunSuccessFunc(Step(words_.step_index));
    const CTutorialInfo_SkillItem* next = Step(words_.step_index + 1);
    if (next == nullptr) {
      SetStep(words_.step_index + 1);
      break;
    }
    FollowStepPlayer(next);
    bool again = false;
    if (next->exists && next->kind == kStepSpace) {
      if (onHit != 0) {
        r.step_flag_b = 0;
        passed_space = true;
      }
      again = true;
    } else if (next->exists && next->kind >= kStepMove && next->kind <= kStepGauge) {
      // A hit that leads straight to the next move arms the combo watch of CheckStepWindBack. Once
      // a space was crossed it stays unarmed, as the next group need not continue this combo.
      if (onHit != 0 && !passed_space) r.step_flag_b = 1;
    } else if (next->exists && next->kind == kStepMemberSwitch) {
      r.partner_index = next->player & 1;
    } else {
      again = true;  // an empty entry is passed
    }
    SetStep(words_.step_index + 1);
    if (!again) break;
  }
  r.step_word = 0;
  if (words_.step_index < static_cast<uint32_t>(kMaxLessonSteps)) r.progress[words_.step_index].count = 0;
}

// Both records are brought to the end because IsLessonComplete reads the index for skilltype 0 and
// the statuses for skilltype 1.
void CTutorialManager::MarkAllStepsDone() {
  for (int32_t i = 0; i < GetStepCount() && i < kMaxLessonSteps; ++i) SetStepDone(static_cast<uint32_t>(i));
  SetStep(static_cast<uint32_t>(GetStepCount()));
}

// Empty entries are skipped when looking back, so the nearest real entry decides. The first step
// counts as after a space: in both cases nothing of the current group is done yet that could be
// wound back.
bool CTutorialManager::IsAfterSpace() const {
  if (words_.step_index == 0 || GetCurrentLesson() == nullptr) return true;
  for (uint32_t i = words_.step_index; i > 0; --i) {
    const CTutorialInfo_SkillItem* before = Step(i - 1);
    if (before != nullptr && before->exists) return before->kind == kStepSpace;
  }
  return false;
}

// Sends the player back when the situation the current step depends on is lost: the combo, the
// player being busy or the opponent being busy. A step with reset 0 watches nothing. The answer is
// 0 only when there is no lesson.
int32_t CTutorialManager::CheckStepWindBack(const BattleView& view) {
  TutorialRoundState& r = words_.round;
  if (GetCurrentLesson() == nullptr) return 0;
  const CTutorialInfo_SkillItem* s = Step(words_.step_index);
  const int32_t wbits = s != nullptr ? s->resetX : 0;
  enum { kNone, kCombo, kPlayer, kOpponent } watch = kNone;
  if (s != nullptr && s->exists) {
    if (s->reset == 1 || s->reset == 2) watch = kCombo;
    if (s->reset == 3 || s->reset == 4) watch = kPlayer;
    if (s->reset == 5 || s->reset == 6) watch = kOpponent;
    if (watch != kNone) FollowStepPlayer(s);
  }
  const int32_t player = PlayerSide(battle_);
  const ComboRecord& combo = view.Record().BtlComboDisp[player].record;
  const int32_t h = combo.running != 0 ? combo.hits : 0;
  // last_judged_value holds the hits of the frame before. If it was 3 and no combo runs now,
  // combo_over is true for this one frame, since 0 is stored next. The update comes before the
  // early return below, so the value stays current while no wind-back is possible.
  bool combo_over = false;
  if (r.last_judged_value < 0) r.step_flag_b = 1;
  if (r.last_judged_value > 0) combo_over = combo.running == 0;
  r.last_judged_value = h;
  if (r.lesson_result != 0 || words_.step_index == 0 || IsAfterSpace()) return 1;
  const bool opponent_free = r.side_not_free[1 - player] == 0;
  bool wanted = (watch == kCombo && r.step_flag_b > 0 && (opponent_free || combo_over)) ||
                (watch == kPlayer && r.side_not_free[player] == 0) || (watch == kOpponent && opponent_free);
  // Bits 1, 2 and 4 of resetX hold the wind-back off while the player's guard state is 0, 1 or 2.
  // A resetX of 6 therefore spares the progress in states 1 and 2 but not in 0.
  const int32_t guard = r.side_guard_state[player];
  if (((wbits & 1) != 0 && guard == 0) || ((wbits & 2) != 0 && guard == 1) || ((wbits & 4) != 0 && guard == 2))
    wanted = false;
  // UpdateLesson ends this wait once the judged fighter's move changes.
  if (r.move_change_wait != 0) wanted = false;
  if (wanted) {
    // A round wait already counting is not started over.
    if (r.round_wait == 0) r.round_wait = 1;
    ResetProgress(0, 0);
    r.step_flag_b = 0;
  }
  return 1;
}

// The per-frame half of the judging: it tries the frame-driven steps, then the knock-out, the
// step's time and the failing moves. It only marks a failure; Judge acts on it later in the same
// frame.
void CTutorialManager::UpdateSteps() {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  TutorialRoundState& r = words_.round;
  if (lesson == nullptr || r.clear_wait != 0) {
    // A knock-down reported while nothing is judged leaves no reversal.
    battle_.BtlTutorialSettings.down_status = 0;
    return;
  }
  PLAYER_DATA* judged = JudgedFighter();
  const CTutorialInfo_SkillItem* current = Step(words_.step_index);
  // An ordered step driven by hits is left to CheckStepHit; tried here as well, it would count
  // frames instead of hits.
  if (lesson->skilltype == 1 || (current != nullptr && current->exists && IsFrameDriven(current->reset)))
    CheckSteps(judged, 0);
  // A knock-out lesson is won by winning the round, whatever the steps say.
  if (lesson->ko != 0) {
    const BtlResultRecord& result = BtlResult_Get(battle_);
    bool won = result.finish_state != 0 && result.winner == PlayerSide(battle_);
    // Before the finish state is set, a knock-out still being confirmed counts only if the
    // opponent is down and the player is not, so a double knock-out does not win here.
    if (result.finish_state == 0 && result.confirm_counter != 0) {
      const PLAYER_DATA* mine = Btl_GetActiveFighter(battle_, PlayerSide(battle_));
      const PLAYER_DATA* theirs = Btl_GetActiveFighter(battle_, 1 - PlayerSide(battle_));
      won = mine != nullptr && theirs != nullptr && mine->ko_state[kKoStateType] == 0 &&
            theirs->ko_state[kKoStateType] != 0;
    }
    if (won) MarkAllStepsDone();
  }
  ++r.step_counter;
  // The step is read again because the checks above may have moved the index; the old pointer
  // would apply the previous step's reset_time.
  current = Step(words_.step_index);
  if (current != nullptr && current->exists && current->reset_time > 0 && r.step_counter >= current->reset_time) {
    r.round_wait = kRoundWaitTimeout;
    ResetProgress(0, 0);
  }
  if (judged != nullptr && (LessonMoveList_AnyMatches(*judged, lesson->failed_mv) ||
                            LessonMoveList_NoneMatches(*judged, lesson->failed_exceptmv)))
    r.failed = 1;
  // The opponent reeling from a hit or a guard (the dummy's reaction
  // trigger) leaves it a reversal for its first free frame; a knock-down its
  // scripts reported this frame turns it into the reversal from the ground.
  const PLAYER_DATA* opponent = Btl_GetActiveFighter(battle_, 1 - PlayerSide(battle_));
  // The reeling is marked first and the knock-down after it, so a frame with both ends with the
  // reversal from the ground.
  if (opponent != nullptr && opponent->exist != 0 && !Chara_IsMoveAble(opponent) && Chara_IsInBound(opponent))
    MarkReversalBound();
  if (battle_.BtlTutorialSettings.down_status != 0) MarkReversalDown();
}

// A reversal already pending is kept, so this never replaces one from the ground, while
// MarkReversalDown replaces whatever is there.
void CTutorialManager::MarkReversalBound() {
  if (words_.round.pending_reversal == 0) words_.round.pending_reversal = kReversalBound;
}

void CTutorialManager::MarkReversalDown() {
  words_.round.pending_reversal = kReversalDown;
  // The scripts' report is of this frame: taken, it is gone.
  battle_.BtlTutorialSettings.down_status = 0;
}

// The pending reversal is cleared before anything else, so it is handed out once even when no
// lesson is there to give it a value.
int32_t CTutorialManager::TakeReversal() {
  const int32_t pending = words_.round.pending_reversal;
  words_.round.pending_reversal = 0;
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  if (lesson == nullptr) return 0;
  if (pending == kReversalBound) return lesson->reversal_bound;
  if (pending == kReversalDown) return lesson->reversal_down;
  return 0;
}

// The hit-driven half of the judging, called through LessonHit for each reported hit. It tries the
// current step first, then looks for moves that fail the lesson.
void CTutorialManager::CheckStepHit(const CHARA_DATA* attacker, const CHARA_DATA* defender, int32_t guarded) {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  TutorialRoundState& r = words_.round;
  if (lesson == nullptr || attacker == nullptr || defender == nullptr) return;
  const PLAYER_DATA* judged = JudgedFighter();
  const CTutorialInfo_SkillItem* s = Step(words_.step_index);
  // Reset 1 needs a hit that was not guarded, while 3 and 5 take guarded ones too. The owner must
  // be the judged fighter, but the attacker itself is passed on, so the step is checked against
  // the object that hit.
  if (OnPlayerSide(battle_, attacker) && s != nullptr && s->exists &&
      ((s->reset == 1 && guarded == 0) || s->reset == 3 || s->reset == 5) && OwnerOrSelf(attacker) == judged &&
      r.lesson_result == 0)
    CheckSteps(attacker, 1);
  const bool defender_mine = OnPlayerSide(battle_, defender);
  const bool attacker_mine = OnPlayerSide(battle_, attacker);
  // All three lists name the attacker's move: one the player guarded, one of the player's that was
  // guarded, and one that hit the player.
  if ((defender_mine && guarded != 0 && MoveInList(attacker, lesson->failed_guard)) ||
      (attacker_mine && guarded != 0 && MoveInList(attacker, lesson->failed_guarded)) ||
      (defender_mine && guarded == 0 && MoveInList(attacker, lesson->failed_damage)))
    r.failed = 1;
}

// Having no lesson counts as complete; a skilltype other than 0 or 1 never does.
int32_t CTutorialManager::IsLessonComplete() const {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  if (lesson == nullptr) return 1;
  if (lesson->skilltype == 0) return words_.step_index >= lesson->skill.size() ? 1 : 0;
  if (lesson->skilltype != 1) return 0;
  for (size_t i = 0; i < lesson->skill.size() && i < static_cast<size_t>(kMaxLessonSteps); ++i) {
    const CTutorialInfo_SkillItem& s = lesson->skill[i];
    // In a free-order lesson, only steps of the move to gauge kinds that have a text must be done;
    // the others never hold the lesson up.
    if (!s.exists || s.kind < kStepMove || s.kind > kStepGauge || s.text.empty()) continue;
    if (words_.round.progress[i].status != kStepDone) return 0;
  }
  return 1;
}

// Steps without a text are passed over for display only: if step 2 has none and step 3 has one, 3
// is shown while 2 is still judged. An empty entry stops the search as well.
void CTutorialManager::UpdateShownStep() {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  if (lesson == nullptr) return;
  for (uint32_t i = words_.step_index; i < lesson->skill.size(); ++i) {
    const CTutorialInfo_SkillItem& s = lesson->skill[i];
    if (!s.exists || !s.text.empty()) {
      words_.round.shown_step_index = i;
      return;
    }
  }
  words_.round.shown_step_index = words_.step_index;
}

// Settles a success or a failure. With endtype 0, or no lesson, the round is ended through the
// loser's finish word. Otherwise the battle goes on and the lesson starts over in place. With
// assist set, a success leaves the saved status alone.
void CTutorialManager::EndLesson(int32_t complete, int32_t assist) {
  TutorialRoundState& r = words_.round;
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  const bool ends_battle = lesson == nullptr || lesson->endtype == 0;
  const int32_t player = PlayerSide(battle_);
  BtlAnnouncers& a = Btl_GetAnnouncers();
  PLAYER_DATA* loser;
  if (complete != 0) {
    if (assist == 0) {
      const int32_t st = GetLessonStatus(words_.lesson_index);
      // The status never falls: a cleared lesson stays cleared when repeated slowly. Repeating a
      // slow clear slowly changes nothing and asks for no save, while slow to cleared does.
      if (st != kLessonStatusCleared) {
        SetLessonStatus(words_.lesson_index, r.speed_level > 0 ? kLessonStatusSlow : kLessonStatusCleared);
        if (!(st == kLessonStatusSlow && r.speed_level > 0)) save::sysdata::MarkSavePending();
      }
      TutorialLessons_RecordClear(*this, st == 0 ? 1 : 0);
    }
    a.ko.variant = kKoCallSuccess;
    if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->PlayNormalSe(kSeLessonCleared, 0);
    ++r.cleared_count;
    loser = Btl_GetActiveFighter(battle_, 1 - player);
  } else {
    a.ko.variant = kKoCallFailed;
    if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->PlayNormalSe(kSeLessonFailed, 0);
    loser = JudgedFighter();
  }
  CBtlAnnounce_Ko_Build();
  if (ends_battle) {
    Btl_MarkPlayersForResult();
    if (loser != nullptr) {
      PLAYER_DATA* owner = loser->player != nullptr ? loser->player : loser;
      // The round ends on the loser's finish word: 1 cleared, 2 failed.
      owner->ko_state[kKoStateFinisher] = 0;
      owner->ko_state[kKoStateFinish] = complete != 0 ? 1 : 2;
    }
    // From here CheckSteps and Judge stand still, so the lesson cannot end twice.
    r.end_handled = 1;
    return;
  }
  // Judge has just set the result; it must return to 0, or the next try would not be judged.
  r.lesson_result = 0;
  ResetProgress(1, 1);
  if (assist == 0) ClearProgressCopies();
  r.clear_wait = 1;
  // The move that ended the lesson is remembered so that UpdateLesson can tell when the fighter
  // has left it; steps are not checked until then.
  if (const PLAYER_DATA* judged = JudgedFighter()) CopyName(r.clear_wait_name, Chara_GetMoveName(judged));
  // The offer is worked out once: 0 is undecided, 1 means a next lesson exists and -1 that there
  // is none.
  if (assist == 0 && r.next_lesson_offer == 0) r.next_lesson_offer = TutorialMenu_GetNextLesson(words_.lesson_index) >= 0 ? 1 : -1;
  r.end_handled = 0;
}

void CTutorialManager::Judge() {
  TutorialRoundState& r = words_.round;
  if (r.judgement_suspended != 0) return;
  // After the round's finish only a knock-out lesson is still judged, since its win is read from
  // the result.
  const bool allowed = r.end_handled == 0 && r.lesson_result == 0 && (!InFinish(battle_) || IsKoLesson());
  if (!allowed) return;
  const int32_t complete = IsLessonComplete();
  if (IsOrdinaryPlay()) {
    // Completion is asked before failure, so a lesson completed and failed in the same frame is
    // cleared.
    if (complete != 0) {
      r.lesson_result = 1;
      EndLesson(1, 0);
    } else if (r.failed != 0) {
      r.lesson_result = 2;
      EndLesson(0, 0);
    }
  } else if (r.assist_mode == 0) {
    // A failed playback is no failure of the player's: it only ends the playback, and
    // UpdateTutorialLesson then retries the lesson.
    if (IsPlaybackRunning() && r.failed != 0) r.playback_ended = 1;
  } else if (complete != 0) {
    EndLesson(1, 1);
  } else if (r.failed != 0) {
    r.lesson_result = 2;
    EndLesson(0, 0);
  }
}

// Built from nothing each frame. A side without a fighter counts as free with guard state 0.
void CTutorialManager::RebuildSideStates() {
  TutorialRoundState& r = words_.round;
  r.side_held = 0;
  r.side_not_free[0] = r.side_not_free[1] = 0;
  r.side_guard_state[0] = r.side_guard_state[1] = 0;
  for (int32_t side = 0; side < 2; ++side) {
    const PLAYER_DATA* p = Btl_GetActiveFighter(battle_, side);
    if (p == nullptr || p->exist == 0) continue;
    const bool hit = Chara_IsInBound(p);
    if (hit) r.side_held = 1;
    r.side_guard_state[side] = p->guard_state;
    if (hit || !Chara_IsMoveAble(p)) r.side_not_free[side] = 1;
  }
}

// One frame of the lesson, and the order matters: the side states are read by the wind-back, which
// runs before the steps so that a step is judged on progress already corrected, and Judge comes
// after everything that can mark a failure.
void CTutorialManager::UpdateLesson(const BattleView& view) {
  TutorialRoundState& r = words_.round;
  if (set_ == nullptr || GetCurrentLesson() == nullptr) return;
  // While the battle is held nothing moves on, neither the counters nor the time limit.
  if (Btl_GetHoldKind(battle_) != 0) return;
  // FeedInput starts this countdown at 30 when the replayed attempt runs out, so the replay ends
  // only after those neutral frames have been played.
  if (r.attempt_replay_running != 0 && r.replay_end_countdown > 0 && --r.replay_end_countdown == 0) {
    r.playing = 0;
    r.playback_ended = 1;
    r.attempt_replay_running = 0;
  }
  RebuildSideStates();
  CheckStepWindBack(view);
  KeepLessonRules();
  UpdateSteps();
  UpdateShownStep();
  // The time limit runs from the end of the start talk: reading it costs
  // the player nothing. Nor do the entrances a press skips, which run their
  // hundreds of frames under the black within one shown frame.
  if (!InFinish(battle_) && !BtlIntro_IsSkipFading() && r.header_shown != 0 && r.time_limit > 0 &&
      ++r.elapsed_frames >= r.time_limit)
    r.failed = 1;
  // The time limit is marked just above, so it fails the lesson in the frame it is reached, unless
  // the steps were completed in that same frame.
  Judge();
  RecordFrame();
  // A wait started at 1 earlier in this frame already reads 2 after this line.
  if (r.round_wait != 0) ++r.round_wait;
  const PLAYER_DATA* judged = JudgedFighter();
  // With no judged fighter the name is empty, so the comparisons below still have a string to
  // read.
  const char* now = judged != nullptr ? Chara_GetMoveName(judged) : "";
  if (r.move_change_wait != 0 && std::strcmp(now, r.move_change_name) != 0) r.move_change_wait = 0;
  if (r.clear_wait != 0) {
    ++r.clear_wait;
    // The clear wait ends when the fighter is free and in another move than the one that ended the
    // lesson, or at the limit if that never happens.
    const bool acts = judged != nullptr && Chara_IsMoveAble(judged) && std::strcmp(now, r.clear_wait_name) != 0;
    if (acts || r.clear_wait >= kClearWaitLimit) r.clear_wait = 0;
  }
  // Outside a playback, progress is saved only while the opponent is free and no assist runs.
  if (r.judgement_suspended == 0 &&
      ((r.side_not_free[1 - PlayerSide(battle_)] == 0 && GetAssistState() == 0) || IsPlaybackRunning()))
    SaveProgress();
}

}  // namespace tutorial
